// orvform FILE [--root form|frame|module] [--db CONNINFO] [--png OUT]: reads a component-text
// file into a live form, frame or data module offscreen, lists every component with its class
// and bounds after alignment, and writes a form or frame as a PNG. Event names in the text are
// accepted without being bound, so any stored root opens. With --db the root's connections
// reach that database and its datasets open, so the picture shows data.
#include "../cli.h"
#include "controls/control_registration.h"
#include "platform/data/conninfo.h"
#include "platform/data/dataset.h"
#include "platform/data/zconnection.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/comptext.h"
#include "platform/classes/reader.h"
#include "platform/classes/rtlclasses.h"
#include "platform/data/datatypeinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/forms.h"
#include "platform/ui/uiclasses.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Started outside a desktop session (a cron job, a container, ssh without a session) Qt finds no
// XDG_RUNTIME_DIR, picks a folder of its own and says so on stderr: no news to the user of a
// tool that draws offscreen. Every other message of Qt's goes on as before.
QtMessageHandler qtHandler = nullptr;
void QtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg &&
      text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  qtHandler(type, context, text);
}

const char kUsage[] =
    "usage: orvform FILE [--root form|frame|module] [--db CONNINFO] [--png OUT]\n"
    "Reads the component text of FILE into a form, frame or data module offscreen, lists\n"
    "every component with its class and bounds, and with --png draws the form or frame\n"
    "into OUT. The root's kind follows its class: a registered class says it, else a class\n"
    "name with \"Frame\" in it is a frame, one with \"Module\" a data module, any other a\n"
    "form; --root overrides that. --db gives every connection of the root the host, port,\n"
    "database and user of a libpq connection string (the password comes from PGPASSWORD or\n"
    "a password file) and opens every dataset. Exit codes: 0 done, 1 the text cannot be\n"
    "read into the root or its data cannot be opened, 2 bad arguments or an unreadable file.\n";

// Connects the root's connections to the database and opens its datasets.
void OpenData(TComponent* root, const QString& conninfo) {
  for (TComponent* c : root->ComponentList())
    if (auto* connection = dynamic_cast<TZConnection*>(c)) {
      QString error;
      bool passwordGiven = false;
      if (!ApplyConninfo(*connection, conninfo, error, &passwordGiven))
        throw Exception(QStringLiteral("--db: ") + error);
      if (passwordGiven)
        std::fputs("orvform: a password in --db shows in the process list: give it in "
                   "PGPASSWORD or a password file (PGPASSFILE)\n",
                   stderr);
      connection->Connect();
    }
  for (TComponent* c : root->ComponentList())
    if (auto* dataSet = dynamic_cast<TDataSet*>(c)) dataSet->Open();
}

enum class RootKind { Form, Frame, Module };

bool ParseKind(const char* text, RootKind& kind) {
  if (std::strcmp(text, "form") == 0)
    kind = RootKind::Form;
  else if (std::strcmp(text, "frame") == 0)
    kind = RootKind::Frame;
  else if (std::strcmp(text, "module") == 0)
    kind = RootKind::Module;
  else
    return false;
  return true;
}

RootKind KindOfClass(const QString& className) {
  if (TClass cls = GetClass(className)) {
    if (cls->InheritsFrom(TCustomFrame::StaticClass())) return RootKind::Frame;
    if (cls->InheritsFrom(TDataModule::StaticClass())) return RootKind::Module;
    return RootKind::Form;
  }
  if (className.contains(QLatin1String("Frame"), Qt::CaseInsensitive)) return RootKind::Frame;
  if (className.contains(QLatin1String("Module"), Qt::CaseInsensitive)) return RootKind::Module;
  return RootKind::Form;
}

// The event names of the text, each a pending method made once; they must outlive the root,
// whose events point at them.
class TUnboundMethods {
 public:
  TMethod Find(TComponent* root, const QString& name) {
    std::unique_ptr<TMethodInfo>& info = byName_[name.toUpper()];
    if (info == nullptr) {
      info = std::make_unique<TMethodInfo>();
      info->Name = name;
    }
    return TMethod{info.get(), root};
  }

 private:
  std::map<QString, std::unique_ptr<TMethodInfo>> byName_;
};

void List(TComponent* c, int depth) {
  QString line =
      QString(depth * 2, QLatin1Char(' ')) + c->Name() + QStringLiteral(": ") + c->ClassName();
  if (auto* control = dynamic_cast<TControl*>(c)) {
    line += QStringLiteral(" %1,%2 %3x%4")
                .arg(control->Left())
                .arg(control->Top())
                .arg(control->Width())
                .arg(control->Height());
    if (!control->Visible()) line += QStringLiteral(" hidden");
  }
  std::puts(line.toUtf8().constData());
  if (auto* wc = dynamic_cast<TWinControl*>(c)) {
    for (TControl* child : wc->ControlList()) List(child, depth + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments are read before Qt sees them: Qt takes some options of its own.
  const char* fileName = nullptr;
  const char* png = nullptr;
  const char* db = nullptr;
  bool kindGiven = false;
  RootKind kind = RootKind::Form;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (orvcli::IsHelp(argv[i])) return orvcli::Help(kUsage);
    if (a == "--png" || a == "--root" || a == "--db") {
      if (i + 1 >= argc)
        return orvcli::UsageError("orvform", (a + " needs a value").c_str(), kUsage);
      if (a == "--png")
        png = argv[++i];
      else if (a == "--db")
        db = argv[++i];
      else if (!ParseKind(argv[++i], kind))
        return orvcli::UsageError("orvform", "--root takes form, frame or module", kUsage);
      else
        kindGiven = true;
    } else if (orvcli::IsOption(argv[i])) {
      return orvcli::UsageError("orvform", ("unknown option " + a).c_str(), kUsage);
    } else if (fileName != nullptr) {
      return orvcli::UsageError("orvform", "one FILE at most", kUsage);
    } else {
      fileName = argv[i];
    }
  }
  if (fileName == nullptr) return orvcli::UsageError("orvform", "no FILE", kUsage);
  QFile file(QString::fromLocal8Bit(fileName));
  if (!file.open(QIODevice::ReadOnly))
    return orvcli::UsageError("orvform", (std::string("cannot read ") + fileName).c_str(), kUsage);
  const QString text = QString::fromUtf8(file.readAll());

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(QtMessages);
  int qtArgc = 1;
  QApplication qt(qtArgc, argv);
  DescribeRuntimeClasses();
  RegisterDataClasses();
  RegisterUIClasses();
  orvdbgrid::RegisterGridClasses();
  TUnboundMethods unbound;  // declared first: it outlives the root, which the application frees
  TApplication app(nullptr);
  try {
    TTextObject parsed = ParseComponentText(text);
    if (!kindGiven) kind = KindOfClass(parsed.ClassName);
    if (kind == RootKind::Module && png != nullptr)
      throw Exception(QStringLiteral("a data module has nothing to draw: leave out --png"));
    // The root becomes a plain form, frame or data module of the layer whatever the stored
    // class is; a frame is drawn on a form of its own size.
    TClass rootClass = kind == RootKind::Frame    ? TFrame::StaticClass()
                       : kind == RootKind::Module ? TDataModule::StaticClass()
                                                  : TForm::StaticClass();
    TComponent* root = CreateNewOfClass(rootClass, &app);
    TReader reader;
    reader.OnFindMethod = [&unbound](TComponent* owner, const QString& name) {
      return unbound.Find(owner, name);
    };
    reader.ReadRootComponent(parsed, root);
    if (db != nullptr) OpenData(root, QString::fromLocal8Bit(db));
    TCustomForm* drawn = dynamic_cast<TCustomForm*>(root);
    if (auto* frame = dynamic_cast<TCustomFrame*>(root)) {
      drawn = static_cast<TCustomForm*>(CreateNewOfClass(TForm::StaticClass(), &app));
      drawn->SetBorderStyle(bsNone);
      drawn->SetClientWidth(frame->Left() + frame->Width());
      drawn->SetClientHeight(frame->Top() + frame->Height());
      frame->SetParent(drawn);
    }
    if (drawn != nullptr) drawn->Widget();
    List(root, 0);
    for (TComponent* c : root->ComponentList()) {
      if (dynamic_cast<TControl*>(c) != nullptr) continue;
      auto* dataSet = dynamic_cast<TDataSet*>(c);
      if (dataSet != nullptr && dataSet->Active())
        std::printf("%s: %s, %d records\n", qPrintable(c->Name()), qPrintable(c->ClassName()),
                    dataSet->RecordCount());
      else
        std::printf("%s: %s\n", qPrintable(c->Name()), qPrintable(c->ClassName()));
    }
    if (png != nullptr) drawn->RenderToPng(QString::fromLocal8Bit(png));
  } catch (const Exception& e) {
    std::fprintf(stderr, "orvform: %s\n", e.Message().toUtf8().constData());
    return 1;
  }
  return 0;
}
