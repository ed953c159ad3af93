// Column setup: a column per field and per calculated field, each option taken from the
// newest key whose column list names the column, else its default.
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"
#include "reports/output/format_strings.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/output/styles.h"
#include "reports/run/keys_columns.h"
#include "reports/run/part_preparation.h"
#include "reports/run/pack_pass.h"
#include "reports/run/run.h"

#include <cmath>

namespace orvReps_MAINPrepare {

namespace {

// Codes of the column option keys, looked up once by Keys().
struct TKeyCodes {
  int Total, TotalLevel, NoTotal, Null, Replace, Float, Date, True, False, Width, AutoWidth,
      MinWidth, MaxWidth, Color, BgColor, Font, Size, Style, Rotate, Border, BorderColor,
      BorderStyle, Marg, AddWidth, MaxLines, ColsIf, Hide, NoVisible, Cols, ColsLevel, NoRed,
      MaskSpan, Align, Format, SkipNull;
};

const TKeyCodes& Keys() {
  // Built on the first call. The order of the K calls must follow the order of the fields, because
  // the struct is filled by aggregate initialisation.
  static const TKeyCodes k = [] {
    const auto K = [](const char* path) {
      return orvReps_KeyDefs::KeyByPath(QString::fromLatin1(path));
    };
    return TKeyCodes{
        K("TOTAL"),       K("TOTALLEVEL"),  K("NOTOTAL"),   K("NULL"),     K("REPLACE"),
        K("FLOAT"),       K("DATE"),        K("TRUE"),      K("FALSE"),    K("WIDTH"),
        K("AUTOWIDTH"),   K("MINWIDTH"),    K("MAXWIDTH"),  K("COLOR"),    K("BGCOLOR"),
        K("FONT"),        K("SIZE"),        K("STYLE"),     K("ROTATE"),   K("BORDER"),
        K("BORDERCOLOR"), K("BORDERSTYLE"), K("MARG"),      K("ADDWIDTH"), K("MAXLINES"),
        K("COLSIF"),      K("HIDE"),        K("NOVISIBLE"), K("COLS"),     K("COLSLEVEL"),
        K("NORED"),       K("MASKSPAN"),    K("ALIGN"),     K("FORMAT"),   K("SKIPNULL")};
  }();
  return k;
}

// The same area bits as the cell-format queries. A side bit is combined with an area bit to ask
// for one border side.
constexpr qint32 kHead = 1, kTotal = 2, kBody = 4;
constexpr qint32 kSideBits[4] = {8, 16, 32, 64};  // left, top, right, bottom

// Parses with "." as the decimal separator, whatever the current format settings.
double PointNumber(const QString& text) {
  TFormatSettings point = FormatSettings();
  point.DecimalSeparator = QLatin1Char('.');
  return StrToFloat(text.trimmed(), point);
}

// The lookups of one column.
class TColKeys {
 public:
  // Builds the key queries for one column from its alias and field name.
  TColKeys(TRF& rf, const TCol& c) : rf_(rf), alias_(c.Alias), name_(c.FieldName) {}
  TColumnKeyQuery Q(int key, qint32 required = kAnyBits, qint32 anyOf = kAnyBits,
                    int skip = 0) const {
    return TColumnKeyQuery{alias_, name_, key, skip, required, anyOf};
  }
  bool Value(int key, QString& v, qint32 required = kAnyBits, qint32 anyOf = kAnyBits) {
    return KeyValueForColumn(rf_, Q(key, required, anyOf), v);
  }
  bool Listed(int key) { return KeyListedColumn(rf_, Q(key)); }
  // These are the flags of the last key lookup, so they must be read right after the Value call
  // they belong to.
  qint32 Flags() const { return rf_.Prep.FoundKeyFlags; }

 private:
  TRF& rf_;
  QString alias_, name_;
};

// Parses a measure in the default unit and converts it to the target unit, using the output's
// character width. The result is truncated to an int.
int Measure(const TRepsOutput& out, const QString& text, TMeasUnit defaultUnit, TMeasUnit target) {
  return static_cast<int>(
      orvReps_CellWriters::ParseMeasure(text.trimmed(), defaultUnit, target, out.CharWidth));
}

// Only calculated columns (DataIndex -1) are looked up as numbering columns.
const TRunCalcFields::TNumberingCol* NumberingOf(const TRunCalcFields& calc, const TCol& c) {
  return c.DataIndex == -1 ? calc.NumberingOf(c.FieldName) : nullptr;
}

// Numeric columns that are not numbering columns default to a sum unless NOTOTAL lists them. A
// TOTAL argument replaces that default with its catalogue index, and an unknown word gives no
// total. Kinds from sum to average-not-zero are then dropped for columns that are not numeric.
void SetupTotals(TRF& rf, TCol& c, TColKeys& k, bool numbering) {
  const TReportPart& p = *rf.CurPart;
  c.TotalKind = ttNone;
  c.TotalLevel = -1;
  if (!p.ColKeys.TotalsWanted) return;
  if (c.IsNumeric && !numbering && !k.Listed(Keys().NoTotal)) c.TotalKind = ttSum;
  QString v;
  if (PreparedArgForColumn(rf.Prep, k.Q(Keys().Total), v) >= 0) {
    const int kind = orvReps_KeyDefs::ArgCodeIndex(Keys().Total, 1, v);
    c.TotalKind = kind >= 0 ? static_cast<TTtlType>(kind) : ttNone;
  }
  if (!c.IsNumeric && c.TotalKind >= ttSum && c.TotalKind <= ttAverageNotZero) c.TotalKind = ttNone;
  if (PreparedArgForColumn(rf.Prep, k.Q(Keys().TotalLevel), v) >= 0)
    c.TotalLevel = StrToIntDef(v.trimmed(), -1);
}

// The NULL key uses its own set of bits: float 2, integer 4, boolean 8, date 16, any other type 1.
qint32 NullTypeBit(int valueType) {
  switch (valueType) {
    case 6: return 2;
    case 3: return 4;
    case 5: return 8;
    case 11: return 16;
    default: return 1;
  }
}

void SetupTexts(TRF& rf, TCol& c, TColKeys& k) {
  QString v;
  c.NullText = k.Value(Keys().Null, v, NullTypeBit(c.ValueType)) ? v : QStringLiteral("Null");
  c.Replacements.clear();
  // Each REPLACE key that names the column is taken in turn. Its items at +2 and +3 are the value
  // to replace and the text to show. The value is converted to the column's type, so an integer
  // column gets an int64.
  for (int skip = 0;; ++skip) {
    const int i = FindKeyForColumn(rf, k.Q(Keys().Replace, kAnyBits, kAnyBits, skip));
    if (i < 0) break;
    const int item = rf.Pars->KeyHistory[i].ItemIndex;
    c.Replacements.emplace_back(
        TextToValue(rf.FormatArg(rf.Pars->GetItemText(item + 2)), c.ValueType),
        rf.FormatArg(rf.Pars->GetItemText(item + 3)));
  }
  c.NumberFormat.clear();
  // Only float and date columns get a display pattern; the others keep it empty.
  if (c.ValueType == 6 && k.Value(Keys().Float, v)) c.NumberFormat = v;
  if (c.ValueType == 11 && k.Value(Keys().Date, v)) c.NumberFormat = v;
  c.TrueText = k.Value(Keys().True, v) ? v : QStringLiteral("True");
  c.FalseText = k.Value(Keys().False, v) ? v : QStringLiteral("False");
}

void SetupWidths(TRF& rf, TCol& c, TColKeys& k) {
  TRepsOutput& out = rf.Out();
  QString v;
  c.Width = -1;
  // A trailing "%" is dropped before measuring, so "50%" measures as 50. A width of -1 means none
  // was set.
  if (k.Value(Keys().Width, v)) {
    v = v.trimmed();
    if (v.endsWith(QLatin1Char('%'))) v.chop(1);
    c.Width = Measure(rf.Out(), v, out.InputUnit, out.MeasUnit);
  }
  c.AutoWidth = false;
  c.AutoWidthPercent = 100;
  c.AutoWidthHead = c.AutoWidthTotal = true;
  c.AutoMaskSpan = false;
  // AUTOWIDTH applies only without an explicit width. Its flags turn head (1), total (2) and mask
  // span (4) on, and its value is the percentage.
  if (c.Width == -1 && k.Value(Keys().AutoWidth, v)) {
    TReportPart& p = *rf.CurPart;
    const qint32 f = k.Flags();
    c.AutoWidth = true;
    p.ColKeys.AutoWidthUsed = true;
    c.AutoWidthPercent = PointNumber(v);
    c.AutoWidthHead = (f & 1) != 0;
    c.AutoWidthTotal = (f & 2) != 0;
    c.AutoMaskSpan = (f & 4) != 0;
    if (c.AutoMaskSpan) p.ColKeys.MaskSpanUsed = true;
  }
  // A missing minimum or maximum width gives -1.
  c.MinWidth = k.Value(Keys().MinWidth, v) ? Measure(rf.Out(), v, out.InputUnit, out.MeasUnit) : -1;
  c.MaxWidth = k.Value(Keys().MaxWidth, v) ? Measure(rf.Out(), v, out.InputUnit, out.MeasUnit) : -1;
}

// Colours, fonts, borders and margins of the three areas.
void SetupCellProps(TRF& rf, TCol& c, TColKeys& k) {
  TRepsOutput& out = rf.Out();
  const TKeyCodes& K = Keys();
  // Every area is reset to default properties first. SetupCellFormats, SetupAlignment and the
  // style registration in SetupOptions therefore have to run after this.
  const std::pair<TCellProp*, qint32> areas[3] = {
      {&c.BodyProps, kBody}, {&c.HeadProps, kHead}, {&c.TotalProps, kTotal}};
  for (const auto& [props, bit] : areas) {
    TCellProp& p = *props;
    p = TCellProp();
    QString v;
    p.Color = k.Value(K.Color, v, bit) ? orvReps_Values::ColorByName(v) : clNoColor;
    p.BgColor = k.Value(K.BgColor, v, bit) ? orvReps_Values::ColorByName(v) : clNoColor;
    p.FontName = k.Value(K.Font, v, bit) ? v : out.DefFontName;
    // The font size is stored doubled and rounded, so "10.5" becomes 21.
    p.FontSize = k.Value(K.Size, v, bit) ? static_cast<qint32>(std::nearbyint(PointNumber(v) * 2))
                                         : out.DefFontSize;
    if (k.Value(K.Style, v, bit))
      orvReps_Styles::SetFontStyleText(p, v);
    else
      orvReps_Styles::SetFontStyleBits(p, out.DefFontStyle);
    if (k.Value(K.Rotate, v, bit)) p.Rotation = static_cast<qint16>(StrToIntDef(v.trimmed(), 0));
    // Looked up after the font name, size and style are final, because the entry depends on all
    // three.
    p.TextSize = &out.TextSizes.FindOrAdd(out.Canvas.get(), p.FontName, p.FontSize, p.FontStyle,
                                          false, false);
    // Each side asks for the area bit together with its side bit. Border widths and margins are
    // given in points and stored in twips clamped to int16, so "1" becomes 20. When the key is
    // missing they default to 10.
    for (int side = 0; side < 4; ++side) {
      const qint32 req = bit | kSideBits[side];
      p.BorderWidths[side] =
          k.Value(K.Border, v, req) ? ClampToInt16(Measure(rf.Out(), v, muPoint, muTwip)) : 10;
      p.BorderColors[side] =
          k.Value(K.BorderColor, v, req) ? orvReps_Values::ColorByName(v) : clNoColor;
      p.BorderStyles[side] =
          k.Value(K.BorderStyle, v, req) ? orvReps_Values::BorderStyleByName(v) : 0;
      p.Margins[side] =
          k.Value(K.Marg, v, req) ? ClampToInt16(Measure(rf.Out(), v, muPoint, muTwip)) : 10;
    }
  }
}

void SetupVisibility(TRF& rf, TCol& c, TColKeys& k) {
  const TKeyCodes& K = Keys();
  // Either HIDE or NOVISIBLE hides the column.
  c.Visible = !k.Listed(K.Hide);
  if (c.Visible) c.Visible = !k.Listed(K.NoVisible);
  c.Hidden = false;
  QString v;
  if (k.Value(K.Cols, v)) {
    const qint32 kind = orvReps_Groups::ResolveHideType(orvReps_Values::HideKindByName(v.trimmed()),
                                                        rf.Out().Document().HidesRows());
    // No resolved kind leaves visibility as it is. Hide keeps the column visible but marks it
    // hidden, show makes it visible, and any other kind makes it invisible.
    if (kind != rhtNone) {
      c.Visible = kind == rhtHide || kind == rhtShow;
      c.Hidden = kind == rhtHide;
    }
  }
  c.OutlineLevel = k.Value(K.ColsLevel, v) ? StrToIntDef(v.trimmed(), -1) : -1;
  c.SavedOutlineLevel = c.OutlineLevel;
}

void SetupColsIf(TRF& rf, TCol& c, TColKeys& k) {
  c.ColsIfCond = c.ColsIfAction = 0;
  c.ColsIfLevel = -1;
  QString cond, action;
  if (PreparedArgForColumn(rf.Prep, k.Q(Keys().ColsIf), cond, &action) < 0) return;
  // The catalogue lists AllNotExist second; the rule codes are None, AllNull, AllZero,
  // AllNotExist.
  static const qint32 kCondByCatalogue[4] = {0, 3, 1, 2};
  const int condIndex = orvReps_KeyDefs::ArgCodeIndex(Keys().ColsIf, 1, cond);
  // A condition index outside 0–3 gives no condition. An unknown action word becomes 0 before it
  // is resolved.
  c.ColsIfCond = condIndex >= 0 && condIndex < 4 ? kCondByCatalogue[condIndex] : 0;
  c.ColsIfAction = orvReps_Groups::ResolveHideType(
      qMax<int>(0, orvReps_KeyDefs::ArgCodeIndex(Keys().ColsIf, 2, action)),
      rf.Out().Document().HidesRows());
  // The level comes from the flags of the COLSIF lookup just made.
  c.ColsIfLevel = rf.Prep.FoundKeyFlags;
  if (c.ColsIfCond != 0 && (c.ColsIfAction != 0 || c.ColsIfLevel >= 0)) {
    rf.CurPart->ColKeys.ColsIfUsed = true;
    // A column without a total gets a hidden calculated total. SetupOptions therefore has to call
    // this after SetupTotals, or the total would be reset.
    if (c.TotalKind == ttNone) c.TotalKind = ttCalcNotShow;
  }
}

void SetupAlignment(TCol& c, TColKeys& k, const TRunCalcFields::TNumberingCol* numbering) {
  // The defaults per area are: head 3 and 2; body takes the numbering column's non-zero alignment,
  // else 4 for numbers or 2; total 4 for numbers or 2, with vertical 2.
  const std::tuple<TCellProp*, qint32, qint32, qint32> areas[3] = {
      {&c.HeadProps, kHead, 3, 2},
      {&c.BodyProps, kBody,
       numbering && numbering->HAlign ? numbering->HAlign : (c.IsNumeric ? 4 : 2),
       numbering && numbering->VAlign ? numbering->VAlign : 2},
      {&c.TotalProps, kTotal, c.IsNumeric ? 4 : 2, 2}};
  for (const auto& [props, bit, h, v] : areas) {
    QString unused;
    props->HAlign = h;
    if (k.Value(Keys().Align, unused, bit, 8 | 32 | 128)) {
      const qint32 f = k.Flags();
      // A horizontal ALIGN flag of 8 gives 2 and 128 gives 3. Anything else found by the query,
      // which can only be 32, gives 4.
      props->HAlign = (f & 8) ? 2 : (f & 128) ? 3 : 4;
    }
    props->VAlign = v;
    if (k.Value(Keys().Align, unused, bit, 16 | 64 | 256)) {
      const qint32 f = k.Flags();
      // In the same way, vertical flag 16 gives 2, 256 gives 3, and otherwise 4.
      props->VAlign = (f & 16) ? 2 : (f & 256) ? 3 : 4;
    }
  }
}

std::shared_ptr<TFormatCommands> CompileColumnFormat(TRepsOutput& out, const QString& text) {
  return std::shared_ptr<TFormatCommands>(orvReps_FormatString::CompileFormatString(
      text, out, out.IsMarkupType(), false, false, false, out.Document().WritesUtf8()));
}

// The order matters. Totals come before COLSIF, which may change the total kind. Cell properties
// come before alignment and cell formats, because they reset the areas. The cell styles are
// registered last, once the properties are final.
void SetupOptions(TRF& rf, TCol& c) {
  TReportPart& p = *rf.CurPart;
  TRepsOutput& out = rf.Out();
  const TKeyCodes& K = Keys();
  TColKeys k(rf, c);
  const TRunCalcFields::TNumberingCol* numbering = NumberingOf(rf.Calc, c);
  c.IsNumbering = numbering != nullptr;
  SetupTotals(rf, c, k, numbering != nullptr);
  SetupTexts(rf, c, k);
  c.Totals.clear();
  c.SavedTotal = TTtlSum{};
  SetupWidths(rf, c, k);
  SetupCellProps(rf, c, k);
  QString v;
  c.AddWidth = 0;
  if (k.Value(K.AddWidth, v)) c.AddWidth = Measure(rf.Out(), v, out.InputUnit, out.MeasUnit);
  c.MaxLines = k.Value(K.MaxLines, v) ? StrToInt(v.trimmed()) : -1;
  SetupColsIf(rf, c, k);
  SetupVisibility(rf, c, k);
  c.SavedVisible = c.Visible;
  c.SavedHidden = c.Hidden;
  c.RedNegatives = c.IsNumeric && !k.Listed(K.NoRed);
  c.MaskSpan = k.Value(K.MaskSpan, v) ? StrToInt(v.trimmed()) : 1;
  c.CurMaskSpan = c.MaskSpan;
  c.Kind = 0;  // no cross-tab link
  // 32000 is the value used when the part has no more-lines rule. FindFor asks with 1 for the side
  // rule and with 0 for the vertical one.
  c.MoreLinesSide = c.MoreLinesVert = 32000;
  c.MoreLinesLeft.clear();
  c.MoreLinesRight.clear();
  c.MoreLinesTop.clear();
  c.MoreLinesBottom.clear();
  if (const TIfMoreLine* r = p.IfMoreLines.FindFor(1, c.Alias, c.FieldName)) {
    c.MoreLinesSide = r->Count;
    c.MoreLinesLeft = r->Text1;
    c.MoreLinesRight = r->Text2;
  }
  if (const TIfMoreLine* r = p.IfMoreLines.FindFor(0, c.Alias, c.FieldName)) {
    c.MoreLinesVert = r->Count;
    c.MoreLinesTop = r->Text1;
    c.MoreLinesBottom = r->Text2;
  }
  SetupAlignment(c, k, numbering);
  c.BodyFormat.reset();
  c.TotalFormat.reset();
  // Body and total formats are compiled separately. A total format also flags the part.
  if (k.Value(K.Format, v, kBody)) c.BodyFormat = CompileColumnFormat(rf.Out(), v);
  if (k.Value(K.Format, v, kTotal)) {
    c.TotalFormat = CompileColumnFormat(rf.Out(), v);
    p.ColKeys.TotalFormatUsed = true;
  }
  SetupCellFormats(rf, c);
  c.SkipNull = k.Listed(K.SkipNull);
  if (c.SkipNull) p.ColKeys.SkipNullUsed = true;
  c.RowSpan = TColRowSpan{};
  orvReps_Packs::BindPackToCol(rf.Cursors.PackDefs, p.Packs, c);
  out.Styles.FindOrAddCellStyle(c.HeadProps, QStringLiteral("r"));
  out.Styles.FindOrAddCellStyle(c.TotalProps, QStringLiteral("r"));
}

int CharsToUnit(const TRepsOutput& out, int chars) {
  if (out.MeasUnit == muChar) return chars;
  return static_cast<int>(
      orvReps_CellWriters::ConvertMeasure(chars, muChar, out.MeasUnit, out.CharWidth));
}

}  // namespace

// These codes drive CellTypeBit, NullTypeBit, TextToValue and ValueText: 3 integer, 6 float, 5
// boolean, 11 date or time, 12 variant, 1 anything else.
int ValueTypeOf(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return 3;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return 6;
    case ftBoolean: return 5;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return 11;
    case ftVariant: return 12;
    default: return 1;
  }
}

// Date columns and the other types keep the text as a string.
Variant TextToValue(const QString& text, int valueType) {
  switch (valueType) {
    case 3: return Variant(StrToInt64(text.trimmed()));
    case 6: return Variant(PointNumber(text));
    case 5: return Variant(orvReps_Values::IsTrueWord(text.trimmed()));
    default: return Variant(text);
  }
}

QString ValueText(const TCol& col, const Variant& v, const QString& pattern,
                  const TFormatSettings& settings) {
  // Null and empty values give an empty string, not the column's NullText.
  if (v.IsNull() || v.IsEmpty()) return {};
  switch (col.ValueType) {
    case 3: {
      // Strings are passed through unchanged for integer, float and date columns.
      if (v.IsString()) return v.ToString();
      QString text;
      orvReps_CharCopy::SetIntegerText(text, v.ToInt64());
      return text;
    }
    case 6:
      if (v.IsString()) return v.ToString();
      if (!pattern.isEmpty()) return FormatFloat(pattern, v.ToDouble(), settings);
      return FloatToStr(v.ToDouble(), settings);
    case 5: {
      bool on = false;
      // Booleans accept a boolean, a true word, or any non-zero number.
      if (v.VType() == varBoolean)
        on = v.ToBool();
      else if (v.IsString())
        on = orvReps_Values::IsTrueWord(v.ToString().trimmed());
      else if (v.IsNumeric())
        on = v.ToDouble() != 0;
      return on ? col.TrueText : col.FalseText;
    }
    case 11:
      if (v.IsString()) return v.ToString();
      if (!pattern.isEmpty()) return FormatDateTime(pattern, v.ToDouble());
      return DateToStr(v.ToDouble());
    default: return v.ToString();
  }
}

void SetupColumns(TRF& rf, int dataIndex, TRepsData* data, bool& anyTotal) {
  TReportPart& p = *rf.CurPart;
  // A negative data index means the calculated fields; otherwise the fields of data are used.
  const bool calc = dataIndex < 0;
  const int count = calc ? static_cast<int>(rf.Calc.Fields.size()) : data->Fields.Count();
  for (int i = 0; i < count; ++i) {
    TCol& c = p.Cols.Add();
    // Data index 0 gives the alias "A" and 1 gives "B". Calculated columns (-1) get "@".
    c.Alias = QChar(char16_t(65 + dataIndex));
    c.DataIndex = dataIndex;
    c.FieldIndex = i;
    if (calc) {
      const TRunCalcFields::TFieldDef& def = rf.Calc.Fields[i];
      c.DataField = nullptr;
      c.FieldName = def.Name;
      c.ValueType = ValueTypeOf(def.Type);
      c.DefaultWidth = CharsToUnit(rf.Out(), static_cast<int>(def.Name.size()));
      c.CalcKind = def.Stage;
      c.CalcOrder = i;
      // A formula starting with "CONST:" in any case becomes a typed constant with kind 6, and is
      // not compiled.
      if (def.Formula.left(6).compare(QLatin1String("CONST:"), Qt::CaseInsensitive) == 0) {
        c.ConstValue = TextToValue(def.Formula.mid(6), c.ValueType);
        c.CalcKind = 6;
      } else {
        c.Formula = std::shared_ptr<TCompileCode>(
            orvReps_CellWriters::CompileFormula(rf.Out(), def.Formula));
      }
      p.CalcCols.Add(&c);
    } else {
      TRepsField& f = data->Fields.Item(i);
      c.DataField = &f;
      c.FieldName = f.Name;
      c.ValueType = ValueTypeOf(f.DataType);
      // For example, a display width of 0 and the name "Amount" give max(10, 6) = 10 characters,
      // which are then converted to the output's unit.
      c.DefaultWidth =
          CharsToUnit(rf.Out(), qMax<int>(f.DisplayWidth > 0 ? f.DisplayWidth : 10, f.Name.size()));
    }
    c.DisplayName = c.FieldName;
    // Must be set before SetupOptions, which uses it for totals, alignment, red negatives and
    // wrap.
    c.IsNumeric = c.ValueType == 3 || c.ValueType == 6;
    SetupOptions(rf, c);
    // Only ever set to true here, so the caller supplies the starting value.
    if (c.TotalKind != ttNone) anyTotal = true;
  }
}

}  // namespace orvReps_MAINPrepare
