// Opening a node of the tree browser and the tree's navigation.
#include "controls/data_grid.h"
#include "controls/db_tree_view.h"
#include "core/base_objects.h"
#include "core/messages.h"
#include "db/access_controls.h"
#include "tree_browser_frame.h"
#include "db/data_source.h"
#include "data_modules.h"
#include "main_window_login.h"
#include "main_data.h"
#include "tree_data.h"
#include "platform/data/dataset.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "script/application.h"

void TCustomBrowFrame::RegisterMessages() {
  RegisterMessageHandler(StaticClass(), AM_GOTOITEM, [](TObject* self, TMessage& m) {
    static_cast<TCustomBrowFrame*>(self)->GoToItem(m.WParam, m.LParam);
  });
  RegisterMessageHandler(StaticClass(), TObjDM::AM_UPDATECLIENTS, [](TObject* self, TMessage& m) {
    static_cast<TCustomBrowFrame*>(self)->UpdateClients(m.WParam, m.LParam);
  });
  RegisterMessageHandler(StaticClass(), AM_REPLAYNODE, [](TObject* self, TMessage&) {
    static_cast<TCustomBrowFrame*>(self)->ReplayPendingNode();
  });
  RegisterMessageHandler(StaticClass(), AM_REFRESHTREE, [](TObject* self, TMessage&) {
    static_cast<TCustomBrowFrame*>(self)->TreeReCreateMIClick(self);
  });
}

TTreeDM* TCustomBrowFrame::TreeDM() const {
  return dynamic_cast<TTreeDM*>(TObject::FromHandle(treeDM_));
}

TTreeNode* TCustomBrowFrame::NodeOf(qint64 handle) const {
  return dynamic_cast<TTreeNode*>(TObject::FromHandle(handle));
}

TTreeNode* TCustomBrowFrame::PendingNode() const { return NodeOf(pendingNode_); }

bool TCustomBrowFrame::EnsureTreeDM() {
  if (ComponentState().Contains(csDestroying)) return false;
  if (TreeDM() != nullptr) return true;
  TTreeDM* dm = TTreeDM::LastTreeDM();
  if (dm == nullptr) return false;
  treeDM_ = dm->ObjectHandle();
  dm->FreeNotification(this);
  if (TreeListViewPanel != nullptr) dm->SetParentComponent(TreeListViewPanel);
  BindTree();
  return true;
}

// The tree view reads the module's lists; they live in another owner, so they are bound here.
void TCustomBrowFrame::BindTree() {
  TTreeDM* dm = TreeDM();
  if (DBTreeView == nullptr || dm == nullptr) return;
  DBTreeView->SetRootSource(dm->RootDS);
  DBTreeView->SetNodeDataSource(dm->NodesDS);
  DBTreeView->SetDataSetSource(dm->PathDS);
  DBTreeView->SetDataSource(dm->ObjDS);
}

void TCustomBrowFrame::DBTreeViewChanging(TObject*, TTreeNode* node, bool& allow) {
  if (!EnsureTreeDM()) return;
  allow = changeState_ == csIdle;
  // A row typed into the node's lists is saved before they go, or the node stays shown
  // with the error, the row still there to mend or to cancel.
  if (allow && node != nullptr && node != DBTreeView->Selected()) allow = TreeDM()->PostShown();
  // While the node is located (its panels build) the last request waits for its turn.
  if (changeState_ == csLocated && node != nullptr) pendingNode_ = node->ObjectHandle();
}

void TCustomBrowFrame::DBTreeViewChange(TObject*, TTreeNode* node) {
  TTreeDM* dm = EnsureTreeDM() ? TreeDM() : nullptr;
  if (dm == nullptr) return;
  if (changeState_ == csIdle) {
    changeState_ = csBusy;
    pendingNode_ = 0;
    // The release of the click comes in while the node opens (messages are processed then).
    const bool byClick = clickOpens_;
    const bool reopen = node != nullptr && failedNode_ == node->ObjectHandle();
    failedNode_ = 0;
    const int cursor = Screen()->Cursor();
    TOrvRoot* root = orvlib99::GetOrvRoot(dm);
    try {
      if (root != nullptr) root->SetNowChangeNode(true);
      if (node != nullptr) {
        SetNodeCaption(node->Text(), node->SelectedIndex());
        if (TCustomForm* host = dynamic_cast<TCustomForm*>(TObject::FromHandle(host_)))
          host->SetCaption(node->Text());
      }
      Screen()->SetCursor(crAppStart);
      TDataSet* table = dm->ObjTable();
      if (table != nullptr) table->DisableControls();
      // The panels built below run scripts that may free the module or its table.
      const qint64 tableHandle = table != nullptr ? table->ObjectHandle() : 0;
      ScopeExit enable([tableHandle] {
        auto* ds = dynamic_cast<TDataSet*>(TObject::FromHandle(tableHandle));
        if (ds != nullptr && ds->ControlsDisabled()) ds->EnableControls();
      });
      // The failed node is read again though the item's id is already bound.
      dm->LocateId(node != nullptr ? GetTreeNodeId(node) : Variant(), reopen);
      changeState_ = csLocated;
      SetStatusText(QStringLiteral("Открытие узла \"%1\"").arg(node != nullptr ? node->Text() : QString()));
      // The reopened item posted its update-clients request: the panels build now.
      if (Application != nullptr) Application->ProcessMessages();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      // The caption names the new node: the previous node's lists must not stay under it.
      if (orvco::IsLiveObject(dm)) dm->ClearPanels();
      failedNode_ = node != nullptr ? node->ObjectHandle() : 0;
      orvmsg::ShowException(QString(), &e);
    }
    if (TTreeDM* live = TreeDM())
      if (TOrvRoot* r = orvlib99::GetOrvRoot(live)) r->SetNowChangeNode(false);
    Screen()->SetCursor(cursor);
    if (PendingNode() != nullptr) {
      changeState_ = csPending;
      SendMessageTo(this, AM_REPLAYNODE);
    } else {
      changeState_ = csIdle;
      if (failedNode_ == 0) FocusOpenedList(byClick);
    }
  }
  orvaccessutils::ApplyAccess(this);
}

// The click selects nothing new, so no change would come: the failed node is opened again as if
// it were chosen anew.
void TCustomBrowFrame::DBTreeViewMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button == mbLeft) clickOpens_ = true;
  if (button != mbLeft || failedNode_ == 0 || changeState_ != csIdle) return;
  TTreeNode* node = NodeOf(failedNode_);
  if (node == nullptr || node != DBTreeView->Selected() || DBTreeView->GetNodeAt(x, y) != node)
    return;
  DBTreeViewChange(DBTreeView, node);
}

void TCustomBrowFrame::DBTreeViewMouseUp(TObject*, TMouseButton button, TShiftState, int, int) {
  if (button == mbLeft) clickOpens_ = false;
}

namespace {
// The grid of the node's list: of the panels' grids the one highest on screen, then leftmost
// (a parameters grid sits below its list).
void TopGrid(TWinControl* parent, TOrvCustomDBGrid*& best, TPoint& at) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (c == nullptr || !c->Showing()) continue;
    if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(c); grid != nullptr && grid->CanFocus()) {
      const TPoint p = grid->ClientToScreen(TPoint{0, 0});
      if (best == nullptr || p.Y < at.Y || (p.Y == at.Y && p.X < at.X)) {
        best = grid;
        at = p;
      }
      continue;
    }
    TopGrid(c, best, at);
  }
}
}  // namespace

// A node chosen with the mouse, or reached by a go-to, leaves the user at its list (its search
// and its keys ready); arrow keys walking the tree keep the tree.
void TCustomBrowFrame::FocusOpenedList(bool byClick) {
  if (DBTreeView == nullptr || TreeListViewPanel == nullptr) return;
  if (DBTreeView->Focused() && !byClick) return;
  TOrvCustomDBGrid* grid = nullptr;
  TPoint at{};
  TopGrid(TreeListViewPanel, grid, at);
  if (grid != nullptr) grid->SetFocus();
}

void TCustomBrowFrame::ReplayPendingNode() {
  TTreeNode* node = PendingNode();
  if (node == nullptr || changeState_ != csPending) return;
  changeState_ = csIdle;
  pendingNode_ = 0;
  if (DBTreeView != nullptr && DBTreeView->Selected() != node) DBTreeView->SetSelected(node);
}

void TCustomBrowFrame::GoToItem(qint64 id, qint64 flags) {
  if (id == 0 || DBTreeView == nullptr || !EnsureTreeDM()) return;
  // A first SelectById on an empty tree would go to the first root and open it: the roots are
  // loaded on their own, none opened, so that the walk below opens only its own item.
  // Opening a node processes messages: a go-to that arrives meanwhile is the newer one and
  // wins; this one then stops rather than take the tree back to its own item.
  const int request = ++goToRequests_;
  DBTreeView->LoadRootsUnselected();
  if (request != goToRequests_) return;
  DBTreeView->SelectById(Variant(int(id)));
  TTreeNode* selected = DBTreeView->Selected();
  if (id == kFirstItem && selected != nullptr && GetTreeNodeId(selected) == Variant(int(id)))
    selected->Expand(false);
  if ((flags & 1) != 0 && TreeViewPanel != nullptr && TreeViewPanel->Visible())
    TreeViewActionExecute(this);
}

void TCustomBrowFrame::UpdateClients(qint64 dataModule, qint64 dataSet) {
  if (ComponentState().Contains(csDestroying)) return;
  TObject* dm = TObject::FromHandle(dataModule);
  TObject* ds = TObject::FromHandle(dataSet);
  if (dm == nullptr || !orvco::IsLiveObject(dm)) {
    orvmsg::WriteLog(QStringLiteral("ObjDM is not exists"), QStringLiteral("AMUpdateClients"), 0, 0);
    return;
  }
  if (ds == nullptr || !orvco::IsLiveObject(ds)) {
    orvmsg::WriteLog(QStringLiteral("DataSet is not exists"), QStringLiteral("AMUpdateClients"), 0, 0);
    return;
  }
  TTreeDM* tree = TreeDM();
  auto* root = tree != nullptr ? dynamic_cast<TOrvRoot*>(tree->Owner()) : nullptr;
  auto* module = dynamic_cast<TObjDM*>(dm);
  if (root == nullptr || module == nullptr) return;
  const auto& modules = root->Modules();
  if (std::find(modules.begin(), modules.end(), module) != modules.end())
    module->RefreshPanels(dynamic_cast<TDataSet*>(ds), true);
}

void TCustomBrowFrame::DBTreeViewCustomDrawItem(TObject*, TTreeNode* node, TCustomDrawState,
                                                bool&) {
  if (DBTreeView != nullptr) DBTreeView->ApplyItemTextStyle(node);
}

void TCustomBrowFrame::TreeHomeActionExecute(TObject*) {
  if (DBTreeView != nullptr && EnsureTreeDM()) DBTreeView->SelectById(Variant(-1));
}

void TCustomBrowFrame::TreeUpActionExecute(TObject*) {
  if (DBTreeView == nullptr) return;
  TTreeNode* selected = DBTreeView->Selected();
  if (selected != nullptr && selected->Parent() != nullptr) DBTreeView->SetSelected(selected->Parent());
}

void TCustomBrowFrame::TreeViewActionExecute(TObject*) {
  if (TreeViewPanel == nullptr) return;
  const bool show = !TreeViewPanel->Visible();
  if (TreeListViewSplitter != nullptr) TreeListViewSplitter->SetVisible(show);
  TreeViewPanel->SetVisible(show);
  if (TreeViewAction != nullptr) TreeViewAction->SetChecked(TreeViewPanel->Visible());
}
