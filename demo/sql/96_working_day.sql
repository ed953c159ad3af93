-- The registers' own parameters, which their panel script "..Список" turns into the list's
-- FILTER (kind of document, start of the period, warehouse) or DOCID (the document whose
-- lines a document item shows), and the reports of "Отчёты по документам" as stored jobs
-- that ask for their period and write their file.
INSERT INTO itemparams (id, baseid, rootid, vstring, vinteger, vdate, refid) VALUES
  (961, 230, 'ТИПДОКУМЕНТА', NULL, 3, NULL, NULL),
  (962, 240, 'ТИПДОКУМЕНТА', NULL, 4, NULL, NULL),
  (963, 2101, 'ДОКУМЕНТ', NULL, 1, NULL, NULL),
  (964, 131100, 'ДОКУМЕНТ', NULL, 1, NULL, NULL);

INSERT INTO items (id, parentid, baseid, typeid, name, ordno, panelscriptid) VALUES
  (331, 330, 331, 8, 'Реестр счетов за период', 10, '..Задание');

INSERT INTO texts (id, baseid, typeid, text) VALUES
  (961, 331, 8, $j$// Реестр счетов за период: даты спрашивает диалог (и помнит до следующего раза).
-DEF "FROM,01.01.2024"
-DEF "TILL,31.12.2024"
-DIALOG FORM CAP "Реестр счетов за период"
   EDIT CAP "С даты" VAR FROM INVVAR FROMISO TYPE DATE DEF "%FROM" DEFHISTORY yes
   EDIT CAP "По дату" VAR TILL INVVAR TILLISO TYPE DATE DEF "%TILL" DEFHISTORY yes
   SHOW LAST
-REPFORMAT HTML
-SEPARATORTHOUSAND #160
-REPQ "select d.num as ""Номер"", d.docdate as ""Дата"", o.name as ""Организация"",
              d.summa as ""Сумма""
         from documents d join orgs o on o.id = d.orgid
        where d.typeid = 1
          and d.docdate between to_date('%FROMISO', 'YYYY.MM.DD') and to_date('%TILLISO', 'YYYY.MM.DD')
        order by d.docdate, d.id"
-FLOAT Сумма "#,##0.00"
-DATE Дата dd.mm.yyyy
-HEAD TEXTS "Реестр счетов с %FROM по %TILL" ""
-TOTAL Сумма Sum
-TAIL LEGEND "Итого за период:"
-REPBUILD
$j$);

-- The reports of demo/reports that list names, as stored jobs of the client (their dialogs
-- ask for the period; the file goes where the run puts its results and is listed under the
-- script): the reconciliation act in RTF and the turnover sheet in flat ODS.
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, panelscriptid) VALUES
  (332, 330, 332, 8, 'Акт сверки', 11, '..Задание'),
  (333, 330, 333, 8, 'Оборотная ведомость', 12, '..Задание');

-- Their data, for the stored jobs and the files of demo/reports alike: only for a user whom the
-- report's item lets view it (a right the client alone would hold for its screens), and with
-- the documents that user sees.
CREATE TYPE t_отчет_сверка_сальдо AS (org rtext, inn varchar(12), opening text, closing text);
CREATE FUNCTION отчет_сверка_сальдо(org int, d0 date, d1 date) RETURNS SETOF t_отчет_сверка_сальдо
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(332, -9997521);
  RETURN QUERY
  SELECT o.name, o.inn,
         replace(to_char(coalesce(sum(CASE WHEN d.docdate < d0
           THEN CASE d.typeid WHEN 2 THEN d.summa ELSE -d.summa END END), 0),
           'FM999,999,999,990.00'), ',', ' '),
         replace(to_char(coalesce(sum(CASE WHEN d.docdate <= d1
           THEN CASE d.typeid WHEN 2 THEN d.summa ELSE -d.summa END END), 0),
           'FM999,999,999,990.00'), ',', ' ')
  FROM orgs o LEFT JOIN documents d ON d.orgid = o.id AND d.typeid IN (2, 3) AND d.stateid IN (2, 3)
  WHERE o.id = отчет_сверка_сальдо.org
  GROUP BY o.name, o.inn;
END $$;
CREATE TYPE t_отчет_сверка AS ("Дата" date, "Документ" text, "Дебет" numeric, "Кредит" numeric);
CREATE FUNCTION отчет_сверка(org int, d0 date, d1 date) RETURNS SETOF t_отчет_сверка
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(332, -9997521);
  RETURN QUERY
  SELECT d.docdate, t.name || ' № ' || d.num,
         CASE WHEN d.typeid = 2 THEN d.summa END, CASE WHEN d.typeid = 3 THEN d.summa END
  FROM documents d JOIN doctypes t ON t.id = d.typeid
  WHERE d.orgid = отчет_сверка.org AND d.typeid IN (2, 3) AND d.stateid IN (2, 3)
    AND d.docdate BETWEEN d0 AND d1
  ORDER BY d.docdate, d.id;
END $$;
CREATE TYPE t_отчет_оборотная AS ("Организация" rtext, "ИНН" varchar(12), nach numeric,
  debet numeric, kredit numeric, kon numeric);
CREATE FUNCTION отчет_оборотная(d0 date, d1 date) RETURNS SETOF t_отчет_оборотная
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM orv_require(333, -9997521);
  RETURN QUERY
  SELECT o.name, o.inn,
         sum(CASE WHEN d.docdate < d0 THEN d.signed END),
         sum(CASE WHEN d.docdate BETWEEN d0 AND d1 AND d.typeid = 2 THEN d.summa END),
         sum(CASE WHEN d.docdate BETWEEN d0 AND d1 AND d.typeid = 3 THEN d.summa END),
         sum(CASE WHEN d.docdate <= d1 THEN d.signed END)
  FROM (SELECT x.*, CASE x.typeid WHEN 2 THEN x.summa ELSE -x.summa END AS signed
        FROM documents x WHERE x.typeid IN (2, 3) AND x.stateid IN (2, 3)) d
  JOIN orgs o ON o.id = d.orgid
  WHERE d.docdate <= d1
  GROUP BY o.id, o.name, o.inn
  -- Several organisations share a name: the id keeps their order the same on every plan.
  ORDER BY o.name, o.id;
END $$;
INSERT INTO texts (id, baseid, typeid, text) VALUES
  (962, 332, 8, $j$// Акт сверки с организацией за период: организацию и даты спрашивает диалог.
-DEF "FROM,01.01.2024"
-DEF "TILL,31.12.2024"
-OPEN ORGS "select id, name from orgs order by name"
-DIALOG FORM CAP "Акт сверки"
   COMBOBOX CAP "Организация" VAR ORG DEFHISTORY yes ITEMINDEX 0 TABLE ORGS "[*ORGS.ID]" "[*ORGS.NAME]"
   EDIT CAP "С даты" VAR FROM TYPE DATE DEF "%FROM" DEFHISTORY yes
   EDIT CAP "По дату" VAR TILL TYPE DATE DEF "%TILL" DEFHISTORY yes
   SHOW LAST
-OPEN s "select * from отчет_сверка_сальдо(%ORG, to_date('%FROM', 'DD.MM.YYYY'),
                                             to_date('%TILL', 'DD.MM.YYYY'))"
-SET ORGNAME "FieldVal('s.org')"
-SET INN "FieldVal('s.inn')"
-SET OPENING "FieldVal('s.opening')"
-SET CLOSING "FieldVal('s.closing')"
-REPFORMAT RTF
-PAGE
-OPTIONS TITLE "Акт сверки"
-REPQ "select * from отчет_сверка(%ORG, to_date('%FROM', 'DD.MM.YYYY'), to_date('%TILL', 'DD.MM.YYYY'))"
-DATE Дата dd.mm.yyyy
-FLOAT "Дебет,Кредит" "#,##0.00"
-NULL "Дебет,Кредит" ""
-TOTAL "Дебет,Кредит" Sum
-WIDTH Документ 34
-AUTOWIDTH "Дата,Дебет,Кредит" 100
-HEAD TEXTS "Акт сверки взаимных расчётов с %ORGNAME (ИНН %INN)~`за период с %FROM по %TILL~`~`Сальдо на %FROM: %OPENING" ""
-TAIL LEGEND "Обороты за период:"
   TEXTS "" "Сальдо на %TILL: %CLOSING"
-REPBUILD
$j$),
  (963, 333, 8, $j$// Оборотная ведомость по расчётам за период: даты спрашивает диалог.
-DEF "FROM,01.01.2024"
-DEF "TILL,31.12.2024"
-DIALOG FORM CAP "Оборотная ведомость"
   EDIT CAP "С даты" VAR FROM TYPE DATE DEF "%FROM" DEFHISTORY yes
   EDIT CAP "По дату" VAR TILL TYPE DATE DEF "%TILL" DEFHISTORY yes
   SHOW LAST
-REPFORMAT FLATODS
-PAGE LANDSCAPE On
-OPTIONS THROUGHROWS HHead
-REPQ "select ""Организация"", ""ИНН"", nach, debet, kredit, kon
        from отчет_оборотная(to_date('%FROM', 'DD.MM.YYYY'), to_date('%TILL', 'DD.MM.YYYY'))
             with ordinality order by ordinality"
-FLOAT "nach,debet,kredit,kon" "#,##0.00"
-WIDTH Организация 36
-AUTOWIDTH "ИНН,nach,debet,kredit,kon" 100 EXCLUDE Head
-NULL "nach,debet,kredit,kon" ""
-TOTAL "nach,debet,kredit,kon" Sum
-CAP nach "Сальдо на начало"
-CAP debet "Оборот: дебет"
-CAP kredit "Оборот: кредит"
-CAP kon "Сальдо на конец"
-HEAD TEXTS "Оборотная ведомость по расчётам с организациями за период с %FROM по %TILL" ""
-TAIL LEGEND "Итого:"
-REPBUILD
$j$);

-- Payment orders are hidden from the storekeeper, so its reconciliation act and turnover sheet
-- would show every organisation's balance without its payments: both are the accountant's.
INSERT INTO acc_rights (id, itemid, typeid, uid, formid, objid, allowed, child) VALUES
  (23, 332, -9997521, 3, 0, 0, false, true),
  (24, 333, -9997521, 3, 0, 0, false, true);

-- The parameter frame names each parameter: its key is text, not an id to hide.
UPDATE setup_listfld SET visible = 1, name = 'Параметр'
WHERE rootid = 'дерево_параметры' AND fieldname = 'ROOTID';

-- A link's own field is its key: the key fields of the link are the field itself (the name
-- of the source field ends them), so that a lookup on it keys by one field, as its list does.
UPDATE setup_listfld SET keyfields = NULL WHERE linklistid IS NOT NULL AND keyfields = fieldname;

-- The id of an organisation, of a good and of a good's unit shows as its name: a lookup
-- column in place of the id and the name the list brings (which stay, hidden: the id moves
-- past the shown fields, the lookup takes its place). The button in its cell (or the tool
-- bar's picker) picks a row of the linked list into the id; its title orders by the name the
-- list brings. The state of a document changes only through its card: its id is hidden, its
-- name stays.
-- (A lookup has no tag: the tags number the fields of the update statements.)
INSERT INTO setup_listfld (rootid, fieldname, aindex, name, displaywidth, visible,
                           propertyvisible, selffieldname, parentfieldname)
SELECT rootid, v.lookup, aindex, v.caption, v.width, 1, 1, fieldname || '.NAME', v.name
FROM setup_listfld f
JOIN (VALUES ('документы', 'ORGID', 'ORG', 'ORGNAME', 'Организация', 40),
             ('документ_строки', 'GOODID', 'GOOD', 'GOODNAME', 'Товар', 40),
             ('справочник_товары', 'UNITID', 'UNIT', 'UNITNAME', 'Ед. изм.', 18))
  v(list, id, lookup, name, caption, width) ON f.rootid = v.list AND f.fieldname = v.id;
UPDATE setup_listfld SET aindex = aindex + 100
WHERE (rootid, fieldname) IN (('документы', 'ORGID'), ('документ_строки', 'GOODID'),
                              ('справочник_товары', 'UNITID'));
UPDATE setup_listfld SET visible = 0
WHERE (rootid, fieldname) IN (('документы', 'ORGID'), ('документы', 'ORGNAME'),
                              ('документы', 'STATEID'), ('документ_строки', 'GOODID'),
                              ('документ_строки', 'GOODNAME'), ('справочник_товары', 'UNITID'),
                              ('справочник_товары', 'UNITNAME'));
-- A document's lines fit beside the tree in a window 1024 pixels wide: the good's name and the
-- unit in the room their values take, the numbers in that of a sum of millions.
UPDATE setup_listfld SET displaywidth = CASE fieldname
    WHEN 'LINENO' THEN 3 WHEN 'GOOD' THEN 24 WHEN 'UNITNAME' THEN 5 WHEN 'QTY' THEN 9 ELSE 11 END
WHERE rootid = 'документ_строки'
  AND fieldname IN ('LINENO', 'GOOD', 'UNITNAME', 'QTY', 'PRICE', 'SUMMA', 'VAT');
-- The accountant's own layout of the documents shows the organisation the same way: the lookup,
-- which a name typed or picked changes, in place of the name the list only brings.
UPDATE gridsetupfields SET rootid = 'ORG' WHERE rootid = 'ORGNAME';

-- The warehouse of a document shows by its name, in place of its id. Not through a lookup: its
-- link follows the organisation's (the warehouse is asked next), which makes the link's key the
-- pair of both ids, and the warehouses are keyed by their own id alone. The name the list brings
-- stands where the id stood; picking a warehouse goes on through the organisation's button.
SELECT pg_temp.name_in_place_of_id('документы', 'WAREHOUSENAME', 'WAREHOUSEID');
