/*
 * Builds TrParams from three sources and publishes the process's instance for the rest of the
 * program. The constructor reads the command line and appends REG=DEFAULT. It then reads the
 * profile key that REG selects and appends the profile's string values, offering each named line
 * and each profile value to a sink as an "orv" constant along the way. Last, it locates ORV.INI
 * for the INI readers. The sink comes from the caller, else from SetConstSink, and in Start, when
 * neither is set, from the script registry; Start publishes the instance in the root environment's
 * Params slot, which Finalize clears only while it still points there.
 */
#include "parameters.h"

#include "core/environment_startup.h"
#include "core/messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringfuncs.h"
#include "platform/rtl/sysutils.h"

namespace {

// The sink installed by SetConstSink; empty until one is installed.
TParamConstSink& InstalledSink() {
  static TParamConstSink sink;
  return sink;
}

// The name of a parameter line: the text before its first "="; "" for none.
QString LineName(const QString& line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  // eq > 0, so a line that starts with "=" has no name, just like a line with no "=" at all.
  return eq > 0 ? line.left(eq) : QString();
}

}  // namespace

TrParams::TrParams(const TParamSources& sources, const TParamConstSink& sink)
    : sink_(sink ? sink : InstalledSink()) {
  QStringList arguments = sources.Arguments;
  if (arguments.isEmpty())
    for (int i = 0; i <= ParamCount(); ++i) arguments << ParamStr(i);
  lines_ = arguments;
  // Placed after the arguments, so a REG= argument wins; with none, the key is DEFAULT.
  lines_ << QStringLiteral("REG=DEFAULT");

  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const QString name = LineName(lines_[i]);
    if (name.isEmpty()) continue;
    // Each line is offered with the first value of its name, which may not be this line's own.
    // Example: with "A=1" and then "A=2", orvA gets 1, and Offer rejects the second line as a
    // repeat anyway.
    Offer(name, Variant(Value(name)),
          QStringLiteral("ParamStr(%1) = '").arg(i) + lines_[i] + QLatin1Char('\''));
  }

  // Read before any profile lines are appended, so only the command line or the default can select
  // the key.
  const QString keyPath = ProfileKeyPath(Value(QStringLiteral("REG")));
  const std::vector<TProfileValue> profile =
      sources.Profile ? sources.Profile(keyPath) : orvparam::ReadRegistryProfile(keyPath);
  for (size_t i = 0; i < profile.size(); ++i) {
    const TProfileValue& v = profile[i];
    const QString index = QStringLiteral("reg[%1] = ").arg(i);
    if (v.Kind == TProfileValue::String) {
      // Only string values become lines. They come after REG=DEFAULT, so a command-line argument
      // with the same name supplies the value.
      lines_ << v.Name + QLatin1Char('=') + v.Text;
      Offer(v.Name, Variant(v.Text), index + QLatin1Char('\'') + v.Text + QLatin1Char('\''));
    } else if (v.Kind == TProfileValue::Integer) {
      // Integer values become constants only, so Value cannot see them; values of other kinds are
      // skipped.
      Offer(v.Name, Variant(int(v.Number)), index + QString::number(v.Number));
    }
  }

  QStringList folders = sources.IniFolders;
  // The current folder is searched first, so an ORV.INI there hides the one in the program's
  // folder.
  if (folders.isEmpty()) folders << GetCurrentDir() << ProgramDir();
  iniFileName_ = orvparam::FindIniFile(folders);
  // With no file, ReadString and ReadInteger return their defaults.
  if (!iniFileName_.isEmpty()) ini_ = std::make_unique<TIniFile>(iniFileName_);
}

TrParams::~TrParams() = default;

QString TrParams::ProfileKeyPath(const QString& reg) {
  return QStringLiteral("Software\\Kestrand\\Kestrand\\") + reg;
}

void TrParams::Offer(const QString& name, const Variant& value, const QString& description) {
  const QString constName = QStringLiteral("orv") + name;
  // Names are compared without regard to case, so a constant keeps the spelling of its first
  // offer.
  for (const TParamConst& c : constants_)
    if (AnsiSameText(c.Name, constName)) return;  // the first offer of a name wins
  constants_.push_back({constName, value, description});
  // The sink sees each constant once, at the moment it is first added.
  if (sink_) sink_(constants_.back());
}

QString TrParams::Value(const QString& name) {
  if (name.isEmpty()) return QString();
  for (const QString& line : lines_) {
    const QString lineName = LineName(line);
    // Returns the text after the first "="; for example, "DEBUG=Y" gives "Y".
    if (!lineName.isEmpty() && AnsiSameText(lineName, name)) return line.mid(lineName.size() + 1);
  }
  return QString();
}

QString TrParams::ReadString(const QString& section, const QString& key, const QString& def) {
  // The reader sees changes of the file made while the program runs.
  return ini_ ? ini_->ReadString(section, key, def) : def;
}

int TrParams::ReadInteger(const QString& section, const QString& key, int def) {
  return ini_ ? ini_->ReadInteger(section, key, def) : def;
}

namespace orvparam {

namespace {
std::unique_ptr<TrParams> gParams;
}

void SetConstSink(TParamConstSink sink) { InstalledSink() = std::move(sink); }

std::vector<TProfileValue> ReadRegistryProfile(const QString& keyPath) {
  std::vector<TProfileValue> values;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // The key is opened with creation allowed; a key that cannot be opened gives no values.
    if (!reg.OpenKey(keyPath, true)) return values;
    const QStringList names = reg.ValueNames();
    for (const QString& name : names) {
      TProfileValue v;
      v.Name = name;
      switch (reg.GetDataType(name)) {
        case rdString:
        case rdExpandString:
          v.Kind = TProfileValue::String;
          v.Text = reg.ReadString(name);
          break;
        case rdInteger:
          v.Kind = TProfileValue::Integer;
          v.Number = reg.ReadInteger(name);
          break;
        // Values of other kinds stay in the list with Kind Other, and the constructor skips them.
        default: break;
      }
      values.push_back(v);
    }
    reg.CloseKey();
  } catch (const Exception& e) {
    // The program starts without its profile rather than not at all.
    orvmsg::WriteLog(e.Message(), QStringLiteral("TrParams"), 0, 0);
  }
  // After an exception, the values read before it are still returned.
  return values;
}

QString FindIniFile(const QStringList& folders) {
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    const QString name = FindFileNoCase(folder, QStringLiteral("ORV.INI"));
    if (!name.isEmpty()) return name;
  }
  return QString();
}

// Constants into the script registry; a name it knows already keeps its value and text.
TParamConstSink RegistrySink(IClsRoot* root) {
  return [root](const TParamConst& c) {
    if (c.Name.contains(QLatin1Char(':'))) return;  // the registry reads ":" as a result class
    // The caption is set only when the registry item has none, so a caption given earlier is kept.
    if (ICompItem* item = root->AddGlobalConst(c.Name, c.Value);
        item && item->GetCaption().isEmpty())
      item->SetCaption(c.Description);
  };
}

namespace {

std::vector<TParamConst>& HeldConstants() {
  static std::vector<TParamConst> held;
  return held;
}

void Start(bool holdConstants) {
  TParamConstSink sink = InstalledSink();
  // An installed sink takes precedence; the registry is then neither fed directly nor held for.
  IClsRoot* root = sink ? nullptr : orvcls::RootEnv().ClsRoot;
  if (root != nullptr && !holdConstants) sink = RegistrySink(root);
  gParams = std::make_unique<TrParams>(TParamSources(), sink);
  // Every offered constant is held, copied after construction. With holding, the constructor
  // received the installed sink, which is empty here, so nothing has been registered yet.
  if (root != nullptr && holdConstants) HeldConstants() = gParams->Constants();
  // RootEnv throws when no environment is published; by then the instance has already been made.
  orvcls::RootEnv().Params = gParams.get();
  // Switches the trace on when DEBUG=Y.
  orvmsg::ApplyDebugParameter(*gParams);
}

}  // namespace

void Initialize() { Start(false); }

void InitializeHoldingConstants() {
  HeldConstants().clear();
  Start(true);
}

void RegisterHeldConstants() {
  // The held list is emptied in every case; without a registry, nothing gets registered.
  const std::vector<TParamConst> held = std::exchange(HeldConstants(), {});
  IClsRoot* root = orvcls::RootEnv().ClsRoot;
  if (root == nullptr) return;
  const TParamConstSink sink = RegistrySink(root);
  for (const TParamConst& c : held) sink(c);
}

void Finalize() {
  // The slot is cleared only while it still holds this instance.
  if (TRootEnv* env = orvenv::GetRootEnv(); env != nullptr && env->Params == gParams.get())
    env->Params = nullptr;
  gParams.reset();
}

}  // namespace orvparam
