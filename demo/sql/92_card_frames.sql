-- Document card screens under "Экраны списков": the documents beside the states and
-- resolutions of the current one, and the registration cards grouped by registers (their
-- panel scripts are files under demo/scripts).
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, panelscriptid) VALUES
  (730, 700, NULL, 2, 'Документ: состояния и резолюции', 3, 'фп_карточки', '..КарточкаДокумента'),
  (740, 700, NULL, 2, 'Регистрационные карточки', 4, 'фп_карточки', '..РеестрыКарточек');

-- A card's kind of document shows by its name, where its id stood (the id stays, hidden: the
-- cards' code reads it).
SELECT pg_temp.name_in_place_of_id('фп_карточки', 'DOCTYPENAME', 'DOCTYPEID');
