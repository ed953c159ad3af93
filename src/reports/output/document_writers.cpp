#include "reports/output/document_writers.h"

#include "platform/rtl/codepage.h"
#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/output_state.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvReps_DocWriters {

namespace {

// Eight characters of printable ASCII (0x20..0x7F), or with cyrillic1251 also of А..я (code
// page 1251's 0xC0..0xFF), to their eight bytes; false, and nothing written, when any of them is
// neither.
inline bool PutSimple8(const QChar* src, char* dst, bool cyrillic1251) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i top = _mm_set1_epi16(short(0x8000));
  // x - from < count unsigned, as a signed comparison with the top bits flipped.
  const auto inRange = [&](short from, short count) {
    const __m128i t = _mm_xor_si128(_mm_sub_epi16(v, _mm_set1_epi16(from)), top);
    return _mm_cmplt_epi16(t, _mm_set1_epi16(short(0x8000 | count)));
  };
  const __m128i ascii = inRange(0x20, 0x60);
  if (_mm_movemask_epi8(ascii) == 0xFFFF) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(v, v));
    return true;
  }
  if (!cyrillic1251) return false;
  const __m128i cyr = inRange(0x0410, 0x40);
  if (_mm_movemask_epi8(_mm_or_si128(ascii, cyr)) != 0xFFFF) return false;
  const __m128i bytes = _mm_sub_epi16(v, _mm_and_si128(cyr, _mm_set1_epi16(0x0410 - 0xC0)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(bytes, bytes));
  return true;
#else
  for (int k = 0; k < 8; ++k) {
    const ushort u = src[k].unicode();
    if (!(u >= 0x20 && u < 0x80) && !(cyrillic1251 && u >= 0x0410 && u <= 0x044F)) return false;
  }
  for (int k = 0; k < 8; ++k) {
    const ushort u = src[k].unicode();
    dst[k] = char(u < 0x80 ? u : 0xC0 + (u - 0x0410));
  }
  return true;
#endif
}

}  // namespace

QString TableClose() { return QStringLiteral("</table>"); }

void AppendEncodedLine(QByteArray& bytes, const QString& line, bool markup, bool dos) {
  const TCodePage page = dos ? TCodePage::Cp866 : TCodePage::Cp1251;
  const qsizetype n = line.size();
  const QChar* src = line.constData();
  qsizetype at = bytes.size();
  // One byte per character is the rule; references grow the buffer as they come.
  bytes.resize(at + n);
  char* dst = bytes.data();
  const auto put = [&](const QByteArray& more) {
    bytes.resize(bytes.size() + more.size() - 1);
    dst = bytes.data();
    std::memcpy(dst + at, more.constData(), size_t(more.size()));
    at += more.size();
  };
  for (qsizetype i = 0; i < n; ++i) {
    // Markup is mostly ASCII, texts mostly Russian: runs of both go eight characters a step.
    while (i + 8 <= n && PutSimple8(src + i, dst + at, !dos)) i += 8, at += 8;
    if (i >= n) break;
    const ushort u = src[i].unicode();
    if (u >= 0x20 && u < 0x80) {
      dst[at++] = char(u);
      continue;
    }
    if (u < 0x20) {
      // A form feed is the text page break.
      dst[at++] = u == 9 || u == 10 || u == 13 || (u == 12 && !markup) ? char(u) : '?';
      continue;
    }
    // А..я are most of the non-ASCII text: their 1251 codes follow in one run.
    const int code =
        !dos && u >= 0x0410 && u <= 0x044F ? 0xC0 + (u - 0x0410) : CharCode(src[i], page);
    if (code >= 0) {
      dst[at++] = char(code);
      continue;
    }
    const bool pair = src[i].isHighSurrogate() && i + 1 < n && src[i + 1].isLowSurrogate();
    if (!markup) {
      if (pair) {
        ++i;
        bytes.chop(1);
        dst = bytes.data();
      }
      dst[at++] = '?';
      continue;
    }
    char32_t cp = u;
    if (pair) {
      cp = QChar::surrogateToUcs4(src[i], src[i + 1]);
      ++i;
      bytes.chop(1);
      dst = bytes.data();
    }
    put("&#" + QByteArray::number(quint32(cp)) + ';');
  }
  bytes.truncate(at);
}

QByteArray EncodeLine(const QString& line, bool markup, bool dos) {
  QByteArray bytes;
  AppendEncodedLine(bytes, line, markup, dos);
  return bytes;
}

namespace {

// End of the RTF control word or symbol at i (a backslash): letters with an optional signed
// number and one delimiting blank; "\'" with two hex digits; else the one character after it.
qsizetype RtfControlEnd(const QString& line, qsizetype i) {
  const qsizetype n = line.size();
  qsizetype e = i + 1;
  if (e >= n) return n;
  const auto isAsciiLetter = [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
  };
  if (line.at(e) == QLatin1Char('\'')) return std::min(n, e + 3);
  if (!isAsciiLetter(line.at(e))) return e + 1;
  while (e < n && isAsciiLetter(line.at(e))) ++e;
  if (e < n && line.at(e) == QLatin1Char('-')) ++e;
  while (e < n && line.at(e).isDigit()) ++e;
  if (e < n && line.at(e) == QLatin1Char(' ')) ++e;
  return e;
}

}  // namespace

QString MapCase(const QString& line, int caseMode, TRepType type) {
  if (caseMode == 0) return line;
  const auto map = [caseMode](const QString& s) {
    return caseMode > 0 ? orvReps_Lib::UpperCase(s) : orvReps_Lib::LowerCase(s);
  };
  const TReportDocument& doc = ReportDocument(type);
  if (doc.WritesLines()) return map(line);
  const bool rtf = doc.WritesControlWords();
  const auto special = [rtf](QChar c) {
    return rtf ? c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')
               : c == QLatin1Char('<') || c == QLatin1Char('&');
  };
  QString out;
  out.reserve(line.size());
  qsizetype i = 0;
  while (i < line.size()) {
    const QChar c = line.at(i);
    qsizetype end = i;
    if (!special(c)) {
      while (end < line.size() && !special(line.at(end))) ++end;
      out += map(line.mid(i, end - i));
      i = end;
      continue;
    }
    if (rtf) {
      end = c == QLatin1Char('\\') ? RtfControlEnd(line, i) : i + 1;
    } else if (c == QLatin1Char('<')) {
      end = line.indexOf(QLatin1Char('>'), i);
      end = end < 0 ? line.size() : end + 1;
    } else {
      end = line.indexOf(QLatin1Char(';'), i);
      end = end < 0 || end - i > 10 ? i + 1 : end + 1;
    }
    out += line.mid(i, end - i);
    i = end;
  }
  return out;
}

}  // namespace orvReps_DocWriters
