#pragma once
// Forms with wizard and grid actions: the form-reference object (form_references.h) keeps the
// form's search, copy-record, select and full-copy actions and hears its action updates,
// insertions and removals; the panel list keeps the script panels placed on the form.
#include "controls/script_panels.h"
#include "form_references.h"
#include "root_form.h"

#include <memory>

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
  // The menu's and the grids' commands, handed to the form's references.
  virtual void WizCopyRecMIClick(TObject* sender);
  void DBGridCopyRecClick(TObject* sender) { WizCopyRecMIClick(sender); }
  void WizSearchMIClick(TObject*);
  void DBGridSearchClick(TObject* sender) { WizSearchMIClick(sender); }
  void DBGridEllipsisClick(TObject*);
  void BuildExcelActionExecute(TObject*) {}
  // The message handlers of the class (start-up).
  static void RegisterMessages();

 private:
  std::unique_ptr<TXOrvFormRefs> refs_;
  std::unique_ptr<TOrvPanelList> panels_;
};

// The deferred show of a base form.
enum : quint32 { AM_DEFERREDSHOW = 0x2B56 };
