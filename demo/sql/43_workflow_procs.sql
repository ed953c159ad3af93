-- Update procedures of the workflow lists (the card's states and resolutions, memos, letters).

-- A new state row: the document moves into the state, and the recipients chosen on the state
-- row it leaves for that state receive their resolutions.
CREATE FUNCTION sp_cardstates_i(id int, baseid int, typeid int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
#variable_conflict use_variable
DECLARE
  doc documents;
  before int;
  r int;
BEGIN
  PERFORM orv_require(orv_doc_item(baseid), -9997526);
  SELECT * INTO doc FROM documents d WHERE d.id = baseid FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Документ % не найден', baseid USING ERRCODE = 'P0002'; END IF;
  IF typeid IS NULL OR NOT EXISTS (SELECT 1 FROM wf_states w WHERE w.doctypeid = doc.typeid AND w.stateid = typeid) THEN
    RAISE EXCEPTION 'Состояние % не предусмотрено для документа %', typeid, doc.num USING ERRCODE = '23514';
  END IF;
  SELECT max(h.id) INTO before FROM docstates h WHERE h.docid = baseid;
  INSERT INTO docstates (id, docid, stateid, changed, uid)
  VALUES (coalesce(nullif(sp_cardstates_i.id, 0), orv_next_id()), baseid, typeid, localtimestamp(0), orv_uid())
  RETURNING docstates.id INTO r;
  UPDATE documents d SET stateid = typeid WHERE d.id = baseid;
  INSERT INTO resolutions (docid, stateid, typeid, sender, text, created, docstateid, evtid)
  SELECT baseid, typeid, c.typeid, c.sender, e.name, localtimestamp(0), r, e.id
  FROM cardrecipients c
  LEFT JOIN wf_events e ON e.doctypeid = doc.typeid AND e.statetypeid = typeid AND e.base
  WHERE c.docstateid = before AND c.newstate = typeid;
  RETURN QUERY SELECT r;
END $$;

-- A resolution's chosen type; one that moves the document sets the document's next state.
CREATE FUNCTION sp_cardevents_u(old_id int, etypeid int, adate timestamp)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  doc int := (SELECT r.docid FROM resolutions r WHERE r.id = old_id);
BEGIN
  PERFORM orv_require(orv_doc_item(doc), -9997526);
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

-- A memo: its date, text and next state are edited on the card.
CREATE FUNCTION sp_memos_i(id int, docdate date, note text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require(250, -9997526);
  INSERT INTO documents (id, typeid, num, docdate, orgid, stateid, note)
  VALUES (coalesce(nullif(sp_memos_i.id, 0), orv_next_id()), 5, 'СЗ-' || nextval('counter_1'),
          coalesce(docdate, current_date), 100, 11, note)
  RETURNING documents.id INTO r;
  INSERT INTO docstates (docid, stateid, changed, uid) VALUES (r, 11, localtimestamp(0), orv_uid());
  RETURN QUERY SELECT r;
END $$;
CREATE FUNCTION sp_memos_u(old_id int, docdate date, note text, nextstate int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_require(orv_doc_item(old_id), -9997526);
  UPDATE documents d SET docdate = coalesce(sp_memos_u.docdate, d.docdate), note = sp_memos_u.note,
    nextstate = sp_memos_u.nextstate
  WHERE d.id = old_id AND d.typeid = 5;
  IF NOT FOUND THEN RAISE EXCEPTION 'Служебная записка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  RETURN QUERY SELECT old_id;
END $$;

-- A letter for the mailer, from the current user.
CREATE FUNCTION sp_outbox_i(id int, recipient text, lettertext text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE r int;
BEGIN
  IF orv_uid() IS NULL THEN RAISE EXCEPTION 'Пользователь не определен' USING ERRCODE = '42501'; END IF;
  INSERT INTO outbox (id, uid, recipient, lettertext)
  VALUES (coalesce(nullif(sp_outbox_i.id, 0), orv_next_id()), orv_uid(), recipient, lettertext)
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
CREATE FUNCTION sp_cardstates_u(old_id int, enddate date)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_require(orv_doc_item((SELECT h.docid FROM docstates h WHERE h.id = old_id)), -9997526);
  UPDATE docstates h SET enddate = sp_cardstates_u.enddate WHERE h.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_cardstates_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_refuse('История состояний документа не удаляется');
END $$;
CREATE FUNCTION sp_cardevents_i(id int, etypeid int, adate timestamp)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_refuse('Резолюции выдаются получателям при переходе документа в состояние');
END $$;
CREATE FUNCTION sp_cardevents_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_refuse('Резолюция не удаляется: выберите её тип');
END $$;
CREATE FUNCTION sp_outbox_u(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_refuse('Отправленное письмо не изменяется');
END $$;
CREATE FUNCTION sp_outbox_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_refuse('Отправленное письмо не удаляется');
END $$;
CREATE FUNCTION sp_memos_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
  PERFORM orv_require(orv_doc_item(old_id), -9997526);
  DELETE FROM documents WHERE id = old_id AND typeid = 5;
  RETURN QUERY SELECT old_id;
END $$;
