-- The access settings embedded in a client form: "Доступ к элементу" shows the item's card
-- with the access frame below it, hidden until the user asks for it ("Доступ", Ctrl+U; its
-- panel script is a file under demo/scripts).
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, panelscriptid) VALUES
  (750, 700, NULL, 2, 'Доступ к элементу', 5, 'справочник_единицы', '..ДоступКЭлементу');

-- The frame's users follow the form's current object (":ID") and hand its id on to the
-- operations, which ask for ":ID" of the chosen user's row: the users list answers the id as
-- "ID" and lists every user whatever the object is.
DROP FUNCTION доступ_пользователи(int, text, text);
DROP FUNCTION доступ_пользователи_dyn(int, text, text);
DROP TYPE t_доступ_пользователи;
UPDATE list_defs
SET cols = cols || ', "ID" int', body = 'SELECT id AS uid, name, fullname, $1 AS id FROM users_v',
    keyparam = 'uid'
WHERE listid = 'доступ_пользователи';
SELECT orv_make_list(d) FROM list_defs d WHERE d.listid = 'доступ_пользователи';
INSERT INTO setup_listfld (rootid, fieldname, aindex, name, tag, displaywidth, visible,
                           propertyvisible)
VALUES ('доступ_пользователи', 'ID', 3, 'Объект', 4, 8, 0, 1);

-- The operations answer the item whose rights they show as "PARENTID", which the frame's
-- "Операция" hands on to where the operation's setting comes from.
DROP FUNCTION доступ_операции_н(int, int, int, text, int);
DROP FUNCTION доступ_операции_н_dyn(int, int, int, text, int);
DROP TYPE t_доступ_операции_н;
UPDATE list_defs
SET cols = cols || ', "PARENTID" int', body = replace(body, ' AS set', ' AS set, k.itemid AS parentid')
WHERE listid = 'доступ_операции_н';
SELECT orv_make_list(d) FROM list_defs d WHERE d.listid = 'доступ_операции_н';
INSERT INTO setup_listfld (rootid, fieldname, aindex, name, tag, displaywidth, visible,
                           propertyvisible)
VALUES ('доступ_операции_н', 'PARENTID', 12, 'Элемент', 13, 8, 0, 1);
