-- Roles live in the cluster, not in the database: created when missing, so a second load
-- (the large set, a reload) finds them in place. Files hold SCRAM verifiers only.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES ('orv_owner'), ('orv_login'), ('orv_reader'), ('orv_writer'), ('orv_admin')) v(n) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.n) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN', r.n);
    END IF;
  END LOOP;
  FOR r IN SELECT * FROM (VALUES
      ('orv', -1, 'SCRAM-SHA-256$4096:GQmbAW589jDFKg4A0C/ncQ==$ajIgdRF0WIeJc/fnGRtqLBQzoEZOsFZPw2cebUGf+Zo=:xTWRdsZOKG8zkbPWYc9odT7lTo5+bzlr8qrNsypWYfA='),
      ('buh', 100, 'SCRAM-SHA-256$4096:HE4SBlxj4p4h7NhoaqvjCQ==$B3K/D1QaVfbJh8djfzAt3dMRbw2bNHENSKMn6Yx/r5o=:nNmo4lpUxIYcrLZXgavdE2lPakL+K9kV9BjOrhpC5Fg='),
      ('sklad', 40, 'SCRAM-SHA-256$4096:lxNI0deguRKhkstM7gPtiw==$DpwIM6H4VKBGOSZPcL1ue0AWkxes0OErGEKDGlpGmoI=:Gb4kiSCQrrG6XwcLLNOULdT6o8tZ3oVgwvRLKeleDoo='),
      ('gost', 40, 'SCRAM-SHA-256$4096:oF7C/W24zHoCAj7rR0aPCA==$mnxlmjBu9kIuJ4B3SciKxw+EAl221jf565x42nZDEDE=:WTbxcnSZ70gF5EDf//ZYHZCv/A5gm9sXilkvgWr5+OM='),
      ('stazher', 40, 'SCRAM-SHA-256$4096:lFD7gDmaTZb5QL6ETnoExg==$oXgzkegcPDaX2JjSdp/jjJhyQmIdI/6FwJduszaLOJc=:wc5zdjIMs7NMcMAx8s/XbBxxKxHEAaEfMspLcxYs6m4='),
      ('uvolen', 5, 'SCRAM-SHA-256$4096:sz2ZvzfuUkoq2UFvCxY8SQ==$MRf5QLwNZ7pEvCbJ2rEn8qv34bBPULn+njqpXaZZcOo=:h6cNtLTIRTgOGxRgmdDkoBCjKWr3nDpx+PSj80bRLWc=')
    ) v(n, sessions, verifier) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.n) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', r.n);
    END IF;
    EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', r.n, r.verifier);
    -- A colleague's transaction held open (saving by hand) must not freeze this user's
    -- client for good: a change waiting that long for the same rows is refused in words.
    EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', r.n, '10s');
    -- Sessions: each user its share, so that none takes every session of the server; what the
    -- shares leave of the 297 (at least 72) stays for the administrator, who has no limit.
    EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', r.n, r.sessions);
    -- A statement runs at most 5 minutes and stops once its client is gone; a transaction
    -- left idle holds its locks an hour at most; sorts, hashes and held cursors write at
    -- most 2 GB of temporary files (a setting the user cannot change). demo/README.md has
    -- what the demo's own lists and reports take.
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', r.n, '5min');
    EXECUTE format('ALTER ROLE %I SET client_connection_check_interval = %L', r.n, '5s');
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', r.n, '1h');
    EXECUTE format('ALTER ROLE %I SET temp_file_limit = %L', r.n, '2GB');
  END LOOP;
END $$;

GRANT orv_reader TO orv_writer;
GRANT orv_writer TO orv_admin;
GRANT orv_admin TO orv;
GRANT orv_writer TO buh, sklad;
GRANT orv_reader TO gost, stazher;
-- A role without an application user runs the login check and reads nothing else.
GRANT orv_login TO orv_reader;
DO $$
BEGIN
  IF pg_has_role('uvolen', 'orv_reader', 'MEMBER') THEN REVOKE orv_reader FROM uvolen; END IF;
END $$;
GRANT orv_login TO uvolen;
