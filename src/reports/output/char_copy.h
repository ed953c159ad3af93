#pragma once
// Copies of the short pieces report lines are made of (tags, class names, cell texts), done in
// place: a library call per piece costs more than the piece here, and the library's wide-register
// copies slow the whole process down on some processors.
#include <QtCore/QString>

#include <cstddef>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvReps_CharCopy {

// n characters, from one to two words' worth, as two word moves: one at each end.
template <typename Word>
inline void CopyEnds(char16_t* dst, const char16_t* src, std::ptrdiff_t n) {
  constexpr std::ptrdiff_t w = sizeof(Word) / sizeof(char16_t);
  Word a, b;
  std::memcpy(&a, src, sizeof a);
  std::memcpy(&b, src + n - w, sizeof b);
  std::memcpy(dst, &a, sizeof a);
  std::memcpy(dst + n - w, &b, sizeof b);
}

inline void CopyChars(char16_t* dst, const char16_t* src, std::ptrdiff_t n) {
#if defined(__SSE2__)
  // Most pieces are short: the last few characters go in one overlapping move, not one by one.
  if (n >= 8) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 8));
    char16_t* const lastAt = dst + n - 8;
    for (; n > 8; n -= 8, src += 8, dst += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lastAt), last);
    return;
  }
  if (n >= 4) return CopyEnds<quint64>(dst, src, n);
  if (n >= 2) return CopyEnds<quint32>(dst, src, n);
#endif
  for (; n > 0; --n) *dst++ = *src++;
}

// A literal's view with its length fixed when compiled: QStringView(u"...") looks for the end
// character by character each time it runs.
template <std::size_t N>
constexpr QStringView Lit(const char16_t (&s)[N]) {
  return QStringView(s, qsizetype(N - 1));
}

// out += piece, the piece not being out's own characters.
inline void AppendChars(QString& out, QStringView piece) {
  if (piece.isEmpty()) return;
  const qsizetype at = out.size();
  out.resize(at + piece.size());
  CopyChars(reinterpret_cast<char16_t*>(out.data()) + at,
            reinterpret_cast<const char16_t*>(piece.data()), piece.size());
}

// out += each piece in turn: one growth of out, then copies. No piece may be out's own
// characters.
inline void AppendPieces(QString& out, std::initializer_list<QStringView> pieces) {
  qsizetype n = 0;
  for (const QStringView p : pieces) n += p.size();
  const qsizetype at = out.size();
  out.resize(at + n);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
  for (const QStringView p : pieces) {
    CopyChars(dst, reinterpret_cast<const char16_t*>(p.data()), p.size());
    dst += p.size();
  }
}

// out = text rewritten by fill, which writes from the pointer it is given and returns the end
// of what it wrote, in out's own room when it has some (every text cell of a row comes here).
// Texts up to kOnePassLength characters are written in one pass into room for perChar
// characters each; longer ones are measured first (measure: the written size, -1 when the
// text stays as it is), so that a reused buffer never keeps several times a long text's room.
constexpr qsizetype kOnePassLength = 256;
template <typename Measure, typename Fill>
void FillInRoom(QString& out, const QString& text, qsizetype perChar, Measure measure, Fill fill) {
  const qsizetype n = text.size();
  qsizetype size = n * perChar;
  if (n == 0 || n > kOnePassLength) {
    size = n == 0 ? -1 : measure();
    if (size < 0) {
      out = text;
      return;
    }
  }
  // A shared buffer is not copied first.
  if (out.isDetached())
    out.resize(size);
  else
    out = QString(size, Qt::Uninitialized);
  char16_t* begin = reinterpret_cast<char16_t*>(out.data());
  out.resize(fill(begin) - begin);
}

// out = the decimal digits of value, as QString::number writes them, in out's own buffer
// when it has one (integer cells of every row come here).
inline void SetIntegerText(QString& out, qint64 value) {
  char16_t digits[20];
  int at = 20;
  quint64 u = value < 0 ? 0 - quint64(value) : quint64(value);
  do {
    digits[--at] = char16_t(u'0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (value < 0) digits[--at] = u'-';
  if (out.isDetached())
    out.resize(20 - at);
  else
    out = QString(20 - at, Qt::Uninitialized);
  CopyChars(reinterpret_cast<char16_t*>(out.data()), digits + at, 20 - at);
}

}  // namespace orvReps_CharCopy
