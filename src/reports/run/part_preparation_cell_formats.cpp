// Cell formats of a column per area: wrap and split for the outputs that wrap cells
// themselves, formulas and number formats for the spreadsheet outputs.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/format_strings.h"
#include "reports/output/styles.h"
#include "reports/run/keys_columns.h"
#include "reports/run/part_preparation.h"
#include "reports/run/run.h"

#include <QtCore/QRegularExpression>

namespace orvReps_MAINPrepare {

// Maps a column's value type to the bit that key queries combine with an area bit (head 1, total
// 2, body 4), using the codes from ValueTypeOf: integers 32, booleans 64, floats 16, dates 128,
// any other type 8. For example, the body of a float column asks for keys with bits 4|16 = 20.
qint32 CellTypeBit(int valueType) {
  switch (valueType) {
    case 3: return 32;
    case 5: return 64;
    case 6: return 16;
    case 11: return 128;
    default: return 8;
  }
}

namespace {

// Looks up a key's code by its catalogue path.
int Key(const char* path) { return orvReps_KeyDefs::KeyByPath(QString::fromLatin1(path)); }

// The text number format with its at sign escaped. ResolveCellNumberFormat gives it to head cells
// and, by default, to columns that are neither integer nor float.
const QString kExcelText = QStringLiteral("\\@");

// The ampersand is replaced first, so the entities made by the later replacements are not escaped
// a second time.
QString XmlText(QString text) {
  return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
      .replace(QLatin1Char('<'), QLatin1String("&lt;"))
      .replace(QLatin1Char('>'), QLatin1String("&gt;"))
      .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// The name of a registered number style with this definition (its own names aside), or the
// definition registered under name.
QString RegisterNumberStyle(TRepsOutput& out, const QString& name, const QString& definition) {
  // Names made here appear in definitions as a quote followed by "cf" and digits. Stripping the
  // digits lets two definitions that differ only in those names match, so style:name="cf3" and
  // style:name="cf7" both become style:name="cf".
  static const QRegularExpression names(QStringLiteral("\"cf[0-9]+"));
  const QString wanted = QString(definition).replace(names, QStringLiteral("\"cf"));
  // Linear search, and the first equal style wins. On a match, the name the caller built from the
  // style count is not registered.
  for (int i = 0; i < out.DataStyles.Count(); ++i) {
    const TRepStyle& s = out.DataStyles.GetItem(i);
    if (QString(s.Definition).replace(names, QStringLiteral("\"cf")) == wanted) return s.Name;
  }
  out.DataStyles.AddStyle(name, definition, false);
  return name;
}

// The elements of one part of a FLOAT(...) text: "dec=2,sep=1,textBefore=-,color=Red".
QString FloatPartElements(const QString& part) {
  // Without a leadZero setting, min-integer-digits is 1. Without num=0, the number element is
  // always written.
  QString dec, sep, num, lead = QStringLiteral("1"), before, after, color;
  bool hasDec = false, hasSep = false, hasBefore = false, hasAfter = false, hasColor = false;
  // Items without "=" are skipped, and keys are matched without regard to case. A key given twice
  // keeps its last value.
  for (const QString& item : part.split(QLatin1Char(','))) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = item.left(eq).trimmed().toLower();
    const QString value = item.mid(eq + 1).trimmed();
    if (key == QLatin1String("dec")) dec = value, hasDec = true;
    else if (key == QLatin1String("sep")) sep = value, hasSep = true;
    else if (key == QLatin1String("num")) num = value;
    else if (key == QLatin1String("leadzero")) lead = value;
    else if (key == QLatin1String("textbefore")) before = value, hasBefore = true;
    else if (key == QLatin1String("textafter")) after = value, hasAfter = true;
    else if (key == QLatin1String("color")) color = value, hasColor = true;
  }
  QString e;
  // The elements are written in display order: colour, text before, number, text after.
  if (hasColor)
    e += QLatin1String("<style:text-properties fo:color=\"") +
         orvReps_Styles::HexColor(orvReps_Values::ColorByName(color)) + QLatin1String("\"/>");
  if (hasBefore) e += QLatin1String("<number:text>") + XmlText(before) + QLatin1String("</number:text>");
  if (num != QLatin1String("0")) {
    // If dec is missing but leadZero differs from 1 or sep is given, decimal-places is forced to
    // 0. For example, "sep=1" writes decimal-places="0" with grouping, while an empty part writes
    // no decimal places at all.
    if (!hasDec && (lead != QLatin1String("1") || hasSep)) dec = QStringLiteral("0"), hasDec = true;
    e += QLatin1String("<number:number number:min-integer-digits=\"") + XmlText(lead) +
         QLatin1Char('"');
    if (hasDec)
      e += QLatin1String(" number:decimal-places=\"") + XmlText(dec) +
           QLatin1String("\" loext:min-decimal-places=\"") + XmlText(dec) + QLatin1Char('"');
    // Grouping is switched on only when sep is exactly "1".
    if (sep == QLatin1String("1")) e += QLatin1String(" number:grouping=\"true\"");
    e += QLatin1String("/>");
  }
  if (hasAfter) e += QLatin1String("<number:text>") + XmlText(after) + QLatin1String("</number:text>");
  return e;
}

// The FLOAT settings that show a plain number pattern ("#,##0.00") the same way, or nothing
// for a pattern with exponents, literals or sections.
QString FloatSettingsOfPattern(const QString& pattern) {
  // Only "#", "0" and commas are accepted, with at most one point followed by "#" and "0".
  static const QRegularExpression plain(QStringLiteral("^[#0,]*(\\.[#0]*)?$"));
  if (pattern.isEmpty() || !plain.match(pattern).hasMatch()) return QString();
  const qsizetype point = pattern.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? pattern : pattern.left(point);
  const QString frac = point < 0 ? QString() : pattern.mid(point + 1);
  // For example, "#,##0.00" splits into "#,##0" and "00", which gives "dec=2,leadZero=1,sep=1".
  const QString one = QStringLiteral("dec=%1,leadZero=%2%3")
                          .arg(frac.count(QLatin1Char('0')))
                          .arg(whole.count(QLatin1Char('0')))
                          .arg(whole.contains(QLatin1Char(',')) ? QStringLiteral(",sep=1") : QString());
  // The result fills the positive, negative and zero parts of FloatNumberStyle, and the negative
  // part gets a literal minus before the number. The fourth part, used for text, stays empty.
  return one + QLatin1Char('|') + one + QLatin1String(",textBefore=-|") + one;
}

}  // namespace

// Turns a pattern into a registered date style. The letters Y, M, D, h, n and s become date
// elements, quoted text and any other character become literal text, and the letters are
// case-sensitive, so "m" is literal. For example, "DD.MM.YYYY" gives a long day, ".", a long
// month, "." and a long year.
QString DateNumberStyle(TRepsOutput& out, const QString& pattern) {
  static const struct {
    char letter;
    const char* element;
    // The run length from which a letter gets style="long": 4 for years and 2 for the other
    // letters. Months have their own rule below.
    int longFrom;
  } kinds[] = {{'Y', "number:year", 4},    {'M', "number:month", 2},   {'D', "number:day", 2},
               {'h', "number:hours", 2},   {'n', "number:minutes", 2}, {'s', "number:seconds", 2}};
  QString e, text;
  // Consecutive literals collect here and are written as one text element, both before each date
  // element and at the end.
  const auto flushText = [&] {
    if (!text.isEmpty()) e += QLatin1String("<number:text>") + XmlText(text) + QLatin1String("</number:text>");
    text.clear();
  };
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    // Inside quotes, a doubled quote gives one quote character. The loop stops on the closing
    // quote and the step after it skips that quote. An unclosed quote takes the rest of the
    // pattern as text.
    if (c == QLatin1Char('\'')) {
      for (++i; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('\'')) {
          text += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
          text += pattern[i++];
        } else {
          break;
        }
      }
      ++i;
      continue;
    }
    const auto* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                    [c](const auto& k) { return c == QLatin1Char(k.letter); });
    // A character that is not one of the six letters is kept as literal text.
    if (kind == std::end(kinds)) {
      text += c;
      ++i;
      continue;
    }
    // Counts the run of the same letter, so "YYYY" gives n = 4.
    int n = 0;
    while (i < pattern.size() && pattern[i] == c) ++n, ++i;
    flushText();
    e += QLatin1Char('<') + QLatin1String(kind->element) + QLatin1Char(' ');
    const bool month = kind->letter == 'M';
    // For months, "M" is a short number, "MM" a long number, "MMM" a short name and "MMMM" a long
    // name. For the other letters, "YYY" stays short because 3 is less than 4.
    if (month ? (n == 2 || n == 4) : n >= kind->longFrom) e += QLatin1String("number:style=\"long\" ");
    if (month && n >= 3) e += QLatin1String("number:textual=\"true\" ");
    e += QLatin1String("/>");
  }
  flushText();
  // "cf" plus the current style count is only a candidate name. RegisterNumberStyle may return the
  // name of an equal style that already exists.
  const QString name = QLatin1String("cf") + QString::number(out.DataStyles.Count());
  return RegisterNumberStyle(out, name,
                             QLatin1String("<number:date-style style:name=\"") + name +
                                 QLatin1String("\">") + e + QLatin1String("</number:date-style>"));
}

// With no text the result is an empty name, meaning no format. Otherwise the text splits on
// unescaped "|" into at most four parts: positive, negative, zero and text. An escaped "\|" in a
// part becomes a plain "|".
QString FloatNumberStyle(TRepsOutput& out, const QString* text) {
  if (!text) return QString();
  const QString name = QLatin1String("cf") + QString::number(out.DataStyles.Count());
  QStringList parts;
  QString item;
  int pos = 1;
  // Empty text reads no parts. Anything after a fourth part is ignored.
  for (bool more = !text->isEmpty(); more && parts.size() < 4;) {
    more = orvReps_Lib::NextUnescapedItem(item, *text, pos, QLatin1Char('|'));
    parts << item.replace(QLatin1String("\\|"), QLatin1String("|"));
  }
  while (parts.size() < 4) parts << QString();
  static const char* const suffixes[] = {"P", "N", "Z"};
  static const char* const conditions[] = {"value()&gt;0", "value()&lt;0", "value()=0"};
  QStringList lines;
  QString maps;
  for (int i = 0; i < 3; ++i) {
    // The positive and negative sub-styles are left out when their part is blank. The zero
    // sub-style is always written, even from an empty part.
    if (i != 2 && parts[i].trimmed().isEmpty()) continue;
    const QString sub = name + QLatin1String(suffixes[i]);
    lines << QLatin1String("<number:number-style style:name=\"") + sub + QLatin1String("\">") +
                 FloatPartElements(parts[i]) + QLatin1String("</number:number-style>");
    maps += QLatin1String("<style:map style:condition=\"") + QLatin1String(conditions[i]) +
            QLatin1String("\" style:apply-style-name=\"") + sub + QLatin1String("\"/>");
  }
  // The text style carries the returned name, holds the fourth part, and maps each condition to a
  // sub-style named with the suffix P, N or Z. For example, for "cf5" a positive value uses
  // "cf5P".
  lines << QLatin1String("<number:text-style style:name=\"") + name + QLatin1String("\">") +
               FloatPartElements(parts[3]) + maps + QLatin1String("</number:text-style>");
  return RegisterNumberStyle(out, name, lines.join(QLatin1String("\r\n")));
}

namespace {

}  // namespace

// Sets the wrap, split, formula and number format of the head, body and total areas. SetupOptions
// calls this after SetupCellProps has reset these properties.
void SetupCellFormats(TRF& rf, TCol& c) {
  static const int kCellWrap = Key("CELLWRAP"), kCellSplit = Key("CELLSPLIT"),
                   kCellFormula = Key("CELLFORMULA");
  TRepsOutput& out = rf.Out();
  const TReportDocument& doc = out.Document();
  const qint32 typeBit = CellTypeBit(c.ValueType);
  c.HasCellFormats = true;
  struct TArea {
    TCellProp* Props;
    qint32 Bit;
    int Slot;
  };
  // Each area's bit goes into the key queries. Its slot indexes CellFormulas.
  const TArea areas[3] = {{&c.HeadProps, 1, 0}, {&c.BodyProps, 4, 1}, {&c.TotalProps, 2, 2}};
  for (const TArea& a : areas) {
    TCellProp& p = *a.Props;
    // Wrap and split are set only for outputs that do not flow cell text themselves. Without a
    // CELLWRAP key, totals and numeric body cells get 2 and everything else gets 1.
    if (!doc.FlowsCellText()) {
      p.Wrap = a.Bit == 2 || (a.Bit == 4 && c.IsNumeric) ? 2 : 1;
      const TColumnKeyQuery q{c.Alias, c.FieldName, kCellWrap, 0, a.Bit | typeBit, kAnyBits};
      QString word;
      if (PreparedArgForColumn(rf.Prep, q, word) >= 0)
        p.Wrap = orvReps_Values::WrapKindByName(word);
      // Split applies only to documents with sheets. A missing or non-numeric limit becomes the
      // largest qint32.
      if (doc.HasSheets()) {
        QString limit, mode;
        const TColumnKeyQuery s{c.Alias, c.FieldName, kCellSplit, 0, a.Bit | typeBit, kAnyBits};
        if (KeyValuesForColumn(rf, s, limit, mode)) {
          p.SplitMode = orvReps_Values::SplitKindByWord(mode);
          p.SplitLimit = StrToIntDef(limit.trimmed(), 2147483647);
        }
      }
    }
    // Cleared for every area whether or not there are sheets, so an output without sheets never
    // keeps a formula or number format on a column.
    c.CellFormulas[a.Slot].reset();
    p.Formula.clear();
    p.NumFormat.clear();
    if (!doc.HasSheets()) continue;
    QString formula;
    // Unlike the wrap and split queries, the formula query asks only for the area bit and not the
    // value-type bit.
    const TColumnKeyQuery f{c.Alias, c.FieldName, kCellFormula, 0, a.Bit, kAnyBits};
    if (KeyValueForColumn(rf, f, formula)) {
      auto compiled = orvReps_FormatString::CompileFormatString(formula, out, true, false, false,
                                                                false, doc.WritesUtf8());
      // A formula that fails to compile, or that compiles to fewer than two commands, is kept as
      // plain text. Otherwise the compiled commands are stored, and the part is marked as holding
      // formulas with commands.
      if (!compiled || compiled->Count() < 2) {
        p.Formula = formula;
      } else {
        c.CellFormulas[a.Slot] = std::move(compiled);
        rf.CurPart->ColKeys.FormulaWithCommands = true;
      }
    }
    ResolveCellNumberFormat(p, rf, c, a.Bit);
  }
}

// Walks the CELLFORMAT keys that match the area and value type, one skip at a time. Entries marked
// XML: or FORMAT: apply to data-style outputs, and all other entries apply to the other
// spreadsheet output. The first entry that fits decides the format. If none fits, a default by
// value type is used.
void ResolveCellNumberFormat(TCellProp& props, TRF& rf, const TCol& c, qint32 areaBit) {
  static const int kCellFormat = Key("CELLFORMAT");
  props.NumFormat.clear();
  TRepsOutput& out = rf.Out();
  const bool ods = out.Document().NumberFormats() == nfDataStyles;
  const qint32 bits = areaBit | CellTypeBit(c.ValueType);
  for (int skip = 0;; ++skip) {
    QString value;
    const TColumnKeyQuery q{c.Alias, c.FieldName, kCellFormat, skip, bits, kAnyBits};
    if (PreparedArgForColumn(rf.Prep, q, value) < 0) break;
    const QString upper = orvReps_Lib::UpperCase(value);
    const bool xml = upper.startsWith(QLatin1String("XML:"));
    const bool format = upper.startsWith(QLatin1String("FORMAT:"));
    const bool excel = upper.startsWith(QLatin1String("EXCEL:"));
    if (ods != (xml || format)) continue;  // an entry for the other spreadsheet output
    if (xml) {
      // The form is "XML:name,definition", and without a comma the definition is empty. The style
      // is added unless a style with that name and the same definition already exists.
      const QString rest = value.mid(4);
      const qsizetype comma = rest.indexOf(QLatin1Char(','));
      const QString name = comma < 0 ? rest.trimmed() : rest.left(comma).trimmed();
      const QString definition = comma < 0 ? QString() : rest.mid(comma + 1);
      const int at = out.DataStyles.IndexOfName(name);
      if (at < 0 || out.DataStyles.GetItem(at).Definition != definition)
        out.DataStyles.AddStyle(name, definition, false);
      props.NumFormat = name;
      return;
    }
    if (format) {
      // With no "(", left(-1) takes the whole call as the function name and the argument is empty.
      const QString call = value.mid(7);
      const qsizetype open = call.indexOf(QLatin1Char('('));
      const QString function = orvReps_Lib::UpperCase(call.left(open).trimmed());
      QString arg = open < 0 ? QString() : call.mid(open + 1).trimmed();
      if (function == QLatin1String("DATE")) {
        // The date pattern is cut at the first ")". For example, "FORMAT:DATE(DD.MM.YYYY)" gives
        // "DD.MM.YYYY".
        props.NumFormat = DateNumberStyle(out, arg.left(arg.indexOf(QLatin1Char(')'))));
        return;
      }
      if (function == QLatin1String("FLOAT")) {
        // Only one trailing ")" is removed, so a ")" inside the settings is kept.
        if (arg.endsWith(QLatin1Char(')'))) arg.chop(1);
        props.NumFormat = FloatNumberStyle(out, &arg);
        return;
      }
      // An unknown function skips the entry, and the next CELLFORMAT key is tried.
      continue;
    }
    // An EXCEL: entry loses its prefix, and an unprefixed entry is used whole.
    orvReps_Values::EscapeExcelFormat(props.NumFormat, excel ? value.mid(6) : value);
    return;
  }
  // The defaults for data styles are: integers grouped with no decimals and negatives shown as a
  // red minus; dates as DD.MM.YYYY; non-head float cells as their display pattern when it is
  // plain. Every other case stays empty.
  if (ods) {
    if (c.ValueType == 3) {
      const QString integers = QStringLiteral("dec=0,sep=1|dec=0,sep=1,textBefore=-,color=Red");
      props.NumFormat = FloatNumberStyle(out, &integers);
    } else if (c.ValueType == 11) {
      props.NumFormat = DateNumberStyle(out, QStringLiteral("DD.MM.YYYY"));
    } else if (c.ValueType == 6 && areaBit != 1) {
      // A float column shows in the sheet as its display pattern shows it in the report.
      const QString settings = FloatSettingsOfPattern(c.NumberFormat);
      if (!settings.isEmpty()) props.NumFormat = FloatNumberStyle(out, &settings);
    }
    return;
  }
  // The default for the other spreadsheet output is text for head cells; otherwise "0" for
  // integers, "General" for floats and text for the rest.
  if (areaBit == 1)
    props.NumFormat = kExcelText;
  else if (c.ValueType == 3)
    props.NumFormat = QStringLiteral("0");
  else if (c.ValueType == 6)
    props.NumFormat = QStringLiteral("General");
  else
    props.NumFormat = kExcelText;
}

}  // namespace orvReps_MAINPrepare
