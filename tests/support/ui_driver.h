#pragma once
// Drives the client in the test's own process, offscreen: the main window as the program
// makes it, the login answered, keys and clicks sent to components named by path
// ("PasswordEdit", "MainDM.CommitAction"), posted messages delivered until none is left,
// message boxes answered by a responder and recorded, a report run's wait for a key answered
// at once (a test sets its own driver to see it), and the window saved as a PNG.
//
// One client at a time; the process keeps what a real process keeps between logins (the
// settings are loaded once).
#include "platform/ui/dialogservice.h"

#include <QtCore/QPoint>
#include <QtCore/qnamespace.h>
#include <QtCore/QString>

#include <memory>

class TBrowForm;
class TComponent;
class TMainDM;
class TPopupMenu;

namespace uidriver {

// The demo installation's connection text template (no credentials) for this test program.
QString DemoTemplate();

class TClient {
 public:
  // Starts the client on the connection text template (credentials are filled by the login).
  explicit TClient(const QString& connectionTemplate);
  ~TClient();
  TClient(const TClient&) = delete;
  TClient& operator=(const TClient&) = delete;

  TBrowForm* Window() const;
  TMainDM* MainDM() const;
  // Boxes shown so far (oldest first) and the responder that answers them.
  THeadlessDialogs& Dialogs() { return dialogs_; }
  QStringList BoxTexts() const;

  // Types user and password and presses OK; true when the browser layer shows. An error of
  // the login (a refused connection) is shown as the program shows it and answers false.
  bool Login(const QString& user, const QString& password);
  // The component at the path: a name in the main window, or "Module.Name" in a data module
  // or form of the application; nullptr when there is none.
  TComponent* Find(const QString& path) const;
  template <class T>
  T* Find(const QString& path) const {
    return dynamic_cast<T*>(Find(path));
  }
  // Keys typed into the control's widget (QTest), a click of a button, menu item or action.
  void Type(const QString& path, const QString& text);
  // Keys where a keyboard sends them: each to the widget that has the focus when it is typed,
  // characters (any alphabet) with the key codes a keyboard gives them. False when no widget
  // had the focus for a key (the key is then lost, as it would be).
  bool PressAtFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
  bool TypeAtFocus(const QString& text);
  void Click(const QString& path);
  // Opens the menu at the screen point (where the user right-clicked) once the actions are
  // brought up to date as the message loop does, and clicks its item of that caption; false
  // (the menu closed) when the item is disabled.
  bool Pick(TPopupMenu* menu, const QString& caption, QPoint at);
  // The same in the menu shown now (one a click opened).
  bool PickShown(const QString& caption);
  // Saves what is pending as a user does: "Сохранить изменения?" answered Yes.
  void CommitAnsweringYes();
  // Delivers posted messages and Qt events until nothing is waiting; answers the count.
  int Drain();
  // Saves the main window as a PNG; answers the file name.
  QString SavePng(const QString& file);

 private:
  THeadlessDialogs dialogs_;
  std::unique_ptr<TDialogServiceScope> scope_;
  qint64 window_ = 0;
};

}  // namespace uidriver
