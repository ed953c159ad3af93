-- What the server's catalogue tells a user beyond what it may read: the source of the
-- installation's functions and views, the row rules, other roles and their settings, who is
-- connected and what they run, and every table's size. These are the administrators' (psql's
-- \d and the rest of its describe commands work for them); a user, the refused one too, still
-- reads what the client's login and its statements need (names, columns, keys and argument
-- names of tables and functions). Large objects are nobody's: the client keeps none, and a
-- user could otherwise fill the disk with them. The rights live in this database's own
-- catalogue, so a copy made from it (CREATE DATABASE ... TEMPLATE) has them too.
RESET ROLE;
DO $$
DECLARE
  r record;
  hidden CONSTANT text[] := ARRAY['prosrc', 'probin', 'prosqlbody',            -- pg_proc
                                  'reltuples', 'relpages', 'relallvisible',    -- pg_class
                                  'ev_action', 'ev_qual'];                     -- pg_rewrite
BEGIN
  -- Catalogue tables readable but for the columns that hold sources and sizes.
  FOR r IN SELECT c.oid::regclass AS t FROM pg_class c
           WHERE c.oid IN ('pg_catalog.pg_proc'::regclass, 'pg_catalog.pg_class'::regclass,
                           'pg_catalog.pg_rewrite'::regclass) LOOP
    EXECUTE format('REVOKE SELECT ON %s FROM PUBLIC', r.t);
    EXECUTE format('GRANT SELECT (%s) ON %s TO PUBLIC',
                   (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
                    FROM pg_attribute a
                    WHERE a.attrelid = r.t AND a.attnum > 0 AND NOT a.attisdropped
                      AND a.attname <> ALL (hidden)), r.t);
    EXECUTE format('GRANT SELECT ON %s TO orv_admin', r.t);
  END LOOP;
  -- Tables and views that are the administrators' alone.
  FOR r IN SELECT c.oid::regclass AS t FROM pg_class c
           WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind IN ('r', 'v')
             AND (c.relname IN ('pg_policy', 'pg_policies', 'pg_views', 'pg_matviews', 'pg_rules',
                                'pg_roles', 'pg_user', 'pg_group', 'pg_auth_members',
                                'pg_db_role_setting', 'pg_locks', 'pg_prepared_xacts',
                                'pg_largeobject_metadata', 'pg_user_mappings')
                  OR c.relname LIKE 'pg\_stat%' OR c.relname LIKE 'pg\_statio%') LOOP
    EXECUTE format('REVOKE SELECT ON %s FROM PUBLIC', r.t);
    EXECUTE format('GRANT SELECT ON %s TO orv_admin', r.t);
  END LOOP;
  -- Functions that read the same around those tables.
  FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p
           WHERE p.pronamespace = 'pg_catalog'::regnamespace
             AND (p.proname IN ('pg_get_functiondef', 'pg_get_viewdef', 'pg_get_ruledef',
                                'pg_get_function_sqlbody', 'pg_lock_status', 'pg_blocking_pids',
                                'pg_safe_snapshot_blocking_pids',
                                'pg_isolation_test_session_is_blocked')
                  OR p.proname LIKE 'pg\_stat\_get\_%') LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', r.f);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO orv_admin', r.f);
  END LOOP;
  -- Large objects: none made, written or read by a user.
  FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p
           WHERE p.pronamespace = 'pg_catalog'::regnamespace
             AND (p.proname LIKE 'lo\_%' OR p.proname IN ('loread', 'lowrite')) LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', r.f);
  END LOOP;
END $$;
