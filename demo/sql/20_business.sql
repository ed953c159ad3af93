-- Directories and documents. Base-table columns are unquoted; searchable texts are rtext.

CREATE TABLE units (
  id int PRIMARY KEY,
  name rtext NOT NULL CHECK (length(name) <= 20),
  okei varchar(3) NOT NULL
);

CREATE TABLE warehouses (
  id int PRIMARY KEY,
  name rtext NOT NULL CHECK (length(name) <= 100),
  address varchar(200)
);

CREATE TABLE orgs (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  name rtext NOT NULL CHECK (length(name) <= 150),
  inn varchar(12) CHECK (inn ~ '^([0-9]{10}|[0-9]{12})$'),
  kpp varchar(9) CHECK (kpp ~ '^[0-9]{9}$'),
  address rtext CHECK (length(address) <= 200),
  phone varchar(30),
  note rtext CHECK (length(note) <= 500)
);
CREATE INDEX orgs_name ON orgs (name);
CREATE INDEX orgs_inn ON orgs (inn);

CREATE TABLE goods (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  name rtext NOT NULL CHECK (length(name) <= 150),
  article varchar(20),
  unitid int NOT NULL REFERENCES units,
  price numeric(15, 2) NOT NULL DEFAULT 0 CHECK (price >= 0),
  vatrate numeric(5, 2) NOT NULL DEFAULT 20
);
CREATE INDEX goods_name ON goods (name);

CREATE TABLE doctypes (
  id int PRIMARY KEY,
  name rtext NOT NULL,
  haslines boolean NOT NULL,   -- a document of this type past draft must have lines
  itemid int NOT NULL,         -- the tree item whose rights rule documents of this type
  prefix varchar(5) NOT NULL,
  linesitemid int              -- the control of that item's form that shows the lines
);

CREATE TABLE states (
  id int PRIMARY KEY,
  name rtext NOT NULL,
  final boolean NOT NULL DEFAULT false
);

CREATE TABLE documents (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  typeid int NOT NULL REFERENCES doctypes,
  num varchar(20) NOT NULL,
  docdate date NOT NULL,
  orgid int NOT NULL REFERENCES orgs,
  warehouseid int REFERENCES warehouses,
  baseid int REFERENCES documents,       -- the contract or invoice it follows
  stateid int NOT NULL DEFAULT 1 REFERENCES states,
  summa numeric(15, 2) NOT NULL DEFAULT 0,
  vat numeric(15, 2) NOT NULL DEFAULT 0,
  note rtext CHECK (length(note) <= 500),
  letter bytea                           -- zlib text of the letter template
);
CREATE INDEX documents_date ON documents (docdate);
CREATE INDEX documents_org ON documents (orgid);
CREATE INDEX documents_base ON documents (baseid);
CREATE INDEX documents_num ON documents (num);

CREATE TABLE lines (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  docid int NOT NULL REFERENCES documents ON DELETE CASCADE,
  lineno int NOT NULL,
  goodid int NOT NULL REFERENCES goods,
  qty numeric(15, 3) NOT NULL,
  price numeric(15, 2) NOT NULL,
  summa numeric(15, 2) NOT NULL,
  vat numeric(15, 2) NOT NULL,
  UNIQUE (docid, lineno)
);
CREATE INDEX lines_good ON lines (goodid);

-- State history: every change of a document's state, with who and when.
CREATE TABLE docstates (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  docid int NOT NULL REFERENCES documents ON DELETE CASCADE,
  stateid int NOT NULL REFERENCES states,
  changed timestamp NOT NULL,
  uid int REFERENCES users,
  enddate date                            -- when the state is due to end
);
CREATE INDEX docstates_doc ON docstates (docid);

CREATE TABLE resolutions (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  docid int NOT NULL REFERENCES documents ON DELETE CASCADE,
  stateid int REFERENCES states,           -- the state the resolution leads to
  typeid int NOT NULL DEFAULT 1,
  sender int REFERENCES users,
  text rtext NOT NULL CHECK (length(text) <= 500),
  created timestamp NOT NULL,
  done boolean NOT NULL DEFAULT false
);
CREATE INDEX resolutions_doc ON resolutions (docid);

-- Attached files of a document.
CREATE TABLE docfiles (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  docid int NOT NULL REFERENCES documents ON DELETE CASCADE,
  doctypeid int,
  filepath varchar(255) NOT NULL,
  name rtext NOT NULL
);

-- Who has read a document ("Известить об ознакомлении"): a row of its own per user, so that
-- marking one as read writes no document row and waits for nobody. No foreign key either: its
-- lock on the document would hold the document's writers up; a document's rows go with it.
CREATE TABLE docviews (
  docid int NOT NULL,
  uid int NOT NULL,
  viewed timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  PRIMARY KEY (docid, uid)
);
CREATE FUNCTION docviews_of_deleted() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  DELETE FROM docviews v WHERE v.docid = OLD.id;
  RETURN NULL;
END $$;
CREATE TRIGGER docviews_of_deleted AFTER DELETE ON documents
  FOR EACH ROW EXECUTE FUNCTION docviews_of_deleted();
-- Whether anyone has read the document: the flag the card and the card lists show.
CREATE FUNCTION orv_doc_viewed(docid int) RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT EXISTS (SELECT 1 FROM docviews v WHERE v.docid = $1)
$$;

-- The session date a user works on instead of today (NULL: today).
CREATE TABLE sessions (
  uid int PRIMARY KEY REFERENCES users,
  spdate date
);

-- A document past draft must have lines when its type has lines. Checked at COMMIT, so a
-- document and its lines may be written in any order inside one transaction. It runs as the
-- owner: the rule holds for every line, whichever of them the committing user may read.
CREATE FUNCTION documents_have_lines() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  d int;
BEGIN
  IF TG_TABLE_NAME = 'lines' THEN d := OLD.docid; ELSE d := NEW.id; END IF;
  IF EXISTS (SELECT 1 FROM documents x JOIN doctypes t ON t.id = x.typeid
             WHERE x.id = d AND x.stateid <> 1 AND t.haslines
               AND NOT EXISTS (SELECT 1 FROM lines l WHERE l.docid = x.id)) THEN
    RAISE EXCEPTION 'Документ % (не черновик) должен иметь строки', d
      USING ERRCODE = '23514', CONSTRAINT = 'documents_have_lines';
  END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER documents_have_lines AFTER INSERT OR UPDATE OF stateid, typeid ON documents
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION documents_have_lines();
CREATE CONSTRAINT TRIGGER lines_keep_document AFTER DELETE OR UPDATE OF docid ON lines
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION documents_have_lines();

GRANT SELECT ON units, warehouses, orgs, goods, doctypes, states, documents, lines, docstates,
  resolutions, docfiles, sessions, docviews TO orv_reader;

-- Documents of a type whose tree item the user may not view are not there for the user:
-- the lists run with the caller's rights, so the rule sits on the table. The owner's
-- procedures see every row.
CREATE FUNCTION orv_visible_doctypes() RETURNS int[]
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT coalesce(array_agg(id), '{}') FROM doctypes WHERE orv_allowed(itemid, -9997521)
$$;
ALTER TABLE documents ENABLE ROW LEVEL SECURITY;
CREATE POLICY documents_visible ON documents FOR SELECT TO orv_reader
  -- An init plan: computed once per query, and parallel plans stay possible.
  USING (typeid = ANY (ARRAY(SELECT unnest(orv_visible_doctypes()))));
-- The same rule for the owner's procedures, which see every row: a document the user does not
-- see is one they may not point at either.
CREATE FUNCTION orv_sees_document(docid int) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM documents d WHERE d.id = $1 AND d.typeid = ANY (orv_visible_doctypes()))
$$;

-- Rows of a document are there only when the document is: the check reads documents with
-- the caller's rights, so the one rule above decides for every table keyed by a document.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['docstates', 'resolutions', 'docfiles', 'docviews'] LOOP
    EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY %I ON %I FOR SELECT TO orv_reader '
                   'USING (EXISTS (SELECT 1 FROM documents d WHERE d.id = %I.docid))',
                   t || '_of_visible_documents', t, t);
  END LOOP;
END $$;

-- A user's right on a control of a form (an element right, as the client reads its own from
-- "доступ_элементы"): allowed unless the user's row for it denies it; the system user may
-- do everything.
CREATE FUNCTION orv_element_allowed(formid int, itemid int, typeid int) RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT orv_is_admin() OR coalesce((SELECT bool_and(g.allowed) FROM acc_rights g
                                     WHERE g.uid = orv_uid() AND g.formid = $1 AND g.itemid = $2
                                       AND g.typeid = $3), true)
$$;
-- Lines are also behind the control that shows them: a user denied the lines tab of a kind's
-- register reads none of that kind's lines.
CREATE FUNCTION orv_lines_doctypes() RETURNS int[]
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT coalesce(array_agg(id), '{}') FROM doctypes
  WHERE linesitemid IS NULL OR orv_element_allowed(itemid, linesitemid, -9997521)
$$;
-- The lines' writers check the same: a line hidden from the user is not there to change, and
-- a kind whose lines are hidden takes none from the user.
CREATE FUNCTION orv_require_lines(docid int, lineid int DEFAULT NULL) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM documents d WHERE d.id = $1
               AND NOT d.typeid = ANY (orv_lines_doctypes())) THEN
    IF lineid IS NOT NULL THEN
      RAISE EXCEPTION 'Строка % не найдена', lineid USING ERRCODE = 'P0002';
    END IF;
    RAISE EXCEPTION 'Нет права изменять строки документа %', (SELECT d.num FROM documents d WHERE d.id = $1)
      USING ERRCODE = '42501';
  END IF;
END $$;
ALTER TABLE lines ENABLE ROW LEVEL SECURITY;
CREATE POLICY lines_of_visible_documents ON lines FOR SELECT TO orv_reader
  USING (EXISTS (SELECT 1 FROM documents d WHERE d.id = lines.docid
                   AND d.typeid = ANY (ARRAY(SELECT unnest(orv_lines_doctypes())))));

-- The session date is the user's own.
ALTER TABLE sessions ENABLE ROW LEVEL SECURITY;
CREATE POLICY sessions_own ON sessions FOR SELECT TO orv_reader
  USING (uid = (SELECT orv_uid()) OR (SELECT orv_is_admin()));
