// Editing the object tree by right-drag, its drop menu, and re-creating the tree.
#include "controls/db_tree_view.h"
#include "core/admin_mode.h"
#include "core/model_containers.h"
#include "core/root_environment.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "main_window_browser.h"
#include "tree_browser_frame.h"
#include "main_window_login.h"
#include "core/setup_panel_operations.h"
#include "tree_data.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "script/application.h"

#include <memory>

namespace {

TDBTreeView* TreeOf(TTreeNode* node) {
  // Climbs two owner levels from the node to the tree view; yields null for a null node or when
  // that owner is not a TDBTreeView.
  return node != nullptr ? dynamic_cast<TDBTreeView*>(node->Owner()->Owner()) : nullptr;
}

TDataSet* FollowedDataSet(TDBTreeView* tree) {
  // The dataset behind the tree's DataSource, whose current row the edits below change.
  return tree != nullptr ? orvdbutils::DataSetOf(tree->DataSource()) : nullptr;
}

void SetAndPost(TDataSet* ds, std::initializer_list<std::pair<const char*, Variant>> values,
                bool insert) {
  if (ds == nullptr) return;
  insert ? ds->Insert() : ds->Edit();
  for (const auto& [name, value] : values)
    orvdbintf::FieldByName(ds, QString::fromUtf8(name))->SetValue(value);
  ds->Post();
}

// A statement on the installation's own connection.
std::unique_ptr<TDataSet, void (*)(TDataSet*)> OrvQuery(TComponent* owner, const QString& sql) {
  // The deleter frees the dataset when the pointer is reset or leaves scope, and tolerates a null
  // result from CreateOrvQuery.
  return std::unique_ptr<TDataSet, void (*)(TDataSet*)>(orvdbutils::CreateOrvQuery(owner, sql),
                                                         [](TDataSet* d) { if (d) d->Free(); });
}

}  // namespace

bool TCustomBrowFrame::MayMove(TTreeNode* drag, TTreeNode* drop) {
  // A null end, or a node dropped on itself, is never a move.
  if (drag == nullptr || drop == nullptr || drag == drop) return false;
  // A node dropped below itself would take its subtree out of the tree.
  const Variant dragId = GetTreeNodeId(drag);
  // Walks from the drop node up to the root. Meeting the dragged node, or any node with the same
  // id, refuses the move. Example: dragging A onto A/B/C reaches A on the third step and returns
  // false.
  for (TTreeNode* n = drop; n != nullptr; n = n->Parent())
    if (n == drag || (!dragId.IsEmpty() && GetTreeNodeId(n) == dragId)) return false;
  return true;
}

void TCustomBrowFrame::SetDragDrop(TTreeNode* drag, TTreeNode* drop) {
  // Handles rather than pointers, so a node freed meanwhile comes back null from NodeOf; dropFlag_
  // marks that both ends are known.
  dragNode_ = drag != nullptr ? drag->ObjectHandle() : 0;
  dropNode_ = drop != nullptr ? drop->ObjectHandle() : 0;
  dropFlag_ = drag != nullptr && drop != nullptr;
}

void TCustomBrowFrame::DBTreeViewMouseMove(TObject* sender, TShiftState shift, int, int) {
  auto* tree = dynamic_cast<TDBTreeView*>(sender);
  // A drag starts only in admin mode, with the right button held and no drag under way; the
  // dragged node is the tree's popup node.
  if (tree == nullptr || !orvcls::AdminMode || !shift.Contains(ssRight) || dragFlag_) return;
  TTreeNode* node = tree->PopupNode();
  dragNode_ = node != nullptr ? node->ObjectHandle() : 0;
  tree->SetHighlightNode(node);
  // With no node under the pointer, the highlight is cleared and no drag begins.
  if (node == nullptr) return;
  tree->BeginDrag(true);
  dragFlag_ = true;
}

void TCustomBrowFrame::DBTreeViewDragOver(TObject* sender, TObject* source, int x, int y, int,
                                          bool& accept) {
  auto* tree = dynamic_cast<TDBTreeView*>(sender);
  accept = false;
  if (tree == nullptr || dynamic_cast<TDBTreeView*>(source) == nullptr) return;
  TTreeNode* drop = tree->GetNodeAt(x, y);
  // The drop handle is taken at every move, so it always names the last node hovered. Only drags
  // coming from a tree view onto a different node are accepted.
  dropNode_ = drop != nullptr ? drop->ObjectHandle() : 0;
  TTreeNode* drag = NodeOf(dragNode_);
  accept = drag != nullptr && drop != nullptr && drag != drop;
  if (accept) tree->SetDropTargetNode(drop);
}

void TCustomBrowFrame::DBTreeViewDragDrop(TObject* sender, TObject*, int x, int y) {
  auto* tree = dynamic_cast<TDBTreeView*>(sender);
  if (tree == nullptr) return;
  tree->SetHighlightNode(nullptr);
  tree->Repaint();
  TTreeNode* drop = tree->GetNodeAt(x, y);
  dropNode_ = drop != nullptr ? drop->ObjectHandle() : 0;
  dropFlag_ = true;
  TTreeNode* drag = NodeOf(dragNode_);
  // The menu opens at the drop point, in screen coordinates, only for two distinct live nodes; its
  // items then read dragNode_ and dropNode_.
  if (drag != nullptr && drop != nullptr && drag != drop && TreeDragDropMenu != nullptr) {
    const TPoint at = tree->ClientToScreen(TPoint{x, y});
    TreeDragDropMenu->Popup(at.X, at.Y);
  }
  // Cleared so the next right-drag can start.
  dragFlag_ = false;
}

void TCustomBrowFrame::DBTreeViewEndDrag(TObject* sender, TObject*, int, int) {
  if (auto* tree = dynamic_cast<TDBTreeView*>(sender)) {
    tree->SetHighlightNode(nullptr);
    tree->Repaint();
  }
  // End-drag also comes for a cancelled drag, so the flag is cleared here too.
  dragFlag_ = false;
}

void TCustomBrowFrame::TreeDragDropMenuPopup(TObject*) {
  const bool admin = orvcls::AdminMode;
  TTreeNode* drag = NodeOf(dragNode_);
  TTreeNode* drop = NodeOf(dropNode_);
  if (TMenuItem* move = MenuItem("TreeMoveMI")) {
    // Move also needs a fresh drop and a MayMove check. dropFlag_ is cleared below, so a menu
    // opened again without a new drop has both items disabled.
    move->SetEnabled(dropFlag_ && MayMove(drag, drop));
    move->SetVisible(admin);
  }
  if (TMenuItem* link = MenuItem("TreeLinkMI")) {
    link->SetEnabled(dropFlag_);
    link->SetVisible(admin);
  }
  TTreeNode* popup = DBTreeView != nullptr ? DBTreeView->PopupNode() : nullptr;
  // The node the menu was opened on, later used by the go-to items and OpenNewWinMIClick.
  menuNode_ = popup != nullptr ? popup->ObjectHandle() : 0;
  if (TMenuItem* del = MenuItem("DelStartMenuMI")) del->SetEnabled(false);
  dropFlag_ = false;
  if (DBTreeView != nullptr) DBTreeView->SetDropTargetNode(nullptr);
  // The project items are the setup panel's to prepare; without one they are hidden.
  TMenuItem* tree = MenuItem("TreeToProjectMI");
  TMenuItem* node = MenuItem("NodeToProjectMI");
  TMenuItem* exclude = MenuItem("DelFromProjectMI");
  TMainForm* main = orvmainf::MainForm();
  auto* ops = main != nullptr && main->HasSetupPanel()
                  ? dynamic_cast<SetupPanelOps*>(main->GetSetupPanel())
                  : nullptr;
  if (ops != nullptr) {
    TTreeNode* selected = DBTreeView != nullptr ? DBTreeView->Selected() : nullptr;
    const Variant id = selected != nullptr ? GetTreeNodeId(selected) : Variant();
    // A missing, null or array id becomes 0 before it goes to the setup panel.
    const int itemId = id.IsEmpty() || id.IsNull() || id.IsArray() ? 0 : id.ToInt();
    ops->PrepareProjectItems(tree, exclude, itemId, true);
    ops->PrepareProjectItems(node, exclude, itemId, false);
  }
  for (TMenuItem* item : {tree, node, exclude})
    if (item != nullptr) item->SetVisible(ops != nullptr);
}

void TCustomBrowFrame::RefreshNode(TDBTreeView* tree, const Variant& id) {
  // Skips empty or null ids, such as a former parent that was never read.
  if (tree != nullptr && !id.IsEmpty() && !id.IsNull()) tree->RefreshItem(id, false);
}

void TCustomBrowFrame::TreeMoveMIClick(TObject*) {
  TTreeNode* drag = NodeOf(dragNode_);
  TTreeNode* drop = NodeOf(dropNode_);
  // Bails out early on null nodes as well.
  if (!MayMove(drag, drop)) return;  // refused: the subtree would leave the tree
  TDBTreeView* dragTree = TreeOf(drag);
  TDBTreeView* dropTree = TreeOf(drop);
  const Variant dropId = GetTreeNodeId(drop);
  Variant formerParent;
  // When the dragged node is the tree's current row, its PARENTID is rewritten through the
  // followed dataset. A dataset without PARENTID, or a drop onto the present parent, stops here.
  if (dragTree != nullptr && dragTree->Selected() == drag) {
    TDataSet* ds = FollowedDataSet(dragTree);
    TField* parent = orvdbintf::FindField(ds, QStringLiteral("PARENTID"));
    if (parent == nullptr || parent->Value() == dropId) return;
    formerParent = parent->Value();
    SetAndPost(ds, {{"PARENTID", dropId}}, false);
  } else {
    // Otherwise a stored procedure moves the item by the two ids.
    const QString sql = orvdbutils::ExecTranText(
        QStringLiteral("EXEC SP_MOVETREEITEM :DRAG, :DROP"), orvcls::DBKind);
    // The query is rebuilt on every move, the previous one freed first; the frame owns it.
    if (TreeMoveItem != nullptr) TreeMoveItem->Free();
    TreeMoveItem = orvdbutils::CreateQuery(this);
    if (TreeMoveItem == nullptr) return;
    TreeMoveItem->SetName(QStringLiteral("TreeMoveItem"));
    orvdbutils::SetListID(TreeMoveItem, QStringLiteral("ORV"));
    orvdbutils::SetSQL(TreeMoveItem, sql);
    orvdbutils::SetParamValueByName(TreeMoveItem, QStringLiteral("DRAG"), GetTreeNodeId(drag));
    orvdbutils::SetParamValueByName(TreeMoveItem, QStringLiteral("DROP"), dropId);
    {
      // The transaction wrapper is scoped to this block, so it ends before the tree is touched
      // below.
      auto trn = orvdbintf::AutoSaveTransaction(TreeMoveItem);
      orvdbutils::ExecTranSQL(TreeMoveItem);
    }
  }
  // Within one tree, the node moves in place as the drop's last child. Across trees, both parents
  // are reloaded; the former parent is known only on the dataset path.
  if (dragTree != nullptr && dragTree == dropTree) {
    drag->MoveTo(drop, naAddChild);
  } else {
    RefreshNode(dragTree, formerParent);
    RefreshNode(dropTree, dropId);
  }
}

void TCustomBrowFrame::TreeLinkMIClick(TObject*) {
  TTreeNode* drag = NodeOf(dragNode_);
  TTreeNode* drop = NodeOf(dropNode_);
  if (drag == nullptr || drop == nullptr) return;
  TDBTreeView* dropTree = TreeOf(drop);
  const Variant dropId = GetTreeNodeId(drop);
  // A new row linking the dragged item under the drop node, added to the dataset the drop tree
  // follows; the drop node is then reloaded to show it.
  SetAndPost(FollowedDataSet(dropTree), {{"BASEID", GetTreeNodeId(drag)}, {"PARENTID", dropId}},
             true);
  RefreshNode(dropTree, dropId);
}

void TCustomBrowFrame::TreeTypeMIClick(TObject*) {
  // The current row takes the drop node's id as its type; TreeBaseMIClick does the same for its
  // base.
  if (TTreeNode* drop = NodeOf(dropNode_))
    SetAndPost(FollowedDataSet(DBTreeView), {{"TYPEID", GetTreeNodeId(drop)}}, false);
}

void TCustomBrowFrame::TreeBaseMIClick(TObject*) {
  if (TTreeNode* drop = NodeOf(dropNode_))
    SetAndPost(FollowedDataSet(DBTreeView), {{"BASEID", GetTreeNodeId(drop)}}, false);
}

void TCustomBrowFrame::TreeCreateMIClick(TObject*) {
  TTreeNode* drag = NodeOf(dragNode_);
  TTreeNode* drop = NodeOf(dropNode_);
  if (drag == nullptr || drop == nullptr) return;
  TDataSet* ds = FollowedDataSet(DBTreeView);
  // Inserts a row typed by the dragged node under the drop node, then reloads the parent read back
  // from the posted row.
  SetAndPost(ds, {{"TYPEID", GetTreeNodeId(drag)}, {"PARENTID", GetTreeNodeId(drop)}}, true);
  if (TField* parent = orvdbintf::FindField(ds, QStringLiteral("PARENTID")))
    RefreshNode(DBTreeView, parent->Value());
}

void TCustomBrowFrame::OpenNewWinMIClick(TObject*) {
  // Runs an object script with the node the menu was opened on as its argument.
  if (TOrvApp* app = orvlib99::FindOrvApp())
    app->RunObjScript(this, QStringLiteral(".Дерево"), QStringLiteral("дерево_элемент"),
                      NodeOf(menuNode_));
}

void TCustomBrowFrame::GoTo(bool document, bool newWindow) {
  TTreeNode* node = NodeOf(menuNode_);
  if (node == nullptr) return;
  TObject* target = this;
  // In a new window, the target is the last root's newest form, or else the newest client window
  // if the count grew; with neither, nothing is sent.
  if (newWindow) {
    TCustomBrowForm* host = Host();
    if (host == nullptr) return;
    const int before = host->ClientWindowCount();
    host->NewWinActionExecute(this);
    TOrvApp* app = orvlib99::FindOrvApp();
    TOrvRoot* root = app != nullptr ? app->GetLastRoot() : nullptr;
    target = root != nullptr ? root->LastForm() : nullptr;
    // The new window's frame lives on its tab rather than among its root's forms.
    if (target == nullptr && host->ClientWindowCount() > before)
      target = host->ClientWindow(host->ClientWindowCount() - 1);
    if (target == nullptr) return;
  }
  // The id goes as a parameter, never pasted into the text.
  auto q = OrvQuery(this, document
      ? QStringLiteral("Select I1.ParentID, I1.BASEID From Items I1, Items I2 "
                       "where I1.ID = I2.BASEID and I2.ID = :ID")
      : QStringLiteral("Select I1.ParentID, N.TypeID From Items I1, Nodes N, Items I2 "
                       "where I1.ID = N.TypeID and N.ID = I2.BaseID and I2.ID = :ID"));
  // The document query reads the parent and base of the item's base item; the class query reads
  // the parent of the type of the node its base refers to.
  orvdbutils::SetParamValueByName(q.get(), QStringLiteral("ID"), GetTreeNodeId(node));
  q->Open();
  int first = 0, second = 0;
  // An empty result or null fields give 0, and a zero first value means there is nothing to go to.
  if (!q->IsEmpty() && q->FieldCount() >= 2) {
    TField* a = q->Fields().Fields(0);
    TField* b = q->Fields().Fields(1);
    first = a->IsNull() ? 0 : a->AsInteger();
    second = b->IsNull() ? 0 : b->AsInteger();
  }
  // The query is freed before the messages, which may run long.
  q.reset();
  if (first == 0) return;
  // The posted go-to is handled during ProcessMessages, so the target has reached its item before
  // the class selection arrives.
  PostMessageTo(target, AM_GOTOITEM, first, 0);
  if (Application != nullptr) Application->ProcessMessages();
  PostMessageTo(target, AM_SELECTCLASS, second, 0);
}

void TCustomBrowFrame::GotoClassMIClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  // A menu item tagged 1 opens the target in a new window; GotoDocMIClick does the same for
  // documents.
  GoTo(false, item != nullptr && item->Tag() == 1);
}

void TCustomBrowFrame::GotoDocMIClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  GoTo(true, item != nullptr && item->Tag() == 1);
}

void TCustomBrowFrame::TreeReCreateTimerTimer(TObject*) {
  // Each timer tick adds one more dot to the progress text.
  reCreateText_ += QStringLiteral(" .");
  SetStatusText(reCreateText_);
}

void TCustomBrowFrame::TreeReCreateMIClick(TObject*) {
  // The tree is hidden and cut from its list view for the rebuild, and the timer animates the
  // status line.
  if (DBTreeView == nullptr || !EnsureTreeDM()) return;
  TDBTreeView* tree = DBTreeView;
  TDBTreeListView* list = tree->ListView();
  tree->SetVisible(false);
  tree->SetListView(nullptr);
  reCreateText_ = QStringLiteral("Обновление дерева ...");
  SetStatusText(reCreateText_);
  if (TreeReCreateTimer != nullptr) TreeReCreateTimer->SetEnabled(true);
  TObjList saved;
  const auto onChange = tree->OnChange;
  const auto onChanging = tree->OnChanging;
  // Its destructor runs on every exit, an exception included: it restores the handlers, stops the
  // timer, reattaches the list view, shows the tree and marks the status finished.
  struct TRestore {
    TCustomBrowFrame* self;
    TDBTreeView* tree;
    TDBTreeListView* list;
    decltype(tree->OnChange) change;
    decltype(tree->OnChanging) changing;
    ~TRestore() {
      tree->OnChange = change;
      tree->OnChanging = changing;
      if (self->TreeReCreateTimer != nullptr) self->TreeReCreateTimer->SetEnabled(false);
      tree->SetListView(list);
      tree->SetVisible(true);
      self->SetStatusText(self->reCreateText_ + QStringLiteral(" Окончено."));
    }
  } restore{this, tree, list, onChange, onChanging};
  // Expanded ids are saved from the first top-level node before its children are dropped.
  TTreeNode* root = tree->Items()->Count() > 0 ? tree->Items()->Item(0) : nullptr;
  if (root != nullptr) tree->SaveExpandedIds(root, &saved);
  // With the change handlers cleared, the selections below open no nodes.
  tree->OnChange.Clear();
  tree->OnChanging.Clear();
  const Variant selected = tree->ValidateSelected();
  if (root != nullptr) {
    // The children are dropped and marked unloaded, so the next expand reads them again.
    root->DeleteChildren();
    if (auto* dbNode = dynamic_cast<TDBTreeNode*>(root); dbNode != nullptr && dbNode->NodeObject())
      dbNode->NodeObject()->SetChildrenLoaded(false);
    root->SetHasChildren(true);
  }
  // -1 is the id the home action also selects.
  tree->SelectById(Variant(-1));
  // Each saved id still present is selected and expanded, rebuilding the earlier expansion.
  for (int i = 0; i < saved.Count(); ++i) {
    auto* v = dynamic_cast<TVarObject*>(saved.GetItem(i));
    if (v == nullptr || !tree->ItemExists(v->Value)) continue;
    tree->SelectById(v->Value);
    if (TTreeNode* n = tree->Selected()) n->Expand(false);
  }
  // The handlers come back before the final selection, so the node selected earlier opens again.
  tree->OnChange = onChange;
  tree->OnChanging = onChanging;
  tree->SelectById(selected);
}
