/*
 * Builds menus as a tree of TMenuItem, with each TMenu owning a root item that has no parent and
 * whose menu_ points back. FillMenu and TMainMenu::BuildMenuBar turn the visible part of the tree
 * into Qt menus. Qt actions capture item handles, not pointers, and are routed through ClickItem.
 * ClickItem counts running clicks on the outermost menu widget, and DisposeMenu only hides a
 * widget that is busy, leaving its deletion to the end of the last click. Item changes go up to
 * the parent menu's MenuChanged, which a main menu uses to rebuild its bar.
 */
#include "menus.h"

#include "forms.h"
#include "uientry.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace {

// A menu whose item is being handled is still on the stack, and a modal window opened from
// the item runs its own event loop: a menu freed meanwhile (its component freed by the
// handler) is only hidden, and deleted once the handling is over.
const char* const kHandling = "orvHandling";
const char* const kFreed = "orvFreed";

// Walks up while the objects are menus or menu bars and returns the outermost one; a sub-menu of a
// bar's menu yields the bar. Returns null when o is not a menu.
QWidget* MenuRoot(QObject* o) {
  QWidget* root = nullptr;
  for (; o != nullptr; o = o->parent()) {
    if (qobject_cast<QMenu*>(o) == nullptr && qobject_cast<QMenuBar*>(o) == nullptr) break;
    root = static_cast<QWidget*>(o);
  }
  return root;
}

void DisposeMenu(QWidget* w) {
  if (w == nullptr) return;
  // Hidden at once: a menu bar waiting for its deletion would still take the Alt key and
  // open its own, outdated menus.
  w->hide();
  // A count above 0 means a click handler is still running on this widget, so ClickItem deletes it
  // afterwards.
  if (w->property(kHandling).toInt() > 0)
    w->setProperty(kFreed, true);
  else
    w->deleteLater();
}

// The item of the handle clicked in the menu (or bar), which is marked as busy meanwhile.
void ClickItem(QWidget* menu, qint64 h) {
  // The QPointer turns null if the root widget is destroyed while the item runs.
  QPointer<QWidget> root = MenuRoot(menu);
  if (root) root->setProperty(kHandling, root->property(kHandling).toInt() + 1);
  // Looked up by handle, so an item freed since the menu was built is skipped.
  if (auto* it = dynamic_cast<TMenuItem*>(TObject::FromHandle(h)))
    SafeEntry(it, [it] { it->Click(); });
  if (!root) return;
  const int handling = root->property(kHandling).toInt() - 1;
  root->setProperty(kHandling, handling);
  // Example: the count goes from 0 to 1, the handler frees the menu and DisposeMenu only sets
  // kFreed, then the count returns to 0 and the root is deleted here.
  if (handling == 0 && root->property(kFreed).toBool()) root->deleteLater();
}

}  // namespace

// Forwards each change of the linked action to the item, which copies the action's properties.
class TMenuActionLink : public TBasicActionLink {
 public:
  explicit TMenuActionLink(TMenuItem* item) : item_(item) {}

 protected:
  void Change() override { item_->ActionChange(Action()); }

 private:
  TMenuItem* item_;
};

ORV_DESCRIBE(TMenuItem) {
  c.Prop("Action", &TMenuItem::Action, &TMenuItem::SetAction);
  c.Prop("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(0);
  c.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  c.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(0);
  c.Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(0);
  c.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(1);
  c.Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  c.Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  c.Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  c.Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(0);
  c.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  c.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(1);
  c.Prop("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  actionLink_.reset();
  // Iterates over a copy, and each child's parent_ is cleared before Free, so the child's
  // destructor does not call Remove on this list.
  for (TMenuItem* child : std::vector<TMenuItem*>(items_)) {
    child->parent_ = nullptr;
    child->Free();  // sub-items go with their item
  }
  items_.clear();
  // Finally the item unhooks itself from its own parent.
  if (parent_ != nullptr) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(QStringLiteral("Menu index out of range"));
  return items_[size_t(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) return;
  // Rejects an item that already has a parent, and the loop below rejects inserting an item into
  // itself or into one of its descendants, which would make a cycle.
  if (item->parent_ != nullptr) throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
  for (TMenuItem* p = this; p != nullptr; p = p->parent_) {
    if (p == item) throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
  }
  // An index equal to Count appends.
  if (index < 0 || index > Count()) throw EListError(QStringLiteral("Menu index out of range"));
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Delete(int index) {
  // Only unlinks the item; the caller still owns it, unlike Clear, which frees it.
  TMenuItem* item = Items(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  const int i = IndexOf(item);
  if (i < 0) throw EListError(QStringLiteral("Menu item not found"));
  Delete(i);
}

void TMenuItem::Clear() {
  // Runs backward so that lower indices stay valid after each Delete.
  for (int i = Count() - 1; i >= 0; --i) {
    TMenuItem* item = items_[size_t(i)];
    Delete(i);
    item->Free();
  }
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::SetMenuIndex(int index) {
  if (parent_ == nullptr) return;
  TMenuItem* p = parent_;
  const int cur = p->IndexOf(this);
  // Clamped into range: with 5 items, 9 becomes 4 and -2 becomes 0.
  index = std::clamp(index, 0, p->Count() - 1);
  if (index == cur) return;
  p->items_.erase(p->items_.begin() + cur);
  p->items_.insert(p->items_.begin() + index, this);
  Changed();
}

TMenuItem* TMenuItem::FindShortCut(quint16 shortCut) {
  // A disabled or hidden item hides its whole subtree from the search.
  if (!enabled_ || !visible_) return nullptr;
  // The parent check keeps a menu's root item from matching.
  if (shortCut_ == shortCut && parent_ != nullptr) return this;
  for (TMenuItem* c : items_) {
    if (TMenuItem* found = c->FindShortCut(shortCut)) return found;
  }
  return nullptr;
}

// Only the root item carries menu_, so an item in a detached subtree gets null and its Changed
// does nothing.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->menu_;
}

void TMenuItem::Changed() {
  if (TMenu* m = GetParentMenu()) m->MenuChanged();
}

void TMenuItem::SetCaption(const QString& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed();
}
void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Checking a radio item clears the siblings of the same GroupIndex directly, with the single
  // Changed below.
  if (v && radioItem_ && parent_ != nullptr) {
    for (TMenuItem* s : parent_->items_) {
      if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->checked_ = false;
    }
  }
  Changed();
}
void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed();
}
void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed();
}
void TMenuItem::SetDefault(bool v) {
  // Unlike the setters above, these notify on every call, even when the value is unchanged.
  default_ = v;
  Changed();
}
void TMenuItem::SetRadioItem(bool v) {
  radioItem_ = v;
  Changed();
}
void TMenuItem::SetGroupIndex(int v) {
  groupIndex_ = v;
  Changed();
}
void TMenuItem::SetImageIndex(int v) {
  imageIndex_ = v;
  Changed();
}
void TMenuItem::SetShortCut(quint16 v) {
  shortCut_ = v;
  Changed();
}

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* action) {
  // Dropping the action keeps the properties it last copied into the item.
  if (action == nullptr) {
    actionLink_.reset();
    return;
  }
  if (!actionLink_) actionLink_ = std::make_unique<TMenuActionLink>(this);
  actionLink_->SetAction(action);
  ActionChange(action);
}

void TMenuItem::ActionChange(TBasicAction* action) {
  // Only a TCustomAction supplies properties. Fields are set directly, so the radio-group clearing
  // in SetChecked is not applied, and one Changed covers them all.
  auto* a = dynamic_cast<TCustomAction*>(action);
  if (a == nullptr) return;
  caption_ = a->Caption();
  enabled_ = a->Enabled();
  visible_ = a->Visible();
  checked_ = a->Checked();
  imageIndex_ = a->ImageIndex();
  shortCut_ = a->ShortCut();
  hint_ = a->Hint();
  groupIndex_ = a->GroupIndex();
  Changed();
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // AutoCheck toggles the check only when no action is linked.
  if (autoCheck_ && !actionLink_) SetChecked(!checked_);
  TBasicAction* action = Action();
  // The item's own OnClick wins when it differs from the action's OnExecute; otherwise the linked
  // action executes; with no action, OnClick runs.
  if (OnClick.Assigned() && action != nullptr && !(OnClick.Method() == action->OnExecute.Method()))
    OnClick(this);
  else if (actionLink_ && action != nullptr)
    actionLink_->Execute(this);
  else
    OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // Top-level items report the menu as their parent component, and deeper items report their
  // parent item.
  if (parent_ != nullptr && parent_->menu_ != nullptr) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  // The item first leaves its current parent; a null parent leaves it detached.
  if (parent_ != nullptr) parent_->Remove(this);
  if (parent == nullptr) return;
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
  else
    throw EInvalidOperation(QStringLiteral("A menu item needs a menu or a menu item as parent"));
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (TMenuItem* c : items_) {
    // Only children owned by root are reported.
    if (c->Owner() == root) proc(c);
  }
}

// ---- TMenu -------------------------------------------------------------------------------

ORV_DESCRIBE(TMenu) { c.Prop("Images", &TMenu::Images, &TMenu::SetImages); }

// The root item has no owner and is marked as root through menu_.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {
  items_->menu_ = this;
}

TMenu::~TMenu() {
  // Items owned by the form are freed by it; unhook them from the tree first.
  for (TMenuItem* c : std::vector<TMenuItem*>(items_->items_)) {
    // Unlinked before Free, so the child's destructor finds parent_ null and does not call Remove.
    items_->items_.erase(std::find(items_->items_.begin(), items_->items_.end(), c));
    c->parent_ = nullptr;
    if (c->Owner() == nullptr) c->Free();
  }
  items_->menu_ = nullptr;
  items_->Free();
}

void TMenu::SetImages(TComponent* images) {
  // The free notification moves with the pointer, so Notification clears images_ when that
  // component is freed.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images != nullptr) images->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

bool TMenu::IsShortCut(quint16 shortCut) {
  TMenuItem* item = items_->FindShortCut(shortCut);
  if (item == nullptr) return false;
  item->Click();
  return true;
}

TMenuItem* TMenu::FindItem(const QString& name) const {
  // Depth-first in tree order; the first name equal without regard to case wins.
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* item) -> TMenuItem* {
    for (TMenuItem* c : item->items_) {
      if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
      if (TMenuItem* f = find(c)) return f;
    }
    return nullptr;
  };
  return find(items_);
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  items_->GetChildren(proc, root);
}

void TMenu::FillMenu(QMenu* menu, TMenuItem* item) {
  for (TMenuItem* c : item->items_) {
    // Hidden items are skipped, and a caption of "-" becomes a separator.
    if (!c->Visible()) continue;
    if (c->IsLine()) {
      menu->addSeparator();
      continue;
    }
    if (c->Count() > 0) {
      QMenu* sub = menu->addMenu(c->Caption());
      sub->setEnabled(c->Enabled());
      FillMenu(sub, c);
      // Opening a sub-menu clicks its item first, as the item's handler may fill it then.
      const qint64 h = c->ObjectHandle();
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, h] {
        auto* it = dynamic_cast<TMenuItem*>(TObject::FromHandle(h));
        if (it == nullptr || !it->OnClick.Assigned()) return;
        SafeEntry(it, [it] { it->Click(); });
        // The handler may have freed the item, so it is checked first. The sub-menu is then
        // rebuilt from the model the handler may have changed.
        if (!TObject::IsLiveHandle(h)) return;
        sub->clear();
        FillMenu(sub, it);
      });
      continue;
    }
    QAction* a = menu->addAction(c->Caption());
    a->setEnabled(c->Enabled());
    // Items are checkable when checked, auto-checking or radio.
    a->setCheckable(c->Checked() || c->AutoCheck() || c->RadioItem());
    a->setChecked(c->Checked());
    if (c->ShortCut() != 0) a->setShortcut(QKeySequence(ShortCutToText(c->ShortCut())));
    a->setShortcutContext(Qt::WidgetShortcut);  // shortcuts go through the form
    const qint64 h = c->ObjectHandle();
    // Goes through ClickItem with this menu so that its root is counted as busy during the click.
    QObject::connect(a, &QAction::triggered, menu, [menu, h] { ClickItem(menu, h); });
  }
}

ORV_DESCRIBE(TMainMenu) {}

TMainMenu::~TMainMenu() {
  DisposeMenu(bar_);
}

bool TMainMenu::HasVisibleItems() const {
  for (int i = 0; i < Items()->Count(); ++i) {
    if (Items()->Items(i)->Visible()) return true;
  }
  return false;
}

void TMainMenu::BuildMenuBar(QWidget* window, int width) {
  // The old bar is deleted now, or after a click still running on it.
  DisposeMenu(bar_);
  auto* bar = new QMenuBar(window);
  // Keeps the bar a child widget, so the geometry set below applies.
  bar->setNativeMenuBar(false);
  for (int i = 0; i < Items()->Count(); ++i) {
    TMenuItem* top = Items()->Items(i);
    if (!top->Visible()) continue;
    // A top item without children becomes a plain action on the bar.
    if (top->Count() == 0) {
      QAction* a = bar->addAction(top->Caption());
      a->setEnabled(top->Enabled());
      const qint64 h = top->ObjectHandle();
      QObject::connect(a, &QAction::triggered, bar, [bar, h] { ClickItem(bar, h); });
      continue;
    }
    QMenu* m = bar->addMenu(top->Caption());
    m->setEnabled(top->Enabled());
    FillMenu(m, top);
  }
  bar->setGeometry(0, 0, width, BarHeight);
  bar->show();
  bar_ = bar;
}

bool TMainMenu::ActivateBar() {
  // The QPointer is null once the bar is gone.
  if (!bar_ || !bar_->isVisible()) return false;
  for (QAction* a : bar_->actions()) {
    if (!a->isVisible() || !a->isEnabled()) continue;
    bar_->setActiveAction(a);
    return true;
  }
  return false;
}

void TMainMenu::MenuChanged() {
  if (!bar_) return;
  // Rebuilt in the same window at the bar's current width; nothing is done before a bar has been
  // built.
  QWidget* window = bar_->parentWidget();
  const int width = bar_->width();
  BuildMenuBar(window, width);
}

ORV_DESCRIBE(TPopupMenu) {
  c.Prop("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  c.Prop("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(1);
  c.Prop("OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::~TPopupMenu() {
  DisposeMenu(menu_);
}

TComponent* TPopupMenu::PopupComponent() const {
  // Kept as a handle, so the component is looked up again on each read.
  return dynamic_cast<TComponent*>(TObject::FromHandle(popupComponent_));
}

void TPopupMenu::SetPopupComponent(TComponent* c) {
  popupComponent_ = c != nullptr ? c->ObjectHandle() : 0;
}

void TPopupMenu::Popup(int x, int y) {
  // OnPopup may free the popup menu, so its handle is checked after the event.
  const qint64 self = ObjectHandle();
  popupPoint_ = TPoint{x, y};
  OnPopup(this);
  if (!TObject::IsLiveHandle(self)) return;
  DisposeMenu(menu_);
  auto* menu = new QMenu();
  // The menu is not deleted on closing, so LastMenu stays valid until the next popup or
  // destruction.
  menu->setAttribute(Qt::WA_DeleteOnClose, false);
  FillMenu(menu, Items());
  menu_ = menu;
  // popup() returns at once, without waiting for a choice.
  menu->popup(QPoint(x, y));
}
