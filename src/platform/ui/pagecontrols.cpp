/*
 * Page controls that keep an ordered list of tab-sheet children and one active page, and mirror
 * the sheets with a Qt tab bar. A sheet joins or leaves the list through SetParent, which calls
 * InsertPage or RemovePage. UpdateTabs rebuilds the bar from the sheets whose tabs are visible,
 * and syncing_ silences the bar's own signals meanwhile. A click on the bar goes through
 * ChangeActivePage, which lets OnChanging refuse and then fires OnChange; code switches pages
 * through SetActivePage, which fires neither. While loading, an active page that is not yet a
 * child is kept as a handle and applied in Loaded.
 */
#include "pagecontrols.h"

#include "forms.h"
#include "images.h"
#include "uientry.h"
#include "widgetbridge.h"

#include <QtGui/QIcon>
#include <QtWidgets/QTabBar>

// ---- TTabSheet -------------------------------------------------------------------------------

ORV_DESCRIBE(TTabSheet) {
  c.Prop("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted).Default(0);
  c.Prop("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
  // Typed as a window control: the page control's table names the sheet class already, and
  // two tables naming each other would build each other.
  c.Prop(
       "PageControl", [](const TTabSheet* s) -> TWinControl* { return s->PageControl(); },
       [](TTabSheet* s, TWinControl* pc) { s->SetParent(pc); })
      .Stored(false);
  c.Prop("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
  c.Prop("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(1);
  c.Prop("OnHide", &TTabSheet::OnHide);
  c.Prop("OnShow", &TTabSheet::OnShow);
}

// A sheet starts hidden; only SetActivePage shows it.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetParentColor(true);
}

TTabSheet::~TTabSheet() {
  // Leaving the list here keeps pages_ free of a dead pointer, and lets another page become
  // active.
  if (TPageControl* pc = PageControl()) pc->RemovePage(this);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

void TTabSheet::SetPageControl(TPageControl* pc) { SetParent(pc); }

// The check throws before anything changes. Setting the same parent again returns early: otherwise
// the sheet would be removed and then appended at the end. The base SetParent runs before
// InsertPage because SetActivePage there requires PageControl() to name the new control already.
void TTabSheet::SetParent(TWinControl* parent) {
  if (parent != nullptr && dynamic_cast<TPageControl*>(parent) == nullptr)
    throw EInvalidOperation(QStringLiteral("A tab sheet needs a page control as parent"));
  TPageControl* old = PageControl();
  if (old == parent && parent != nullptr) return;
  if (old != nullptr) old->RemovePage(this);
  TWinControl::SetParent(parent);
  if (auto* pc = dynamic_cast<TPageControl*>(parent)) pc->InsertPage(this);
}

// The sheet's position in pages_, hidden tabs included.
int TTabSheet::PageIndex() const {
  TPageControl* pc = PageControl();
  if (pc == nullptr) return -1;
  auto it = std::find(pc->pages_.begin(), pc->pages_.end(), this);
  return int(it - pc->pages_.begin());
}

// The sheet is erased first and then reinserted at the clamped place. For example, with 3 pages
// and v = 5, the list holds 2 after the erase, so the sheet goes to index 2, the end. A negative v
// puts it first.
void TTabSheet::SetPageIndex(int v) {
  TPageControl* pc = PageControl();
  if (pc == nullptr) return;
  auto& pages = pc->pages_;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  pages.insert(pages.begin() + std::clamp(v, 0, int(pages.size())), this);
  pc->UpdateTabs();
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  if (TPageControl* pc = PageControl()) {
    // The flag is already cleared, so the search skips this sheet. When no other tab is visible,
    // FindNextPage gives nullptr and no page stays active.
    if (!v && pc->ActivePage() == this) {
      TTabSheet* next = pc->FindNextPage(this, true, true);
      pc->SetActivePage(next != this ? next : nullptr);
    }
    pc->UpdateTabs();
  }
}

// Counts the visible tabs in front of this sheet. For example, with pages A (visible), B (hidden)
// and C (visible), C answers 1 and B answers -1.
int TTabSheet::TabIndex() const {
  TPageControl* pc = PageControl();
  if (pc == nullptr || !tabVisible_) return -1;
  int n = 0;
  for (TTabSheet* p : pc->pages_) {
    if (p == this) return n;
    if (p->tabVisible_) ++n;
  }
  return -1;
}

void TTabSheet::SetImageIndex(int v) {
  imageIndex_ = v;
  if (TPageControl* pc = PageControl()) pc->UpdateTabs();
}

void TTabSheet::TextChanged() {
  if (TPageControl* pc = PageControl()) pc->UpdateTabs();
}

// ---- TPageControl --------------------------------------------------------------------------------

ORV_DESCRIBE(TPageControl) {
  c.Prop("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  c.Prop("CloseButtons", &TPageControl::CloseButtons, &TPageControl::SetCloseButtons).Default(0);
  c.Prop("Images", &TPageControl::Images, &TPageControl::SetImages);
  c.Prop("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).Default(0);
  c.Prop("Style", &TPageControl::Style, &TPageControl::SetStyle).Default(tsTabs);
  c.Prop("TabIndex", &TPageControl::TabIndex, &TPageControl::SetTabIndex).Stored(false);
  c.Prop("OnChange", &TPageControl::OnChange);
  c.Prop("OnChanging", &TPageControl::OnChanging);
  c.Prop("OnCloseTabClicked", &TPageControl::OnCloseTabClicked);
}

// The default size and colour of a new page control.
TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
  SetColor(clBtnFace);
}

TPageControl::~TPageControl() {
  // Iterates over a copy because RemovePage erases from pages_.
  for (TTabSheet* p : std::vector<TTabSheet*>(pages_)) RemovePage(p);
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return pages_[size_t(index)];
}

// A page already in the list is ignored. While loading, activation is left to Loaded; otherwise
// the first page with a visible tab becomes active.
void TPageControl::InsertPage(TTabSheet* page) {
  if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  pages_.push_back(page);
  if (ComponentState().Contains(csLoading)) {
    UpdateTabs();
    return;
  }
  if (active_ == nullptr && page->TabVisible()) SetActivePage(page);
  UpdateTabs();
  Realign();
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  // The next page is found before the erase, because FindNextPage needs this page's index. active_
  // is cleared first, so SetActivePage does not hide the removed page or fire its OnHide. When
  // this is the only page with a visible tab, FindNextPage gives the page itself back, and no page
  // is activated.
  if (active_ == page) {
    TTabSheet* next = FindNextPage(page, true, true);
    active_ = nullptr;
    pages_.erase(it);
    if (next != page && next != nullptr && !ComponentState().Contains(csDestroying))
      SetActivePage(next);
  } else {
    pages_.erase(it);
  }
  UpdateTabs();
}

void TPageControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Children come out in pages_ order; root is not used.
  for (TTabSheet* p : pages_) proc(p);
  (void)root;
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  // FromHandle gives nullptr when the remembered object has gone, and the cast filters out
  // anything that is not a sheet. The handle is cleared either way.
  if (auto* p = dynamic_cast<TTabSheet*>(TObject::FromHandle(pendingActive_))) SetActivePage(p);
  pendingActive_ = 0;
  // With no page chosen, the first page with a visible tab becomes active.
  if (active_ == nullptr) {
    for (TTabSheet* p : pages_) {
      if (p->TabVisible()) {
        SetActivePage(p);
        break;
      }
    }
  }
  UpdateTabs();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // Pairs with FreeNotification in SetImages: a freed image list is dropped and never used again.
  if (operation == opRemove && component == images_) images_ = nullptr;
}

// The index among all pages, unlike TabIndex, which counts visible tabs only.
int TPageControl::ActivePageIndex() const { return active_ != nullptr ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
  // An index out of range deactivates every page instead of throwing.
  SetActivePage(v >= 0 && v < PageCount() ? pages_[size_t(v)] : nullptr);
}

int TPageControl::TabIndex() const { return active_ != nullptr ? active_->TabIndex() : -1; }

void TPageControl::SetTabIndex(int v) {
  // A negative v, or one that matches no visible tab, leaves the active page as it is. The switch
  // goes through SetActivePage, so no events fire.
  for (TTabSheet* p : pages_) {
    if (p->TabIndex() == v && v >= 0) {
      SetActivePage(p);
      return;
    }
  }
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page != nullptr && page->PageControl() != this) {
    // While loading, a sheet may be named before it is parented, so it is remembered by handle for
    // Loaded.
    if (ComponentState().Contains(csLoading)) {
      pendingActive_ = page->ObjectHandle();
      return;
    }
    throw EInvalidOperation(
        QStringLiteral("Tab sheet '%1' is not in page control '%2'").arg(page->Name(), Name()));
  }
  if (page == active_) return;
  TTabSheet* old = active_;
  // active_ changes before OnHide and OnShow run, so their handlers see the new ActivePage.
  // Realign runs before the page is shown, so the page already has its bounds.
  active_ = page;
  if (old != nullptr) {
    old->SetVisible(false);
    old->OnHide(old);
  }
  if (page != nullptr) {
    Realign();
    page->SetVisible(true);
    page->BringToFront();
    page->OnShow(page);
  }
  UpdateTabs();
}

bool TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page == active_) return true;
  bool allow = true;
  OnChanging(this, allow);
  if (!allow) {
    // The bar has already moved to the clicked tab; rebuilding it puts the selection back on the
    // active page.
    UpdateTabs();
    return false;
  }
  SetActivePage(page);
  OnChange(this);
  return true;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward,
                                      bool checkTabVisible) const {
  if (pages_.empty()) return nullptr;
  const int n = PageCount();
  // With no current page, the start is chosen so that the first candidate is index 0 going forward
  // or the last page going backward. For example, with n = 3 and the current page at 2, going
  // forward tries 0, then 1, then 2. The current page itself comes back when it is the only match.
  int start = current != nullptr ? current->PageIndex() : -1;
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TTabSheet* p = pages_[size_t(i)];
    if (!checkTabVisible || p->TabVisible()) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* next = FindNextPage(active_, goForward, checkTabVisible);
  if (next != nullptr && next != active_) ChangeActivePage(next);
}

void TPageControl::DefaultHandler(TMessage& message) {
  // Result becomes 1 only when a page switch was attempted. Otherwise the message still ends here,
  // without base handling.
  if (message.Msg == CM_DIALOGKEY && message.WParam == VK_TAB) {
    if (Visible() && IsEnabledInTree() && PageCount() > 1) {
      SelectNextPage(message.LParam != kDialogKeyBackward);
      message.Result = 1;
    }
    return;
  }
  TWinControl::DefaultHandler(message);
}

void TPageControl::SetStyle(TTabStyle v) {
  style_ = v;
  UpdateTabs();
}

void TPageControl::SetCloseButtons(bool v) {
  closeButtons_ = v;
  UpdateTabs();
}

void TPageControl::SetImages(TComponent* v) {
  // Moves the free notification from the old list to the new one.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v != nullptr) v->FreeNotification(this);
  UpdateTabs();
}

void TPageControl::CloseTabClicked(TTabSheet* page) { OnCloseTabClicked(page); }

void TPageControl::AdjustClientRect(TRect& rect) const {
  TWinControl::AdjustClientRect(rect);
  // Leaves room for the tab strip and a 4-pixel border. For example, 0,0,289,193 coming from the
  // base becomes 4,24,285,189.
  rect.Top += TabHeight + 2;
  rect.Left += 4;
  rect.Right -= 4;
  rect.Bottom -= 4;
}

void TPageControl::AlignControlsIn(TControl* control, TRect& rect) {
  (void)control;
  AdjustClientRect(rect);
  for (TTabSheet* p : pages_) {
    // Every page, hidden ones too, gets the same rectangle; a negative width or height becomes 0.
    p->PlaceBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
  }
}

QWidget* TPageControl::CreateWidget(QWidget* parentWidget) {
  auto* w = new TBridge<QWidget>(parentWidget);
  w->setAutoFillBackground(true);
  // A press on the tab strip is a press on the control (its mouse handlers fold and unfold
  // what the tabs stand for), as much as a change of tab.
  auto* bar = new TBridge<QTabBar>(w);
  BindWidget(bar, this);
  bar->setDrawBase(true);
  bar->setExpanding(false);
  tabBar_ = bar;
  // The lambdas keep the handle, not the pointer, and reach the control through OnControl.
  const qint64 h = ObjectHandle();
  QObject::connect(bar, &QTabBar::currentChanged, [h](int index) {
    OnControl<TPageControl>(h, [&](TPageControl* pc) {
      // The bar raises currentChanged while UpdateTabs removes, adds and selects tabs; those
      // changes are not the user's and are ignored.
      if (pc->syncing_) return;
      TTabSheet* target = nullptr;
      // The bar counts only visible tabs, so its index is matched against each sheet's TabIndex.
      for (TTabSheet* p : pc->pages_) {
        if (p->TabIndex() == index) target = p;
      }
      if (target != nullptr) pc->ChangeActivePage(target);
    });
  });
  QObject::connect(bar, &QTabBar::tabCloseRequested, [h](int index) {
    OnControl<TPageControl>(h, [&](TPageControl* pc) {
      for (TTabSheet* p : pc->pages_) {
        if (p->TabIndex() == index) {
          pc->CloseTabClicked(p);
          return;
        }
      }
    });
  });
  return w;
}

void TPageControl::UpdateWidget() {
  TWinControl::UpdateWidget();
  UpdateTabs();
}

void TPageControl::Resize() {
  TWinControl::Resize();
  // Keeps the bar as wide as the control minus a 2-pixel margin on each side.
  if (tabBar_) tabBar_->setGeometry(2, 0, std::max(0, Width() - 4), TabHeight);
}

void TPageControl::UpdateTabs() {
  if (!tabBar_) return;
  syncing_ = true;
  QTabBar* bar = tabBar_;
  while (bar->count() > 0) bar->removeTab(0);
  bar->setTabsClosable(closeButtons_);
  bar->setShape(style_ == tsTabs ? QTabBar::RoundedNorth : QTabBar::RoundedNorth);
  for (TTabSheet* p : pages_) {
    if (!p->TabVisible()) continue;
    QString caption = p->Caption();
    // Double ampersands are parked in a placeholder, single ampersands are removed, and then the
    // doubles come back. For example, "Save && &Exit" becomes "Save && Exit".
    caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QLatin1String("&&"));
    bar->addTab(ImageListIcon(images_, p->ImageIndex()), caption);
  }
  // TabIndex is -1 when no page is active.
  bar->setCurrentIndex(TabIndex());
  bar->setGeometry(2, 0, std::max(0, Width() - 4), TabHeight);
  bar->show();
  syncing_ = false;
}
