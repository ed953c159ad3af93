#pragma once
// The main data module: the application's global actions (save, undo, versions, designer,
// access, help, calculator, calendar, options) and the transaction and version switches it
// publishes into the root environment (TrnCtrl, VerCtrl).
//
// Save and undo are the user's: the action asks first ("Сохранить изменения?"), the autosave
// timer asks only when "Сохранять с подтверждением" is checked, code (IrTrnCtrl.Commit, a
// missing sender, the module itself) never asks. Saving commits every open transaction of
// every alias: nothing is reported saved that the server did not commit.
#include "core/root_environment.h"
#include "platform/classes/actions.h"
#include "platform/ui/forms.h"

class TDataSet;

// The image module (three image lists, no behaviour).
class TOrvMainDM : public TDataModule {
  ORV_CLASS(TOrvMainDM, TDataModule)
  explicit TOrvMainDM(TComponent* owner) : TDataModule(owner) {}
};

class TMainDM : public TDataModule {
  ORV_CLASS(TMainDM, TDataModule)
  explicit TMainDM(TComponent* owner);
  ~TMainDM() override;
  void AfterConstruction() override;
  void Loaded() override;

  // The commit query, made once from the dataset factory and then moved to the owner.
  void CreateCommitQ(TComponent* owner);
  TDataSet* CommitQ() const;

  void CommitActionExecute(TObject* sender);
  void RollbackActionExecute(TObject* sender);
  void CloseAllActionExecute(TObject* sender);
  void VerCtrlActionExecute(TObject* sender);
  void DesignActionExecute(TObject* sender);
  void AccessFormActionExecute(TObject* sender);
  void HelpActionExecute(TObject* sender);
  void CalcActionExecute(TObject* sender);
  void CalendarActionExecute(TObject* sender);
  void OpActionExecute(TObject* sender);
  void RefreshSetupActionExecute(TObject*) {}
  void AboutActionExecute(TObject*) {}
  void JScriptActionExecute(TObject*) {}

  bool InTransactionAction() const { return inTransactionAction_; }
  IrTrnCtrl* TrnCtrl();
  IrVerCtrl* VerCtrl();

  TActionList* ActionList = nullptr;
  TAction* DesignAction = nullptr;
  TAction* RefreshSetupAction = nullptr;
  TAction* CommitAction = nullptr;
  TAction* RollbackAction = nullptr;
  TAction* VerCtrlAction = nullptr;
  TAction* SaveTranBeforePrint = nullptr;
  TAction* AccessFormAction = nullptr;
  TAction* AboutAction = nullptr;
  TAction* HelpAction = nullptr;
  TAction* CalcAction = nullptr;
  TAction* CalendarAction = nullptr;
  TAction* OpAction = nullptr;
  TAction* JScriptAction = nullptr;

 private:
  class TTrn;
  class TVer;
  // Runs the action's handler with the module as sender (else the action's own execute).
  void RunAction(TAction* action);
  std::unique_ptr<TTrn> trn_;
  std::unique_ptr<TVer> ver_;
  qint64 commitQ_ = 0;
  bool inTransactionAction_ = false;
  bool committing_ = false;
};

namespace orvmdm {
// The main data module, nullptr before it is made and after it goes.
TMainDM* MainDM();
// The access-settings window kept by the module (freed by the main window as it goes).
void FreeAccessForm();
// Frees the forms of the script application's roots, the current root first, until none is
// left.
void CloseClientForms();
// The main window's own close of its client tabs, which the close-all runs after the forms.
void SetCloseClientTabs(std::function<void()> close);
// The object data module's panel refresh for the main window's 0x5766 (the object screens
// install it).
using TRefreshPanels = std::function<void(TObject* dataModule, TObject* dataSet)>;
void SetRefreshPanels(TRefreshPanels hook);
void RefreshPanels(TObject* dataModule, TObject* dataSet);
// Forms that other screens provide (designer, access settings, calculator, calendar) are
// made by class name; an installation without them does nothing.
TClass ScreenClass(const QString& name);
}  // namespace orvmdm
