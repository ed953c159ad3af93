#pragma once
// The data modules of the screens: TOrvDataModule joins the script root that made it and
// shares the status line; TActionDM offers its action list to the hosting browser frame's
// tool menu and bar and runs object scripts addressed to it through its runner components.
#include "core/root_environment.h"
#include "platform/classes/actions.h"
#include "platform/ui/forms.h"

#include <vector>

// The action bar of a browser frame: places one offered action; made collects the menu
// items and tool buttons it creates.
class IXOrvActionBar : public IInterface {
 public:
  ORV_INTERFACE_ID(IXOrvActionBar, "{5B0C3E7A-8F21-4D6B-9A4E-2C7D1F0B6E31}")
  virtual void AddAction(TCustomAction* action, std::vector<TComponent*>& made) = 0;
};

// The action lists of a form (the main window keeps those of its modules and frames).
class IXOrvActionLists : public IInterface {
 public:
  ORV_INTERFACE_ID(IXOrvActionLists, "{F8A9D623-CFDE-4292-8303-5C58FE3E274E}")
  virtual int AddActionList(TCustomActionList* list) = 0;
  virtual void RemoveActionList(TCustomActionList* list) = 0;
};

// The selection handler of a form: told which grid or tree took the focus, asked to pick a
// value for the grid's current cell, to search the grid's list and to copy its record.
class IXOrvSelection : public IInterface {
 public:
  ORV_INTERFACE_ID(IXOrvSelection, "{0D6F3A52-7E4B-4C19-9B8E-5A2C6D1E7F43}")
  virtual void SelectionChanged(TObject* sender) = 0;
  virtual void ExecuteSelect() = 0;
  virtual void SearchClick() = 0;
  virtual void CopyRecClick() = 0;
};

// The action references of a module or frame: the form among its owners (whose action lists
// hear of the owner's lists), the action bar and the client form among its owners, and what
// the bar made for the owner's actions (freed with the references); a frame's also find the
// form's selection handler. Every host is held by handle: one that goes is simply not found.
class TXOrvRefs {
 public:
  ~TXOrvRefs();
  void SetOwner(TComponent* owner);
  // Offers the list's actions to the action bar, and the list to the form's action lists.
  void RegisterActionLists(TCustomActionList* list);
  void UnregisterActionLists(TCustomActionList* list);
  // An action list put into or taken from the owner.
  void Notification(TComponent* component, TOperation operation);
  TCustomForm* Form() const;
  IXOrvActionLists* ActionLists() const;
  IXOrvActionBar* ActionBar() const;
  IXOrvClientForm* ClientForm() const;
  // The first owner's selection handler, nullptr when none offers one.
  IXOrvSelection* Selection() const;
  int CreatedCount() const { return int(created_.size()); }

 private:
  TComponent* owner_ = nullptr;
  qint64 form_ = 0;
  qint64 bar_ = 0;
  qint64 client_ = 0;
  qint64 selection_ = 0;
  std::vector<qint64> created_;  // handles: the host may free them first
};

namespace orvlib {
class TFormVar;
}  // namespace orvlib

namespace orvdm {
// The one status line that modules, frames and forms share (" " until one sets it).
QString StatusText();
void SetStatusText(const QString& text);

// The dialogs that pick a value for the forms' select and search actions, registered by the
// units that provide them (class and form variable); nullptr while none is.
enum class TPickerKind { Calculator, Calendar, Search };
void RegisterPicker(TPickerKind kind, TClass formClass, orvlib::TFormVar* var);
TClass PickerClass(TPickerKind kind);
orvlib::TFormVar* PickerVar(TPickerKind kind);
}  // namespace orvdm

class TOrvDataModule : public TDataModule {
  ORV_CLASS(TOrvDataModule, TDataModule)
  explicit TOrvDataModule(TComponent* owner);
  ~TOrvDataModule() override;
  void AfterConstruction() override;

  QString StatusText() const;
  void SetStatusText(const QString& text);
};

class TActionDM : public TOrvDataModule, public IrRunner {
  ORV_CLASS(TActionDM, TOrvDataModule)
  explicit TActionDM(TComponent* owner);
  ~TActionDM() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Loaded() override;
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }

  // Asks each component that runs object scripts, in creation order, until one answers.
  Variant RunObjScript(TObject* sender, const QString& scriptChain, const QString& listChain,
                       TObject* value) override;
  void Notification(TComponent* component, TOperation operation) override;
  TXOrvRefs* Refs() { return &refs_; }

  TActionList* ActionList = nullptr;

 private:
  TXOrvRefs refs_;
};
