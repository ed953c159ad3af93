/*
 * Maps PostgreSQL server details to client column descriptions. ZoneOffsetSeconds turns a server
 * time zone name into seconds east of UTC: PosixOffset tries POSIX-style text first, then
 * QTimeZone, then the machine's local offset. Describe fills a RowsetColumn's type, size,
 * precision and binary flag from its type oid and type modifier.
 */
#include "platform/data/pgtypes_p.h"

#include <QtCore/QTimeZone>

#include <optional>

namespace pgtypes {
namespace {

// The standard offset of a POSIX zone text: "<+05:30>-05:30", "MSK-3", "-04:30"; counted west
// of UTC there, returned east. Nothing for other names.
std::optional<int> PosixOffset(QByteArrayView name) {
  const char* p = name.data();
  const qsizetype n = name.size();
  qsizetype i = 0;
  if (n > 0 && p[0] == '<') {
    while (i < n && p[i] != '>') ++i;
    // With no closing '>' the text is not a bracketed name, so it is rejected.
    if (i == n) return std::nullopt;
    ++i;
  } else if (n > 0 && (p[0] == '+' || p[0] == '-' || (p[0] >= '0' && p[0] <= '9'))) {
    // an offset without a name: "-04:30"
  } else {
    while (i < n && ((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z'))) ++i;
    // Letters then digits without a sign ("EST5EDT") name a file of the tz database.
    if (i < 3 || i == n || (p[i] != '+' && p[i] != '-')) return std::nullopt;
  }
  int sign = 1;
  if (i < n && (p[i] == '+' || p[i] == '-')) sign = p[i++] == '-' ? -1 : 1;
  if (i == n) return std::nullopt;
  int seconds = 0;
  for (int part = 0, scale = 3600; part < 3 && i < n; ++part, scale /= 60) {
    if (part > 0) {
      if (p[i] != ':') break;
      ++i;
    }
    int value = 0, digits = 0;
    // Each part takes at most three digits. Text after the last part, such as "EDT" in
    // "EST5EDT"-like names with a sign, is ignored when no ':' follows.
    for (; i < n && p[i] >= '0' && p[i] <= '9' && digits < 3; ++i, ++digits)
      value = value * 10 + (p[i] - '0');
    if (digits == 0) return std::nullopt;
    seconds += value * scale;
  }
  return -sign * seconds;
}

}  // namespace

int ZoneOffsetSeconds(QByteArrayView zoneName, const QDateTime& when) {
  if (const auto posix = PosixOffset(zoneName)) return *posix;
  const QTimeZone zone(zoneName.toByteArray());
  // An empty name never uses QTimeZone and goes to the local offset.
  if (zone.isValid() && !zoneName.isEmpty()) return zone.offsetFromUtc(when);
  return when.toLocalTime().offsetFromUtc();
}

void Describe(RowsetColumn& c) {
  c.binary = false;
  c.precision = 0;
  switch (c.typeOid) {
    case 16: c.type = ftBoolean; break;
    case 17:
      c.type = ftBlob;
      c.binary = true;
      break;
    case 18:
      c.type = ftFixedChar;
      c.size = 1;
      break;
    case 19:
      c.type = ftString;
      c.size = 63;
      break;
    case 20: c.type = ftLargeint; break;
    case 21: c.type = ftSmallint; break;
    case 23: c.type = ftInteger; break;
    case 26: c.type = ftLargeint; break;  // oid is unsigned 32-bit
    case 114:
    case 142:
    case 3802: c.type = ftMemo; break;  // json, xml, jsonb
    case 700:
    case 701: c.type = ftFloat; break;
    case 790: c.type = ftCurrency; break;
    case 1042:
      c.type = ftFixedChar;
      // For character types the modifier is the declared length plus 4. A modifier of 24 gives
      // size 20. An unspecified modifier gives 1.
      c.size = c.typeMod > 4 ? c.typeMod - 4 : 1;
      break;
    case 1043:
      c.type = ftString;
      c.size = c.typeMod > 4 ? c.typeMod - 4 : UnboundedStringSize;
      break;
    case 1082: c.type = ftDate; break;
    case 1083:
    case 1266: c.type = ftTime; break;
    case 1114:
    case 1184: c.type = ftDateTime; break;
    case 1700:
      if (c.typeMod >= 4) {
        // The modifier minus 4 holds the precision in its high 16 bits. The scale is in the low 11
        // bits, sign-extended. For numeric(5,-2), the low bits 0x7FE become 0x3FE - 0x400 = -2.
        const int precision = ((c.typeMod - 4) >> 16) & 0xFFFF;
        const int scale = (((c.typeMod - 4) & 0x7FF) ^ 0x400) - 0x400;  // numeric(5,-2)
        c.precision = precision;
        c.size = scale < 0 ? 0 : scale;  // rounded to tens, hundreds...: no decimals
        // ftBCD is used only up to 18 digits with at most 4 decimals.
        c.type = precision <= 18 && scale <= 4 ? ftBCD : ftFMTBcd;
      } else {
        // Numeric without a declared precision gets room for 32 digits with 8 decimals.
        c.type = ftFMTBcd;
        c.precision = 32;
        c.size = 8;
      }
      break;
    case 2950:
      c.type = ftString;
      c.size = 36;
      break;  // uuid
    default:
      c.type = ftString;
      c.size = UnboundedStringSize;
      break;  // text, unknown, interval, ...
  }
}

}  // namespace pgtypes
