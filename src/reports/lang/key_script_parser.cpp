// The parser: classifies words as keys, sub-keys and arguments and follows PARAMFILE includes.
#include "reports/lang/key_script.h"

#include "reports/lang/errors.h"
#include "reports/lang/routines.h"

#include <QtCore/QFileInfo>

// Words after a key fill its argument count first, whatever their text. Otherwise the word is
// tried under each open key from the innermost outwards, popping each key that fails, and finally
// at top level. With a stack [A, B], B's children are tried, then A's, then the top-level keys.
void TRepsPars::Classify(TRepsPar& item, const QString& text) {
  if (remainingArgs_ > 0) {
    item.State = rpsArgument;
    --remainingArgs_;
    return;
  }
  int key = -1;
  for (;;) {
    const int parent = keyStack_.empty() ? -1 : keyStack_.back();
    key = FindKey(text, parent);
    if (key >= 0 || parent < 0) break;
    keyStack_.pop_back();
  }
  lastFoundKey_ = key;
  if (key < 0) {
    item.State = rpsUnknown;
    // An unknown word closes every open key, so the next word is looked up at top level.
    keyStack_.clear();
    remainingArgs_ = 0;
    return;
  }
  keyStack_.push_back(key);
  item.Key = key;
  // Alias entries store a negative ArgCount, which counts here as no arguments.
  remainingArgs_ = qMax<int>(KeyDefs[key].ArgCount, 0);
  const int depth = static_cast<int>(keyStack_.size());
  // A top-level key gets State 0 and a sub-key gets its depth minus one, so depth 3 gives 2.
  item.State = static_cast<qint8>(depth == 1 ? 0 : depth - 1);
}

bool TRepsPars::ParseText(const QString& fileName, const QString& sourceName, const QString& text) {
  return ParseFile(fileName, sourceName, text, !fileName.isEmpty());
}

bool TRepsPars::ParseFile(const QString& fileName, const QString& sourceName, const QString& text,
                          bool fromFile) {
  QString body = text;
  QString canonical;
  if (fromFile) {
    // An include loop or more texts than an item can tell apart is refused like a missing file.
    canonical = QFileInfo(fileName).absoluteFilePath();
    if (Files.Count() >= MaxFiles || includeChain_.contains(canonical)) return false;
    if (!orvReps_Lib::LoadFileToStr(body, fileName)) return false;
  } else if (Files.Count() >= MaxFiles) {
    return false;
  }
  // An empty text is still registered, so file indices keep the order in which the texts were met.
  const int fileIndex = Files.Count();
  TRepsFile& file = Files.AddFile(fromFile ? fileName : sourceName);
  file.Text = body;
  if (body.isEmpty()) return true;

  keyStack_.clear();
  remainingArgs_ = 0;
  lastFoundKey_ = -1;
  if (fromFile) includeChain_.append(canonical);
  // ChainPop's destructor removes this file's chain entry on every return below. A file may
  // therefore be included again once its own parse has ended.
  struct ChainPop {
    QStringList& chain;
    bool active;
    ~ChainPop() {
      if (active) chain.removeLast();
    }
  } chainPop{includeChain_, fromFile};

  // Tokens are positions in this stored text, which TokenText reads again later. A nested include
  // adds files without moving this text.
  const QString& src = Files.Item(fileIndex).Text;
  int pos = 0;
  Token tok;
  while (NextToken(src, pos, tok)) {
    if (tok.openQuote >= 0) {
      // A quote left open would swallow the rest of the script as one argument.
      const QString where = fromFile ? QStringLiteral(", файл ") + fileName : QString();
      Errs.AddErr(Count(), recNoPrepareScript,
                  FormatRepsErr(recNoPrepareScript, {}) +
                      QStringLiteral(": не закрыта кавычка (строка %1%2)")
                          .arg(orvReps_Keys::LineAt(src, tok.openQuote))
                          .arg(where));
      return false;
    }
    TRepsPar item;
    item.FileIndex = static_cast<quint8>(fileIndex);
    item.Start = tok.start;
    item.End = tok.end;
    item.HasEscapes = tok.escapes;
    item.HasVars = tok.vars;
    item.Quoted = tok.quoted;
    Classify(item, TokenText(fileIndex, tok));
    items_.push_back(item);
    if (item.State != rpsKey || item.Key != keyParamFile) continue;

    Token nameTok;
    if (!NextToken(src, pos, nameTok)) return true;  // a PARAMFILE without a name does nothing
    // The PARAMFILE item is dropped, and its name token is taken raw, without unescaping. Neither
    // of them remains among the items; the included file's items take their place.
    items_.pop_back();
    const QString name = src.mid(nameTok.start - 1, nameTok.end - nameTok.start + 1);
    const int errsBefore = Errs.Count();
    if (!ParseFile(name, QString(), QString(), true)) {
      // A failure deeper down has already named its own file.
      if (Errs.Count() == errsBefore)
        Errs.AddErr(Count(), recNoFile, FormatRepsErr(recNoFile, {name}));
      return false;
    }
  }
  return true;
}

bool orvReps_Keys::ParseReps(const QString& text, std::unique_ptr<TRepsPars>& pars,
                             const QString& sourceName) {
  // The parser is created on first use. For an existing parser, only its error list is cleared
  // before parsing.
  if (!pars)
    pars = std::make_unique<TRepsPars>();
  else
    pars->Errs.Clear();
  return pars->ParseText(QString(), sourceName, text);
}
