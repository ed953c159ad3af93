-- Items for what the screens meet less often: a list without rows, and items whose contents a
-- client script builds (SCRIPTID; the scripts are files under demo/scripts).
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, scriptid) VALUES
  (760, -1, NULL, 1, 'Проверки экранов', 11, NULL, NULL),
  (761, 760, NULL, 2, 'Пустой справочник', 1, 'справочник_пустой', NULL),
  (762, 760, NULL, 5, 'Сценарий клиента: список', 2, 'справочник_единицы', '..КлиентСписок'),
  (763, 760, NULL, 2, 'Сценарий клиента: объект', 3, 'справочник_склады', '..КлиентОбъект');
