/*
 * Implements two grid frames that each build their own list dataset under a frame data source and
 * tie it to a master source found by path from the script root. The master source is stored as an
 * object handle when the frame is constructed and resolved back into a source only when the list
 * is created in AfterConstruction. TParamFrame's list is also handed to the newest script root as
 * its values dataset, and its view action opens the list and then mirrors the frame view action's
 * check mark. TBasedFrame re-enables its four open commands from the current row on each scroll,
 * shows or hides its parent while opening or closing the list, and passes the row's ID and
 * PARENTID to the tree script for the window commands. The ORV_DESCRIBE blocks publish the fields,
 * the derived table property and the handlers under the names a form or script binds them by.
 */
#include "parameter_link_frames.h"

#include "controls/data_grid.h"
#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "db/user_setups.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/menus.h"
#include "script/application.h"

// Publishes the parameter frame's components and handlers by name; ParamTable has no setter and is
// not stored, since it is always derived from ParamDS.
ORV_DESCRIBE(TParamFrame) {
  c.Field("ParamDS", &TParamFrame::ParamDS);
  c.Field("ParamDA", &TParamFrame::ParamDA);
  c.Field("ParamEA", &TParamFrame::ParamEA);
  c.Field("ParamIA", &TParamFrame::ParamIA);
  c.Field("ViewParamAction", &TParamFrame::ViewParamAction);
  c.Prop("ParamTable", &TParamFrame::ParamTable, nullptr).Stored(false);
  c.Method("ViewParamActionExecute", &TParamFrame::ViewParamActionExecute);
  c.Method("ParamActionExecute", &TParamFrame::ParamActionExecute);
}

// Same publication for the links frame; BasedTable is derived from BasedDS and is not stored
// either.
ORV_DESCRIBE(TBasedFrame) {
  c.Field("BasedDS", &TBasedFrame::BasedDS);
  c.Field("ViewRefsAction", &TBasedFrame::ViewRefsAction);
  c.Field("OpenItemMi", &TBasedFrame::OpenItemMi);
  c.Field("OpenParentItemMi", &TBasedFrame::OpenParentItemMi);
  c.Field("OpenItemWinMi", &TBasedFrame::OpenItemWinMi);
  c.Field("OpenParentItemWinMi", &TBasedFrame::OpenParentItemWinMi);
  c.Prop("BasedTable", &TBasedFrame::BasedTable, nullptr).Stored(false);
  c.Method("BasedTableADOAfterScroll", &TBasedFrame::BasedTableADOAfterScroll);
  c.Method("ViewRefsActionExecute", &TBasedFrame::ViewRefsActionExecute);
  c.Method("OpenItemMiClick", &TBasedFrame::OpenItemMiClick);
  c.Method("OpenParentItemMiClick", &TBasedFrame::OpenParentItemMiClick);
  c.Method("OpenItemWinMiClick", &TBasedFrame::OpenItemWinMiClick);
  c.Method("OpenParentItemWinMiClick", &TBasedFrame::OpenParentItemWinMiClick);
  c.Method("BasedDBGridDblClick", &TBasedFrame::BasedDBGridDblClick);
}

namespace {
// A missing source is stored as 0, so the frame keeps only a number rather than a pointer that
// could outlive the source.
qint64 HandleOf(TDataSource* source) { return source != nullptr ? source->ObjectHandle() : 0; }
// The dynamic_cast yields nullptr when the object the handle names is not a TDataSource.
TDataSource* SourceOf(qint64 handle) { return dynamic_cast<TDataSource*>(TObject::FromHandle(handle)); }
}  // namespace

// ---- Parameters -------------------------------------------------------------------------

TParamFrame::TParamFrame(TComponent* owner)
    : TGridFrame(owner), master_(HandleOf(RootSourceAt(QStringLiteral("TreeDM.ObjDS")))) {}

// The base setup runs first, so the grid exists before its read-only fields are set.
void TParamFrame::AfterConstruction() {
  TGridFrame::AfterConstruction();
  if (DBGrid != nullptr) DBGrid->SetReadOnlyFields(QStringLiteral("*;VSTRING;VINTEGER;VDATE;REF_NAME"));
  SetDataSource(ParamDS);
  if (ParamDS != nullptr) {
    // The list is created under ParamDS with BASEID as its key field argument and the master
    // source resolved from master_; when that source cannot be resolved the master argument is
    // nullptr.
    TDataSet* table = orvdbutils::CreateListDataSetFor(
        ParamDS, QStringLiteral("ParamTable"), QStringLiteral("дерево_параметры"),
        QStringLiteral(":ID, NULL, :FILTER, :ORDER"), QStringLiteral("BASEID"), SourceOf(master_));
    if (table != nullptr) table->SetTag(-1);
    // The list becomes the values dataset of the last script root only when both an application
    // object and a root exist; otherwise this step is skipped.
    if (TOrvApp* app = orvlib99::FindOrvApp())
      if (TOrvRoot* root = app->GetLastRoot()) root->SetValuesDataSet(table);
  }
  // The parameter view action is enabled only in admin mode, as orvactionfr::AdminMode reports it
  // at construction.
  if (ViewParamAction != nullptr) ViewParamAction->SetEnabled(orvactionfr::AdminMode());
}

// Looks the dataset up through ParamDS on every call instead of caching it, so it always follows
// whatever dataset the source currently holds.
TDataSet* TParamFrame::ParamTable() const { return orvdbutils::DataSetOf(ParamDS); }

// The list is opened before the frame view action runs, so the grid has data when it is shown; the
// check mark is copied after Execute so ViewParamAction shows the state Execute left.
void TParamFrame::ViewParamActionExecute(TObject*) {
  if (TDataSet* table = ParamTable()) table->Open();
  SetDataSource(ParamDS);
  if (ViewFrameAction != nullptr) ViewFrameAction->Execute();
  if (ViewParamAction != nullptr && ViewFrameAction != nullptr)
    ViewParamAction->SetChecked(ViewFrameAction->Checked());
}

// ---- Links ------------------------------------------------------------------------------

TBasedFrame::TBasedFrame(TComponent* owner)
    : TGridFrame(owner), master_(HandleOf(RootSourceAt(QStringLiteral("ObjDM.ObjDS")))) {}

// The menu is reordered before the BasedDS check, so the order is set even when there is no list
// to build.
void TBasedFrame::AfterConstruction() {
  TGridFrame::AfterConstruction();
  // The link commands stand first in the menu.
  int at = 0;
  // Items are found by component name and a missing one is simply skipped, so the rest still get
  // consecutive indices: with NBased1 absent, OpenItemMi gets 0, OpenParentItemMi 1 and
  // OpenItemWinMi 2.
  for (const char* name : {"OpenItemMi", "OpenParentItemMi", "NBased1", "OpenItemWinMi",
                           "OpenParentItemWinMi", "NBased2"})
    if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QString::fromLatin1(name))))
      item->SetMenuIndex(at++);
  // Without a source no list is built and the scroll handler is never bound, so the open commands
  // keep whatever enabled state they had.
  if (BasedDS == nullptr) return;
  SetDataSource(BasedDS);
  // The list is keyed through the :BASEID parameter against the object source and, unlike the
  // parameter list, passes no key field name.
  TDataSet* table = orvdbutils::CreateListDataSetFor(
      BasedDS, QStringLiteral("BasedTable"), QStringLiteral("фп_ссылки"),
      QStringLiteral(":BASEID, null, :FILTER, :ORDER"), QString(), SourceOf(master_));
  if (table == nullptr) return;
  table->SetTag(-1);
  // Binding AfterScroll makes the open commands follow the row each time the cursor moves.
  table->AfterScroll.Bind<&TBasedFrame::BasedTableADOAfterScroll>(this);
}

TDataSet* TBasedFrame::BasedTable() const { return orvdbutils::DataSetOf(BasedDS); }

// Item commands are enabled only when the row has a TreeEnabled field that is non-null and
// non-zero; parent commands are enabled while the cursor is not past the last row. For TreeEnabled
// = 0 on a valid row only the parent commands are enabled; an empty list reports Eof, which
// disables them as well.
void TBasedFrame::BasedTableADOAfterScroll(TDataSet*) {
  TDataSet* table = BasedTable();
  if (table == nullptr) return;
  TField* tree = table->FindField(QStringLiteral("TreeEnabled"));
  const bool item = tree != nullptr && !tree->IsNull() && tree->AsInteger() != 0;
  const bool folder = !table->Eof();
  for (TMenuItem* mi : {OpenItemMi, OpenItemWinMi})
    if (mi != nullptr) mi->SetEnabled(item);
  for (TMenuItem* mi : {OpenParentItemMi, OpenParentItemWinMi})
    if (mi != nullptr) mi->SetEnabled(folder);
}

// The list is opened exactly when the parent becomes visible and closed when it is hidden, so a
// hidden frame holds no open list; with no parent the result is false, which closes the list and
// clears the check mark.
bool TBasedFrame::ToggleView() {
  TWinControl* parent = Parent();
  const bool visible = parent != nullptr && !parent->Visible();
  if (parent != nullptr) parent->SetVisible(visible);
  if (TDataSet* table = BasedTable()) table->SetActive(visible);
  if (ViewRefsAction != nullptr) ViewRefsAction->SetChecked(visible);
  return visible;
}

// The scroll handler is run by hand so the open commands match the first row as soon as the list
// opens; when the toggle closed the list they are left as they were.
void TBasedFrame::ViewRefsActionExecute(TObject*) {
  ToggleView();
  if (TDataSet* table = BasedTable(); table != nullptr && table->Active())
    BasedTableADOAfterScroll(table);
}

void TBasedFrame::OpenItemMiClick(TObject*) {
  TDataSet* table = BasedTable();
  // The enabled check makes a grid double-click, which is routed here, do nothing on a row whose
  // item commands are disabled.
  if (OpenItemMi == nullptr || !OpenItemMi->Enabled() || table == nullptr || !table->Active()) return;
  (void)table->FieldByName(QStringLiteral("ID"))->Value();
  // Toggles the view the same way ViewRefsAction does, including its check mark.
  ToggleView();
}

void TBasedFrame::OpenParentItemMiClick(TObject*) {
  TDataSet* table = BasedTable();
  // Unlike OpenItemMiClick, this handler does not test whether its menu item is enabled, only that
  // the list is open.
  if (table == nullptr || !table->Active()) return;
  (void)table->FieldByName(QStringLiteral("PARENTID"))->Value();
  ToggleView();
}

// Does nothing when no application object is found; the keys go to the tree script in a TTwoKeys
// with Key1 taking first and Key2 taking second.
void TBasedFrame::OpenInNewWindow(const Variant& second, const Variant& first) {
  TOrvApp* app = orvlib99::FindOrvApp();
  if (app == nullptr) return;
  TTwoKeys keys;
  keys.Key1 = first;
  keys.Key2 = second;
  app->RunObjScript(this, QStringLiteral(".Дерево"), QStringLiteral("дерево_элемент"), &keys);
}

void TBasedFrame::OpenItemWinMiClick(TObject*) {
  TDataSet* table = BasedTable();
  if (table == nullptr || !table->Active()) return;
  // The row's ID is the only key; the first key stays an unset Variant.
  OpenInNewWindow(table->FieldByName(QStringLiteral("ID"))->Value(), Variant());
}

void TBasedFrame::OpenParentItemWinMiClick(TObject*) {
  TDataSet* table = BasedTable();
  if (table == nullptr || !table->Active()) return;
  // The row's PARENTID is the window's key and the row's own ID is the key to select, so the
  // parent opens with this record's item picked.
  OpenInNewWindow(table->FieldByName(QStringLiteral("PARENTID"))->Value(),
                  table->FieldByName(QStringLiteral("ID"))->Value());
}
