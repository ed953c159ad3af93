/*
 * Turns the criteria of a search grid's rows into two texts built side by side: an SQL filter text
 * and a matching display text for the user. BuildFilter calls BuildLevel once per search level.
 * BuildLevel feeds each non-empty criterion to a LevelBuilder. Its AddCriterion writes the joins
 * and the field name, then passes the value to AddRange, AddList or AddSingle, chosen by the
 * value's shape and the field's value class. AddStates then closes the text and appends the state
 * condition. A failed check stops the level and reports the row and criterion.
 */
#include "search_filter.h"

#include "sql_literals.h"

#include "platform/rtl/stringfuncs.h"

namespace searchfilter {

namespace {

const QString kAnd = QString::fromUtf8("и");
const QString kOr = QString::fromUtf8("или");
const QString kFrom = QString::fromUtf8("из");
const QString kState = QString::fromUtf8("Состояние");
// Tags of 64 or more are never marked, and the states text is cut at 64 characters.
constexpr int kMaxStates = 64;
// The most characters of a value kept after an operator, a backslash or "..".
constexpr int kMaxValue = 1000;

// An "h" in either case in the display format marks a field shown with its time. A date typed
// without a time is then compared by day through DayCast.
bool ShowsHours(const QString& displayFormat) {
  return displayFormat.contains(QLatin1Char('h'), Qt::CaseInsensitive);
}

// The first `count` commas of s become points.
QString CommasToPoints(QString s, int count) {
  // Scans left to right, so "1,5..2,5" with count 2 becomes "1.5..2.5". The length never changes,
  // so positions found beforehand still hold.
  for (qsizetype i = 0; i < s.size() && count > 0; ++i) {
    if (s[i] == QLatin1Char(',')) {
      s[i] = QLatin1Char('.');
      --count;
    }
  }
  return s;
}

// The operator at the head of t (leading blanks skipped): its text and the characters it
// takes, blanks included; an empty text when t starts with none.
QString TakeOperator(const QString& t, qsizetype& taken) {
  // Examples: "  <=5" gives " <= " and taken 4; "#5" gives " <> " and 1; "=>" gives " = " and 1,
  // leaving ">" in the value; "abc" gives empty text and 0.
  qsizetype i = 0;
  while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
  taken = 0;
  if (i >= t.size()) return {};
  const QChar c = t[i];
  const QChar next = i + 1 < t.size() ? t[i + 1] : QChar();
  QString op;
  if (c == QLatin1Char('#')) {
    op = QStringLiteral(" <> ");
    taken = i + 1;
  } else if (c == QLatin1Char('=')) {
    op = QStringLiteral(" = ");
    taken = i + 1;
  } else if (c == QLatin1Char('<')) {
    op = QStringLiteral(" <");
    taken = i + 1;
    if (next == QLatin1Char('=') || next == QLatin1Char('>')) {
      op += next;
      ++taken;
    }
    op += QLatin1Char(' ');
  } else if (c == QLatin1Char('>')) {
    op = QStringLiteral(" >");
    taken = i + 1;
    if (next == QLatin1Char('=')) {
      op += next;
      ++taken;
    }
    op += QLatin1Char(' ');
  }
  return op;
}

// A text value as an SQL literal: the apostrophe doubled, so "O'Neil" finds O'Neil and still
// never ends the literal.
QString TextLiteral(const QString& s) { return QuoteText(s, QLatin1Char('\''), false); }

// One level's texts while they are built.
class LevelBuilder {
 public:
  explicit LevelBuilder(const TFilterOptions& options) : opt_(options) {}

  // Adds criterion t of the row; false when a date or number fails its check.
  bool AddCriterion(const TCriteriaRow& row, bool firstOfRow, QString t);
  // f is the filter text and d the display text. Both stay open on the last row's parenthesis
  // until AddStates closes it.
  QString f, d;

 private:
  bool CheckNumber(const QString& s) const {
    return opt_.showMessages ? CheckNumberText(s) : IsNumberValueText(s);
  }
  // The field occurrence written for this criterion compares by day.
  void CastField(const QString& name) {
    // fieldPos_ marks the blank before the field name written by AddCriterion, so name.size() + 2
    // covers " name ". For PostgreSQL, "( D " becomes "( cast(D as date) ".
    f.replace(fieldPos_, name.size() + 2,
              QLatin1Char(' ') + DayCast(name, opt_.dialect) + QLatin1Char(' '));
  }
  bool AddRange(const TCriteriaRow& row, TValueClass cls, const QString& t, qsizetype r);
  bool AddList(const TCriteriaRow& row, TValueClass cls, const QString& t);
  bool AddSingle(const TCriteriaRow& row, TValueClass cls, QString t, bool hasOperator);

  // Held by reference, so the options passed to the constructor must outlive the builder.
  const TFilterOptions& opt_;
  qsizetype fieldPos_ = 0;
};

bool LevelBuilder::AddCriterion(const TCriteriaRow& row, bool firstOfRow, QString t) {
  // A row's first criterion closes the previous row with "and" and opens its own parenthesis;
  // later criteria of the row join with "or". For example, two criteria on row A and one on row B
  // give "(A … or A …) and (B …", closed later.
  if (firstOfRow) {
    if (!f.isEmpty()) {
      f += QStringLiteral(") and ");
      d += QStringLiteral(") ") + kAnd + QLatin1Char(' ');
    }
    f += QLatin1Char('(');
    d += QLatin1Char('(');
  } else {
    f += QStringLiteral(" or ");
    d += QLatin1Char(' ') + kOr + QLatin1Char(' ');
  }
  // Remembered so CastField rewrites this occurrence of the field name, not one written earlier.
  fieldPos_ = f.size();
  f += QLatin1Char(' ') + row.name + QLatin1Char(' ');
  d += row.caption;

  // Checked before operators and ranges, so the whole criterion must be NULL or IS NULL.
  if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("IS NULL"), Qt::CaseInsensitive) == 0) {
    f += QStringLiteral("IS NULL");
    d += QStringLiteral(" IS NULL");
    return true;
  }
  if (t.startsWith(QLatin1Char('\\'))) {
    // Everything after the backslash goes into both texts unquoted, cut to kMaxValue - 1
    // characters.
    const QString rest = t.mid(1, kMaxValue - 1);
    f += rest;
    d += rest;
    return true;
  }
  const TValueClass cls = ValueClassOf(row.fieldType);
  qsizetype taken = 0;
  const QString op = TakeOperator(t, taken);
  // A range is looked for only when no operator was taken, so ">1..5" is a single value after ">".
  qsizetype r = -1;
  if (!op.isEmpty()) {
    f += op;
    d += op;
    t = t.mid(taken, kMaxValue);
  } else {
    r = t.indexOf(QLatin1String(".."));
  }
  if (row.fieldType == ftFloat) {
    // Blanks are dropped from float values, and ".." is searched for again because the removal
    // moves it: "1 .. 5" becomes "1..5", with r 1 instead of 2.
    t.remove(QLatin1Char(' '));
    if (r >= 0) r = t.indexOf(QLatin1String(".."));
  }
  // A range takes precedence over a list, and a list over a single value.
  if (r >= 0) return AddRange(row, cls, t, r);
  if (t.contains(opt_.separator)) return AddList(row, cls, t);
  return AddSingle(row, cls, t, !op.isEmpty());
}

bool LevelBuilder::AddRange(const TCriteriaRow& row, TValueClass cls, const QString& t,
                            qsizetype r) {
  const QString& n = row.name;
  const QString& c = row.caption;
  const QString lo = t.left(r);
  QString hi = t.mid(r + 2, kMaxValue);
  switch (cls) {
    case TValueClass::Text:
      f += QStringLiteral(" >= ") + TextLiteral(lo) + QStringLiteral(" and ") + n +
           QStringLiteral(" <= ") + TextLiteral(hi);
      d += QStringLiteral(" >= ") + QuoteValue(lo) + QLatin1Char(' ') + kAnd + QLatin1Char(' ') +
           c + QStringLiteral(" <= ") + QuoteValue(hi);
      return true;
    case TValueClass::Date: {
      // Each bound must pass the date check. hi is checked only after any date part has been
      // borrowed from the criterion.
      if (!IsValidDateTimeText(lo)) return false;
      // A bare time after ".." is that time on the first day.
      if (!hi.contains(QLatin1Char('.'))) {
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        // The criterion's text up to and including its first blank goes in front of hi:
        // "31.01.2024 08:00..17:00" gives hi "31.01.2024 17:00".
        if (blank >= 0) hi = t.left(blank + 1) + hi;
      }
      if (!IsValidDateTimeText(hi)) return false;
      const bool hours = ShowsHours(row.displayFormat);
      // A bound without a time compares the field by day. For the lower bound the field name
      // already written is rewritten; for the upper bound DayCast is written in its place.
      if (hours && !lo.contains(QLatin1Char(' '))) CastField(n);
      f += QStringLiteral(" >= ") + DateTimeToSQL(lo) + QStringLiteral(" and ") +
           (hours && !hi.contains(QLatin1Char(' ')) ? DayCast(n, opt_.dialect) : n) +
           QStringLiteral(" <= ") + DateTimeToSQL(hi);
      d += QStringLiteral(" >= ") + QuoteValue(lo) + QLatin1Char(' ') + kAnd + QLatin1Char(' ') +
           c + QStringLiteral(" <= ") + QuoteValue(hi);
      return true;
    }
    case TValueClass::Number: {
      // The display keeps both numbers as typed. The filter turns the first two commas into
      // points, enough for one decimal comma per bound, and splits at the same r because the
      // length is unchanged.
      if (!CheckNumber(lo) || !CheckNumber(hi)) return false;
      d += QStringLiteral(" >= ") + lo + QLatin1Char(' ') + kAnd + QLatin1Char(' ') + c +
           QStringLiteral(" <= ") + hi;
      const QString points = CommasToPoints(t, 2);
      f += QStringLiteral(" >= ") + points.left(r) + QStringLiteral(" and ") + n +
           QStringLiteral(" <= ") + points.mid(r + 2, kMaxValue);
      return true;
    }
  }
  // Reached only for a value class outside the three handled.
  return true;
}

bool LevelBuilder::AddList(const TCriteriaRow&, TValueClass cls, const QString& t) {
  f += QStringLiteral(" IN (");
  d += QLatin1Char(' ') + kFrom + QStringLiteral(" (");
  // Each value between separators becomes one entry, so "1;2;3" gives " IN (1,2,3)". A date or
  // number that fails its check stops the build at that value.
  const QStringList values = t.split(opt_.separator);
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QString& v = values[i];
    if (i > 0) {
      f += QLatin1Char(',');
      d += QLatin1Char(',');
    }
    switch (cls) {
      case TValueClass::Text:
        f += TextLiteral(v);
        d += QuoteValue(v);
        break;
      case TValueClass::Date:
        if (!IsValidDateTimeText(v)) return false;
        f += DateTimeToSQL(v);
        d += QuoteValue(v);
        break;
      case TValueClass::Number:
        if (!CheckNumber(v)) return false;
        d += v;
        f += CommasToPoints(v, 1);
        break;
    }
  }
  f += QLatin1Char(')');
  d += QLatin1Char(')');
  return true;
}

bool LevelBuilder::AddSingle(const TCriteriaRow& row, TValueClass cls, QString t,
                             bool hasOperator) {
  switch (cls) {
    case TValueClass::Text:
      // "*" is the user's wildcard and "%" is SQL's; AddStates turns "%" back into "*" in the
      // display text.
      t.replace(QLatin1Char('*'), QLatin1Char('%'));
      // With an operator in front, such as "=ab*", the value is compared by that operator and no
      // LIKE is written.
      if (!hasOperator) {
        // The servers the filter was made for compare text ignoring letter case; PostgreSQL's
        // LIKE does not.
        f += opt_.dialect == TSqlDialect::Postgres ? QStringLiteral(" ilike ")
                                                   : QStringLiteral(" like ");
        d += QStringLiteral(" = ");
      }
      f += TextLiteral(t);
      d += QuoteValue(t);
      return true;
    case TValueClass::Date:
      // The value is checked as typed, then trimmed, so the blank test below sees only a blank
      // between date and time.
      if (!IsValidDateTimeText(t)) return false;
      t = Trim(t);
      if (!hasOperator) {
        f += QStringLiteral(" = ");
        d += QStringLiteral(" = ");
      }
      if (ShowsHours(row.displayFormat) && !t.contains(QLatin1Char(' '))) CastField(row.name);
      f += DateTimeToSQL(t);
      d += QuoteValue(t);
      return true;
    case TValueClass::Number:
      if (!hasOperator) {
        f += QStringLiteral(" = ");
        d += QStringLiteral(" = ");
      }
      if (!CheckNumber(t)) return false;
      d += t;
      // In app-server mode the number reaches the filter with its comma as typed.
      if (!opt_.appServerMode) t = CommasToPoints(t, 1);
      f += t;
      return true;
  }
  return true;
}

// The state condition of a level, and the states text.
void AddStates(const TFilterOptions& opt, TBuiltFilter& out) {
  QString sf, sd;
  out.statesText.clear();
  if (opt.hasStates && !opt.allStates) {
    // One character per state number, all "0" to start. For example, tags 0 to 3 with 1 and 3
    // checked give "0101".
    QString states(kMaxStates, QLatin1Char('0'));
    int highest = -1;
    for (const TStateCheck& s : opt.states) {
      // The length follows the highest tag of every box, checked or not, so unchecked trailing
      // states still read "0".
      highest = std::max(highest, s.tag);
      if (!s.checked) continue;
      if (s.tag >= 0 && s.tag < kMaxStates) states[s.tag] = QLatin1Char('1');
      // Tag 0 and negative tags can be marked but add no STATENAME condition.
      if (s.tag <= 0) continue;
      if (!sf.isEmpty()) {
        sf += QStringLiteral(" or ");
        sd += QLatin1Char(' ') + kOr + QLatin1Char(' ');
      }
      // A state name with an apostrophe must not end the literal.
      sf += QStringLiteral("STATENAME=") + QuoteText(s.caption, QLatin1Char('\''), false);
      sd += kState + QStringLiteral("='") + s.caption + QLatin1Char('\'');
    }
    out.statesText = states.left(std::min(highest + 1, kMaxStates));
    // When states are filtered but none adds a name, the condition asks for an empty state name,
    // so choosing no state still leaves a state condition in place.
    if (sf.isEmpty()) {
      sf = QStringLiteral("STATENAME=''");
      sd = kState + QStringLiteral("=''");
    }
  }
  if (!out.filter.isEmpty()) {
    // Closes the last row's parenthesis opened by AddCriterion.
    out.filter += QLatin1Char(')');
    out.display += QLatin1Char(')');
    out.display.replace(QLatin1Char('%'), QLatin1Char('*'));
    if (!sf.isEmpty()) {
      out.filter += QStringLiteral(" and (") + sf + QLatin1Char(')');
      out.display += QLatin1Char(' ') + kAnd + QStringLiteral(" (") + sd + QLatin1Char(')');
    }
  } else {
    // With no criteria the state condition alone is the result, and it is empty when there is
    // none.
    out.filter = sf;
    out.display = sd;
  }
}

}  // namespace

// Every field type not listed is handled as a number.
TValueClass ValueClassOf(TFieldType type) {
  switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
      return TValueClass::Text;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return TValueClass::Date;
    default:
      return TValueClass::Number;
  }
}

QString DayCast(const QString& name, TSqlDialect dialect) {
  // The standard form casts the value to float, drops the fraction through int, and casts back to
  // datetime.
  if (dialect == TSqlDialect::Postgres) return QStringLiteral("cast(") + name + QStringLiteral(" as date)");
  return QStringLiteral("cast(cast(cast(") + name + QStringLiteral(" as float) as int) as datetime)");
}

QString QuoteValue(const QString& s) {
  // Used only for the display text: each apostrophe becomes a double quote, so the quotes around
  // the value stay balanced.
  QString body = s;
  body.replace(QLatin1Char('\''), QLatin1Char('"'));
  return QLatin1Char('\'') + body + QLatin1Char('\'');
}

TBuiltFilter BuildLevel(const QVector<TCriteriaRow>& rows, const TFilterOptions& options,
                        int level) {
  TBuiltFilter out;
  LevelBuilder b(options);
  for (int i = 0; i < rows.size(); ++i) {
    const TCriteriaRow& row = rows[i];
    // Level -1 takes every row; otherwise only rows whose role equals the level are used.
    if (level != -1 && row.role != level) continue;
    // first stays true across empty criteria, so a row's first non-empty criterion opens it; a row
    // whose criteria are all empty adds nothing.
    bool first = true;
    for (int k = 0; k < row.criteria.size(); ++k) {
      const QString& t = row.criteria[k];
      if (t.isEmpty()) continue;
      if (!b.AddCriterion(row, first, t)) {
        out.ok = false;
        // errorRow counts among all rows, not only this level's, so the grid can put the focus on
        // that cell.
        out.errorRow = i;
        out.errorCriterion = k;
        // The display text built so far, up to the failing criterion.
        out.display = b.d;
        return out;
      }
      first = false;
    }
  }
  out.filter = b.f;
  out.display = b.d;
  AddStates(options, out);
  return out;
}

TBuiltFilter BuildFilter(const QVector<TCriteriaRow>& rows, const TFilterOptions& options) {
  TBuiltFilter out;
  if (rows.isEmpty()) return out;
  int maxRole = 0;
  // Roles below 0 never get a level of their own.
  for (const TCriteriaRow& row : rows) maxRole = std::max(maxRole, row.role);

  // On failure the error names the first bad value in row order, as a pass over every row
  // finds it; its message has been shown once already.
  auto failed = [&](const TBuiltFilter& level) {
    // With no levels, the main pass has already gone over every row in order.
    if (maxRole == 0) return level;
    TFilterOptions quiet = options;
    // Built quietly so the number message is not shown a second time.
    quiet.showMessages = false;
    TBuiltFilter all = BuildLevel(rows, quiet, -1);
    return all.ok ? level : all;
  };
  QString result;
  // Each level is followed by its marker, joined by " and" with no blank before "(". Without
  // states, level 1 with F1, an empty level 2 and main M give "F1 and(1=1) and(2=2) and M". With
  // states, each level's text also carries the state condition added by BuildLevel.
  for (int r = 1; r <= maxRole; ++r) {
    const TBuiltFilter level = BuildLevel(rows, options, r);
    if (!level.ok) return failed(level);
    if (!level.filter.isEmpty()) {
      if (!result.isEmpty()) result += QStringLiteral(" and ");
      result += level.filter;
    }
    if (!result.isEmpty()) result += QStringLiteral(" and");
    result += QStringLiteral("(%1=%1)").arg(r);
  }
  const TBuiltFilter main = BuildLevel(rows, options, 0);
  if (!main.ok) return failed(main);
  if (!main.filter.isEmpty()) {
    if (!result.isEmpty()) result += QStringLiteral(" and ");
    result += main.filter;
  }
  // With levels, the display text and states text come from one pass over every row, while the
  // filter keeps the level order.
  out = maxRole > 0 ? BuildLevel(rows, options, -1) : main;
  out.filter = result;
  return out;
}

}  // namespace searchfilter
