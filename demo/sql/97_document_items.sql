-- Every register leads to the document it stands on: a document item under each register (the
-- invoices' "Счёт" already is one) shows that document's card and lines ("..Список" keeps the
-- current document of each register; an item's own ДОКУМЕНТ is shown until its register has
-- been opened). A shortcut shows the document of the register it stands in.
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid) VALUES
  (2201, 220, NULL, 4, 'Накладная', 1, NULL),
  (2302, 230, NULL, 4, 'Платёжное поручение', 1, NULL),
  (2401, 240, NULL, 4, 'Договор', 1, NULL);

-- Until its register has been opened, each shows a document of its own, as "Счёт" shows
-- invoice СЧ-1: the first of its register's kind (and warehouse), never an empty card.
INSERT INTO itemparams (id, baseid, rootid, vinteger)
SELECT v.id, v.item, 'ДОКУМЕНТ',
       (SELECT min(d.id) FROM documents d
        WHERE d.typeid = v.typeid AND (v.warehouse IS NULL OR d.warehouseid = v.warehouse))
FROM (VALUES (971, 2201, 2, 1), (972, 2302, 3, NULL), (973, 2401, 4, NULL))
  AS v(id, item, typeid, warehouse);

-- The card above the lines names the document: the lines need not repeat its id.
UPDATE setup_listfld SET visible = 0 WHERE rootid = 'документ_строки' AND fieldname = 'DOCID';
-- The card shows what names the document and its totals, not the ids behind its names.
UPDATE setup_listfld SET propertyvisible = 0
WHERE rootid = 'документы'
  AND fieldname IN ('ID', 'TYPEID', 'ORGID', 'ORGNAME', 'WAREHOUSEID', 'BASEID', 'STATEID');
