/*
 * Keeps the style lists the report writers emit, measures font character widths, compares and
 * merges cell property records, and parses FRAME definitions into temporary style lists. Cell
 * styles are found by equality of property records: FindCellStyle checks a small memo of recently
 * seen record addresses, then a hash index, and adds a new auto-named style when nothing matches.
 * Each font entry measures its 256 Cp1251 characters once, in twentieths; other characters are
 * measured on first use and cached. Frame definitions, CSS rules or ODS elements, are parsed into
 * a temporary list and given fresh "f" names; RenameClassRefs and RenameValueRefs then rewrite
 * references in text to those names.
 */
#include "reports/output/styles.h"

#include "platform/rtl/codepage.h"
#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_writer.h"
#include "reports/output/output_state.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The CSS, ODS and RTF words for one border style code; kBorderWords is indexed by that code, and
// codes 0 and 1 give the same words.
struct BorderWords {
  const char* Css;
  const char* Ods;
  const char* Rtf;
};
constexpr BorderWords kBorderWords[20] = {
    {"solid ", "solid", "s"},
    {"solid ", "solid", "s"},
    {"hairline ", "dotted", "dot"},
    {"dotted ", "dashed", "dash"},
    {"dot-dot-dash ", "dash-dot-dot", "dashdd"},
    {"dot-dash ", "dash-dot", "dashd"},
    {"dashed ", "fine-dashed", "dashsm"},
    {"dot-dash-slanted ", "double-thin", "dashdotstr"},
    {"double ", "double-thin", "db"},
    {"dotted ", "dotted", "wavy"},
    {"dashed ", "double-thin", "wavydb"},
    {"double ", "double-thin", "triple"},
    {"double ", "double-thin", "tnthsg"},
    {"double ", "double-thin", "thtnsg"},
    {"double ", "double-thin", "tnthtnsg"},
    {"double ", "double-thin", "tnthlg"},
    {"double ", "double-thin", "thtnlg"},
    {"double ", "double-thin", "tnthtnlg"},
    {"double ", "double-thin", "emboss"},
    {"double ", "double-thin", "engrave"},
};

// Codes outside 0..19 fall back to entry 0, so a lookup never reads past the table.
const BorderWords& Words(int code) { return kBorderWords[code >= 0 && code < 20 ? code : 0]; }

// Unsigned upper-case hex, used to build style names; for example 26 gives "1A", so an auto style
// becomes "r1A" and a frame style "f1A".
QString HexUpper(int n) { return QString::number(static_cast<uint>(n), 16).toUpper(); }

// Swaps alignment codes 2 and 4 and leaves every other code unchanged: 2 gives 4, 3 gives 3, 0
// gives 0.
int Mirror(int align) { return align == 2 ? 4 : align == 4 ? 2 : align; }

}  // namespace

// ---- Style lists ------------------------------------------------------------------------

TRepStyle& TRepStyles::Append(qint32 kind, const QString& name, const QString& definition,
                              bool isClass) {
  // Kind 2 is an auto cell style whose Props keep the not-given defaults; kinds 0 and 1 get the
  // zeroed record below.
  auto s = std::make_unique<TRepStyle>();
  s->Kind = kind;
  s->Name = name;
  s->Definition = definition;
  s->IsClass = isClass;
  if (kind != 2) {
    // Named and frame styles carry a zeroed record, not the not-given one.
    s->Props.Color = s->Props.BgColor = s->Props.FontSize = 0;
    s->Props.BorderColors.fill(0);
    s->Props.BorderWidths.fill(0);
    s->Props.Margins.fill(0);
    s->Props.Rotation = 0;
    s->Props.SplitLimit = 0;
  }
  // items_ holds unique pointers, so the returned reference stays valid when later appends grow
  // the list; only erasing the item ends it.
  items_.push_back(std::move(s));
  return *items_.back();
}

// Scans the styles of every kind for equal properties. On a miss the name uses the count before
// appending: with 26 styles and prefix "r" it is "r1A". Only styles added here are entered in
// autoIndex_, under their hash and list position.
TRepStyle& TRepStyles::FindOrAddCellStyle(const TCellProp& props, const QString& prefix) {
  for (const auto& s : items_)
    if (orvReps_Styles::SameCellProp(s->Props, props)) return *s;
  const QString name = prefix + HexUpper(Count());
  TRepStyle& s = Append(2, name, QString(), true);
  s.Props = props;
  autoIndex_.insert(orvReps_Styles::CellPropHash(props), Count() - 1);
  return s;
}

TRepStyle& TRepStyles::FindCellStyle(const TCellProp& props) {
  // Rows look up the same few property records again and again: a record seen lately needs
  // no hash, only a check that it still equals the style it found.
  for (const TStyleMemo& m : memo_)
    if (m.Props == &props && orvReps_Styles::SameCellProp(items_[m.Index]->Props, props))
      return *items_[m.Index];
  // On a memo miss the hash index resolves the style. Its position is then found by pointer,
  // because FindCellStyleByHash returns a reference, not an index.
  TRepStyle& found = FindCellStyleByHash(props);
  const auto at =
      std::find_if(items_.begin(), items_.end(), [&](const auto& s) { return s.get() == &found; });
  // The memo is a ring: memoNext_ modulo its size overwrites the slots in turn, oldest first.
  // Entries store a position, so anything that erases items must reset the memo.
  memo_[memoNext_++ % memo_.size()] = {&props, int(at - items_.begin())};
  return found;
}

// Walks every index entry stored under this hash. Among those whose properties really equal props,
// the lowest position wins, so the earliest matching style is returned whatever order the
// multi-hash yields. On no match FindOrAddCellStyle scans the whole list again and adds an "r"
// style.
TRepStyle& TRepStyles::FindCellStyleByHash(const TCellProp& props) {
  const size_t h = orvReps_Styles::CellPropHash(props);
  int first = -1;
  for (auto it = autoIndex_.constFind(h); it != autoIndex_.cend() && it.key() == h; ++it) {
    if ((first < 0 || it.value() < first) &&
        orvReps_Styles::SameCellProp(items_[it.value()]->Props, props))
      first = it.value();
  }
  if (first >= 0) return *items_[first];
  return FindOrAddCellStyle(props, QStringLiteral("r"));
}

TRepStyle& TRepStyles::AddStyle(const QString& name, const QString& definition, bool isClass) {
  return Append(0, name, definition, isClass);
}

TRepStyle& TRepStyles::AddFrameStyle(const QString& name, const QString& definition, bool isClass) {
  return Append(1, name, definition, isClass);
}

// Exact, case-sensitive name match; the first match wins; -1 when no style has the name.
int TRepStyles::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i]->Name == name) return i;
  return -1;
}

// Both sides lose their style:name and style:apply-style-name attributes before comparing, so two
// ODS elements that differ only in those names match. Returns an empty string when none does.
QString TRepStyles::FindNameByText(const QString& definition) const {
  QString wanted = definition;
  orvReps_Styles::StripStyleNameAttrs(wanted);
  for (const auto& s : items_) {
    QString d = s->Definition;
    orvReps_Styles::StripStyleNameAttrs(d);
    if (d == wanted) return s->Name;
  }
  return QString();
}

// Erases every style except kind 1, walking backwards so each erase leaves the unvisited positions
// in place. The hash index and memo hold positions that the erase shifts, so both are reset.
void TRepStyles::KeepFrameStyles() {
  for (int i = Count() - 1; i >= 0; --i)
    if (items_[i]->Kind != 1) items_.erase(items_.begin() + i);
  autoIndex_.clear();
  memo_ = {};
}

void TRepStyles::Clear() {
  items_.clear();
  autoIndex_.clear();
  memo_ = {};
}

// ---- Font metrics -----------------------------------------------------------------------

qint32 TTextSize::Width(QChar c) const {
  // Characters with a Cp1251 code use the table filled by Measure. Others are measured on the
  // canvas once and cached in extra_; a name-only entry, or one with no canvas, gives 0.
  const int code = CharCode(c, TCodePage::Cp1251);
  if (code >= 0) return CharWidths[code];
  if (NameOnly || !canvas_) return 0;
  auto it = extra_.constFind(c.unicode());
  if (it != extra_.cend()) return it.value();
  const TMetricsFont saved = canvas_->Font;
  // Same scale as Measure: the canvas gets half of Font.Size, and the width is stored times 20.
  // The previous canvas font is put back afterwards.
  canvas_->Font = {Font.Name, Font.Size / 2, Font.Style};
  int w = 0;
  // A failed measurement counts as width 0, and that 0 is cached like any other width.
  if (!(useInteger_ ? canvas_->CharWidth(c, w) : canvas_->CharWidthFloat(c, w))) w = 0;
  canvas_->Font = saved;
  extra_.insert(c.unicode(), w * 20);
  return w * 20;
}

// Positions are one-based and inclusive, clamped to 1..size: from 0 to 10 on "abc" sums characters
// 1 to 3; from greater than to gives 0.
qint64 TTextSize::TextWidth(const QString& text, int from, int to) const {
  qint64 sum = 0;
  for (int i = std::max(from, 1); i <= std::min(to, static_cast<int>(text.size())); ++i)
    sum += Width(text[i - 1]);
  return sum;
}

TTextSizes::TTextSizes(ITextMetrics* canvas) {
  int w = -1;
  // Integer measuring is used only when a canvas exists and the integer width of 'A' succeeds and
  // is not negative; otherwise entries fall back to float measuring.
  CanMeasure = canvas && canvas->CharWidth(QLatin1Char('A'), w) && w >= 0;
}

TTextSize& TTextSizes::FindOrAdd(ITextMetrics* canvas, const QString& name, int size, int style,
                                 bool nameOnly, bool atFront) {
  // BeforeFirst runs once, before the first entry is added. std::exchange clears it before the
  // call, so it cannot run again even if the call adds nothing.
  if (items_.empty() && BeforeFirst) std::exchange(BeforeFirst, nullptr)(*this, canvas);
  bool sameName = false;
  for (size_t i = 0; i < items_.size(); ++i) {
    TTextSize& e = *items_[i];
    if (e.Font.Name != name) continue;
    sameName = true;
    // A name-only request matches any name-only entry with that name; a measured request also
    // needs the same size and style.
    if (e.NameOnly == nameOnly && (nameOnly || (e.Font.Size == size && e.Font.Style == style))) {
      // Moving to the front moves only the unique pointer, so e still refers to the same entry.
      // The move renumbers fonts, because font numbers are positions.
      if (atFront && i > 0) {
        auto keep = std::move(items_[i]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        items_.insert(items_.begin(), std::move(keep));
      }
      return e;
    }
  }
  auto e = std::make_unique<TTextSize>();
  e->Font = {name, size, style};
  e->NameOnly = nameOnly;
  // A measured entry whose name is already listed is marked Duplicate. FontNumber, FontNumberText
  // and WriteRtfFontTable skip duplicates, so each name is counted once.
  e->Duplicate = sameName && !nameOnly;
  if (!nameOnly) Measure(canvas, *e);
  TTextSize& ref = *e;
  if (atFront)
    items_.insert(items_.begin(), std::move(e));
  else
    items_.push_back(std::move(e));
  return ref;
}

// Fills all 256 Cp1251 widths at half of Font.Size, times 20: a reported width of 7 is stored as
// 140. LineHeight comes from "A", and the canvas font is restored afterwards. With no canvas the
// entry keeps no canvas_, so Width returns 0 for characters outside the table.
void TTextSizes::Measure(ITextMetrics* canvas, TTextSize& entry) const {
  if (!canvas) return;
  entry.canvas_ = canvas;
  entry.useInteger_ = CanMeasure;
  const TMetricsFont saved = canvas->Font;
  canvas->Font = {entry.Font.Name, entry.Font.Size / 2, entry.Font.Style};
  for (int code = 0; code < 256; ++code) {
    const QChar c = CodePageChar(TCodePage::Cp1251, static_cast<uchar>(code));
    int w = 0;
    if (!(CanMeasure ? canvas->CharWidth(c, w) : canvas->CharWidthFloat(c, w))) w = 0;
    entry.CharWidths[code] = w * 20;
  }
  entry.LineHeight = canvas->TextHeight(QStringLiteral("A"));
  canvas->Font = saved;
}

// The number is the position among non-duplicate entries of the first one with this name. An
// unknown name also gives 0, the same as the first font; FontNumberText returns an empty string
// instead.
int TTextSizes::FontNumber(const TTextSize& entry) const {
  int count = 0;
  for (const auto& e : items_) {
    if (e->Duplicate) continue;
    if (e->Font.Name == entry.Font.Name) return count;
    ++count;
  }
  return 0;
}

QString TTextSizes::FontNumberText(const QString& name) const {
  int count = 0;
  for (const auto& e : items_) {
    if (e->Duplicate) continue;
    if (e->Font.Name == name) return QString::number(count);
    ++count;
  }
  return QString();
}

// Numbers fonts exactly as FontNumber does: entries A, A (duplicate), B write "\f0 A;\f1 B;"
// inside the fonttbl group.
void TTextSizes::WriteRtfFontTable(QString& text) const {
  text += QLatin1String("{\\fonttbl");
  int n = 0;
  for (const auto& e : items_) {
    if (e->Duplicate) continue;
    text += QLatin1String("\\f") + QString::number(n++) + QLatin1Char(' ') +
            orvReps_CellWriters::RtfFontName(e->Font.Name) + QLatin1Char(';');
  }
  text += QLatin1Char('}');
}

namespace orvReps_Styles {

const char* CssBorderStyleWord(int code) { return Words(code).Css; }
const char* OdsBorderStyleWord(int code) { return Words(code).Ods; }
const char* RtfBorderStyleWord(int code) { return Words(code).Rtf; }

// Red and blue are swapped first, then the value is written as at least six upper-case hex digits:
// a swapped value of 255 gives "#0000FF".
QString HexColor(qint32 color) {
  return QLatin1Char('#') + QStringLiteral("%1")
                                .arg(static_cast<uint>(orvReps_CellWriters::SwapRedBlue(color)), 6,
                                     16, QLatin1Char('0'))
                                .toUpper();
}

// ---- Properties ---------------------------------------------------------------------------

namespace {

// Word by word: fixed-size copies into words are plain loads, no library call.
template <typename T, size_t N>
bool SameSides(const std::array<T, N>& a, const std::array<T, N>& b) {
  // Arrays must fill whole 8-byte words, so no tail loop is needed; four 32-bit values make two
  // word comparisons. The bytes are compared bitwise.
  static_assert(sizeof(a) % sizeof(quint64) == 0, "sides fill whole words");
  const char* pa = reinterpret_cast<const char*>(a.data());
  const char* pb = reinterpret_cast<const char*>(b.data());
  for (size_t i = 0; i < sizeof(a); i += sizeof(quint64)) {
    quint64 x, y;
    std::memcpy(&x, pa + i, sizeof x);
    std::memcpy(&y, pb + i, sizeof y);
    if (x != y) return false;
  }
  return true;
}

// Every cell of every row asks: texts shared with the style's copy need no comparing, the
// others are compared in place (the library's comparison is a call or two per text).
bool SameText(const QString& a, const QString& b) {
  const qsizetype n = a.size();
  if (n != b.size()) return false;
  // An empty string, or one sharing its data with the other, is equal without reading any
  // characters.
  if (n == 0 || a.isSharedWith(b)) return true;
  const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
  const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
  qsizetype i = 0;
  // Compares four UTF-16 units per 8-byte load, then finishes the remainder one by one. A length
  // of 10 makes two word compares for units 0..7, then checks units 8 and 9.
  for (; i + 4 <= n; i += 4) {
    quint64 u, v;
    std::memcpy(&u, x + i, sizeof u);
    std::memcpy(&v, y + i, sizeof v);
    if (u != v) return false;
  }
  for (; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace

// FontStyle counts only when FontStyleSet is true, and TextSize is not compared. This must stay in
// step with CellPropHash: a field compared here but hashed differently there would make equal
// records miss each other in the hash index and add duplicate styles.
bool SameCellProp(const TCellProp& a, const TCellProp& b) {
  return a.Color == b.Color && a.BgColor == b.BgColor && a.FontSize == b.FontSize &&
         a.HAlign == b.HAlign && a.VAlign == b.VAlign && a.FontStyleSet == b.FontStyleSet &&
         (!a.FontStyleSet || a.FontStyle == b.FontStyle) && a.Wrap == b.Wrap &&
         a.Rotation == b.Rotation && a.SplitMode == b.SplitMode && a.SplitLimit == b.SplitLimit &&
         SameSides(a.BorderWidths, b.BorderWidths) && SameSides(a.BorderColors, b.BorderColors) &&
         SameSides(a.BorderStyles, b.BorderStyles) && SameSides(a.Margins, b.Margins) &&
         SameText(a.NumFormat, b.NumFormat) && SameText(a.FontName, b.FontName);
}

// Hashes FontStyle as 0 when it is not set, matching SameCellProp; the four sides of every side
// array go in one by one.
size_t CellPropHash(const TCellProp& p) {
  size_t h =
      qHashMulti(0, p.Color, p.BgColor, p.FontSize, p.HAlign, p.VAlign, p.FontStyleSet,
                 p.FontStyleSet ? p.FontStyle : 0, p.Wrap, p.Rotation, p.SplitMode, p.SplitLimit);
  for (int i = 0; i < 4; ++i)
    h = qHashMulti(h, p.BorderWidths[i], p.BorderColors[i], p.BorderStyles[i], p.Margins[i]);
  return qHashMulti(h, p.NumFormat, p.FontName);
}

namespace {

// crNoRotation counts as 0. With equal rotations the merge is plain. When over has no rotation,
// its sides and alignments are carried into base's turned frame. When both differ, base's sides
// are carried through the difference d into over's frame.
void RtfRotationMerge(TCellProp& r, const TCellProp& base, const TCellProp& over) {
  const int r0 = base.Rotation == crNoRotation ? 0 : base.Rotation;
  const int r1 = over.Rotation == crNoRotation ? 0 : over.Rotation;
  if (r0 == r1) {
    for (int i = 0; i < 4; ++i)
      r.Margins[i] = over.Margins[i] < 0 ? base.Margins[i] : over.Margins[i];
    r.HAlign = over.HAlign == 0 ? base.HAlign : over.HAlign;
    r.VAlign = over.VAlign == 0 ? base.VAlign : over.VAlign;
    r.Rotation = over.Rotation != crNoRotation ? over.Rotation : base.Rotation;
  } else if (over.Rotation == crNoRotation) {
    r.Rotation = base.Rotation;
    r.Margins = base.Margins;
    r.HAlign = base.HAlign;
    r.VAlign = base.VAlign;
    // Over's sides land where the base rotation turns them.
    static const int to90[4] = {1, 2, 3, 0};     // left->top, top->right, ...
    static const int toOther[4] = {3, 0, 1, 2};  // left->bottom, top->left, ...
    // Any base rotation other than 90 uses toOther. With base 90, over's side 0 lands on side 1.
    const int* to = r0 == 90 ? to90 : toOther;
    for (int i = 0; i < 4; ++i)
      if (over.Margins[i] >= 0) r.Margins[to[i]] = over.Margins[i];
    // Over's alignments change axis. With base -90 the horizontal one is mirrored: over HAlign 2
    // gives VAlign 4.
    if (over.HAlign != 0) r.VAlign = r0 == -90 ? Mirror(over.HAlign) : over.HAlign;
    if (over.VAlign != 0) r.HAlign = r0 == -90 ? over.VAlign : Mirror(over.VAlign);
  } else {
    // qint16 keeps the sign of the difference. Over 0 on base 90 gives -90 and uses fromM90; over
    // 90 on base -90 gives 180, so side i takes base side (i+2) mod 4 and the alignments are
    // mirrored.
    const int d = static_cast<qint16>(r1 - r0);
    r.Rotation = over.Rotation;
    // The base side that turns into each side.
    static const int fromM90[4] = {1, 2, 3, 0};
    static const int from90[4] = {3, 0, 1, 2};
    static const int fromOther[4] = {2, 3, 0, 1};
    const int* from = d == -90 ? fromM90 : d == 90 ? from90 : fromOther;
    for (int i = 0; i < 4; ++i)
      r.Margins[i] = over.Margins[i] >= 0 ? over.Margins[i] : base.Margins[from[i]];
    const bool half = d == 180 || d == -180;
    if (over.HAlign != 0)
      r.HAlign = over.HAlign;
    else
      r.HAlign = half ? Mirror(base.HAlign) : d == -90 ? base.VAlign : Mirror(base.VAlign);
    if (over.VAlign != 0)
      r.VAlign = over.VAlign;
    else
      r.VAlign = half ? Mirror(base.VAlign) : d == -90 ? Mirror(base.HAlign) : base.HAlign;
  }
}

}  // namespace

// Over wins wherever it gives a value. Not given means: -1 colours, an empty font name or number
// format, a size of 0 or less, FontStyleSet false, negative widths or margins, clNoColor border
// colours, 0 for styles, alignments, split mode and wrap, crNoRotation, and an INT_MAX split
// limit.
void MergeCellProp(TRepsOutput& out, ITextMetrics* canvas, TCellProp& r, const TCellProp& base,
                   const TCellProp& over) {
  r.Color = over.Color == -1 ? base.Color : over.Color;
  r.BgColor = over.BgColor == -1 ? base.BgColor : over.BgColor;
  r.FontName = over.FontName.isEmpty() ? base.FontName : over.FontName;
  r.FontSize = over.FontSize <= 0 ? base.FontSize : over.FontSize;
  if (!over.FontStyleSet) {
    r.FontStyle = base.FontStyle;
    r.FontStyleSet = base.FontStyleSet;
  } else {
    r.FontStyle = over.FontStyle;
    r.FontStyleSet = true;
  }
  for (int i = 0; i < 4; ++i) {
    r.BorderWidths[i] = over.BorderWidths[i] < 0 ? base.BorderWidths[i] : over.BorderWidths[i];
    r.BorderColors[i] =
        over.BorderColors[i] == clNoColor ? base.BorderColors[i] : over.BorderColors[i];
    r.BorderStyles[i] = over.BorderStyles[i] == 0 ? base.BorderStyles[i] : over.BorderStyles[i];
  }
  // On the rotation-aware path the margins, alignments and rotation come from RtfRotationMerge;
  // SplitMode and SplitLimit are not assigned there, so r keeps what it already held.
  if (out.Document().TurnsMarginsWithText()) {
    RtfRotationMerge(r, base, over);
  } else {
    for (int i = 0; i < 4; ++i)
      r.Margins[i] = over.Margins[i] < 0 ? base.Margins[i] : over.Margins[i];
    r.HAlign = over.HAlign == 0 ? base.HAlign : over.HAlign;
    r.VAlign = over.VAlign == 0 ? base.VAlign : over.VAlign;
    r.Rotation = over.Rotation == crNoRotation ? base.Rotation : over.Rotation;
    r.SplitMode = over.SplitMode == 0 ? base.SplitMode : over.SplitMode;
    r.SplitLimit = over.SplitLimit == INT_MAX ? base.SplitLimit : over.SplitLimit;
  }
  // Resolved after the font fields are merged, so the entry matches the merged name, size and
  // style; a new combination is measured on first use.
  r.TextSize = &out.TextSizes.FindOrAdd(canvas, r.FontName, r.FontSize, r.FontStyle, false, false);
  r.NumFormat = over.NumFormat.isEmpty() ? base.NumFormat : over.NumFormat;
  r.Wrap = over.Wrap == 0 ? base.Wrap : over.Wrap;
}

// Only rotations of -90 and 90 change anything. Alignment codes 2..4 move to the other axis, with
// 6 minus the code mirroring 2 and 4: at -90, HAlign 2 becomes VAlign 4. The margins shift one
// place, so at -90 side 0 takes the old side 1.
void RotateCellMargins(TCellProp& p) {
  const int h = p.HAlign, v = p.VAlign;
  auto m = p.Margins;
  if (p.Rotation == -90) {
    if (h > 1 && h <= 4) p.VAlign = 6 - h;
    if (v > 1 && v <= 4) p.HAlign = v;
    p.Margins = {m[1], m[2], m[3], m[0]};
  } else if (p.Rotation == 90) {
    if (h > 1 && h <= 4) p.VAlign = h;
    if (v > 1 && v <= 4) p.HAlign = 6 - v;
    p.Margins = {m[3], m[0], m[1], m[2]};
  }
}

void ParseFontStyle(qint32& bits, const QString& text) {
  bits = 0;
  if (text.contains(QLatin1Char('B'))) bits |= 1;
  if (text.contains(QLatin1Char('I'))) bits |= 2;
  if (text.contains(QLatin1Char('U'))) bits |= 8;
}

// Marking the style as set makes the merge take these bits even when they are 0, so an empty text
// clears bold inherited from the base.
void SetFontStyleText(TCellProp& prop, const QString& text) {
  ParseFontStyle(prop.FontStyle, text);
  prop.FontStyleSet = true;
}

void SetFontStyleBits(TCellProp& prop, qint32 bits) {
  prop.FontStyle = bits;
  prop.FontStyleSet = true;
}

void StripStyleNameAttrs(QString& text) {
  orvReps_CellWriters::RemoveAttr(text, QStringLiteral("style:name"));
  orvReps_CellWriters::RemoveAttr(text, QStringLiteral("style:apply-style-name"));
}

// Writes nothing when the report type has no format writer.
void WriteStyleSheet(const TRepStyles& list, QString& text, TRepsOutput& out, TRepType repType,
                     const TMaskSubCols* page, const TRepStyles* textList,
                     const TRepStyles* dataList) {
  if (const TFormatWriter* w = FormatWriter(repType))
    w->WriteStyleSheet(list, text, out, page, textList, dataList);
}

// ---- FRAME definitions --------------------------------------------------------------------

namespace {

// Where the styles of a definition start: after an optional "W:word".
int AfterWidthWord(const QString& d) {
  // Skips leading characters with code 32 or below. If "W:" or "w:" follows, it also skips to the
  // next space. In "  W:120 .a{}" the result is the space after 120; without the prefix it is the
  // first non-blank character.
  int i = 0;
  while (i < d.size() && d[i].unicode() <= 32) ++i;
  if (i + 1 < d.size() && (d[i] == QLatin1Char('W') || d[i] == QLatin1Char('w')) &&
      d[i + 1] == QLatin1Char(':')) {
    i += 2;
    while (i < d.size() && d[i] != QLatin1Char(' ')) ++i;
  }
  return i;
}

// Every item of temp is renamed, counting on from the existing list: with 30 styles the first
// becomes "f1E", the next "f1F".
void GiveFreshNames(TRepStyles& temp, const TRepStyles& styles) {
  for (int i = 0; i < temp.Count(); ++i)
    temp.GetItem(i).OutName = QLatin1Char('f') + HexUpper(styles.Count() + i);
}

// Reads rules of the form "name{body}", with a leading '.' marking a class. A backslash keeps the
// next character, so "td{x\}y}" gives the body "x}y". Parsing stops at a rule with no '{' or no
// closing '}', keeping the rules already read. Kind 1 lets these styles survive KeepFrameStyles.
void ParseCssRules(const QString& d, TRepStyles& temp) {
  int i = AfterWidthWord(d);
  for (;;) {
    while (i < d.size() && d[i].unicode() <= 32) ++i;
    if (i >= d.size()) return;
    bool isClass = false;
    if (d[i] == QLatin1Char('.')) {
      isClass = true;
      ++i;
    }
    int e = i;
    while (e < d.size() && d[e].unicode() > 32 && d[e] != QLatin1Char('{')) ++e;
    const QString name = d.mid(i, e - i);
    const int open = d.indexOf(QLatin1Char('{'), e);
    if (open < 0) return;
    QString body;
    int k = open + 1;
    for (; k < d.size() && d[k] != QLatin1Char('}'); ++k) {
      if (d[k] == QLatin1Char('\\') && k + 1 < d.size()) ++k;
      body += d[k];
    }
    if (k >= d.size()) return;
    TRepStyle& s = temp.AddStyle(name, body, isClass);
    s.Kind = 1;
    i = k + 1;
  }
}

// Replaces "mso-style-parent:" through the parent's name with that parent's definition:
// "mso-style-parent:a; color:red", with a's body "font-size:9pt", becomes "font-size:9pt;
// color:red". Only the first marker in each body is handled, in one pass in list order, so only
// parents earlier in the list carry their own parents expanded.
void CopyCssParents(TRepStyles& temp) {
  static const QString marker = QStringLiteral("mso-style-parent");
  for (int i = 0; i < temp.Count(); ++i) {
    QString& body = temp.GetItem(i).Definition;
    const int at = body.indexOf(marker);
    if (at < 0) continue;
    int k = body.indexOf(QLatin1Char(':'), at + marker.size());
    if (k < 0) continue;
    ++k;
    while (k < body.size() && body[k] == QLatin1Char(' ')) ++k;
    int e = k;
    while (e < body.size() && body[e] != QLatin1Char(' ') && body[e] != QLatin1Char(';') &&
           body[e] != QLatin1Char('}'))
      ++e;
    const QString parent = body.mid(k, e - k);
    for (int j = 0; j < temp.Count(); ++j) {
      if (orvReps_Lib::SameText(temp.GetItem(j).Name, parent)) {
        // Copied before replacing, because the parent may be the item being edited.
        const QString copy = temp.GetItem(j).Definition;
        body.replace(at, e - at, copy);
        break;
      }
    }
  }
}

// For each style:name attribute, the element starts at the last '<' before it. It ends at "/>" or
// at the first matching "</tag>", with no nesting count. NamePos is the one-based position of the
// name within the element. Every style:font-name value inside is collected, repeats included.
// Searching resumes after the element, so names nested in it are not read separately. Any
// malformed piece ends the parse.
void ParseOdsElements(const QString& d, TRepStyles& temp, QStringList& fontNames) {
  static const QString nameAttr = QStringLiteral("style:name=\"");
  static const QString fontAttr = QStringLiteral("style:font-name=\"");
  int from = AfterWidthWord(d);
  for (;;) {
    const int at = d.indexOf(nameAttr, from);
    if (at < 0) return;
    const int lt = d.lastIndexOf(QLatin1Char('<'), at);
    if (lt < from && lt < 0) return;
    if (lt < 0) return;
    int te = lt + 1;
    while (te < d.size() && d[te].unicode() > 32) ++te;
    const QString tag = d.mid(lt + 1, te - lt - 1);
    const int nameStart = at + nameAttr.size();
    const int nameEnd = d.indexOf(QLatin1Char('"'), nameStart);
    if (nameEnd < 0) return;
    const int gt = d.indexOf(QLatin1Char('>'), nameEnd);
    if (gt < 0) return;
    int end;
    // gt lies after the name's closing quote, so gt - 1 is always a valid index.
    if (d[gt - 1] == QLatin1Char('/')) {
      end = gt + 1;
    } else {
      const QString close = QLatin1String("</") + tag + QLatin1Char('>');
      const int c = d.indexOf(close, gt);
      if (c < 0) return;
      end = c + close.size();
    }
    const QString element = d.mid(lt, end - lt);
    TRepStyle& s = temp.AddStyle(d.mid(nameStart, nameEnd - nameStart), element, false);
    s.Kind = 1;
    s.NamePos = nameStart - lt + 1;
    for (int f = element.indexOf(fontAttr); f >= 0; f = element.indexOf(fontAttr, f + 1)) {
      const int vs = f + fontAttr.size();
      int ve = element.indexOf(QLatin1Char('"'), vs);
      if (ve < 0) ve = element.size();
      fontNames << element.mid(vs, ve - vs);
    }
    from = end;
  }
}

}  // namespace

// ods selects XML element parsing; otherwise CSS rules are parsed and their parents expanded.
// Either way temp is appended to, not cleared, before every item in it is renamed.
void ParseFrameDefinition(const QString& definition, TRepStyles& temp, QStringList& fontNames,
                          const TRepStyles& styles, bool ods) {
  if (ods) {
    ParseOdsElements(definition, temp, fontNames);
  } else {
    ParseCssRules(definition, temp);
    CopyCssParents(temp);
  }
  GiveFreshNames(temp, styles);
}

// A class value runs to whitespace, ';' or '>', so a quote would become part of the compared name.
// Matching is case-sensitive. The search resumes after the replaced text, so a new name is never
// matched again.
void RenameClassRefs(const TRepStyles& temp, QString& text) {
  static const QString marker = QStringLiteral("class=");
  int at = text.indexOf(marker);
  while (at >= 0) {
    const int s = at + marker.size();
    int e = s;
    while (e < text.size() && text[e].unicode() > 32 && text[e] != QLatin1Char(';') &&
           text[e] != QLatin1Char('>'))
      ++e;
    const QString name = text.mid(s, e - s);
    for (int i = 0; i < temp.Count(); ++i) {
      if (temp.GetItem(i).Name == name) {
        text.replace(s, e - s, temp.GetItem(i).OutName);
        e = s + temp.GetItem(i).OutName.size();
        break;
      }
    }
    at = text.indexOf(marker, e);
  }
}

// The value runs from the end of marker to the next '"', or to the end of the text. Matches are
// replaced by OutName, and the search resumes after the replaced text.
void RenameValueRefs(const TRepStyles& temp, QString& text, const QString& marker) {
  int at = text.indexOf(marker);
  while (at >= 0) {
    const int s = at + marker.size();
    int e = text.indexOf(QLatin1Char('"'), s);
    if (e < 0) e = text.size();
    const QString value = text.mid(s, e - s);
    for (int i = 0; i < temp.Count(); ++i) {
      if (temp.GetItem(i).Name == value) {
        text.replace(s, e - s, temp.GetItem(i).OutName);
        e = s + temp.GetItem(i).OutName.size();
        break;
      }
    }
    at = text.indexOf(marker, e);
  }
}

}  // namespace orvReps_Styles
