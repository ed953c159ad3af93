/*
 * Hosts the tree browser frame in the main browser window. OwnerFor gives the frame a new tab of
 * that window as its owner; the constructor records the host, the tab and a window-menu item by
 * object handle; AfterConstruction places the frame on the tab and posts the first navigation.
 * Handles are resolved with TObject::FromHandle at each use, and Notification sets each one to
 * zero when its component is removed. The frame also serves the client-form host interface (item
 * id, panel script id, showing controls, rebuilding the tree) and places offered actions in its
 * tool menu and right bar.
 */
#include "tree_browser_frame.h"

#include "controls/db_tree_view.h"
#include "core/admin_mode.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/user_setups.h"
#include "fields.h"
#include "main_window_browser.h"
#include "main_data.h"
#include "tree_data.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls.h"
#include "script/application.h"

// Publishes the frame's fields, properties and handlers by name so that resources and scripts can
// bind to them. The two list properties are marked Stored(false), so they are never written to the
// resource.
ORV_DESCRIBE(TCustomBrowFrame) {
  c.Implements<IXOrvClientForm>();
  c.Implements<IXOrvRoot>();
  c.Implements<IXOrvActionBar>();
  c.Field("StartMenuTB", &TCustomBrowFrame::StartMenuTB);
  c.Field("TreeViewTB", &TCustomBrowFrame::TreeViewTB);
  c.Field("MainMenuTB", &TCustomBrowFrame::MainMenuTB);
  c.Field("WinMenuTB", &TCustomBrowFrame::WinMenuTB);
  c.Field("MainToolMenu", &TCustomBrowFrame::MainToolMenu);
  c.Field("TreePanel", &TCustomBrowFrame::TreePanel);
  c.Field("TreeViewPanel", &TCustomBrowFrame::TreeViewPanel);
  c.Field("TreeMessagePanel", &TCustomBrowFrame::TreeMessagePanel);
  c.Field("TreeListViewPanel", &TCustomBrowFrame::TreeListViewPanel);
  c.Field("TreeListViewSplitter", &TCustomBrowFrame::TreeListViewSplitter);
  c.Field("DBTreeView", &TCustomBrowFrame::DBTreeView);
  c.Field("TreeHomeAction", &TCustomBrowFrame::TreeHomeAction);
  c.Field("TreeUpAction", &TCustomBrowFrame::TreeUpAction);
  c.Field("TreeViewAction", &TCustomBrowFrame::TreeViewAction);
  c.Field("TreeDragDropMenu", &TCustomBrowFrame::TreeDragDropMenu);
  c.Field("TreeReCreateTimer", &TCustomBrowFrame::TreeReCreateTimer);
  c.Prop("TreeChildTypeList", [](const TCustomBrowFrame* f) {
     return const_cast<TCustomBrowFrame*>(f)->TreeChildTypeList();
   }).Stored(false);
  c.Prop("TreeMoveItem", [](const TCustomBrowFrame* f) { return f->TreeMoveItem; }).Stored(false);
  c.Method("TabShow", &TCustomBrowFrame::TabShow);
  c.Method("TabHide", &TCustomBrowFrame::TabHide);
  c.Method("WinMenuItemClick", &TCustomBrowFrame::WinMenuItemClick);
  c.Method("DBTreeViewChange", &TCustomBrowFrame::DBTreeViewChange);
  c.Method("DBTreeViewChanging", &TCustomBrowFrame::DBTreeViewChanging);
  c.Method("DBTreeViewDblClick", &TCustomBrowFrame::DBTreeViewDblClick);
  c.Method("DBTreeViewMouseDown", &TCustomBrowFrame::DBTreeViewMouseDown);
  c.Method("DBTreeViewMouseUp", &TCustomBrowFrame::DBTreeViewMouseUp);
  c.Method("DBTreeViewCustomDrawItem", &TCustomBrowFrame::DBTreeViewCustomDrawItem);
  c.Method("DBTreeViewMouseMove", &TCustomBrowFrame::DBTreeViewMouseMove);
  c.Method("DBTreeViewDragOver", &TCustomBrowFrame::DBTreeViewDragOver);
  c.Method("DBTreeViewDragDrop", &TCustomBrowFrame::DBTreeViewDragDrop);
  c.Method("DBTreeViewEndDrag", &TCustomBrowFrame::DBTreeViewEndDrag);
  c.Method("DBTreeViewStartDrag", &TCustomBrowFrame::DBTreeViewStartDrag);
  c.Method("TreeHomeActionExecute", &TCustomBrowFrame::TreeHomeActionExecute);
  c.Method("TreeUpActionExecute", &TCustomBrowFrame::TreeUpActionExecute);
  c.Method("TreeViewActionExecute", &TCustomBrowFrame::TreeViewActionExecute);
  c.Method("TreeDragDropMenuPopup", &TCustomBrowFrame::TreeDragDropMenuPopup);
  c.Method("TreeMoveMIClick", &TCustomBrowFrame::TreeMoveMIClick);
  c.Method("TreeLinkMIClick", &TCustomBrowFrame::TreeLinkMIClick);
  c.Method("TreeTypeMIClick", &TCustomBrowFrame::TreeTypeMIClick);
  c.Method("TreeBaseMIClick", &TCustomBrowFrame::TreeBaseMIClick);
  c.Method("TreeCreateMIClick", &TCustomBrowFrame::TreeCreateMIClick);
  c.Method("TreeCreateItemMIClick", &TCustomBrowFrame::TreeCreateItemMIClick);
  c.Method("AddStartMenuMIClick", &TCustomBrowFrame::AddStartMenuMIClick);
  c.Method("DelStartMenuMIClick", &TCustomBrowFrame::DelStartMenuMIClick);
  c.Method("ClearStartMenuMIClick", &TCustomBrowFrame::ClearStartMenuMIClick);
  c.Method("OpenNewWinMIClick", &TCustomBrowFrame::OpenNewWinMIClick);
  c.Method("GotoClassMIClick", &TCustomBrowFrame::GotoClassMIClick);
  c.Method("GotoDocMIClick", &TCustomBrowFrame::GotoDocMIClick);
  c.Method("TreeReCreateMIClick", &TCustomBrowFrame::TreeReCreateMIClick);
  c.Method("TreeReCreateTimerTimer", &TCustomBrowFrame::TreeReCreateTimerTimer);
}

// The owner counts as the host only if it is itself the browser window. Otherwise, for a script
// root, the host is found by walking up from the root's master sender.
TCustomBrowForm* TCustomBrowFrame::HostOf(TComponent* owner) {
  if (auto* form = dynamic_cast<TCustomBrowForm*>(owner)) return form;
  auto* root = dynamic_cast<TOrvRoot*>(owner);
  // An owner that is neither a browser window nor a script root has no host.
  if (root == nullptr) return nullptr;
  // A window asked for from inside the main window (a tree's "Открыть", a frame's "open in a
  // new window") opens in that window too: the sender's controls lead up to it. Without one
  // the frame would be built where nobody sees it.
  TObject* sender = root->MasterSender();
  // Walks up through control parents and, when a control has no parent, through component owners.
  // The first TCustomBrowForm found is the host.
  while (sender != nullptr) {
    if (auto* form = dynamic_cast<TCustomBrowForm*>(sender)) return form;
    if (auto* control = dynamic_cast<TControl*>(sender);
        control != nullptr && control->Parent() != nullptr)
      sender = control->Parent();
    else if (auto* component = dynamic_cast<TComponent*>(sender))
      sender = component->Owner();
    else
      break;
  }
  // The chain ended, or reached an object that is neither a control nor a component, without
  // meeting a browser window.
  return nullptr;
}

// Picks the owner for the TToolFrame base. It runs before the frame exists, so it is static.
TComponent* TCustomBrowFrame::OwnerFor(TComponent* owner) {
  TCustomBrowForm* host = HostOf(owner);
  // Without a host, or with a host that has no page control, the given owner is kept and the frame
  // stays an ordinary frame. The constructor then finds no tab and returns early.
  if (host == nullptr || host->PageControl == nullptr) return owner;
  // The new tab is owned by the host window and joined to its page control, and it becomes the
  // frame's owner.
  auto* tab = new TTabSheet(host);
  tab->SetPageControl(host->PageControl);
  return tab;
}

TCustomBrowFrame::TCustomBrowFrame(TComponent* owner) : TToolFrame(OwnerFor(owner)) {
  // Owner() is now the tab, so the host is looked up again from the original owner argument.
  auto* tab = dynamic_cast<TTabSheet*>(Owner());
  TCustomBrowForm* host = tab != nullptr ? HostOf(owner) : nullptr;
  if (host == nullptr) return;
  // Handles are stored instead of pointers so that each later use can find out whether the
  // component still exists.
  host_ = host->ObjectHandle();
  tab_ = tab->ObjectHandle();
  tab->SetTag(ObjectHandle());
  // Asks to be notified when the tab is removed, so that Notification can clear tab_.
  tab->FreeNotification(this);
  tab->OnShow.Bind<&TCustomBrowFrame::TabShow>(this);
  tab->OnHide.Bind<&TCustomBrowFrame::TabHide>(this);
  // Until a node is opened the tab and its item say what they are.
  tab->SetCaption(QStringLiteral("Дерево"));
  // The menu item is owned by the host and not by the frame, so the destructor frees it itself.
  auto* item = new TMenuItem(host);
  item->SetCaption(QStringLiteral("Дерево"));
  item->SetTag(ObjectHandle());
  item->OnClick.Bind<&TCustomBrowFrame::WinMenuItemClick>(this);
  item->FreeNotification(this);
  // Without a window tool menu the item belongs to no menu, but its handle is kept all the same.
  if (host->WinToolMenu != nullptr) host->WinToolMenu->Items()->Add(item);
  menuItem_ = item->ObjectHandle();
  host->EnsureBrowserLayer();
}

void TCustomBrowFrame::AfterConstruction() {
  TToolFrame::AfterConstruction();
  screens::BindFields(this);
  const bool admin = orvcls::AdminMode;
  // The design action and the GotoClass and GotoDoc items are enabled or shown only in admin mode.
  if (TMainDM* dm = orvmdm::MainDM(); dm != nullptr && dm->DesignAction != nullptr)
    dm->DesignAction->SetEnabled(admin);
  for (const char* name : {"GotoClass", "GotoDoc"})
    if (TMenuItem* item = MenuItem(name)) item->SetVisible(admin);
  TTabSheet* tab = Tab();
  // An unhosted frame stops here: it is not placed on a tab, activated or sent to a first item.
  if (tab == nullptr) return;
  // The start and window menus are the main window's; the buttons open them.
  if (TCustomBrowForm* host = Host()) {
    if (StartMenuTB != nullptr) StartMenuTB->SetDropdownMenu(host->StartToolMenu);
    if (WinMenuTB != nullptr) WinMenuTB->SetDropdownMenu(host->WinToolMenu);
  }
  SetParent(tab);
  SetAlign(alClient);
  // TabShow is called directly after activation so that this tab's menu item is checked and the
  // host takes its caption.
  tab->PageControl()->SetActivePage(tab);
  TabShow(tab);
  // The first navigation: the root's master item, else the first item of the installation.
  TOrvRoot* root = orvlib99::GetOrvRoot(this);
  // The navigation is posted rather than called, so it runs from the message loop after
  // construction has finished.
  PostMessageTo(this, AM_GOTOITEM, FirstItemOf(root != nullptr ? root->MasterField() : nullptr), 0);
}

qint64 TCustomBrowFrame::FirstItemOf(TPersistent* master) {
  Variant id;
  if (auto* control = dynamic_cast<TPropControl*>(master)) {
    TField* field = control->Field();
    // A property control's id is read only from an active dataset. Otherwise id stays empty and
    // the result is 0.
    if (field != nullptr && field->DataSet() != nullptr && field->DataSet()->Active())
      id = field->Value();
  } else if (auto* node = dynamic_cast<TTreeNode*>(master)) {
    // A tree node and a pair of keys give their id directly.
    id = GetTreeNodeId(node);
  } else if (auto* keys = dynamic_cast<TTwoKeys*>(master)) {
    id = keys->Key2;
  } else {
    // A master of any other kind, nullptr included, sends the frame to kFirstItem.
    return kFirstItem;
  }
  // A master without a usable id goes nowhere rather than to an unrelated item.
  if (id.IsEmpty() || id.IsNull() || id.IsArray()) return 0;
  bool ok = false;
  // The id is converted through its text: 42 or "42" gives 42, while "abc" fails and gives 0.
  const qint64 value = VarToStr(id).toLongLong(&ok);
  return ok ? value : 0;
}

TCustomBrowFrame::~TCustomBrowFrame() {
  // A menu item that would show a closed tab goes with the frame.
  if (TMenuItem* item = WinMenuItem()) item->Free();
}

void TCustomBrowFrame::BeforeDestruction() {
  // What the panels own goes first, while the frame's other components still stand. This
  // must run before the frame frees its components: by the destructor the panels are gone.
  // The panels are found by name, since a published field is not cleared when its panel goes.
  for (const char* name : {"TreeViewPanel", "TreeListViewPanel"})
    if (TComponent* panel = FindComponent(QLatin1String(name)))
      while (panel->ComponentCount() > 0) panel->Components(panel->ComponentCount() - 1)->Free();
  TToolFrame::BeforeDestruction();
}

void TCustomBrowFrame::Loaded() {
  TToolFrame::Loaded();
  screens::BindFields(this);
}

void TCustomBrowFrame::Notification(TComponent* component, TOperation operation) {
  TToolFrame::Notification(component, operation);
  // Only removals matter. Each stored handle that matches the removed component is set to zero, so
  // later lookups find nothing.
  if (operation != opRemove || component == nullptr) return;
  const qint64 h = component->ObjectHandle();
  if (h == menuItem_) menuItem_ = 0;
  if (h == treeDM_) treeDM_ = 0;
  // The tab goes: the frame goes with it (it is the tab's component already).
  if (h == tab_) tab_ = 0;
}

IInterface* TCustomBrowFrame::QueryInterface(const TGUID& iid) {
  // The script root's interface is the one of the tree module's owner.
  if (iid == IrRoot::IID) {
    TTreeDM* dm = TreeDM();
    // Without a tree module, or without an owner for it, the script root interface is not offered.
    return dm != nullptr && dm->Owner() != nullptr ? dm->Owner()->QueryInterface(iid) : nullptr;
  }
  return TComponent::QueryInterface(iid);
}

TMenuItem* TCustomBrowFrame::MenuItem(const char* name) const {
  return dynamic_cast<TMenuItem*>(FindComponent(QString::fromUtf8(name)));
}

TTabSheet* TCustomBrowFrame::Tab() const {
  return dynamic_cast<TTabSheet*>(TObject::FromHandle(tab_));
}
TMenuItem* TCustomBrowFrame::WinMenuItem() const {
  return dynamic_cast<TMenuItem*>(TObject::FromHandle(menuItem_));
}
TCustomBrowForm* TCustomBrowFrame::Host() const {
  return dynamic_cast<TCustomBrowForm*>(TObject::FromHandle(host_));
}

void TCustomBrowFrame::TabShow(TObject*) {
  TMenuItem* item = WinMenuItem();
  if (item != nullptr) item->SetChecked(true);
  // The host window's title follows the item's caption. An empty caption leaves the title
  // unchanged.
  if (TCustomBrowForm* host = Host();
      host != nullptr && item != nullptr && !item->Caption().isEmpty())
    host->SetCaption(item->Caption());
}

void TCustomBrowFrame::TabHide(TObject*) {
  if (TMenuItem* item = WinMenuItem()) item->SetChecked(false);
}

void TCustomBrowFrame::WinMenuItemClick(TObject*) {
  // Clicking the frame's window-menu item brings its tab to the front, provided the tab still
  // exists.
  if (TTabSheet* tab = Tab()) tab->PageControl()->SetActivePage(tab);
}

void TCustomBrowFrame::SetNodeCaption(const QString& text, int imageIndex) {
  // The tab and the menu item are updated separately because either one may already be gone.
  if (TTabSheet* tab = Tab()) {
    tab->SetCaption(text);
    tab->SetImageIndex(imageIndex);
  }
  if (TMenuItem* item = WinMenuItem()) {
    item->SetCaption(text);
    item->SetImageIndex(imageIndex);
  }
}

void TCustomBrowFrame::AddAction(TCustomAction* action, std::vector<TComponent*>& made) {
  TActionBarTarget t;
  t.Menu = MainToolMenu;
  t.RightBar = RightToolBar;
  // Menu items are owned by the host window when there is one, and buttons are always owned by the
  // frame.
  t.MenuOwner = Host() != nullptr ? static_cast<TComponent*>(Host()) : this;
  t.ButtonOwner = this;
  PlaceAction(t, action, made);
}

int TCustomBrowFrame::GetItemID() {
  TTreeDM* dm = TreeDM();
  TDataSet* table = dm != nullptr ? dm->ObjTable() : nullptr;
  TField* id =
      table != nullptr && table->Active() ? table->FindField(QStringLiteral("ID")) : nullptr;
  // Returns 0 when there is no tree module, its object table is closed or has no ID field, or the
  // ID is null.
  return id != nullptr && !id->IsNull() ? id->AsInteger() : 0;
}

QString TCustomBrowFrame::GetPanelScriptId() {
  TTreeDM* dm = TreeDM();
  return dm != nullptr ? dm->GetPanelScriptId() : QString();
}

void TCustomBrowFrame::ShowClientControl(TComponent* component) {
  auto* control = dynamic_cast<TControl*>(component);
  if (control == nullptr) return;
  // Twice, with the messages between: showing may build what the control stands in.
  control->ShowControl();
  SetVisible(true);
  Repaint();
  if (Application != nullptr) Application->ProcessMessages();
  control->ShowControl();
  if (Application != nullptr) Application->ProcessMessages();
}

TDataSet* TCustomBrowFrame::TreeChildTypeList() {
  // The dataset is made once and reused while it lives. If it is gone, a new one is made.
  if (auto* ds = dynamic_cast<TDataSet*>(TObject::FromHandle(childTypes_))) return ds;
  TDataSet* ds = orvdbutils::CreateListDataSet(this, QStringLiteral("TreeChildTypeList"),
                                               QStringLiteral("типы_потомков"),
                                               QStringLiteral(":PARENTID"), QString(), nullptr);
  // If creation failed the handle stays 0, so the next call tries again.
  childTypes_ = ds != nullptr ? ds->ObjectHandle() : 0;
  return ds;
}

// Uses the menu item's handler, with the frame itself as the sender.
void TCustomBrowFrame::ReCreateTree() { TreeReCreateMIClick(this); }
