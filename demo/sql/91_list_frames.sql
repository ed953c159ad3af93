-- List screens: tree items whose panels place the list frames. "Экраны списков" holds an
-- organisation whose panel shows its list, parameters, links and item card on tabs, and an
-- item whose panel shows the tree beside the item card (their panel scripts are files under
-- demo/scripts).
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, panelscriptid) VALUES
  (700, -1, NULL, 1, 'Экраны списков', 6, NULL, NULL),
  (710, 700, 7, 2, 'Организация: списки на вкладках', 1, 'справочник_организации', '..ВкладкиСписков'),
  (720, 700, NULL, 2, 'Дерево и карточка', 2, 'справочник_единицы', '..ДеревоИКарточка');

INSERT INTO itemparams (id, baseid, rootid, vstring, vinteger, vdate, refid) VALUES
  (701, 710, 'РЕГИОН', 'Москва', NULL, NULL, NULL),
  (702, 710, 'ЛИМИТ', NULL, 500000, NULL, NULL),
  (703, 710, 'ДАТАДОГОВОРА', NULL, NULL, date '2024-02-29', NULL),
  (704, 710, 'ОСНОВНОЙПОСТАВЩИК', NULL, NULL, NULL, 7);

-- The organisations on the tabs are a directory like any other: the accountant changes them.
INSERT INTO acc_rights (id, itemid, typeid, uid, formid, objid, allowed, child) VALUES
  (13, 710, -9997526, 2, 0, 0, true, true);
