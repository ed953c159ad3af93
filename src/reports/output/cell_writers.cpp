/*
 * Helpers of the output writers. They set cell properties from key texts, escape text for XML, CSS
 * and RTF, and turn font-run specs into markup, registering colours, fonts and text styles as the
 * document type needs. They also measure widest lines of RTF and HTML text, convert measures
 * between units, compile formulas, create data queries and delegate frame text to the format
 * writer.
 */
#include "reports/output/cell_writers.h"

#include "core/root_environment.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/routines.h"
#include "reports/output/format_strings.h"
#include "reports/output/format_writer.h"

#include <cmath>
#include <functional>

using orvReps_Lib::FloatToStrDot;

namespace orvReps_CellWriters {

namespace {

// Bit i stands for side i in the order left, top, right, bottom; mask 5 sets left and right.
void ForSides(int mask, const std::function<void(int)>& f) {
  for (int i = 0; i < 4; ++i)
    if (mask & (1 << i)) f(i);
}

// Half-points of a size in points; halves go to the even neighbour.
qint32 HalfPoints(const QString& text) {
  // "10.25" gives 20 and "10.75" gives 22.
  return static_cast<qint32>(std::nearbyint(orvReps_Lib::StrToFloatDot(text) * 2));
}

// Only words starting with a digit, ".", "-" or "+" are parsed, so colour names fall through. A
// conversion error means the word is not a number.
bool ReadsAsNumber(const QString& word, double& value) {
  const QChar c = word.isEmpty() ? QChar() : word[0];
  if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')))
    return false;
  try {
    value = orvReps_Lib::StrToFloatDot(word);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace

// ---- Setters ------------------------------------------------------------------------------

void SetCellColor(TRepsOutput&, TCellProp& prop, const QString& text) {
  prop.Color = orvReps_Values::ColorByName(text);
}

void SetCellBgColor(TRepsOutput&, TCellProp& prop, const QString& text) {
  prop.BgColor = orvReps_Values::ColorByName(text);
}

void SetCellFontName(TCellProp& prop, const QString& name) { prop.FontName = name; }

void SetCellFontSize(TCellProp& prop, const QString& text) { prop.FontSize = HalfPoints(text); }

void SetCellBorderWidths(TCellProp& prop, const QString& text, int mask, int charWidth) {
  // The measure defaults to points, is converted to twips, and is truncated toward zero: "1.5"
  // gives 30 and "2mm" gives 113.
  const qint16 v = ClampToInt16(std::trunc(ParseMeasure(text, muPoint, muTwip, charWidth)));
  ForSides(mask, [&](int i) { prop.BorderWidths[i] = v; });
}

void SetCellMargins(TCellProp& prop, const QString& text, int mask, int charWidth) {
  const qint16 v = ClampToInt16(std::trunc(ParseMeasure(text, muPoint, muTwip, charWidth)));
  ForSides(mask, [&](int i) { prop.Margins[i] = v; });
}

void SetCellBorderColors(TRepsOutput&, TCellProp& prop, const QString& text, int mask) {
  const qint32 c = orvReps_Values::ColorByName(text);
  ForSides(mask, [&](int i) { prop.BorderColors[i] = c; });
}

void SetCellBorderStyles(TCellProp& prop, const QString& text, int mask) {
  const int s = orvReps_Values::BorderStyleByName(text);
  ForSides(mask, [&](int i) { prop.BorderStyles[i] = s; });
}

// Each case-insensitive name=" is removed with its value and closing quote, or to the text's end
// if unclosed. The search resumes where the cut was made.
void RemoveAttr(QString& text, const QString& attrName) {
  const QString marker = attrName + QLatin1String("=\"");
  int at = text.indexOf(marker, 0, Qt::CaseInsensitive);
  while (at >= 0) {
    const int q = text.indexOf(QLatin1Char('"'), at + marker.size());
    text.remove(at, q < 0 ? text.size() - at : q + 1 - at);
    at = text.indexOf(marker, at, Qt::CaseInsensitive);
  }
}

// ---- Escaping -----------------------------------------------------------------------------

void GetLineBreakTag(const TRepsOutput& out, bool allowBreaks, bool& allowed, QString& tag,
                     bool& htmlEntities) {
  // The tag is empty and htmlEntities is left untouched when breaks are not allowed.
  tag.clear();
  const TReportDocument& doc = out.Document();
  allowed = allowBreaks && doc.WritesMarkup();
  if (!allowed) return;
  tag = doc.LineBreakTag();
  htmlEntities = doc.BlanksAsEntities();
}

void XmlAttrEscape(QString& text) {
  QString r;
  r.reserve(text.size() + 8);
  for (const QChar ch : std::as_const(text)) {
    const char16_t u = ch.unicode();
    switch (u) {
      case u'&': r += QLatin1String("&amp;"); break;
      case u'<': r += QLatin1String("&lt;"); break;
      case u'>': r += QLatin1String("&gt;"); break;
      case u'"': r += QLatin1String("&quot;"); break;
      // A parser would fold these to blanks: kept as references they survive.
      case u'\t': r += QLatin1String("&#9;"); break;
      case u'\n': r += QLatin1String("&#10;"); break;
      case u'\r': r += QLatin1String("&#13;"); break;
      default:
        // What XML forbids outright.
        r += u < 0x20 || u == 0xFFFE || u == 0xFFFF ? QChar(u'?') : ch;
    }
  }
  text = std::move(r);
}

// Control characters and CSS or markup specials become a backslash, the upper-case hex code and a
// space, so '"' becomes "\22 ".
QString CssFontName(const QString& name) {
  QString r;
  r.reserve(name.size());
  for (const QChar ch : name) {
    const char16_t u = ch.unicode();
    if (u < 32 || u == 127 || QStringView(u"\\\"';{}<>&").contains(ch))
      r += QLatin1Char('\\') + QString::number(u, 16).toUpper() + QLatin1Char(' ');
    else
      r += ch;
  }
  return r;
}

// ---- Font runs ----------------------------------------------------------------------------

bool ParseFontRunSpec(TRepsOutput& out, ITextMetrics* canvas, TCellProp& props, const QString& spec,
                      bool doRegister, TRepColors* colors, TTextSizes* textSizes, TRepType repType,
                      QString& styleName) {
  // Colour, name, size and style flag are reset. Words apart from a quoted name are read in order:
  // "$" colour, number as half-points, only B/I/U letters as style, and anything else as a colour
  // name. For example, "'Arial' 10.5 BI" gives Arial, 21 and a bold-italic style.
  props.Color = clNoColor;
  props.FontName.clear();
  props.FontSize = -1;
  props.FontStyleSet = false;
  bool result = false;
  bool nameGiven = false, styleGiven = false;
  int i = 0;
  const int n = spec.size();
  while (i < n) {
    while (i < n && spec[i] == QLatin1Char(' ')) ++i;
    if (i >= n) break;
    // Any non-blank word makes the spec count, so a blank spec leaves the text unstyled.
    result = true;
    if (spec[i] == QLatin1Char('\'')) {
      int e = spec.indexOf(QLatin1Char('\''), i + 1);
      if (e < 0) e = n;
      props.FontName = spec.mid(i + 1, e - i - 1);
      nameGiven = true;
      i = e + 1;
      continue;
    }
    int e = i;
    while (e < n && spec[e] != QLatin1Char(' ')) ++e;
    const QString word = spec.mid(i, e - i);
    i = e;
    double size = 0;
    bool styleWord = true;
    for (QChar c : word)
      if (!QStringLiteral("BIUbiu").contains(c)) styleWord = false;
    if (word.startsWith(QLatin1Char('$'))) {
      props.Color = orvReps_Values::ColorByName(word);
    } else if (ReadsAsNumber(word, size)) {
      props.FontSize = static_cast<qint32>(std::nearbyint(size * 2));
    } else if (styleWord) {
      orvReps_Styles::ParseFontStyle(props.FontStyle, word.toUpper());
      props.FontStyleSet = true;
      styleGiven = true;
    } else {
      props.Color = orvReps_Values::ColorByName(word);
    }
  }
  const TReportDocument& doc = ReportDocument(repType);
  // Documents that list fonts register the colour and the font with its size. Documents that name
  // text styles get a cell style named from "t".
  if (doRegister && result) {
    if (doc.ListsFonts()) {
      if (colors) colors->FindOrAdd(props.Color);
      if (textSizes && !props.FontName.isEmpty())
        textSizes->FindOrAdd(canvas, props.FontName, props.FontSize, props.FontStyle,
                             nameGiven && props.FontSize >= 0 && styleGiven, false);
    } else if (doc.NamesTextStyles()) {
      styleName = out.TextStyles.FindOrAddCellStyle(props, QStringLiteral("t")).Name;
    }
  }
  return result;
}

namespace {

// A colour or font found in the given table gives its index. A missing one, or a missing table,
// gives the index past the end and is reported in newColor or newFont for the caller to add. An
// unset one gives index 0.
void LocalIndexes(const TCellProp& p, const TRepColors* colors, const QStringList* fontNames,
                  int& colorIdx, int& fontIdx, qint32& newColor, QString& newFont) {
  newColor = clNoColor;
  newFont.clear();
  colorIdx = fontIdx = 0;
  if (p.Color != clNoColor && p.Color != -1) {
    colorIdx = colors ? colors->IndexOf(p.Color) : -1;
    if (colorIdx < 0) {
      colorIdx = colors ? colors->Count() : 0;
      newColor = p.Color;
    }
  }
  if (!p.FontName.isEmpty()) {
    fontIdx = fontNames ? fontNames->indexOf(p.FontName) : -1;
    if (fontIdx < 0) {
      fontIdx = fontNames ? fontNames->size() : 0;
      newFont = p.FontName;
    }
  }
}

}  // namespace

void FontRunMarkup(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& spec,
                   const QString& text, bool doRegister, TRepColors* colors, TTextSizes* textSizes,
                   TRepType repType) {
  TCellProp p;
  QString style;
  if (!ParseFontRunSpec(out, canvas, p, spec, doRegister, colors, textSizes, repType, style)) {
    result = text;
    return;
  }
  QString open, close;
  // Style-naming documents wrap the text in a named style span; the rest use HTML font markup.
  if (ReportDocument(repType).NamesTextStyles())
    OdsFontRun(open, close, style);
  else
    HtmlFontRun(open, close, p);
  result = open + text + close;
}

void FontRunRtf(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& spec,
                const QString& text, bool doRegister) {
  TCellProp p;
  QString style;
  // Registers into the output's own colour and font tables; the escaped text is closed by a single
  // brace.
  if (!ParseFontRunSpec(out, canvas, p, spec, doRegister, &out.RepColors, &out.TextSizes, rtRTF,
                        style)) {
    result = text;
    return;
  }
  QString open, close, t = text;
  RtfFontRun(out, open, close, p);
  RtfEscape(t);
  result = open + t + QLatin1Char('}');
}

void FontRunRtfLocal(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& spec,
                     const QString& text, const TRepColors& colors, const QStringList& fontNames,
                     qint32& newColor, QString& newFont, TTextSizes* textSizes, TRepType repType) {
  TCellProp p;
  QString style;
  newColor = clNoColor;
  newFont.clear();
  // Nothing is registered; indexes come from the caller's local colour and font tables.
  if (!ParseFontRunSpec(out, canvas, p, spec, false, nullptr, textSizes, repType, style)) {
    result = text;
    return;
  }
  int ci, fi;
  LocalIndexes(p, &colors, &fontNames, ci, fi, newColor, newFont);
  QString open, close, t = text;
  RtfFontRunIdx(open, close, p, ci, fi);
  RtfEscape(t);
  result = open + t + QLatin1Char('}');
}

void FontRunParts(TRepsOutput& out, ITextMetrics* canvas, const QString& spec, QString& open,
                  QString& close, bool doRegister, const TRepColors* colors,
                  const QStringList* fontNames, qint32& newColor, QString& newFont) {
  open.clear();
  close.clear();
  newColor = clNoColor;
  newFont.clear();
  TCellProp p;
  QString style;
  const TReportDocument& doc = out.Document();
  // Only markup-writing documents get font runs; otherwise open and close stay empty.
  if (!doc.WritesMarkup()) return;
  // Style-naming documents always register, so a style name exists. Colour and font tables are
  // passed only with doRegister.
  if (!ParseFontRunSpec(out, canvas, p, spec, doRegister || doc.NamesTextStyles(),
                        doRegister ? &out.RepColors : nullptr,
                        doRegister ? &out.TextSizes : nullptr, doc.Type(), style))
    return;
  if (doc.NamesTextStyles()) {
    OdsFontRun(open, close, style);
  } else if (doc.WritesControlWords()) {
    // RTF uses the output's tables when registering and the caller's local tables otherwise.
    if (doRegister) {
      RtfFontRun(out, open, close, p);
    } else {
      int ci, fi;
      LocalIndexes(p, colors, fontNames, ci, fi, newColor, newFont);
      RtfFontRunIdx(open, close, p, ci, fi);
    }
  } else {
    HtmlFontRun(open, close, p);
  }
}

qint32 SwapRedBlue(qint32 color) {
  const quint32 c = static_cast<quint32>(color);
  // 0x00112233 becomes 0x00332211; the highest byte is dropped.
  return static_cast<qint32>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// ---- Widths -------------------------------------------------------------------------------

namespace {

template <typename SkipFn, typename BreakFn>
qint32 WidestLine(const TTextSize& e, const QString& text, SkipFn skipLead, BreakFn findBreak) {
  // Positions are 1-based. Each line runs from pos to the end given by findBreak, with trailing
  // characters of code 32 or less trimmed. The widest line is clamped to INT_MAX.
  qint64 widest = 0;
  int pos = 1;
  const int n = text.size();
  while (pos <= n) {
    // skipLead steps over leading markup and fails when the text ends inside it.
    if (!skipLead(pos)) break;
    int next = 0;
    const int end = findBreak(pos, next);  // last character of the line
    int last = end;
    while (last >= pos && text[last - 1].unicode() <= 32) --last;
    if (last >= pos) widest = std::max(widest, e.TextWidth(text, pos, last));
    pos = next;
  }
  return static_cast<qint32>(std::min<qint64>(widest, INT_MAX));
}

}  // namespace

qint32 RtfTextWidth(const TTextSize& e, int rotation, const QString& text) {
  if (text.isEmpty()) return 0;
  static const QString par = QStringLiteral("\\par");
  // Rotated text is as wide as its lines are high: the number of \par marks plus one, times
  // LineHeight*20.
  if (rotation == 90 || rotation == -90) {
    int count = 0;
    for (int i = 0; i + 4 <= text.size(); ++i)
      if (QStringView(text).mid(i, 4) == par) ++count;
    return (count + 1) * e.LineHeight * 20;
  }
  const int n = text.size();
  auto skipLead = [&](int& pos) {
    // A leading control word is skipped: the backslash, its letters, digits and backslashes, and
    // one delimiter. An escaped backslash ("\\\\") is text and stops the skip.
    while (pos <= n && text[pos - 1] == QLatin1Char('\\') &&
           !(pos < n && text[pos] == QLatin1Char('\\'))) {
      ++pos;
      while (pos <= n) {
        const QChar c = text[pos - 1];
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() ||
            c == QLatin1Char('\\'))
          ++pos;
        else
          break;
      }
      ++pos;  // the delimiter
    }
    return pos <= n;
  };
  auto findBreak = [&](int pos, int& next) {
    const int at = text.indexOf(par, pos - 1);
    if (at < 0) {
      next = n + 1;
      return n;
    }
    // The line ends before \par, and the next starts after \par and one delimiter. In "ab\\par cd"
    // the line is "ab" and the next starts at "c", position 8.
    next = at + 1 + par.size() + 1;
    return at;
  };
  return WidestLine(
      e, text, [&](int& p) { return skipLead(p); }, findBreak);
}

qint32 HtmlTextWidth(const TTextSize& e, int rotation, const QString& text) {
  if (text.isEmpty()) return 0;
  static const QString br = QStringLiteral("<BR>");
  if (rotation == 90 || rotation == -90) {
    int count = 0;
    for (int i = 0; i + 4 <= text.size(); ++i)
      if (QStringView(text).mid(i, 4).compare(br, Qt::CaseInsensitive) == 0) ++count;
    return (count + 1) * e.LineHeight * 20;
  }
  const int n = text.size();
  auto skipLead = [&](int& pos) {
    // Leading tags are skipped to their ">", and a ">" inside a quoted attribute value does not
    // end the tag.
    while (pos <= n && text[pos - 1] == QLatin1Char('<')) {
      bool quoted = false;
      int k = pos;
      while (k < n && (quoted || text[k] != QLatin1Char('>'))) {
        if (text[k] == QLatin1Char('"')) quoted = !quoted;
        ++k;
      }
      pos = k + 2;
    }
    return pos <= n;
  };
  auto findBreak = [&](int pos, int& next) {
    const int at = text.indexOf(br, pos - 1, Qt::CaseInsensitive);
    if (at < 0) {
      next = n + 1;
      return n;
    }
    // The next line starts right after <BR>, which is matched case-insensitively.
    next = at + 1 + br.size();
    return at;
  };
  return WidestLine(
      e, text, [&](int& p) { return skipLead(p); }, findBreak);
}

// ---- Measures -----------------------------------------------------------------------------

namespace {

// Twips per unit of each physical unit.
double TwipsPer(TMeasUnit u) {
  switch (u) {
    case muTwip: return 1;
    case muPoint: return 20;
    // At 1440 twips an inch, a millimetre is about 56.69 twips.
    case muMM: return 1440 / 25.4;
    case muCM: return 14400 / 25.4;
    case muInch: return 1440;
    default: return 1;
  }
}

double FromTwips(double twips, TMeasUnit to) {
  switch (to) {
    case muTwip: return twips;
    case muPoint: return twips / 20;
    case muMM: return twips * 25.4 / 1440;
    case muCM: return twips * 2.54 / 1440;
    case muInch: return twips / 1440;
    default: return twips;
  }
}

void CheckCharWidth(int charWidth) {
  // Called before a char width multiplies or divides, so zero or negative widths raise a
  // conversion error.
  if (charWidth <= 0)
    throw EConvertError(QStringLiteral("Ширина символа должна быть положительной: ") +
                        QString::number(charWidth));
}

// Ordered as TMeasUnit, so a unit's value indexes its suffix.
const char* const kSuffixes[] = {"CH", "TW", "PT", "MM", "CM", "IN"};

}  // namespace

double ConvertMeasure(double value, TMeasUnit from, TMeasUnit to, int charWidth) {
  if (from == to) return value;
  // Characters go through twips. With charWidth 120, 2 characters are 240 twips, which is 12
  // points.
  if (from == muChar) {
    CheckCharWidth(charWidth);
    return FromTwips(value * charWidth, to);
  }
  if (to == muChar) {
    CheckCharWidth(charWidth);
    return value * TwipsPer(from) / charWidth;
  }
  if (from == muTwip) return FromTwips(value, to);
  return FromTwips(value * TwipsPer(from), to);
}

double ParseMeasure(const QString& text, TMeasUnit defaultUnit, TMeasUnit targetUnit,
                    int charWidth) {
  // A two-letter suffix, in any case, picks the unit and is cut off; otherwise defaultUnit
  // applies. "2.5cm" reads as centimetres, while "12" with muPoint reads as points.
  TMeasUnit unit = defaultUnit;
  QString number = text;
  if (text.size() >= 2) {
    const QString tail = text.right(2).toUpper();
    for (int u = 0; u < 6; ++u) {
      if (tail == QLatin1String(kSuffixes[u])) {
        unit = static_cast<TMeasUnit>(u);
        number.chop(2);
        break;
      }
    }
  }
  return ConvertMeasure(orvReps_Lib::StrToFloatDot(number), unit, targetUnit, charWidth);
}

void AddMeasure(QString& text, double value, TMeasUnit from, TMeasUnit to, int charWidth) {
  // The converted number is followed by the target unit's suffix, such as "IN" for inches.
  text += FloatToStrDot(ConvertMeasure(value, from, to, charWidth)) + QLatin1String(kSuffixes[to]);
}

void SetMeasureUnits(TRepsOutput& out) {
  out.InputUnit = muChar;
  // Keys are always read in characters, and output is in characters or twips as the document
  // wants.
  out.MeasUnit = out.Document().MeasuresInChars() ? muChar : muTwip;
}

QString GetVersionText() {
  // The number formats to "4.0101", and a dot is inserted before its last two digits, giving
  // "4.01.01".
  QString v = QString::number(4.0101, 'f', 4).replace(QLatin1Char(','), QLatin1Char('.'));
  v.insert(v.size() - 2, QLatin1Char('.'));
  return v;
}

// ---- Formulas -----------------------------------------------------------------------------

namespace {

QString ScriptText(const QString& text) {
  // Text that mentions RESULT anywhere, in any case, is taken as a script. Other text is wrapped,
  // so "A+1" becomes "Result := A+1;".
  if (text.contains(QLatin1String("RESULT"), Qt::CaseInsensitive)) return text + QLatin1Char(';');
  return QLatin1String("Result := ") + text + QLatin1Char(';');
}

IClsRoot& ClsRoot() {
  IClsRoot* root = orvcls::RootEnv().ClsRoot;
  if (!root) throw Exception(QStringLiteral("Нет реестра классов для формул"));
  return *root;
}

}  // namespace

std::unique_ptr<TCompileCode> CompileFormula(TRepsOutput& out, const QString& text,
                                             const QString& where) {
  QString t = text;
  // Escaped key text has its apostrophe and quote entities turned back before compiling.
  if (out.EscapedText)
    t.replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""));
  auto code = std::make_unique<TCompileCode>();
  code->Run = &out.Run;
  try {
    code->Code = ClsRoot().CompileFormula(nullptr, ScriptText(t));
  } catch (const ERepsAbort&) {
    throw;
  } catch (const Exception& e) {
    RaiseRepsError(out.Run, recErrInFormula,
                   {where.isEmpty() ? e.Message() : where + QStringLiteral(": ") + e.Message()},
                   false);
  }
  return code;
}

void CompileCondition(Variant& result, TRepsOutput& out, const QString& text) {
  try {
    // Compiled and run at once; the text is used as given, without entity unescaping.
    TCompileCode code;
    code.Run = &out.Run;
    code.Code = ClsRoot().CompileFormula(nullptr, ScriptText(text));
    code.Execute(result);
  } catch (const ERepsAbort&) {
    throw;
  } catch (const Exception& e) {
    RaiseRepsError(out.Run, recErrInFormula, {e.Message()}, false);
  }
}

// ---- Queries ------------------------------------------------------------------------------

std::unique_ptr<IRepQuery> NewRepQuery(TRepsOutput& out) {
  if (!out.QueryFactory) throw Exception(QStringLiteral("Нет фабрики наборов данных"));
  auto q = out.QueryFactory->Create(3);
  // A null query from the factory is returned as is, without setup.
  if (q) SetupRepQuery(out, *q);
  return q;
}

std::unique_ptr<IRepQuery> NewRepCommand(TRepsOutput& out, const QString& name) {
  if (!out.QueryFactory) throw Exception(QStringLiteral("Нет фабрики наборов данных"));
  auto q = out.QueryFactory->Create(1);
  if (q) {
    SetupRepQuery(out, *q);
    q->SetProcName(name);
  }
  return q;
}

void SetupRepQuery(TRepsOutput& out, IRepQuery& query) {
  // Every query starts inactive, without automatic calculated fields, under the list id "ORV" and
  // with the report timeout.
  query.SetActive(false);
  query.SetAutoCalcFields(false);
  query.SetListId(QStringLiteral("ORV"));
  query.SetTimeout(out.ReportTimeout);
}

// ---- Frames -------------------------------------------------------------------------------

void WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result, TRepType repType,
                    const QString& definition, const QString& text, TFormatCommands* cmds, int upTo,
                    TRepStyles& styles) {
  // Document types without a format writer get the text unchanged.
  if (const TFormatWriter* w = FormatWriter(repType))
    w->WriteFrameText(out, canvas, result, definition, text, cmds, upTo, styles);
  else
    result = text;
}

}  // namespace orvReps_CellWriters
