-- Document card screens under "Экраны списков": the documents beside the states and
-- resolutions of the current one, and the registration cards grouped by registers (their
-- panel scripts are files under demo/scripts).
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, panelscriptid) VALUES
  (730, 700, NULL, 2, 'Документ: состояния и резолюции', 3, 'фп_карточки', '..КарточкаДокумента'),
  (740, 700, NULL, 2, 'Регистрационные карточки', 4, 'фп_карточки', '..РеестрыКарточек');

-- A card's kind of document shows by its name, where its id stood (the id stays, hidden: the
-- cards' code reads it).
UPDATE setup_listfld n SET aindex = i.aindex, visible = 1, propertyvisible = 1, displaywidth = 20
FROM setup_listfld i
WHERE n.rootid = 'фп_карточки' AND n.fieldname = 'DOCTYPENAME'
  AND i.rootid = 'фп_карточки' AND i.fieldname = 'DOCTYPEID';
UPDATE setup_listfld SET aindex = aindex + 100, visible = 0
WHERE rootid = 'фп_карточки' AND fieldname = 'DOCTYPEID';
