-- The text of a FILTER or ORDER is SQL by design, run with the caller's rights inside one
-- query. The check reads it as the server's lexer does (strings '' and E'' with their
-- escapes, dollar quotes, quoted names, -- and nested /* */ comments) and refuses what would
-- end or escape that query: a ";" outside quotes and comments, a bracket closing more than
-- the text opened, an unclosed quote or comment. Errors name the position (from 1).
CREATE FUNCTION orv_check_clause(what text, clause text) RETURNS void
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  n int := length(clause);
  i int := 1;
  c text;
  -- The two characters before c, a blank standing for a quote or comment (a word ends there).
  prev text := ' ';
  prev2 text := ' ';
  start int;
  depth int := 0;       -- brackets
  nest int;             -- comments
  tag text;
  esc boolean;
  -- Plain strings take backslash escapes only when the session says so; this function's own
  -- texts with backslashes are E'' strings, read alike under either setting.
  plain_esc boolean := current_setting('standard_conforming_strings') = 'off';
BEGIN
  IF clause IS NULL THEN RETURN; END IF;
  WHILE i <= n LOOP
    c := substr(clause, i, 1);
    start := i;
    IF c = '''' THEN
      -- E'...' only when the E starts a word of its own.
      esc := plain_esc OR (lower(prev) = 'e' AND prev2 !~ E'[[:alnum:]_$\\u0080-\\uffff]');
      i := i + 1;
      LOOP
        IF i > n THEN
          RAISE EXCEPTION 'Незакрытая кавычка в % (позиция %): %', what, start, clause
            USING ERRCODE = '42601';
        END IF;
        c := substr(clause, i, 1);
        IF esc AND c = E'\\' THEN
          i := i + 2;
        ELSIF c = '''' AND substr(clause, i + 1, 1) = '''' THEN
          i := i + 2;
        ELSIF c = '''' THEN
          EXIT;
        ELSE
          i := i + 1;
        END IF;
      END LOOP;
      c := ' ';
    ELSIF c = '"' THEN
      i := i + 1;
      LOOP
        IF i > n THEN
          RAISE EXCEPTION 'Незакрытая кавычка в % (позиция %): %', what, start, clause
            USING ERRCODE = '42601';
        END IF;
        IF substr(clause, i, 2) = '""' THEN
          i := i + 2;
        ELSIF substr(clause, i, 1) = '"' THEN
          EXIT;
        ELSE
          i := i + 1;
        END IF;
      END LOOP;
      c := ' ';
    ELSIF c = '$' AND prev !~ E'[[:alnum:]_$\\u0080-\\uffff]'
          AND substr(clause, i) ~ E'^\\$([A-Za-z_\\u0080-\\uffff][A-Za-z0-9_\\u0080-\\uffff]*)?\\$' THEN
      tag := substring(substr(clause, i) FROM E'^\\$(?:[A-Za-z_\\u0080-\\uffff][A-Za-z0-9_\\u0080-\\uffff]*)?\\$');
      i := strpos(substr(clause, i + length(tag)), tag);
      IF i = 0 THEN
        RAISE EXCEPTION 'Незакрытая кавычка в % (позиция %): %', what, start, clause
          USING ERRCODE = '42601';
      END IF;
      i := start + length(tag) + i - 1 + length(tag) - 1;
      c := ' ';
    ELSIF c = '-' AND substr(clause, i + 1, 1) = '-' THEN
      WHILE i <= n AND substr(clause, i, 1) NOT IN (E'\n', E'\r') LOOP
        i := i + 1;
      END LOOP;
      c := ' ';
    ELSIF c = '/' AND substr(clause, i + 1, 1) = '*' THEN
      nest := 1;
      i := i + 2;
      WHILE nest > 0 LOOP
        IF i > n THEN
          RAISE EXCEPTION 'Незакрытый комментарий в % (позиция %): %', what, start, clause
            USING ERRCODE = '42601';
        END IF;
        IF substr(clause, i, 2) = '/*' THEN
          nest := nest + 1;
          i := i + 2;
        ELSIF substr(clause, i, 2) = '*/' THEN
          nest := nest - 1;
          i := i + 2;
        ELSE
          i := i + 1;
        END IF;
      END LOOP;
      i := i - 1;
      c := ' ';
    ELSIF c = ';' THEN
      RAISE EXCEPTION 'Недопустимый символ ";" в % (позиция %): %', what, i, clause
        USING ERRCODE = '42601';
    ELSIF c = '(' THEN
      depth := depth + 1;
    ELSIF c = ')' THEN
      depth := depth - 1;
      IF depth < 0 THEN
        RAISE EXCEPTION 'Лишняя закрывающая скобка в % (позиция %): %', what, i, clause
          USING ERRCODE = '42601';
      END IF;
    END IF;
    prev2 := prev;
    prev := c;
    i := i + 1;
  END LOOP;
  IF depth > 0 THEN
    RAISE EXCEPTION 'Незакрытая скобка в %: %', what, clause USING ERRCODE = '42601';
  END IF;
END $$;
