-- Procedures the screens call directly, and the update procedures that the lists' INSERTSQL,
-- MODIFYSQL and DELETESQL name. Update procedures run as the owner with a fixed search_path,
-- check the caller's rights first and answer one row with "ID".

CREATE TYPE t_id AS ("ID" int);

CREATE TYPE t_fp_gridsetupitemcs AS ("TYPEID" int, "VAL" varchar(100));
CREATE FUNCTION fp_gridsetupitemcs(id int) RETURNS SETOF t_fp_gridsetupitemcs
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT c.typeid, c.val FROM gridsetupitemcs c WHERE c.setupid = $1 ORDER BY c.typeid
$$;

CREATE TYPE t_fp_gridsetupfields AS ("ROOTID" varchar(60), "FIELDINDEX" int, "FIELDVISIBLE" int,
  "FIELDPROPERTYVISIBLE" int, "FIELDCOLUMNWIDTH" int);
CREATE FUNCTION fp_gridsetupfields(id int) RETURNS SETOF t_fp_gridsetupfields
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT f.rootid, f.fieldindex, f.fieldvisible, f.fieldpropertyvisible, f.fieldcolumnwidth
  FROM gridsetupfields f WHERE f.setupid = $1 ORDER BY f.fieldindex
$$;

CREATE TYPE t_fp_gridsetupbid AS ("BASEID" int);
CREATE FUNCTION fp_gridsetupbid(id int) RETURNS SETOF t_fp_gridsetupbid
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT coalesce(i.baseid, i.typeid) FROM items i WHERE i.id = $1
$$;

-- The tree item whose rights rule a document.
CREATE FUNCTION orv_doc_item(docid int) RETURNS int
LANGUAGE sql STABLE AS $$
  SELECT t.itemid FROM documents d JOIN doctypes t ON t.id = d.typeid WHERE d.id = $1
$$;

-- Raises unless the session's user sees the document and may perform the operation on it: a
-- document the row rules hide is as absent to the user as one deleted meanwhile.
CREATE FUNCTION orv_require_doc(docid int, typeid int) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT orv_sees_document(docid) THEN
    RAISE EXCEPTION 'Запись не найдена: возможно, её удалил другой пользователь'
      USING ERRCODE = 'P0002';
  END IF;
  PERFORM orv_require(orv_doc_item(docid), typeid);
END $$;

-- A document a write points at (a base): one the user sees.
CREATE FUNCTION orv_require_base(docid int) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF docid IS NOT NULL AND NOT orv_sees_document(docid) THEN
    RAISE EXCEPTION 'Документ-основание % не найден', docid USING ERRCODE = 'P0002';
  END IF;
END $$;

CREATE TYPE t_fp_documents AS ("ID" int, "NAME" varchar(100), "IMAGE" bytea);
-- The letter template of a document type (zlib text).
CREATE FUNCTION fp_documents(doctypeid int, kind int) RETURNS SETOF t_fp_documents
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT l.id, l.name, l.image FROM letters l WHERE l.doctypeid = $1 AND l.kind = $2
$$;

CREATE TYPE t_fp_testviewdoc AS ("ID" int, "VIEWFLAG" boolean);
CREATE FUNCTION fp_testviewdoc(baseid int) RETURNS SETOF t_fp_testviewdoc
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT d.id, orv_doc_viewed(d.id) FROM documents d WHERE d.id = $1
$$;

CREATE FUNCTION fp_setviewflag(baseid int) RETURNS SETOF t_id
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require_doc(fp_setviewflag.baseid, -9997521);
  INSERT INTO docviews (docid, uid) VALUES (fp_setviewflag.baseid, orv_uid()) ON CONFLICT DO NOTHING;
  RETURN QUERY SELECT fp_setviewflag.baseid;
END $$;

-- Default recipients: the kind's recipients for the moves out of the document's current
-- state, added to its current state row (those already chosen stay as they are).
CREATE FUNCTION fp_cardevents_create(baseid int, statetypeid int, doctypeid int) RETURNS SETOF t_id
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
  cur docstates;
BEGIN
  -- The document's own type rules, whatever type the caller names.
  PERFORM orv_require_doc(baseid, -9997526);
  SELECT * INTO cur FROM docstates h WHERE h.docid = baseid ORDER BY h.changed DESC, h.id DESC LIMIT 1;
  -- A workflow document moved meanwhile is said so, not passed over in silence.
  IF orv_has_workflow((SELECT d.typeid FROM documents d WHERE d.id = baseid))
     AND cur.stateid IS DISTINCT FROM statetypeid THEN
    RAISE EXCEPTION 'Документ % уже перешёл в состояние "%": получатели состояния "%" не добавляются',
      (SELECT d.num FROM documents d WHERE d.id = baseid),
      (SELECT s.name FROM states s WHERE s.id = cur.stateid),
      (SELECT s.name FROM states s WHERE s.id = statetypeid);
  END IF;
  RETURN QUERY
  INSERT INTO cardrecipients (docid, docstateid, newstate, sender, email, name1, name2, name3)
  SELECT baseid, cur.id, w.newstate, w.uid, w.email, w.name1, w.name2, w.name3
  FROM wf_recipients w JOIN documents d ON d.id = baseid AND d.typeid = w.doctypeid
  WHERE w.doctypeid = fp_cardevents_create.doctypeid AND w.statetypeid = fp_cardevents_create.statetypeid
    AND cur.stateid = fp_cardevents_create.statetypeid
  ON CONFLICT DO NOTHING
  RETURNING cardrecipients.id;
END $$;

-- A referenced row cannot go: the caller hears which, by the name the user knows it by.
CREATE FUNCTION orv_in_use(what text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION '% используется в других записях и не может быть удален(а)', what
    USING ERRCODE = '23503';
END $$;

-- A text the row holds against the one a user read: as written (rtext ignores case elsewhere),
-- with an empty text and none alike, as the grid shows both blank.
CREATE FUNCTION orv_differs(held text, seen text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(held, '') IS DISTINCT FROM nullif(seen, '') $$;

-- Organisations (rights of tree item 110)
CREATE FUNCTION sp_orgs_i(id int, name text, inn text, kpp text, address text, phone text, note text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require(110, -9997526);
  INSERT INTO orgs (id, name, inn, kpp, address, phone, note)
  VALUES (coalesce(nullif(sp_orgs_i.id, 0), orv_next_id()), name, inn, kpp, address, phone, note)
  RETURNING orgs.id INTO r;
  RETURN QUERY SELECT r;
END $$;
-- old_ values as sp_documents_u takes them.
CREATE FUNCTION sp_orgs_u(old_id int, name text, inn text, kpp text, address text, phone text, note text,
  old_name text DEFAULT NULL, old_inn text DEFAULT NULL, old_kpp text DEFAULT NULL,
  old_address text DEFAULT NULL, old_phone text DEFAULT NULL, old_note text DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE cur orgs;
BEGIN
  PERFORM orv_require(110, -9997526);
  SELECT * INTO cur FROM orgs o WHERE o.id = old_id FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Организация % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  IF cur.name <> old_name
     OR (num_nonnulls(old_name, old_inn, old_kpp, old_address, old_phone, old_note) > 0
         AND (orv_differs(cur.inn, old_inn) OR orv_differs(cur.kpp, old_kpp)
              OR orv_differs(cur.address, old_address) OR orv_differs(cur.phone, old_phone)
              OR orv_differs(cur.note, old_note))) THEN
    RAISE EXCEPTION 'Организация «%» изменена другим пользователем: обновите список (F9)',
      coalesce(old_name, cur.name);
  END IF;
  UPDATE orgs o SET name = sp_orgs_u.name, inn = sp_orgs_u.inn, kpp = sp_orgs_u.kpp,
    address = sp_orgs_u.address, phone = sp_orgs_u.phone, note = sp_orgs_u.note
  WHERE o.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_orgs_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(110, -9997526);
  DELETE FROM orgs WHERE id = old_id;
  RETURN QUERY SELECT old_id;
EXCEPTION WHEN foreign_key_violation THEN
  PERFORM orv_in_use('Организация ' || coalesce((SELECT o.name FROM orgs o WHERE o.id = old_id), old_id::text));
END $$;

-- Goods (item 120)
CREATE FUNCTION sp_goods_i(id int, name text, article text, unitid int, price numeric, vatrate numeric)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require(120, -9997526);
  INSERT INTO goods (id, name, article, unitid, price, vatrate)
  VALUES (coalesce(nullif(sp_goods_i.id, 0), orv_next_id()), name, article, unitid,
          coalesce(price, 0), coalesce(vatrate, 20))
  RETURNING goods.id INTO r;
  RETURN QUERY SELECT r;
END $$;
-- old_ values as sp_documents_u takes them.
CREATE FUNCTION sp_goods_u(old_id int, name text, article text, unitid int, price numeric, vatrate numeric,
  old_name text DEFAULT NULL, old_price numeric DEFAULT NULL, old_article text DEFAULT NULL,
  old_unitid int DEFAULT NULL, old_vatrate numeric DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE cur goods;
BEGIN
  PERFORM orv_require(120, -9997526);
  SELECT * INTO cur FROM goods g WHERE g.id = old_id FOR UPDATE;
  IF cur.name <> old_name OR cur.price <> old_price OR cur.unitid <> old_unitid
     OR cur.vatrate <> old_vatrate
     OR (num_nonnulls(old_name, old_price, old_article, old_unitid, old_vatrate) > 0
         AND orv_differs(cur.article, old_article)) THEN
    RAISE EXCEPTION 'Товар «%» изменён другим пользователем: обновите список (F9)', old_name;
  END IF;
  UPDATE goods g SET name = sp_goods_u.name, article = sp_goods_u.article, unitid = sp_goods_u.unitid,
    price = coalesce(sp_goods_u.price, 0), vatrate = coalesce(sp_goods_u.vatrate, 20)
  WHERE g.id = old_id;
  IF NOT FOUND THEN RAISE EXCEPTION 'Товар % не найден', old_id USING ERRCODE = 'P0002'; END IF;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_goods_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(120, -9997526);
  DELETE FROM goods WHERE id = old_id;
  RETURN QUERY SELECT old_id;
EXCEPTION WHEN foreign_key_violation THEN
  PERFORM orv_in_use('Товар «' || coalesce((SELECT g.name FROM goods g WHERE g.id = old_id), old_id::text) || '»');
END $$;

-- Documents: rights of their type's tree item; a new number from counter 1.
CREATE FUNCTION sp_documents_i(id int, typeid int, num text, docdate date, orgid int,
  warehouseid int, baseid int, stateid int, note text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r int;
  h int;
  first int;
BEGIN
  PERFORM orv_require((SELECT itemid FROM doctypes WHERE doctypes.id = typeid), -9997526);
  -- A base the user does not see is not theirs to point at.
  PERFORM orv_require_base(baseid);
  -- A document of a workflow starts in its first state and moves only on its card.
  IF orv_has_workflow(typeid) THEN
    first := (SELECT w.stateid FROM wf_states w WHERE w.doctypeid = typeid ORDER BY w.ordno LIMIT 1);
    IF coalesce(stateid, first) <> first THEN
      RAISE EXCEPTION 'Документ этого вида начинается с первого состояния своего маршрута'
        USING ERRCODE = '42501';
    END IF;
    stateid := first;
  END IF;
  INSERT INTO documents (id, typeid, num, docdate, orgid, warehouseid, baseid, stateid, note)
  VALUES (coalesce(nullif(sp_documents_i.id, 0), orv_next_id()), typeid,
          coalesce(nullif(num, ''), (SELECT prefix FROM doctypes WHERE doctypes.id = typeid)
                                     || '-' || nextval('counter_1')),
          coalesce(docdate, current_date), orgid, warehouseid, baseid, coalesce(stateid, 1), note)
  RETURNING documents.id INTO r;
  INSERT INTO docstates (docid, stateid, changed, uid)
  VALUES (r, coalesce(stateid, 1), localtimestamp(0), orv_uid())
  RETURNING docstates.id INTO h;
  IF orv_has_workflow(typeid) THEN PERFORM orv_author_resolution(r, h); END IF;
  RETURN QUERY SELECT r;
END $$;
-- The old_ values are the ones the user began to edit from: a change another user saved
-- meanwhile is refused, not written over. The grid sends every old value its statement names,
-- an empty one as NULL; where NULL is a value (warehouse, base, note) it is compared as one
-- whenever the caller sent any old value. Callers without them skip the check.
CREATE FUNCTION sp_documents_u(old_id int, typeid int, num text, docdate date, orgid int,
  warehouseid int, baseid int, stateid int, note text, old_num text DEFAULT NULL,
  old_docdate date DEFAULT NULL, old_orgid int DEFAULT NULL, old_stateid int DEFAULT NULL,
  old_warehouseid int DEFAULT NULL, old_baseid int DEFAULT NULL, old_note text DEFAULT NULL,
  old_typeid int DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  before int;
  kind int;
  cur documents;
BEGIN
  PERFORM orv_require_doc(old_id, -9997526);
  PERFORM orv_require((SELECT itemid FROM doctypes WHERE doctypes.id = typeid), -9997526);
  SELECT * INTO cur FROM documents d WHERE d.id = old_id FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Документ % не найден', old_id USING ERRCODE = 'P0002'; END IF;
  before := cur.stateid;
  kind := cur.typeid;
  IF cur.num <> old_num OR cur.docdate <> old_docdate OR cur.orgid <> old_orgid
     OR cur.stateid <> old_stateid OR cur.typeid <> old_typeid
     OR (num_nonnulls(old_num, old_docdate, old_orgid, old_stateid, old_warehouseid, old_baseid,
                      old_note, old_typeid) > 0
         AND (cur.warehouseid IS DISTINCT FROM old_warehouseid
              OR cur.baseid IS DISTINCT FROM old_baseid OR orv_differs(cur.note, old_note))) THEN
    RAISE EXCEPTION 'Документ % изменён другим пользователем: обновите список (F9)', cur.num;
  END IF;
  -- A new base as on insert; the one it has stays, whoever set it.
  IF baseid IS DISTINCT FROM cur.baseid THEN PERFORM orv_require_base(baseid); END IF;
  -- The kind and state of a workflow document change only through the card's moves.
  IF (orv_has_workflow(kind) OR orv_has_workflow(typeid))
     AND (typeid IS DISTINCT FROM kind OR coalesce(stateid, before) <> before) THEN
    RAISE EXCEPTION 'Вид и состояние документа % меняются только переходом по маршруту', old_id
      USING ERRCODE = '42501';
  END IF;
  UPDATE documents d SET typeid = sp_documents_u.typeid, num = sp_documents_u.num,
    docdate = sp_documents_u.docdate, orgid = sp_documents_u.orgid,
    warehouseid = sp_documents_u.warehouseid, baseid = sp_documents_u.baseid,
    stateid = coalesce(sp_documents_u.stateid, before), note = sp_documents_u.note
  WHERE d.id = old_id;
  IF coalesce(stateid, before) <> before THEN
    INSERT INTO docstates (docid, stateid, changed, uid) VALUES (old_id, stateid, localtimestamp(0), orv_uid());
  END IF;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_documents_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require_doc(old_id, -9997526);
  DELETE FROM documents WHERE id = old_id;
  RETURN QUERY SELECT old_id;
EXCEPTION WHEN foreign_key_violation THEN
  PERFORM orv_in_use('Документ ' || coalesce((SELECT d.num FROM documents d WHERE d.id = old_id), old_id::text));
END $$;

-- Lines keep their document's totals. Prices include VAT: a line's VAT is the share of its sum
-- ("В т.ч. НДС"), as on every document.
-- A change of lines first waits for every other change of the same document: totals summed
-- before another user's lines were committed would not match them afterwards.
CREATE FUNCTION orv_lock_doc(docid int) RETURNS void
LANGUAGE sql AS $$
  SELECT 1 FROM documents d WHERE d.id = $1 FOR UPDATE
$$;
CREATE FUNCTION orv_doc_totals(docid int) RETURNS void
LANGUAGE sql AS $$
  UPDATE documents d SET summa = coalesce(t.s, 0), vat = coalesce(t.v, 0)
  FROM (SELECT sum(summa) AS s, sum(vat) AS v FROM lines WHERE lines.docid = $1) t
  WHERE d.id = $1
$$;
CREATE FUNCTION sp_lines_i(id int, docid int, lineno int, goodid int, qty numeric, price numeric)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require_doc(docid, -9997526);
  PERFORM orv_require_lines(docid);
  PERFORM orv_lock_doc(docid);
  INSERT INTO lines (id, docid, lineno, goodid, qty, price, summa, vat)
  SELECT coalesce(nullif(sp_lines_i.id, 0), orv_next_id()), sp_lines_i.docid,
         coalesce(sp_lines_i.lineno, (SELECT coalesce(max(l.lineno), 0) + 1 FROM lines l WHERE l.docid = sp_lines_i.docid)),
         g.id, sp_lines_i.qty, coalesce(sp_lines_i.price, g.price),
         round(sp_lines_i.qty * coalesce(sp_lines_i.price, g.price), 2),
         round(round(sp_lines_i.qty * coalesce(sp_lines_i.price, g.price), 2) * g.vatrate / (100 + g.vatrate), 2)
  FROM goods g WHERE g.id = sp_lines_i.goodid
  RETURNING lines.id INTO r;
  IF r IS NULL THEN RAISE EXCEPTION 'Товар % не найден', goodid USING ERRCODE = 'P0002'; END IF;
  PERFORM orv_doc_totals(docid);
  RETURN QUERY SELECT r;
END $$;
-- old_ values as sp_documents_u takes them.
CREATE FUNCTION sp_lines_u(old_id int, docid int, lineno int, goodid int, qty numeric, price numeric,
  old_goodid int DEFAULT NULL, old_qty numeric DEFAULT NULL, old_price numeric DEFAULT NULL,
  old_lineno int DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  d int := (SELECT l.docid FROM lines l WHERE l.id = old_id);
  cur lines;
BEGIN
  IF d IS NULL THEN RAISE EXCEPTION 'Строка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  PERFORM orv_require_doc(d, -9997526);
  PERFORM orv_require_lines(d, old_id);
  PERFORM orv_lock_doc(d);
  -- Deleted by another user while this one waited.
  SELECT * INTO cur FROM lines l WHERE l.id = old_id;
  IF NOT FOUND THEN RAISE EXCEPTION 'Строка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  IF cur.goodid <> old_goodid OR cur.qty <> old_qty OR cur.price <> old_price
     OR cur.lineno <> old_lineno THEN
    RAISE EXCEPTION 'Строка % документа % изменена другим пользователем: обновите список (F9)',
      coalesce(old_lineno, cur.lineno), (SELECT n.num FROM documents n WHERE n.id = d);
  END IF;
  UPDATE lines l SET lineno = coalesce(sp_lines_u.lineno, l.lineno), goodid = sp_lines_u.goodid,
    qty = sp_lines_u.qty, price = sp_lines_u.price, summa = round(sp_lines_u.qty * sp_lines_u.price, 2),
    vat = round(round(sp_lines_u.qty * sp_lines_u.price, 2) * g.vatrate / (100 + g.vatrate), 2)
  FROM goods g WHERE l.id = old_id AND g.id = sp_lines_u.goodid;
  -- A good gone (or none given) changes nothing: said, not saved as if it had.
  IF NOT FOUND THEN RAISE EXCEPTION 'Товар % не найден', goodid USING ERRCODE = 'P0002'; END IF;
  PERFORM orv_doc_totals(d);
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_lines_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  d int := (SELECT l.docid FROM lines l WHERE l.id = old_id);
BEGIN
  IF d IS NULL THEN RAISE EXCEPTION 'Строка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  PERFORM orv_require_doc(d, -9997526);
  PERFORM orv_require_lines(d, old_id);
  PERFORM orv_lock_doc(d);
  DELETE FROM lines WHERE id = old_id;
  IF NOT FOUND THEN RAISE EXCEPTION 'Строка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  PERFORM orv_doc_totals(d);
  RETURN QUERY SELECT old_id;
END $$;

-- The session date is the user's own: no right needed.
CREATE FUNCTION sp_session_u(spdate date)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE u int := orv_uid();
BEGIN
  IF u IS NULL THEN RAISE EXCEPTION 'Пользователь не определен' USING ERRCODE = '42501'; END IF;
  INSERT INTO sessions (uid, spdate) VALUES (u, spdate)
  ON CONFLICT (uid) DO UPDATE SET spdate = excluded.spdate;
  RETURN QUERY SELECT u;
END $$;

-- A session row is written the same way whether it exists or not; deleting it returns the
-- user to today.
CREATE FUNCTION sp_session_i(spdate date)
RETURNS SETOF t_id LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT * FROM sp_session_u(spdate)
$$;

CREATE FUNCTION sp_session_d(uid int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE u int := orv_uid();
BEGIN
  IF u IS NULL THEN RAISE EXCEPTION 'Пользователь не определен' USING ERRCODE = '42501'; END IF;
  DELETE FROM sessions s WHERE s.uid = u AND s.uid = sp_session_d.uid;
  RETURN QUERY SELECT u;
END $$;

-- Tree items. A kind decides an item's list and panel (the setup panel among them): only
-- designers give one. A shortcut (a base given, as a right-drag's "Создать ярлык" makes it) is
-- of its base's kind and named as it unless told otherwise.
CREATE FUNCTION sp_items_i(id int, parentid int, typeid int, name text, baseid int DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require(parentid, -9997526);
  PERFORM orv_require(parentid, -9997521);
  IF baseid IS NOT NULL THEN
    PERFORM orv_require(baseid, -9997521);
    SELECT coalesce(sp_items_i.typeid, b.typeid), coalesce(nullif(sp_items_i.name, ''), b.name)
    INTO typeid, name FROM items b WHERE b.id = sp_items_i.baseid;
  END IF;
  -- Other kinds than those the parent's kind takes are the designer's.
  IF NOT EXISTS (SELECT 1 FROM items p JOIN itemtype_children c ON c.parenttypeid = p.typeid
                 WHERE p.id = sp_items_i.parentid AND c.childtypeid = sp_items_i.typeid) THEN
    PERFORM orv_require_designer('Нет права менять тип элемента');
  END IF;
  INSERT INTO items (id, parentid, baseid, typeid, name, ordno)
  VALUES (coalesce(nullif(sp_items_i.id, 0), orv_next_id()), parentid, baseid, typeid, name,
          (SELECT coalesce(max(i.ordno), 0) + 1 FROM items i WHERE i.parentid = sp_items_i.parentid))
  RETURNING items.id INTO r;
  RETURN QUERY SELECT r;
END $$;
-- old_ values as sp_documents_u takes them: an item another user renamed, gave another kind or
-- moved meanwhile is refused. A new parent moves the item as sp_movetreeitem does (the tree
-- moves its selected item so).
CREATE FUNCTION sp_items_u(old_id int, parentid int, typeid int, name text,
  old_name text DEFAULT NULL, old_typeid int DEFAULT NULL, old_parentid int DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE cur items;
BEGIN
  PERFORM orv_require(old_id, -9997526);
  -- A move waits for other moves before it locks its row (items_no_cycle).
  IF parentid IS DISTINCT FROM (SELECT i.parentid FROM items i WHERE i.id = old_id) THEN
    PERFORM orv_lock_tree();
  END IF;
  SELECT * INTO cur FROM items i WHERE i.id = old_id FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Элемент % не найден', old_id USING ERRCODE = 'P0002'; END IF;
  IF cur.name::text <> old_name OR cur.typeid <> old_typeid
     OR (num_nonnulls(old_name, old_typeid, old_parentid) > 0
         AND cur.parentid IS DISTINCT FROM old_parentid) THEN
    RAISE EXCEPTION 'Элемент «%» изменён другим пользователем: обновите список (F9)',
      coalesce(old_name, cur.name);
  END IF;
  IF typeid IS DISTINCT FROM cur.typeid THEN
    PERFORM orv_require_designer('Нет права менять тип элемента');
  END IF;
  IF parentid IS DISTINCT FROM cur.parentid THEN PERFORM sp_movetreeitem(old_id, parentid); END IF;
  UPDATE items i SET name = sp_items_u.name, typeid = sp_items_u.typeid WHERE i.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_items_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(old_id, -9997526);
  DELETE FROM items WHERE id = old_id;
  RETURN QUERY SELECT old_id;
EXCEPTION WHEN foreign_key_violation THEN
  PERFORM orv_in_use('Элемент «' || coalesce((SELECT i.name FROM items i WHERE i.id = old_id), old_id::text) || '»');
END $$;

-- Stored texts (jobs, reports): designers only.
CREATE FUNCTION orv_require_designer(refusal text DEFAULT 'Нет права изменять тексты') RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT coalesce((SELECT designer FROM users WHERE id = orv_uid()), false) THEN
    RAISE EXCEPTION '%', refusal USING ERRCODE = '42501';
  END IF;
END $$;
CREATE FUNCTION sp_texts_i(id int, baseid int, typeid int, text text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require_designer();
  INSERT INTO texts (id, baseid, typeid, text)
  VALUES (coalesce(nullif(sp_texts_i.id, 0), orv_next_id()), baseid, typeid, text)
  RETURNING texts.id INTO r;
  RETURN QUERY SELECT r;
END $$;
-- The text as the user read it (old_text), as sp_documents_u takes its old_ values.
CREATE FUNCTION sp_texts_u(old_id int, baseid int, typeid int, text text,
  old_text text DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE cur texts;
BEGIN
  PERFORM orv_require_designer();
  SELECT * INTO cur FROM texts t WHERE t.id = old_id FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Текст % не найден', old_id USING ERRCODE = 'P0002'; END IF;
  IF cur.text <> old_text THEN
    RAISE EXCEPTION 'Текст «%» изменён другим пользователем: обновите список (F9)',
      coalesce((SELECT i.name FROM items i WHERE i.id = cur.baseid)::text, cur.baseid::text);
  END IF;
  UPDATE texts t SET text = sp_texts_u.text WHERE t.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_texts_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require_designer();
  DELETE FROM texts WHERE id = old_id;
  RETURN QUERY SELECT old_id;
END $$;

-- Grid setups: a user's own, or everyone's for a designer.
CREATE FUNCTION sp_gridsetups_i(id int, userflag int, name text, rootid text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  INSERT INTO gridsetups (id, uid, rootid, name, userflag)
  VALUES (coalesce(nullif(sp_gridsetups_i.id, 0), orv_next_id()), orv_uid(), rootid, name, coalesce(userflag, 0))
  RETURNING gridsetups.id INTO r;
  RETURN QUERY SELECT r;
END $$;
-- old_ values as sp_documents_u takes them.
CREATE FUNCTION sp_gridsetups_u(old_id int, userflag int, name text, rootid text,
  old_name text DEFAULT NULL, old_userflag int DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE cur gridsetups;
BEGIN
  SELECT * INTO cur FROM gridsetups s WHERE s.id = old_id AND s.uid = orv_uid() FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Настройка % не найдена', old_id USING ERRCODE = 'P0002'; END IF;
  IF cur.name::text <> old_name OR cur.userflag <> old_userflag THEN
    RAISE EXCEPTION 'Настройка «%» изменена другим пользователем: обновите список (F9)', cur.name;
  END IF;
  UPDATE gridsetups s SET name = sp_gridsetups_u.name, userflag = coalesce(sp_gridsetups_u.userflag, 0)
  WHERE s.id = old_id;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_gridsetups_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  DELETE FROM gridsetups s WHERE s.id = old_id AND s.uid = orv_uid();
  RETURN QUERY SELECT old_id;
END $$;

-- Rights, as the access screens edit them: only a user who may change the access node.
CREATE FUNCTION sp_acc_rights_i(id int, itemid int, typeid int, uid int, allowed boolean, child boolean)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE r int;
BEGIN
  PERFORM orv_require(-131, -9997526);
  INSERT INTO acc_rights (id, itemid, typeid, uid, allowed, child)
  VALUES (coalesce(nullif(sp_acc_rights_i.id, 0), orv_next_id()), itemid, typeid, uid,
          coalesce(allowed, true), coalesce(child, true))
  ON CONFLICT ON CONSTRAINT acc_rights_itemid_typeid_uid_formid_objid_key DO UPDATE
    SET allowed = excluded.allowed, child = excluded.child
  RETURNING acc_rights.id INTO r;
  RETURN QUERY SELECT r;
END $$;
CREATE FUNCTION sp_acc_rights_u(old_id int, itemid int, typeid int, uid int, allowed boolean, child boolean)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF old_id IS NULL THEN  -- a row shown without a grant gets its first one
    RETURN QUERY SELECT * FROM sp_acc_rights_i(NULL, itemid, typeid, uid, allowed, child);
    RETURN;
  END IF;
  PERFORM orv_require(-131, -9997526);
  UPDATE acc_rights g SET allowed = coalesce(sp_acc_rights_u.allowed, true),
    child = coalesce(sp_acc_rights_u.child, true) WHERE g.id = old_id;
  IF NOT FOUND THEN RAISE EXCEPTION 'Право % не найдено', old_id USING ERRCODE = 'P0002'; END IF;
  RETURN QUERY SELECT old_id;
END $$;
CREATE FUNCTION sp_acc_rights_d(old_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(-131, -9997526);
  DELETE FROM acc_rights WHERE id = old_id;
  RETURN QUERY SELECT old_id;
END $$;

-- Grants and denials as the access form sets them: granted and denied are exclusive, neither
-- removes the right; a control's right names its form and kind.
-- The grant or denial as the user read it (old_granted, old_denied, and old_child for a right
-- set), as sp_documents_u takes its old_ values: one another user changed meanwhile is refused.
CREATE FUNCTION sp_acc_grants_u(old_id int, itemid int, typeid int, uid int, ownerid int, objid int,
                                granted boolean, denied boolean, child boolean,
                                old_granted boolean DEFAULT NULL, old_denied boolean DEFAULT NULL,
                                old_child boolean DEFAULT NULL)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r int;
  cur acc_rights;
BEGIN
  PERFORM orv_require(-131, -9997526);
  SELECT * INTO cur FROM acc_rights g WHERE g.itemid = sp_acc_grants_u.itemid
    AND g.typeid = sp_acc_grants_u.typeid AND g.uid = sp_acc_grants_u.uid
    AND g.formid = coalesce(ownerid, 0) AND g.objid = coalesce(sp_acc_grants_u.objid, 0) FOR UPDATE;
  IF coalesce(cur.allowed, false) <> old_granted OR coalesce(NOT cur.allowed, false) <> old_denied
     OR (cur.id IS NOT NULL AND (old_granted OR old_denied) AND cur.child <> old_child) THEN
    RAISE EXCEPTION 'Право "%" пользователя % на «%» изменено другим пользователем: обновите список (F9)',
      (SELECT t.name FROM acc_types t WHERE t.id = sp_acc_grants_u.typeid),
      (SELECT u.name FROM users u WHERE u.id = sp_acc_grants_u.uid),
      (SELECT i.name FROM items i WHERE i.id = sp_acc_grants_u.itemid);
  END IF;
  IF granted AND denied THEN
    RAISE EXCEPTION 'Право не может быть и дано, и запрещено' USING ERRCODE = '22023';
  END IF;
  IF NOT coalesce(granted, false) AND NOT coalesce(denied, false) THEN
    DELETE FROM acc_rights g WHERE g.id = old_id OR (g.itemid = sp_acc_grants_u.itemid
      AND g.typeid = sp_acc_grants_u.typeid AND g.uid = sp_acc_grants_u.uid
      AND g.formid = coalesce(ownerid, 0) AND g.objid = coalesce(sp_acc_grants_u.objid, 0));
    RETURN QUERY SELECT old_id;
    RETURN;
  END IF;
  INSERT INTO acc_rights (id, itemid, typeid, uid, formid, objid, allowed, child)
  VALUES (orv_next_id(), itemid, typeid, uid, coalesce(ownerid, 0), coalesce(objid, 0),
          coalesce(granted, false), coalesce(child, true))
  ON CONFLICT ON CONSTRAINT acc_rights_itemid_typeid_uid_formid_objid_key DO UPDATE
    SET allowed = excluded.allowed, child = excluded.child
  RETURNING acc_rights.id INTO r;
  RETURN QUERY SELECT r;
END $$;
CREATE FUNCTION sp_acc_grants_i(id int, itemid int, typeid int, uid int, ownerid int, objid int,
                                granted boolean, denied boolean, child boolean)
RETURNS SETOF t_id LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT * FROM sp_acc_grants_u(NULL, itemid, typeid, uid, ownerid, objid, granted, denied, child)
$$;
CREATE FUNCTION sp_acc_grants_d(old_id int)
RETURNS SETOF t_id LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT * FROM sp_acc_rights_d(old_id)
$$;

-- Finding tree items, in the order the tree shows them (ordno, name, id at every level):
-- with Ident 0 and TOP 0 a FILTER gives every match, the first one first, and is kept for the
-- session; TOP 1 / -1 with Ident give the next / previous match after that item, by FILTER
-- or, when it is empty, by the session's last one. Nothing found is no row. Other TOP values
-- keep the list's own meaning (only the items below TOP).
CREATE TYPE orv_tree_key AS (ordno int, name text, id int);
CREATE FUNCTION orv_tree_order() RETURNS TABLE (id int, k orv_tree_key[])
LANGUAGE sql STABLE AS $$
  WITH RECURSIVE t(id, k) AS (
    SELECT i.id, ARRAY[ROW(i.ordno, i.name::text, i.id)::orv_tree_key]
    FROM items i WHERE i.parentid IS NULL AND i.typeid > 0
    UNION ALL
    SELECT i.id, t.k || ROW(i.ordno, i.name::text, i.id)::orv_tree_key
    FROM t JOIN items i ON i.parentid = t.id
    WHERE i.typeid > 0 AND cardinality(t.k) < 200)
  SELECT id, k FROM t
$$;
CREATE OR REPLACE FUNCTION дерево_элемент(p_ident int, p_filter text, p_top int, p_id int)
RETURNS SETOF t_дерево_элемент LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  f text := nullif(btrim(coalesce(p_filter, '')), '');
  top int := coalesce(p_top, 0);
BEGIN
  IF top IN (1, -1) THEN
    f := coalesce(f, nullif(current_setting('orv.tree_find', true), ''));
    IF coalesce(p_ident, 0) = 0 OR f IS NULL THEN RETURN; END IF;
    RETURN QUERY
      WITH t AS (SELECT * FROM orv_tree_order()),
           cur AS (SELECT t.k FROM t WHERE t.id = p_ident)
      SELECT m.* FROM дерево_элемент_dyn(NULL, f, NULL, p_id) m
      JOIN t ON t.id = m."ID" CROSS JOIN cur
      WHERE (top = 1 AND t.k > cur.k) OR (top = -1 AND t.k < cur.k)
      ORDER BY CASE WHEN top = 1 THEN t.k END, CASE WHEN top = -1 THEN t.k END DESC
      LIMIT 1;
    RETURN;
  END IF;
  IF coalesce(p_ident, 0) = 0 AND top = 0 AND f IS NOT NULL THEN
    PERFORM set_config('orv.tree_find', f, false);
    RETURN QUERY
      SELECT m.* FROM дерево_элемент_dyn(NULL, f, NULL, p_id) m
      JOIN orv_tree_order() t ON t.id = m."ID" ORDER BY t.k;
    RETURN;
  END IF;
  RETURN QUERY SELECT * FROM дерево_элемент_dyn(p_ident, p_filter, nullif(top, 0), p_id);
END $$;
