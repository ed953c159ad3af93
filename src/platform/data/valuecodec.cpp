/*
 * Converts cells between the server's text form and Variant values, by the field type of a column.
 * Decode parses a cell's text and Encode writes a value back as text, each overload on
 * RowsetColumn adding the zone that a column's times of day carry. The parsers beneath them share
 * one rule: the whole text must be taken, or the parse fails and Decode raises EConvertError.
 * StoredTextIsExact tells when a decoded value may hold less than its cell's text, and ParamText
 * writes query parameters from a declared type or, failing that, from the Variant's own type.
 */
#include "platform/data/valuecodec.h"

#include "platform/data/rowset.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace valuecodec {
namespace {

// Text cells of every row decode here. Short texts of ASCII and two-byte sequences (Latin
// and Cyrillic letters) are decoded in place; anything else goes to Qt's decoder, which
// treats invalid and longer sequences its own way.
QString TextOf(QByteArrayView cell) {
  const qsizetype n = cell.size();
  // Each input byte gives at most one UTF-16 unit, so n units always suffice and truncate trims
  // the rest; e.g. bytes 0xD0 0x96 give ((0x10) << 6) | 0x16 = 0x416, one unit from two bytes.
  if (n == 0 || n > 256) return QString::fromUtf8(cell);
  QString out(n, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  const auto* s = reinterpret_cast<const uchar*>(cell.data());
  qsizetype j = 0;
  for (qsizetype i = 0; i < n;) {
    const uchar c = s[i];
    if (c < 0x80) {
      d[j++] = c;
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      d[j++] = char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
    } else {
      // The partly written result is dropped and the whole cell is decoded again, so a fallback
      // never mixes the two decoders.
      return QString::fromUtf8(cell);
    }
  }
  out.truncate(j);
  return out;
}

template <class T>
bool ParseInt(QByteArrayView text, T& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars accepts '-' but not a leading '+'; a '-' still fails for quint16.
  if (b != e && *b == '+') ++b;
  const auto r = std::from_chars(b, e, out);
  // Fails on empty text, on overflow of T (result_out_of_range) and on trailing bytes, e.g. "12 "
  // or "1.0".
  return r.ec == std::errc() && r.ptr == e;
}

bool ParseDouble(QByteArrayView text, double& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  const auto r = std::from_chars(b, e, out);
  if (r.ec == std::errc() && r.ptr == e) return true;
  // The server's own spellings of the special values are matched exactly, only after the numeric
  // parse has failed.
  if (text == "NaN") {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (text == "Infinity") {
    out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (text == "-Infinity") {
    out = -std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// Reads exactly n characters, so the caller must have checked that they exist; any non-digit gives
// -1.
int Digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// Where the zone of a time of day starts ("12:00:00+03"), -1 when the text has none. A time
// alone has no sign before its zone.
qsizetype ZoneStart(QByteArrayView text) {
  // Valid only for times of day: a date's '-' would be taken for a zone.
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == '+' || text[i] == '-') return i;
  return -1;
}

// "+03", "-05:30", "+04:02:33" as seconds east of UTC.
bool ParseZone(QByteArrayView text, int& seconds) {
  // Trace of "-05:30": hours 5 give 18000, then ':' and 30 give 1800, and i reaches n, so seconds
  // is -19800. Scale falls from 3600 to 60 to 1, then to 0, which ends the loop: at most three
  // groups. "+0530" fails on the missing ':'.
  if (text.size() < 3) return false;
  const int sign = text[0] == '-' ? -1 : 1;
  const char* p = text.data() + 1;
  const qsizetype n = text.size() - 1;
  int total = 0;
  qsizetype i = 0;
  for (int scale = 3600; i < n && scale >= 1; scale /= 60) {
    if (scale != 3600 && p[i++] != ':') return false;
    if (i + 2 > n) return false;
    const int v = Digits(p + i, 2);
    if (v < 0) return false;
    total += v * scale;
    i += 2;
  }
  if (i != n) return false;
  seconds = sign * total;
  return true;
}

QByteArray FormatZone(int seconds) {
  const int a = seconds < 0 ? -seconds : seconds;
  char buf[16];
  // Seconds are written only when they are not whole minutes: -19800 gives "-05:30", 14553 gives
  // "+04:02:33", both of which ParseZone reads back.
  const int len = a % 60 ? std::snprintf(buf, sizeof buf, "%c%02d:%02d:%02d",
                                         seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60)
                         : std::snprintf(buf, sizeof buf, "%c%02d:%02d", seconds < 0 ? '-' : '+',
                                         a / 3600, a / 60 % 60);
  return QByteArray(buf, len);
}

// A time of day with its zone as the same moment's time in the zone `into`.
bool ParseTimeInZone(QByteArrayView text, int into, TDateTime& value) {
  // The text is cut before its zone, so ParseDateTime never sees it; a time with no zone is taken
  // to be already in `into`.
  const qsizetype at = ZoneStart(text);
  TDateTime time;
  int from = into;
  // Only a time of day passes: 0 to 1, "24:00:00" included.
  if (!ParseDateTime(at < 0 ? text : text.first(at), time) || time < 0 || time > 1) return false;
  if (at >= 0 && !ParseZone(text.sliced(at), from)) return false;
  if (from == into) {
    value = time;  // "24:00:00" stays the end of the day
    return true;
  }
  const qint64 day = MSecsPerDay;
  // Trace of "12:00:00+03" into 0: 43200000 ms minus 10800000 gives 32400000, which is 09:00.
  // "01:00:00+03" gives -7200000, and the double modulo wraps it to 79200000, 22:00 of the same
  // day.
  qint64 ms = qint64(std::llround(time * double(day))) + qint64(into - from) * 1000;
  ms = ((ms % day) + day) % day;
  value = double(ms) / double(day);
  return true;
}

// The server writes money in its monetary locale: "$1,234.56", "-$0.50", "1 234,56 ₽",
// "($5.00)". The separator before the last one or two digits is the decimal point; others,
// symbols and spaces are dropped. Empty when the text has no digits.
QByteArray MoneyAsNumber(QByteArrayView text) {
  // Only the last '.' or ',' counts: each one resets point and the digit count after it.
  // "$1,234.56": after ',' come three digits, after '.' two, so "123456" becomes "1234.56".
  // "$1,234" stays "1234". The bytes of a currency sign are dropped as non-digits.
  QByteArray digits;
  bool neg = false;
  qsizetype point = -1;
  int afterSeparator = -1;
  for (const char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digits += ch;
      if (afterSeparator >= 0) ++afterSeparator;
    } else if (ch == '.' || ch == ',') {
      point = digits.size();
      afterSeparator = 0;
    } else if (ch == '-' || ch == '(') {
      neg = true;
    }
  }
  if (digits.isEmpty()) return {};
  if (point >= 0 && afterSeparator >= 1 && afterSeparator <= 2) digits.insert(point, '.');
  if (neg) digits.prepend('-');
  return digits;
}

// The type is not used; only the text goes into the message.
[[noreturn]] void BadText(TFieldType, QByteArrayView text) {
  throw EConvertError(QStringLiteral("\"%1\" is not a valid value").arg(QString::fromUtf8(text)));
}

}  // namespace

// Takes "YYYY-MM-DD", "HH:MM[:SS[.fraction]]" or both, joined by ' ' or 'T', with an optional zone
// after the time. Nothing may follow.
bool ParseDateTime(QByteArrayView text, TDateTime& value) {
  const char* p = text.data();
  const int n = int(text.size());
  int i = 0;
  TDateTime date = 0;
  bool hasDate = false;
  if (n >= 10 && p[4] == '-' && p[7] == '-') {
    const int y = Digits(p, 4), m = Digits(p + 5, 2), d = Digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0 || !TryEncodeDate(y, m, d, date)) return false;
    hasDate = true;
    i = 10;
    if (i < n && (p[i] == ' ' || p[i] == 'T')) ++i;
  }
  TDateTime time = 0;
  if (i + 5 <= n && p[i + 2] == ':') {
    const int h = Digits(p + i, 2), mi = Digits(p + i + 3, 2);
    int sec = 0, ms = 0;
    i += 5;
    if (i + 3 <= n && p[i] == ':') {
      sec = Digits(p + i + 1, 2);
      i += 3;
      if (i < n && p[i] == '.') {
        ++i;
        int scale = 100;
        // Only three fraction digits count: scale falls to 0 and stays there, so "56.789123" gives
        // 789 ms, truncated rather than rounded.
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, scale /= 10) ms += (p[i] - '0') * scale;
      }
    }
    // A non-digit hour or minute shows here as -1; a date alone leaves the time at 0.
    if (h < 0 || mi < 0 || sec < 0) return false;
    if (h == 24 && mi == 0 && sec == 0) {  // "24:00:00" is the end of the day
      time = 1;
    } else if (!TryEncodeTime(h, mi, sec, ms, time)) {
      return false;
    }
    // A zone ("+03", "-05:30") is dropped: the server writes timestamps in the session's
    // zone, the client's own (set at connect), so the text is already local time. Times of
    // day keep a zone of their own: their column's Decode moves them.
    if (i < n && (p[i] == '+' || p[i] == '-')) {
      ++i;
      while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ':')) ++i;
    }
  } else if (!hasDate) {
    return false;
  }
  if (i != n) return false;
  value = hasDate ? ComposeDateTime(date, time) : time;
  return true;
}

// Texts that ParseDateTime rejects: the infinities, years BC (a leading digit and a " BC" ending)
// and years of five digits or more, which fail its p[4] == '-' test. They are clamped to the first
// or last moment, e.g. "10000-01-01" counts five digits and gives kLastMoment.
bool ParseDateBeyondRange(QByteArrayView text, TDateTime& value) {
  if (text == "infinity") {
    value = kLastMoment;
    return true;
  }
  if (text == "-infinity" ||
      (text.endsWith(" BC") && text.size() > 3 && text[0] >= '0' && text[0] <= '9')) {
    value = kFirstMoment;
    return true;
  }
  qsizetype year = 0;  // a year of five digits or more
  while (year < text.size() && text[year] >= '0' && text[year] <= '9') ++year;
  if (year > 4 && year < text.size() && text[year] == '-') {
    value = kLastMoment;
    return true;
  }
  return false;
}

QByteArray FormatDateTimeIso(TDateTime value, TFieldType type) {
  int y, m, d, h, mi, s, ms;
  DecodeDateTime(value, y, m, d, h, mi, s, ms);
  char buf[40];
  int len;
  // A date drops its time of day; ftDateTime, ftTimeStamp and any other type get date and time.
  // Milliseconds are written only when nonzero.
  if (type == ftDate) {
    len = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  } else if (type == ftTime) {
    len = ms ? std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", h, mi, s, ms)
             : std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
  } else {
    len = ms ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, mi,
                             s, ms)
             : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
  }
  return QByteArray(buf, len);
}

QByteArray FormatDouble(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  // With no precision given, to_chars writes the shortest text that reads back as the same double.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return QByteArray(buf, int(r.ptr - buf));
}

QByteArray FormatCurrency(Currency c) {
  const bool neg = c.Raw < 0;
  // Negating Raw + 1 and adding one back avoids overflow for the most negative qint64. Raw -12345
  // gives "-1.2345"; Raw 15000 gives ".5000", cut to "1.5"; Raw 10000 gives "1".
  const quint64 a = neg ? quint64(-(c.Raw + 1)) + 1 : quint64(c.Raw);
  QByteArray out = QByteArray::number(a / 10000);
  int frac = int(a % 10000);
  if (frac) {
    char buf[6];
    std::snprintf(buf, sizeof buf, ".%04d", frac);
    QByteArray f(buf);
    while (f.endsWith('0')) f.chop(1);
    out += f;
  }
  return neg ? "-" + out : out;
}

// Keeps four decimals, rounds on the fifth and ignores the rest: "1.23456" gives 2345 plus one,
// Raw 12346. The sign is applied after rounding, so a negative rounds away from zero too. ".5"
// parses; ".", "" and exponents fail.
bool ParseCurrency(QByteArrayView text, Currency& value) {
  const char* p = text.data();
  const int n = int(text.size());
  int i = 0;
  bool neg = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
  qint64 whole = 0;
  int digits = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
    // Stops before whole * 10000 plus a fraction and a round-up could pass the largest qint64.
    if (whole > (std::numeric_limits<qint64>::max() / 10000 - 9) / 10) return false;
    whole = whole * 10 + (p[i] - '0');
  }
  qint64 frac = 0;
  int scale = 1000;
  bool roundUp = false;
  if (i < n && p[i] == '.') {
    ++i;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
      if (scale > 0) {
        frac += (p[i] - '0') * scale;
        scale /= 10;
      } else if (scale == 0) {
        roundUp = p[i] >= '5';  // the fifth decimal rounds half away from zero
        scale = -1;
      }
    }
  }
  if (i != n || digits == 0) return false;
  qint64 raw = whole * 10000 + frac + (roundUp ? 1 : 0);
  value = Currency::FromRaw(neg ? -raw : raw);
  return true;
}

QString BytesToString(QByteArrayView bytes) {
  // Each byte becomes one character below 256, and StringToBytes keeps each character's low 8
  // bits, so binary cells survive Decode then Encode unchanged.
  return QString::fromLatin1(bytes.data(), bytes.size());
}

QByteArray StringToBytes(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (int i = 0; i < text.size(); ++i) out[i] = char(text[i].unicode() & 0xFF);
  return out;
}

// Any text that does not fit the type raises EConvertError through BadText.
Variant Decode(TFieldType type, QByteArrayView cell) {
  switch (type) {
    case ftSmallint: {
      qint16 v;
      if (!ParseInt(cell, v)) BadText(type, cell);
      return Variant::FromSmallint(v);
    }
    case ftWord: {
      quint16 v;
      if (!ParseInt(cell, v)) BadText(type, cell);
      return Variant::FromWord(v);
    }
    case ftInteger:
    case ftAutoInc: {
      int v;
      if (!ParseInt(cell, v)) BadText(type, cell);
      return Variant(v);
    }
    case ftLargeint: {
      qint64 v;
      if (!ParseInt(cell, v)) BadText(type, cell);
      return Variant(v);
    }
    case ftFloat:
    case ftFMTBcd: {
      double v;
      if (!ParseDouble(cell, v)) BadText(type, cell);
      return Variant(v);
    }
    case ftCurrency:
    case ftBCD: {
      Currency c;
      double d;
      bool exact = ParseCurrency(cell, c);
      QByteArray money;
      // Only ftCurrency strips money formatting, and only when the text is neither an exact
      // decimal nor a double.
      if (!exact && type == ftCurrency && !ParseDouble(cell, d)) {
        money = MoneyAsNumber(cell);
        if (money.isEmpty()) BadText(type, cell);
        // The view now points into money, which lives until the function returns.
        cell = money;
        exact = ParseCurrency(cell, c);
      }
      if (!exact) {
        if (!ParseDouble(cell, d)) BadText(type, cell);
        // numeric(18,0) holds more than a Currency: such a value is read as a double.
        if (!(std::fabs(d) < 9.2e14)) return Variant(d);
        c = Currency::FromDouble(d);
      }
      return Variant(c);
    }
    case ftBoolean:
      // Only the first character counts; an empty cell is false.
      return Variant(!cell.isEmpty() && (cell[0] == 't' || cell[0] == 'T' || cell[0] == '1' ||
                                         cell[0] == 'y' || cell[0] == 'Y'));
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      TDateTime v;
      if (!ParseDateTime(cell, v) && !ParseDateBeyondRange(cell, v)) BadText(type, cell);
      return Variant::FromDate(v);
    }
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo: return Variant::FromOleStr(TextOf(cell));
    default:
      if (IsBinaryType(type)) return Variant(BytesToString(cell));
      return Variant(TextOf(cell));
  }
}

QByteArray Encode(TFieldType type, const Variant& v) {
  switch (type) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    // Each integer type is written through ToInt; only ftLargeint needs 64 bits.
    case ftAutoInc: return QByteArray::number(v.ToInt());
    case ftLargeint: return QByteArray::number(v.ToInt64());
    case ftFloat:
    case ftFMTBcd: return FormatDouble(v.ToDouble());
    case ftCurrency:
    case ftBCD: return FormatCurrency(v.ToCurrency());
    case ftBoolean: return v.ToBool() ? "t" : "f";
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return FormatDateTimeIso(v.ToDateTime(), type);
    default:
      if (IsBinaryType(type)) return StringToBytes(v.ToString());
      return v.ToString().toUtf8();
  }
}

Variant Decode(const RowsetColumn& column, QByteArrayView cell) {
  // The zone is applied only to ftTime columns that have an offset; other columns ignore
  // zoneOffset.
  if (!column.zoneOffset || column.type != ftTime) return Decode(column.type, cell);
  TDateTime v;
  if (!ParseTimeInZone(cell, *column.zoneOffset, v)) BadText(column.type, cell);
  return Variant::FromDate(v);
}

QByteArray Encode(const RowsetColumn& column, const Variant& value) {
  QByteArray text = Encode(column.type, value);
  // Written in ParseZone's form, so the cell decodes back to the same time.
  if (column.zoneOffset && column.type == ftTime) text += FormatZone(*column.zoneOffset);
  return text;
}

// True where the decoded value can hold less than the cell: numerics that may fall back to double,
// fractions past milliseconds, times of day with a zone, and dates beyond TDateTime's range.
bool StoredTextIsExact(TFieldType type, QByteArrayView cell) {
  // A numeric past a Currency's range is read as a double.
  if (type == ftFMTBcd || type == ftBCD) return true;
  if (type != ftDate && type != ftDateTime && type != ftTimeStamp && type != ftTime) return false;
  // Microseconds are more than a TDateTime holds.
  if (const qsizetype point = cell.indexOf('.');
      point >= 0 && point + 4 < cell.size() && cell[point + 4] >= '0' && cell[point + 4] <= '9')
    return true;
  if (type == ftTime) return ZoneStart(cell) >= 0;
  TDateTime v;
  return ParseDateBeyondRange(cell, v);
}

QByteArray ParamText(const Variant& v, TFieldType type) {
  switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      // A string goes out unparsed, so the server reads the date text itself.
      if (v.IsString()) return v.ToString().toUtf8();  // a date text goes as it is
      return FormatDateTimeIso(v.ToDateTime(), type);
    case ftBoolean: return v.ToBool() ? "t" : "f";
    default: break;
  }
  // Without a date or boolean field type, the Variant's own type picks the form.
  switch (v.VType()) {
    case varBoolean: return v.ToBool() ? "t" : "f";
    case varDate: {
      const TDateTime d = v.ToDateTime();
      // A date with no fraction is written without a time of day.
      return FormatDateTimeIso(d, d == std::floor(d) ? ftDate : ftDateTime);
    }
    case varSingle:
    case varDouble: return FormatDouble(v.ToDouble());
    case varCurrency: return FormatCurrency(v.ToCurrency());
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return QByteArray::number(v.ToInt64());
    case varQWord: return QByteArray::number(v.ToQWord());
    default: return v.ToString().toUtf8();
  }
}

}  // namespace valuecodec
