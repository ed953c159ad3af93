/*
 * Compiles a bracketed format string into a flat list of commands and runs that list against the
 * current output. TInterpretComs scans the text with a state table into items (texts, opened
 * commands, separators, closed commands), joins neighbours into concatenation commands, and turns
 * each matched bracket into one command with a handler. Commands whose arguments are all literal
 * run once while compiling and are kept as constants. At run time RunAll calls the remaining
 * handlers in list order; a command reads only earlier results, and the result is the last
 * command's text. The usual order of calls is compile, BindReferences, optionally Prepare, then
 * Execute; each format registers itself with the output's registry for binding.
 */
#include "reports/output/format_strings.h"

#include "platform/rtl/sysutils.h"
#include "reports/lang/variables.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"

#include <algorithm>

namespace {

using H = TFormatCommand::THandler;
using namespace orvReps_Lib;

// ---- Handlers -------------------------------------------------------------------------------

void HLiteral(TFormatCommands&, TFormatCommand&) {}

// Makes r n characters long in a buffer of its own and returns its characters: a buffer the
// caller still holds from the last run is left to it, one of our own is reused as it is.
char16_t* Reset(QString& r, qsizetype n) {
  // A buffer that is shared, such as one the caller still holds from the last run, must not be
  // written through, so it is replaced by a fresh uninitialized one; an unshared one is resized in
  // place and keeps its capacity.
  if (r.isDetached())
    r.resize(n);
  else
    r = QString(n, Qt::Uninitialized);
  // The n characters are uninitialized, so the caller must write every one of them before the
  // string is read.
  return reinterpret_cast<char16_t*>(r.data());
}

const char16_t* Chars(const QString& s) { return reinterpret_cast<const char16_t*>(s.constData()); }

void FillBlanks(char16_t* o, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) o[i] = u' ';
}

// Two passes: the first sums the lengths of literal parts and of the source commands' results, and
// the second copies them into one buffer of exactly that size. Sources lie earlier in the list, so
// they have already run in this pass. For example, a literal "a" and a source whose result is
// "xyz" give n = 4 and "axyz".
void HConcat(TFormatCommands& f, TFormatCommand& c) {
  qsizetype n = 0;
  for (const TFormatCommand::TPart& p : c.Parts)
    n += p.Source >= 0 ? f.GetItem(p.Source).ResultText.size() : p.Literal.size();
  char16_t* o = Reset(c.ResultText, n);
  for (const TFormatCommand::TPart& p : c.Parts) {
    const QString& t = p.Source >= 0 ? f.GetItem(p.Source).ResultText : p.Literal;
    orvReps_CharCopy::CopyChars(o, Chars(t), t.size());
    o += t.size();
  }
}
// Args[1] is the added text and argument 2 is the result of the command that was last when AddText
// ran; Before puts the added text in front.
void HAddText(TFormatCommands& f, TFormatCommand& c) {
  c.ResultText = c.Before ? c.Args[1] + f.ArgText(c, 2) : f.ArgText(c, 2) + c.Args[1];
}
// The header is built on each run because run-time FONT commands may add colors and fonts to the
// fragment's tables after compiling.
void HRtfWrap(TFormatCommands& f, TFormatCommand& c) {
  QString header;
  f.RtfHeader(header);
  c.ResultText = QLatin1String("{\\rtf ") + header + f.ArgText(c, 1) + QLatin1Char('}');
}

QString Fill(const QString& pattern, int w) {
  // A width of zero or less, or an empty pattern, gives an empty result.
  if (w <= 0 || pattern.isEmpty()) return QString();
  return FillStr(pattern, w);
}

// Texts are laid out in the command's own result, so a string run again reuses its buffers.
void Place(QString& r, const QString& t, int w, int before) {
  // A zero or negative width gives an empty result but keeps the buffer.
  if (w <= 0) {
    r.resize(0);
    return;
  }
  char16_t* o = Reset(r, w);
  // A text at least as wide as the field keeps only its first w characters, so before is not used;
  // this is also why a negative before from centring or right-aligning a long text does no harm.
  if (t.size() >= w) {
    orvReps_CharCopy::CopyChars(o, Chars(t), w);
    return;
  }
  // Worked case: w = 6, t = "ab", centred, so before = (6 - 2) / 2 = 2 and the result is "  ab  ",
  // with two blanks after the text.
  FillBlanks(o, before);
  orvReps_CharCopy::CopyChars(o + before, Chars(t), t.size());
  FillBlanks(o + before + t.size(), w - before - t.size());
}

// A cut can split what escaping made of one character: an entity, or an RTF escape whose
// lone backslash would swallow the writer's next control word.
void RepairEnd(TFormatCommand& c) {
  // RepairEnd is set in Build: 1 for tag documents and 2 for RTF documents; 0 leaves the cut text
  // as it is.
  if (c.RepairEnd == 1)
    orvReps_CellWriters::RepairHtmlEntityEnd(c.ResultText);
  else if (c.RepairEnd == 2)
    orvReps_CellWriters::RepairRtfEnd(c.ResultText);
}

void HWidth(TFormatCommands& f, TFormatCommand& c) {
  // The width is a literal or the integer result of a nested command, resolved by CommandWidth.
  const int w = f.CommandWidth(c);
  const QString& t = f.ArgText(c, 2);
  switch (c.Kind) {
    case ctTrunc: {
      // The count is clamped to [0, t.size()]. For example, w = 3 and t = "hello" give "hel", and
      // since the text was cut the end is repaired.
      const qsizetype n = std::clamp<qsizetype>(w, 0, t.size());
      orvReps_CharCopy::CopyChars(Reset(c.ResultText, n), Chars(t), n);
      if (t.size() > w) RepairEnd(c);
      break;
    }
    case ctLeft:
    case ctCenter:
    case ctRight:
      Place(c.ResultText, t, w,
            c.Kind == ctLeft ? 0 : c.Kind == ctCenter ? (w - t.size()) / 2 : w - t.size());
      if (t.size() > w) RepairEnd(c);
      break;
    case ctM:
      // A fill pattern is repeated and cut to the width, so its end is always repaired, not only
      // when the text is longer.
      c.ResultText = Fill(t, w);
      RepairEnd(c);
      break;
    default: break;
  }
}

// Every code point up to 32 counts as blank: the space and all C0 controls.
bool IsBlankChar(QChar c) { return c.unicode() <= 32; }

// TrimL strips only the front, TrimR only the back, and TrimA both.
void HTrim(TFormatCommands& f, TFormatCommand& c) {
  const QString& t = f.ArgText(c, 1);
  int s = 0, e = t.size();
  if (c.Kind != ctTrimR)
    while (s < e && IsBlankChar(t[s])) ++s;
  if (c.Kind != ctTrimL)
    while (e > s && IsBlankChar(t[e - 1])) --e;
  c.ResultText = t.mid(s, e - s);
}

void HIfEmpty(TFormatCommands& f, TFormatCommand& c) {
  // Argument 1 is only tested; argument 2 is the result when it is empty, and argument 3
  // otherwise.
  c.ResultText = f.ArgText(c, 1).isEmpty() ? f.ArgText(c, 2) : f.ArgText(c, 3);
}

void HIsNull(TFormatCommands& f, TFormatCommand& c) {
  const QString& t = f.ArgText(c, 1);
  // Argument 1 is passed through unless it is empty; then argument 2 replaces it.
  c.ResultText = t.isEmpty() ? f.ArgText(c, 2) : t;
}

void HCutRight(TFormatCommands& f, TFormatCommand& c) {
  const int n = StrToInt(f.ArgText(c, 1));
  const QString& t = f.ArgText(c, 2);
  // Keeps the last n characters; a count of zero or less gives an empty text, and a count past the
  // length gives the whole text.
  c.ResultText = n <= 0 ? QString() : n >= t.size() ? t : t.right(n);
}

void HCutMid(TFormatCommands& f, TFormatCommand& c) {
  // The start is 1-based and raised to at least 1. For example, start 2 and count 3 on "abcdef"
  // give mid(1, 3) = "bcd".
  const int start = std::max(StrToInt(f.ArgText(c, 1)), 1);
  const int count = StrToInt(f.ArgText(c, 2));
  c.ResultText = count <= 0 ? QString() : f.ArgText(c, 3).mid(start - 1, count);
}

void HConv(TFormatCommands& f, TFormatCommand& c) {
  // A nested recode name is looked up on each run; a literal one was resolved in Build and stored
  // in Width.
  const int kind = c.ArgSources[1] >= 0 ? RecodeKindByName(Trimmed(f.ArgText(c, 1))) : c.Width;
  c.ResultText = Recode(f.ArgText(c, 2), kind);
}

void HLoad(TFormatCommands& f, TFormatCommand& c) {
  QString t;
  // A file that cannot be loaded gives an empty text.
  if (!LoadFileToStr(t, Trimmed(f.ArgText(c, 1)))) t.clear();
  c.ResultText = t;
}

void HCase(TFormatCommands& f, TFormatCommand& c) {
  const QString& t = f.ArgText(c, 1);
  // Utf8Case uses Qt's full Unicode case mapping; otherwise upper case maps character by character
  // through UpChar into the reused buffer, and lower case goes through LowerCase.
  if (f.Utf8Case) {
    c.ResultText = c.Kind == ctUpper ? t.toUpper() : t.toLower();
  } else if (c.Kind == ctUpper) {
    char16_t* out = Reset(c.ResultText, t.size());
    for (qsizetype i = 0; i < t.size(); ++i) out[i] = UpChar(t[i]).unicode();
  } else {
    c.ResultText = LowerCase(t);
  }
}

// Only the first character that is neither a sign nor a digit becomes '.'. For example, "12,5"
// becomes "12.5" and "1 234,5" becomes "1.234,5".
void HDot(TFormatCommands& f, TFormatCommand& c) {
  QString t = f.ArgText(c, 1);
  for (QChar& ch : t) {
    if (ch != QLatin1Char('+') && ch != QLatin1Char('-') &&
        !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))) {
      ch = QLatin1Char('.');
      break;
    }
  }
  c.ResultText = t;
}

void HExpStr(TFormatCommands& f, TFormatCommand& c) {
  c.ResultText = WrapText(f.ArgText(c, 2), f.ArgText(c, 3), f.CommandWidth(c));
}

void HLayout(TFormatCommands& f, TFormatCommand& c) {
  c.ResultText =
      LayoutLeftCenterRight(f.ArgText(c, 2), f.ArgText(c, 3), f.ArgText(c, 4), f.CommandWidth(c));
}

// The next line of a W or V command's text, w characters wide.
void WrapNextLine(TFormatCommands& f, TFormatCommand& wrap, int w, QString& result) {
  QString line;
  int width = w;
  // CutLine takes the next line of at most width characters from the command's Remaining text and
  // leaves the rest there, so successive calls walk through the text.
  CutLine(line, wrap.Remaining, width, wrap.WordWrap);
  if (line.isEmpty()) {
    // Once no text remains, the line is filled with the pattern of argument 4; an empty line cut
    // while text remains becomes w blanks.
    result = wrap.Remaining.isEmpty() ? Fill(f.ArgText(wrap, 4), w)
                                      : QString(std::max(w, 0), QLatin1Char(' '));
    return;
  }
  if (line.size() < w) {
    // A nested alignment is upper-cased on each run; a literal one was upper-cased in Build. A
    // code other than L, R or C leaves a short line unpadded.
    const QString align = wrap.ArgSources[3] >= 0 ? f.ArgText(wrap, 3).toUpper() : wrap.Args[3];
    if (align == QLatin1String("L"))
      line = PadRightTo(line, w);
    else if (align == QLatin1String("R"))
      line = PadLeftTo(line, w);
    else if (align == QLatin1String("C"))
      line = PadCenterTo(line, w);
  }
  result = line;
}

// This holds exactly when Build already cut the first line: a literal width of zero or more and no
// nested argument.
bool FoldedWrap(const TFormatCommand& c) {
  return c.WidthSource < 0 && c.Width >= 0 &&
         std::all_of(c.ArgSources.begin(), c.ArgSources.end(), [](qint32 s) { return s < 0; });
}

void HWrap(TFormatCommands& f, TFormatCommand& c) {
  if (FoldedWrap(c)) {
    // Each run restarts the text so that AND commands continue from the second line, while
    // ResultText keeps the first line cut at compile time.
    c.Remaining = c.SavedText;  // the first line was cut at compile time
    return;
  }
  c.Remaining = f.ArgText(c, 5);
  WrapNextLine(f, c, f.CommandWidth(c), c.ResultText);
}

void HWrapAnd(TFormatCommands& f, TFormatCommand& c) {
  // The line comes from the W or V command found in Build, so each AND takes the next line of that
  // command's text, at its own width.
  WrapNextLine(f, f.GetItem(c.WrapIndex), f.CommandWidth(c), c.ResultText);
}

void HFormula(TFormatCommands& f, TFormatCommand& c) {
  Variant v;
  try {
    if (c.Formula) c.Formula->Execute(v);
  } catch (const ERepsAbort&) {
    throw;
  } catch (const Exception& e) {
    RaiseRepsError(f.Out.Run, recErrInFormula, {e.Message()}, false);
  }
  // WantInt is set when this formula is the width argument of another command, which then reads
  // IntResult through CommandWidth.
  if (c.WantInt)
    c.IntResult = v.ToInt();
  else
    c.ResultText = VarToStr(v);
}

void HVar(TFormatCommands& f, TFormatCommand& c) {
  // A definition bound by BindReferences is read directly; otherwise the name is looked up on each
  // run, and a run with no parameters gives an empty text.
  if (c.BoundDef) {
    c.ResultText = c.BoundDef->Value;
    return;
  }
  TRepsPars* pars = f.Out.Run.Pars;
  c.ResultText = pars ? pars->Defs.DefValue(f.ArgText(c, 1)) : QString();
}

// A key part without "=" names no key: the reference reads the current record.
void SplitStarRef(const QString& ref, QString& alias, QString& name, QString& qualifier,
                  QString& level, QString& key, QString& value) {
  orvReps_Values::ParseFieldRef(ref, alias, name, qualifier, level, key, value);
  const int q = ref.lastIndexOf(QLatin1Char('?'));
  // When no '=' follows the last '?' in the reference, key stays empty.
  if (q >= 0 && ref.indexOf(QLatin1Char('='), q + 1) < 0) key.clear();
}

void HStar(TFormatCommands& f, TFormatCommand& c) {
  // A nested reference is parsed on each run into the same Args 1 to 6 layout that Build uses for
  // a literal one.
  if (c.ArgSources[1] >= 0) {
    QString alias, name, qualifier, level, key, value;
    SplitStarRef(f.ArgText(c, 1), alias, name, qualifier, level, key, value);
    c.Args[1] = alias, c.Args[2] = name, c.Args[3] = level, c.Args[4] = qualifier;
    c.Args[5] = key, c.Args[6] = value;
  }
  if (f.Out.DataAccess) {
    f.Out.DataAccess->FieldValue(f, c);
    // Only texts from a nested reference are escaped here, and not integer results used as widths.
    if (c.ArgSources[1] >= 0 && !c.WantInt && f.EscapeLiterals) f.EscapeText(c.ResultText);
    return;
  }
  RaiseRepsError(f.Out.Run, recNoAlias, {c.Args[1], c.Args[2]}, false);
}

void HCap(TFormatCommands& f, TFormatCommand& c) {
  // A nested name is split on each run; unlike the literal one in Build, it is not upper-cased.
  if (c.ArgSources[1] >= 0) {
    QString alias, name;
    orvReps_Values::SplitAliasName(Trimmed(f.ArgText(c, 1)), alias, name);
    c.Args[1] = alias, c.Args[2] = name;
  }
  if (f.Out.DataAccess) {
    f.Out.DataAccess->ColumnCaption(f, c);
    return;
  }
  RaiseRepsError(f.Out.Run, recNoFieldInFmtStr, {c.Args[1] + QLatin1Char('.') + c.Args[2]}, false);
}

void HFont(TFormatCommands& f, TFormatCommand& c) {
  TRepsOutput& out = f.Out;
  const TReportDocument& doc = out.Document();
  // A literal spec in markup output uses the Open and Close texts that BuildFont computed, wrapped
  // around the text.
  if (c.ArgSources[1] < 0 && doc.WritesMarkup()) {
    c.ResultText = c.Open + f.ArgText(c, 2) + c.Close;
    return;
  }
  const QString& spec = f.ArgText(c, 1);
  const QString& text = f.ArgText(c, 2);
  if (doc.WritesTags()) {
    orvReps_CellWriters::FontRunMarkup(out, out.Canvas.get(), c.ResultText, spec, text, true,
                                       nullptr, nullptr, doc.Type());
  } else if (doc.WritesControlWords()) {
    if (f.RichFragment) {
      qint32 newColor;
      QString newFont;
      // In an RTF fragment the run uses the fragment's own color and font tables; the color and
      // font it returns are added so that the header built later lists them.
      orvReps_CellWriters::FontRunRtfLocal(out, out.Canvas.get(), c.ResultText, spec, text,
                                           f.Colors, f.FontNames, newColor, newFont, &out.TextSizes,
                                           doc.Type());
      f.Colors.FindOrAdd(newColor);
      if (!newFont.isEmpty()) f.AddRtfFont(newFont);
    } else {
      orvReps_CellWriters::FontRunRtf(out, out.Canvas.get(), c.ResultText, spec, text, true);
    }
  } else {
    // Output types with neither tags nor control words get the text without any font markup.
    c.ResultText = text;
  }
}

void HPar(TFormatCommands& f, TFormatCommand& c) {
  // The result is cleared first, so output types that have no alignment markup give an empty text.
  c.ResultText.clear();
  const QString& a = f.ArgText(c, 1);
  const TReportDocument& doc = f.Out.Document();
  // Flat ODS is XML: an HTML paragraph tag there aligns nothing and leaves the file unreadable.
  if (doc.WritesTags() && !doc.WritesUtf8())
    orvReps_CellWriters::HtmlAlignTag(c.ResultText, a);
  else if (doc.WritesControlWords())
    orvReps_CellWriters::RtfAlignWord(c.ResultText, a);
}

void HFrame(TFormatCommands& f, TFormatCommand& c) {
  if (c.ArgSources[1] < 0) {
    c.ResultText = f.ArgText(c, 2);  // the literal pieces were rewritten at compile time
    return;
  }
  TRepsOutput& out = f.Out;
  orvReps_CellWriters::WriteFrameText(out, out.Canvas.get(), c.ResultText, out.RepType,
                                      f.ArgText(c, 1), f.ArgText(c, 2), nullptr, -1, out.Styles);
}

// ---- The compiler ---------------------------------------------------------------------------

enum TScanState : quint8 {
  ssStart,
  ssOpen,
  ssClose,
  ssEscape,
  ssSeparator,
  ssText,
  ssEscaped,
  ssEnd
};

// Rows: states; columns: '[' ']' escape ';' other.
constexpr TScanState kScan[7][5] = {
    {ssOpen, ssText, ssEscape, ssText, ssText},
    {ssOpen, ssClose, ssEscape, ssSeparator, ssText},
    {ssOpen, ssClose, ssEscape, ssSeparator, ssText},
    {ssEscaped, ssEscaped, ssEscaped, ssEscaped, ssText},
    {ssOpen, ssClose, ssEscape, ssSeparator, ssText},
    {ssOpen, ssClose, ssEscape, ssSeparator, ssText},
    {ssOpen, ssClose, ssEscape, ssSeparator, ssText},
};

enum TInterpretKind : quint8 { icText, icClosed, icOpen, icSeparator };

// SpanStart and SpanEnd locate the item in the source text. EscapeCount tells Unescape how many
// escape characters to drop, ComType is the word of an opened command, and Command is the list
// index of a closed one.
struct TInterpretCom {
  TInterpretKind Kind = icText;
  int SpanStart = 0, SpanEnd = -1;  // 0-based, inclusive
  int EscapeCount = 0;
  TComTypes ComType = ctNone;
  int Command = -1;
};

}  // namespace

// The compiler's work list of one compilation: the items read so far and the scanner state.
class TInterpretComs {
 public:
  // Both target and text are held by reference, so they must outlive Run.
  TInterpretComs(TFormatCommands& target, const QString& text, QChar escape)
      : t_(target), text_(text), escape_(escape) {}

  // Each character is classified into a column of kScan. The handlers called by Step may move
  // cursor_ (past a matched word) or change newState_ (to text). The final ssEnd step closes what
  // is left.
  void Run() {
    const int n = text_.size();
    for (cursor_ = 0; cursor_ < n; ++cursor_) {
      const char16_t ch = text_[cursor_].unicode();
      const int cls = ch == '['                 ? 0
                      : ch == ']'               ? 1
                      : ch == escape_.unicode() ? 2
                      : ch == ';'               ? 3
                                                : 4;
      newState_ = kScan[state_][cls];
      Step();
      state_ = newState_;
    }
    newState_ = ssEnd;
    Step();
  }

 private:
  TInterpretCom& Last() { return items_.back(); }

  // A run of text needs no work. Leaving text ends the last item's span at the previous character,
  // except into an escape, which continues the same item. Trace "a^[b" with '^' as the escape: 'a'
  // starts an item, '^' leaves it open, '[' counts one escape, and 'b' continues; Unescape then
  // gives "a[b".
  void Step() {
    if (state_ == ssText && newState_ == ssText) return;
    if (state_ == ssText || state_ == ssEscaped) {
      if (newState_ != ssEscape) Last().SpanEnd = cursor_ - 1;
    }
    switch (newState_) {
      case ssText: TextStart(); break;
      case ssEscape:
        // An escape after a bracket or separator starts a new text item at the escape character
        // itself.
        if (state_ != ssText) items_.push_back({icText, cursor_, cursor_, 0});
        break;
      case ssEscaped:
        // The escaped character counts once; the item carries on as text.
        ++Last().EscapeCount;
        newState_ = ssText;
        break;
      case ssOpen: OpenBracket(); break;
      case ssSeparator: Separator(); break;
      case ssClose: CloseBracket(); break;
      case ssEnd: End(); break;
      default: break;
    }
  }

  void TextStart() {
    // After an escape, the text item already exists.
    if (state_ != ssEscape) items_.push_back({icText, cursor_, cursor_, 0});
  }

  void AsText() {
    newState_ = ssText;
    TextStart();
  }

  void OpenBracket() {
    // Words are tried in list order, starting from index 1, against the upper-cased characters
    // after '['; the first match wins. The whole word must lie inside the text. The span covers
    // '[' and the word, and the cursor moves to the word's last character.
    for (int k = 1; k < static_cast<int>(ComWords.size()); ++k) {
      const char* w = ComWords[k].Word;
      const int len = static_cast<int>(std::strlen(w));
      if (cursor_ + len >= text_.size()) continue;
      bool match = true;
      for (int j = 0; j < len && match; ++j) {
        char16_t c = text_[cursor_ + 1 + j].unicode();
        if (c >= 'a' && c <= 'z') c -= 32;
        match = c == static_cast<char16_t>(w[j]);
      }
      if (!match) continue;
      TInterpretCom it{icOpen, cursor_, cursor_ + len, 0};
      it.ComType = static_cast<TComTypes>(k);
      items_.push_back(it);
      cursor_ += len;
      return;
    }
    // A '[' that starts no known word is literal text.
    AsText();
  }

  int InnermostOpen() const {
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i)
      if (items_[i].Kind == icOpen) return i;
    return -1;
  }

  void NeedHave(int& open, int& need, int& have) const {
    open = InnermostOpen();
    // need is the argument count of the innermost open command, 0 when none is open; have is 1
    // plus the separators after it.
    need = open < 0 ? 0 : ComWords[items_[open].ComType].ArgCount;
    have = 1;
    for (int i = open + 1; i < static_cast<int>(items_.size()); ++i)
      if (items_[i].Kind == icSeparator) ++have;
  }

  void Separator() {
    int open, need, have;
    NeedHave(open, need, have);
    // A ';' outside any command, or past the last argument, is literal text. For example, with two
    // arguments a second ';' stays in the second argument's text.
    if (have >= need) {
      AsText();
      return;
    }
    items_.push_back({icSeparator, cursor_, cursor_, 0});
  }

  void CloseBracket() {
    int open, need, have;
    NeedHave(open, need, have);
    // A ']' with no open command is literal text.
    if (need <= 0) {
      AsText();
      return;
    }
    if (have < need) {
      // Too few arguments turn the whole construct back into text.
      Unwind(true);
      return;
    }
    // Each argument is reduced to one item, from right to left; Reduce returns its leftmost index,
    // and that argument's separator is skipped. A separator met at the top of the loop belongs to
    // an empty argument.
    for (int i = static_cast<int>(items_.size()) - 1; i > open;) {
      if (items_[i].Kind == icSeparator) {
        --i;  // an empty argument
        continue;
      }
      i = Reduce(i) - 1;
      if (i > open && items_[i].Kind == icSeparator) --i;
    }
    Close(open);
  }

  void End() {
    // A trailing escape has no character after it, so it ends the last span and stays as literal
    // text.
    if (state_ == ssEscape && !items_.empty()) Last().SpanEnd = cursor_ - 1;
    while (InnermostOpen() >= 0) Unwind(false);
    if (items_.empty()) return;
    Reduce(static_cast<int>(items_.size()) - 1);
    // A closed item already made its command at the end of the list; a single text still needs a
    // literal command holding its unescaped, escaped-for-output text.
    if (items_.size() == 1 && items_[0].Kind == icText) {
      TFormatCommand& c = NewCommand(TFormatCommand::opLiteral);
      c.ResultText = Unescape(items_[0]);
      if (t_.EscapeLiterals) t_.EscapeText(c.ResultText);
    }
  }

  // Step 7: the construct that cannot close becomes its literal text again.
  void Unwind(bool atBracket) {
    // The ']' itself becomes text: a new item after a closed one, or the end of the last item's
    // span otherwise.
    if (atBracket) {
      if (Last().Kind == icClosed)
        items_.push_back({icText, cursor_, cursor_, 0});
      else
        Last().SpanEnd = cursor_;
    }
    // Walks left, folding texts and separators into their left neighbour until the open item is
    // reached and becomes text. Closed items keep their commands, which Reduce later joins with
    // the text.
    int j = static_cast<int>(items_.size()) - 1;
    while (j >= 0) {
      TInterpretCom& it = items_[j];
      if (it.Kind == icOpen) {
        it.Kind = icText;
        return;
      }
      if (it.Kind == icClosed || j == 0) {
        if (it.Kind != icClosed) it.Kind = icText;
        --j;
        continue;
      }
      TInterpretCom& left = items_[j - 1];
      if (left.Kind == icClosed) {
        it.Kind = icText;
        --j;
        continue;
      }
      const bool wasOpen = left.Kind == icOpen;
      left.Kind = icText;
      left.SpanEnd = it.SpanEnd;
      left.EscapeCount += it.EscapeCount;
      items_.erase(items_.begin() + j);
      if (wasOpen) return;
      --j;
    }
  }

  // One escape is dropped before each '[', ']', ';' or escape character, up to EscapeCount of
  // them. An escape before any other character is kept, and that character is skipped. For
  // example, "a^;b" gives "a;b" and "^^" gives "^".
  QString Unescape(const TInterpretCom& it) const {
    QString s = text_.mid(it.SpanStart, it.SpanEnd - it.SpanStart + 1);
    int left = it.EscapeCount;
    for (int i = 0; left > 0 && i + 1 < s.size(); ++i) {
      if (s[i] != escape_) continue;
      const QChar f = s[i + 1];
      if (f == QLatin1Char('[') || f == QLatin1Char(']') || f == QLatin1Char(';') || f == escape_) {
        s.remove(i, 1);
        --left;
      } else {
        ++i;
      }
    }
    return s;
  }

  // A new command starts as a constant literal; callers change the handler when it must run.
  TFormatCommand& NewCommand(TFormatCommand::TOp op) {
    TFormatCommand& c = t_.Append();
    c.Op = op;
    c.Handler = &HLiteral;
    c.Constant = true;
    return c;
  }

  void AddParts(std::vector<TFormatCommand::TPart>& parts, const TInterpretCom& it) {
    // A text becomes a literal part, escaped for output when literals are escaped.
    if (it.Kind == icText) {
      QString literal = Unescape(it);
      if (t_.EscapeLiterals) t_.EscapeText(literal);
      parts.push_back({-1, literal});
      return;
    }
    TFormatCommand& c = t_.items_[it.Command];
    // A constant's result is copied as a literal, so the join does not depend on it at run time.
    if (c.Constant) {
      parts.push_back({-1, c.ResultText});
    } else if (c.Op == TFormatCommand::opConcat) {
      // Only this join refers to it: its parts move here and it runs no more.
      for (TFormatCommand::TPart& p : c.Parts) parts.push_back(std::move(p));
      // Left as an empty constant so that it neither runs nor duplicates the spliced parts.
      c.Parts.clear();
      c.ResultText.clear();
      c.Handler = &HLiteral;
      c.Constant = true;
    } else {
      parts.push_back({it.Command, QString()});
    }
  }

  // Step 5: combines item i with its left neighbours while they are texts or commands.
  int Reduce(int i) {
    // Stops at an open item or separator, so it never joins across arguments; it returns the index
    // of the combined item.
    while (i > 0 && items_[i - 1].Kind != icOpen && items_[i - 1].Kind != icSeparator) {
      TInterpretCom& a = items_[i - 1];
      const TInterpretCom& b = items_[i];
      // Two adjacent texts only widen the span; no command is made.
      if (a.Kind == icText && b.Kind == icText) {
        a.SpanEnd = b.SpanEnd;
        a.EscapeCount += b.EscapeCount;
      } else {
        // Texts and results joined in one step: nested joins are spliced into one list.
        std::vector<TFormatCommand::TPart> parts;
        AddParts(parts, a);
        AddParts(parts, b);
        // The join is appended after its sources, which keeps every reference pointing to an
        // earlier command.
        const int index = t_.Count();
        TFormatCommand& c = NewCommand(TFormatCommand::opConcat);
        c.Parts = std::move(parts);
        c.Handler = &HConcat;
        // Run once now so that ResultText is filled. A join with no command parts stays constant;
        // for example, "ab" followed by a folded [UPPER;x] becomes the constant "abX".
        HConcat(t_, c);
        if (std::any_of(c.Parts.begin(), c.Parts.end(),
                        [](const TFormatCommand::TPart& p) { return p.Source >= 0; })) {
          c.Constant = false;
        } else {
          c.Handler = &HLiteral;
        }
        a.Kind = icClosed;
        a.Command = index;
        a.SpanEnd = b.SpanEnd;
      }
      items_.erase(items_.begin() + i);
      --i;
    }
    return i;
  }

  // Step 6.
  void Close(int open) {
    // Arguments are numbered from 1 by their separators. Text arguments are unescaped into Args,
    // nested ones are stored as ArgSources, and only the first five are kept.
    const TComTypes kind = items_[open].ComType;
    const TComWord& word = ComWords[kind];
    const int index = t_.Count();
    t_.Append();
    // The pointer is taken after Append, since appending may move the list.
    TFormatCommand* c = &t_.items_[index];
    c->Kind = kind;
    int n = 1, mask = 0;
    for (int i = open + 1; i < static_cast<int>(items_.size()); ++i) {
      const TInterpretCom& it = items_[i];
      if (it.Kind == icText) {
        if (n <= 5) c->Args[n] = Unescape(it);
      } else if (it.Kind == icSeparator) {
        // One bit per argument, shifted at each separator, set when the argument is nested; the
        // last argument ends in bit 0. With three arguments and only the second nested, mask = 010
        // in binary.
        mask <<= 1;
        ++n;
      } else if (it.Kind == icClosed) {
        // A nested first argument of a width command becomes WidthSource, and its producer is
        // marked to yield an integer.
        if (n == 1 && word.WidthFirst) {
          c->WidthSource = it.Command;
          t_.items_[it.Command].WantInt = true;
        } else if (n <= 5) {
          c->ArgSources[n] = it.Command;
        }
        mask += 1;
      }
    }
    // The arguments are consumed; the open item now stands for the finished command.
    items_.erase(items_.begin() + open + 1, items_.end());
    items_[open].Kind = icClosed;
    items_[open].Command = index;
    Build(index, kind, mask);
  }

  void SetHandler(TFormatCommand& c, H h, bool fold) {
    c.Handler = h;
    // Folding runs the handler once at compile time and keeps its result as a constant.
    if (fold) {
      h(t_, c);
      c.Handler = &HLiteral;
      c.Constant = true;
    }
  }

  void Escape(QString& s) const {
    if (t_.EscapeLiterals) t_.EscapeText(s);
  }

  // What a kind computes at compile time, and the handler it keeps.
  void Build(int index, TComTypes kind, int mask) {
    TFormatCommand& c = t_.items_[index];
    const int k = ComWords[kind].ArgCount;
    // Bit k - j holds argument j. The count of arguments matches k, because Separator refuses
    // extra arguments and CloseBracket unwinds when there are too few.
    auto nested = [&](int j) { return (mask >> (k - j)) & 1; };
    if (ComWords[kind].WidthFirst && !nested(1)) {
      const QString w = c.Args[1];
      const QChar u = w.size() == 1 ? w[0].toUpper() : QChar();
      // A single P, T or C is kept as the code -1, -2 or -3 for CommandWidth to resolve; anything
      // else is read as a number.
      c.Width = u == QLatin1Char('P')   ? -1
                : u == QLatin1Char('T') ? -2
                : u == QLatin1Char('C') ? -3
                                        : StrToInt(w);
    }
    // Only a literal numeric width can be applied at compile time; the coded widths depend on the
    // run.
    const bool literalWidth = !nested(1) && !(c.Width >= -3 && c.Width <= -1);
    const bool fold = mask == 0;
    switch (kind) {
      case ctTrunc:
      case ctLeft:
      case ctCenter:
      case ctRight:
      case ctM:
        // A folded command escapes its result after cutting. Otherwise literal text is escaped
        // before the cut, and RepairEnd is set because cutting escaped text can split an escape.
        if (fold && literalWidth) {
          SetHandler(c, &HWidth, true);
          Escape(c.ResultText);
        } else {
          if (!nested(2)) Escape(c.Args[2]);
          // Literal texts are escaped here, nested ones by their commands: cut at run time,
          // either may lose the end of an escape.
          const TReportDocument& doc = t_.Out.Document();
          if (t_.EscapeLiterals && !doc.WritesLines())
            c.RepairEnd = doc.WritesControlWords() ? 2 : 1;
          SetHandler(c, &HWidth, false);
        }
        break;
      case ctTrimL:
      case ctTrimR:
      case ctTrimA: SetHandler(c, &HTrim, fold); break;
      case ctIfEmpty:
      case ctIsNull: {
        const H h = kind == ctIfEmpty ? &HIfEmpty : &HIsNull;
        if (fold) {
          SetHandler(c, h, true);
          Escape(c.ResultText);
        } else {
          // IfEmpty only tests argument 1 and never outputs it, so escaping starts at argument 2;
          // IsNull may output argument 1.
          for (int j = kind == ctIfEmpty ? 2 : 1; j <= k; ++j)
            if (!nested(j)) Escape(c.Args[j]);
          SetHandler(c, h, false);
        }
        break;
      }
      case ctCutRight: SetHandler(c, &HCutRight, fold); break;
      case ctCutMid: SetHandler(c, &HCutMid, fold); break;
      case ctConv:
        // A literal recode name is resolved once into Width, which HConv reads.
        if (!nested(1)) c.Width = RecodeKindByName(Trimmed(c.Args[1]));
        SetHandler(c, &HConv, fold);
        break;
      case ctLoad: SetHandler(c, &HLoad, fold); break;
      case ctLower:
      case ctUpper:
        SetHandler(c, &HCase, fold);
        if (fold) Escape(c.ResultText);
        break;
      case ctDot:
        SetHandler(c, &HDot, fold);
        if (fold) Escape(c.ResultText);
        break;
      case ctExpStr: SetHandler(c, &HExpStr, fold && literalWidth); break;
      case ctA: SetHandler(c, &HLayout, fold && literalWidth); break;
      case ctW:
      case ctV:
        // The alignment is upper-cased once, and SavedText keeps the text. The command always
        // runs, because each run must restart the text that AND commands continue.
        c.IsWrap = true;
        c.WordWrap = kind == ctW;
        c.Args[3] = c.Args[3].toUpper();
        c.SavedText = c.Args[5];
        c.Handler = &HWrap;
        c.Constant = false;
        // With a literal width and all arguments literal, the first line is cut now, and SavedText
        // becomes the rest for HWrap to restore.
        if (fold && literalWidth && c.Width >= 0) {
          c.Remaining = c.SavedText;
          WrapNextLine(t_, c, t_.CommandWidth(c), c.ResultText);
          c.SavedText = c.Remaining;
        }
        break;
      case ctWVAnd: {
        c.WrapIndex = -1;
        // Finds the nearest earlier W or V command with the same second argument; its remaining
        // text is what this AND continues.
        for (int i = index - 1; i >= 0; --i) {
          const TFormatCommand& w = t_.items_[i];
          if (w.IsWrap && w.Args[2] == c.Args[2]) {
            c.WrapIndex = i;
            break;
          }
        }
        if (c.WrapIndex < 0) RaiseRepsError(t_.Out.Run, recNoStartForAnd, {}, false);
        c.Handler = &HWrapAnd;
        c.Constant = false;
        break;
      }
      case ctFormula:
        // A formula takes no nested commands.
        if (mask != 0) RaiseRepsError(t_.Out.Run, recNoConstrInFormula, {}, false);
        // Preparable commands may run once in Prepare and then be skipped by Execute.
        c.Preparable = true;
        c.Formula = orvReps_CellWriters::CompileFormula(t_.Out, c.Args[1]);
        t_.items_[index].Handler = &HFormula;
        t_.items_[index].Constant = false;
        break;
      case ctVar:
        c.Handler = &HVar;
        c.Constant = false;
        break;
      case ctStar:
        c.Preparable = true;
        // A literal reference is parsed once; a nested one is parsed on each run in HStar.
        if (!nested(1)) {
          QString alias, name, qualifier, level, key, value;
          SplitStarRef(c.Args[1], alias, name, qualifier, level, key, value);
          c.Args[1] = alias, c.Args[2] = name, c.Args[3] = level, c.Args[4] = qualifier;
          c.Args[5] = key, c.Args[6] = value;
        }
        c.Handler = &HStar;
        c.Constant = false;
        break;
      case ctCap:
        c.Preparable = true;
        if (!nested(1)) {
          QString alias, name;
          orvReps_Values::SplitAliasName(Trimmed(c.Args[1]), alias, name);
          // A literal alias and name are upper-cased; nested ones are not.
          c.Args[1] = alias.toUpper(), c.Args[2] = name.toUpper();
        }
        c.Handler = &HCap;
        c.Constant = false;
        break;
      case ctFont: BuildFont(c, mask); break;
      case ctPar:
        // HasRuns lets CompileFormatString wrap a rich fragment in an RTF group.
        t_.HasRuns = true;
        if (t_.RichFragment) t_.Markup = true;
        SetHandler(c, &HPar, fold);
        break;
      case ctFrame: BuildFrame(index, mask); break;
      default: SetHandler(c, &HLiteral, true); break;
    }
  }

  void BuildFont(TFormatCommand& c, int mask) {
    t_.HasRuns = true;
    if (t_.RichFragment) t_.Markup = true;
    TRepsOutput& out = t_.Out;
    const TReportDocument& doc = out.Document();
    const bool rtf = doc.WritesControlWords();
    // With two arguments, bit 2 is the font spec and bit 1 the text.
    const bool specNested = mask & 2, textNested = mask & 1;
    if (!textNested) {
      if (doc.WritesTags()) {
        bool allowed = false, entities = false;
        QString tag;
        orvReps_CellWriters::GetLineBreakTag(out, true, allowed, tag, entities);
        // In tag output, a literal text is HTML-escaped with the output's line-break tag.
        orvReps_CellWriters::HtmlEscape(c.Args[2], tag, entities);
      }
    }
    // A nested spec in an RTF fragment adds colors and fonts only at run time, so the RTF header
    // is built by a final HRtfWrap command rather than while compiling.
    if (rtf && specNested && t_.RichFragment) t_.RtfRunWrap = true;
    if (!specNested && doc.WritesMarkup()) {
      qint32 newColor = clNoColor;
      QString newFont;
      // A literal spec gets its Open and Close texts now; in an RTF fragment its color and font
      // also go into the fragment's tables.
      if (rtf && t_.RichFragment) {
        orvReps_CellWriters::FontRunParts(out, out.Canvas.get(), c.Args[1], c.Open, c.Close, false,
                                          &t_.Colors, &t_.FontNames, newColor, newFont);
        TCellProp p;
        QString style;
        orvReps_CellWriters::ParseFontRunSpec(out, out.Canvas.get(), p, c.Args[1], false, nullptr,
                                              nullptr, doc.Type(), style);
        t_.Colors.FindOrAdd(p.Color);
        if (!p.FontName.isEmpty()) t_.AddRtfFont(p.FontName);
      } else {
        orvReps_CellWriters::FontRunParts(out, out.Canvas.get(), c.Args[1], c.Open, c.Close, true,
                                          nullptr, nullptr, newColor, newFont);
      }
      if (rtf && !textNested) orvReps_CellWriters::RtfEscape(c.Args[2]);
    }
    SetHandler(c, &HFont, mask == 0);
  }

  void BuildFrame(int index, int mask) {
    TFormatCommand& c = t_.items_[index];
    // A frame switches the whole format to a rich fragment without markup.
    t_.Markup = false;
    t_.RichFragment = true;
    TRepsOutput& out = t_.Out;
    if (mask == 0) {
      orvReps_CellWriters::WriteFrameText(out, out.Canvas.get(), c.ResultText, out.RepType,
                                          c.Args[1], c.Args[2], nullptr, -1, out.Styles);
      c.Handler = &HLiteral;
      c.Constant = true;
      return;
    }
    // A literal frame definition with nested text is applied now: passing the format and index
    // lets WriteFrameText rewrite the command's literal pieces.
    if (!(mask & 2)) {
      const QString def = c.Args[1];
      QString unused;
      orvReps_CellWriters::WriteFrameText(out, out.Canvas.get(), unused, out.RepType, def,
                                          QString(), &t_, index, out.Styles);
    }
    t_.items_[index].Handler = &HFrame;
    t_.items_[index].Constant = false;
  }

  TFormatCommands& t_;
  const QString& text_;
  const QChar escape_;
  std::vector<TInterpretCom> items_;
  TScanState state_ = ssStart, newState_ = ssStart;
  int cursor_ = 0;
};

// ---- TFormatCommands ------------------------------------------------------------------------

TFormatCommands::TFormatCommands(TRepsOutput& out, bool markup, bool richFragment, bool utf8Case)
    : Out(out), Markup(markup), RichFragment(richFragment), Utf8Case(utf8Case) {
  // The output decides whether literals are escaped and which line-break tag they use; blanks
  // become non-breaking only when escaping with entities.
  bool entities = false;
  orvReps_CellWriters::GetLineBreakTag(out, markup, EscapeLiterals, LineBreakTag, entities);
  NbspBlanks = EscapeLiterals && entities;
  // Registering lets the output's registry bind references; the destructor unregisters.
  orvReps_FormatString::RegisterFormat(this);
}

TFormatCommands::~TFormatCommands() { orvReps_FormatString::UnregisterFormat(this); }

qint32 TFormatCommands::CommandWidth(const TFormatCommand& c) const {
  // A nested width is the IntResult of its width command; ResolveWidth turns the literal codes
  // into actual widths.
  const qint32 w = ResolveWidth(c.WidthSource >= 0 ? items_[c.WidthSource].IntResult : c.Width);
  if (w > kMaxWidth) [[unlikely]]
    RaiseRepsError(Out.Run, recGeneralError,
                   {QStringLiteral("Text too long: over %1 characters").arg(kMaxWidth)}, false);
  return w;
}

// Commands run in list order, so each one reads results of earlier commands from this same pass;
// constants never run.
void TFormatCommands::RunAll(bool skipPreparable, bool onlyPreparable) {
  for (TFormatCommand& c : items_) {
    if (c.Constant) continue;
    if (skipPreparable && c.Preparable) continue;
    if (onlyPreparable && !c.Preparable) continue;
    c.Handler(*this, c);
  }
}

void TFormatCommands::Execute(QString& result, qint32 pageWidth, qint32 tableWidth, qint32 colWidth,
                              bool rowContext, TCol* column, qint32 level) {
  // Widths, context, column and level are stored for handlers that read them during this run.
  PageWidth = pageWidth, TableWidth = tableWidth, ColWidth = colWidth;
  RowContext = rowContext, Column = column, Level = level;
  // After Prepare, preparable commands are skipped and keep their prepared results.
  RunAll(Prepared, false);
  // An empty list gives an empty text.
  result = items_.empty() ? QString() : items_.back().ResultText;
}

void TFormatCommands::Prepare(bool rowContext, TCol* column, qint32 level) {
  RowContext = rowContext, Column = column, Level = level;
  // Only preparable commands run; later Execute calls skip them.
  RunAll(false, true);
  Prepared = true;
}

void TFormatCommands::ExecuteUnprepared(QString& result, qint32 pageWidth, qint32 tableWidth,
                                        qint32 colWidth) {
  PageWidth = pageWidth, TableWidth = tableWidth, ColWidth = colWidth;
  // Preparable commands do not run, so their results are whatever they last held; the context is
  // not set.
  RunAll(true, false);
  result = items_.empty() ? QString() : items_.back().ResultText;
}

void TFormatCommands::AddText(const QString& text, bool before) {
  // An empty format has nowhere to add the text.
  if (items_.empty()) return;
  TFormatCommand& last = items_.back();
  // A constant last command takes the text directly, without a new command.
  if (last.Constant) {
    last.ResultText = before ? text + last.ResultText : last.ResultText + text;
    return;
  }
  // Otherwise a new last command joins the text with the old last result, and it is run once now
  // so that its result is filled.
  const int source = Count() - 1;
  TFormatCommand& c = Append();
  c.Op = TFormatCommand::opAddText;
  c.Args[1] = text;
  c.Before = before;
  c.ArgSources[2] = source;
  c.Handler = &HAddText;
  HAddText(*this, c);
}

void TFormatCommands::RtfHeader(QString& text) const {
  // The color table is written only when there are colors; fonts are numbered \f0, \f1 and so on
  // in FontNames order.
  if (Colors.Count() > 0) {
    QString table;
    Colors.WriteRtfColorTable(table);
    text += table;
  }
  text += QLatin1String("{\\fonttbl");
  for (int i = 0; i < FontNames.size(); ++i)
    text += QLatin1String("\\f") + QString::number(i) + QLatin1Char(' ') +
            orvReps_CellWriters::RtfFontName(FontNames[i]) + QLatin1Char(';');
  text += QLatin1Char('}');
}

void TFormatCommands::EscapeText(QString& text) const {
  Out.Document().Escape(text, LineBreakTag, NbspBlanks);
}

void TFormatCommands::BindReferences() {
  // Binding is done once per format.
  if (Bound) return;
  Bound = true;
  // Markup is dropped for output types that are not markup.
  if (!Out.IsMarkupType()) Markup = false;
  for (TFormatCommand& c : items_) {
    // Only literal references are bound: VAR to its definition, STAR and CAP through the data
    // access.
    if (c.Kind == ctVar && c.ArgSources[1] < 0 && Out.Run.Pars)
      c.BoundDef = Out.Run.Pars->Defs.FindDef(c.Args[1]);
    else if ((c.Kind == ctStar || c.Kind == ctCap) && c.ArgSources[1] < 0 && Out.DataAccess)
      Out.DataAccess->BindReference(*this, c);
  }
}

void TFormatCommands::Assign(const TFormatCommands& source) {
  // References are list positions: the copy computes from its own commands.
  items_ = source.items_;
}

void TFormatCommands::RewriteLiterals(int upTo, const std::function<void(QString&)>& f) {
  // A negative upTo covers all commands; otherwise at most the first upTo.
  const int end = upTo < 0 ? Count() : std::min(upTo, Count());
  for (int i = 0; i < end; ++i) {
    TFormatCommand& c = items_[i];
    switch (c.Op) {
      case TFormatCommand::opLiteral: f(c.ResultText); break;
      case TFormatCommand::opConcat:
        for (TFormatCommand::TPart& p : c.Parts)
          if (p.Source < 0) f(p.Literal);
        // The join is recomputed from its rewritten literals and the current results of its
        // sources.
        HConcat(*this, c);
        break;
      default: break;
    }
  }
}

// ---- Registry -------------------------------------------------------------------------------

TFormatStringReestrs::~TFormatStringReestrs() {
  // Formats outliving the registry lose their back pointer, so UnregisterFormat finds no registry.
  for (TFormatCommands* f : items_) f->registry_ = nullptr;
}

void TFormatStringReestrs::Add(TFormatCommands* format) {
  items_.push_back(format);
  format->registry_ = this;
}

void TFormatStringReestrs::Remove(TFormatCommands* format) {
  auto it = std::find(items_.begin(), items_.end(), format);
  // A format that is not listed is ignored.
  if (it == items_.end()) return;
  items_.erase(it);
  format->registry_ = nullptr;
}

void TFormatStringReestrs::BindAll() {
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->BindReferences();
}

namespace orvReps_FormatString {

std::unique_ptr<TFormatCommands> CompileFormatString(const QString& text, TRepsOutput& out,
                                                     bool markup, bool richFragment,
                                                     bool caretEscape, bool wrapRtf,
                                                     bool utf8Case, bool keepBlanks) {
  // An empty text compiles to no format.
  if (text.isEmpty()) return nullptr;
  auto f = std::make_unique<TFormatCommands>(out, markup, richFragment, utf8Case);
  if (keepBlanks) f->NbspBlanks = false;
  // The escape character is '^' when caretEscape is set, and '\' otherwise.
  TInterpretComs(*f, text, caretEscape ? QLatin1Char('^') : QLatin1Char('\\')).Run();
  f->Prepared = false;
  // A rich fragment with font or paragraph runs is wrapped as an RTF group. The header is added as
  // text now when all colors and fonts are known, or by a final HRtfWrap command when a nested
  // spec adds them at run time.
  if (wrapRtf && f->RichFragment && f->HasRuns) {
    if (f->RtfRunWrap) {
      const int last = f->Count() - 1;
      TFormatCommand& c = f->Append();
      c.Op = TFormatCommand::opRtfWrap;
      c.ArgSources[1] = last;
      c.Handler = &HRtfWrap;
    } else {
      QString header;
      f->RtfHeader(header);
      f->AddText(QLatin1String("{\\rtf ") + header, true);
      f->AddText(QStringLiteral("}"), false);
    }
  }
  return f;
}

void FormatText(QString& result, const QString& text, TRepsOutput& out, bool rowContext,
                int pageIndex, qint32 colWidth, qint32 level, bool markup, bool richFragment) {
  // An empty text leaves the result empty.
  result.clear();
  auto f = CompileFormatString(text, out, markup, richFragment, false, true, false);
  if (!f) return;
  f->BindReferences();
  // A page index outside PageTableWidths gives a table width of 10.
  const qint32 table = pageIndex >= 0 && pageIndex < static_cast<int>(out.PageTableWidths.size())
                           ? out.PageTableWidths[pageIndex]
                           : 10;
  f->Execute(result, out.PageWidth, table, colWidth, rowContext, nullptr, level);
}

void AddFormatText(std::unique_ptr<TFormatCommands>& format, const QString& text, TRepsOutput& out,
                   bool before) {
  // An existing format takes the text as a plain addition; otherwise the text is compiled, so any
  // brackets in it become commands.
  if (format)
    format->AddText(text, before);
  else
    format = CompileFormatString(text, out, false, false, false, true, false);
}

void RegisterFormat(TFormatCommands* format) { format->Out.NeedFormatRegistry().Add(format); }

void UnregisterFormat(TFormatCommands* format) {
  // A null format, or one whose registry is already gone, is ignored.
  if (format && format->Registry()) format->Registry()->Remove(format);
}

}  // namespace orvReps_FormatString
