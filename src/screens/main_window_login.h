#pragma once
// The login and the main window's services (IrMainF). The window shows its login layer
// first; OK fills the typed user and password into the stored connection text, opens the
// connection, checks the user with the login procedure of the server kind and, when
// accepted, loads the settings (once per process), titles the application user@ORV and
// opens the first tree tab (message 0x5761 runs the object script ".Дерево"). A refused
// user reads nothing of the installation.
//
// Credentials: the typed password goes only into the connection text of the connection
// cache; it is never logged, never written to a file and never taken from the command line
// (a "user/password" argument fills the user only). Each OK builds the text afresh from the
// credential-less template, so a mistyped password does not stick until restart.
#include "login_controls.h"

#include "core/root_environment.h"

#include <functional>

class TDataSet;

// Messages of the main window.
enum : quint32 {
  AM_REFRESHTREE = 0x2B38,
  AM_REFRESHLOOKUPS = 0x2B39,
  AM_AUTOSAVE = 0x2B3A,
  AM_NEWWINDOW = 0x5761,
  AM_SELECTITEM = 0x5763,
  AM_UPDATECLIENTS = 0x5766,
};

class TMainForm : public TPassForm, public IrMainF {
  ORV_CLASS(TMainForm, TPassForm)
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  IInterface* QueryInterface(const TGUID& iid) override { return TPassForm::QueryInterface(iid); }

  void OKBtnClick(TObject* sender) override;
  void CancelBtnClick(TObject* sender) override;
  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void NewWinActionExecute(TObject* sender);
  void SelectActionExecute(TObject*) {}
  void AppException(TObject* sender, Exception* e);
  // The message handlers of the class (start-up).
  static void RegisterMessages();
  void Notification(TComponent* component, TOperation operation) override;

  // The login check: the user id (0 refused) and the rights text ("1" designer, else "0").
  int CheckUser(const QString& user, const QString& password, QString& rights);
  static void ShareLoginConnection(const QString& text);
  // Whether the login layer is still shown.
  virtual bool LoginShown() const;
  // The client windows (tabs) of the main window.
  virtual int ClientWindowCount() const { return 0; }
  virtual TComponent* ClientWindow(int) const { return nullptr; }
  bool Opened() const { return opened_; }

  // IrMainF.
  void SetSetupPanel(IrSetupFr* panel) override;
  void ClearSetupPanel(IrSetupFr* panel) override;
  bool HasSetupPanel() override { return setupPanel_ != nullptr; }
  IrSetupFr* GetSetupPanel() override;
  IrSetupFr* NeedSetupPanel() override;
  TObject* ActiveClientWindow() override;
  TComponent* GetMainObject() override { return mainObject_; }
  void SetMainObject(TComponent* object) override;

  // Message handlers.
  void AMNewWindow();
  void AMRefreshTree();
  void AMUpdateClients(qint64 dataModule, qint64 dataSet);

 protected:
  // Hides the login layer and shows the browser layer (the browser window does).
  virtual void ShowBrowserLayer() {}
  // After an accepted login: designer rights apply to the main data module's action.
  virtual void LoginAccepted() {}

 private:
  void ApplyCommandLine(const QStringList& args);
  // The password takes the focus, its text selected for typing it again.
  void SelectPassword();
  // Rights, designer flags, the title and the shared session of the login.
  static void ForgetLogin();
  bool opened_ = false;
  bool destroying_ = false;
  IrSetupFr* setupPanel_ = nullptr;
  TComponent* mainObject_ = nullptr;
  TDataSet* activeQuery_ = nullptr;
};

namespace orvmainf {

// The credential-less connection text the login fills (default: PostgreSQL on libpq's
// PGHOST, PGPORT and PGDATABASE, else the local server and the database "orv").
QString ConnectionTemplate();
void SetConnectionTemplate(const QString& text);
QString DefaultConnectionTemplate();
// The text a login with these credentials connects with: the template with user and
// password filled in when it has both empty items, else the template as it stands.
QString FillCredentials(const QString& text, const QString& user, const QString& password);
// A libpq connection string ("host=/tmp/x port=5433 dbname=orvdemo") as a connection text
// template; user and password in it are dropped (the login supplies them).
QString TemplateFromConninfo(const QString& conninfo, QString* error = nullptr);

// The wait after the third refused login (7000 ms); tests install one that only counts.
using TWait = std::function<void(int ms)>;
void SetLoginWait(TWait wait);

// The main window, nullptr before it is made and after it goes.
TMainForm* MainForm();

// Texts of the login.
QString RefusedText();   // "Пользователь или пароль не определен!"
QString IntrusionText(); // "Попытка взлома системы! ..."

}  // namespace orvmainf
