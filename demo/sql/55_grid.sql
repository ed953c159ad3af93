-- The data grid's part of the demo: title groups over the goods list, and the procedures
-- the grid saves and drops a user's own layout of a list with.

-- Goods (item 120) show their columns under two levels of titles:
--   Номенклатура          | (none)
--   Товар     | Единица   | Цена и налог
--   NAME ARTICLE | UNITID UNITNAME | PRICE VATRATE
-- A description whose name begins with "-" titles the columns listed before it since the
-- previous one; two in a row stack up. The name's end gives the look: C centred, B bold.
-- A line break in a column's caption would stand for one more title level of its own, so
-- the goods' captions are one line each.
UPDATE setup_listfld SET aindex = aindex * 10 WHERE rootid = 'справочник_товары';
UPDATE setup_listfld SET name = replace(name, '~''', ' ') WHERE rootid = 'справочник_товары';
INSERT INTO setup_listfld (rootid, fieldname, aindex, name) VALUES
  ('справочник_товары', '-ТОВАРC', 25, 'Товар'),
  ('справочник_товары', '-ЕДИНИЦАC', 45, 'Единица измерения'),
  ('справочник_товары', '-НОМЕНКЛАТУРАCB', 46, 'Номенклатура'),
  ('справочник_товары', '-ЦЕНАC', 65, 'Цена и налог');

-- A user's own layout of a list, as the grid saves it: the setup named by p_id when it is
-- the user's, else a new one, with its conditions ("type id=value" lines) and its field
-- views ("field,index,visible,visible on the card,width" lines) in place of what it had.
-- Lines may end in CR LF: the client keeps statement texts as lines.
CREATE FUNCTION sp_gridsetup_save(p_id int, p_rootid text, p_name text, p_conditions text,
                                  p_fields text)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r int;
  line text;
  f text[];
BEGIN
  IF orv_uid() IS NULL THEN
    RAISE EXCEPTION 'Настройки сохраняет только пользователь программы' USING ERRCODE = '42501';
  END IF;
  SELECT s.id INTO r FROM gridsetups s WHERE s.id = p_id AND s.uid = orv_uid();
  IF r IS NULL THEN
    INSERT INTO gridsetups (uid, rootid, name, userflag)
    VALUES (orv_uid(), p_rootid, coalesce(nullif(p_name, ''), p_rootid), 1)
    RETURNING gridsetups.id INTO r;
  ELSE
    DELETE FROM gridsetupitemcs c WHERE c.setupid = r;
    DELETE FROM gridsetupfields g WHERE g.setupid = r;
  END IF;
  FOR line IN SELECT x FROM regexp_split_to_table(coalesce(p_conditions, ''), E'\r?\n') x WHERE x <> '' LOOP
    INSERT INTO gridsetupitemcs (setupid, typeid, val)
    VALUES (r, split_part(line, '=', 1)::int, substr(line, strpos(line, '=') + 1));
  END LOOP;
  FOR line IN SELECT x FROM regexp_split_to_table(coalesce(p_fields, ''), E'\r?\n') x WHERE x <> '' LOOP
    f := string_to_array(line, ',');
    INSERT INTO gridsetupfields (setupid, rootid, fieldindex, fieldvisible, fieldpropertyvisible,
                                 fieldcolumnwidth)
    VALUES (r, f[1], f[2]::int, f[3]::int, f[4]::int, f[5]::int);
  END LOOP;
  RETURN QUERY SELECT r;
END $$;

-- Drops the user's own setup; another user's, or one for every user, stays.
CREATE FUNCTION sp_gridsetup_delete(p_id int)
RETURNS SETOF t_id LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  DELETE FROM gridsetups s WHERE s.id = p_id AND s.uid = orv_uid();
  RETURN QUERY SELECT p_id WHERE FOUND;
END $$;
