#pragma once
// Forms with wizard and grid actions: the form-reference object keeps the form's search,
// copy-record, select and full-copy actions and hears its action updates and removals; the
// panel list keeps the script panels placed on the form.
#include "controls/orvpanels.h"
#include "orvdm.h"
#include "orvrootf.h"

#include <memory>

// The form-reference object of a base form. SetForm finds "SearchAction", "CopyRecAction"
// and "SelectAction" (each must be an action: a form without them is a broken resource) and
// "CopyContAction" (optional).
//
// It is the form's selection handler: it follows the grid that took the focus last (Grid),
// and runs the form's select, search and copy-record actions for the frames' grids. The
// pickers that give the select action a handler per field kind are not built: without one
// the action stays disabled.
class TXOrvFormRefs : public TComponent, public IXOrvSelection {
  ORV_CLASS(TXOrvFormRefs, TComponent)
  explicit TXOrvFormRefs(TComponent* owner) : TComponent(owner) {}
  void SetForm(TComponent* form);
  // 0 search, 1 copy record, 2 select, 3 full copy; nullptr when missing.
  TBasicAction* Action(int index) const;
  void Notification(TComponent* component, TOperation operation) override;
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }
  // The form's idle update and deferred show (the grids hook their actions here).
  void UpdateActions() { ++Updates; }
  int Updates = 0;

  void SelectionChanged(TObject* sender) override;
  void ExecuteSelect() override { Execute(2); }
  void SearchClick() override { Execute(0); }
  void CopyRecClick() override { Execute(1); }
  TComponent* Grid() const;

 private:
  void Execute(int index);
  TBasicAction* actions_[4] = {};
  qint64 grid_ = 0;
};

class TBaseForm : public TRootForm {
  ORV_CLASS(TBaseForm, TRootForm)
  explicit TBaseForm(TComponent* owner);
  ~TBaseForm() override;
  void AfterConstruction() override;

  TXOrvFormRefs* FormRefs() const { return refs_.get(); }
  // The form answers for its references as the selection handler of its frames.
  IInterface* QueryInterface(const TGUID& iid) override;
  IOrvPanelList* PanelList() const { return panels_.get(); }

  void UpdateActions() override;
  void Notification(TComponent* component, TOperation operation) override;
  void FormShow(TObject* sender);

  virtual void WizBackMIClick(TObject*) {}
  virtual void WizNextMIClick(TObject*) {}
  virtual void WizCancelMIClick(TObject*) {}
  virtual void WizSelectedFieldMIClick(TObject*) {}
  void BuildExcelActionExecute(TObject*) {}
  // The message handlers of the class (start-up).
  static void RegisterMessages();

 private:
  std::unique_ptr<TXOrvFormRefs> refs_;
  std::unique_ptr<TOrvPanelList> panels_;
};

// The deferred show of a base form.
enum : quint32 { AM_DEFERREDSHOW = 0x2B56 };
