/*
 * Finds the numeric parameter of a listed colour control word in RTF text, so the caller can
 * rewrite that number in place. CharClass sorts each character into one of twelve classes.
 * kTransitions maps a state and a class to the next state. NextColorParam walks the text through
 * these states and asks FindKeyword whether a word that runs into a parameter is one of
 * RtfColorKeywords. Every position passed in or out is 1-based.
 */
#include "reports/output/rtf_colour_scan.h"

#include <cstring>

namespace orvReps_RtfScan {
namespace {

enum : int {
  rsText,
  rsDelimiter,
  rsGroupOpen,
  rsGroupClose,
  rsBackslash,
  rsWord,
  rsBadWord,
  rsParam,
  rsEscapedChar,
  rsHex1,
  rsHex2,
  rsHexDone
};

constexpr int CharClass(char16_t c) {
  if (c >= 'g' && c <= 'z') return 0;
  if (c >= 'G' && c <= 'Z') return 1;
  if (c == ' ') return 3;
  if (c == '\r' || c == '\n') return 4;
  if (c == '{') return 5;
  if (c == '}') return 6;
  if (c == '\\') return 7;
  if (c == '-' || (c >= '0' && c <= '9')) return 8;
  if (c >= 'A' && c <= 'F') return 9;
  if (c >= 'a' && c <= 'f') return 10;
  if (c == '\'') return 11;
  return 2;
}

// Rows are the current state and columns the class from CharClass. After a backslash, a lowercase
// letter starts a word. A digit or '-' after a word starts its parameter. A quote starts two
// characters that are taken whatever they are.
constexpr int kTransitions[12][12] = {
    {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},
    {5, 6, 1, 1, 1, 8, 8, 8, 1, 6, 5, 9},
    {5, 6, 6, 1, 1, 2, 3, 4, 7, 6, 5, 0},
    {6, 6, 0, 1, 1, 2, 3, 4, 6, 6, 6, 0},
    {0, 0, 0, 1, 1, 2, 3, 4, 7, 0, 0, 0},
    {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11},
    {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},
};

}  // namespace

int FindKeyword(const QString& text, int first, int last) {
  const int n = last - first + 1;
  const int shortest = static_cast<int>(std::strlen(RtfColorKeywords.front()));
  const int longest = static_cast<int>(std::strlen(RtfColorKeywords.back()));
  // A span that is shorter than "cb", longer than "clcfpatraw", or outside the text is rejected at
  // once.
  if (n < shortest || n > longest || first < 1 || last > text.size()) return -1;
  for (int k = 0; k < static_cast<int>(RtfColorKeywords.size()); ++k) {
    const int len = static_cast<int>(std::strlen(RtfColorKeywords[k]));
    // The list grows by length, so once a keyword is longer than the span, no later keyword can
    // match.
    if (len > n) return -1;
    if (len == n && QStringView(text).mid(first - 1, n) == QLatin1String(RtfColorKeywords[k]))
      return k;
  }
  return -1;
}

// Example: for "\cf2 x" from pos 1, '\' enters the backslash state and 'c' starts a word, so pos
// becomes 2. Then '2' starts a parameter, FindKeyword(2, 3) finds "cf" (index 1) and pos becomes
// 4. The blank ends the parameter, so param is "2", pos stays 4 and the call returns 1.
int NextColorParam(QString& param, const QString& text, int& pos, int state) {
  if (text.size() < pos || pos < 1) return -1;
  int result = -1;
  for (int i = pos; i <= text.size(); ++i) {
    const int next = kTransitions[state][CharClass(text[i - 1].unicode())];
    if (next != state) {
      // Only a parameter whose word was found is reported, and pos then marks its last character.
      if (state == rsParam && result >= 0) {
        param = text.mid(pos - 1, i - pos);
        pos = i - 1;
        return result;
      }
      if (next == rsWord) {
        pos = i;
      } else if (next == rsParam) {
        // A word that is not listed sets result to -1, so its parameter is passed over.
        result = FindKeyword(text, pos, i - 1);
        if (result >= 0) pos = i;
      }
    }
    state = next;
  }
  return -1;
}

}  // namespace orvReps_RtfScan
