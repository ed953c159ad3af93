#pragma once
// The base of every form of the program: its action list, main menu and the designer popup
// ("Дизайнер ...", "Все поля"), the control last under the mouse, and DestroyTagComponents,
// which scripts write to free the form's components of one tag.
#include "platform/classes/actions.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

class TRootForm : public TForm {
  ORV_CLASS(TRootForm, TForm)
  explicit TRootForm(TComponent* owner) : TForm(owner) {}

  // Reads 0; writing N frees every component the form owns whose Tag is N.
  int DestroyTagComponents() const { return 0; }
  void SetDestroyTagComponents(int tag);

  TControl* ControlUnderMouse() const;
  // The designer's items of the popup shown to designers only (set at load and at login).
  void ShowDesignerItems();

  void PopUpDesignerMIClick(TObject* sender);
  void PopUpShowDesignerMIClick(TObject* sender);
  void PopUpFormDesignerMIClick(TObject* sender);
  void PopUpShowAllFieldsClick(TObject* sender);
  void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void FormCreate(TObject*) {}
  void Loaded() override;

  TActionList* ActionList = nullptr;
  TMainMenu* MainMenu = nullptr;
  TPopupMenu* RootPopupMenu = nullptr;
  TMenuItem* PopUpShowAllFields = nullptr;

 private:
  qint64 underMouse_ = 0;
};

namespace orvrootf {
// The run-time designer; nothing happens until a designer is installed (tests count calls).
using TDesignerHook = std::function<void(TComponent* target, bool modal)>;
void SetDesignerHook(TDesignerHook hook);
void ShowDesigner(TComponent* target, bool modal);
// All fields ("*") or the grids' own ones ("") in every data grid the component owns.
void ShowAllFields(TComponent* owner, bool all);
}  // namespace orvrootf
