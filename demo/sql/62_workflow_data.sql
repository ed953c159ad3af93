-- The workflow demo: memos (document kind 5) go from a draft through review to approval.
-- Leaving the draft or the review queues notice letters to the next state's recipients; a
-- memo without text cannot be approved (checked at COMMIT).

INSERT INTO doctypes VALUES (5, 'Служебная записка', false, 250, 'СЗ');
INSERT INTO states VALUES (11, 'Проект', false), (12, 'На рассмотрении', false), (13, 'Утверждена', true);
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid, panelscriptid) VALUES
  (250, 200, NULL, 3, 'Служебные записки', 5, 'служебные_записки', NULL),
  -- The card wizard: the memos above, the workflow of the chosen one below.
  (251, 250, NULL, 3, 'Карточки записок', 1, 'служебные_записки', '..КарточкиЗаписок');

INSERT INTO wf_states (doctypeid, stateid, ordno, selreceiv, gotoadmin, notifymail) VALUES
  (5, 11, 1, 'T', 'F', 'T'),
  (5, 12, 2, 'T', 'F', 'T'),
  (5, 13, 3, 'F', 'F', 'F');
INSERT INTO wf_events (id, doctypeid, statetypeid, name, nextstate, base) VALUES
  (100, 5, 11, 'Подготовить', NULL, true),
  (101, 5, 11, 'Направить на рассмотрение', 12, false),
  (110, 5, 12, 'Рассмотреть', NULL, true),
  (111, 5, 12, 'Утвердить', 13, false),
  (112, 5, 12, 'Вернуть на доработку', 11, false),
  (120, 5, 13, 'Принять к сведению', NULL, true);
INSERT INTO wf_recipients (doctypeid, statetypeid, newstate, uid, email, name1, name2, name3) VALUES
  (5, 11, 12, 1, 'director@demo.local', 'Орлов', 'Виктор', 'Сергеевич'),
  (5, 11, 12, 2, 'buh@demo.local', 'Ёлкина', 'Анна', 'Петровна'),
  (5, 11, 12, 3, NULL, 'Громов', 'Илья', 'Сергеевич'),
  (5, 12, 13, 2, 'buh@demo.local', 'Ёлкина', 'Анна', 'Петровна');

-- СЗ-1 is a draft with text; СЗ-2 waits for review without text (approving it is refused);
-- СЗ-3 is attached to СЗ-1.
INSERT INTO documents (id, typeid, num, docdate, orgid, stateid, note, baseid) VALUES
  (9001, 5, 'СЗ-1', date '2023-06-03', 100, 11, 'Прошу согласовать закупку ноутбуков для отдела продаж.', NULL),
  (9002, 5, 'СЗ-2', date '2023-06-04', 100, 12, NULL, NULL),
  (9003, 5, 'СЗ-3', date '2023-06-05', 100, 11, 'Смета к записке СЗ-1.', 9001);
INSERT INTO docstates (id, docid, stateid, changed, uid) VALUES
  (90101, 9001, 11, timestamp '2023-06-03 09:00', 2),
  (90102, 9002, 11, timestamp '2023-06-04 09:00', 2),
  (90103, 9002, 12, timestamp '2023-06-04 11:00', 2),
  (90104, 9003, 11, timestamp '2023-06-05 09:00', 2);
INSERT INTO resolutions (id, docid, stateid, typeid, sender, text, created, docstateid, evtid) VALUES
  (90201, 9001, 11, 1, 2, 'Подготовить', timestamp '2023-06-03 09:00', 90101, 100),
  (90202, 9002, 12, 1, 2, 'Рассмотреть', timestamp '2023-06-04 11:00', 90103, 110),
  (90203, 9003, 11, 1, 2, 'Подготовить', timestamp '2023-06-05 09:00', 90104, 100);

-- The notice letter of memos. Markers after "~": F, O the recipient's names, H the memo with
-- its link, D its date, N its number, 1 and 2 the choices.
INSERT INTO letters (id, doctypeid, kind, name, body) VALUES
  (3, 5, -508205, 'Уведомление о служебной записке', E'<html><body>\r\n'
   '<p>~F ~O, добрый день!</p>\r\n'
   '<p>Служебная записка <a href="http://localhost/">~H</a> ждёт вашего решения.</p>\r\n'
   '<p>Дата: ~D, номер: ~<b>N</b>.</p>\r\n'
   '<p>Решения: <a href="#">~1</a> | <a href="#">~2</a></p>\r\n'
   '</body></html>\r\n');

-- The card's grids show names, not keys; the resolution's type is picked from the types of
-- its state ("карточка_события" keyed by the resolution's ETYPEID).
UPDATE setup_listfld SET visible = 0
WHERE (rootid = 'карточка_резолюции'
       AND fieldname IN ('ID', 'DOCID', 'STATEID', 'TYPEID', 'SENDER', 'SENDER_NAME', 'ETYPEID',
                         'EVTID', 'NEXTSTATE', 'DOCTYPEID', 'STATETYPEID', 'DONE'))
   OR (rootid = 'карточка_резолюции_с'
       AND fieldname IN ('ID', 'SENDER', 'TYPEID', 'STATETYPEID', 'DOCTYPEID', 'JOBNAME', 'EVTID',
                         'NEWSTATE', 'Name1', 'Name2', 'Name3', 'DA', 'EA', 'IA'))
   OR (rootid = 'карточка_состояния'
       AND fieldname IN ('BASEID', 'STATEID', 'TYPEID', 'SELRECEIV', 'GOTOADMIN', 'NOTIFYMAIL'))
   OR (rootid = 'служебные_записки'
       AND fieldname IN ('ID', 'DOCTYPEID', 'ROOTID', 'STATEID', 'NEXTSTATE', 'BASEID'))
   OR (rootid = 'карточка_события' AND fieldname = 'NEXTSTATE');
UPDATE setup_listfld SET name = v.caption
FROM (VALUES ('EVENT_NAME', 'Резолюция'), ('NEXTSTATENAME', 'Следующее~''состояние'),
             ('ADATE', 'Решение~''принято'), ('EMAIL', 'Адрес'), ('JOBNAME', 'Задание'),
             ('SENDER_NAME', 'Отправитель'), ('RECIPIENT', 'Получатель'),
             ('LETTERTEXT', 'Текст письма'), ('EVENTNAME', 'Резолюция')) v(fieldname, caption)
WHERE setup_listfld.fieldname = v.fieldname
  AND setup_listfld.rootid IN ('карточка_резолюции', 'карточка_резолюции_с', 'письмо', 'карточка_события');
UPDATE setup_listfld SET linklistid = 'карточка_события', listfieldname = 'EVTID', keyfields = 'ETYPEID'
WHERE rootid = 'карточка_резолюции' AND fieldname = 'EVENT_NAME';
-- A resolution's text fits the card's resolutions grid, so that its title stands in sight (the
-- text's full width put it past the grid's right edge).
UPDATE setup_listfld SET displaywidth = 20 WHERE rootid = 'карточка_резолюции' AND fieldname = 'TEXT';
