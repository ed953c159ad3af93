-- Application users. A user has one password: its role's, kept by the server. The server
-- checks it when connecting; xp_user checks it again against the same verifier (a cached
-- connection may serve a second login with another password), so a password changed by
-- sp_changepassword or by a plain ALTER ROLE holds for both at once.

CREATE TABLE users (
  id int PRIMARY KEY,
  name rtext NOT NULL UNIQUE,
  fullname varchar(100) NOT NULL,
  designer boolean NOT NULL DEFAULT false,
  sysadmin boolean NOT NULL DEFAULT false
);
-- users_v is what the access screens list.
CREATE VIEW users_v AS SELECT id, name, fullname, designer, sysadmin FROM users;
GRANT SELECT ON users_v TO orv_reader;

INSERT INTO users (id, name, fullname, designer, sysadmin) VALUES
  (1, 'orv', 'Системный пользователь', true, true),
  (2, 'buh', 'Бухгалтер Ёлкина Анна Петровна', false, false),
  (3, 'sklad', 'Кладовщик Громов Илья Сергеевич', false, false),
  (4, 'gost', 'Гость', false, false);

-- The application user of this session; NULL for a role without one.
CREATE FUNCTION orv_uid() RETURNS int
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT id FROM users WHERE name = session_user::text COLLATE "ru-RU-x-icu"
$$;

-- The system user administers the installation: it sees every user's own rows.
CREATE FUNCTION orv_is_admin() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT coalesce((SELECT sysadmin FROM users WHERE id = orv_uid()), false)
$$;

-- Whether pass is the password of the session's role: the server's own SCRAM-SHA-256 check
-- on the verifier in pg_authid, which only a superuser reads; the function says yes or no
-- about the caller's own role and nothing else. The cluster admits demo roles by SCRAM only,
-- so any other kind of stored password (md5) opens no login here either.
RESET ROLE;
CREATE FUNCTION orv_own_password_is(pass text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v text;
  m text[];
  tries text[];
  pw bytea;
  u bytea;
  acc bit(256);
  salted bytea;
BEGIN
  SELECT rolpassword INTO v FROM pg_authid WHERE rolname = session_user;
  IF v IS NULL OR pass IS NULL THEN RETURN false; END IF;
  m := regexp_match(v, E'^SCRAM-SHA-256\\$([0-9]+):([^$]+)\\$([^:]+):');
  IF m IS NULL THEN RETURN false; END IF;
  -- The server prepares a non-ASCII password (SASLprep, mostly NFKC) unless that fails.
  tries := ARRAY[pass];
  IF pass ~ E'[^\\x01-\\x7f]' AND normalize(pass, NFKC) <> pass THEN
    tries := tries || normalize(pass, NFKC);
  END IF;
  FOREACH v IN ARRAY tries LOOP
    pw := convert_to(v, 'UTF8');
    -- PBKDF2-HMAC-SHA-256 with the verifier's salt and iteration count
    u := public.hmac(decode(m[2], 'base64') || decode('00000001', 'hex'), pw, 'sha256');
    acc := ('x' || encode(u, 'hex'))::bit(256);
    FOR i IN 2 .. m[1]::int LOOP
      u := public.hmac(u, pw, 'sha256');
      acc := acc # ('x' || encode(u, 'hex'))::bit(256);
    END LOOP;
    salted := decode(repeat('00', 32), 'hex');
    FOR k IN 0 .. 31 LOOP
      salted := set_byte(salted, k, substring(acc FROM k * 8 + 1 FOR 8)::int);
    END LOOP;
    IF encode(public.digest(public.hmac('Client Key'::bytea, salted, 'sha256'), 'sha256'), 'base64')
       = m[3] THEN
      RETURN true;
    END IF;
  END LOOP;
  RETURN false;
END $$;
REVOKE ALL ON FUNCTION orv_own_password_is(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION orv_own_password_is(text) TO orv_owner, orv_reader;
SET ROLE orv_owner;

CREATE TYPE t_xp_user AS ("ID" int, "UPASS" varchar(1));

-- Refuses (ID 0) a wrong password, an unknown user, a role without a user and a name other
-- than the connected role, with no hint which.
CREATE FUNCTION xp_user(uname text, upass text, id int) RETURNS SETOF t_xp_user
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  u users%ROWTYPE;
BEGIN
  SELECT * INTO u FROM users WHERE users.name = uname::citext AND lower(uname) = lower(session_user::text);
  IF NOT FOUND OR upass IS NULL OR NOT orv_own_password_is(upass) THEN
    RETURN QUERY SELECT 0, '0'::varchar(1);
    RETURN;
  END IF;
  RETURN QUERY SELECT u.id, (CASE WHEN u.designer THEN '1' ELSE '0' END)::varchar(1);
END $$;

CREATE TYPE t_sp_changepassword AS ("ID" int);

-- Whether v is a SCRAM-SHA-256 verifier the server itself takes as one: an iteration count,
-- a salt, and a stored and a server key of 32 bytes each, in strict base64 (whole groups of
-- four, padding only at the end). ALTER ROLE stores any other text as a password in the clear.
CREATE FUNCTION orv_is_scram_verifier(v text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  b64 constant text := '((?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?)';
  m text[] := regexp_match(v, E'^SCRAM-SHA-256\\$([0-9]{1,10}):' || b64 || E'\\$' || b64 || ':' || b64 || '$');
BEGIN
  RETURN m IS NOT NULL AND m[1]::bigint BETWEEN 1 AND 2147483647 AND m[2] <> ''
    AND length(decode(m[3], 'base64')) = 32 AND length(decode(m[4], 'base64')) = 32;
END $$;

-- Runs as the caller: ALTER ROLE CURRENT_USER must name the logged-in role, and a role may
-- change its own password only. The new password comes as the SCRAM-SHA-256 verifier the
-- client made (libpq's PQencryptPasswordConn): a password itself would stay in statement logs.
CREATE FUNCTION sp_changepassword(uname text, oldpass text, newpass text)
RETURNS SETOF t_sp_changepassword
LANGUAGE plpgsql SECURITY INVOKER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  uid int := orv_uid();
BEGIN
  IF lower(uname) <> lower(session_user::text) OR session_user <> current_user OR uid IS NULL
     OR oldpass IS NULL OR NOT orv_own_password_is(oldpass) THEN
    RAISE EXCEPTION 'Пользователь или пароль не определен!' USING ERRCODE = '28P01';
  END IF;
  IF coalesce(newpass, '') = '' THEN
    RAISE EXCEPTION 'Пустой пароль недопустим' USING ERRCODE = '22023';
  END IF;
  IF NOT orv_is_scram_verifier(newpass) THEN
    RAISE EXCEPTION 'Новый пароль передаётся проверочным значением SCRAM-SHA-256, не текстом'
      USING ERRCODE = '22023';
  END IF;
  EXECUTE format('ALTER ROLE CURRENT_USER PASSWORD %L', newpass);
  RETURN QUERY SELECT uid;
END $$;

CREATE TABLE usermenu (
  id int PRIMARY KEY,
  uid int REFERENCES users,         -- NULL: every user
  parentid int NOT NULL DEFAULT 0,
  name varchar(100) NOT NULL,
  scriptid varchar(100),
  ord int NOT NULL DEFAULT 0
);
INSERT INTO usermenu (id, uid, parentid, name, scriptid, ord) VALUES
  (1, NULL, 0, 'Документы', NULL, 1),
  (2, NULL, 1, 'Счета', '.Документы', 1),
  (3, NULL, 1, 'Накладные', '.Документы', 2),
  (4, 2, 1, 'Платёжные поручения', '.Документы', 3),
  (5, NULL, 0, 'Справочники', NULL, 2),
  (6, NULL, 5, 'Организации', '.Справочник', 1),
  (7, NULL, 5, 'Товары', '.Справочник', 2),
  (8, 1, 0, 'Администрирование', '.Доступ', 3);
GRANT SELECT ON usermenu TO orv_reader;
ALTER TABLE usermenu ENABLE ROW LEVEL SECURITY;
CREATE POLICY usermenu_own ON usermenu FOR SELECT TO orv_reader
  USING (uid IS NULL OR uid = (SELECT orv_uid()) OR (SELECT orv_is_admin()));

CREATE TYPE t_dp_usermenu AS ("ID" int, "PARENTID" int, "NAME" varchar(100), "SCRIPTID" varchar(100));

CREATE FUNCTION dp_usermenu() RETURNS SETOF t_dp_usermenu
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT id, parentid, name, scriptid FROM usermenu
  WHERE uid IS NULL OR uid = orv_uid() ORDER BY parentid, ord
$$;
