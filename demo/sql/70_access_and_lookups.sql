-- What the access screens, the access-aware controls and the pickers show on the demo: the
-- trainee (stazher), a user with few rights; a panel of tabs whose first tab the trainee may
-- not see; a chained lookup.

-- The trainee logs in, sees no documents (viewing the registers is denied, down the tree)
-- and none of the organisations' tab.
INSERT INTO users (id, name, fullname, designer, sysadmin) VALUES
  (5, 'stazher', 'Стажёр Новиков Пётр', false, false);

-- Directories on tabs: each tab sheet is a control of the item's form (type -300350, named
-- by its caption), so that rights can be set on it.
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, panelscriptid) VALUES
  (160, -1, NULL, 1, 'Справочники на вкладках', 6, 'справочник_организации', '..Вкладки'),
  (1601, 160, NULL, -300350, 'Организации', 1, NULL, NULL),
  (1602, 160, NULL, -300350, 'Склады', 2, NULL, NULL),
  (1603, 160, NULL, -300350, 'Справка', 3, NULL, NULL);

INSERT INTO acc_rights (id, itemid, typeid, uid, formid, objid, allowed, child) VALUES
  (20, 200, -9997521, 5, 0, 0, false, true),
  (21, 1601, -9997521, 5, 160, -300350, false, false),
  (22, -1609, -9997521, 5, 0, 0, false, true);  -- no settings, as for the other users

-- The access window's lists show their flags next to names shown whole, in a window as wide
-- as a small desktop (1024 pixels): a login, the longest full name, an operation ("Изменение
-- потомков"), the item a right is set on.
UPDATE setup_listfld SET displaywidth = CASE
    WHEN rootid = 'доступ_пользователи' AND fieldname = 'NAME' THEN 8
    WHEN rootid = 'доступ_пользователи' AND fieldname = 'FULLNAME' THEN 26
    WHEN rootid = 'доступ_операции_н' THEN 18
    ELSE 30 END
WHERE rootid IN ('доступ_пользователи', 'доступ_операции_н', 'доступ_операция_н')
  AND fieldname IN ('NAME', 'FULLNAME', 'ITEMNAME');
-- Where a right comes from names its user: the user's id beside the name is hidden.
UPDATE setup_listfld SET visible = 0 WHERE rootid = 'доступ_операция_н' AND fieldname = 'SENDER';

-- A document's organisation, once picked, asks for its warehouse: lookups chain through the
-- link's next field.
UPDATE setup_listfld SET nextfieldname = 'WAREHOUSEID'
WHERE rootid = 'документы' AND fieldname = 'ORGID';
