// orv [ARGS...]: the client. Arguments: NAME=VALUE program parameters, "user/" or "user/..."
// (the user name only: a password is never taken from a command line), a connection text
// ("Protocol=...;HostName=...;Initial Catalog=...") or a libpq connection string
// ("host=/tmp/x dbname=orvdemo"); without one, libpq's PGHOST, PGPORT and PGDATABASE.
//
// --shot FILE: no window on a screen; the user and password are read as two lines from
// standard input, the login runs, and the main window (1280 x 800) is saved as a PNG file. Exit 0 when
// the main window with its first tab was saved, 1 when the login or the tab failed. An empty
// user line saves the login window instead. --open ID first opens the tree item ID in the tab
// (as a click on it would), so that the picture shows a list on its data.
#include "app/start_list.h"
#include "core/routines_forms.h"
#include "core/messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/heap.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/screen.h"
#include "controls/db_tree_view.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/main_data.h"
#include "screens/screens.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

void Err(const QString& text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fputc('\n', stderr);
}

// Unattended boxes go to standard error and take their default answer.
THeadlessDialogs gShotDialogs([](const TDialogRequest& r) {
  Err(QStringLiteral("orv: ") + (r.Caption.isEmpty() ? QString() : r.Caption + QStringLiteral(": ")) +
      r.Text);
  TDialogAnswer a;
  a.Button = DefaultButton(r.Flags);
  return a;
});

// Opens the tree item in the first tab; false when the tree has no such item.
bool OpenItem(TBrowForm* form, int id) {
  auto* frame = dynamic_cast<TCustomBrowFrame*>(form->ClientWindow(0));
  TDBTreeView* tree = frame != nullptr ? frame->DBTreeView : nullptr;
  if (tree == nullptr) return false;
  tree->SelectById(Variant(id));
  Application->ProcessMessages();
  DeliverPendingMessages();
  TTreeNode* node = tree->FindNodeById(Variant(id));
  return node != nullptr && tree->Selected() == node;
}

int Shot(TBrowForm* form, const QString& file, std::optional<int> item) {
  SetDialogService(&gShotDialogs);
  std::string user, password;
  std::getline(std::cin, user);
  std::getline(std::cin, password);
  form->UserNameComboBox->SetText(QString::fromStdString(user));
  form->PasswordEdit->SetText(QString::fromStdString(password));
  form->Show();
  Application->ProcessMessages();
  if (user.empty()) {  // no user: the login window itself
    form->RenderToPng(file);
    return 0;
  }
  try {
    form->OKBtn->Click();
  } catch (const std::exception& e) {
    Err(QStringLiteral("orv: ") + QString::fromUtf8(e.what()));
    return 1;
  }
  Application->ProcessMessages();
  DeliverPendingMessages();
  if (form->LoginShown() || form->ClientWindowCount() == 0) {
    // A box has said why already; otherwise say it here.
    if (gShotDialogs.Requests.empty()) Err(QStringLiteral("orv: the main window has no tab"));
    return 1;
  }
  // The user's window as a common screen shows it, wide enough for a register's columns.
  form->SetBounds(0, 0, 1280, 800);
  Application->ProcessMessages();
  if (item.has_value() && !OpenItem(form, *item)) {
    Err(QStringLiteral("orv: the tree has no item %1").arg(*item));
    return 1;
  }
  form->RenderToPng(file);
  return 0;
}

// Room for the metadata of a large installation (2,000 lists take about 150 MB).
constexpr std::size_t kHeapReserve = std::size_t(256) << 20;

const char kUsage[] =
    "usage: orv [CONNECTION] [USER/] [NAME=VALUE ...] [--shot FILE [--open ID]]\n"
    "  CONNECTION  a connection text (Protocol=...;HostName=...;Initial Catalog=...) or a libpq\n"
    "              connection string (host=... dbname=...); default: PGHOST, PGPORT, PGDATABASE\n"
    "  USER/       the user the login window offers (a password is never taken from here)\n"
    "  --shot FILE log in offscreen with the user and password read as two lines from standard\n"
    "              input and save the main window as a PNG file (an empty user: the login window)\n"
    "  --open ID   with --shot: open the tree item ID in the first tab before the picture\n";

}  // namespace

int main(int argc, char** argv) {
  // Command-line habits: --help prints the usage; an unknown "--" option is refused.
  bool withShot = false, withOpen = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--shot" || a == "--open") {
      bool number = false;
      if (i + 1 < argc && a == "--open") QByteArray(argv[i + 1]).toInt(&number);
      if (i + 1 >= argc || (a == "--open" && !number)) {
        std::fprintf(stderr, "orv: %s needs %s\n%s", a.constData(),
                     a == "--shot" ? "a file" : "an item id", kUsage);
        return 2;
      }
      (a == "--shot" ? withShot : withOpen) = true;
      ++i;
    } else if (a.startsWith("--")) {
      std::fprintf(stderr, "orv: unknown option %s\n%s", a.constData(), kUsage);
      return 2;
    }
  }
  if (withOpen && !withShot) {
    std::fprintf(stderr, "orv: --open needs --shot\n%s", kUsage);
    return 2;
  }
  // The metadata load after login makes its objects in one go: see heap.h.
  ReserveHugePageHeap(kHeapReserve);
  const auto qt = orvscreens::MakeApplication(argc, argv);
  QString shot;
  std::optional<int> item;
  QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--shot")) shot = args[i + 1];
    if (args[i] == QLatin1String("--open")) item = args[i + 1].toInt();
  }
  TApplication app(nullptr);
  TBrowForm* form = nullptr;
  try {
    orvapp::Startup();
    orvscreens::Initialize();
    CreateComponentOfClass(TOrvMainDM::StaticClass(), &app);
    CreateComponentOfClass(TMainDM::StaticClass(), &app);
    form = static_cast<TBrowForm*>(app.CreateForm(TBrowForm::StaticClass()));
    app.SetMainForm(form);
  } catch (const std::exception& e) {
    // A client that cannot start says why and ends with a failure code.
    Err(QStringLiteral("orv: ") + QString::fromUtf8(e.what()));
    return orvmsg::ReportFatalError(e);
  }
  if (!shot.isEmpty()) return Shot(form, shot, item);
  app.SetTitle(QStringLiteral("ORV"));
  ShowBusyCursorWhileRowsAreRead();
  app.Run();
  return 0;
}
