/*
 * Loads and runs scripts for the application object TOrvApp, which keeps a stack of script data
 * sets, its roots ordered by last use, and a run depth. DoRunScript looks a script up in the
 * newest data set first, else builds its lines from a form file and unit file, and TOrvScript
 * parses them, expanding ".." includes into frames so a line maps back to its own script.
 * TRunGuard counts nested runs; roots that empty out during a run are queued and freed when the
 * outermost run ends. RunObjScriptInNewRoot fills the PendingArgs slot just before constructing a
 * TOrvRoot, which takes those arguments; scripts then resolve names against that root's modules.
 */
#include "script/application.h"

#include "core/environment_startup.h"
#include "core/routines.h"
#include "core/messages.h"
#include "core/toolbox.h"
#include "db/interfaces.h"
#include "platform/classes/binstream.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "script/symbols.h"
#include "script/form_services.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Turns a stored handle back into a component; the callers treat a null result as the component
// being gone after a script ran.
TComponent* Live(qint64 handle) { return dynamic_cast<TComponent*>(TObject::FromHandle(handle)); }

// The first place of an ASCII pattern in s, letter case ignored (the pattern in lower case),
// or -1. Qt's own case-insensitive search folds every character of the line.
qsizetype IndexNoCaseAscii(const QString& s, QLatin1String lower, qsizetype from = 0) {
  const QChar* p = s.constData();
  const qsizetype n = s.size(), m = lower.size();
  // The scan stops once fewer than m characters remain; an empty pattern matches at from.
  for (qsizetype i = from; i + m <= n; ++i) {
    qsizetype k = 0;
    while (k < m) {
      const char16_t c = p[i + k].unicode();
      // Only A to Z are folded, by setting bit 0x20 ('Q' 0x51 becomes 'q' 0x71), so the pattern
      // must already be lower-case ASCII.
      const char16_t f = c >= 'A' && c <= 'Z' ? char16_t(c | 0x20) : c;
      if (f != char16_t(lower.data()[k])) break;
      ++k;
    }
    if (k == m) return i;
  }
  return -1;
}

// Replaces every occurrence without regard to case.
void ReplaceNoCase(QString& s, QLatin1String lower, const QString& by) {
  qsizetype at = IndexNoCaseAscii(s, lower);
  while (at >= 0) {
    s.replace(at, lower.size(), by);
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not matched again. For example, "value = null" replaced at 2 by the 14-character "//Value =
    // null" resumes at 16.
    at = IndexNoCaseAscii(s, lower, at + by.size());
  }
}

// The old names both hold "ADO" (any case): most lines have no such letters in a row, and a
// scan for them costs far less than the case-insensitive searches.
bool MayNameAdo(const QString& s) {
  const QChar* p = s.constData();
  for (qsizetype i = 0, n = s.size(); i + 2 < n; ++i) {
    if ((p[i].unicode() | 0x20) == 'a' && (p[i + 1].unicode() | 0x20) == 'd' &&
        (p[i + 2].unicode() | 0x20) == 'o')
      return true;
  }
  return false;
}

// The file as given, else the file of that name in the program folder; in either folder a
// name that differs only in letter case is found too. "" when there is none.
QString FindFileNoCase(const QString& fileName) {
  const QString expanded = orvlib::ExpandAppFileName(fileName);
  // The expanded name is tried first; after that, the folder of the name as given, then the
  // program folder, each first by exact name and only then by listing its files.
  if (QFileInfo::exists(expanded)) return expanded;
  const QString name = QFileInfo(fileName).fileName();
  QStringList folders{QFileInfo(fileName).absolutePath()};
  const QString program = orvlib::ProgramFolder();
  if (!program.isEmpty()) folders << program;
  for (const QString& folder : folders) {
    const QString direct = QDir(folder).filePath(name);
    if (QFileInfo::exists(direct)) return direct;
    for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
      if (SameText(entry, name)) return QDir(folder).filePath(entry);
    }
  }
  return QString();
}

// Set by the first root that joins the app, so the global lookup is registered once.
bool gLookupInstalled = false;
// Arguments handed from RunObjScriptInNewRoot to the next TOrvRoot constructor, which takes
// ownership and empties the slot.
TYA* gPendingArgs = nullptr;

}  // namespace

// ---- TOrvScript ---------------------------------------------------------------------------

QString TOrvScript::Chain(int frame) const {
  QStringList ids;
  // Follows Parent links until -1, prepending, so the result reads outermost first, e.g. "main ->
  // A -> B".
  for (int f = frame; f >= 0; f = frames_[size_t(f)].Parent) ids.prepend(frames_[size_t(f)].Id);
  return ids.join(QStringLiteral(" -> "));
}

bool TOrvScript::OnChain(int frame, const QString& id, int& depth) const {
  depth = 0;
  bool found = false;
  // Depth counts every frame up to and including the script's own, and the id match ignores case.
  for (int f = frame; f >= 0; f = frames_[size_t(f)].Parent) {
    ++depth;
    if (SameText(frames_[size_t(f)].Id, id)) found = true;
  }
  return found;
}

// The directive name runs from after "{$IFDEF " to '}', or to the line's last character when there
// is no '}'. "Cls.Item" looks the item up in that class and a plain name in the registry; an
// unknown class counts as false. While the condition is false, later lines get a "// " prefix: a
// true condition keeps lines up to the first {$ELSE} and comments out what follows up to {$ENDIF},
// while a false one comments up to that {$ELSE} and keeps the rest. The loop loads nothing; the
// edited lines are parsed when the main loop reaches them.
void TOrvScript::WalkCondition(QStringList& work, int i, const QString& s) {
  const qsizetype at = s.indexOf(QLatin1String("{$IFDEF "), 0, Qt::CaseInsensitive);
  QString name = s.mid(at + 8);
  const qsizetype close = name.indexOf(QLatin1Char('}'));
  name = close >= 0 ? name.left(close) : name.left(name.size() - 1);
  name = orvcodes::TrimCtl(name);
  bool holds = false;
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  TCls* cls = dot >= 0 ? orvcodeh::FindCls(name.left(dot)) : orvcodeh::Registry();
  if (cls != nullptr) holds = cls->FindItem(dot >= 0 ? name.mid(dot + 1) : name) != nullptr;
  for (int j = i + 1; j < work.size(); ++j) {
    const QString& line = work.at(j);
    if (line.contains(QLatin1String("{$ELSE}"), Qt::CaseInsensitive)) {
      if (!holds) break;
      holds = false;
    } else if (line.contains(QLatin1String("{$ENDIF}"), Qt::CaseInsensitive)) {
      break;
    } else if (!holds) {
      work[j] = QStringLiteral("// ") + line;
    }
  }
}

void TOrvScript::ParseLines(const QStringList& lines) {
  QStringList work = lines;
  // Frame 0 is the script itself; frameOf_ and lineOf_ stay parallel to work, one entry per
  // expanded line.
  frames_.assign(1, TFrame{id_, -1});
  frameOf_.assign(size_t(work.size()), 0);
  lineOf_.resize(size_t(work.size()));
  for (int i = 0; i < work.size(); ++i) lineOf_[size_t(i)] = i;
  auto* app = dynamic_cast<TOrvApp*>(App);
  orvcodes::THostState& state = orvcodes::StateOf(App);
  for (int i = 0; i < work.size(); ++i) {
    QString s = orvcodes::TrimCtl(work.at(i));
    // Old class names are renamed in the trimmed copy only; the cheap scan spares the two
    // case-insensitive searches on most lines.
    if (MayNameAdo(s)) {
      ReplaceNoCase(s, QLatin1String("torvadosplist"), QStringLiteral("TOrvZeosSPList"));
      ReplaceNoCase(s, QLatin1String("tadoquery"), QStringLiteral("TZQuery"));
    }
    // Each "value = null", in any letter case, is swapped for a commented form; the '=' check
    // skips the search on lines that cannot hold it.
    if (s.contains(QLatin1Char('=')))
      ReplaceNoCase(s, QLatin1String("value = null"), QStringLiteral("//Value = null"));
    if (s.contains(QLatin1Char('{')) && IndexNoCaseAscii(s, QLatin1String("{$ifdef ")) >= 0)
      WalkCondition(work, i, s);
    // A line starting with ".." outside the stBrace state names a script to include in place.
    if (State != stBrace && s.startsWith(QLatin1String(".."))) {
      const QString id = orvcodes::TrimCtl(s.mid(2));
      const int frame = frameOf_[size_t(i)];
      int depth = 0;
      // A cycle, such as main including A and A including main, is reported as "main -> A ->
      // main", and the line is skipped while parsing goes on. The depth limit stops long chains
      // that never repeat an id.
      if (OnChain(frame, id, depth) || depth >= kMaxIncludeDepth) {
        const QString text =
            QStringLiteral("Ошибка загрузки: включение по кругу: ") + Chain(frame) + " -> " + id;
        Fail(i, QStringLiteral("include cycle"), text);
        orvmsg::ShowAttention(text);
        continue;
      }
      const QString included = app != nullptr ? app->IncludeText(id) : QString();
      if (included.isEmpty()) {
        Note(i, QStringLiteral("missing script"), QStringLiteral("Скрипт не найден: ") + id);
        continue;
      }
      const QStringList add = orvcodes::SplitLines(included);
      frames_.push_back(TFrame{id, frame});
      const int newFrame = int(frames_.size()) - 1;
      // Included lines go right after the ".." line, so the loop parses them next, and their own
      // includes nest under newFrame. lineOf_ gets each line's index within the included script.
      for (int k = 0; k < add.size(); ++k) {
        work.insert(i + 1 + k, add.at(k));
        frameOf_.insert(frameOf_.begin() + i + 1 + k, newFrame);
        lineOf_.insert(lineOf_.begin() + i + 1 + k, k);
      }
      continue;
    }
    // ScriptLineNo is the index in the expanded list; SourceLine maps it back to a script and
    // line.
    state.ScriptLineNo = i;
    // Lines holding "Attributes = [paNullable]" are dropped without being handled.
    if (s.contains(QLatin1Char('[')) && s.contains(QLatin1String("Attributes = [paNullable]")))
      continue;
    HandleLine(s, i);
  }
}

int TOrvScript::SourceLine(int line, QString& scriptId) const {
  if (line < 0 || size_t(line) >= frameOf_.size()) {
    scriptId = id_;
    return line;
  }
  scriptId = frames_[size_t(frameOf_[size_t(line)])].Id;
  return lineOf_[size_t(line)];
}

// Checks run in this order: Application by class or name, OrvApp, and OrvRoot (the last root). A
// name is then sought among the parent's components and the last root's modules, newest first,
// where a TOrvPack module yields nullptr. With no name, parent is returned only when no class is
// given.
TComponent* TOrvScript::ResolveName(const QString& name, TClass itemClass, TComponent* parent) {
  IScriptFormServices& forms = orvformsvc::Forms();
  TClass appClass = forms.ApplicationClass();
  if ((appClass != nullptr && itemClass == appClass) ||
      SameText(name, QStringLiteral("Application")))
    return forms.Application();
  if (itemClass == TOrvApp::StaticClass() || SameText(name, QStringLiteral("OrvApp")))
    return orvlib99::OrvApp();
  auto* app = dynamic_cast<TOrvApp*>(App);
  if (itemClass == TOrvRoot::StaticClass() || SameText(name, QStringLiteral("OrvRoot")))
    return app != nullptr ? app->GetLastRoot() : nullptr;
  if (!name.isEmpty()) {
    if (parent != nullptr) {
      if (TComponent* c = parent->FindComponent(name)) return c;
    }
    TOrvRoot* root = app != nullptr ? app->GetLastRoot() : nullptr;
    TComponent* module = root != nullptr ? root->FindModuleBack(name) : nullptr;
    return dynamic_cast<TOrvPack*>(module) != nullptr ? nullptr : module;
  }
  return itemClass != nullptr ? nullptr : parent;
}

// ---- TOrvApp ------------------------------------------------------------------------------

ORV_DESCRIBE(TOrvApp) {
  // Reading LastRoot gives the most recently used root; setting it moves an existing root to the
  // end of the list.
  c.Prop("LastRoot", &TOrvApp::GetLastRoot, &TOrvApp::SetLastRoot).Stored(false);
  c.Prop("RootCount", &TOrvApp::GetRootCount).Stored(false);
  c.Prop("AccessObjects", &TOrvApp::AccessObjects).Stored(false);
  c.Info().AddInterface(TInterfaceEntry{IID_IrApp, [](TObject* o) -> IInterface* {
                                          return static_cast<IrApp*>(static_cast<TOrvApp*>(o));
                                        }});
  c.Info().AddInterface(TInterfaceEntry{IID_IrRunner, [](TObject* o) -> IInterface* {
                                          return static_cast<IrRunner*>(static_cast<TOrvApp*>(o));
                                        }});
  c.Implements<IAccessChecker>();
  c.Implements<IScriptSourceHost>();
}

TOrvApp::TOrvApp(TComponent* owner)
    : TOrvCustomApp(owner), accessObjects_(std::make_unique<TOrvAccessObjects>()) {}

TOrvApp::~TOrvApp() = default;

// The environment slot and the access checker are cleared only when they still point at this
// object, so another app registered later is left alone.
void TOrvApp::BeforeDestruction() {
  TRootEnv* env = orvenv::GetRootEnv();
  if (env != nullptr && env->App == static_cast<IrApp*>(this)) env->App = nullptr;
  if (orvaccessutils::AccessChecker() == static_cast<IAccessChecker*>(this))
    orvaccessutils::SetAccessChecker(nullptr);
  TOrvCustomApp::BeforeDestruction();
  // roots_ is cleared after the base class has run, and sources_ releases the owned data set
  // wrappers.
  roots_.clear();
  sources_.clear();
}

void TOrvApp::AddScriptDataSet(TDataSet* dataSet) {
  // Lookups that walk sources_ from the back let a data set added later win over earlier ones for
  // the same id.
  sources_.push_back(std::make_unique<TScriptDataSet>(dataSet));
}

QString TOrvApp::CompileText(const QString& text) {
  // Compiling is reset before an exception is rethrown. The result is the compiler's error text,
  // empty on success or when no class root exists.
  Compiling = true;
  QString error;
  try {
    if (IClsRoot* reg = orvcls::RootEnv().ClsRoot) error = reg->Compile(text);
  } catch (...) {
    Compiling = false;
    throw;
  }
  if (!error.isEmpty()) {
    State.ScriptErrorFlag = true;
    orvmsg::ShowDBError(QStringLiteral("Компиляция: "), error);
  }
  Compiling = false;
  return error;
}

QString TOrvApp::SystemUnitsText() {
  QString text;
  // Sources are loaded oldest first, and only entries whose id starts with ':' go in, joined by
  // CRLF.
  for (auto& source : sources_) {
    source->Load();
    for (const auto& [key, entry] : source->Cache()) {
      if (!entry.Id.startsWith(QLatin1Char(':'))) continue;
      for (const QString& line : entry.Lines) text += line + QStringLiteral("\r\n");
    }
  }
  return text + QStringLiteral(" end.");
}

void TOrvApp::CompileSystemUnits() {
  // The Compiling check stops a compile from starting inside another.
  if (sources_.empty() || Compiling) return;
  CompileText(SystemUnitsText());
}

QString TOrvApp::IncludeText(const QString& scriptId) {
  // Newest source first; unlike ScriptLines, this never falls back to files.
  for (size_t i = sources_.size(); i-- > 0;) {
    if (const QStringList* lines = sources_[i]->FindScript(scriptId))
      return lines->join(QStringLiteral("\r\n"));
  }
  return QString();
}

QString TOrvApp::GetScriptText(const QString& scriptId) {
  if (sources_.empty()) return QString();
  // The id is also pushed onto running_, the list DoRunScript trims after each run.
  running_.Add(orvcodes::TrimCtl(scriptId));
  // A text read inside a run never clears that run's failure.
  if (runDepth_ == 0) State.ScriptErrorFlag = false;
  return IncludeText(orvcodes::TrimCtl(scriptId));
}

bool TOrvApp::HasScript(const QString& scriptId) {
  const QString id = orvcodes::TrimCtl(scriptId);
  // Data sets are checked first; the file fallback can show a load error and set the failure flag.
  for (auto& source : sources_)
    if (source->FindScript(id) != nullptr) return true;
  return !FileLines(id).isEmpty();
}

QStringList TOrvApp::ScriptLines(const QString& scriptId) {
  const QString id = orvcodes::TrimCtl(scriptId);
  for (size_t i = sources_.size(); i-- > 0;) {
    if (const QStringList* lines = sources_[i]->FindScript(id)) return *lines;
  }
  return FileLines(id);
}

// Builds the script from ID.DFM and ID.PAS. The form's text gets ".:" as its first line and an
// empty last line. The unit adds only its lines after "implementation" up to the first
// initialization, finalization or "end.". "::::" replaces the form's last line (or follows ".:"
// when there is no form), and the final line of the result is also set to "::::". A form that
// fails to load sets the flag, shows the error and leaves only the unit's part.
QStringList TOrvApp::FileLines(const QString& id) {
  QStringList lines;
  if (id.isEmpty()) return lines;
  const QString form = FindFileNoCase(id + QStringLiteral(".DFM"));
  if (!form.isEmpty()) {
    QFile f(form);
    if (f.open(QIODevice::ReadOnly)) {
      try {
        lines = orvcodes::SplitLines(FormatComponentText(binstream::ReadFormFile(f.readAll())));
      } catch (const std::exception& e) {
        State.ScriptErrorFlag = true;
        orvmsg::ShowException(QStringLiteral("Ошибка загрузки:"), &e);
        lines.clear();
      }
      if (!lines.isEmpty()) {
        lines[0] = QStringLiteral(".:");
        lines.last() = QString();
      }
    }
  }
  const QString unit = FindFileNoCase(id + QStringLiteral(".PAS"));
  if (!unit.isEmpty()) {
    QFile f(unit);
    if (f.open(QIODevice::ReadOnly)) {
      const QStringList source = orvcodes::SplitLines(FromAnsi(f.readAll()));
      bool inImplementation = false;
      bool found = false;
      for (const QString& line : source) {
        const QString t = orvcodes::TrimCtl(line);
        if (!inImplementation) {
          if (!found && SameText(t, QStringLiteral("implementation"))) {
            found = inImplementation = true;
            if (!lines.isEmpty())
              lines.last() = QStringLiteral("::::");
            else
              lines << QStringLiteral(".:") << QStringLiteral("::::");
          }
          continue;
        }
        if (orvlib::NameInList(t, QStringLiteral("initialization,finalization,end."))) break;
        lines << line;
      }
      if (found) lines.last() = QStringLiteral("::::");
    }
  }
  return lines;
}

void TOrvApp::RunLines(TComponent* owner, const QStringList& lines, const QString& id) {
  // Each run gets a fresh TOrvScript parsed from the given lines.
  TOrvScript script(this, id);
  script.LoadLines(lines);
  script.Execute(owner, nullptr);
}

TComponent* TOrvApp::RunScript(TComponent* owner, const QString& scriptId) {
  // Makes the owner's root the last root first, so names in the script resolve in it.
  orvlib99::SelectOrvRoot(owner);
  return DoRunScript(owner, scriptId);
}

TComponent* TOrvApp::DoRunScript(TComponent* owner, const QString& scriptId) {
  const QString id = orvcodes::TrimCtl(scriptId);
  // With no script sources nothing runs and the owner is returned as is.
  if (sources_.empty()) return owner;
  // The owner is kept as a handle because the script may free it; the result is looked up again at
  // the end.
  const qint64 ownerHandle = owner != nullptr ? owner->ObjectHandle() : 0;
  orvcodes::THostState& state = State;
  // Only the outermost run clears the failure state; a nested run sees and keeps its caller's
  // failure.
  const bool outer = runDepth_ == 0;
  if (outer) {
    state.ScriptErrorFlag = false;
    state.ErrorScript.clear();
  }
  const bool failedBefore = state.ScriptErrorFlag;
  running_.Add(id);
  {
    TRunGuard guard(this);
    // On success, or when the failure came before this run, the id pushed above is popped.
    // Otherwise it stays, so running_ ends with the failing script.
    auto finish = [&] {
      errorLine_ = state.ScriptErrorLine;
      if (!state.ScriptErrorFlag || failedBefore) {
        if (running_.Count() > 0) running_.Delete(running_.Count() - 1);
      } else if (!state.ErrorScript.isEmpty() && running_.Count() > 0 &&
                 !SameText(running_.Strings(running_.Count() - 1), state.ErrorScript)) {
        // The failure lies in included lines: their script is what an editor must open.
        running_.Add(state.ErrorScript);
      }
    };
    try {
      bool ran = false;
      // "!" and "." run the entry of every source, newest first, and stop if the owner is freed.
      // Any other id runs only the newest match.
      const bool every = id == QLatin1String("!") || id == QLatin1String(".");
      for (size_t i = sources_.size(); i-- > 0;) {
        const TScriptDataSet::TEntry* entry = sources_[i]->FindEntry(id);
        if (entry == nullptr) continue;
        // A load error is recorded only if no failure is recorded yet, and the entry's lines still
        // run after the message.
        if (!entry->LoadError.isEmpty()) {
          if (!state.ScriptErrorFlag) {
            state.ScriptErrorFlag = true;
            state.ScriptErrorLine = 0;
            state.ErrorScript = id;
          }
          const EReadError error(entry->LoadError);
          orvmsg::ShowException(QStringLiteral("Ошибка загрузки:"), &error);
        }
        const QStringList copy = entry->Lines;
        RunLines(ownerHandle != 0 ? Live(ownerHandle) : nullptr, copy, id);
        ran = true;
        if (!every) break;
        if (ownerHandle != 0 && Live(ownerHandle) == nullptr) break;
      }
      // The files are tried only when no source holds the id.
      if (!ran) {
        const QStringList lines = FileLines(id);
        if (!lines.isEmpty()) RunLines(owner, lines, id);
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }
  return ownerHandle != 0 ? Live(ownerHandle) : nullptr;
}

// The app is held as a handle so the destructor does nothing if the app was freed during the run.
TOrvApp::TRunGuard::TRunGuard(TOrvApp* app) : app_(app != nullptr ? app->ObjectHandle() : 0) {
  if (app != nullptr) ++app->runDepth_;
}

TOrvApp::TRunGuard::~TRunGuard() {
  auto* app = dynamic_cast<TOrvApp*>(TObject::FromHandle(app_));
  if (app == nullptr) return;
  // Roots queued by RootLeaves while scripts ran are freed when the outermost run ends.
  if (--app->runDepth_ == 0) app->FreeDoomedRoots();
}

void TOrvApp::FreeDoomedRoots() {
  // Roots are freed newest queued first, skipping any already gone or already being destroyed.
  while (!doomed_.empty()) {
    const qint64 h = doomed_.back();
    doomed_.pop_back();
    auto* root = dynamic_cast<TOrvRoot*>(TObject::FromHandle(h));
    if (root != nullptr && !root->ComponentState().Contains(csDestroying)) root->Free();
  }
}

TOrvRoot* TOrvApp::GetLastRoot() const { return roots_.empty() ? nullptr : roots_.back(); }

void TOrvApp::SetLastRoot(TOrvRoot* root) {
  // Moves a known root to the end; for example, [A, B, C] with A becomes [B, C, A]. Unknown roots
  // are ignored.
  if (root == nullptr || roots_.empty() || roots_.back() == root) return;
  auto it = std::find(roots_.begin(), roots_.end(), root);
  if (it == roots_.end()) return;
  roots_.erase(it);
  roots_.push_back(root);
}

TOrvRoot* TOrvApp::GetRoot(int index) const {
  // A negative index counts from the end, so -1 is the last root.
  if (index < 0) index += int(roots_.size());
  return index >= 0 && index < int(roots_.size()) ? roots_[size_t(index)] : nullptr;
}

TOrvRoot* TOrvApp::RootOfComponent(TComponent* component) {
  // Walks the Owner chain to the first TOrvRoot, else takes the last root, and makes the result
  // the last root. A null component returns the last root without reordering.
  if (component == nullptr) return GetLastRoot();
  TOrvRoot* found = nullptr;
  for (TComponent* c = component; c != nullptr && found == nullptr; c = c->Owner())
    found = dynamic_cast<TOrvRoot*>(c);
  if (found == nullptr) found = GetLastRoot();
  SetLastRoot(found);
  return found;
}

IrRoot* TOrvApp::LastRoot() { return GetLastRoot(); }

IrRoot* TOrvApp::RootOf(TComponent* component) { return RootOfComponent(component); }

Variant TOrvApp::RunObjScript(TObject* sender, const QString& scriptChain, const QString& listChain,
                              TObject* value) {
  return RunObjScriptInNewRoot(sender, scriptChain, listChain, value);
}

Variant TOrvApp::RunObjScriptInNewRoot(TObject* sender, const QString& scriptChain,
                                       const QString& listChain, TObject* value) {
  // The first items of the two chains are used. With no script id and a ';' in the list chain, the
  // list chain's second item is taken.
  const QString listId = orvlib::ListItemAt(listChain, 0);
  QString scriptId = orvlib::ListItemAt(scriptChain, 0);
  if (listId.isEmpty() && scriptId.isEmpty()) return Variant();
  if (scriptId.isEmpty() && listChain.count(QLatin1Char(';')) >= 1)
    scriptId = orvlib::ListItemAt(listChain, 1);
  IrLists* lists = orvcls::RootEnv().Lists;
  IListDescInfo* desc = lists != nullptr ? lists->GetListDesc(listId) : nullptr;
  QString lChain = listChain;
  QString sChain = scriptChain;
  // With still no script id, the list description's key becomes the script chain. Either way, a
  // list without a description returns an empty Variant.
  if (scriptId.isEmpty()) {
    if (desc == nullptr) return Variant();
    sChain = desc->GetKey();
    lChain = orvlib::AppendListItem(listId, sChain, true, true);
    scriptId = orvlib::ListItemAt(sChain, 0);
  } else if (desc == nullptr) {
    return Variant();
  }
  // The guard keeps runDepth_ above zero, so a root that empties out during the run is queued
  // rather than freed.
  TRunGuard guard(this);
  TYA*& pending = orvlib99::PendingArgs();
  // Any arguments left from a root never built are deleted. Items 0 and 1 are the sender and the
  // value, 2 the list id, 4 the script id, and 5 and 6 the list and script chains that the root
  // constructor splits on ';'.
  delete pending;
  pending =
      new TYA(nullptr, TVarRecs{TVarRec(sender), TVarRec(static_cast<const TObject*>(value)),
                                listId, QStringLiteral("ObjTable"), scriptId, lChain, sChain});
  auto* root = new TOrvRoot(this);
  // The smallest free number: a name of a root freed earlier can be taken again.
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("OrvRoot_%1").arg(n);
    if (FindComponent(name) == nullptr) {
      root->SetName(name);
      break;
    }
  }
  RunScript(root, scriptId);
  return Variant();
}

// Called when a component owned by root leaves it.
void TOrvApp::RootLeaves(TOrvRoot* root, TComponent* component) {
  if (root->ComponentState().Contains(csDestroying) || root->DestructionStarted() ||
      ComponentState().Contains(csDestroying))
    return;
  // A browser frame moving the root's current node holds it: the node's client script may
  // free what it made (a function component) without taking the frame's tree module along.
  if (root->NowChangeNode() || root->ChangeNodeHolder() != nullptr) return;
  // The root is freed only if no client form stays after this removal. With two client forms and
  // one leaving, the count is 2 and the root stays; with one leaving, it goes. A root without
  // client forms goes when any component leaves.
  int clientForms = 0;
  for (TComponent* c : root->ComponentList())
    if (c->ClassName() == QLatin1String("TClientForm")) ++clientForms;
  const bool lastClientForm =
      component->ClassName() == QLatin1String("TClientForm") && clientForms == 1;
  if (!lastClientForm && clientForms != 0) return;
  root->RemoveComponent(component);
  // During a run, or while another component of the root is being destroyed, the root is queued
  // once instead of freed.
  bool busy = runDepth_ > 0;
  for (TComponent* c : root->ComponentList())
    if (c->ComponentState().Contains(csDestroying) || c->DestructionStarted()) busy = true;
  if (busy) {
    if (std::find(doomed_.begin(), doomed_.end(), root->ObjectHandle()) == doomed_.end())
      doomed_.push_back(root->ObjectHandle());
    return;
  }
  root->Free();
}

void TOrvApp::Notification(TComponent* component, TOperation operation) {
  TOrvCustomApp::Notification(component, operation);
  auto* root = dynamic_cast<TOrvRoot*>(component);
  // Roots owned by the app are kept in join order, and a message is posted to the main form unless
  // the app itself is being destroyed.
  if (root != nullptr && component->Owner() == this) {
    if (operation == opInsert) {
      roots_.push_back(root);
      if (!gLookupInstalled) {
        RegisterFindGlobalComponentProc(&orvlib99::FindScriptGlobalComponent);
        gLookupInstalled = true;
      }
    } else {
      roots_.erase(std::remove(roots_.begin(), roots_.end(), root), roots_.end());
    }
    if (!ComponentState().Contains(csDestroying)) orvformsvc::Forms().PostToMainForm(0x5770, 0, 0);
    return;
  }
  // Components owned by a root reach this through FreeNotification set in TOrvRoot::Notification.
  if (operation == opRemove && root == nullptr) {
    if (auto* owner = dynamic_cast<TOrvRoot*>(component->Owner())) RootLeaves(owner, component);
  }
}

// ---- TOrvPack -----------------------------------------------------------------------------

ORV_DESCRIBE(TOrvPack) {
  c.Prop("AfterBack", &TOrvPack::AfterBack);
  c.Prop("AfterNext", &TOrvPack::AfterNext);
  c.Prop("BeforeBack", &TOrvPack::BeforeBack);
  c.Prop("BeforeNext", &TOrvPack::BeforeNext);
  c.Prop("OnFinal", &TOrvPack::OnFinal);
  c.Prop("OnStart", &TOrvPack::OnStart);
}

void TOrvPack::DoFinal() { OnFinal(this); }
void TOrvPack::DoStart() { OnStart(this); }

// forms_ filtered to actual forms, in join order.
std::vector<TComponent*> TOrvPack::FormList() const {
  std::vector<TComponent*> out;
  IScriptFormServices& forms = orvformsvc::Forms();
  for (TComponent* c : forms_)
    if (forms.IsForm(c)) out.push_back(c);
  return out;
}

TComponent* TOrvPack::FirstForm() const {
  const auto list = FormList();
  return list.empty() ? nullptr : list.front();
}

TComponent* TOrvPack::LastForm() const {
  const auto list = FormList();
  return list.empty() ? nullptr : list.back();
}

int TOrvPack::IndexOfForm(const TComponent* form) const {
  const auto list = FormList();
  auto it = std::find(list.begin(), list.end(), form);
  return it == list.end() ? -1 : int(it - list.begin());
}

// A root, or an unnamed package, holds its own forms. A named one hands them to the first module
// of that name in its root, or keeps them when there is none.
TOrvPack* TOrvPack::GetFormHolder() {
  if (dynamic_cast<TOrvRoot*>(this) != nullptr || Name().isEmpty()) return this;
  TOrvApp* app = orvlib99::FindOrvApp();
  TOrvRoot* root = app != nullptr ? app->RootOfComponent(this) : nullptr;
  auto* holder = root != nullptr ? dynamic_cast<TOrvPack*>(root->FindModule(Name())) : nullptr;
  return holder != nullptr ? holder : this;
}

void TOrvPack::Notification(TComponent* component, TOperation operation) {
  TY::Notification(component, operation);
  if (ComponentState().Contains(csDestroying)) return;
  if (operation == opRemove) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), component), forms_.end());
    return;
  }
  // Only components joining this package's owner or the package itself can be its forms.
  if (component->Owner() != this && component->Owner() != Owner()) return;
  TOrvPack* holder = GetFormHolder();
  if (std::find(holder->forms_.begin(), holder->forms_.end(), component) == holder->forms_.end())
    holder->forms_.push_back(component);
  if (holder != this) component->FreeNotification(holder);
}

// ---- TOrvRoot -----------------------------------------------------------------------------

ORV_DESCRIBE(TOrvRoot) {
  c.Implements<IrRoot>();
  c.Info().AddInterface(TInterfaceEntry{IID_IrRunner, [](TObject* o) -> IInterface* {
                                          return static_cast<IrRunner*>(static_cast<TOrvRoot*>(o));
                                        }});
  c.Prop("AfterReadComponent", &TOrvRoot::AfterReadComponent);
  c.Prop("MasterListActive", &TOrvRoot::MasterListActive, &TOrvRoot::SetMasterListActive)
      .Default(1);
  c.Prop("ValuesDataSet", &TOrvRoot::ValuesDataSet, &TOrvRoot::SetValuesDataSet);
  c.Prop("NowChangeNode", &TOrvRoot::NowChangeNode, &TOrvRoot::SetNowChangeNode).Default(0);
  // The Master properties are computed from the root's arguments and are not stored.
  c.Prop("Master", &TOrvRoot::Master).Stored(false);
  c.Prop("MasterField", &TOrvRoot::MasterField).Stored(false);
  c.Prop("MasterSender", &TOrvRoot::MasterSender).Stored(false);
  c.Prop("MasterListID", &TOrvRoot::MasterListID, &TOrvRoot::SetMasterListID).Stored(false);
  c.Prop("MasterListName", &TOrvRoot::MasterListName, &TOrvRoot::SetMasterListName).Stored(false);
  c.Prop("MasterScriptID", &TOrvRoot::MasterScriptID).Stored(false);
  c.Prop("MasterListChain", &TOrvRoot::MasterListChain).Stored(false);
  c.Prop("MasterScriptChain", &TOrvRoot::MasterScriptChain).Stored(false);
}

// The owner argument is ignored. The root takes the pending arguments, or an empty list, and joins
// the app last, after its lists and values data set are set.
TOrvRoot::TOrvRoot(TComponent*) : TOrvPack(nullptr) {
  TYA*& pending = orvlib99::PendingArgs();
  args_.reset(pending != nullptr ? pending : new TYA());
  pending = nullptr;
  for (const QString& s : ArgText(5).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    masterLists_.Add(s);
  for (const QString& s : ArgText(6).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    masterScripts_.Add(s);
  if (auto* sender = dynamic_cast<TComponent*>(MasterSender())) {
    // The values data set is shared with the sender's root; GetOrvRoot also makes that root the
    // last root.
    if (TOrvRoot* other = orvlib99::GetOrvRoot(sender)) SetValuesDataSet(other->ValuesDataSet());
  }
  orvlib99::OrvApp()->InsertComponent(this);
}

TOrvRoot::~TOrvRoot() = default;

TObject* TOrvRoot::ArgObject(int index) const {
  if (!args_ || index >= args_->Count()) return nullptr;
  // Items that are not objects give nullptr.
  auto* o = dynamic_cast<tyrObject*>(args_->GetItem(index));
  return o != nullptr ? o->Value() : nullptr;
}

QString TOrvRoot::ArgText(int index) const {
  if (!args_ || index < 0 || index >= args_->Count()) return QString();
  return args_->GetItem(index)->AsVariant().ToString();
}

void TOrvRoot::SetArgText(int index, const QString& value) {
  if (!args_ || index < 0 || index >= args_->Count()) return;
  // Only string items are changed; other kinds are left as they are.
  if (auto* s = dynamic_cast<tyrString*>(args_->GetItem(index))) s->Value = value;
}

TPersistent* TOrvRoot::MasterField() const {
  return args_ && args_->Count() >= 2 ? dynamic_cast<TPersistent*>(ArgObject(1)) : nullptr;
}

TObject* TOrvRoot::MasterSender() const { return ArgObject(0); }

TComponent* TOrvRoot::Master() const {
  // The owner of the master field's data set, else the main form.
  if (auto* field = dynamic_cast<TField*>(MasterField())) {
    if (TDataSet* ds = field->DataSet()) return ds->Owner();
  }
  return orvformsvc::Forms().MainForm();
}

void TOrvRoot::AddModule(TComponent* module) {
  if (module == nullptr) return;
  modules_.push_back(module);
  // FreeNotification lets Notification drop the module from modules_ when it is freed.
  module->FreeNotification(this);
}

void TOrvRoot::RemoveModule(TComponent* module) {
  modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

TComponent* TOrvRoot::FindModuleByClass(TClass cls) const {
  if (cls == nullptr) return nullptr;
  // Newest module first.
  for (size_t i = modules_.size(); i-- > 0;)
    if (modules_[i]->InheritsFrom(cls)) return modules_[i];
  return nullptr;
}

TComponent* TOrvRoot::FindModule(const QString& name) const {
  // Oldest module first; FindModuleBack below searches newest first.
  for (TComponent* m : modules_)
    if (SameText(m->Name(), name)) return m;
  return nullptr;
}

TComponent* TOrvRoot::FindModuleBack(const QString& name) const {
  for (size_t i = modules_.size(); i-- > 0;)
    if (SameText(modules_[i]->Name(), name)) return modules_[i];
  return nullptr;
}

void TOrvRoot::HoldChangeNode(TComponent* component) {
  // The first holder keeps the node until it is released or freed.
  if (holder_ != nullptr || component == nullptr) return;
  holder_ = component;
  component->FreeNotification(this);
}

void TOrvRoot::ReleaseChangeNode(TComponent* component) {
  if (component != nullptr && component == holder_) holder_ = nullptr;
}

void TOrvRoot::SetNowChangeNode(bool on) {
  if (on == nowChangeNode_) return;
  nowChangeNode_ = on;
  // Either change clears the holder: turning on drops it, turning off releases it.
  if (on)
    holder_ = nullptr;
  else
    ReleaseChangeNode(holder_);
}

void TOrvRoot::SetValuesDataSet(TDataSet* dataSet) {
  valuesDataSet_ = dataSet;
  if (dataSet != nullptr) dataSet->FreeNotification(this);
}

Variant TOrvRoot::RunObjScriptInModules(TObject* sender, const QString& scriptChain,
                                        const QString& listChain, TObject* value) {
  const qint64 self = ObjectHandle();
  // Modules and their handles are copied first because a module's script may add or free modules,
  // or the root itself. The first non-empty result wins.
  const std::vector<TComponent*> modules = modules_;
  std::vector<qint64> handles;
  for (TComponent* m : modules) handles.push_back(m->ObjectHandle());
  for (qint64 h : handles) {
    if (TObject::FromHandle(self) == nullptr) break;
    TComponent* m = Live(h);
    auto* runner =
        m != nullptr ? dynamic_cast<IrRunner*>(ObjectInterface(m, IID_IrRunner)) : nullptr;
    if (runner == nullptr) continue;
    Variant r = runner->RunObjScript(sender, scriptChain, listChain, value);
    if (!r.IsEmpty()) return r;
  }
  return Variant();
}

Variant TOrvRoot::RunObjScript(TObject* sender, const QString& scriptChain,
                               const QString& listChain, TObject* value) {
  return RunObjScriptInModules(sender, scriptChain, listChain, value);
}

void TOrvRoot::Notification(TComponent* component, TOperation operation) {
  TOrvPack::Notification(component, operation);
  if (operation == opInsert) {
    if (component->Owner() == this) {
      // Directly owned components notify the app when freed, which lets RootLeaves decide whether
      // the root can go.
      if (TOrvApp* app = orvlib99::FindOrvApp()) component->FreeNotification(app);
    }
    return;
  }
  if (component == valuesDataSet_) valuesDataSet_ = nullptr;
  if (component == holder_) holder_ = nullptr;
  RemoveModule(component);
}

// ---- Unit routines ------------------------------------------------------------------------

TOrvApp* orvlib99::FindOrvApp() {
  // Only finds the app; OrvApp below creates it on first use.
  TRootEnv* env = orvenv::GetRootEnv();
  return env != nullptr ? dynamic_cast<TOrvApp*>(env->App) : nullptr;
}

TOrvApp* orvlib99::OrvApp() {
  if (TOrvApp* app = FindOrvApp()) return app;
  TRootEnv& env = orvcls::RootEnv();
  // A new app registers itself as the access checker and the environment's app, and adopts the
  // lists component when nothing owns it.
  auto* app = new TOrvApp(nullptr);
  app->SetName(QStringLiteral("OrvApp"));
  orvaccessutils::SetAccessChecker(app);
  env.App = app;
  if (env.Lists != nullptr) {
    auto* ref = QueryAs<IInterfaceComponentReference>(env.Lists);
    TComponent* lists = ref != nullptr ? ref->GetComponent() : nullptr;
    if (lists != nullptr && lists->Owner() == nullptr) app->InsertComponent(lists);
  }
  return app;
}

void orvlib99::FreeOrvApp() {
  if (TOrvApp* app = FindOrvApp()) app->Free();
}

TYA*& orvlib99::PendingArgs() { return gPendingArgs; }

TOrvRoot* orvlib99::GetOrvRoot(TComponent* component) {
  TOrvApp* app = FindOrvApp();
  return app != nullptr ? app->RootOfComponent(component) : nullptr;
}

// Called for its side effect: the component's root becomes the last root.
void orvlib99::SelectOrvRoot(TComponent* component) { GetOrvRoot(component); }

TOrvRoot* orvlib99::NeedOrvRoot(TComponent* component) {
  TOrvRoot* root = GetOrvRoot(component);
  // A missing root raises an error instead of returning null.
  if (root == nullptr)
    orvsys::RaiseError(
        {TVarRec("GetOrvRoot = nil"), TVarRec(static_cast<const TObject*>(component))});
  return root;
}

void orvlib99::AttachToRoot(TComponent* module) {
  if (TOrvRoot* root = GetOrvRoot(module)) root->AddModule(module);
}

void orvlib99::DetachFromRoot(TComponent* module) {
  if (TOrvRoot* root = GetOrvRoot(module)) root->RemoveModule(module);
}

TPersistent* orvlib99::GetRootMasterField(TComponent* component) {
  return NeedOrvRoot(component)->MasterField();
}

QString orvlib99::GetRootMasterListID(TComponent* component) {
  // Argument 2 is the list id.
  return NeedOrvRoot(component)->ArgText(2);
}

Variant orvlib99::RunObjScript(TObject* sender, const QString& scriptChain,
                               const QString& listChain, TObject* value) {
  if (listChain.isEmpty()) return Variant();
  TOrvApp* app = OrvApp();
  TOrvApp::TRunGuard guard(app);
  // A chain ending in '!' looks for a root whose argument 4 equals the whole chain and shows that
  // root's first MDI child maximized. When none matches, a new root is made as for any other
  // chain.
  if (scriptChain.endsWith(QLatin1Char('!'))) {
    for (int i = 0; i < app->GetRootCount(); ++i) {
      TOrvRoot* root = app->GetRoot(i);
      if (root->ArgText(4) != scriptChain) continue;
      IScriptFormServices& forms = orvformsvc::Forms();
      for (TComponent* form : root->FormList()) {
        if (forms.IsMDIChild(form)) {
          forms.ShowMaximized(form);
          break;
        }
      }
      return Variant();
    }
  } else if (scriptChain.endsWith(QLatin1Char(' '))) {
    TOrvRoot* root = GetOrvRoot(dynamic_cast<TComponent*>(sender));
    if (root != nullptr) root->RunObjScriptInModules(sender, scriptChain, listChain, value);
    return Variant();
  }
  app->RunObjScriptInNewRoot(sender, scriptChain, listChain, value);
  return Variant();
}

namespace {
std::vector<std::pair<QString, orvlib99::TScriptGlobalGetter>>& ScriptGlobals() {
  // A function-local static, built on first use.
  static std::vector<std::pair<QString, orvlib99::TScriptGlobalGetter>> globals;
  return globals;
}
}  // namespace

void orvlib99::RegisterScriptGlobal(const QString& upperName, TScriptGlobalGetter getter) {
  // Names compare exactly, so callers pass them in upper case; a second registration replaces the
  // getter.
  for (auto& [global, g] : ScriptGlobals())
    if (global == upperName) {
      g = getter;
      return;
    }
  ScriptGlobals().emplace_back(upperName, getter);
}

TComponent* orvlib99::FindScriptGlobalComponent(const QString& name) {
  TOrvApp* app = FindOrvApp();
  TOrvRoot* root = app != nullptr ? app->GetLastRoot() : nullptr;
  // Without a last root nothing resolves.
  if (root == nullptr) return nullptr;
  const QString upper = name.toUpper();
  if (upper == QLatin1String("APPLICATION")) return orvformsvc::Forms().Application();
  if (upper == QLatin1String("ORVAPP")) return app;
  for (const auto& [global, getter] : ScriptGlobals())
    if (upper == global) return getter();
  if (upper == QLatin1String("MASTER")) return root->Master();
  // Lookups run in this order: a module of class "T" + name (e.g. "WizReportDM" finds a
  // TWizReportDM), a module by name newest first, the newest owned component of that class that is
  // not loading, then any owned component by name.
  TClass native = orvcls::FindNativeClass(QStringLiteral("T") + name);
  if (native != nullptr) {
    if (TComponent* m = root->FindModuleByClass(native)) return m;
  }
  if (TComponent* m = root->FindModuleBack(name)) return m;
  if (native != nullptr) {
    const auto& owned = root->ComponentList();
    for (size_t i = owned.size(); i-- > 0;) {
      if (owned[i]->InheritsFrom(native) && !owned[i]->ComponentState().Contains(csLoading))
        return owned[i];
    }
  }
  return root->FindComponent(name);
}
