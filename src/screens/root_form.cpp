/*
 * Implements TRootForm's published members and the orvrootf designer hooks. Every designer item of
 * the popup goes to one installable hook, with a target: nullptr for the general designer, the
 * form itself, or the control last under the mouse, which FormMouseMove tracks as a handle. Loaded
 * binds the fields and then shows the designer items only when orvcls::DesignerAllowed.
 */
#include "root_form.h"

#include "fields.h"

#include "controls/data_grid.h"
#include "core/root_environment.h"

ORV_DESCRIBE(TRootForm) {
  c.Prop("DestroyTagComponents", &TRootForm::DestroyTagComponents,
         &TRootForm::SetDestroyTagComponents)
      .Stored(false);
  c.Field("ActionList", &TRootForm::ActionList);
  c.Field("MainMenu", &TRootForm::MainMenu);
  c.Field("RootPopupMenu", &TRootForm::RootPopupMenu);
  c.Field("PopUpShowAllFields", &TRootForm::PopUpShowAllFields);
  c.Method("PopUpDesignerMIClick", &TRootForm::PopUpDesignerMIClick);
  c.Method("PopUpShowDesignerMIClick", &TRootForm::PopUpShowDesignerMIClick);
  c.Method("PopUpFormDesignerMIClick", &TRootForm::PopUpFormDesignerMIClick);
  c.Method("PopUpShowAllFieldsClick", &TRootForm::PopUpShowAllFieldsClick);
  c.Method("FormMouseMove", &TRootForm::FormMouseMove);
  c.Method("FormCreate", &TRootForm::FormCreate);
}

namespace orvrootf {
namespace {
TDesignerHook& Designer() {
  // A function-local static, so it exists on first use. While it is empty, ShowDesigner does
  // nothing.
  static TDesignerHook hook;
  return hook;
}
}  // namespace
void SetDesignerHook(TDesignerHook hook) { Designer() = std::move(hook); }
void ShowDesigner(TComponent* target, bool modal) {
  if (Designer()) Designer()(target, modal);
}
void ShowAllFields(TComponent* owner, bool all) {
  orvdbgrid::SetFormGridsVisibleFields(owner, all ? QStringLiteral("*") : QString());
}
}  // namespace orvrootf

void TRootForm::SetDestroyTagComponents(int tag) {
  // Handles are collected first and freed afterwards, because freeing changes ComponentCount and
  // the indexes the loop walks.
  std::vector<qint64> doomed;
  for (int i = 0; i < ComponentCount(); ++i)
    if (Components(i)->Tag() == tag) doomed.push_back(Components(i)->ObjectHandle());
  // A freed component may free others of the list with it: look each up again.
  for (qint64 h : doomed)
    if (auto* c = dynamic_cast<TComponent*>(TObject::FromHandle(h))) c->Free();
}

TControl* TRootForm::ControlUnderMouse() const {
  return dynamic_cast<TControl*>(TObject::FromHandle(underMouse_));
}

void TRootForm::PopUpDesignerMIClick(TObject*) { orvrootf::ShowDesigner(nullptr, true); }

void TRootForm::PopUpShowDesignerMIClick(TObject*) {
  TControl* c = ControlUnderMouse();
  // With no control tracked under the mouse, the form itself is the target.
  orvrootf::ShowDesigner(c != nullptr ? static_cast<TComponent*>(c) : this, false);
}

void TRootForm::PopUpFormDesignerMIClick(TObject*) { orvrootf::ShowDesigner(this, true); }

void TRootForm::PopUpShowAllFieldsClick(TObject* sender) {
  // From the menu, sender is the item; from anywhere else, PopUpShowAllFields stands in. The grids
  // switch to the opposite of the current check mark, and the check mark follows.
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr) item = PopUpShowAllFields;
  if (item == nullptr) return;
  orvrootf::ShowAllFields(this, !item->Checked());
  item->SetChecked(!item->Checked());
}

void TRootForm::FormMouseMove(TObject* sender, TShiftState, int, int) {
  auto* c = dynamic_cast<TControl*>(sender);
  // A sender that is not a control stores 0, which clears the tracking.
  underMouse_ = c != nullptr ? c->ObjectHandle() : 0;
}

void TRootForm::Loaded() {
  TForm::Loaded();
  screens::BindFields(this);
  ShowDesignerItems();
}

void TRootForm::ShowDesignerItems() {
  // The run-time designer is the designers' own: other users' menus do not offer it.
  for (const char* name : {"PopUpDesignerMI", "PopUpShowDesignerMI", "PopUpFormDesignerMI"})
    if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QLatin1String(name))))
      item->SetVisible(orvcls::DesignerAllowed);
}
