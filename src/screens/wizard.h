#pragma once
// Wizards: a chain of page forms run one after another as modal dialogs. Scripts build them
// from TWiz (the package that owns the pages and drives the page loop), TWizForm (a page with
// Back, Next, Cancel and Select) and tyButton (a script button on a page's bottom strip).
//
// The page order is the wizard's form list. Next and Back close a page with Yes or No and the
// loop moves to NextForm or PriorForm, which skip pages that are disabled or that the user's
// rights deny. The steps are function components of the wizard ("WizStart", "WizFinal") and
// of the page ("FormShow", "NextMIClick", "BackMIClick", "CancelMIClick"); a positive result
// vetoes the default step that follows.
#include "tool_windows.h"
#include "script/application.h"

class TAction;
class TCustomAction;
class TDBTreeView;
class TOrvCustomDBGrid;
class TOrvSplitter;
class TOrvSpeedButton;
class TSpeedButton;
class TTreeDM;
class TTreeNode;
class TWizForm;

class TWiz : public TOrvPack {
  ORV_CLASS(TWiz, TOrvPack)
  explicit TWiz(TComponent* owner);
  ~TWiz() override;

  // The action that starts the wizard from menus and tool bars.
  TAction* StartAction() const;
  TComponent* ClientModule() const { return clientModule_; }
  void SetClientModule(TComponent* module);
  bool OnlyForward = false;
  TAcceptEvent OnGetWizEnabled;

  QString Caption() const;
  void SetCaption(const QString& caption);
  QString Hint() const;
  void SetHint(const QString& hint);
  int ImageIndex() const;
  void SetImageIndex(int index);
  QString ShortCut() const;
  void SetShortCut(const QString& text);
  bool ShowCaption() const;
  void SetShowCaption(bool show);
  virtual bool WizEnabled();

  // The page loop: answers 0 without a start page, WizStart's positive veto, else -1.
  int DoBeforeIt(TYA* args) override;
  // The step components are hooks of the loop, never part of the wizard's own run.
  int DoScanIt(TYA* args, int code) override;
  void StartActionExecute(TObject* sender);
  void Notification(TComponent* component, TOperation operation) override;

  // The first page files the start action with the nearest action bar among the owners.
  void AttachFirstPage(TWizForm* page);
  // Asks (or gives back) the client view of the client module's object data module.
  void ClientView(bool request);

 private:
  qint64 action_ = 0;
  TComponent* clientModule_ = nullptr;
  std::vector<qint64> made_;  // menu items and buttons the action bar made for the action
};

class TWizForm : public TUtilForm {
  ORV_CLASS(TWizForm, TUtilForm)
  explicit TWizForm(TComponent* owner);
  ~TWizForm() override;
  void AfterConstruction() override;

  TWiz* Wizard() const;
  bool ExitOnDelete = true;
  bool ExitOnEscape = true;
  bool LinksRequired = false;
  bool OnlyForward = false;
  bool SelectRootOnTrees = false;
  TNotifyEvent OnBackMIClick, OnCancelMIClick, OnFormShow, OnNextMIClick;
  TAcceptEvent OnGetWizEnabled;
  QString WizCaption() const { return wizCaption_; }
  void SetWizCaption(const QString& caption);
  // Wizard assigned, its WizEnabled true, and OnGetWizEnabled does not veto.
  virtual bool WizEnabled();
  // The next (previous) page of the wizard that is a wizard page, enabled and allowed.
  TCustomForm* NextForm() const;
  TCustomForm* PriorForm() const;
  // The scripts-category caption.
  virtual QString ScriptsCaption() const { return QString::fromUtf8("Сценарии"); }

  void SetParentComponent(TComponent* parent) override;
  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject*) {}
  void WizActionExecute(TObject*) {}
  void WizNextMIClick(TObject* sender) override;
  void WizBackMIClick(TObject* sender) override;
  void WizCancelMIClick(TObject* sender) override;
  void GridKeyDown(TObject* sender, quint16& key, TShiftState shift);
  void GridKeyPress(TObject*, QChar&) {}
  // Data grids on the page take its key-down and key-press handlers.
  void BindGridKeys();
  // Every data-aware grid on the page, searched through the windowed controls.
  std::vector<TOrvCustomDBGrid*> Grids(bool recursive) const;
  // The message posted after the page shows: grids leave their editors.
  static void RegisterMessages();

  TSpeedButton* CancelSpeedBtn = nullptr;
  TSpeedButton* OkSpeedBtn = nullptr;
  TSpeedButton* BackBtn = nullptr;
  TSpeedButton* SelectBtn = nullptr;
  TCustomAction* WizBackAction = nullptr;
  TCustomAction* WizNextAction = nullptr;
  TCustomAction* WizCancelAction = nullptr;

 protected:
  void Loaded() override;

 private:
  // Runs the page's function component of that name with the page on the stack; -1 without.
  int RunStep(const QString& name);
  // The cancel command: asks, runs the step, cancels the grids' changes and closes with
  // Cancel. False when it did not close.
  bool CancelPage(bool ask);
  void UpdateCaption();
  qint64 wiz_ = 0;
  QString wizCaption_;
};

// A page with the object tree on its left; picking a node locates it in the tree module.
class TWizTreeForm : public TWizForm {
  ORV_CLASS(TWizTreeForm, TWizForm)
  explicit TWizTreeForm(TComponent* owner);
  void AfterConstruction() override;
  void DBTreeViewChange(TObject* sender, TTreeNode* node);
  TDBTreeView* DBTreeView = nullptr;
  TOrvSplitter* Splitter = nullptr;

 private:
  qint64 treeDM_ = 0;
  bool binding_ = false;
};

// A script button on a page's bottom strip; a click asks RequestText (when set) and runs the
// button's function.
class tyButton : public TY {
  ORV_CLASS(tyButton, TY)
  explicit tyButton(TComponent* owner);
  ~tyButton() override;
  void SetParentComponent(TComponent* parent) override;
  TOrvSpeedButton* Button() const;
  QString RequestText;
  QString Caption() const;
  void SetCaption(const QString& caption);
  QString Hint() const;
  void SetHint(const QString& hint);
  void ButtonClick(TObject* sender);

 private:
  qint64 button_ = 0;
};

namespace orvwiz {
// Classes for component text and scripts, and the page's message.
void RegisterWizards();
// The page loop with message 0x2B43 posted to a page after it shows.
enum : quint32 { AM_AFTERSHOW = 0x2B43 };
}  // namespace orvwiz
