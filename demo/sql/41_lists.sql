-- The lists: one row each, made into procedures at the end of this file.
CREATE FUNCTION pg_temp.l(listid text, caption text, params text, cols text, body text,
                          keycol text DEFAULT 'ID', deforder text DEFAULT NULL,
                          writer text DEFAULT NULL) RETURNS void
LANGUAGE sql AS $$
  INSERT INTO list_defs (listid, caption, params, cols, body, keycol, deforder, writer)
  VALUES (listid, caption, params, cols, body, keycol, deforder, writer)
$$;

-- Directories
SELECT pg_temp.l('справочник_организации', 'Организации', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(150), "INN" varchar(12), "KPP" varchar(9), "ADDRESS" varchar(200), "PHONE" varchar(30), "NOTE" varchar(500)',
  $b$SELECT id, name, inn, kpp, address, phone, note FROM orgs$b$, 'ID', 'name, id', 'sp_orgs');
SELECT pg_temp.l('справочник_товары', 'Товары', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(150), "ARTICLE" varchar(20), "UNITID" int, "UNITNAME" varchar(20), "PRICE" numeric(15,2), "VATRATE" numeric(5,2)',
  $b$SELECT g.id, g.name, g.article, g.unitid, u.name AS unitname, g.price, g.vatrate
     FROM goods g JOIN units u ON u.id = g.unitid$b$, 'ID', 'name, id', 'sp_goods');
SELECT pg_temp.l('справочник_единицы', 'Единицы измерения', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(20), "OKEI" varchar(3)',
  $b$SELECT id, name, okei FROM units$b$, 'ID', 'name');
SELECT pg_temp.l('справочник_склады', 'Склады', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(100), "ADDRESS" varchar(200)',
  $b$SELECT id, name, address FROM warehouses$b$, 'ID', 'name');
-- A directory that never has rows: the screens meet an empty list in it (item 761).
SELECT pg_temp.l('справочник_пустой', 'Пустой справочник', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(100), "SUMMA" numeric(15,2), "NOTE" varchar(200)',
  $b$SELECT id, name, 0::numeric(15,2) AS summa, address AS note FROM warehouses WHERE false$b$,
  'ID', 'name');
SELECT pg_temp.l('справочник_типы_документов', 'Типы документов', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(60), "PREFIX" varchar(5), "HASLINES" boolean',
  $b$SELECT id, name, prefix, haslines FROM doctypes$b$, 'ID', 'id');
SELECT pg_temp.l('справочник_состояния', 'Состояния документов', ':ID, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(60), "FINAL" boolean',
  $b$SELECT id, name, final FROM states$b$, 'ID', 'id');

-- Documents
-- A register's own restriction (kind, start of the period, warehouse) comes as parameters of
-- the call, so that FILTER stays the user's search.
SELECT pg_temp.l('документы', 'Документы', ':ID, :FILTER, :ORDER, :TYPEID, :DATEFROM, :WAREHOUSEID',
  '"ID" int, "TYPEID" int, "TYPENAME" varchar(60), "NUM" varchar(20), "DOCDATE" date, "ORGID" int, "ORGNAME" varchar(150), "WAREHOUSEID" int, "BASEID" int, "STATEID" int, "STATENAME" varchar(60), "SUMMA" numeric(15,2), "VAT" numeric(15,2), "NOTE" varchar(500), "WAREHOUSENAME" varchar(100)',
  $b$SELECT d.id, d.typeid, t.name AS typename, d.num, d.docdate, d.orgid, o.name AS orgname,
            d.warehouseid, d.baseid, d.stateid, s.name AS statename, d.summa, d.vat, d.note,
            w.name AS warehousename
     FROM documents d JOIN doctypes t ON t.id = d.typeid JOIN orgs o ON o.id = d.orgid
     JOIN states s ON s.id = d.stateid LEFT JOIN warehouses w ON w.id = d.warehouseid
     WHERE ($4 IS NULL OR d.typeid = $4) AND ($5 IS NULL OR d.docdate >= $5)
       AND ($6 IS NULL OR d.warehouseid = $6)$b$, 'ID', 'docdate, id', 'sp_documents');
UPDATE list_defs SET defaults = 3 WHERE listid = 'документы';
SELECT pg_temp.l('документ_строки', 'Строки документа', ':ID, :DOCID, :FILTER, :ORDER',
  '"ID" int, "DOCID" int, "LINENO" int, "GOODID" int, "GOODNAME" varchar(150), "UNITNAME" varchar(20), "QTY" numeric(15,3), "PRICE" numeric(15,2), "SUMMA" numeric(15,2), "VAT" numeric(15,2)',
  $b$SELECT l.id, l.docid, l.lineno, l.goodid, g.name AS goodname, u.name AS unitname, l.qty,
            l.price, l.summa, l.vat
     FROM lines l JOIN goods g ON g.id = l.goodid JOIN units u ON u.id = g.unitid
     WHERE $2 IS NULL OR l.docid = $2$b$, 'ID', 'docid, lineno', 'sp_lines');
SELECT pg_temp.l('фп_карточки', 'Карточки документов', ':ID, :REGID, :FILTER, :ORDER',
  '"ID" int, "DOCTYPEID" int, "NUM" varchar(20), "DOCDATE" date, "ORGNAME" varchar(150), "STATENAME" varchar(60), "SUMMA" numeric(15,2), "VIEWFLAG" boolean, "DOCTYPENAME" varchar(60)',
  $b$SELECT d.id, d.typeid AS doctypeid, d.num, d.docdate, o.name AS orgname, s.name AS statename,
            d.summa, orv_doc_viewed(d.id) AS viewflag, t.name AS doctypename
     FROM documents d JOIN orgs o ON o.id = d.orgid JOIN states s ON s.id = d.stateid
     JOIN doctypes t ON t.id = d.typeid
     WHERE $2 IS NULL OR d.typeid = $2$b$, 'ID', 'docdate, id');
SELECT pg_temp.l('фп_реестры', 'Реестры документов', ':ID, NULL, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(60), "DOCCOUNT" int, "SUMMA" numeric(15,2)',
  $b$SELECT t.id, t.name, count(d.id)::int AS doccount, coalesce(sum(d.summa), 0) AS summa
     FROM doctypes t LEFT JOIN documents d ON d.typeid = t.id GROUP BY t.id, t.name$b$, 'ID', 'id');
-- The card of a document: its state rows with the flags of its kind's workflow, the
-- resolutions of a state row, and the resolutions that may follow it (choice rows, ID 0: the
-- resolution types of the state; recipient rows: the people chosen for the next state).
SELECT pg_temp.l('карточка_состояния', 'Состояния документа', ':ID, :FOLDERBASEID, :FILTER, :ORDER',
  '"ID" int, "BASEID" int, "STATEID" int, "TYPEID" int, "NAME" varchar(60), "CHANGED" timestamp, "USERNAME" varchar(100), "ENDDATE" date, '
  '"SELRECEIV" varchar(1), "GOTOADMIN" varchar(1), "NOTIFYMAIL" varchar(1)',
  $b$SELECT h.id, h.docid AS baseid, h.stateid, h.stateid AS typeid, s.name, h.changed,
            u.fullname AS username, h.enddate, coalesce(w.selreceiv, 'F') AS selreceiv,
            coalesce(w.gotoadmin, 'F') AS gotoadmin, coalesce(w.notifymail, 'F') AS notifymail
     FROM docstates h JOIN states s ON s.id = h.stateid LEFT JOIN users_v u ON u.id = h.uid
     JOIN documents d ON d.id = h.docid
     LEFT JOIN wf_states w ON w.doctypeid = d.typeid AND w.stateid = h.stateid
     WHERE h.docid = $1$b$, NULL, 'changed DESC, id DESC', 'sp_cardstates');
SELECT pg_temp.l('карточка_резолюции', 'Резолюции', ':ID, :FOLDERBASEID, :FILTER, :ORDER',
  '"ID" int, "DOCID" int, "STATEID" int, "TYPEID" int, "SENDER" int, "SENDERNAME" varchar(100), "TEXT" varchar(500), "CREATED" timestamp, "DONE" boolean, '
  '"SENDER_NAME" varchar(100), "EVENT_NAME" varchar(100), "ETYPEID" int, "EVTID" int, "ADATE" timestamp, '
  '"NEXTSTATE" int, "NEXTSTATENAME" varchar(60), "DOCTYPEID" int, "STATETYPEID" int',
  $b$SELECT r.id, r.docid, r.stateid, r.typeid, r.sender, u.fullname AS sendername, r.text,
            r.created, r.done, u.fullname AS sender_name, e.name AS event_name,
            coalesce(r.etypeid, r.evtid) AS etypeid, r.evtid, r.adate,
            coalesce(e.nextstate, 0) AS nextstate, ns.name AS nextstatename, d.typeid AS doctypeid,
            h.stateid AS statetypeid
     FROM resolutions r JOIN docstates h ON h.docid = r.docid AND h.id = $1
       AND (r.docstateid IS NULL OR r.docstateid = h.id)
     JOIN documents d ON d.id = r.docid
     LEFT JOIN users_v u ON u.id = r.sender
     LEFT JOIN wf_events e ON e.id = coalesce(r.etypeid, r.evtid)
     LEFT JOIN states ns ON ns.id = e.nextstate$b$, NULL, 'created, id', 'sp_cardevents');
SELECT pg_temp.l('карточка_резолюции_с', 'Следующие резолюции', ':ID, :FOLDERBASEID, :FILTER, :ORDER',
  '"ID" int, "SENDER" int, "TYPEID" int, "STATETYPEID" int, "DOCTYPEID" int, "NAME" varchar(100), '
  '"JOBNAME" varchar(100), "EVTID" int, "NEWSTATE" int, "EMAIL" varchar(100), '
  '"Name1" varchar(60), "Name2" varchar(60), "Name3" varchar(60), "DA" boolean, "EA" boolean, "IA" boolean',
  $b$SELECT 0 AS id, 0 AS sender, e.id AS typeid, h.stateid AS statetypeid, d.typeid AS doctypeid,
            e.name, e.name AS jobname, e.id AS evtid, e.nextstate AS newstate, NULL::varchar AS email,
            NULL::varchar AS name1, NULL::varchar AS name2, NULL::varchar AS name3,
            false AS da, false AS ea, false AS ia
     FROM docstates h JOIN documents d ON d.id = h.docid
     JOIN wf_events e ON e.doctypeid = d.typeid AND e.statetypeid = h.stateid AND e.nextstate IS NOT NULL
     WHERE h.id = $1
     UNION ALL
     SELECT c.id, c.sender, c.typeid, h.stateid, d.typeid, u.fullname, NULL, NULL, c.newstate,
            c.email, c.name1, c.name2, c.name3, true, true, false
     FROM cardrecipients c JOIN docstates h ON h.id = c.docstateid JOIN documents d ON d.id = c.docid
     LEFT JOIN users_v u ON u.id = c.sender
     WHERE h.id = $1
     UNION ALL
     -- Kinds without a workflow: the states still ahead of the document.
     SELECT s.id, orv_uid(), 1, s.id, d.typeid, s.name, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
            NULL, NULL, NULL
     FROM docstates h JOIN documents d ON d.id = h.docid JOIN states s ON s.id > d.stateid AND s.id < 10
     WHERE h.id = $1 AND NOT EXISTS (SELECT 1 FROM wf_states w WHERE w.doctypeid = d.typeid)$b$,
  NULL, 'id, typeid', 'sp_cardrecipients');
-- The resolution types a resolution may take in its state (the lookup of "EVENT_NAME").
SELECT pg_temp.l('карточка_события', 'Типы резолюций', ':CEVTID, :DOCTYPEID, :STATETYPEID, :SENDER',
  '"EVTID" int, "EVENTNAME" varchar(100), "NEXTSTATE" int',
  $b$SELECT e.id AS evtid, e.name AS eventname, e.nextstate FROM wf_events e
     WHERE e.doctypeid = $2 AND e.statetypeid = $3$b$, NULL, 'evtid');
-- Notice letters queued for the mailer.
SELECT pg_temp.l('письмо', 'Письма', ':ID, :FILTER, :ORDER',
  '"ID" int, "RECIPIENT" varchar(100), "LETTERTEXT" text, "CREATED" timestamp',
  $b$SELECT id, recipient, lettertext, created FROM outbox$b$, 'ID', 'id', 'sp_outbox');
-- Memos: the documents of the workflow demo. BASEID is the memo itself: the card's lists of
-- attachments, basis documents and deadlines take their ":BASEID" from it.
SELECT pg_temp.l('служебные_записки', 'Служебные записки', ':ID, :FILTER, :ORDER',
  '"ID" int, "DOCTYPEID" int, "ROOTID" varchar(20), "NUM" varchar(20), "DOCDATE" date, "STATEID" int, "STATENAME" varchar(60), "NEXTSTATE" int, "NOTE" varchar(500), "BASEID" int',
  $b$SELECT d.id, d.typeid AS doctypeid, d.num AS rootid, d.num, d.docdate, d.stateid,
            s.name AS statename, d.nextstate, d.note, d.id AS baseid
     FROM documents d JOIN states s ON s.id = d.stateid WHERE d.typeid = 5$b$, 'ID', 'docdate, id', 'sp_memos');
SELECT pg_temp.l('карточка_приложения', 'Приложения', ':BASEID, :FILTER, :ORDER',
  '"ID" int, "TYPENAME" varchar(60), "NUM" varchar(20), "DOCDATE" date, "SUMMA" numeric(15,2)',
  $b$SELECT d.id, t.name AS typename, d.num, d.docdate, d.summa
     FROM documents d JOIN doctypes t ON t.id = d.typeid WHERE d.baseid = $1$b$, NULL, 'docdate, id');
SELECT pg_temp.l('фп_документфайл', 'Файлы документа', ':ID, :DOCTYPEID',
  '"ID" int, "DOCID" int, "DOCTYPEID" int, "FILEPATH" varchar(255), "NAME" varchar(150)',
  $b$SELECT f.id, f.docid, f.doctypeid, f.filepath, f.name FROM docfiles f
     WHERE f.docid = $1 AND ($2 IS NULL OR f.doctypeid = $2)$b$, NULL, 'id');
SELECT pg_temp.l('фп_сост_окончания', 'Сроки состояний', ':BASEID, :FILTER, :ORDER',
  '"ID" int, "BASEID" int, "STATEID" int, "NAME" varchar(60), "ENDDATE" date',
  $b$SELECT h.id, h.docid AS baseid, h.stateid, s.name, h.enddate
     FROM docstates h JOIN states s ON s.id = h.stateid WHERE h.docid = $1$b$, NULL, 'id');
SELECT pg_temp.l('фп_расч_регламент', 'Расчёт регламента', ':BASEID',
  '"ID" int, "STATEID" int, "NAME" varchar(60), "PLANDATE" date',
  $b$SELECT s.id, s.id AS stateid, s.name, d.docdate + 5 * s.id AS plandate
     FROM documents d CROSS JOIN states s WHERE d.id = $1$b$, NULL, 'id');
SELECT pg_temp.l('фп_перечень_предков', 'Документы-основания', ':BASEID, :FILTER, :ORDER',
  '"INDOC" int, "LEVEL" int, "TYPENAME" varchar(60), "NUM" varchar(20), "DOCDATE" date',
  $b$WITH RECURSIVE up(id, baseid, level, seen) AS (
       SELECT d.id, d.baseid, 0, ARRAY[d.id] FROM documents d WHERE d.id = $1
       UNION ALL
       SELECT d.id, d.baseid, up.level + 1, up.seen || d.id
       FROM up JOIN documents d ON d.id = up.baseid WHERE NOT d.id = ANY (up.seen))
     SELECT up.id AS indoc, up.level, t.name AS typename, d.num, d.docdate
     FROM up JOIN documents d ON d.id = up.id JOIN doctypes t ON t.id = d.typeid
     WHERE up.level > 0$b$, NULL, 'level');
SELECT pg_temp.l('фп_ссылки', 'Ссылки на объект', ':BASEID, null, :FILTER, :ORDER',
  '"ID" int, "PARENTID" int, "TYPEID" int, "NAME" varchar(150)',
  $b$SELECT d.id, t.id AS parentid, d.typeid, (t.name || ' № ' || d.num || ' от ' || to_char(d.docdate, 'DD.MM.YYYY'))::text AS name
     FROM documents d JOIN doctypes t ON t.id = d.typeid
     WHERE d.baseid = $1 OR d.orgid = $1$b$, NULL, 'id');
SELECT pg_temp.l('фп_планпост_рез', 'Оплата счетов', ':ID, :FILTER, :ORDER',
  '"ID" int, "NUM" varchar(20), "DOCDATE" date, "ORGNAME" varchar(150), "SUMMA" numeric(15,2), "PAID" numeric(15,2), "REST" numeric(15,2)',
  $b$SELECT d.id, d.num, d.docdate, o.name AS orgname, d.summa,
            coalesce(p.paid, 0) AS paid, d.summa - coalesce(p.paid, 0) AS rest
     FROM documents d JOIN orgs o ON o.id = d.orgid
     LEFT JOIN (SELECT baseid, sum(summa) AS paid FROM documents WHERE typeid = 3 GROUP BY baseid) p
       ON p.baseid = d.id
     WHERE d.typeid = 1$b$, 'ID', 'docdate, id');
SELECT pg_temp.l('сеанс', 'Дата сеанса', '',
  '"UID" int, "SPDATE" date',
  $b$SELECT u.id AS uid, s.spdate FROM users_v u LEFT JOIN sessions s ON s.uid = u.id
     WHERE u.id = orv_uid()$b$, NULL, NULL, 'sp_session');

-- Tree
SELECT pg_temp.l('дерево_элемент', 'Элемент дерева', ':Ident, :FILTER, :TOP, :ID',
  '"ID" int, "PARENTID" int, "BASEID" int, "TYPEID" int, "NAME" varchar(150), "OBJLISTID" varchar(60), "SCRIPTID" varchar(100), "PANELSCRIPTID" varchar(100), "DA" boolean, "EA" boolean, "IA" boolean',
  $b$SELECT i.id, i.parentid, i.baseid, i.typeid, i.name,
            coalesce(i.objlistid, t.objlistid) AS objlistid, coalesce(i.scriptid, t.scriptid) AS scriptid,
            coalesce(i.panelscriptid, t.panelscriptid) AS panelscriptid,
            orv_allowed(i.id, -9997526) AS da, orv_allowed(i.id, -9997526) AS ea,
            orv_allowed(i.id, -9997526) AS ia
     FROM items i JOIN itemtypes t ON t.id = i.typeid
     WHERE ($3 IS NULL OR i.id IN (SELECT d.id FROM orv_descendants($3) d))
       AND ($4 IS NULL OR $4 = 0 OR i.id = $4)
       AND orv_allowed(i.id, -9997521)$b$, 'ID', 'name, id', 'sp_items');
UPDATE list_defs SET keyparam = 'ident' WHERE listid = 'дерево_элемент';
-- The tree view reads the same columns from the roots, the children and the path.
SELECT pg_temp.l('дерево_потомки', 'Потомки', ':Ident',
  '"ID" int, "PARENTID" int, "TYPEID" int, "NAME" varchar(150), "IMAGEINDEX" int, "SELECTEDINDEX" int, "STATEINDEX" int, "COUNT" int, "TEXTSTYLE" int, "HASCHILDREN" boolean, "ORDNO" int',
  $b$SELECT i.id, i.parentid, i.typeid, i.name, v.imageindex, v.imageindex AS selectedindex, NULL::int AS stateindex, v.count,
            v.textstyle, v.count > 0 AS haschildren, i.ordno
     FROM items i CROSS JOIN LATERAL orv_tree_look(i.id, i.typeid, i.baseid) v
     WHERE i.parentid = $1 AND i.typeid > 0 AND orv_allowed(i.id, -9997521)$b$, NULL, 'ordno, name');
SELECT pg_temp.l('дерево_путь', 'Путь к элементу', ':Root, :Ident',
  '"ID" int, "PARENTID" int, "TYPEID" int, "NAME" varchar(150), "IMAGEINDEX" int, "SELECTEDINDEX" int, "STATEINDEX" int, "COUNT" int, "TEXTSTYLE" int, "LEVEL" int',
  $b$SELECT i.id, i.parentid, i.typeid, i.name, v.imageindex, v.imageindex AS selectedindex, NULL::int AS stateindex, v.count,
            v.textstyle, (max(a.depth) OVER () - a.depth)::int AS level
     FROM orv_ancestors($2) a JOIN items i ON i.id = a.itemid
     CROSS JOIN LATERAL orv_tree_look(i.id, i.typeid, i.baseid) v
     WHERE $1 IS NULL OR a.depth <= (SELECT r.depth FROM orv_ancestors($2) r WHERE r.itemid = $1)$b$,
  NULL, 'level');
SELECT pg_temp.l('дерево_корни', 'Корни дерева', ':Root',
  '"ID" int, "PARENTID" int, "TYPEID" int, "NAME" varchar(150), "IMAGEINDEX" int, "SELECTEDINDEX" int, "STATEINDEX" int, "COUNT" int, "TEXTSTYLE" int',
  $b$SELECT i.id, i.parentid, i.typeid, i.name, v.imageindex, v.imageindex AS selectedindex, NULL::int AS stateindex, v.count,
            v.textstyle
     FROM items i CROSS JOIN LATERAL orv_tree_look(i.id, i.typeid, i.baseid) v
     WHERE i.parentid IS NULL AND i.typeid > 0 AND ($1 IS NULL OR i.id = $1)
       AND orv_allowed(i.id, -9997521)$b$, 'ID', 'id');
UPDATE list_defs SET keyparam = 'root' WHERE listid = 'дерево_корни';
SELECT pg_temp.l('типы_потомков', 'Типы потомков', ':PARENTID',
  '"ID" int, "NAME" varchar(60)',
  $b$SELECT t.id, t.name FROM items i JOIN itemtype_children c ON c.parenttypeid = i.typeid
     JOIN itemtypes t ON t.id = c.childtypeid WHERE i.id = $1$b$, NULL, 'id');
SELECT pg_temp.l('дерево_параметры', 'Параметры элемента', ':ID, NULL, :FILTER, :ORDER',
  '"ID" int, "BASEID" int, "ROOTID" varchar(60), "VSTRING" varchar(255), "VINTEGER" int, "VDATE" date, "REF_NAME" varchar(150)',
  $b$SELECT p.id, p.baseid, p.rootid, p.vstring, p.vinteger, p.vdate, o.name AS ref_name
     FROM itemparams p LEFT JOIN orgs o ON o.id = p.refid WHERE p.baseid = $1$b$, NULL, 'rootid');
SELECT pg_temp.l('фп_компоненты', 'Компоненты', ':ID, NULL, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(100), "CLSNAME" varchar(60)',
  $b$SELECT id, name, clsname FROM components$b$, 'ID', 'name');
-- Read by the component module with the call of "фп_компоненты".
SELECT pg_temp.l('фп_элементы', 'Тексты компонентов', ':ID, NULL, :FILTER, :ORDER',
  '"ID" int, "NAME" varchar(100), "TEXT" text',
  $b$SELECT id, name, text FROM components$b$, 'ID', 'name');

-- Access
SELECT pg_temp.l('доступ_пользователи', 'Пользователи', ':ID, :FILTER, :ORDER',
  '"UID" int, "NAME" varchar(60), "FULLNAME" varchar(100)',
  $b$SELECT id AS uid, name, fullname FROM users_v$b$, 'UID', 'name');
-- The operations of an item for a user; with FORMID the item is a control (FORMID) of the
-- form TRID (OWNERID), whose rights name the form and the control's kind (OBJID).
SELECT pg_temp.l('доступ_операции_н', 'Операции', ':TRID, :UID, :FORMID, :FILTER',
  '"TYPEID" int, "NAME" varchar(100), "ID" int, "ITEMID" int, "UID" int, "OWNERID" int, "OBJID" int, "ALLOWED" boolean, "GRANTED" boolean, "DENIED" boolean, "CHILD" boolean, "SET" boolean',
  $b$SELECT t.id AS typeid, t.name, g.id, k.itemid, $2 AS uid, k.ownerid, k.objid,
            coalesce(g.allowed, CASE WHEN $2 = orv_uid() OR orv_is_admin()
                                     THEN orv_allowed($1, t.id, $2) END) AS allowed,
            coalesce(g.allowed, false) AS granted, coalesce(NOT g.allowed, false) AS denied,
            coalesce(g.child, t.child) AS child, g.id IS NOT NULL AS set
     FROM acc_types t
     CROSS JOIN (SELECT CASE WHEN coalesce($3, 0) > 0 THEN $3 ELSE $1 END AS itemid,
                        CASE WHEN coalesce($3, 0) > 0 THEN $1 ELSE 0 END AS ownerid,
                        CASE WHEN coalesce($3, 0) > 0
                             THEN (SELECT i.typeid FROM items i WHERE i.id = $3) ELSE 0 END AS objid) k
     LEFT JOIN acc_rights g ON g.itemid = k.itemid AND g.typeid = t.id AND g.uid = $2
       AND g.formid = k.ownerid AND g.objid = k.objid$b$, NULL, 'typeid', 'sp_acc_grants');
UPDATE list_defs SET extra = 'p_mode int DEFAULT 0' WHERE listid = 'доступ_операции_н';
SELECT pg_temp.l('доступ_операция_н', 'Права установлены для', ':PARENTID, :TYPEID, :FORMID, :FILTER, :ORDER',
  '"PARENTID" int, "TYPEID" int, "SENDER" int, "NAME" varchar(100), "ITEMNAME" varchar(150), "ALLOWED" boolean, "CHILD" boolean',
  $b$SELECT $1 AS parentid, g.typeid, g.uid AS sender, u.fullname AS name, i.name AS itemname,
            g.allowed, g.child
     FROM orv_ancestors($1) a JOIN acc_rights g ON g.itemid = a.itemid AND (a.depth = 0 OR g.child)
     JOIN items i ON i.id = g.itemid JOIN users_v u ON u.id = g.uid
     WHERE g.typeid = $2 AND CASE WHEN coalesce($3, 0) > 0 THEN g.itemid = $3 ELSE g.formid = 0 END$b$,
  NULL, 'name');
SELECT pg_temp.l('доступ_операция', 'Права на операцию', ':PARENTID, :TYPEID, :FILTER, :ORDER',
  '"PARENTID" int, "TYPEID" int, "SENDER" int, "NAME" varchar(100), "ITEMNAME" varchar(150), "ALLOWED" boolean, "CHILD" boolean',
  $b$SELECT $1 AS parentid, g.typeid, g.uid AS sender, u.fullname AS name, i.name AS itemname,
            g.allowed, g.child
     FROM orv_ancestors($1) a JOIN acc_rights g ON g.itemid = a.itemid AND (a.depth = 0 OR g.child)
     JOIN items i ON i.id = g.itemid JOIN users_v u ON u.id = g.uid
     WHERE g.typeid = $2$b$, NULL, 'name');
SELECT pg_temp.l('дерево_корни_доступ', 'Корни дерева доступа', ':Root',
  '"ID" int, "NAME" varchar(150), "TYPEID" int',
  $b$SELECT i.id, i.name, i.typeid FROM items i WHERE i.parentid IS NULL$b$, 'ID', 'id');
UPDATE list_defs SET keyparam = 'root' WHERE listid = 'дерево_корни_доступ';
SELECT pg_temp.l('дерево_потомки_дост', 'Потомки (доступ)', ':Ident',
  '"ID" int, "PARENTID" int, "TYPEID" int, "NAME" varchar(150), "HASCHILDREN" boolean, "ORDNO" int',
  $b$SELECT i.id, i.parentid, i.typeid, i.name,
            EXISTS (SELECT 1 FROM items c WHERE c.parentid = i.id) AS haschildren, i.ordno
     FROM items i WHERE i.parentid = $1$b$, NULL, 'ordno, name');
SELECT pg_temp.l('доступ_элементы', 'Права пользователя', ':FILTER, :ORDER',
  '"FORMID" int, "TYPEID" int, "ALLOWED" boolean, "ID" int, "PARENTID" int, "OBJID" int, "NAME" varchar(150)',
  $b$SELECT g.formid, g.typeid, g.allowed, g.itemid AS id, coalesce(i.parentid, 0) AS parentid,
            g.objid, i.name
     FROM acc_rights g JOIN items i ON i.id = g.itemid WHERE g.uid = orv_uid()$b$, NULL, 'id, typeid');
SELECT pg_temp.l('фп_справочник', 'Элементы доступа', ':ID, :FILTER, :ORDER',
  '"ID" int, "PARENTID" int, "TYPEID" int, "NAME" varchar(150)',
  $b$SELECT id, parentid, typeid, name FROM items WHERE typeid BETWEEN -300999 AND -300000$b$, 'ID', 'name');

-- Texts and reports
SELECT pg_temp.l('поле_текст', 'Тексты', ':BASEID, :TYPEID',
  '"ID" int, "BASEID" int, "TYPEID" int, "TEXT" text',
  $b$SELECT id, baseid, typeid, text FROM texts WHERE baseid = $1 AND ($2 IS NULL OR typeid = $2)$b$,
  NULL, 'typeid', 'sp_texts');
SELECT pg_temp.l('отчет_к', 'Отчёты объекта', 'NULL, :BASEID, :SPBASEID',
  '"ID" int, "BASEID" int, "NAME" varchar(100), "FILENAME" varchar(100), "KIND" varchar(10)',
  $b$SELECT r.id, r.baseid, r.name, r.filename, r.kind FROM reports r
     WHERE r.baseid IN (SELECT a.itemid FROM orv_ancestors(coalesce($2, $3)) a)$b$, NULL, 'name');
SELECT pg_temp.l('фп_отчеты', 'Отчёты', 'NULL, :BASEID, NULL, NULL, NULL',
  '"ID" int, "BASEID" int, "NAME" varchar(100), "FILENAME" varchar(100), "KIND" varchar(10)',
  $b$SELECT id, baseid, name, filename, kind FROM reports WHERE $2 IS NULL OR baseid = $2$b$, NULL, 'name');

-- Metadata
SELECT pg_temp.l('фп_списки', 'Списки', ':ROOTID, :FILTER, :ORDER',
  '"ROOTID" varchar(60), "NAME" varchar(200), "OBJECTNAME" varchar(255), "ALIASID" varchar(40), "PRIMARYFIELDS" varchar(100), '
  '"INSERTSQL" text, "MODIFYSQL" text, "DELETESQL" text',
  $b$SELECT rootid, name, objectname, aliasid, primaryfields, insertsql, modifysql, deletesql
     FROM setup_lists$b$, 'ROOTID', 'rootid');
UPDATE list_defs SET keyparam = 'rootid' WHERE listid = 'фп_списки';
SELECT pg_temp.l('рп_списки', 'Списки для отчётов', ':ROOTID, :FILTER, :ORDER',
  '"ROOTID" varchar(60), "NAME" varchar(200), "OBJECTNAME" varchar(255), "ALIASID" varchar(40), "PRIMARYFIELDS" varchar(100)',
  $b$SELECT rootid, name, objectname, aliasid, primaryfields FROM setup_lists
     WHERE rootid LIKE 'справочник%' OR rootid LIKE 'документ%'$b$, 'ROOTID', 'rootid');
UPDATE list_defs SET keyparam = 'rootid' WHERE listid = 'рп_списки';
SELECT pg_temp.l('поле_по_тэгу', 'Поле по тэгу', ':ROOTID, :TAG, :PROC, :NUMBER',
  '"FIELDNAME" varchar(60), "PARMNAME" varchar(60)',
  $b$SELECT f.fieldname,
            upper((SELECT p.proargnames[$4] FROM pg_proc p
                   WHERE p.proname = lower($3) AND p.pronamespace = 'public'::regnamespace LIMIT 1)) AS parmname
     FROM setup_listfld f WHERE f.rootid = $1::citext AND f.tag = $2$b$, NULL, NULL);
SELECT pg_temp.l('фп_гриднастройки', 'Настройки таблиц', ':ID, :USERFLAG, :FILTER, :ORDER, :ROOTID',
  '"ID" int, "UserFlag" int, "NAME" varchar(100), "ROOTID" varchar(60)',
  $b$SELECT s.id, s.userflag, s.name, s.rootid FROM gridsetups s
     WHERE (s.uid IS NULL OR s.uid = orv_uid()) AND ($5 IS NULL OR s.rootid = $5::citext)
       AND ($2 IS NULL OR s.userflag = $2) AND ($1 IS NULL OR $1 <= 0 OR s.id = $1)$b$,
  NULL, 'id', 'sp_gridsetups');
-- A user's own setups come before those for every user: the first that applies wins.
UPDATE list_defs SET proc = 'fp_gridsetups', deforder = 'userflag DESC, id'
WHERE listid = 'фп_гриднастройки';

-- Descendants of an item (the item first); stops at a cycle.
CREATE FUNCTION orv_descendants(id int) RETURNS TABLE (id int)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  WITH RECURSIVE down(id, seen) AS (
    SELECT i.id, ARRAY[i.id] FROM items i WHERE i.id = $1
    UNION ALL
    SELECT i.id, down.seen || i.id FROM down JOIN items i ON i.parentid = down.id
    WHERE NOT i.id = ANY (down.seen))
  SELECT id FROM down
$$;

SELECT orv_make_list(d) FROM list_defs d ORDER BY listid;
