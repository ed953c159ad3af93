/*
 * Writes RTF for FRAME text, page breaks and cell pieces. RtfFrame reads the colours and fonts
 * listed in a frame definition and registers them in the run's colour and font tables. When the
 * numbers they get there differ from their places in the list, it rewrites the listed colour
 * parameters, found through NextColorParam, and the \f and \af font numbers in the frame text. The
 * orvReps_CellWriters helpers escape text and font names, repair text cut inside a control word,
 * and build the style, font, colour, margin, header, footer and alignment words that the row and
 * document writers put together.
 */
#include "reports/output/rtf_writer.h"

#include "reports/output/document_blocks.h"
#include "reports/output/rtf_document.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/output_state.h"
#include "reports/output/rtf_colour_scan.h"

namespace {

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  // Example: 'G' is not rejected and gives 7, the low four bits of its code.
  return u & 0xF;  // not rejected: some value
}

// The first occurrence of c at the start or after a blank.
int ListStart(const QString& d, QChar c) {
  // A match inside a word is skipped: in "a$b" the '$' follows a letter, so it does not count.
  for (int i = 0; i < d.size(); ++i)
    if (d[i] == c && (i == 0 || d[i - 1] == QLatin1Char(' '))) return i;
  return -1;
}

void RtfFrame(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& d,
              const QString& text, TFormatCommands* cmds, int upTo) {
  // colorIdx[k] and fontIdx[k] hold the run's table number for the k-th colour and the k-th font
  // of the definition.
  std::vector<int> colorIdx, fontIdx;
  const int cs = ListStart(d, QLatin1Char('$'));
  if (cs >= 0) {
    int ce = d.indexOf(QLatin1Char(' '), cs);
    if (ce < 0) ce = d.size();
    const QString list = d.mid(cs + 1, ce - cs - 1);
    // Six hex characters make one colour value, read most significant first, and a tail shorter
    // than six is ignored. Example: a list of twelve characters gives two colours.
    for (int k = 0; k + 6 <= list.size(); k += 6) {
      qint32 v = 0;
      for (int j = 0; j < 6; ++j) v = v * 16 + HexDigit(list[k + j]);
      colorIdx.push_back(out.RepColors.FindOrAdd(v));
    }
  }
  const int fs = ListStart(d, QLatin1Char('\''));
  const int fe = d.lastIndexOf(QLatin1Char('\''));
  // The font list runs from the first quote that starts a word to the last quote of the
  // definition. It is split at commas, and the names are taken as written, blanks included.
  if (fs >= 0 && fe > fs) {
    for (const QString& name : d.mid(fs + 1, fe - fs - 1).split(QLatin1Char(','))) {
      TTextSize& e = out.TextSizes.FindByName(canvas, name);
      fontIdx.push_back(out.TextSizes.FontNumber(e));
    }
  }
  // True when some entry is not its own index. An identity list such as {0, 1, 2}, or an empty
  // one, needs no rewrite.
  auto moved = [](const std::vector<int>& v) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] != static_cast<int>(i)) return true;
    return false;
  };
  const bool renumberColors = moved(colorIdx), renumberFonts = moved(fontIdx);
  orvReps_FormatWriters::Rewrite(result, text, cmds, upTo, [&](QString& t) {
    // In each text t, colours are renumbered before fonts.
    if (renumberColors) {
      QString param;
      int pos = 1;
      QStringList words;
      for (const char* w : orvReps_RtfScan::RtfColorKeywords) words << QLatin1String(w);
      // Each call restarts the scan in the text state from pos. Example: with colorIdx {0, 4},
      // "\cf1 " becomes "\cf4 ". Since pos is the 1-based last character of the parameter, pos -
      // param.size() is its 0-based start.
      while (orvReps_RtfScan::NextColorParam(param, t, pos, 0) >= 0) {
        bool ok = false;
        const int n = param.toInt(&ok);
        // A negative, non-numeric or out-of-range parameter, or one whose number would not change,
        // stays as written.
        if (ok && n >= 0 && n < static_cast<int>(colorIdx.size()) && colorIdx[n] >= 0 &&
            colorIdx[n] != n) {
          const QString repl = QString::number(colorIdx[n]);
          t.replace(pos - param.size(), param.size(), repl);
          // pos moves to the last character of the new number, and ++pos past it, so a written
          // number is never scanned again.
          pos += repl.size() - param.size();
        }
        ++pos;
      }
    }
    if (renumberFonts) {
      for (const QString& marker : {QStringLiteral("\\f"), QStringLiteral("\\af")}) {
        int at = t.indexOf(marker);
        while (at >= 0) {
          const int s = at + marker.size();
          int e = s;
          while (e < t.size() && t[e].isDigit()) ++e;
          // A number counts only if at least one digit follows the marker and no letter follows
          // the digits. So \f2 and \af12 match, while \fs24 and \f2x do not.
          bool ok = e > s && (e >= t.size() || !t[e].isLetter());
          const int n = ok ? t.mid(s, e - s).toInt(&ok) : -1;
          if (ok && n >= 0 && n < static_cast<int>(fontIdx.size()) && fontIdx[n] >= 0 &&
              fontIdx[n] != n) {
            const QString repl = QString::number(fontIdx[n]);
            t.replace(s, e - s, repl);
            e = s + repl.size();
          }
          // The search resumes after the number, or after the marker when there is no number, so a
          // replaced number is not mapped twice.
          at = t.indexOf(marker, std::max(e, s));
        }
      }
    }
  });
}

}  // namespace

void TRtfWriter::WriteRow(TVirRow& row, QString& text) const {
  // A row without Out writes nothing.
  if (row.Out) orvReps_VirRows::WriteRtfRow(row, text, *row.Out);
}

namespace {

// BREAK Page and BREAK Sheet: a new page; at the end of a part the next part starts it (a new
// section starts one anyway).
void RtfPageBreak(TDocRun& run, int, bool endOfPart) {
  if (orvReps_DocWriters::NothingSinceBreak(run)) return;
  if (endOfPart) {
    run.Pages->RtfPageBreakPending = true;
    return;
  }
  orvReps_DocWriters::TableClose(run, 0);
  run.Pages->AddOutput(0, QStringLiteral("\\pard\\page"), okPageBreak);
  run.Pages->LastOutKind = okPageBreak;
}

}  // namespace

TBreakProc TRtfWriter::BreakProc(qint32 kind, bool) const {
  // Kind 3 ends the file and kinds 1 and 2 give a page break. Any other kind has no break
  // procedure.
  if (kind == 3) return orvReps_DocWriters::FileBreak;
  return kind == 1 || kind == 2 ? RtfPageBreak : nullptr;
}

void TRtfWriter::WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result,
                                const QString& definition, const QString& text,
                                TFormatCommands* cmds, int upTo, TRepStyles&) const {
  RtfFrame(out, canvas, result, definition, text, cmds, upTo);
}

namespace orvReps_CellWriters {

void RtfEscape(QString& text) {
  // Example: "a\r\nb{" becomes "a\par b\{". A CR LF pair gives one \par, and a lone CR or LF gives
  // one each.
  QString r;
  r.reserve(text.size() + 8);
  for (int i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u == '\r') {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      r += QLatin1String("\\par ");
    } else if (u == '\n') {
      r += QLatin1String("\\par ");
    } else if (u == '\\' || u == '{' || u == '}') {
      r += QLatin1Char('\\');
      r += text[i];
    } else {
      r += text[i];
    }
  }
  text = r;
}

QString RtfFontName(const QString& name) {
  QString r;
  r.reserve(name.size());
  for (const QChar ch : name) {
    const char16_t u = ch.unicode();
    // Control characters and ';' are dropped, since ';' ends an entry of an RTF font table.
    // Backslashes and braces are escaped.
    if (u < 32 || u == ';') continue;
    if (u == '\\' || u == '{' || u == '}') r += QLatin1Char('\\');
    r += ch;
  }
  return r;
}

void RepairRtfEnd(QString& text) {
  // Backslashes before position end: an odd count leaves the last one unescaped.
  auto unescaped = [&text](qsizetype end) {
    qsizetype k = 0;
    while (end - k > 0 && text[end - k - 1] == QLatin1Char('\\')) ++k;
    return k % 2 == 1;
  };
  const qsizetype n = text.size();
  // A trailing unescaped backslash is cut. Example: "ab\" loses it, while "ab\\" keeps both as an
  // escaped pair.
  if (unescaped(n)) {
    text.chop(1);
    return;
  }
  // A cut "\p" or "\pa" would run into whatever text follows, so it is removed. The offset given
  // to unescaped points just past the word's backslash.
  for (const QLatin1String cut : {QLatin1String("\\pa"), QLatin1String("\\p")})
    if (text.endsWith(cut) && unescaped(n - cut.size() + 1)) {
      text.chop(cut.size());
      return;
    }
  // A complete \par at the end gets a blank, so the next text cannot lengthen the word.
  if (text.endsWith(QLatin1String("\\par")) && unescaped(n - 3)) text += QLatin1Char(' ');
}

void RtfStyleWords(QString& out, qint32 style) {
  // Bit 1 gives bold, bit 2 italic and bit 8 underline. Other bits write nothing, and no delimiter
  // follows the words.
  if (style & 1) out += QLatin1String("\\b");
  if (style & 2) out += QLatin1String("\\i");
  if (style & 8) out += QLatin1String("\\ul");
}

void RtfFontRun(TRepsOutput& out, QString& open, QString& close, const TCellProp& p) {
  open = QStringLiteral("{");
  // Style words appear only when FontStyleSet is on. The opening ends with a blank so text can
  // follow, and close is the matching brace.
  if (p.FontStyleSet) RtfStyleWords(open, p.FontStyle);
  if (!p.FontName.isEmpty())
    open += QLatin1String("\\f") + out.TextSizes.FontNumberText(p.FontName);
  if (p.FontSize > 0) open += QLatin1String("\\fs") + QString::number(p.FontSize);
  if (p.Color != clNoColor && p.Color != -1) out.RepColors.AddRtfColorRef(open, p.Color);
  open += QLatin1Char(' ');
  close = QStringLiteral("}");
}

void RtfFontRunIdx(QString& open, QString& close, const TCellProp& p, int colorIdx, int fontIdx) {
  // Builds the same run as RtfFontRun, but takes the colour and font numbers from the caller
  // instead of the run's tables.
  open = QStringLiteral("{");
  if (p.FontStyleSet) RtfStyleWords(open, p.FontStyle);
  if (!p.FontName.isEmpty()) open += QLatin1String("\\f") + QString::number(fontIdx);
  if (p.FontSize > 0) open += QLatin1String("\\fs") + QString::number(p.FontSize);
  if (p.Color != clNoColor && p.Color != -1)
    open += QLatin1String("\\cf") + QString::number(colorIdx);
  open += QLatin1Char(' ');
  close = QStringLiteral("}");
}

void RtfFontPrefix(const TTextSizes& textSizes, QString& out, const QString& fontName, int fontSize,
                   qint32 style) {
  // Unlike the font runs, this always writes the font and the size, whatever their values.
  RtfStyleWords(out, style);
  out += QLatin1String("\\f") + textSizes.FontNumberText(fontName);
  out += QLatin1String("\\fs") + QString::number(fontSize);
}

void RtfMargins(QString& out, const std::array<qint16, 4>& m) {
  // Indexes 0 to 3 of m give left indent, space before, right indent and space after. Only
  // positive values are written, followed by one blank.
  static const char* words[] = {"\\li", "\\sb", "\\ri", "\\sa"};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    if (m[i] > 0) {
      out += QLatin1String(words[i]) + QString::number(m[i]);
      any = true;
    }
  }
  if (any) out += QLatin1Char(' ');
}

void RtfPageMargin(QString& out, QChar letter, int value) {
  // Only a negative value leaves the margin out, so 0 is written. Example: 'l' and 720 give
  // \margl720.
  if (value >= 0) out += QLatin1String("\\marg") + letter + QString::number(value);
}

void RtfHeaderFooter(QString& out, const QString& word, int distance, const QString& text) {
  // Example: "header", 720 and "Page" give \headery720{\header Page\par}.
  if (distance >= 0) out += QLatin1Char('\\') + word + QLatin1Char('y') + QString::number(distance);
  if (!text.isEmpty())
    out += QLatin1String("{\\") + word + QLatin1Char(' ') + text + QLatin1String("\\par}");
}

void RtfAlignWord(QString& out, const QString& word) {
  if (word.isEmpty()) return;
  // Only the first letter counts, in any case. So "right" gives \qr, "justify" gives \qj, and
  // anything other than C, J or R gives left.
  const QChar c = word[0].toUpper();
  out += c == QLatin1Char('C')   ? QLatin1String("\\qc ")
         : c == QLatin1Char('J') ? QLatin1String("\\qj ")
         : c == QLatin1Char('R') ? QLatin1String("\\qr ")
                                 : QLatin1String("\\ql ");
}

}  // namespace orvReps_CellWriters
