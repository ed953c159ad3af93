// Parsed items: their texts (escapes and definitions applied) and their files.
#include "reports/lang/key_script.h"

// The vector holds each file behind its own pointer, so the returned reference, and references
// later taken through Files.Item, stay valid while more files are added.
TRepsFile& TRepsFiles::AddFile(const QString& name) {
  items_.push_back(std::make_unique<TRepsFile>(TRepsFile{name, QString()}));
  return *items_.back();
}

// Start and end are 1-based and inclusive: start 3 and end 5 take mid(2, 3). Unescaping runs
// before ExpandDefs, so text brought in by a definition is never unescaped.
QString TRepsPars::TokenText(int fileIndex, const Token& t) const {
  QString s = Files.Item(fileIndex).Text.mid(t.start - 1, t.end - t.start + 1);
  if (t.escapes) orvReps_Keys::UnescapeSpan(s, 1, s.size());
  if (t.vars) Defs.ExpandDefs(s);
  return s;
}

QString TRepsPars::GetItemText(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const TRepsPar& it = items_[index];
  Token t;
  t.start = it.Start;
  t.end = it.End;
  t.escapes = it.HasEscapes;
  t.vars = it.HasVars;
  return TokenText(it.FileIndex, t);
}

// Unlike GetItemText, this applies no unescaping and no definition expansion. For a quoted item
// the stored span already leaves out the outer quotes.
QString TRepsPars::GetRawText(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const TRepsPar& it = items_[index];
  return Files.Item(it.FileIndex).Text.mid(it.Start - 1, it.End - it.Start + 1);
}

int TRepsPars::GetItemLine(int index) const {
  if (index < 0 || index >= Count()) return 0;
  const TRepsPar& it = items_[index];
  return orvReps_Keys::LineAt(Files.Item(it.FileIndex).Text, it.Start - 1);
}

QString TRepsPars::GetItemFile(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const int f = items_[index].FileIndex;
  return f < Files.Count() ? Files.Item(f).Name : QString();
}
