/*
 * Implements a card frame and a tree frame that scripts place on client forms, both bound to data
 * sources found by path from the script root. The card's grid takes a caption from its master
 * dataset after construction, gets the default object source on load when none was streamed in,
 * and routes its popup menu and jump commands to static helpers of TGridFrame. The tree frame
 * binds its tree view to four tree-module sources while suppressing the change events this causes.
 * On the first user selection it learns the tree module from the owner of the tree view's data
 * source and keeps only its handle, which is cleared when the module is freed; each later
 * selection moves the module to the node's id.
 */
#include "record_tree_frames.h"

#include "controls/db_tree_nodes.h"
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "core/toolbox.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "grid_frame.h"
#include "tree_data.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/menus.h"
#include "script/application.h"

ORV_DESCRIBE(TRecGridFrame) {
  c.Field("DBGrid", &TRecGridFrame::DBGrid);
  c.Field("GridPopupMenu", &TRecGridFrame::GridPopupMenu);
  c.Field("GoSetupMI", &TRecGridFrame::GoSetupMI);
  c.Field("GoScriptMI", &TRecGridFrame::GoScriptMI);
  c.Method("GridPopupMenuPopup", &TRecGridFrame::GridPopupMenuPopup);
  c.Method("GoSetupMIClick", &TRecGridFrame::GoSetupMIClick);
  c.Method("GoScriptMIClick", &TRecGridFrame::GoScriptMIClick);
}

ORV_DESCRIBE(TTreeFrame) {
  c.Field("DBTreeView", &TTreeFrame::DBTreeView);
  c.Method("DBTreeViewChange", &TTreeFrame::DBTreeViewChange);
  c.Method("DBTreeViewCustomDrawItem", &TTreeFrame::DBTreeViewCustomDrawItem);
}

// ---- Record card ------------------------------------------------------------------------

void TRecGridFrame::AfterConstruction() {
  TDBGroupBoxFrame::AfterConstruction();
  // A negative grid Tag opts out of the caption lookup, as does a grid without a dataset or a
  // dataset without a master source.
  if (DBGrid == nullptr || DBGrid->Tag() < 0) return;
  TDataSet* ds = DBGrid->DataSet();
  TDataSet* master = ds != nullptr ? orvdbutils::DataSetOf(orvdbintf::GetMasterDataSource(ds))
                                   : nullptr;
  if (master == nullptr) return;
  // The caption is copied only when the master has a non-null CAPTION field, and it is set through
  // the property by name rather than through a typed setter.
  TField* caption = master->FindField(QStringLiteral("CAPTION"));
  if (caption != nullptr && !caption->IsNull())
    orvsys::SetStrPropByName(QStringLiteral("Caption"), DBGrid, caption->AsString());
}

void TRecGridFrame::Loaded() {
  TDBGroupBoxFrame::Loaded();
  // Only a grid still without a source gets the default object source, so a source given in the
  // form resource is kept; Loaded runs once the streamed properties are in place.
  if (DBGrid != nullptr && DBGrid->GetDataSource() == nullptr)
    if (TDataSource* source = RootSourceAt(QStringLiteral("ObjDM.ObjDS"))) DBGrid->SetDataSource(source);
}

void TRecGridFrame::GridPopupMenuPopup(TObject*) {
  // The menu items are prepared against the grid's current dataset each time the menu pops up, so
  // they reflect the record shown at that moment.
  TGridFrame::PrepareGoItems(this, DBGrid != nullptr ? DBGrid->DataSet() : nullptr, GoSetupMI,
                             GoScriptMI);
}
void TRecGridFrame::GoSetupMIClick(TObject*) {
  TGridFrame::GoToSetup(DBGrid != nullptr ? DBGrid->DataSet() : nullptr);
}
void TRecGridFrame::GoScriptMIClick(TObject*) { TGridFrame::GoToScript(this); }

// ---- Tree -------------------------------------------------------------------------------

void TTreeFrame::AfterConstruction() {
  // The flag below is raised for the four source assignments and the TDone guard lowers it on any
  // return, including when a setter throws, so DBTreeViewChange ignores the selections they cause.
  TDBGroupBoxFrame::AfterConstruction();
  if (DBTreeView == nullptr) return;
  // The tree module belongs to a script root, not to the frame: its lists are bound here.
  // The first selection the tree makes while it loads is its own, not the user's.
  binding_ = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{binding_};
  DBTreeView->SetDataSetSource(RootSourceAt(QStringLiteral("TreeDM.PathDS")));
  DBTreeView->SetNodeDataSource(RootSourceAt(QStringLiteral("TreeDM.NodesDS")));
  DBTreeView->SetRootSource(RootSourceAt(QStringLiteral("TreeDM.RootDS")));
  DBTreeView->SetDataSource(RootSourceAt(QStringLiteral("TreeDM.ObjDS")));
}

// Resolves the stored handle on each call; the dynamic_cast gives nullptr when the handle does not
// name a TTreeDM.
TTreeDM* TTreeFrame::TreeDM() const { return dynamic_cast<TTreeDM*>(TObject::FromHandle(treeDM_)); }

// The module registered for this call in DBTreeViewChange through FreeNotification; dropping its
// handle on removal lets the next selection look the module up again.
void TTreeFrame::Notification(TComponent* component, TOperation operation) {
  TDBGroupBoxFrame::Notification(component, operation);
  if (operation == opRemove && component != nullptr && component->ObjectHandle() == treeDM_)
    treeDM_ = 0;
}

// The module is found lazily: on the first real selection it is taken as the owner of the tree
// view's data source, and if that owner is not a TTreeDM the selection moves nothing.
void TTreeFrame::DBTreeViewChange(TObject*, TTreeNode* node) {
  if (binding_) return;
  if (TreeDM() == nullptr) {
    TDataSource* source = DBTreeView != nullptr ? DBTreeView->DataSource() : nullptr;
    auto* dm = source != nullptr ? dynamic_cast<TTreeDM*>(source->Owner()) : nullptr;
    if (dm == nullptr) return;
    treeDM_ = dm->ObjectHandle();
    dm->FreeNotification(this);
  }
  // Each later selection locates the module at the selected node's id.
  if (node != nullptr) TreeDM()->LocateId(GetTreeNodeId(node), false);
}

// Applies the tree view's own text style to each item; defaultDraw is left as the caller set it.
void TTreeFrame::DBTreeViewCustomDrawItem(TObject*, TTreeNode* node, TCustomDrawState, bool&) {
  if (DBTreeView != nullptr) DBTreeView->ApplyItemTextStyle(node);
}
