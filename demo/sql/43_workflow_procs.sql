-- Update procedures of the workflow lists (the card's states and resolutions, memos, letters).
-- The server allows no more than the card offers: a document moves only along its kind's
-- workflow, and letters are queued only for the recipients of a move.

-- The notice letters a move may send, for the transaction that made the move: an address and
-- the letter the template gives for it, in the order of the card's recipients (sp_outbox_i takes
-- one per letter). Nobody reads or writes it but these procedures.
CREATE TABLE wf_notices (
  xact xid8 NOT NULL DEFAULT pg_current_xact_id(),
  uid int NOT NULL,
  recipient text NOT NULL,
  ord int NOT NULL,
  lettertext text NOT NULL
);
CREATE INDEX wf_notices_xact ON wf_notices (xact, uid);

-- A notice letter from the template for one recipient, as the card fills it (and as the
-- client's own filling does): after a "~" (and past an HTML tag right after it, which stays)
-- 1, 2, 3 give the n-th choice's name with a link to choose it written into the nearest
-- href="..." before, H "№ <number> от <date>" with a link to the document, D the date, N the
-- number, F the first name field, O the second and third; any other letter stays and only the
-- "~" goes. The links lead to server (host:port), the installation's web server. Every value
-- placed in the markup is escaped; a choice the kind does not have leaves no link behind (its
-- <a ...>...</a> goes, and with it a separator after the link before it).
CREATE FUNCTION orv_html(value text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT AS $$
  SELECT replace(replace(replace(replace(replace($1, '&', '&amp;'), '<', '&lt;'), '>', '&gt;'),
                         '"', '&quot;'), '''', '&#39;')
$$;
CREATE FUNCTION orv_expand_letter(template text, docid int, doctypeid int, rootid text,
  docdate date, evtids int[], jobnames text[], rtypeid int, name1 text, name2 text, name3 text,
  server text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  base text := 'http://' || server || '/ORV/' || docid;
  done text := '';
  rest text := template;
  at int;
  tag int;
  marker text;
  linked boolean;
  link text;
  said text;
  n int;
  before text;
  back int;
  vstart int;
  vend int;
  opening int;
  closing int;
BEGIN
  LOOP
    at := strpos(rest, '~');
    EXIT WHEN at = 0;
    rest := overlay(rest PLACING '' FROM at FOR 1);
    IF substr(rest, at, 1) = '<' THEN
      tag := strpos(substr(rest, at), '>');
      EXIT WHEN tag = 0;  -- an unclosed tag: the rest stands as it is
      at := at + tag;
    END IF;
    EXIT WHEN at > length(rest);
    marker := substr(rest, at, 1);
    linked := marker IN ('1', '2', '3', 'H');
    link := '';
    said := '';
    CASE marker
      WHEN '1', '2', '3' THEN
        n := marker::int;
        IF n <= coalesce(cardinality(evtids), 0) THEN
          link := base || '/EVT/' || evtids[n] || '/' || rtypeid;
          said := coalesce(jobnames[n], '');
        ELSE
          link := NULL;
        END IF;
      WHEN 'H' THEN
        link := base || '/' || doctypeid || '/R';
        said := '№ ' || coalesce(rootid, '') || ' от ' || coalesce(to_char(docdate, 'DD.MM.YYYY'), '');
      WHEN 'D' THEN said := coalesce(to_char(docdate, 'DD.MM.YYYY'), '');
      WHEN 'F' THEN said := coalesce(name1, '');
      WHEN 'N' THEN said := coalesce(rootid, '');
      WHEN 'O' THEN said := coalesce(name2, '') || ' ' || coalesce(name3, '');
      ELSE
        done := done || substr(rest, 1, at - 1);
        rest := substr(rest, at);
        CONTINUE;
    END CASE;
    vstart := 0;
    IF linked THEN
      -- the value of the last href=" before the marker, when it closes before the marker
      before := substr(rest, 1, at - 1);
      back := strpos(reverse(before), reverse('href="'));
      IF back > 0 THEN
        vstart := length(before) - back + 2;
        vend := strpos(substr(rest, vstart), '"');
        IF vend = 0 OR vstart + vend - 1 > at THEN vstart := 0; ELSE vend := vstart + vend - 1; END IF;
      END IF;
    END IF;
    said := orv_html(said);
    IF vstart > 0 AND link IS NULL THEN
      -- no such choice: its link goes, from its "<a" to its "</a>"
      opening := strpos(reverse(substr(rest, 1, vstart - 1)), reverse('<a'));
      closing := strpos(substr(rest, at + 1), '</a>');
      IF opening > 0 AND closing > 0 THEN
        done := done || substr(rest, 1, vstart - opening - 2);
        done := regexp_replace(done, '(</a>)\s*[|,;/]\s*$', '\1');
        rest := substr(rest, at + closing + 4);
        CONTINUE;
      END IF;
    END IF;
    IF vstart > 0 THEN
      done := done || substr(rest, 1, vstart - 1) || orv_html(coalesce(link, ''))
              || substr(rest, vend, at - vend) || said;
    ELSE
      done := done || substr(rest, 1, at - 1) || said;
    END IF;
    rest := substr(rest, at + 1);
  END LOOP;
  RETURN done || rest;
END $$;

-- Where the links of notice letters lead: the installation's web server, host[:port], as the
-- administrators set it (the value ВЕБСЕРВЕРПИСЕМ); by default, or when the value is no
-- host[:port], localhost:8077. Never what a letter's writer sends.
CREATE FUNCTION orv_letter_server() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT coalesce((SELECT btrim(v.vstring) FROM val_vallist v
                   WHERE v.rootid = 'ВЕБСЕРВЕРПИСЕМ'
                     AND btrim(v.vstring) ~ '^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$'),
                  'localhost:8077')
$$;

-- The notice letter of a move of document docid out of its state row docstate, for the chosen
-- recipient c: its kind's template filled as the card fills it, the choices being the
-- resolutions of the state left that move the document on, the links leading to server. NULL
-- when the kind has no template.
CREATE FUNCTION orv_notice_letter(docid int, docstate int, c cardrecipients, server text)
RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT orv_expand_letter(l.body, d.id, d.typeid, d.num, d.docdate,
           ARRAY(SELECT e.id FROM docstates h JOIN wf_events e ON e.doctypeid = d.typeid
                   AND e.statetypeid = h.stateid AND e.nextstate IS NOT NULL
                 WHERE h.id = $2 ORDER BY e.id),
           ARRAY(SELECT e.name::text FROM docstates h JOIN wf_events e ON e.doctypeid = d.typeid
                   AND e.statetypeid = h.stateid AND e.nextstate IS NOT NULL
                 WHERE h.id = $2 ORDER BY e.id),
           c.typeid, c.name1, c.name2, c.name3, $4)
  FROM documents d JOIN letters l ON l.doctypeid = d.typeid AND l.kind = -508205
  WHERE d.id = $1
$$;
REVOKE EXECUTE ON FUNCTION orv_notice_letter(int, int, cardrecipients, text) FROM orv_reader;

-- Whether the document kind has a workflow: its type, state and next state then change only
-- through the card's moves.
CREATE FUNCTION orv_has_workflow(doctypeid int) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM wf_states w WHERE w.doctypeid = $1)
$$;

-- A new state row: the document moves into the state, and the recipients chosen on the state
-- row it leaves for that state receive their resolutions.
CREATE FUNCTION sp_cardstates_i(id int, baseid int, typeid int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
  doc documents;
  before int;
  r int;
BEGIN
  PERFORM orv_require_doc(baseid, -9997526);
  SELECT * INTO doc FROM documents d WHERE d.id = baseid FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Документ % не найден', baseid USING ERRCODE = 'P0002'; END IF;
  IF typeid IS NULL OR NOT EXISTS (SELECT 1 FROM wf_states w WHERE w.doctypeid = doc.typeid AND w.stateid = typeid) THEN
    RAISE EXCEPTION 'Состояние % не предусмотрено для документа %', typeid, doc.num USING ERRCODE = '23514';
  END IF;
  -- Only a move that a resolution of the current state gives (the card's own, or the
  -- document-flow administrator's after a hand-over).
  IF NOT EXISTS (SELECT 1 FROM wf_events e WHERE e.doctypeid = doc.typeid
                   AND e.statetypeid = doc.stateid AND e.nextstate = typeid) THEN
    RAISE EXCEPTION 'Документ % не переходит из состояния "%" в состояние "%"', doc.num,
      (SELECT s.name FROM states s WHERE s.id = doc.stateid), (SELECT s.name FROM states s WHERE s.id = typeid)
      USING ERRCODE = '42501';
  END IF;
  SELECT max(h.id) INTO before FROM docstates h WHERE h.docid = baseid;
  -- The letters this move may queue: to the chosen recipients with an address, when the
  -- state it leaves sends notices and the kind has a letter template.
  DELETE FROM wf_notices n WHERE n.uid = orv_uid() AND n.xact <> pg_current_xact_id();
  INSERT INTO wf_notices (uid, recipient, ord, lettertext)
  SELECT orv_uid(), btrim(c.email), c.id, t.letter
  FROM cardrecipients c
  JOIN wf_states w ON w.doctypeid = doc.typeid AND w.stateid = doc.stateid AND w.notifymail = 'T'
  CROSS JOIN LATERAL (SELECT orv_notice_letter(baseid, before, c, orv_letter_server()) AS letter) t
  WHERE c.docstateid = before AND c.newstate = typeid AND btrim(coalesce(c.email, '')) <> ''
    AND t.letter IS NOT NULL;
  INSERT INTO docstates (id, docid, stateid, changed, uid)
  VALUES (coalesce(nullif(sp_cardstates_i.id, 0), orv_next_id()), baseid, typeid, localtimestamp(0), orv_uid())
  RETURNING docstates.id INTO r;
  UPDATE documents d SET stateid = typeid WHERE d.id = baseid;
  INSERT INTO resolutions (docid, stateid, typeid, sender, text, created, docstateid, evtid)
  SELECT baseid, typeid, c.typeid, c.sender, e.name, localtimestamp(0), r, e.id
  FROM cardrecipients c
  LEFT JOIN wf_events e ON e.doctypeid = doc.typeid AND e.statetypeid = typeid AND e.base
  WHERE c.docstateid = before AND c.newstate = typeid;
  PERFORM orv_author_resolution(baseid, r);
  RETURN QUERY SELECT r;
END $$;

-- A recipient chosen for the next state leaves the list before the move (its row says so:
-- DA); the recipients of states the document has left stay as they were. Recipients are
-- added by fp_cardevents_create only, and not changed.
CREATE FUNCTION sp_cardrecipients_i(id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('Получатели добавляются командой "Добавить получателей по умолчанию"');
END $$;
CREATE FUNCTION sp_cardrecipients_u(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('Получатель резолюции не изменяется');
END $$;
CREATE FUNCTION sp_cardrecipients_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  doc int := (SELECT c.docid FROM cardrecipients c WHERE c.id = old_id);
BEGIN
  IF doc IS NOT NULL THEN PERFORM orv_require_doc(doc, -9997526); END IF;
  DELETE FROM cardrecipients c
  WHERE c.id = old_id
    AND c.docstateid = (SELECT h.id FROM docstates h WHERE h.docid = doc
                        ORDER BY h.changed DESC, h.id DESC LIMIT 1);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Получатель резолюции % не найден среди получателей текущего состояния', old_id
      USING ERRCODE = 'P0002';
  END IF;
  RETURN QUERY SELECT old_id;
END $$;

-- A resolution's chosen type; one that moves the document sets the document's next state.
CREATE FUNCTION sp_cardevents_u(old_id int, etypeid int, adate timestamp)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  doc int := (SELECT r.docid FROM resolutions r WHERE r.id = old_id);
BEGIN
  PERFORM orv_require_doc(doc, -9997526);
  -- On the document's current state only: a document moved meanwhile is said so.
  IF etypeid IS NOT NULL AND EXISTS (
       SELECT 1 FROM resolutions r JOIN documents d ON d.id = r.docid
       WHERE r.id = old_id AND r.stateid IS DISTINCT FROM d.stateid) THEN
    RAISE EXCEPTION 'Документ % уже перешёл в состояние "%": резолюции состояния "%" не изменяются',
      (SELECT d.num FROM documents d WHERE d.id = doc),
      (SELECT s.name FROM documents d JOIN states s ON s.id = d.stateid WHERE d.id = doc),
      (SELECT s.name FROM resolutions r JOIN states s ON s.id = r.stateid WHERE r.id = old_id);
  END IF;
  -- A type of the resolution's own state.
  IF etypeid IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM resolutions r JOIN documents d ON d.id = r.docid
       JOIN wf_events e ON e.id = sp_cardevents_u.etypeid AND e.doctypeid = d.typeid
         AND e.statetypeid = r.stateid
       WHERE r.id = old_id) THEN
    RAISE EXCEPTION 'Резолюция "%" не предусмотрена для состояния "%"',
      coalesce((SELECT e.name FROM wf_events e WHERE e.id = sp_cardevents_u.etypeid), etypeid::text),
      (SELECT s.name FROM resolutions r JOIN states s ON s.id = r.stateid WHERE r.id = old_id)
      USING ERRCODE = '42501';
  END IF;
  UPDATE resolutions r SET etypeid = sp_cardevents_u.etypeid,
    adate = CASE WHEN sp_cardevents_u.etypeid IS DISTINCT FROM r.evtid
                 THEN coalesce(sp_cardevents_u.adate, localtimestamp(0)) END,
    done = sp_cardevents_u.etypeid IS DISTINCT FROM r.evtid
  WHERE r.id = old_id;
  IF NOT FOUND THEN RAISE EXCEPTION 'Резолюция % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  UPDATE documents d SET nextstate = (SELECT e.nextstate FROM wf_events e WHERE e.id = sp_cardevents_u.etypeid)
  WHERE d.id = doc;
  RETURN QUERY SELECT old_id;
END $$;

-- A state row that nobody answers: its document's writer (who made its first state row)
-- holds the state's resolution (its base type), so that a document never stands where no one
-- can move it on: a new document's draft, a draft it was sent back to, a state it was sent on
-- to without recipients. Called by the procedures that write state rows only.
CREATE FUNCTION orv_author_resolution(doc int, docstate int) RETURNS void
LANGUAGE sql SET search_path = pg_catalog, public, pg_temp AS $$
  INSERT INTO resolutions (docid, stateid, typeid, sender, text, created, docstateid, evtid)
  SELECT d.id, h.stateid, 1, w.uid, e.name, localtimestamp(0), h.id, e.id
  FROM docstates h
  JOIN documents d ON d.id = h.docid
  JOIN wf_events e ON e.doctypeid = d.typeid AND e.statetypeid = h.stateid AND e.base
  CROSS JOIN LATERAL (SELECT f.uid FROM docstates f WHERE f.docid = d.id
                      ORDER BY f.changed, f.id LIMIT 1) w
  WHERE h.id = docstate AND h.docid = doc AND w.uid IS NOT NULL
    AND EXISTS (SELECT 1 FROM wf_events m WHERE m.doctypeid = d.typeid
                  AND m.statetypeid = h.stateid AND m.nextstate IS NOT NULL)
    AND NOT EXISTS (SELECT 1 FROM resolutions r WHERE r.docstateid = h.id)
$$;
REVOKE EXECUTE ON FUNCTION orv_author_resolution(int, int) FROM orv_reader;

-- A memo: its date, text and next state are edited on the card.
CREATE FUNCTION sp_memos_i(id int, docdate date, note text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r int;
  h int;
BEGIN
  PERFORM orv_require(250, -9997526);
  INSERT INTO documents (id, typeid, num, docdate, orgid, stateid, note)
  VALUES (coalesce(nullif(sp_memos_i.id, 0), orv_next_id()), 5, 'СЗ-' || nextval('counter_1'),
          coalesce(docdate, current_date), 100, 11, note)
  RETURNING documents.id INTO r;
  INSERT INTO docstates (docid, stateid, changed, uid) VALUES (r, 11, localtimestamp(0), orv_uid())
  RETURNING docstates.id INTO h;
  PERFORM orv_author_resolution(r, h);
  RETURN QUERY SELECT r;
END $$;
-- The date and text as the user read them, as sp_documents_u takes its old_ values. The state
-- and next state are not compared: a move saves the memo after changing them itself.
CREATE FUNCTION sp_memos_u(old_id int, docdate date, note text, nextstate int,
  old_docdate date DEFAULT NULL, old_note text DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  doc documents;
BEGIN
  PERFORM orv_require_doc(old_id, -9997526);
  SELECT * INTO doc FROM documents d WHERE d.id = old_id AND d.typeid = 5 FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Служебная записка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  IF doc.docdate <> old_docdate
     OR (num_nonnulls(old_docdate, old_note) > 0 AND orv_differs(doc.note, old_note)) THEN
    RAISE EXCEPTION 'Служебная записка % изменена другим пользователем: обновите список (F9)', doc.num;
  END IF;
  -- The next state is cleared after a move, or is one that a resolution of the current
  -- state gives.
  IF nextstate IS NOT NULL AND nextstate IS DISTINCT FROM doc.nextstate AND NOT EXISTS (
       SELECT 1 FROM wf_events e WHERE e.doctypeid = doc.typeid AND e.statetypeid = doc.stateid
         AND e.nextstate = sp_memos_u.nextstate) THEN
    RAISE EXCEPTION 'Следующее состояние "%" не предусмотрено для служебной записки % в состоянии "%"',
      coalesce((SELECT s.name FROM states s WHERE s.id = sp_memos_u.nextstate), nextstate::text),
      doc.num, (SELECT s.name FROM states s WHERE s.id = doc.stateid)
      USING ERRCODE = '42501';
  END IF;
  UPDATE documents d SET docdate = coalesce(sp_memos_u.docdate, d.docdate), note = sp_memos_u.note,
    nextstate = sp_memos_u.nextstate
  WHERE d.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;

-- A letter for the mailer, from the current user: a notice of a move made in this
-- transaction, to one of its recipients, with the text the template gives (whatever text the
-- caller sent). The administrator writes any letter; a notice of its own move still takes the
-- template's text.
CREATE FUNCTION sp_outbox_i(id int, recipient text, lettertext text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r int;
  notice text;
BEGIN
  IF orv_uid() IS NULL THEN RAISE EXCEPTION 'Пользователь не определен' USING ERRCODE = '42501'; END IF;
  DELETE FROM wf_notices n
  WHERE n.ctid = (SELECT m.ctid FROM wf_notices m
                  WHERE m.xact = pg_current_xact_id() AND m.uid = orv_uid()
                    AND m.recipient = btrim(coalesce(sp_outbox_i.recipient, ''))
                  ORDER BY m.ord LIMIT 1)
  RETURNING n.lettertext INTO notice;
  IF notice IS NULL AND NOT orv_is_admin() THEN
    RAISE EXCEPTION 'Письмо ставится в очередь только при переходе документа в состояние, его получателю'
      USING ERRCODE = '42501';
  END IF;
  INSERT INTO outbox (id, uid, recipient, lettertext)
  VALUES (coalesce(nullif(sp_outbox_i.id, 0), orv_next_id()), orv_uid(), recipient,
          coalesce(notice, lettertext))
  RETURNING outbox.id INTO r;
  RETURN QUERY SELECT r;
END $$;

-- The client's lists write through three statements; what the workflow does not allow is
-- refused with a reason.
CREATE FUNCTION orv_refuse(what text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION '%', what USING ERRCODE = '42501';
END $$;
-- A state row's due date as the user read it (old_enddate, which may be empty), as
-- sp_documents_u takes its old_ values; its state (old_stateid), which never changes, tells
-- that the caller sent old values.
CREATE FUNCTION sp_cardstates_u(old_id int, enddate date, old_enddate date DEFAULT NULL,
  old_stateid int DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE cur docstates;
BEGIN
  PERFORM orv_require_doc((SELECT h.docid FROM docstates h WHERE h.id = old_id), -9997526);
  SELECT * INTO cur FROM docstates h WHERE h.id = old_id FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Состояние % не найдено', old_id USING ERRCODE = 'P0002'; END IF;
  IF cur.stateid <> old_stateid
     OR (num_nonnulls(old_enddate, old_stateid) > 0 AND cur.enddate IS DISTINCT FROM old_enddate) THEN
    RAISE EXCEPTION 'Состояние «%» документа % изменено другим пользователем: обновите список (F9)',
      (SELECT s.name FROM states s WHERE s.id = cur.stateid),
      (SELECT d.num FROM documents d WHERE d.id = cur.docid);
  END IF;
  UPDATE docstates h SET enddate = sp_cardstates_u.enddate WHERE h.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_cardstates_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('История состояний документа не удаляется');
END $$;
CREATE FUNCTION sp_cardevents_i(id int, etypeid int, adate timestamp)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('Резолюции выдаются получателям при переходе документа в состояние');
END $$;
CREATE FUNCTION sp_cardevents_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('Резолюция не удаляется: выберите её тип');
END $$;
CREATE FUNCTION sp_outbox_u(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('Отправленное письмо не изменяется');
END $$;
CREATE FUNCTION sp_outbox_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_refuse('Отправленное письмо не удаляется');
END $$;
CREATE FUNCTION sp_memos_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require_doc(old_id, -9997526);
  DELETE FROM documents WHERE id = old_id AND typeid = 5;
  RETURN QUERY SELECT old_id;
END $$;
