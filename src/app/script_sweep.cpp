/*
 * Checks stored scripts without running them. Sweep loads every source and splits the cached
 * entries into system units (IDs starting with ':') and other scripts. It compiles the units
 * together in the current root environment, then each unit alone in a fresh one, and looks for
 * script classes named like native classes. It then passes the other scripts through LoadScripts.
 * For the whole sweep, TSilence turns the host's findings and message boxes into entries of the
 * result, and restores the sinks when the sweep ends. Classify refines read, load and create
 * failures by their text.
 */
#include "app/script_sweep.h"

#include "app/script_boxes.h"
#include "core/environment_startup.h"
#include "db/connections.h"
#include "db/settings_load.h"
#include "platform/classes/classregistry.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "script/lib/runtime_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "screens/main_window_login.h"
#include "script/application.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>

namespace {

// The host's own sinks go to the sweep while it runs, and back afterwards.
class TSilence {
 public:
  // dialogs_ is declared before scope_, so it is built before scope_ takes its address and
  // destroyed after it.
  explicit TSilence(orvsweep::TSweepResult& result) : dialogs_(), scope_(&dialogs_) {
    dialogs_.Record = false;
    // Both sinks capture result by reference, so a TSilence must not outlive the result it fills.
    TOrvCustomScript::SetFindingSink(
        [&result](const QString& kind, const QString& id, int line, const QString& text) {
          result.Findings.push_back({orvsweep::Classify(kind, text), id, line, text});
        });
    // Every box raised during the sweep becomes an "unknown method" finding at the host's current
    // script and line, whatever its kind.
    orvcodeh::SetMessageSink([&result](orvcodeh::TBoxKind, const QString& text) {
      const orvcodes::THostState& state = orvcodes::HostState();
      result.Findings.push_back(
          {QStringLiteral("unknown method"), state.CurrentScript, state.CurrentLine, text});
    });
  }
  // The message sink is reconnected to the logged boxes rather than to whatever sink was set
  // before the sweep.
  ~TSilence() {
    TOrvCustomScript::SetFindingSink(nullptr);
    orvapp::ConnectScriptBoxes();
  }

 private:
  THeadlessDialogs dialogs_;
  TDialogServiceScope scope_;
};

// "Syntax error in  (N): ...": N, 0 without it.
int CompileLine(const QString& text) {
  // The match is non-greedy up to the first parenthesised number, so "Syntax error in  (42): x"
  // gives 42.
  static const QRegularExpression line(QStringLiteral("^Syntax error in .*?\\((\\d+)\\)"));
  const QRegularExpressionMatch m = line.match(text);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// CR LF is replaced first so that it becomes one space, not two.
QString OneLine(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

struct TUnit {
  QString Id;
  QStringList Lines;
  // With two units of 10 and 5 lines, First is 1 and 11.
  int First = 0;  // its first line in the text of all units (1-based)
};

// Any other compiler text counts as a plain compile error.
QString CollisionKind(const QString& text) {
  return text.contains(QStringLiteral("Такой метод уже определен"))
             ? QStringLiteral("native-name collision")
             : QStringLiteral("compile");
}

// A unit compiled in an environment of its own: the registry and library as at start-up.
QString CompileAlone(const TUnit& unit) {
  // The registry is created, the compiler installed and the runtime library registered in that
  // order, before the unit is compiled.
  TRootEnvScope scope;
  TRootCls* root = orvcodeh::CreateRegistry();
  orvcode2::InstallCompiler(root);
  orvopf::RegisterRuntimeLibrary();
  const QString error =
      root->Compile(unit.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n end."));
  // The root is freed before returning, and only the error text is kept.
  root->Free();
  return error;
}

}  // namespace

// Only the text is flattened, so each finding stays on one output line.
QStringList orvsweep::TSweepResult::FindingLines() const {
  QStringList out;
  for (const TFinding& f : Findings)
    out << f.Kind + QLatin1Char('\t') + f.Script + QLatin1Char('\t') + QString::number(f.Line) +
               QLatin1Char('\t') + OneLine(f.Text);
  return out;
}

QString orvsweep::Classify(const QString& kind, const QString& text) {
  // Only read, load and create failures are refined. Other kinds come back unchanged. The tests
  // run class, then property, then method, and the first match wins: "Class TFoo not found" gives
  // "unknown class".
  if (kind != QLatin1String("read") && kind != QLatin1String("load") &&
      kind != QLatin1String("create"))
    return kind;
  static const QRegularExpression unknownClass(QStringLiteral("Class \\S+ not found"));
  if (text.contains(unknownClass) || text.contains(QLatin1String("\"CreateComponent\"")))
    return QStringLiteral("unknown class");
  if (text.contains(QLatin1String("Unknown property"))) return QStringLiteral("unknown property");
  static const QRegularExpression unknownMethod(QStringLiteral("Method \".*\" not found"));
  if (text.contains(unknownMethod)) return QStringLiteral("unknown method");
  return kind;
}

orvsweep::TSweepResult orvsweep::Sweep(TOrvApp* app) {
  TSweepResult result;
  // The silence lasts to the end of Sweep, including the load of the other scripts.
  TSilence silence(result);

  // The system units, in the order the application compiles them.
  std::vector<TUnit> units;
  std::vector<std::pair<QString, QStringList>> scripts;
  // The next unit's first 1-based line in the joined unit text. Only units advance it.
  int line = 1;
  for (int i = 0; i < app->SourceCount(); ++i) {
    TScriptDataSet* source = app->Source(i);
    source->Load();
    for (const auto& [key, entry] : source->Cache()) {
      // Scripts and Lines count every cache entry, units and other scripts alike.
      result.Scripts++;
      result.Lines += int(entry.Lines.size());
      if (!entry.LoadError.isEmpty())
        result.Findings.push_back({QStringLiteral("load"), entry.Id, 0, entry.LoadError});
      if (entry.Id.startsWith(QLatin1Char(':'))) {
        units.push_back({entry.Id, entry.Lines, line});
        line += int(entry.Lines.size());
      } else {
        scripts.emplace_back(entry.Id, entry.Lines);
      }
    }
  }
  bool togetherFailed = false;
  QString togetherUnit;
  int togetherLine = -1;
  if (!units.empty()) {
    IClsRoot* reg = orvcls::RootEnv().ClsRoot;
    // Without a class root the error stays empty and no joint failure is recorded.
    const QString error = reg != nullptr ? reg->Compile(app->SystemUnitsText()) : QString();
    if (!error.isEmpty()) {
      togetherFailed = true;
      const int at = CompileLine(error);
      const TUnit* in = &units.front();
      for (const TUnit& u : units)
        if (at >= u.First) in = &u;
      togetherUnit = in->Id;
      togetherLine = qMax(0, at - in->First);
      result.Findings.push_back({CollisionKind(error), togetherUnit, togetherLine, error});
    }
    for (const TUnit& u : units) {
      const QString alone = CompileAlone(u);
      if (alone.isEmpty()) continue;
      // The compiler's line is 1-based within the unit. One is taken off so that it matches the
      // 0-based together line.
      const int at = qMax(0, CompileLine(alone) - 1);
      // This skips the same fault already reported from the joint compile.
      if (u.Id == togetherUnit && at == togetherLine) continue;  // found together already
      const QString kind = CollisionKind(alone);
      // Alone, a unit misses what the others declare: only what cannot be that counts.
      if (kind == QLatin1String("compile") && !togetherFailed) continue;
      result.Findings.push_back({kind, u.Id, at, alone});
    }
    // A script class named like a native one hides the native class from scripts.
    if (TRootCls* root = orvcodeh::Registry()) {
      // Each table class that has no native class, is not a site instance, and whose name is also
      // a registered class is reported at every unit line declaring "Name = class", ignoring case.
      // The line k is 0-based.
      for (TCls* cls : root->TableClasses()) {
        if (cls->NativeClass != nullptr || orvcodeh::As<TSiteInstanceCls>(cls) != nullptr) continue;
        if (GetClass(cls->Name()) == nullptr) continue;
        // The name is escaped so that characters in it are matched literally.
        const QRegularExpression decl(
            QStringLiteral("\\b%1\\s*=\\s*class\\b").arg(QRegularExpression::escape(cls->Name())),
            QRegularExpression::CaseInsensitiveOption);
        for (const TUnit& u : units) {
          for (int k = 0; k < u.Lines.size(); ++k) {
            if (!u.Lines.at(k).contains(decl)) continue;
            result.Findings.push_back(
                {QStringLiteral("native-name collision"), u.Id, k,
                 QStringLiteral("Класс скрипта закрывает класс программы: ") + cls->Name()});
          }
        }
      }
    }
  }
  // Without times, the scripts load leniently and their failures are appended to the findings.
  LoadScripts(app, scripts, nullptr, &result.Findings);
  return result;
}

void orvsweep::OpenSettings(const QString& conninfo, const QString& user,
                            const QString& password) {
  // The connection text is built from the conninfo's template with the user and password filled
  // in. Only aliases with an empty CONNSTR receive it.
  const QString text = orvmainf::FillCredentials(orvmainf::TemplateFromConninfo(conninfo), user,
                                                 password);
  orvsetup::OpenAliasesTable(nullptr, text);
  TOrvAliasList* aliases = orvdb::GetAliasList();
  for (int i = 0; i < aliases->Count(); ++i)
    if (aliases->Alias(i)->Param(QStringLiteral("CONNSTR")).isEmpty())
      aliases->Alias(i)->ParamValues()->SetValues(QStringLiteral("CONNSTR"), text);
}

void orvsweep::LoadScripts(TOrvApp* app,
                           const std::vector<std::pair<QString, QStringList>>& scripts,
                           TLoadTimes* times, std::vector<TFinding>* findings) {
  // Each script gets a fresh owner form, freed after the script whether or not the load threw.
  for (const auto& [id, lines] : scripts) {
    // A form, as the client's panel host is a window: the controls a script reads get a parent.
    auto* owner = CreateNewOfClass(TForm::StaticClass(), nullptr);
    try {
      TOrvScript script(app, id);
      script.NoRun = true;
      // Lenient is on only for a sweep, that is, when no times are gathered.
      script.Lenient = times == nullptr;
      orvcodes::THostTimes parts;
      // The host fills parts only when timing is asked for.
      script.Times = times != nullptr ? &parts : nullptr;
      QElapsedTimer clock;
      clock.start();
      script.LoadLines(lines);
      const qint64 parsed = clock.nsecsElapsed();
      clock.restart();
      script.Execute(owner, nullptr);
      const qint64 executed = clock.nsecsElapsed();
      if (times != nullptr) {
        times->Parse += parsed + parts.Parse;
        times->Compile += parts.Compile;
        // Read is what remains of execution after the host's own parse and compile parts. With a 5
        // ms parse, 20 ms execution, and parts of 2 ms parse and 8 ms compile, this gives Parse 7,
        // Compile 8 and Read 10.
        times->Read += executed - parts.Parse - parts.Compile;
      }
    } catch (const std::exception& e) {
      // Nothing the host lets through should stop the sweep: it is a finding of its own.
      const orvcodes::THostState& state = orvcodes::HostState();
      // The exception becomes a "load" finding at the host's current line. Without a findings list
      // it is dropped.
      if (findings != nullptr)
        findings->push_back(
            {QStringLiteral("load"), id, state.CurrentLine, QString::fromUtf8(e.what())});
    }
    owner->Free();
  }
}
