-- Stored jobs that run report key scripts: items of the type "Задание" in the folder
-- "Отчёты и задания", each standing for itself (baseid), with its script in texts under
-- (baseid, typeid) as the job frame reads it through the list "поле_текст"; their panel
-- script "..Задание" places the job frame.
INSERT INTO items (id, parentid, baseid, typeid, name, ordno, panelscriptid) VALUES
  (340, 300, 340, 8, 'Выгрузка реестра счетов', 4, '..Задание'),
  (350, 300, 350, 8, 'Список организаций', 5, '..Задание');

INSERT INTO texts (id, baseid, typeid, text) VALUES
  (8, 340, 8, $j$// Реестр счетов в HTML: номер, дата, контрагент и сумма каждого счёта, итог по всем счетам.
-REPFORMAT HTML
-SEPARATORTHOUSAND #160
-REPQ "select d.num as ""Номер"", d.docdate as ""Дата"", o.name as ""Контрагент"",
              d.summa as ""Сумма""
         from documents d join orgs o on o.id = d.orgid
        where d.typeid = 1
        order by d.docdate, d.id"
-DATE Дата dd.mm.yyyy
-FLOAT Сумма "#,##0.00"
-TOTAL Сумма Sum
-HEAD TEXTS "Реестр счетов" ""
-TAIL LEGEND "Итого:"
-REPBUILD
$j$),
  (9, 350, 8, $j$// Организации по алфавиту, текстом.
-REPQ "select name as ""Организация"" from orgs order by name"
-HEAD TEXTS "Список организаций" ""
-REPBUILD
$j$);
