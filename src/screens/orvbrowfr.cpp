/*
 * Puts a browser frame on its own tab of the browser window that owns it, directly or through a
 * script root's MasterSender. OwnerFor runs before the TFrame base is built and makes a new tab
 * its owner. The constructor then keeps the host, the tab and a new window-menu item as handles,
 * and binds the tab's show and hide. AfterConstruction parents the frame to the tab and activates
 * it. Showing checks the item and gives the host its caption, hiding unchecks it, and clicking the
 * item brings the tab forward. SetNodeCaption sets the text and image of both the tab and the
 * item.
 */
#include "orvbrowfr.h"

#include "fields.h"
#include "orvbrowf.h"
#include "script/orvlib99.h"

ORV_DESCRIBE(TCustomBrowFrame) {
  c.Implements<IXOrvClientForm>();
  c.Implements<IXOrvRoot>();
  c.Implements<IXOrvActionBar>();
  c.Field("ToolBar", &TCustomBrowFrame::ToolBar);
  c.Field("RightToolBar", &TCustomBrowFrame::RightToolBar);
  c.Field("StartMenuTB", &TCustomBrowFrame::StartMenuTB);
  c.Field("MainMenuTB", &TCustomBrowFrame::MainMenuTB);
  c.Field("WinMenuTB", &TCustomBrowFrame::WinMenuTB);
  c.Field("MainToolMenu", &TCustomBrowFrame::MainToolMenu);
  c.Field("ContentsPanel", &TCustomBrowFrame::ContentsPanel);
  c.Method("TabShow", &TCustomBrowFrame::TabShow);
  c.Method("TabHide", &TCustomBrowFrame::TabHide);
  c.Method("WinMenuItemClick", &TCustomBrowFrame::WinMenuItemClick);
}
ORV_DESCRIBE(TBrowFrame) {}

TCustomBrowForm* TCustomBrowFrame::HostOf(TComponent* owner) {
  if (auto* form = dynamic_cast<TCustomBrowForm*>(owner)) return form;
  if (auto* root = dynamic_cast<TOrvRoot*>(owner))
    return dynamic_cast<TCustomBrowForm*>(root->MasterSender());
  return nullptr;
}

// With no host, or a host without a page control, the given owner stays and the frame is an
// ordinary one.
TComponent* TCustomBrowFrame::OwnerFor(TComponent* owner) {
  TCustomBrowForm* host = HostOf(owner);
  if (host == nullptr || host->PageControl == nullptr) return owner;
  auto* tab = new TTabSheet(host);
  tab->SetPageControl(host->PageControl);
  return tab;
}

// Recognised by the tab: an ordinary frame returns early, leaving all handles 0. Tab, Host and
// WinMenuItem then answer nullptr, and the tab and menu methods do nothing.
TCustomBrowFrame::TCustomBrowFrame(TComponent* owner) : TFrame(OwnerFor(owner)) {
  auto* tab = dynamic_cast<TTabSheet*>(Owner());
  TCustomBrowForm* host = tab != nullptr ? HostOf(owner) : nullptr;
  if (host == nullptr) return;
  host_ = host->ObjectHandle();
  tab_ = tab->ObjectHandle();
  // The tab and the menu item both carry the frame's handle as their tag.
  tab->SetTag(ObjectHandle());
  tab->OnShow.Bind<&TCustomBrowFrame::TabShow>(this);
  tab->OnHide.Bind<&TCustomBrowFrame::TabHide>(this);
  // Until a node is opened the tab and its item say what they are.
  tab->SetCaption(QStringLiteral("Дерево"));
  // The host owns the item, not the frame. The item is made even when the host has no window menu,
  // and is then left unadded.
  auto* item = new TMenuItem(host);
  item->SetCaption(QStringLiteral("Дерево"));
  item->SetTag(ObjectHandle());
  item->OnClick.Bind<&TCustomBrowFrame::WinMenuItemClick>(this);
  if (host->WinToolMenu != nullptr) host->WinToolMenu->Items()->Add(item);
  menuItem_ = item->ObjectHandle();
  host->EnsureBrowserLayer();
}

void TCustomBrowFrame::AfterConstruction() {
  TFrame::AfterConstruction();
  TTabSheet* tab = Tab();
  if (tab == nullptr) return;
  // The start and window menus are the main window's; the buttons open them.
  if (TCustomBrowForm* host = Host()) {
    if (StartMenuTB != nullptr) StartMenuTB->SetDropdownMenu(host->StartToolMenu);
    if (WinMenuTB != nullptr) WinMenuTB->SetDropdownMenu(host->WinToolMenu);
  }
  // The frame is parented to its tab only here, after the base construction.
  SetParent(tab);
  SetAlign(alClient);
  tab->PageControl()->SetActivePage(tab);
  // TabShow also runs directly, so the new tab's item is checked and the host takes its caption
  // now.
  TabShow(tab);
}

TCustomBrowFrame::~TCustomBrowFrame() {
  // A menu item that would show a closed tab goes with the frame.
  if (TMenuItem* item = WinMenuItem()) item->Free();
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
  // An empty item caption leaves the host's caption unchanged.
  if (TCustomBrowForm* host = Host(); host != nullptr && item != nullptr && !item->Caption().isEmpty())
    host->SetCaption(item->Caption());
}

void TCustomBrowFrame::TabHide(TObject*) {
  if (TMenuItem* item = WinMenuItem()) item->SetChecked(false);
}

void TCustomBrowFrame::WinMenuItemClick(TObject*) {
  if (TTabSheet* tab = Tab()) tab->PageControl()->SetActivePage(tab);
}

void TCustomBrowFrame::SetNodeCaption(const QString& text, int imageIndex) {
  if (TTabSheet* tab = Tab()) {
    tab->SetCaption(text);
    tab->SetImageIndex(imageIndex);
  }
  if (TMenuItem* item = WinMenuItem()) {
    item->SetCaption(text);
    item->SetImageIndex(imageIndex);
  }
}

// Menu items are owned by the host when there is one, and by the frame otherwise. Buttons are
// always owned by the frame.
void TCustomBrowFrame::AddAction(TCustomAction* action, std::vector<TComponent*>& made) {
  TActionBarTarget t;
  t.Menu = MainToolMenu;
  t.RightBar = RightToolBar;
  t.MenuOwner = Host() != nullptr ? static_cast<TComponent*>(Host()) : this;
  t.ButtonOwner = this;
  PlaceAction(t, action, made);
}

void TCustomBrowFrame::Loaded() {
  TFrame::Loaded();
  screens::BindFields(this);
}

void TCustomBrowFrame::ShowClientControl(TComponent* component) {
  auto* control = dynamic_cast<TControl*>(component);
  // Components that are not controls are ignored.
  if (control == nullptr) return;
  // Twice, with the messages between: showing may build what the control stands in.
  control->ShowControl();
  SetVisible(true);
  Repaint();
  if (Application != nullptr) Application->ProcessMessages();
  control->ShowControl();
  if (Application != nullptr) Application->ProcessMessages();
}

// The tree refresh is sent to the frame itself as AM_REFRESHTREE.
void TCustomBrowFrame::ReCreateTree() { Perform(AM_REFRESHTREE); }
