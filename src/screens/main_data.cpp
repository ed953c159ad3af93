/*
 * The main data module owns the application-wide commit, rollback, version-control and tool
 * actions, and plugs transaction and version controllers into the root environment, so other code
 * drives the database through these actions. Construction records the module in a global handle,
 * AfterConstruction installs both controllers, and the destructor removes them only while they are
 * still installed. Commit runs an optional commit query and then commits the aliases; commit and
 * rollback both ask the main form to refresh lookups or the tree, as the options form says. The
 * orvmdm functions reach the module, close client windows and forward panel refreshes through
 * hooks that other code sets.
 */
#include "main_data.h"

#include "fields.h"
#include "core/environment_startup.h"
#include "core/routines.h"
#include "core/routines_forms.h"
#include "core/messages.h"
#include "db/connections.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "main_window_login.h"
#include "options_form.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/messages.h"
#include "script/application.h"
#include "script/function_components.h"

namespace {

// Resolved by MainDM through FromHandle; the destructor zeroes it.
qint64 gMainDM = 0;
orvlib::TFormVar gAccessForm, gCalcForm, gCalendarForm, gDesignerForm;

// The hooks are function-local statics, so each exists on first use and stays empty until it is
// set.
orvmdm::TRefreshPanels& RefreshHook() {
  static orvmdm::TRefreshPanels hook;
  return hook;
}

std::function<void()>& CloseTabsHook() {
  static std::function<void()> hook;
  return hook;
}

// Before there is an application or a main form, messages go nowhere.
void SendToMainForm(quint32 msg) {
  if (Application != nullptr && Application->MainForm() != nullptr)
    SendMessageTo(Application->MainForm(), msg);
}

// The options the module reads; the defaults when the options form is not there.
bool AutosaveOn() {
  // Without the options form, autosave counts as on.
  TOpForm* f = orvopf::OpForm();
  return f == nullptr || f->Autosave();
}

}  // namespace

class TMainDM::TTrn : public IrTrnCtrl {
 public:
  explicit TTrn(TMainDM* dm) : dm_(dm) {}
  // Manual transaction control is on exactly when autosave is off; the two switches always refuse,
  // so the mode follows the options.
  bool IsOn() override { return !AutosaveOn(); }
  bool TurnOn() override { return false; }
  bool TurnOff() override { return false; }
  void SetManualCommit(bool manual) override {
    if (dm_->CommitAction == nullptr) return;
    // Pending work is saved before "Сохранить" may go: run as the module itself the action
    // would skip the databases' commit, and the hidden action would leave the work unsaved.
    if (dm_->CommitAction->Enabled()) dm_->CommitActionExecute(nullptr);
    dm_->CommitAction->SetVisible(manual);
  }
  bool Commit() override {
    if (dm_->CommitAction == nullptr) return true;
    // With the module as sender the action asks nothing, runs only the commit query and sends no
    // refresh. Success is read back as the action having become disabled.
    if (dm_->CommitAction->Enabled()) dm_->CommitActionExecute(dm_);
    return !dm_->CommitAction->Enabled();
  }
  bool Rollback() override {
    if (dm_->RollbackAction == nullptr) return true;
    // With the module as sender there is no question; all aliases and child roots are rolled back,
    // and refreshes are sent.
    if (dm_->RollbackAction->Enabled()) dm_->RollbackActionExecute(dm_);
    return !dm_->RollbackAction->Enabled();
  }
  void SetActive(bool active) override {
    // Pending work enables commit and rollback and disables version switching; no pending work
    // reverses all three.
    if (dm_->CommitAction != nullptr) dm_->CommitAction->SetEnabled(active);
    if (dm_->RollbackAction != nullptr) dm_->RollbackAction->SetEnabled(active);
    if (dm_->VerCtrlAction != nullptr) dm_->VerCtrlAction->SetEnabled(!active);
  }

 private:
  TMainDM* dm_;
};

class TMainDM::TVer : public IrVerCtrl {
 public:
  explicit TVer(TMainDM* dm) : dm_(dm) {}
  bool IsOn() override { return dm_->VerCtrlAction != nullptr && dm_->VerCtrlAction->Checked(); }
  bool TurnOn() override {
    if (dm_->VerCtrlAction == nullptr) return false;
    // The handler may refuse; VerCtrlActionExecute does while commit is enabled, so the result is
    // read back from Checked.
    if (!dm_->VerCtrlAction->Checked()) dm_->RunAction(dm_->VerCtrlAction);
    return dm_->VerCtrlAction->Checked();
  }
  bool TurnOff() override {
    if (dm_->VerCtrlAction == nullptr) return false;
    if (dm_->VerCtrlAction->Checked()) dm_->RunAction(dm_->VerCtrlAction);
    return !dm_->VerCtrlAction->Checked();
  }
  void SetOn(bool on) override {
    // Sets the check directly, without the handler and its pending-changes check.
    if (dm_->VerCtrlAction != nullptr) dm_->VerCtrlAction->SetChecked(on);
  }

 private:
  TMainDM* dm_;
};

ORV_DESCRIBE(TOrvMainDM) {}

ORV_DESCRIBE(TMainDM) {
  c.Field("ActionList", &TMainDM::ActionList);
  c.Field("DesignAction", &TMainDM::DesignAction);
  c.Field("RefreshSetupAction", &TMainDM::RefreshSetupAction);
  c.Field("CommitAction", &TMainDM::CommitAction);
  c.Field("RollbackAction", &TMainDM::RollbackAction);
  c.Field("VerCtrlAction", &TMainDM::VerCtrlAction);
  c.Field("SaveTranBeforePrint", &TMainDM::SaveTranBeforePrint);
  c.Field("AccessFormAction", &TMainDM::AccessFormAction);
  c.Field("AboutAction", &TMainDM::AboutAction);
  c.Field("HelpAction", &TMainDM::HelpAction);
  c.Field("CalcAction", &TMainDM::CalcAction);
  c.Field("CalendarAction", &TMainDM::CalendarAction);
  c.Field("OpAction", &TMainDM::OpAction);
  c.Field("JScriptAction", &TMainDM::JScriptAction);
  c.Method("DesignActionExecute", &TMainDM::DesignActionExecute);
  c.Method("RefreshSetupActionExecute", &TMainDM::RefreshSetupActionExecute);
  c.Method("CommitActionExecute", &TMainDM::CommitActionExecute);
  c.Method("RollbackActionExecute", &TMainDM::RollbackActionExecute);
  c.Method("VerCtrlActionExecute", &TMainDM::VerCtrlActionExecute);
  c.Method("AccessFormActionExecute", &TMainDM::AccessFormActionExecute);
  c.Method("AboutActionExecute", &TMainDM::AboutActionExecute);
  c.Method("HelpActionExecute", &TMainDM::HelpActionExecute);
  c.Method("CalcActionExecute", &TMainDM::CalcActionExecute);
  c.Method("CalendarActionExecute", &TMainDM::CalendarActionExecute);
  c.Method("OpActionExecute", &TMainDM::OpActionExecute);
  c.Method("JScriptActionExecute", &TMainDM::JScriptActionExecute);
  c.Method("CloseAllActionExecute", &TMainDM::CloseAllActionExecute);
}

TMainDM::TMainDM(TComponent* owner)
    : TDataModule(owner), trn_(new TTrn(this)), ver_(new TVer(this)) {
  // MainDM returns the module constructed last.
  gMainDM = ObjectHandle();
}

TMainDM::~TMainDM() {
  orvmdm::FreeAccessForm();
  // Cleared only if it still names this module, so a newer module's registration survives.
  if (gMainDM == ObjectHandle()) gMainDM = 0;
  if (TRootEnv* env = orvenv::GetRootEnv()) {
    // Each controller is removed only if it is still this module's own.
    if (env->TrnCtrl == trn_.get()) env->TrnCtrl = nullptr;
    if (env->VerCtrl == ver_.get()) env->VerCtrl = nullptr;
  }
}

void TMainDM::AfterConstruction() {
  TDataModule::AfterConstruction();
  if (TRootEnv* env = orvenv::GetRootEnv()) {
    env->TrnCtrl = trn_.get();
    env->VerCtrl = ver_.get();
  }
}

IrTrnCtrl* TMainDM::TrnCtrl() { return trn_.get(); }
IrVerCtrl* TMainDM::VerCtrl() { return ver_.get(); }

TDataSet* TMainDM::CommitQ() const { return dynamic_cast<TDataSet*>(TObject::FromHandle(commitQ_)); }

// An existing commit query is moved to the new owner instead of being made again; a null owner
// leaves it without one. A new query is named and kept by handle, and a failed creation leaves
// none.
void TMainDM::CreateCommitQ(TComponent* owner) {
  if (TDataSet* q = CommitQ()) {
    if (q->Owner() != nullptr) q->Owner()->RemoveComponent(q);
    if (owner != nullptr) owner->InsertComponent(q);
    return;
  }
  TDataSet* q = orvdbutils::CreateQuery(owner);
  if (q == nullptr) return;
  q->SetName(QStringLiteral("CommitQ"));
  commitQ_ = q->ObjectHandle();
}

void TMainDM::RunAction(TAction* action) {
  if (action == nullptr) return;
  // The handler gets the module as sender, which the commit action treats as a silent commit;
  // Execute runs only when no handler is set.
  if (action->OnExecute.Assigned())
    action->OnExecute(this);
  else
    action->Execute();
}

void TMainDM::CommitActionExecute(TObject* sender) {
  // A commit started while one runs, e.g. from a timer or SetManualCommit, returns at once.
  if (committing_) return;
  // Both flags are set here and cleared on every exit, an exception included.
  struct Flags {
    bool& a;
    bool& b;
    Flags(bool& x, bool& y) : a(x), b(y) { a = b = true; }
    ~Flags() { a = b = false; }
  } flags(committing_, inTransactionAction_);

  // An action asks first, and a timer asks only when the options want autosave confirmed. A timer,
  // nullptr or the module commits silently; any other sender does nothing.
  const bool fromTimer = dynamic_cast<TTimer*>(sender) != nullptr;
  if (dynamic_cast<TBasicAction*>(sender) != nullptr ||
      (fromTimer && orvopf::OpForm() != nullptr && orvopf::OpForm()->ConfirmAutosave())) {
    // Any answer but 6 leaves the work uncommitted.
    if (orvmsg::AskYesNo(QStringLiteral("Сохранить изменения?")) != 6) return;
  } else if (!(fromTimer || sender == nullptr || sender == this)) {
    return;
  }

  if (TDataSet* q = CommitQ(); q != nullptr && !orvdbutils::GetSQL(q).isEmpty()) {
    try {
      QString text = orvdbutils::GetSQL(q);
      // Outside MSSQL the T-SQL commit loop becomes a plain COMMIT and the procedure call is
      // removed; the text is stored back, so later runs use it.
      if (orvcls::DBKind != orvcls::dbkMSSQL) {
        text.replace(QStringLiteral("while @@trancount > 0 commit transaction"),
                     QStringLiteral("COMMIT"), Qt::CaseInsensitive);
        text.remove(QStringLiteral("EXEC XP_AFTER_SAVE_TRAN"), Qt::CaseInsensitive);
        orvdbutils::SetSQL(q, text);
      }
      // The rewritten text is the statement (never a placeholder in its place).
      orvdbutils::ExecTranSQL(q);
    } catch (const std::exception& e) {
      // A failing query is shown, not rethrown, and the alias commit still follows.
      orvmsg::ShowException(QStringLiteral("Ошибка сохранения"), &e);
    }
  }
  // With the module as sender only the commit query runs.
  if (sender != this) orvdb::CommitAll(orvdb::GetAliasList());
  // Refreshes are sent only for a real outside sender.
  if (sender != nullptr && sender != this) {
    TOpForm* op = orvopf::OpForm();
    if (op != nullptr && op->RefreshLookupsOnSave()) SendToMainForm(AM_REFRESHLOOKUPS);
    if (op != nullptr && op->RefreshTreeOnSave()) SendToMainForm(AM_REFRESHTREE);
  }
}

void TMainDM::RollbackActionExecute(TObject* sender) {
  struct Flag {
    bool& a;
    explicit Flag(bool& x) : a(x) { a = true; }
    ~Flag() { a = false; }
  } flag(inTransactionAction_);
  // Only an action sender is asked; every other sender rolls back silently.
  if (dynamic_cast<TBasicAction*>(sender) != nullptr &&
      orvmsg::AskYesNo(QStringLiteral("Отменить изменения?")) != 6)
    return;
  orvdb::RollbackAll(orvdb::GetAliasList());
  orvlib::SetOrvDefaultDate(0);
  if (sender != nullptr) {
    TOpForm* op = orvopf::OpForm();
    if (op != nullptr && op->RefreshLookupsOnSave()) SendToMainForm(AM_REFRESHLOOKUPS);
    if (op != nullptr && op->RefreshTreeOnSave()) SendToMainForm(AM_REFRESHTREE);
  }
  // After the main aliases, each child root's aliases are rolled back as well.
  if (TRootEnv* env = orvenv::GetRootEnv())
    for (int i = 0; i < env->ChildCount(); ++i)
      if (TRootEnv* child = env->GetChild(i); child != nullptr && child->Aliases != nullptr)
        child->Aliases->RollbackAll();
}

void TMainDM::CloseAllActionExecute(TObject*) {
  if (CommitAction != nullptr && CommitAction->Enabled()) {
    switch (orvmsg::AskYesNoCancel(QStringLiteral("Сохранить изменения?"))) {
      // 2 keeps everything open; 6 commits silently and 7 rolls back, each with no refresh; any
      // other answer closes without either.
      case 2:
        return;
      case 6:
        CommitActionExecute(nullptr);
        break;
      case 7:
        RollbackActionExecute(nullptr);
        break;
      default:
        break;
    }
  } else if (orvmsg::AskYesNo(QStringLiteral("Закрыть все окна?")) != 6) {
    return;
  }
  orvmdm::CloseClientForms();
  // The main window's tabs are client windows too: their frames hold no form of a root.
  if (CloseTabsHook()) CloseTabsHook()();
}

void TMainDM::VerCtrlActionExecute(TObject*) {
  if (VerCtrlAction == nullptr) return;
  // The mode cannot switch while changes are pending.
  if (CommitAction != nullptr && CommitAction->Enabled()) {
    orvmsg::ShowWarning(QStringLiteral("Необходимо сохранить или отменить сделанные изменения!"));
    return;
  }
  VerCtrlAction->SetChecked(!VerCtrlAction->Checked());
}

void TMainDM::DesignActionExecute(TObject*) {
  // One designer at a time: nothing happens while the variable holds one.
  if (gDesignerForm.Get() != nullptr) return;
  if (TClass cls = orvmdm::ScreenClass(QStringLiteral("TOrvDesignerForm")))
    orvlib::ExecuteFormOnce(cls, gDesignerForm);
}

void TMainDM::AccessFormActionExecute(TObject*) {
  TCustomForm* f = gAccessForm.Get();
  if (f == nullptr) {
    TClass cls = orvmdm::ScreenClass(QStringLiteral("TAccessForm"));
    if (cls == nullptr) return;
    // Created owned by the module and kept in gAccessForm, so later calls show the same form until
    // FreeAccessForm.
    f = dynamic_cast<TCustomForm*>(CreateComponentOfClass(cls, this));
    gAccessForm.Set(f);
  }
  if (f != nullptr) f->Show();
}

void TMainDM::HelpActionExecute(TObject*) {
  if (Application != nullptr && !Application->HelpFile().isEmpty())
    Application->HelpCommand(3 /* contents */, 0);
}

namespace {

// The menu's tool windows are shown without arguments and their result is nobody's: left
// pending, it would be taken as the arguments of the next window shown.
void ExecuteToolForm(const char* className, orvlib::TFormVar& var) {
  TClass cls = orvmdm::ScreenClass(QString::fromLatin1(className));
  if (cls == nullptr) return;
  TYA*& pending = orvlib99::PendingArgs();
  delete pending;
  pending = nullptr;
  orvlib::ExecuteForm(cls, var);
  delete pending;
  pending = nullptr;
}

}  // namespace

void TMainDM::CalcActionExecute(TObject*) { ExecuteToolForm("TCalculatorForm", gCalcForm); }

void TMainDM::CalendarActionExecute(TObject*) {
  ExecuteToolForm("TCalendarForm", gCalendarForm);
}

void TMainDM::OpActionExecute(TObject*) {
  // The options form is shown modally only when it exists.
  if (TOpForm* f = orvopf::OpForm()) orvlib::ShowModalForm(f);
}

namespace orvmdm {

// nullptr before any module exists or after the last one is freed.
TMainDM* MainDM() { return dynamic_cast<TMainDM*>(TObject::FromHandle(gMainDM)); }

void FreeAccessForm() {
  if (TCustomForm* f = gAccessForm.Get()) f->Free();
  // Cleared even when no form was held.
  gAccessForm.Clear();
}

void CloseClientForms() {
  TOrvApp* app = orvlib99::FindOrvApp();
  if (app == nullptr) return;
  // Each pass frees the current root's form (which takes the root with it) or the root.
  for (int guard = 0; guard < 10000; ++guard) {
    TOrvRoot* root = app->GetLastRoot();
    if (root == nullptr) return;
    // The handle is taken first, because freeing the form may free the root with it.
    const qint64 h = root->ObjectHandle();
    if (TComponent* form = root->FirstForm())
      form->Free();
    // The root is freed only if it still exists and is still the last root, i.e. its form did not
    // take it along.
    if (TObject::FromHandle(h) == root && app->GetLastRoot() == root) root->Free();
  }
}

void SetCloseClientTabs(std::function<void()> close) { CloseTabsHook() = std::move(close); }
void SetRefreshPanels(TRefreshPanels hook) { RefreshHook() = std::move(hook); }
void RefreshPanels(TObject* dataModule, TObject* dataSet) {
  if (RefreshHook()) RefreshHook()(dataModule, dataSet);
}

// An unregistered name gives nullptr, which every caller here treats as nothing to show.
TClass ScreenClass(const QString& name) { return GetClass(name); }

}  // namespace orvmdm

void TMainDM::Loaded() {
  TDataModule::Loaded();
  // Runs after the inherited Loaded, so the loaded components are in place.
  screens::BindFields(this);
}
