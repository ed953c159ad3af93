-- Document workflow: the states a document kind passes through, the resolutions given in
-- each state, the people who receive them, and the notice letters queued for them. The
-- client sends no mail: letters wait in the outbox for the installation's mailer.

-- The states of a document kind, in order, with what the card does in each:
--   SELRECEIV  recipients of the next resolutions may be chosen ("T")
--   GOTOADMIN  the move on is handed to the document-flow administrator ("T")
--   NOTIFYMAIL leaving the state queues notice letters to the new state's recipients ("T")
CREATE TABLE wf_states (
  doctypeid int NOT NULL REFERENCES doctypes,
  stateid int NOT NULL REFERENCES states,
  ordno int NOT NULL,
  selreceiv char(1) NOT NULL DEFAULT 'F',
  gotoadmin char(1) NOT NULL DEFAULT 'F',
  notifymail char(1) NOT NULL DEFAULT 'F',
  PRIMARY KEY (doctypeid, stateid)
);

-- Resolution types given in a state; one that moves the document names its next state. The
-- base type of a state (base) is what a new resolution starts with.
CREATE TABLE wf_events (
  id int PRIMARY KEY,
  doctypeid int NOT NULL,
  statetypeid int NOT NULL,
  name rtext NOT NULL,
  nextstate int REFERENCES states,
  base boolean NOT NULL DEFAULT false,
  FOREIGN KEY (doctypeid, statetypeid) REFERENCES wf_states
);
CREATE UNIQUE INDEX wf_events_base ON wf_events (doctypeid, statetypeid) WHERE base;

-- Default recipients: who gets a resolution when a document of the kind moves from one state
-- into another (and at which address the notice goes; none: no letter).
CREATE TABLE wf_recipients (
  doctypeid int NOT NULL,
  statetypeid int NOT NULL,
  newstate int NOT NULL REFERENCES states,
  uid int NOT NULL REFERENCES users,
  email varchar(100),
  name1 varchar(60) NOT NULL,
  name2 varchar(60) NOT NULL,
  name3 varchar(60) NOT NULL,
  PRIMARY KEY (doctypeid, statetypeid, newstate, uid),
  FOREIGN KEY (doctypeid, statetypeid) REFERENCES wf_states
);

-- The recipients chosen on a state row of a document for its next state.
CREATE TABLE cardrecipients (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  docid int NOT NULL REFERENCES documents ON DELETE CASCADE,
  docstateid int NOT NULL REFERENCES docstates ON DELETE CASCADE,
  newstate int NOT NULL REFERENCES states,
  sender int NOT NULL REFERENCES users,
  typeid int NOT NULL DEFAULT 1,
  email varchar(100),
  name1 varchar(60),
  name2 varchar(60),
  name3 varchar(60),
  UNIQUE (docstateid, newstate, sender)
);

-- Resolutions of a workflow belong to one state row; the type chosen (etypeid) and when.
ALTER TABLE resolutions
  ADD COLUMN docstateid int REFERENCES docstates ON DELETE CASCADE,
  ADD COLUMN evtid int REFERENCES wf_events,
  ADD COLUMN etypeid int REFERENCES wf_events,
  ADD COLUMN adate timestamp;
CREATE INDEX resolutions_state ON resolutions (docstateid);

-- The state a document is heading to, set when a resolution that moves it is given and
-- cleared when the card moves it.
ALTER TABLE documents ADD COLUMN nextstate int REFERENCES states;

-- Letters waiting for the mailer.
CREATE TABLE outbox (
  id int PRIMARY KEY DEFAULT orv_next_id(),
  uid int REFERENCES users,
  recipient varchar(100) NOT NULL CHECK (recipient <> ''),
  lettertext text NOT NULL,
  created timestamp NOT NULL DEFAULT localtimestamp(0)
);

GRANT SELECT ON wf_states, wf_events, wf_recipients, cardrecipients, outbox TO orv_reader;

ALTER TABLE cardrecipients ENABLE ROW LEVEL SECURITY;
CREATE POLICY cardrecipients_of_visible_documents ON cardrecipients FOR SELECT TO orv_reader
  USING (EXISTS (SELECT 1 FROM documents d WHERE d.id = cardrecipients.docid));
-- A user's own letters; the administrator sees all.
ALTER TABLE outbox ENABLE ROW LEVEL SECURITY;
CREATE POLICY outbox_own ON outbox FOR SELECT TO orv_reader
  USING (uid = (SELECT orv_uid()) OR (SELECT orv_is_admin()));

-- A memo is approved only with its text: checked at COMMIT, so the move and the text may be
-- written in any order inside one transaction.
CREATE FUNCTION memo_approved_with_text() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM documents d WHERE d.id = NEW.id AND d.typeid = 5 AND d.stateid = 13
               AND coalesce(btrim(d.note), '') = '') THEN
    RAISE EXCEPTION 'Служебная записка % без текста не может быть утверждена', NEW.num
      USING ERRCODE = '23514', CONSTRAINT = 'memo_approved_with_text';
  END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER memo_approved_with_text AFTER INSERT OR UPDATE OF stateid, note ON documents
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION memo_approved_with_text();
