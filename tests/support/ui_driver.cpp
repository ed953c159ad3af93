/*
 * Runs the real client inside the test process. The constructor starts the program's units, makes
 * the application and its data modules once per process, opens the main browser form and drains
 * the queue. After that, every action method (Type, Click, Pick, Login) ends in Drain, so a test
 * sees a step's effects before its next check. Components are reached by path through Find.
 * Message boxes go to the dialogs_ collector, which scope_ installs for the client's lifetime.
 * Only the form's handle is kept, and Window() looks the form up again on each call.
 */
#include "ui_driver.h"

#include "app/start_list.h"
#include "demo_db.h"
#include "demo_registry.h"
#include "platform/classes/actions.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/stdctrls.h"
#include "screens/main_window_browser.h"
#include "screens/main_data.h"
#include "screens/report_run_window.h"
#include "screens/screens.h"
#include "test_support.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace uidriver {

QString DemoTemplate() {
  // The host comes from the test run's PostgreSQL settings. User and password stay empty in this
  // text; the login fills them in.
  return QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;"
                        "HostName=%1;Initial Catalog=%2")
      .arg(testsupport::PgHost(), testsupport::DemoDatabase());
}

// scope_ is built in the initializer list from &dialogs_. This relies on dialogs_ being declared
// before scope_, so it is already constructed when its address is taken.
TClient::TClient(const QString& connectionTemplate)
    : scope_(std::make_unique<TDialogServiceScope>(&dialogs_)) {
  orvapp::Startup();
  orvscreens::Initialize();
  orvmainf::SetConnectionTemplate(connectionTemplate);
  // The application and the data modules are made only when absent, so a second client in the same
  // process reuses those of the first.
  if (Application == nullptr) new TApplication(nullptr);
  if (orvmdm::MainDM() == nullptr) {
    CreateComponentOfClass(TOrvMainDM::StaticClass(), Application);
    CreateComponentOfClass(TMainDM::StaticClass(), Application);
  }
  auto* form = static_cast<TBrowForm*>(Application->CreateForm(TBrowForm::StaticClass()));
  Application->SetMainForm(form);
  // Only the handle is kept; Window() resolves it on each call, and the destructor allows that
  // lookup to find no form.
  window_ = form->ObjectHandle();
  form->Show();
  // As the program does before its loop starts.
  ShowBusyCursorWhileRowsAreRead();
  Drain();
  // A run's wait for a key (a pause, the end of a failed run) gets one at once: a failure
  // then shows as one instead of a program that waits until it is killed.
  orvrepsrunf::SetWaitDriver([](TRepsRunForm* f) {
    // The space goes through the form's own key handler, as a pressed key would.
    QChar key(u' ');
    f->FormKeyPress(f, key);
  });
}

TClient::~TClient() {
  // The wait driver is set through a free function, not on this client, so it is cleared before
  // the next client or test.
  orvrepsrunf::SetWaitDriver(nullptr);
  if (TBrowForm* f = Window()) f->Free();
  // Drained after Free so that messages posted while the form goes away are delivered here.
  Drain();
}

TBrowForm* TClient::Window() const { return dynamic_cast<TBrowForm*>(TObject::FromHandle(window_)); }
TMainDM* TClient::MainDM() const { return orvmdm::MainDM(); }

QStringList TClient::BoxTexts() const {
  QStringList out;
  for (const TDialogRequest& r : dialogs_.Requests) out << r.Text;
  return out;
}

bool TClient::Login(const QString& user, const QString& password) {
  TBrowForm* f = Window();
  f->UserNameComboBox->SetText(user);
  f->PasswordEdit->SetText(password);
  // A refused connection arrives as an exception from the click. HandleException, with OKBtn as
  // the sender, reports it the way the program's own handler would; the result then comes from the
  // login panel still showing.
  try {
    Click(QStringLiteral("OKBtn"));
  } catch (...) {
    Application->HandleException(f->OKBtn);
  }
  Drain();
  return !f->LoginShown();
}

TComponent* TClient::Find(const QString& path) const {
  // Only the first dot splits the path. "MainDM.CommitAction" searches the application's component
  // "MainDM" for "CommitAction"; for "A.B.C" the name looked up in A is "B.C".
  const qsizetype dot = path.indexOf(QLatin1Char('.'));
  if (dot < 0) return Window() != nullptr ? Window()->FindComponent(path) : nullptr;
  TComponent* module = Application->FindComponent(path.left(dot));
  return module != nullptr ? module->FindComponent(path.mid(dot + 1)) : nullptr;
}

void TClient::Type(const QString& path, const QString& text) {
  auto* control = Find<TWinControl>(path);
  // Find<TWinControl> also gives nullptr for a component of another kind, which fails here just as
  // a missing one does.
  if (control == nullptr) throw Exception(QStringLiteral("no control ") + path);
  QTest::keyClicks(control->Widget(), text);
  Drain();
}

bool TClient::PressAtFocus(Qt::Key key, Qt::KeyboardModifiers mods) {
  QWidget* w = QApplication::focusWidget();
  if (w != nullptr) QTest::keyClick(w, key, mods);
  Drain();
  return w != nullptr;
}

bool TClient::TypeAtFocus(const QString& text) {
  for (const QChar c : text) {
    // The focus is read again for each character, because a key can move it to another widget.
    QWidget* w = QApplication::focusWidget();
    if (w == nullptr) return false;
    // The key code is the upper-cased character's code point. 'a' gives 65, which is the value of
    // Qt::Key_A, and a Cyrillic letter gives its upper-case code point.
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    // sendEvent delivers synchronously, so the widget has handled both events before Drain runs.
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
    Drain();
  }
  return true;
}

void TClient::Click(const QString& path) {
  TComponent* c = Find(path);
  // The kinds are tried in this order. A component that is none of the three, or a path with no
  // component, throws.
  if (auto* b = dynamic_cast<TControl*>(c))
    b->Click();
  else if (auto* m = dynamic_cast<TMenuItem*>(c))
    m->Click();
  else if (auto* a = dynamic_cast<TBasicAction*>(c))
    a->Execute();
  else
    throw Exception(QStringLiteral("nothing to click at ") + path);
  Drain();
}

bool TClient::Pick(TPopupMenu* menu, const QString& caption, QPoint at) {
  // Idle brings the actions' enabled states up to date first, as the message loop would before the
  // menu opens.
  Application->Idle();
  menu->Popup(at.x(), at.y());
  return PickShown(caption);
}

bool TClient::PickShown(const QString& caption) {
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (shown == nullptr) throw Exception(QStringLiteral("no menu shown"));
  for (QAction* a : shown->actions()) {
    // '&' marks a mnemonic in a Qt text and is dropped before comparing, so "&Save" matches
    // "Save". The first matching item wins.
    if (a->text().remove(QLatin1Char('&')) != caption) continue;
    if (!a->isEnabled()) {
      shown->close();
      Drain();
      return false;
    }
    // A real mouse click at the item's centre, so the menu's own activation path runs.
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->actionGeometry(a).center());
    Drain();
    return true;
  }
  // No item has that caption. The menu is closed before throwing so it does not stay open for
  // later steps.
  shown->close();
  throw Exception(QStringLiteral("no item ") + caption);
}

void TClient::CommitAnsweringYes() {
  // The responder stays set after this call and answers every later box the same way.
  dialogs_.SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = 6;  // Yes
    return a;
  });
  Click(QStringLiteral("MainDM.CommitAction"));
}

int TClient::Drain() {
  int n = 0;
  // At most 100 rounds, so messages that keep posting new ones cannot hang a test. A round ends
  // the loop only when it delivered nothing and nothing is pending. The count is of posted
  // messages, not Qt events.
  for (int round = 0; round < 100; ++round) {
    QCoreApplication::processEvents();
    const int delivered = DeliverPendingMessages();
    n += delivered;
    if (delivered == 0 && PendingMessageCount() == 0) break;
  }
  return n;
}

QString TClient::SavePng(const QString& file) {
  Window()->RenderToPng(file);
  return file;
}

}  // namespace uidriver
