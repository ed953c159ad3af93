#include "main_window_login.h"

#include "controls/data_grid_setups.h"
#include "core/admin_mode.h"
#include "core/base_objects.h"
#include "core/environment_startup.h"
#include "core/messages.h"
#include "db/access_load.h"
#include "db/access_registry.h"
#include "db/app_server_mode.h"
#include "db/connections.h"
#include "db/settings_load.h"
#include "db/live_connections.h"
#include "main_data.h"
#include "object_data.h"
#include "options_form.h"
#include "platform/data/field.h"
#include "platform/data/pqapi.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/messages.h"
#include "platform/ui/uientry.h"
#include "script/application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <optional>
#include <utility>


namespace orvmainf {
namespace {

QString& Template() {
  static QString text = DefaultConnectionTemplate();
  return text;
}

TWait& Wait() {
  static TWait wait = [](int ms) { QThread::msleep(ulong(ms)); };
  return wait;
}

qint64 gMainForm = 0;

// The login's connection text that aliases without one of their own were given.
QString& SharedLogin() {
  static QString text;
  return text;
}

// The application's title before a login put its user into it; none while no login did.
std::optional<QString>& TitleBeforeLogin() {
  static std::optional<QString> text;
  return text;
}

}  // namespace

QString DefaultConnectionTemplate() {
  const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
  const QString db = qEnvironmentVariable("PGDATABASE", QStringLiteral("orv"));
  QString text = QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;"
                                "User ID=;HostName=%1;Initial Catalog=%2")
                     .arg(host, db);
  const QString port = qEnvironmentVariable("PGPORT");
  if (!port.isEmpty()) text += QStringLiteral(";Port=") + port;
  return text;
}

QString ConnectionTemplate() { return Template(); }
void SetConnectionTemplate(const QString& text) { Template() = text; }

QString FillCredentials(const QString& text, const QString& user, const QString& password) {
  const QString userItem = QStringLiteral(";User ID=;"), passItem = QStringLiteral(";Password=;");
  // A text may begin with the item: look at it with a leading separator.
  QString t = text.startsWith(QLatin1String("Password=;")) ? QLatin1Char(';') + text : text;
  if (!t.contains(userItem) || !t.contains(passItem)) return text;
  t.replace(t.indexOf(userItem), userItem.size(), QStringLiteral(";User ID=") + user + QLatin1Char(';'));
  t.replace(t.indexOf(passItem), passItem.size(),
            QStringLiteral(";Password=") + password + QLatin1Char(';'));
  return text.startsWith(QLatin1String("Password=;")) ? t.mid(1) : t;
}

QString TemplateFromConninfo(const QString& conninfo, QString* error) {
  char* err = nullptr;
  PQconninfoOption* opts = Pq().PQconninfoParse(conninfo.toUtf8().constData(), &err);
  if (opts == nullptr) {
    if (error != nullptr)
      *error = err != nullptr ? QString::fromUtf8(err).trimmed() : QStringLiteral("bad connection string");
    Pq().PQfreemem(err);
    return QString();
  }
  QString host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
  QString db = qEnvironmentVariable("PGDATABASE", QStringLiteral("orv"));
  QString port = qEnvironmentVariable("PGPORT");
  for (PQconninfoOption* o = opts; o->keyword != nullptr; ++o) {
    if (o->val == nullptr) continue;
    const QString k = QString::fromLatin1(o->keyword), v = QString::fromUtf8(o->val);
    if (k == QLatin1String("host") || k == QLatin1String("hostaddr")) host = v;
    else if (k == QLatin1String("port")) port = v;
    else if (k == QLatin1String("dbname")) db = v;
  }
  Pq().PQconninfoFree(opts);
  QString text = QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;"
                                "User ID=;HostName=%1;Initial Catalog=%2")
                     .arg(host, db);
  if (!port.isEmpty()) text += QStringLiteral(";Port=") + port;
  return text;
}

void SetLoginWait(TWait wait) {
  Wait() = wait ? std::move(wait) : [](int ms) { QThread::msleep(ulong(ms)); };
}

TMainForm* MainForm() { return dynamic_cast<TMainForm*>(TObject::FromHandle(gMainForm)); }

QString RefusedText() { return QStringLiteral("Пользователь или пароль не определен!"); }
QString IntrusionText() {
  return QStringLiteral(
      "Попытка взлома системы! Послано сообщение Главному системному администратору!");
}

}  // namespace orvmainf

ORV_DESCRIBE(TMainForm) {
  c.Method("FormShow", &TMainForm::FormShow);
  c.Method("FormClose", &TMainForm::FormClose);
  c.Method("NewWinActionExecute", &TMainForm::NewWinActionExecute);
  c.Method("SelectActionExecute", &TMainForm::SelectActionExecute);
  c.Method("AppException", &TMainForm::AppException);
}

void TMainForm::RegisterMessages() {
  RegisterMessageHandler(TMainForm::StaticClass(), AM_NEWWINDOW,
                         [](TObject* self, TMessage&) { static_cast<TMainForm*>(self)->AMNewWindow(); });
  RegisterMessageHandler(TMainForm::StaticClass(), AM_REFRESHTREE, [](TObject* self, TMessage&) {
    static_cast<TMainForm*>(self)->AMRefreshTree();
  });
  RegisterMessageHandler(TMainForm::StaticClass(), AM_UPDATECLIENTS, [](TObject* self, TMessage& m) {
    static_cast<TMainForm*>(self)->AMUpdateClients(m.WParam, m.LParam);
  });
  // The autosave timer's request: the commit action with the timer as sender (which asks
  // only when "Сохранять с подтверждением" is checked).
  RegisterMessageHandler(TMainForm::StaticClass(), AM_AUTOSAVE, [](TObject*, TMessage&) {
    if (TMainDM* dm = orvmdm::MainDM()) {
      TOpForm* op = orvopf::OpForm();
      dm->CommitActionExecute(op != nullptr ? static_cast<TObject*>(op->AutosaveTimer) : nullptr);
    }
  });
}

TMainForm::TMainForm(TComponent* owner) : TPassForm(owner) {
  orvmainf::gMainForm = ObjectHandle();
  orvcls::SkipMainFormShow = false;
}

// The window's client forms and script roots (with the tree module of its tabs), the login's
// rights and its session go with the window: a later window in this process starts as if
// no one had logged in.
void TMainForm::BeforeDestruction() {
  destroying_ = true;
  try {
    orvmdm::CloseClientForms();
  } catch (...) {
    HandleEntryException(this);
  }
  ForgetLogin();
  TPassForm::BeforeDestruction();
}

void TMainForm::ForgetLogin() {
  if (TOrvApp* app = orvlib99::FindOrvApp()) app->AccessObjects()->ClearEntries();
  orvcls::DesignerAllowed = false;
  orvcls::SystemUser = false;
  orvcls::AdminMode = false;
  if (std::optional<QString>& title = orvmainf::TitleBeforeLogin()) {
    if (Application != nullptr) Application->SetTitle(*title);
    title.reset();
  }
  QString& shared = orvmainf::SharedLogin();
  if (shared.isEmpty()) return;
  const QString key = QStringLiteral("CONNSTR");
  TOrvAliasList* aliases = orvdb::GetAliasList();
  for (int i = 0; i < aliases->Count(); ++i)
    if (aliases->Alias(i)->Param(key) == shared)
      aliases->Alias(i)->ParamValues()->SetValues(key, QString());
  orvdb::DropConnection(shared);
  shared.clear();
}

TMainForm::~TMainForm() {
  destroying_ = true;
  if (orvmainf::gMainForm == ObjectHandle()) orvmainf::gMainForm = 0;
  orvmdm::FreeAccessForm();
  if (Application != nullptr) Application->OnException = TExceptionEvent();
  TRootEnv* env = orvenv::GetRootEnv();
  if (env != nullptr && env->MainF == static_cast<IrMainF*>(this)) env->MainF = nullptr;
}

void TMainForm::AfterConstruction() {
  orvappserverintf::InitAppServerMode();
  try {
    TPassForm::AfterConstruction();
  } catch (Exception& e) {
    // The window cannot be built: the caller reports it and ends the process (not with 0).
    orvmsg::WriteLog(e.Message(), QStringLiteral("TMainForm.Create"), 0, 0);
    throw;
  }
  const bool appServerWithoutHost =
      orvappserverintf::AppServerMode() != 0 && orvappserverintf::GetAppServerHost() == nullptr;
  if (!appServerWithoutHost && Application != nullptr)
    Application->OnException.Bind<&TMainForm::AppException>(this);
  if (appServerWithoutHost) {
    orvcls::SkipMainFormShow = true;
    PostMessageTo(this, WM_CLOSE);
  }
  // Nobody has logged in yet: the run-time designer waits for a login that allows it, or
  // whoever sits at the login window could open it over the whole application.
  orvcls::DesignerAllowed = false;
  ShowDesignerItems();
  if (TMainDM* dm = orvmdm::MainDM()) dm->CreateCommitQ(this);
  // The script application keeps the stored scripts the login loads.
  orvlib99::OrvApp();
  if (!orvcls::SkipMainFormShow && orvopf::OpForm() == nullptr && Application != nullptr)
    Application->CreateForm(TOpForm::StaticClass());
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  ApplyCommandLine(args);
  // With the user given, the password is what is left to type.
  if (UserNameComboBox != nullptr && PasswordEdit != nullptr && !UserNameComboBox->Text().isEmpty())
    SetActiveControl(PasswordEdit);
  if (TRootEnv* env = orvenv::GetRootEnv()) env->MainF = this;
}

void TMainForm::SelectPassword() {
  if (PasswordEdit == nullptr || !LoginShown()) return;
  if (PasswordEdit->CanFocus())
    PasswordEdit->SetFocus();
  else
    SetActiveControl(PasswordEdit);
  PasswordEdit->SelectAll();
}

void TMainForm::ApplyCommandLine(const QStringList& args) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg.startsWith(QLatin1String("--"))) {
      ++i;  // an option of the program with its value (src/app)
      continue;
    }
    // Only a connection-shaped argument replaces the text: NAME=VALUE parameters (DEBUG=Y,
    // REG=TEST) must not.
    if (arg.contains(QLatin1Char('=')) && arg.contains(QLatin1Char(';'))) {
      orvmainf::SetConnectionTemplate(arg);
    } else if (arg.startsWith(QLatin1String("host=")) || arg.startsWith(QLatin1String("dbname=")) ||
               arg.startsWith(QLatin1String("postgresql://"))) {
      const QString text = orvmainf::TemplateFromConninfo(arg);
      if (!text.isEmpty()) orvmainf::SetConnectionTemplate(text);
    } else if (arg.indexOf(QLatin1Char('/')) > 0 && !arg.contains(QLatin1Char('='))) {
      // "user/password": the user only; a password on a command line is visible to every
      // process of the machine, so it is not taken.
      if (UserNameComboBox != nullptr) UserNameComboBox->SetText(arg.section(QLatin1Char('/'), 0, 0));
    }
  }
}

bool TMainForm::LoginShown() const { return PassPanel != nullptr && PassPanel->Visible(); }

void TMainForm::OKBtnClick(TObject*) {
  const QString user = UserNameComboBox != nullptr ? UserNameComboBox->Text() : QString();
  const QString password = PasswordEdit != nullptr ? PasswordEdit->Text() : QString();
  const QString text = orvmainf::FillCredentials(orvmainf::ConnectionTemplate(), user, password);
  QString rights;
  int id = 0;
  try {
    // The user is checked before anything of the installation is read: a refused user reads
    // nothing, and what a refused session would have read (the aliases, once per process)
    // cannot stay behind for the next login.
    id = CheckUser(user, password, rights);
    if (id != 0) orvsetup::OpenAliasesTable(this, text);
  } catch (...) {
    orvdb::DropConnection(text);
    SelectPassword();  // the server refused it, or could not be reached
    throw;
  }
  if (id == 0) {
    // The refused user's session must not stay open, nor its text stay for the next login
    // to reuse.
    orvdb::DropConnection(text);
    ++FailedAttempts;
    if (FailedAttempts < 3) {
      orvmsg::ShowAttention(orvmainf::RefusedText());
    } else {
      orvmainf::Wait()(7000);
      orvmsg::ShowWarning(orvmainf::IntrusionText());
    }
    // A refused user gets no tree: the login layer stays, the password ready to be typed over.
    SelectPassword();
    return;
  }
  orvcls::DesignerAllowed = rights.startsWith(QLatin1Char('1'));
  ShareLoginConnection(text);
  // Grid setups are the user's own rows: an earlier login's stay with it.
  orvgridsetups::ForgetLoaded();
  try {
    orvaccessload::LoadAccessEntries(orvlib99::OrvApp()->AccessObjects(), this);
  } catch (...) {
    // Without its rights the user would see what they deny: no login then.
    orvdb::DropConnection(text);
    throw;
  }
  if (Application != nullptr) {
    if (!orvmainf::TitleBeforeLogin()) orvmainf::TitleBeforeLogin() = Application->Title();
    Application->SetTitle(user + QStringLiteral("@ORV"));
  }
  SetCaption(user + QStringLiteral("@ORV"));
  orvcls::SystemUser = user.compare(QLatin1String("ORV"), Qt::CaseInsensitive) == 0;
  if (orvcls::SystemUser) orvcls::DesignerAllowed = true;
  // Administration mode and designer rights are one rule under two names.
  orvcls::AdminMode = orvcls::DesignerAllowed;
  LoginAccepted();
  ShowBrowserLayer();
  SendMessageTo(this, AM_NEWWINDOW);
}

// Aliases without a connection text of their own reach the database through the login's
// session; a later login in the same process takes over the ones the earlier one filled.
void TMainForm::ShareLoginConnection(const QString& text) {
  QString& shared = orvmainf::SharedLogin();
  const QString key = QStringLiteral("CONNSTR");
  TOrvAliasList* aliases = orvdb::GetAliasList();
  for (int i = 0; i < aliases->Count(); ++i) {
    const QString own = aliases->Alias(i)->Param(key);
    if (own.isEmpty() || (!shared.isEmpty() && own == shared))
      aliases->Alias(i)->ParamValues()->SetValues(key, text);
  }
  // The earlier session goes: its aliases keep their connection otherwise, and the new
  // user's lists would run as the earlier user.
  if (!shared.isEmpty() && shared.compare(text, Qt::CaseInsensitive) != 0)
    orvdb::DropConnection(shared);
  shared = text;
}

int TMainForm::CheckUser(const QString& user, const QString& password, QString& rights) {
  rights = QStringLiteral("0");
  TZConnection* connection = orvzeosdb::GetConnection(
      orvmainf::FillCredentials(orvmainf::ConnectionTemplate(), user, password));
  if (orvcls::DBKind != orvcls::dbkPostgres)
    throw Exception(QStringLiteral("Проверка пользователя поддерживается только для PostgreSQL"));
  auto* q = dynamic_cast<TZQuery*>(activeQuery_);
  if (q == nullptr) {
    q = new TZQuery(this);
    q->SetName(QStringLiteral("ActiveQuery"));
    activeQuery_ = q;
  }
  q->Close();
  q->SetConnection(connection);
  q->SetSQLText(QStringLiteral("SELECT * FROM XP_USER(:UNAME, :UPASS, :ID)"));
  q->ParamByName(QStringLiteral("UNAME"))->SetAsString(user);
  q->ParamByName(QStringLiteral("UPASS"))->SetAsString(password);
  q->ParamByName(QStringLiteral("ID"))->SetAsInteger(0);
  q->Open();
  const int id = q->IsEmpty() ? 0 : q->Fields()[0]->AsInteger();
  q->Close();
  return id;
}

void TMainForm::CancelBtnClick(TObject*) {
  if (LoginShown()) Close();
}

void TMainForm::FormShow(TObject* sender) {
  if (!orvcls::SkipMainFormShow) TPassForm::FormShow(sender);
}

void TMainForm::FormClose(TObject*, TCloseAction& action) {
  // A row typed into a tab's lists is saved before the window goes; one the server refuses
  // keeps the window open with the reason.
  if (!PostEditedRows({this})) {
    action = caNone;
    return;
  }
  orvmdm::CloseClientForms();
  action = caFree;
}

void TMainForm::NewWinActionExecute(TObject*) { SendMessageTo(this, AM_NEWWINDOW); }

void TMainForm::AppException(TObject*, Exception* e) { orvmsg::ShowException(QString(), e); }

void TMainForm::Notification(TComponent* component, TOperation operation) {
  TPassForm::Notification(component, operation);
  if (operation == opRemove && component == mainObject_) mainObject_ = nullptr;
  if (operation == opRemove && component == activeQuery_) activeQuery_ = nullptr;
}

void TMainForm::SetSetupPanel(IrSetupFr* panel) {
  if (setupPanel_ == nullptr) setupPanel_ = panel;
}

void TMainForm::ClearSetupPanel(IrSetupFr* panel) {
  if (setupPanel_ == panel) setupPanel_ = nullptr;
}

IrSetupFr* TMainForm::GetSetupPanel() {
  if (setupPanel_ == nullptr) {
    const int before = ClientWindowCount();
    NewWinActionExecute(this);
    TComponent* form = nullptr;
    if (TOrvApp* app = orvlib99::FindOrvApp())
      if (TOrvRoot* root = app->GetLastRoot()) form = root->FirstForm();
    // A browser frame lives on its tab, not among its root's forms: the new tab's frame.
    if (form == nullptr && ClientWindowCount() > before) form = ClientWindow(ClientWindowCount() - 1);
    if (form != nullptr) PostMessageTo(form, AM_SELECTITEM, -1609, 1);
    if (Application != nullptr) Application->ProcessMessages();
  }
  return setupPanel_;
}

IrSetupFr* TMainForm::NeedSetupPanel() {
  IrSetupFr* panel = GetSetupPanel();
  if (panel == nullptr) throw Exception(QStringLiteral("Панель настроек не найдена"));
  return panel;
}

TObject* TMainForm::ActiveClientWindow() {
  if (ClientWindowCount() == 0) return nullptr;
  return Screen()->ActiveForm();
}

void TMainForm::SetMainObject(TComponent* object) {
  if (object == mainObject_) return;
  mainObject_ = object;
  if (object != nullptr) object->FreeNotification(this);
}

void TMainForm::AMNewWindow() {
  opened_ = true;
  const QString script = QStringLiteral(".Дерево"), list = QStringLiteral("дерево_элемент");
  const int before = ClientWindowCount();
  if (TRootEnv* env = orvenv::GetRootEnv(); env != nullptr && env->App != nullptr)
    env->App->RunObjScript(this, script, list, nullptr);
  if (Application != nullptr) SetCaption(Application->Title());
  if (ClientWindowCount() > before) return;
  // Nothing opened: say what the installation lacks; the window stays usable.
  TOrvApp* app = orvlib99::FindOrvApp();
  QString missing;
  if (app == nullptr || !app->HasScript(script))
    missing = QStringLiteral("сценария \"%1\"").arg(script);
  else
    missing = QStringLiteral("списка \"%1\"").arg(list);
  orvmsg::ShowAttention(QStringLiteral("Дерево не открыто: в базе нет %1.").arg(missing));
}

void TMainForm::AMRefreshTree() {
  for (int i = 0; i < ClientWindowCount(); ++i) SendMessageTo(ClientWindow(i), AM_REFRESHTREE);
}

void TMainForm::AMUpdateClients(qint64 dataModule, qint64 dataSet) {
  if (destroying_) return;
  TObject* dm = TObject::FromHandle(dataModule);
  TObject* ds = TObject::FromHandle(dataSet);
  if (dm == nullptr || !orvco::IsLiveObject(dm)) {
    orvmsg::WriteLog(QStringLiteral("ObjDM is not exists"), QStringLiteral("AMUpdateClients"), 0, 0);
    return;
  }
  if (ds == nullptr || !orvco::IsLiveObject(ds)) {
    orvmsg::WriteLog(QStringLiteral("DataSet is not exists"), QStringLiteral("AMUpdateClients"), 0, 0);
    return;
  }
  // The object data module's panel refresh comes with the object screens.
  orvmdm::RefreshPanels(dm, ds);
}
