/*
 * Implements the concrete field classes for text, integers, floats and decimals, Booleans, dates
 * and binary data. Each class overrides the TField getters and setters it supports and leaves the
 * rest to AccessError. Typed text passes through file-local helpers that strip digit grouping,
 * accept either decimal mark and refuse bad input naming the field's caption, and every write ends
 * in SetData on the owning dataset. GetText builds text from the edit or display format, while
 * exact decimals and dates beyond range can come back from the dataset's raw cell text so they
 * round-trip unchanged. DefaultFieldClass maps each data type to the class that represents it.
 */
#include "platform/data/fields.h"

#include "platform/data/dataset.h"
#include "platform/data/valuecodec.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

#include <QtCore/QFile>

#include <cmath>

namespace {

// The text without the thousand separators of a digit-grouping display format ("4 640.25"
// reads as 4640.25): with no edit format that is the text the field gives its editor, so
// the user's edit of it must read back. Separators anywhere else are left to the parser.
QString WithoutDigitGroups(const QString& text) {
  const TFormatSettings& s = FormatSettings();
  const QChar sep = s.ThousandSeparator;
  // There is nothing to strip when no separator is set, when it equals the decimal mark (the
  // groups could not be told apart), or when the text has none.
  if (sep.isNull() || sep == s.DecimalSeparator || !text.contains(sep)) return text;
  const QString t = text.trimmed();
  int i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
  int run = 0;  // digits since the last separator
  bool grouped = false;
  // Only the part before the decimal mark is checked. After an optional sign, the first group may
  // have 1 to 3 digits and every later group exactly 3, and any other character returns the text
  // untouched. With a blank separator, "4 640.25" gives runs of 1 and then 3 and becomes
  // "4640.25", while "46 40" fails on its last run of 2.
  for (; i < t.size() && t[i] != s.DecimalSeparator; ++i) {
    if (t[i] == sep) {
      if (run == 0 || run > 3 || (grouped && run != 3)) return text;
      grouped = true;
      run = 0;
    } else if (t[i].isDigit()) {
      ++run;
    } else {
      return text;
    }
  }
  if (grouped && run != 3) return text;
  QString plain = t;
  plain.remove(sep);
  return plain;
}

// Text the user typed that the field cannot take: refused in the user's language, naming the
// field by its caption.
[[noreturn]] void RefuseText(const char* what, const QString& text, const TField* field) {
  // Never returns. The message quotes the given text and the field's DisplayName.
  throw EConvertError(QStringLiteral("%1 \"%2\" в поле \"%3\"")
                          .arg(QString::fromUtf8(what), text, field->DisplayName()));
}

// A decimal comma, as a Russian keyboard types it, read as the program's decimal point: with
// a blank between digit groups, a single comma in a number can mean nothing else.
QString WithDecimalPoint(const QString& text) {
  const TFormatSettings& s = FormatSettings();
  // The other mark is whichever of comma and point is not the decimal separator. It is swapped in
  // only when it is not the thousand separator, occurs exactly once, and the text has no real
  // decimal mark. With a point separator, "12,5" becomes "12.5", but "1,234,5" and "1,2.5" are
  // left as typed.
  const QChar comma = s.DecimalSeparator == u',' ? u'.' : u',';
  if (comma == s.ThousandSeparator || text.count(comma) != 1 || text.contains(s.DecimalSeparator))
    return text;
  QString t = text;
  t.replace(comma, s.DecimalSeparator);
  return t;
}

// The number of the text, made plain from what the user typed; refused with the typed text.
double TypedFloat(const QString& text, const QString& typed, const TField* field) {
  double v = 0;
  // Parses the cleaned text but quotes the user's original text, so a refusal shows what was typed
  // rather than the stripped form.
  if (!TryStrToFloat(text, v)) RefuseText("Неверное числовое значение", typed.trimmed(), field);
  return v;
}

}  // namespace

// ---- strings

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  SetSize(20);
}

QString TStringField::GetAsString() const {
  const Variant v = GetData();
  return v.IsNull() ? QString() : v.ToString();
}

// Empty text and Null read as 0, and any other text is handed to StrToInt, StrToInt64, StrToFloat
// or StrToDateTime.
int TStringField::GetAsInteger() const {
  const QString s = GetAsString();
  return s.isEmpty() ? 0 : StrToInt(s);
}

qint64 TStringField::GetAsLargeInt() const {
  const QString s = GetAsString();
  return s.isEmpty() ? 0 : StrToInt64(s);
}

double TStringField::GetAsFloat() const {
  const QString s = GetAsString();
  return s.isEmpty() ? 0 : StrToFloat(s);
}

// Only the first letter counts, without regard to case: "yes" and "True" read as true, "no" and
// "f" as false, and any other non-empty text raises AccessError.
bool TStringField::GetAsBoolean() const {
  const QString s = GetAsString();
  if (s.isEmpty()) return false;
  const QChar c = s[0].toUpper();
  if (c == u'T' || c == u'Y') return true;
  if (c == u'F' || c == u'N') return false;
  AccessError("Boolean");
}

TDateTime TStringField::GetAsDateTime() const {
  const QString s = GetAsString();
  return s.isEmpty() ? 0 : StrToDateTime(s);
}

// The server enforces the column's length: a longer text fails there instead of being cut.
void TStringField::SetAsStringValue(const QString& value) { SetData(Variant(value)); }
// A text the user cleared holds no value: it is stored as NULL, as a cleared number or date
// is, and never as an empty text that a NULL does not match.
void TStringField::SetTextValue(const QString& text) {
  if (text.isEmpty())
    Clear();
  else
    SetAsStringValue(text);
}
// Other types are stored as their text. Booleans become "T" or "F", which GetAsBoolean reads back.
void TStringField::SetAsIntegerValue(int value) { SetAsStringValue(QString::number(value)); }
void TStringField::SetAsLargeIntValue(qint64 value) { SetAsStringValue(QString::number(value)); }
void TStringField::SetAsFloatValue(double value) { SetAsStringValue(FloatToStr(value)); }
void TStringField::SetAsBooleanValue(bool value) {
  SetAsStringValue(value ? QStringLiteral("T") : QStringLiteral("F"));
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) {
  SetDataType(ftWideString);
}

// ---- numbers

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(1); }

// The value as code and statements take it back: the display format's digit groups would not
// read as a number.
QString TNumericField::GetAsString() const {
  const Variant v = GetData();
  if (v.IsNull()) return {};
  // Ordinals print straight from the Variant, so large integers lose no digits to a double; other
  // values go through FloatToStr.
  return v.IsOrdinal() ? v.ToString() : FloatToStr(v.ToDouble());
}

void TNumericField::SetAsStringValue(const QString& value) {
  // The lone comma becomes the decimal mark before groups are stripped. With a blank separator and
  // a point decimal, "4 640,25" becomes "4 640.25" and then "4640.25". Blank text clears the
  // field, and the parsed double goes to the class's SetAsFloatValue.
  const QString v = WithoutDigitGroups(WithDecimalPoint(value)).trimmed();
  if (v.isEmpty()) {
    Clear();
    return;
  }
  SetAsFloatValue(TypedFloat(v, value, this));
}

void TNumericField::GetText(QString& text, bool displayText) const {
  const Variant v = GetData();
  if (v.IsNull()) {
    text.clear();
    return;
  }
  // EditFormat is used only for the edit text and only when set. The display text, or an edit text
  // without its own format, uses DisplayFormat, and with neither the Variant's own text is used.
  const QString& format = !displayText && !EditFormat().isEmpty() ? EditFormat() : DisplayFormat();
  if (format.isEmpty())
    text = v.ToString();
  else if (v.IsOrdinal())
    text = FormatInteger(format, v.ToInt64());  // a large integer keeps its last digits
  else
    text = FormatFloat(format, v.ToDouble());
}

// Digits and signs always pass. With allowPoint, the decimal separator, a comma or point that is
// not the thousand separator, and an exponent letter pass too.
bool TNumericField::IsNumberChar(QChar c, bool allowPoint) const {
  if (c.isDigit() || c == u'+' || c == u'-') return true;
  if (!allowPoint) return false;
  const TFormatSettings& s = FormatSettings();
  // Either decimal mark: a comma is read as the point (WithDecimalPoint).
  const bool mark = c == s.DecimalSeparator || ((c == u',' || c == u'.') && c != s.ThousandSeparator);
  return mark || c == u'e' || c == u'E';
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) { SetDataType(ftInteger); }

// For the integer getters Null reads as 0, and Boolean is true for any non-zero value.
int TIntegerField::GetAsInteger() const {
  const Variant v = GetData();
  return v.IsNull() ? 0 : v.ToInt();
}

qint64 TIntegerField::GetAsLargeInt() const {
  const Variant v = GetData();
  return v.IsNull() ? 0 : v.ToInt64();
}

double TIntegerField::GetAsFloat() const { return double(GetAsLargeInt()); }
bool TIntegerField::GetAsBoolean() const { return GetAsLargeInt() != 0; }

// Every integer write funnels here. The value must lie within typeMin_ and typeMax_, set by the
// subclass constructor, and within MinValue to MaxValue, which apply only when one of them is
// non-zero. The message names whichever bounds are active: a Smallint with MinValue 1 and MaxValue
// 100 given 200 reports 1 to 100. Only after both checks is the value narrowed to the Variant kind
// that matches DataType.
void TIntegerField::StoreInteger(qint64 value) {
  const bool ranged = MinValue() != 0 || MaxValue() != 0;
  if (value < typeMin_ || value > typeMax_ ||
      (ranged && (value < MinValue() || value > MaxValue())))
    throw ERangeError(
        QStringLiteral("Значение %1 в поле \"%2\" вне допустимых пределов: от %3 до %4")
            .arg(value)
            .arg(DisplayName())
            .arg(ranged ? MinValue() : typeMin_)
            .arg(ranged ? MaxValue() : typeMax_));
  if (DataType() == ftLargeint) {
    SetData(Variant(value));
  } else if (DataType() == ftSmallint) {
    SetData(Variant::FromSmallint(qint16(value)));
  } else if (DataType() == ftWord) {
    SetData(Variant::FromWord(quint16(value)));
  } else {
    SetData(Variant(int(value)));
  }
}

// Null, Empty and text go through SetEmptyOrText. Any other Variant is converted to 64 bits and
// range-checked.
void TIntegerField::SetVarValue(const Variant& value) {
  if (SetEmptyOrText(value)) return;
  StoreInteger(value.ToInt64());
}

// A plain whole number is stored directly after digit groups are stripped; no comma swap is done,
// since no decimal mark is wanted. Empty text fails toLongLong and is then cleared.
void TIntegerField::SetAsStringValue(const QString& value) {
  const QString t = WithoutDigitGroups(value).trimmed();
  bool whole = false;
  const qint64 v = t.toLongLong(&whole);
  if (whole) {
    StoreInteger(v);
    return;
  }
  if (t.isEmpty()) {
    Clear();
    return;
  }
  // A fraction is refused rather than rounded away; 1e3 or 5.0 are whole all the same.
  double d = 0;
  // Texts that parse as doubles are accepted only when whole: "1e3" stores 1000, "5.0" stores 5,
  // "2.5" is refused. Infinity passes this test and is then refused by SetAsFloatValue's range
  // check.
  if (!TryStrToFloat(t, d) || (std::isfinite(d) && d != std::trunc(d)))
    RefuseText("Неверное целое значение", t, this);
  SetAsFloatValue(d);
}

void TIntegerField::SetAsIntegerValue(int value) { StoreInteger(value); }
void TIntegerField::SetAsLargeIntValue(qint64 value) { StoreInteger(value); }
void TIntegerField::SetAsFloatValue(double value) {
  // NaN, infinity and magnitudes above about 9.2e18, near the qint64 limit, raise before llround
  // could overflow. The rest round to nearest with halves away from zero (2.5 gives 3) and then
  // pass StoreInteger's checks.
  if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
    throw ERangeError(QStringLiteral("Значение %1 в поле \"%2\" вне допустимых пределов")
                          .arg(value)
                          .arg(DisplayName()));
  StoreInteger(qint64(std::llround(value)));
}
void TIntegerField::SetAsBooleanValue(bool value) { StoreInteger(value ? 1 : 0); }

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) {
  SetDataType(ftSmallint);
  // These are the bounds StoreInteger enforces for this type.
  typeMin_ = -32768;
  typeMax_ = 32767;
}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner) {
  SetDataType(ftWord);
  typeMin_ = 0;
  typeMax_ = 65535;
}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftAutoInc); }

TLargeintField::TLargeintField(TComponent* owner) : TIntegerField(owner) {
  SetDataType(ftLargeint);
  typeMin_ = LLONG_MIN;
  typeMax_ = LLONG_MAX;
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(ftFloat); }

// Precision is clamped to 2..15, so 1 becomes 2 and 20 becomes 15. Precision and the currency flag
// only change text, so no layout change is sent.
void TFloatField::SetPrecision(int p) {
  if (p < 2) p = 2;
  if (p > 15) p = 15;
  if (precision_ == p) return;
  precision_ = p;
  PropertyChanged(false);
}

void TFloatField::SetCurrency(bool on) {
  if (currency_ == on) return;
  currency_ = on;
  PropertyChanged(false);
}

// Null reads as 0, or as a default Currency; other values convert through the Variant.
double TFloatField::GetAsFloat() const {
  const Variant v = GetData();
  return v.IsNull() ? 0 : v.ToDouble();
}

::Currency TFloatField::GetAsCurrency() const {
  const Variant v = GetData();
  return v.IsNull() ? ::Currency() : v.ToCurrency();
}

int TFloatField::GetAsInteger() const {
  const Variant v = GetData();
  return v.IsNull() ? 0 : v.ToInt();
}

qint64 TFloatField::GetAsLargeInt() const {
  const Variant v = GetData();
  return v.IsNull() ? 0 : v.ToInt64();
}

bool TFloatField::GetAsBoolean() const { return GetAsFloat() != 0; }

void TFloatField::SetVarValue(const Variant& value) {
  if (SetEmptyOrText(value)) return;
  // A Currency Variant keeps its exact value only in a BCD field. Any other non-text value goes to
  // StoreFloat as a double, which subclasses override for their storage.
  if (value.VType() == varCurrency && DataType() == ftBCD) {
    SetAsCurrencyValue(value.ToCurrency());
    return;
  }
  StoreFloat(value.ToDouble());
}

void TFloatField::SetAsFloatValue(double value) { StoreFloat(value); }
void TFloatField::StoreFloat(double value) { SetData(Variant(value)); }

void TFloatField::GetText(QString& text, bool displayText) const {
  const Variant v = GetData();
  if (v.IsNull()) {
    text.clear();
    return;
  }
  const double d = v.ToDouble();
  const QString& format = !displayText && !EditFormat().isEmpty() ? EditFormat() : DisplayFormat();
  if (!format.isEmpty()) {
    text = FormatFloat(format, d);
    return;
  }
  // Without a format, currency fields use CurrencyDecimals places, in the currency form for
  // display and the plain fixed form for editing. Other floats use the general form at precision_
  // digits.
  const int decimals = FormatSettings().CurrencyDecimals;
  if (currency_) {
    text = displayText ? FloatToStrF(d, ffCurrency, precision_, decimals)
                       : FloatToStrF(d, ffFixed, precision_, decimals);
  } else {
    text = FloatToStrF(d, ffGeneral, precision_, 0);
  }
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  SetDataType(ftCurrency);
  // The currency flag makes GetText use the currency forms.
  SetCurrency(true);
}

TBCDField::TBCDField(TComponent* owner) : TFloatField(owner) {
  SetDataType(ftBCD);
  SetSize(4);
}

// BCD values are held as Currency. A Currency is stored as is, while a double is converted, so any
// digits Currency cannot hold are rounded there.
void TBCDField::SetAsCurrencyValue(::Currency value) { SetData(Variant(value)); }
void TBCDField::StoreFloat(double value) { SetData(Variant(::Currency::FromDouble(value))); }

TFMTBCDField::TFMTBCDField(TComponent* owner) : TFloatField(owner) {
  SetDataType(ftFMTBcd);
  SetSize(8);
}

bool TFMTBCDField::ExactText(QString& text) const {
  QByteArray cell;
  // Uses the dataset's stored cell text instead of the double and swaps its point for the local
  // decimal mark. Returns false when there is no dataset or no cell text, so callers fall back to
  // the double.
  if (!DataSet() || !DataSet()->FieldCellText(this, false, cell)) return false;
  text = QString::fromLatin1(cell);
  const QChar point = FormatSettings().DecimalSeparator;
  if (point != u'.') text.replace(u'.', point);
  return true;
}

QString TFMTBCDField::GetAsString() const {
  QString text;
  return ExactText(text) ? text : TFloatField::GetAsString();
}

// Shown as a double would be; the edit text is exact, so editing it back changes nothing.
void TFMTBCDField::GetText(QString& text, bool displayText) const {
  // Exact text is used only for the edit text and only when neither EditFormat nor DisplayFormat
  // is set; otherwise the double formatting of TFloatField applies.
  if (displayText || !EditFormat().isEmpty() || !DisplayFormat().isEmpty() || !ExactText(text))
    TFloatField::GetText(text, displayText);
}

// A plain decimal text is kept digit for digit; other forms go through the double.
void TFMTBCDField::SetAsStringValue(const QString& value) {
  const QString plain = WithoutDigitGroups(WithDecimalPoint(value));
  QString t = plain.trimmed();
  const QChar point = FormatSettings().DecimalSeparator;
  if (point != u'.') t.replace(point, u'.');
  // After the cleanup, the text is normalised to a point and scanned for an optional sign, ASCII
  // digits and at most one point. Anything else, such as a second point or no digits at all, falls
  // back to the double path. "-12.3400" is stored as the double -12.34 with "-12.3400" as its
  // exact text, while "1e5" goes through TFloatField.
  int i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
  int digits = 0, points = 0;
  for (; i < t.size(); ++i) {
    if (t[i].isDigit() && t[i].unicode() < 128)
      ++digits;
    else if (t[i] == u'.' && ++points == 1)
      continue;
    else
      break;
  }
  if (i != t.size() || digits == 0) return TFloatField::SetAsStringValue(value);
  // A leading "+" is dropped from the exact text and a "-" is kept. The double is parsed from the
  // cleaned text with the local mark.
  if (t.startsWith(u'+')) t.remove(0, 1);
  SetData(Variant(TypedFloat(plain, value, this)), t.toLatin1());
}

// ---- Booleans

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(ftBoolean); }

// The text is split at the first ";" into the true and false captions, so "Yes;No" gives Yes and
// No; with no ";" the false caption is empty. Empty input restores True and False. The captions
// also set the default width, so the change affects layout.
void TBooleanField::SetDisplayValues(const QString& values) {
  displayValues_ = values;
  if (values.isEmpty()) {
    trueText_ = QStringLiteral("True");
    falseText_ = QStringLiteral("False");
  } else {
    trueText_ = values.section(QLatin1Char(';'), 0, 0);
    falseText_ = values.section(QLatin1Char(';'), 1);
  }
  PropertyChanged(true);
}

// A Boolean reads as its caption, not as "T" or "F".
QString TBooleanField::GetAsString() const {
  const Variant v = GetData();
  if (v.IsNull()) return QString();
  return v.ToBool() ? trueText_ : falseText_;
}

bool TBooleanField::GetAsBoolean() const {
  const Variant v = GetData();
  return !v.IsNull() && v.ToBool();
}

void TBooleanField::SetVarValue(const Variant& value) {
  if (!SetEmptyOrText(value)) SetAsBooleanValue(value.ToBool());
}

void TBooleanField::SetAsStringValue(const QString& value) {
  const QString v = value.trimmed();
  if (v.isEmpty()) {
    Clear();
    return;
  }
  // Typed text is matched as a prefix of the captions, without regard to case, true first: with
  // True and False, "t" or "tr" give true and "f" gives false. A prefix shared by both captions
  // reads as true.
  if (trueText_.startsWith(v, Qt::CaseInsensitive)) {
    SetAsBooleanValue(true);
  } else if (falseText_.startsWith(v, Qt::CaseInsensitive)) {
    SetAsBooleanValue(false);
  } else {
    throw EDatabaseError(QStringLiteral("Неверное логическое значение \"%1\" в поле \"%2\"")
                             .arg(value, DisplayName()));
  }
}

void TBooleanField::SetAsBooleanValue(bool value) { SetData(Variant(value)); }

// The width is that of the widest caption, e.g. 5 for True/False.
int TBooleanField::GetDefaultWidth() const { return qMax(trueText_.size(), falseText_.size()); }

// ---- dates and times

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { SetDataType(ftDateTime); }

TDateTime TDateTimeField::GetAsDateTime() const {
  const Variant v = GetData();
  return v.IsNull() ? 0 : v.ToDateTime();
}

// The string form is the edit text, so it keeps GetText's handling of out-of-range dates.
QString TDateTimeField::GetAsString() const {
  QString text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetVarValue(const Variant& value) {
  if (!SetEmptyOrText(value)) SetAsDateTimeValue(value.ToDateTime());
}

void TDateTimeField::SetAsStringValue(const QString& value) {
  const QString v = value.trimmed();
  if (v.isEmpty()) {
    Clear();
    return;
  }
  TDateTime d;
  const QByteArray utf8 = v.toUtf8();
  // Parsing tries, in order: the server's own text form; then, except for time fields, a value
  // beyond the type's range stored with its text; then the locale's date, time or date-time form
  // chosen by DataType. A locale failure raises with the trimmed text.
  if (valuecodec::ParseDateTime(utf8, d)) {  // the server's own form
    SetAsDateTimeValue(d);
  } else if (DataType() != ftTime && valuecodec::ParseDateBeyondRange(utf8, d)) {
    SetData(Variant::FromDate(d), utf8);  // kept as written: the value stands in for it
  } else if (DataType() == ftDate) {
    if (!TryStrToDate(v, d)) RefuseText("Неверная дата", v, this);
    SetAsDateTimeValue(d);
  } else if (DataType() == ftTime) {
    if (!TryStrToTime(v, d)) RefuseText("Неверное время", v, this);
    SetAsDateTimeValue(d);
  } else {
    if (!TryStrToDateTime(v, d)) RefuseText("Неверные дата и время", v, this);
    SetAsDateTimeValue(d);
  }
}

void TDateTimeField::SetAsDateTimeValue(TDateTime value) {
  // Date fields drop the time part and time fields drop the date before storing, so a full
  // timestamp set on a date field keeps only the day.
  if (DataType() == ftDate)
    value = DateOf(value);
  else if (DataType() == ftTime)
    value = TimeOf(value);
  SetData(Variant::FromDate(value));
}

void TDateTimeField::GetText(QString& text, bool displayText) const {
  const Variant v = GetData();
  if (v.IsNull()) {
    text.clear();
    return;
  }
  const TDateTime d = v.ToDateTime();
  // "infinity" or a year BC is shown as stored, not as the nearest date the type holds. Only
  // those ends of the range can stand for one: other values need no look at the text.
  QByteArray cell;
  TDateTime nearest;
  // The raw cell text is fetched only when the value equals one of the type's end moments and no
  // display format applies to this text. It is shown only if it parses as a value beyond range;
  // otherwise normal formatting runs.
  if ((d == valuecodec::kFirstMoment || d == valuecodec::kLastMoment) &&
      !(displayText && !DisplayFormat().isEmpty()) && DataSet() &&
      DataSet()->FieldCellText(this, false, cell) &&
      valuecodec::ParseDateBeyondRange(cell, nearest)) {
    text = QString::fromUtf8(cell);
    return;
  }
  // DisplayFormat applies to the display text only. The edit text always uses the locale form for
  // the field's DataType.
  if (displayText && !DisplayFormat().isEmpty()) {
    text = FormatDateTime(DisplayFormat(), d);
  } else if (DataType() == ftDate) {
    text = DateToStr(d);
  } else if (DataType() == ftTime) {
    text = TimeToStr(d);
  } else {
    text = DateTimeToStr(d);
  }
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftDate); }
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftTime); }

// ---- binary

TBinaryField::TBinaryField(TComponent* owner) : TField(owner) {}

QByteArray TBinaryField::AsBytes() const {
  const Variant v = GetData();
  // The Variant holds the bytes as a string, and valuecodec converts between the two in each
  // direction.
  return v.IsNull() ? QByteArray() : valuecodec::StringToBytes(v.ToString());
}

void TBinaryField::SetAsBytes(const QByteArray& bytes) {
  SetData(Variant(valuecodec::BytesToString(bytes)));
}

QString TBinaryField::GetAsString() const {
  const Variant v = GetData();
  return v.IsNull() ? QString() : v.ToString();
}

void TBinaryField::SetAsStringValue(const QString& value) {
  // Empty text clears the field; any other text is stored in the Variant unconverted.
  if (value.isEmpty())
    Clear();
  else
    SetData(Variant(value));
}

void TBinaryField::GetText(QString& text, bool) const {
  // Builds a marker from the class name by dropping the first character and the last five and
  // upper-casing the rest, so a class named TBlobField shows "(BLOB)".
  text = QStringLiteral("(%1)").arg(ClassName().mid(1).chopped(5).toUpper());
}

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner) {
  SetDataType(ftBytes);
  SetSize(16);
}

TVarBytesField::TVarBytesField(TComponent* owner) : TBytesField(owner) { SetDataType(ftVarBytes); }

TBlobField::TBlobField(TComponent* owner) : TBinaryField(owner) { SetDataType(ftBlob); }

int TBlobField::BlobSize() const { return int(AsBytes().size()); }

void TBlobField::LoadFromStream(TStream* stream) {
  if (!stream) return;
  // Reads from the stream's start whatever its current position, and replaces the whole value.
  stream->SetPosition(0);
  SetAsBytes(stream->ReadRest());
}

void TBlobField::SaveToStream(TStream* stream) const {
  if (stream) stream->WriteBuffer(AsBytes());
}

void TBlobField::LoadFromFile(const QString& fileName) {
  // If the file cannot be opened, EFOpenError carries Qt's error text and the field is left
  // unchanged.
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
  SetAsBytes(f.readAll());
}

void TBlobField::SaveToFile(const QString& fileName) const {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
  f.write(AsBytes());
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftMemo); }

QString TMemoField::GetAsString() const {
  const Variant v = GetData();
  return v.IsNull() ? QString() : v.ToString();
}

void TMemoField::SetAsStringValue(const QString& value) {
  if (value.isEmpty())
    Clear();
  else
    SetData(Variant(value));
}

// Memos show their text (first line) rather than a "(MEMO)" marker.
void TMemoField::GetText(QString& text, bool displayText) const {
  text = GetAsString();
  // The display text keeps only the part before the first newline, while the edit text is the
  // whole memo.
  if (displayText) text = text.section(QLatin1Char('\n'), 0, 0);
}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetDataType(ftGraphic); }

TClass DefaultFieldClass(TFieldType type) {
  // Types that share a representation map to one class: fixed-length and GUID types to strings,
  // timestamps to date-time, several binary kinds to blob, several memo kinds to memo. Any
  // unlisted type gives nullptr, which callers must handle.
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid: return TStringField::StaticClass();
    case ftWideString:
    case ftFixedWideChar: return TWideStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime:
    case ftTimeStamp: return TDateTimeField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return TBlobField::StaticClass();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    default: return nullptr;
  }
}
