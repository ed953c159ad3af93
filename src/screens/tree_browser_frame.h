#pragma once
// The tree browser frame: one tab of the main window with the object tree on the left and
// the contents of the current node on the right, built by the tree data module's panels.
//
// Hosting (tree_browser_frame.cpp): the frame's own tab and window-menu item, the browser layer shown
// once the first frame arrives, and the actions that frames and data modules offer placed
// into its tool menu and right tool bar (actionbar.h). Opening a node (tree_browser_frame_tree.cpp):
// a small state machine (idle 3, busy 1, located 0, pending 2) refuses changes while a node
// opens and replays at most one requested while it was located. Editing by right-drag and
// re-creating the tree keeping what was expanded: tree_browser_frame_edit.cpp.
#include "actionbar.h"
#include "action_frames.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/listviews.h"
#include "platform/ui/toolbar.h"
#include "script/form_services.h"

class TCustomBrowForm;
class TDBTreeListView;
class TDBTreeView;
class TTreeDM;
class TTreeNode;
class TDataSet;
class TGroupBox;
class TSplitter;

class TCustomBrowFrame : public TToolFrame, public IXOrvClientForm, public IXOrvActionBar {
  ORV_CLASS(TCustomBrowFrame, TToolFrame)
  // The owner is the browser window, or a script root opened from it: the frame then lives
  // on a new tab of that window (owned by the tab); otherwise it is an ordinary frame.
  explicit TCustomBrowFrame(TComponent* owner);
  ~TCustomBrowFrame() override;
  void BeforeDestruction() override;
  void AfterConstruction() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  IInterface* QueryInterface(const TGUID& iid) override;

  // The client-form host (IXOrvRoot): the current tree item's id, the panel script id
  // applied last, a control brought into view, the tree built again.
  int GetItemID() override;
  QString GetPanelScriptId() override;
  void ShowClientControl(TComponent* control) override;
  void ReCreateTree() override;

  // The action bar: places one offered action; made collects the items and buttons.
  void AddAction(TCustomAction* action, std::vector<TComponent*>& made) override;
  // The tab and its menu item take the text of the node opened last.
  void SetNodeCaption(const QString& text, int imageIndex);

  TTabSheet* Tab() const;
  TMenuItem* WinMenuItem() const;
  TCustomBrowForm* Host() const;

  void TabShow(TObject*);
  void TabHide(TObject*);
  void WinMenuItemClick(TObject*);

  // ---- The tree (tree_browser_frame_tree.cpp)
  // Takes LastTreeDM when the frame has no tree module yet; whether one is available.
  bool EnsureTreeDM();
  TTreeDM* TreeDM() const;
  int ChangeState() const { return changeState_; }
  TTreeNode* PendingNode() const;
  void DBTreeViewChange(TObject* sender, TTreeNode* node);
  // A click on the node whose opening failed opens it again.
  void DBTreeViewMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void DBTreeViewMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  // The opened node's list takes the keyboard, unless the user walks the tree by keys.
  void FocusOpenedList(bool byClick);
  void DBTreeViewChanging(TObject* sender, TTreeNode* node, bool& allow);
  void DBTreeViewDblClick(TObject*) {}
  void DBTreeViewCustomDrawItem(TObject* sender, TTreeNode* node, TCustomDrawState state,
                                bool& defaultDraw);
  void TreeHomeActionExecute(TObject*);
  void TreeUpActionExecute(TObject*);
  void TreeViewActionExecute(TObject*);
  // Message handlers: go to an item (0x5763), update clients (0x5766), replay (0x2B37).
  void GoToItem(qint64 id, qint64 flags);
  void UpdateClients(qint64 dataModule, qint64 dataSet);
  void ReplayPendingNode();

  // ---- Editing the tree (tree_browser_frame_edit.cpp)
  void DBTreeViewMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void DBTreeViewDragOver(TObject* sender, TObject* source, int x, int y, int state, bool& accept);
  void DBTreeViewDragDrop(TObject* sender, TObject* source, int x, int y);
  void DBTreeViewEndDrag(TObject* sender, TObject* target, int x, int y);
  void DBTreeViewStartDrag(TObject*, TObject*&) {}
  void TreeDragDropMenuPopup(TObject* sender);
  void TreeMoveMIClick(TObject* sender);
  void TreeLinkMIClick(TObject* sender);
  void TreeTypeMIClick(TObject* sender);
  void TreeBaseMIClick(TObject* sender);
  void TreeCreateMIClick(TObject* sender);
  void TreeCreateItemMIClick(TObject*) {}
  void AddStartMenuMIClick(TObject*) {}
  void DelStartMenuMIClick(TObject*) {}
  void ClearStartMenuMIClick(TObject*) {}
  void OpenNewWinMIClick(TObject* sender);
  void GotoClassMIClick(TObject* sender);
  void GotoDocMIClick(TObject* sender);
  void TreeReCreateMIClick(TObject* sender);
  void TreeReCreateTimerTimer(TObject* sender);
  // Whether dropping drag onto drop may move it: not onto itself nor below itself.
  static bool MayMove(TTreeNode* drag, TTreeNode* drop);
  // Sets the drag state as a right-button drop would (what the drag manager feeds).
  void SetDragDrop(TTreeNode* drag, TTreeNode* drop);

  TToolButton* StartMenuTB = nullptr;
  TToolButton* TreeViewTB = nullptr;
  TToolButton* MainMenuTB = nullptr;
  TToolButton* WinMenuTB = nullptr;
  TPopupMenu* MainToolMenu = nullptr;
  TPanel* TreePanel = nullptr;
  TPanel* TreeViewPanel = nullptr;
  TPanel* TreeMessagePanel = nullptr;
  TPanel* TreeListViewPanel = nullptr;
  TSplitter* TreeListViewSplitter = nullptr;
  TDBTreeView* DBTreeView = nullptr;
  TAction* TreeHomeAction = nullptr;
  TAction* TreeUpAction = nullptr;
  TAction* TreeViewAction = nullptr;
  TPopupMenu* TreeDragDropMenu = nullptr;
  TTimer* TreeReCreateTimer = nullptr;
  // The child types of an item (":PARENTID"), made on first use: making a list dataset
  // connects its alias, which a frame shown before the login must not need.
  TDataSet* TreeChildTypeList();
  TDataSet* TreeMoveItem = nullptr;

  // The browser window a frame made with that owner is hosted by, or nullptr.
  static TCustomBrowForm* HostOf(TComponent* owner);

  enum : quint32 {
    AM_GOTOITEM = 0x5763,
    AM_REPLAYNODE = 0x2B37,
    AM_SELECTCLASS = 0x5772,
  };
  enum { csLocated = 0, csBusy = 1, csPending = 2, csIdle = 3 };
  static constexpr int kFirstItem = 131099;
  // The item a new frame goes to first for the root's master field: a property control's
  // field value, a tree node's id, the second of two keys; 131099 for anything else; 0 (go
  // nowhere) when the master has no usable id.
  static qint64 FirstItemOf(TPersistent* master);
  static void RegisterMessages();

 protected:
  TMenuItem* MenuItem(const char* name) const;

 private:
  static TComponent* OwnerFor(TComponent* owner);
  void BindTree();
  void RefreshNode(TDBTreeView* tree, const Variant& id);
  void GoTo(bool document, bool newWindow);
  TTreeNode* NodeOf(qint64 handle) const;
  qint64 tab_ = 0;
  qint64 menuItem_ = 0;
  qint64 host_ = 0;
  qint64 treeDM_ = 0;
  int changeState_ = csIdle;
  int goToRequests_ = 0;
  bool dropFlag_ = false;
  bool dragFlag_ = false;
  qint64 dragNode_ = 0, dropNode_ = 0, pendingNode_ = 0, menuNode_ = 0;
  // The node whose opening failed (a lost session): selected, but its panels are not shown.
  qint64 failedNode_ = 0;
  // A left button is down on the tree: the node it opens hands the keyboard to its list.
  bool clickOpens_ = false;
  QString reCreateText_;
  qint64 childTypes_ = 0;
};

// The tree browser with the children of the current node as a list on the right, shown as
// large icons, small icons or a list (tree_browser_frame_client.cpp).
class TBrowFrame : public TCustomBrowFrame {
  ORV_CLASS(TBrowFrame, TCustomBrowFrame)
  explicit TBrowFrame(TComponent* owner) : TCustomBrowFrame(owner) {}
  void AfterConstruction() override;
  void Loaded() override;

  void IconListActionExecute(TObject*);
  void SmallIconListActionExecute(TObject*);
  void SimpleListActionExecute(TObject*);
  void ListViewActionExecute(TObject*);
  void DBTreeListViewCustomDrawItem(TObject* sender, TListItem* item, TCustomDrawState state,
                                    bool& defaultDraw);

  TGroupBox* TreeListViewGroupBox = nullptr;
  TDBTreeListView* DBTreeListView = nullptr;
  TAction* IconListAction = nullptr;
  TAction* SmallIconAction = nullptr;
  TAction* SimpleListAction = nullptr;
  TAction* ListViewAction = nullptr;

 private:
  void SetListStyle(TViewStyle style, TAction* chosen);
};

// The browser of client forms: the client tool bar (search, select, spreadsheet, copy,
// commit, rollback) and finding items of the tree through the tree module's ObjTable, whose
// list ("дерево_элемент") finds by FILTER (TOP 0), the next match after Ident (TOP 1) or the
// previous one (TOP -1).
class TClientFrame : public TBrowFrame, public IrRunner {
  ORV_CLASS(TClientFrame, TBrowFrame)
  explicit TClientFrame(TComponent* owner) : TBrowFrame(owner) {}
  void AfterConstruction() override;
  IInterface* QueryInterface(const TGUID& iid) override;
  // Client forms declare their own object scripts; the frame runs none.
  Variant RunObjScript(TObject*, const QString&, const QString&, TObject*) override {
    return Variant();
  }

  void FindFirstActionExecute(TObject* sender);
  void FindNextActionExecute(TObject* sender);
  void FindPrevActionExecute(TObject* sender);
  // Whether the reopened item list found something; says "Элемент не найден!" when not.
  bool FindCheck(bool afterSearch);
  void CopyActionExecute(TObject*) {}
  void CutActionExecute(TObject*) {}
  void PasteActionExecute(TObject*) {}
  void PrintSetupActionExecute(TObject*) {}
  void SearchAllActionExecute(TObject*) {}
  void XActionExecute(TObject*) {}

  // The find-next and find-prev actions a client form provides (found by these names).
  TCustomAction* FindNextAction() const;
  TCustomAction* FindPrevAction() const;

 private:
  TDataSet* FindDataSet();
  void FindStep(int direction);
};

// The class that script-defined client forms are declared with.
class TClientForm : public TClientFrame {
  ORV_CLASS(TClientForm, TClientFrame)
  explicit TClientForm(TComponent* owner) : TClientFrame(owner) {}
};
