// Colours, cursors and character sets by number and name: what component text and scripts
// store. Kept apart from the painting code so that programs without a display can use them
// without loading Qt Gui.
#include "graphics.h"

#include "platform/classes/intidents.h"
#include "platform/rtl/exceptions.h"

namespace {

// The classic palette: fixed, so pictures and lightened colours do not depend on the desktop.
constexpr quint32 kSystemColors[] = {
    0xC8C8C8, 0x000000, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4,
};

struct TIdent {
  qint64 value;
  const char* name;
};

// Maps colour values to the names written in component text. ToIdent scans from the top and takes
// the first match, so the order decides which name a value gets. The entries built with
// SystemColor(26) to SystemColor(30) give names to values that have no constant of their own.
constexpr TIdent kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {SystemColor(26), "clHotLight"},
    {SystemColor(27), "clGradientActiveCaption"},
    {SystemColor(28), "clGradientInactiveCaption"},
    {SystemColor(29), "clMenuHighlight"},
    {SystemColor(30), "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// crSizeAll appears twice. ColorToIdent-style lookups by value return the first entry,
// "crSizeAll", while lookups by name accept both "crSizeAll" and "crSize".
constexpr TIdent kCursors[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {-5, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},     {crSizeAll, "crSize"},
};

// Character set numbers and their names. Only these nineteen values have a name; any other number
// gets none from CharsetToIdent.
constexpr TIdent kCharsets[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// Linear search by value. It writes ident and returns true on the first match. It returns false
// and leaves ident untouched when the value is absent.
template <size_t N>
bool ToIdent(const TIdent (&table)[N], qint64 value, QString& ident) {
  for (const TIdent& i : table) {
    if (i.value == value) {
      ident = QLatin1String(i.name);
      return true;
    }
  }
  return false;
}
// Linear search by name, ignoring case, so "CLRED" and "clRed" both give clRed. On a miss it
// returns false and leaves value as it was.
template <size_t N>
bool FromIdent(const TIdent (&table)[N], const QString& ident, qint64& value) {
  for (const TIdent& i : table) {
    if (ident.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) {
      value = i.value;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ColorToIdent(qint64 color, QString& ident) { return ToIdent(kColors, color, ident); }
bool IdentToColor(const QString& ident, qint64& color) { return FromIdent(kColors, ident, color); }
bool CharsetToIdent(qint64 charset, QString& ident) { return ToIdent(kCharsets, charset, ident); }
bool IdentToCharset(const QString& ident, qint64& charset) {
  return FromIdent(kCharsets, ident, charset);
}
bool CursorToIdent(qint64 cursor, QString& ident) { return ToIdent(kCursors, cursor, ident); }
bool IdentToCursor(const QString& ident, qint64& cursor) {
  return FromIdent(kCursors, ident, cursor);
}

// Built once, on first call, as a function-local static. It pairs an int-based alias named TColor
// with the two colour converters, so the type and the converters are registered together exactly
// once.
const TTypeInfo* TColorType() {
  static const TTypeInfo* t = [] {
    const TTypeInfo* info = AliasTypeInfo(TypeInfoFor<int>(), QStringLiteral("TColor"));
    RegisterIntegerIdents(info, &IdentToColor, &ColorToIdent);
    return info;
  }();
  return t;
}
const TTypeInfo* TCursorType() {
  static const TTypeInfo* t = [] {
    const TTypeInfo* info = AliasTypeInfo(TypeInfoFor<int>(), QStringLiteral("TCursor"));
    RegisterIntegerIdents(info, &IdentToCursor, &CursorToIdent);
    return info;
  }();
  return t;
}
const TTypeInfo* TFontCharsetType() {
  static const TTypeInfo* t = [] {
    const TTypeInfo* info = AliasTypeInfo(TypeInfoFor<int>(), QStringLiteral("TFontCharset"));
    RegisterIntegerIdents(info, &IdentToCharset, &CharsetToIdent);
    return info;
  }();
  return t;
}

// Turns any colour into a plain RGB value. clNone and clDefault are tested before every other rule
// and give white and black.
TColor ColorToRGB(TColor color) {
  if (color == clNone) return clWhite;
  if (color == clDefault) return clBlack;
  // A negative value picks an entry of the fixed palette by its low byte. An index of 31 or more
  // falls outside the table and gives clBlack.
  if (color < 0) {
    const unsigned index = unsigned(color) & 0xFF;
    return index < std::size(kSystemColors) ? TColor(kSystemColors[index]) : clBlack;
  }
  // A non-negative value keeps only its low 24 bits.
  return color & 0xFFFFFF;
}

// Tries a colour name first, after trimming, and ignoring case. Otherwise a leading '$' means
// hexadecimal: "$FF" gives 255. Anything else is read as decimal, so "255" also gives 255.
TColor StringToColor(const QString& text) {
  qint64 v = 0;
  if (IdentToColor(text.trimmed(), v)) return TColor(v);
  bool ok = false;
  const QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('$')))
    v = t.mid(1).toLongLong(&ok, 16);
  else
    v = t.toLongLong(&ok);
  // Text that is neither a name nor a number, such as "red!", throws EConvertError with the
  // untrimmed text in the message.
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(text));
  return TColor(v);
}
