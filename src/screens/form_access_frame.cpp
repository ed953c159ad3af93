/*
 * Shows the access settings of a form's object in an embedded frame. It keeps the users and
 * operations lists closed while the frame is hidden, and opens or closes them with it. It grants
 * or denies a right from a click or a space key in the operations grid. It keeps the frame's
 * actions enabled only while there are operations to set. The operations grid's data source
 * decides which module the users grid can be swapped to.
 */
#include "form_access_frame.h"

#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "controls/collapsible_splitter.h"
#include "db/dataset_routines.h"
#include "access_form.h"
#include "main_data.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/ui/extctrls.h"

ORV_DESCRIBE(TCompAccessFrame) {
  c.Field("UserDBGrid", &TCompAccessFrame::UserDBGrid);
  c.Field("OperSplitter", &TCompAccessFrame::OperSplitter);
  c.Field("OperPanel", &TCompAccessFrame::OperPanel);
  c.Field("OperGroupBox", &TCompAccessFrame::OperGroupBox);
  c.Field("OperDBGrid", &TCompAccessFrame::OperDBGrid);
  c.Field("ViewAccessAction", &TCompAccessFrame::ViewAccessAction);
  c.Field("OneOperViewAction", &TCompAccessFrame::OneOperViewAction);
  c.Method("SetAccessEnabled", &TCompAccessFrame::SetAccessEnabled);
  c.Method("ViewAccessActionExecute", &TCompAccessFrame::ViewAccessActionExecute);
  c.Method("OneOperViewActionExecute", &TCompAccessFrame::OneOperViewActionExecute);
  c.Method("OperDBGridCellClick", &TCompAccessFrame::OperDBGridCellClick);
  c.Method("OperDBGridKeyPress", &TCompAccessFrame::OperDBGridKeyPress);
}

// The cell click is bound here, not by name, and the enabling check is hooked to the opening of
// the operations. Both lists are closed, so nothing is read until ViewAccessActionExecute shows
// the frame.
void TCompAccessFrame::AfterConstruction() {
  TGroupBoxFrame::AfterConstruction();
  if (OperDBGrid != nullptr) OperDBGrid->OnCellClick.Bind<&TCompAccessFrame::OperDBGridCellClick>(this);
  if (TDataSet* opers = Operations()) {
    opers->AfterOpen.Bind<&TCompAccessFrame::SetAccessEnabled>(this);
    opers->Close();
  }
  if (TDataSet* users = Users()) users->Close();
}

TDataSet* TCompAccessFrame::Users() const {
  return UserDBGrid != nullptr ? UserDBGrid->DataSet() : nullptr;
}

TDataSet* TCompAccessFrame::Operations() const {
  return OperDBGrid != nullptr ? OperDBGrid->DataSet() : nullptr;
}

TComponent* TCompAccessFrame::ModuleComponent(const QString& name) const {
  TDataSource* source = OperDBGrid != nullptr ? OperDBGrid->GetDataSource() : nullptr;
  TComponent* module = source != nullptr ? source->Owner() : nullptr;
  return module != nullptr ? module->FindComponent(name) : nullptr;
}

// An operations list that is not active yet still counts as enabled, so the actions stay usable
// before the first open. Only an open, empty list disables them. "Операция" is visible only while
// the view is checked, and it is enabled only when the module actually has a OneOperDS.
void TCompAccessFrame::SetAccessEnabled(TDataSet*) {
  if (ViewAccessAction == nullptr) return;
  TDataSet* opers = Operations();
  const bool enabled = opers != nullptr && (!opers->Active() || !opers->IsEmpty());
  ViewAccessAction->SetEnabled(enabled);
  if (TMainDM* main = orvmdm::MainDM(); main != nullptr && main->AccessFormAction != nullptr)
    main->AccessFormAction->SetEnabled(enabled);
  if (OneOperViewAction == nullptr) return;
  OneOperViewAction->SetVisible(enabled && ViewAccessAction->Checked());
  OneOperViewAction->SetEnabled(enabled && ModuleComponent(QStringLiteral("OneOperDS")) != nullptr);
}

// The frame's parent is what is shown or hidden. Users open before operations because the
// operations follow the chosen user, and closing runs in the reverse order. The checked state and
// the "Операция" visibility are then set from the resulting visibility, not from the previous
// state.
void TCompAccessFrame::ViewAccessActionExecute(TObject*) {
  TControl* parent = Parent();
  if (parent == nullptr) return;
  parent->SetVisible(!parent->Visible());
  const bool shown = parent->Visible();
  if (shown) {
    for (TDataSet* ds : {Users(), Operations()})
      if (ds != nullptr) ds->Open();
  } else {
    for (TDataSet* ds : {Operations(), Users()})
      if (ds != nullptr) ds->Close();
  }
  if (ViewAccessAction != nullptr) ViewAccessAction->SetChecked(shown);
  if (OneOperViewAction != nullptr) OneOperViewAction->SetVisible(shown);
}

// Checked means the grid currently shows one operation's sources, so execution switches back to
// the users, and unchecked switches the other way. The users grid, the group box caption and its
// data source all move together. The new source's dataset is opened, because it may never have
// been opened before.
void TCompAccessFrame::OneOperViewActionExecute(TObject*) {
  if (OneOperViewAction == nullptr || UserDBGrid == nullptr) return;
  const bool users = OneOperViewAction->Checked();
  auto* source = dynamic_cast<TDataSource*>(
      ModuleComponent(users ? QStringLiteral("UserDS") : QStringLiteral("OneOperDS")));
  UserDBGrid->SetDataSource(source);
  if (GroupBox != nullptr) {
    GroupBox->SetText(users ? QStringLiteral("Пользователи") : QStringLiteral("Типы и группы"));
    GroupBox->SetDataSource(source);
  }
  if (TDataSet* ds = orvdbutils::DataSetOf(source)) ds->Open();
  OneOperViewAction->SetChecked(!users);
}

// Only columns of the data-aware grid toggle a right. Passing std::nullopt leaves
// orvaccessf::ToggleRight to choose the new value for that column's field.
void TCompAccessFrame::OperDBGridCellClick(TObject* column) {
  if (auto* c = dynamic_cast<TOrvDBVector*>(column))
    orvaccessf::ToggleRight(c->DataSet(), c->FieldName(), std::nullopt);
}

// The key is cleared after toggling so the grid does not also treat the space as typed input.
void TCompAccessFrame::OperDBGridKeyPress(TObject*, QChar& key) {
  if (key != QLatin1Char(' ') || OperDBGrid == nullptr) return;
  OperDBGridCellClick(OperDBGrid->GetSelectedColumn());
  key = QChar();
}
