-- The benchmark's lists in a demo database, made the way the demo makes its own:
--   "бенч_строки": the rows of bench_grid_rows, ordered on the server through :ORDER;
--   "бенч_60": 60 columns over a few rows, with a stored setup for every user that shows
--   them in reverse order and widths of their own.
CREATE TABLE bench_wide AS
SELECT i AS id FROM generate_series(1, 50) i;
DO $$
BEGIN
  FOR c IN 2 .. 60 LOOP
    EXECUTE format('ALTER TABLE bench_wide ADD COLUMN %I %s', 'c' || c,
                   CASE c % 3 WHEN 0 THEN 'varchar(20)' WHEN 1 THEN 'int' ELSE 'numeric(15,2)' END);
  END LOOP;
END $$;
UPDATE bench_wide SET c2 = id * 1.5, c3 = 'текст ' || id, c4 = id * 7;

INSERT INTO list_defs (listid, caption, params, cols, body, keycol, deforder) VALUES
  ('бенч_строки', 'Строки', ':ID, :FILTER, :ORDER',
   '"ID" int, "NUM" varchar(20), "NAME" varchar(60), "DOCDATE" date, "QTY" int, '
   '"PRICE" numeric(15,2), "SUMMA" numeric(15,2), "VAT" numeric(15,2), "NOTE" varchar(40), '
   '"DONE" boolean',
   'SELECT id, num, name, docdate, qty, price, summa, vat, note, done FROM bench_grid_rows',
   'ID', 'id');
INSERT INTO list_defs (listid, caption, params, cols, body, keycol, deforder)
SELECT 'бенч_60', 'Шестьдесят столбцов', ':ID, :FILTER, :ORDER',
       '"ID" int, ' || string_agg(format('%I %s', 'C' || c,
         CASE c % 3 WHEN 0 THEN 'varchar(20)' WHEN 1 THEN 'int' ELSE 'numeric(15,2)' END),
         ', ' ORDER BY c),
       'SELECT * FROM bench_wide', 'ID', 'id'
FROM generate_series(2, 60) c;
SELECT orv_make_list(d) FROM list_defs d WHERE d.listid LIKE 'бенч%';

INSERT INTO setup_lists (rootid, name, aliasid, objectname, primaryfields)
SELECT d.listid, d.caption, 'ORV', d.listid || ' ' || d.params, 'ID'
FROM list_defs d WHERE d.listid LIKE 'бенч%';
INSERT INTO setup_listfld (rootid, fieldname, aindex, name, tag, displaywidth, visible,
                           propertyvisible)
SELECT d.listid, a.attname, a.attnum - 1, initcap(a.attname), a.attnum, 10, 1, 1
FROM list_defs d
JOIN pg_attribute a ON a.attrelid = ('t_' || d.listid)::regclass AND a.attnum > 0
WHERE d.listid LIKE 'бенч%';

INSERT INTO gridsetups (id, uid, rootid, name, userflag) VALUES
  (-60, NULL, 'бенч_60', 'Обратный порядок', 0);
INSERT INTO gridsetupitemcs VALUES (-60, -45160, '0');
INSERT INTO gridsetupfields (setupid, rootid, fieldindex, fieldvisible, fieldpropertyvisible,
                             fieldcolumnwidth)
SELECT -60, CASE WHEN c = 1 THEN 'ID' ELSE 'C' || c END, 60 - c, 1, 1, 6 + c % 15
FROM generate_series(1, 60) c;
ANALYZE;
