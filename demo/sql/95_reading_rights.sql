-- What a role reads beyond what its screens show, narrowed to what some screen needs.

-- Before the login check (orv_login alone: a role without an application user) the client
-- reads the aliases and calls xp_user; the aliases answer no rows until the user is known.
GRANT SELECT ON aliases TO orv_login;
GRANT EXECUTE ON FUNCTION xp_user(text, text, int), orv_uid() TO orv_login;
RESET ROLE;
GRANT EXECUTE ON FUNCTION orv_own_password_is(text) TO orv_login;
SET ROLE orv_owner;
ALTER TABLE aliases ENABLE ROW LEVEL SECURITY;
CREATE POLICY aliases_of_users ON aliases FOR SELECT TO orv_login
  USING ((SELECT orv_uid()) IS NOT NULL);

-- Users' flags are the user's own, or every user's for the administrator.
CREATE OR REPLACE VIEW users_v AS
  SELECT u.id, u.name, u.fullname,
         CASE WHEN u.id = orv_uid() OR orv_is_admin() THEN u.designer END AS designer,
         CASE WHEN u.id = orv_uid() OR orv_is_admin() THEN u.sysadmin END AS sysadmin
  FROM users u;

-- Rights rows: a user's own (the access checker reads them); the access screens, the
-- administrator's, read all.
ALTER TABLE acc_rights ENABLE ROW LEVEL SECURITY;
CREATE POLICY acc_rights_own ON acc_rights FOR SELECT TO orv_reader
  USING (uid = (SELECT orv_uid()) OR (SELECT orv_is_admin()));

-- Default recipients and their addresses are read by fp_cardevents_create only, and by the
-- system user, who reads everything; letter templates by the card's move, which writers make.
REVOKE SELECT ON wf_recipients FROM orv_reader;
GRANT SELECT ON wf_recipients TO orv_admin;
ALTER TABLE wf_recipients ENABLE ROW LEVEL SECURITY;
CREATE POLICY wf_recipients_system_user ON wf_recipients FOR SELECT TO orv_admin
  USING ((SELECT orv_is_admin()));
REVOKE SELECT ON letters FROM orv_reader;
GRANT SELECT ON letters TO orv_writer;
