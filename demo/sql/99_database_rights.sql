-- Rights on the database itself. Temporary tables are for the demo's users (the client stages
-- large results in them) and its owner (the large set's loader); a role without an application
-- user makes none. Every function that decides for a caller names pg_temp last in its
-- search_path, so a user's temporary table never stands in for one of the installation's.
-- CREATE DATABASE ... TEMPLATE does not copy these rights: whoever copies the database runs
-- orv_database_rights() in the copy.
RESET ROLE;
CREATE FUNCTION orv_database_rights() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO orv_reader, orv_owner', current_database());
END $$;
REVOKE ALL ON FUNCTION orv_database_rights() FROM PUBLIC;
SELECT orv_database_rights();
