-- Default parameters of tree items, component texts, stored texts and reports, grid setups.

CREATE TABLE itemparams (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  baseid int NOT NULL REFERENCES items ON DELETE CASCADE,
  rootid rtext NOT NULL,
  vstring varchar(255),
  vinteger int,
  vdate date,
  refid int,
  UNIQUE (baseid, rootid)
);

-- Components of the component module: their class and their component text.
CREATE TABLE components (
  id int PRIMARY KEY,
  name rtext NOT NULL,
  clsname varchar(60) NOT NULL,
  text text NOT NULL
);

-- Stored texts of an object by type: 1 stored job script, 2 job schedule, 3 report text.
CREATE TABLE texts (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  baseid int NOT NULL,
  typeid int NOT NULL,
  text text NOT NULL,
  UNIQUE (baseid, typeid)
);

CREATE TABLE reports (
  id int PRIMARY KEY,
  baseid int REFERENCES items,     -- the tree item the report belongs to
  name rtext NOT NULL,
  filename varchar(100) NOT NULL,
  kind varchar(10) NOT NULL        -- html, xls, ods, rtf, txt
);

-- Per-user grid setups: a setup of a list, its conditions and its field views.
CREATE TABLE gridsetups (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  uid int REFERENCES users,         -- NULL: every user
  rootid rtext NOT NULL,            -- list id
  name varchar(100) NOT NULL,
  userflag int NOT NULL DEFAULT 0
);
CREATE TABLE gridsetupitemcs (
  setupid int NOT NULL REFERENCES gridsetups ON DELETE CASCADE,
  typeid int NOT NULL,
  val varchar(100) NOT NULL,
  PRIMARY KEY (setupid, typeid)
);
CREATE TABLE gridsetupfields (
  setupid int NOT NULL REFERENCES gridsetups ON DELETE CASCADE,
  rootid varchar(60) NOT NULL,      -- field name
  fieldindex int NOT NULL,
  fieldvisible int NOT NULL DEFAULT 1,
  fieldpropertyvisible int NOT NULL DEFAULT 1,
  fieldcolumnwidth int NOT NULL DEFAULT 10,   -- characters, as the field's display width
  PRIMARY KEY (setupid, rootid)
);

-- A zlib stream of data in stored (not compressed) blocks, which any zlib reader inflates.
CREATE FUNCTION orv_zlib_stored(data bytea) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  out bytea := '\x7801'::bytea;
  n int := length(data);
  pos int := 0;
  len int;
  a bigint := 1;
  b bigint := 0;
BEGIN
  LOOP
    len := least(n - pos, 65535);
    out := out || CASE WHEN pos + len >= n THEN '\x01' ELSE '\x00' END::bytea
               || substring(int4send(len) FROM 4 FOR 1) || substring(int4send(len) FROM 3 FOR 1)
               || substring(int4send(65535 - len) FROM 4 FOR 1)
               || substring(int4send(65535 - len) FROM 3 FOR 1)
               || substring(data FROM pos + 1 FOR len);
    pos := pos + len;
    EXIT WHEN pos >= n;
  END LOOP;
  FOR i IN 0 .. n - 1 LOOP
    a := (a + get_byte(data, i)) % 65521;
    b := (b + a) % 65521;
  END LOOP;
  RETURN out || substring(int8send(b * 65536 + a) FROM 5);
END $$;

-- Letter templates per document type: the text, and the same as the client reads it (zlib,
-- code page 1251), made from the text whenever the text is written. The server fills letters
-- from the text itself.
CREATE TABLE letters (
  id int PRIMARY KEY,
  doctypeid int NOT NULL REFERENCES doctypes,
  kind int NOT NULL,
  name rtext NOT NULL,
  body text NOT NULL,
  image bytea NOT NULL,
  UNIQUE (doctypeid, kind)
);
CREATE FUNCTION letters_image() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  NEW.image := orv_zlib_stored(convert_to(NEW.body, 'WIN1251'));
  RETURN NEW;
END $$;
CREATE TRIGGER letters_image BEFORE INSERT OR UPDATE OF body ON letters
  FOR EACH ROW EXECUTE FUNCTION letters_image();

GRANT SELECT ON itemparams, components, texts, reports, gridsetups, gridsetupitemcs,
  gridsetupfields, letters TO orv_reader;

-- A user's own grid setups and those of every user; the administrator sees all. Conditions
-- and field views follow their setup.
ALTER TABLE gridsetups ENABLE ROW LEVEL SECURITY;
CREATE POLICY gridsetups_own ON gridsetups FOR SELECT TO orv_reader
  USING (uid IS NULL OR uid = (SELECT orv_uid()) OR (SELECT orv_is_admin()));
ALTER TABLE gridsetupitemcs ENABLE ROW LEVEL SECURITY;
CREATE POLICY gridsetupitemcs_own ON gridsetupitemcs FOR SELECT TO orv_reader
  USING (EXISTS (SELECT 1 FROM gridsetups s WHERE s.id = gridsetupitemcs.setupid));
ALTER TABLE gridsetupfields ENABLE ROW LEVEL SECURITY;
CREATE POLICY gridsetupfields_own ON gridsetupfields FOR SELECT TO orv_reader
  USING (EXISTS (SELECT 1 FROM gridsetups s WHERE s.id = gridsetupfields.setupid));
