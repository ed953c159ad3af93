/*
 * Runs the main window's browser layer: the status-bar clock and panels, the client tabs, the
 * window-size menu, the action-list registry, the full-copy command and the main menu's "Окно" and
 * "Печать" copies. Each tab's Tag holds the handle of the frame it hosts, and ClientWindow,
 * ActiveClientFrame and SyncMenus all read the frame back from it. On every idle pass,
 * UpdateActions enables the full-copy action for the focused control and calls SyncMenus.
 * SyncMenus compares a text snapshot of each source menu with the one it stored last and rebuilds
 * a copy only when the two differ. Each copied item keeps its source item's handle in its Tag, so
 * MirrorClick can pass a click on to that source item.
 */
#include "main_window_browser.h"

#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "core/root_environment.h"
#include "db/interfaces.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "core/parameters.h"
#include "core/toolbox.h"
#include "core/environment_startup.h"
#include "main_data.h"
#include "object_data.h"
#include "status_form.h"
#include "tree_browser_frame.h"
#include "platform/rtl/datetime.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <algorithm>
#include <functional>

// Publishes the named fields and handlers of the base window, together with its status-bar
// interface, under the names given here.
ORV_DESCRIBE(TCustomBrowForm) {
  c.Implements<IrStatusBar>();
  c.Field("BrowFormPanel", &TCustomBrowForm::BrowFormPanel);
  c.Field("PageControl", &TCustomBrowForm::PageControl);
  c.Field("StatusBar", &TCustomBrowForm::StatusBar);
  c.Field("ClockTimer", &TCustomBrowForm::ClockTimer);
  c.Field("StartToolMenu", &TCustomBrowForm::StartToolMenu);
  c.Field("WinToolMenu", &TCustomBrowForm::WinToolMenu);
  c.Field("SizeMenuItem", &TCustomBrowForm::SizeMenuItem);
  c.Method("FormCreate", &TCustomBrowForm::FormCreate);
  c.Method("ClockTimerTimer", &TCustomBrowForm::ClockTimerTimer);
  c.Method("NextWinActionExecute", &TCustomBrowForm::NextWinActionExecute);
  c.Method("PrevWinActionExecute", &TCustomBrowForm::PrevWinActionExecute);
  c.Method("PageControlCloseTabClicked", &TCustomBrowForm::PageControlCloseTabClicked);
  c.Method("SizeMenuItemClick", &TCustomBrowForm::SizeMenuItemClick);
  c.Method("StatusBarMouseDown", &TCustomBrowForm::StatusBarMouseDown);
  c.Method("ExitActionExecute", &TCustomBrowForm::ExitActionExecute);
  c.Method("CloseAllActionExecute", &TCustomBrowForm::CloseAllActionExecute);
}

ORV_DESCRIBE(TBrowForm) {
  c.Implements<IXOrvActionLists>();
  c.Method("CloseActionExecute", &TBrowForm::CloseActionExecute);
  // The edit, print-setup and search-all handlers exist under their names but are all bound to
  // Noop, so they do nothing.
  c.Method("CopyActionExecute", &TBrowForm::Noop);
  c.Method("CutActionExecute", &TBrowForm::Noop);
  c.Method("PasteActionExecute", &TBrowForm::Noop);
  c.Method("PrintSetupActionExecute", &TBrowForm::Noop);
  c.Method("SearchAllActionExecute", &TBrowForm::Noop);
  c.Method("CopyContActionExecute", &TBrowForm::CopyContActionExecute);
  c.Method("FindItemMIClick", &TBrowForm::FindItemMIClick);
  c.Method("FindNextMIClick", &TBrowForm::FindNextMIClick);
  c.Method("FindPrevMIClick", &TBrowForm::FindPrevMIClick);
}

void TCustomBrowForm::FormCreate(TObject*) {
  // The hook captures the form's handle rather than a pointer, and it calls CloseClientTabs only
  // when that handle still resolves to a browser form.
  orvmdm::SetCloseClientTabs([h = ObjectHandle()] {
    if (auto* f = dynamic_cast<TCustomBrowForm*>(TObject::FromHandle(h))) f->CloseClientTabs();
  });
  // The help file comes from the File entry of the HELP section, or ORV.CHM by default, and it is
  // installed only when that file exists.
  const QString help = orvcls::RootEnv().Params != nullptr
                           ? orvcls::RootEnv().Params->ReadString(QStringLiteral("HELP"),
                                                                  QStringLiteral("File"),
                                                                  QStringLiteral("ORV.CHM"))
                           : QStringLiteral("ORV.CHM");
  if (Application != nullptr && QFileInfo::exists(help)) Application->SetHelpFile(help);
  // The first two panels are sized to fit the sample date and time text plus 8 pixels. A bar with
  // fewer than two panels is left as it is.
  if (StatusBar != nullptr && StatusBar->Panels()->Count() >= 2) {
    const QFontMetrics metrics{QFont()};
    StatusBar->Panels()->Items(0)->SetWidth(metrics.horizontalAdvance(QStringLiteral("88.88.8888")) + 8);
    StatusBar->Panels()->Items(1)->SetWidth(metrics.horizontalAdvance(QStringLiteral("88:88:88")) + 8);
  }
  if (ClockTimer != nullptr) ClockTimer->SetTicksDuringWaits(true);
  // One tick is run at once so that the date and time show before the timer first fires.
  ClockTimerTimer(this);
}

void TCustomBrowForm::ClockTimerTimer(TObject*) {
  if (StatusBar == nullptr || StatusBar->Panels()->Count() < 2) return;
  const TDateTime now = Now();
  StatusBar->Panels()->Items(0)->SetText(orvsys::FormatDateTimeLocal(QStringLiteral("dd.mm.yyyy"), now));
  StatusBar->Panels()->Items(1)->SetText(orvsys::FormatDateTimeLocal(QStringLiteral("hh:nn:ss"), now));
}

void TCustomBrowForm::NextWinActionExecute(TObject*) {
  if (PageControl != nullptr) PageControl->SelectNextPage(true);
}

void TCustomBrowForm::PrevWinActionExecute(TObject*) {
  if (PageControl != nullptr) PageControl->SelectNextPage(false);
}

void TCustomBrowForm::PageControlCloseTabClicked(TObject* sender) {
  auto* tab = dynamic_cast<TTabSheet*>(sender);
  if (tab == nullptr) return;
  // A row typed into the tab's lists is saved before the tab goes; one the server refuses
  // keeps the tab open with the reason shown.
  if (PostEditedRows({tab})) tab->Free();
}

void TCustomBrowForm::CloseClientTabs() {
  if (PageControl == nullptr) return;
  // Runs from the last tab to the first, and checks the count again before each close. A close can
  // remove pages, or a refused row can keep a tab open, so with three tabs i goes 2, 1, 0 and any
  // index now past the end is skipped.
  for (int i = PageControl->PageCount() - 1; i >= 0; --i)
    if (i < PageControl->PageCount()) PageControlCloseTabClicked(PageControl->Pages(i));
}

// Takes the size from the menu caption. With "1024x768 pixels", the text before 'x' gives 1024 and
// the text after 'x' up to the first space gives 768. If either number fails to parse, or there is
// no 'x', the click does nothing.
void TCustomBrowForm::SizeMenuItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr) return;
  const QString caption = item->Caption();
  const qsizetype x = caption.indexOf(QLatin1Char('x'));
  if (x < 0) return;
  bool okW = false, okH = false;
  const int w = caption.left(x).trimmed().toInt(&okW);
  const int h = caption.mid(x + 1).section(QLatin1Char(' '), 0, 0).toInt(&okH);
  if (!okW || !okH) return;
  // The window is made normal first, so the new width and height apply to the normal window and
  // not to a maximized one.
  SetWindowState(wsNormal);
  SetWidth(w);
  SetHeight(h);
}

void TCustomBrowForm::StatusBarMouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
  // Only the right button opens the status log window, and it opens as a modal window.
  if (button != mbRight) return;
  if (TStatusForm* f = orvstatusf::StatusForm()) f->ShowModal();
}

void TCustomBrowForm::CloseAllActionExecute(TObject* sender) {
  // The main data module's close-all: save or undo pending work, then close client forms.
  if (TMainDM* dm = orvmdm::MainDM()) dm->CloseAllActionExecute(sender);
}

int TCustomBrowForm::ClientWindowCount() const {
  return PageControl != nullptr ? PageControl->PageCount() : 0;
}

// Returns the frame that the tab's Tag refers to, or the tab itself when the Tag resolves to no
// component. An index out of range, or a missing page control, gives nullptr.
TComponent* TCustomBrowForm::ClientWindow(int index) const {
  if (PageControl == nullptr || index < 0 || index >= PageControl->PageCount()) return nullptr;
  TTabSheet* tab = PageControl->Pages(index);
  // The tab's tag refers to the frame it hosts.
  if (auto* frame = dynamic_cast<TComponent*>(TObject::FromHandle(tab->Tag()))) return frame;
  return tab;
}

bool TCustomBrowForm::LoginShown() const {
  return BrowFormPanel == nullptr || !BrowFormPanel->Visible();
}

void TCustomBrowForm::ShowBrowserLayer() {
  // Returns early once the browser panel is visible, so the fixed 1024x720 normal size and the
  // maximize happen only on the first switch away from the login layer.
  if (!LoginShown()) return;
  if (PassPanel != nullptr) PassPanel->SetVisible(false);
  if (BrowFormPanel != nullptr) BrowFormPanel->SetVisible(true);
  // The login layer has no menu bar; the browser layer has the main menu.
  if (MainMenu != nullptr) SetMenu(MainMenu);
  SetBorderStyle(bsSizeable);
  SetPosition(poDesigned);
  SetWidth(1024);
  SetHeight(720);
  SetWindowState(wsMaximized);
}

void TCustomBrowForm::LoginAccepted() {
  // Designer rights are known only now: the action and the popup's items follow them.
  if (TMainDM* dm = orvmdm::MainDM(); dm != nullptr && dm->DesignAction != nullptr)
    dm->DesignAction->SetEnabled(orvcls::DesignerAllowed);
  ShowDesignerItems();
}

int TCustomBrowForm::PanelCount() { return StatusBar != nullptr ? StatusBar->Panels()->Count() : -1; }

namespace {
// A negative index counts from the end. With 4 panels, -1 gives 3 and -4 gives 0, while -5 or 4
// gives -1, which means no panel.
int PanelIndex(TStatusBar* bar, int index) {
  const int n = bar->Panels()->Count();
  const int i = index < 0 ? n + index : index;
  return i >= 0 && i < n ? i : -1;
}
}  // namespace

QString TCustomBrowForm::PanelText(int index) {
  // With no status bar the text is a single space. An index out of range gives an empty string.
  if (StatusBar == nullptr) return QStringLiteral(" ");
  const int i = PanelIndex(StatusBar, index);
  return i >= 0 ? StatusBar->Panels()->Items(i)->Text() : QString();
}

void TCustomBrowForm::SetPanelText(int index, const QString& text) {
  if (StatusBar == nullptr) return;
  const int i = PanelIndex(StatusBar, index);
  if (i >= 0) StatusBar->Panels()->Items(i)->SetText(text);
  // The bar is repainted even when the index matched no panel.
  StatusBar->Invalidate();
}

QString TCustomBrowForm::StatusText() { return PanelText(-1); }

// Besides the last panel, each status text is also appended as a line to the status log window.
void TCustomBrowForm::SetStatusText(const QString& text) {
  SetPanelText(-1, text);
  orvstatusf::NeedStatusForm()->AddLine(text);
}

TBrowForm::TBrowForm(TComponent* owner) : TCustomBrowForm(owner) {
  SetName(QStringLiteral("BrowForm"));
}

void TBrowForm::AfterConstruction() {
  TCustomBrowForm::AfterConstruction();
  if (TMainDM* dm = orvmdm::MainDM(); dm != nullptr && dm->DesignAction != nullptr)
    dm->DesignAction->SetEnabled(orvcls::DesignerAllowed);
}

// The list is registered with the form on every call, before the duplicate check. The registry
// itself keeps each handle once and returns its existing index, and a null list is stored as
// handle 0.
int TBrowForm::AddActionList(TCustomActionList* list) {
  const qint64 h = list != nullptr ? list->ObjectHandle() : 0;
  // The window's shortcuts reach the actions of the lists registered here.
  if (list != nullptr) TCustomForm::AddActionList(list);
  for (size_t i = 0; i < lists_.size(); ++i)
    if (lists_[i] == h) return int(i);
  lists_.push_back(h);
  return int(lists_.size()) - 1;
}

void TBrowForm::RemoveActionList(TCustomActionList* list) {
  const qint64 h = list != nullptr ? list->ObjectHandle() : 0;
  if (list != nullptr) TCustomForm::RemoveActionList(list);
  // Every entry with this handle is removed, and the indexes of the lists after it move down by
  // one.
  lists_.erase(std::remove(lists_.begin(), lists_.end(), h), lists_.end());
}

TDataSet* TBrowForm::CopyContDataSet(TWinControl* control) {
  TDataSource* source = nullptr;
  // A grid qualifies only when it is not read-only and its options include dgEditing. A tree
  // qualifies only when it is not read-only. Any other control has no source and gives nullptr.
  if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(control)) {
    if (grid->GetReadOnly() || !grid->Options().Contains(dgEditing)) return nullptr;
    source = grid->GetDataSource();
  } else if (auto* tree = dynamic_cast<TDBTreeView*>(control)) {
    if (tree->ReadOnly()) return nullptr;
    source = tree->DataSource();
  }
  TDataSet* dataSet = source != nullptr ? source->DataSet() : nullptr;
  return Supports<IListFields>(dataSet) != nullptr ? dataSet : nullptr;
}

TClientFrame* TBrowForm::ActiveClientFrame() const {
  TTabSheet* tab = PageControl != nullptr ? PageControl->ActivePage() : nullptr;
  return tab != nullptr ? dynamic_cast<TClientFrame*>(TObject::FromHandle(tab->Tag())) : nullptr;
}

void TBrowForm::FindItemMIClick(TObject* sender) {
  if (TClientFrame* frame = ActiveClientFrame()) frame->FindFirstActionExecute(sender);
}
void TBrowForm::FindNextMIClick(TObject* sender) {
  if (TClientFrame* frame = ActiveClientFrame()) frame->FindNextActionExecute(sender);
}
void TBrowForm::FindPrevMIClick(TObject* sender) {
  if (TClientFrame* frame = ActiveClientFrame()) frame->FindPrevActionExecute(sender);
}

void TBrowForm::UpdateActions() {
  TCustomBrowForm::UpdateActions();
  if (auto* action = dynamic_cast<TCustomAction*>(FindComponent(QStringLiteral("CopyContAction"))))
    action->SetEnabled(CopyContDataSet(ActiveControl()) != nullptr);
  SyncMenus();
}

void TBrowForm::ShowBrowserLayer() {
  TCustomBrowForm::ShowBrowserLayer();
  SyncMenus();
}

namespace {

// What a menu shows of its items: enough to tell when a copy of them is out of date.
void AddShown(const TMenuItem* item, QString& out) {
  // Writes the handle, then +/- for enabled, v/h for visible and x/o for checked, then the caption
  // and the children in parentheses. An enabled, visible, unchecked item 42 captioned "Окно" with
  // no children gives "42+voОкно()". Image index and hint are not included.
  out += QString::number(item->ObjectHandle()) + QLatin1Char(item->Enabled() ? '+' : '-') +
         QLatin1Char(item->Visible() ? 'v' : 'h') + QLatin1Char(item->Checked() ? 'x' : 'o') +
         item->Caption() + QLatin1Char('(');
  for (int i = 0; i < item->Count(); ++i) AddShown(item->Items(i), out);
  out += QLatin1Char(')');
}

// The print commands the panels placed into a tab's menu ("Печать" as the first step of their
// category's path), in the menu's order.
void CollectPrintItems(TMenuItem* item, std::vector<TMenuItem*>& out) {
  // The category's first character is dropped and a backslash is appended before the match. A
  // category of "1\Печать" becomes "\Печать\" and matches, while "1\Печатьформ" becomes
  // "\Печатьформ\" and does not. A matching visible item is taken whole; any other item is
  // searched through its children instead.
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    auto* action = dynamic_cast<TCustomAction*>(c->Action());
    const QString path =
        action != nullptr ? action->Category().mid(1) + QLatin1Char('\\') : QString();
    if (path.startsWith(QString::fromUtf8("\\Печать\\")) && c->Visible())
      out.push_back(c);
    else
      CollectPrintItems(c, out);
  }
}

}  // namespace

void TBrowForm::MirrorClick(TObject* sender) {
  auto* mirror = dynamic_cast<TMenuItem*>(sender);
  // The copy's Tag holds the handle of the item it was made from, and the click is passed on to
  // that item when it still resolves.
  if (auto* item = mirror != nullptr ? dynamic_cast<TMenuItem*>(TObject::FromHandle(mirror->Tag()))
                                     : nullptr)
    item->Click();
}

void TBrowForm::SyncMenus() {
  // Copies the items under a main-menu item; taken out of the menu meanwhile, so that the
  // menu bar is made again once rather than for every item.
  auto copyInto = [this](TMenuItem* target, const std::vector<TMenuItem*>& items) {
    TMenuItem* parent = target->Parent();
    const int at = parent != nullptr ? parent->IndexOf(target) : -1;
    if (parent != nullptr) parent->Delete(at);
    target->Clear();
    std::function<void(TMenuItem*, TMenuItem*)> copy = [&](TMenuItem* to, TMenuItem* from) {
      auto* item = new TMenuItem(this);
      item->SetCaption(from->Caption());
      item->SetEnabled(from->Enabled());
      item->SetVisible(from->Visible());
      item->SetChecked(from->Checked());
      item->SetImageIndex(from->ImageIndex());
      item->SetHint(from->Hint());
      item->SetTag(from->ObjectHandle());
      item->OnClick.Bind<&TBrowForm::MirrorClick>(this);
      to->Add(item);
      for (int i = 0; i < from->Count(); ++i) copy(item, from->Items(i));
    };
    for (TMenuItem* item : items) copy(target, item);
    // The target is enabled only when it received items, which is what greys "Печать" when there
    // are no print commands.
    target->SetEnabled(target->Count() > 0);
    if (parent != nullptr) parent->Insert(at, target);
  };
  // Looked up by name: the form's parts may be freed by a script (DestroyTagComponents).
  auto part = [this](const char* name) { return FindComponent(QString::fromLatin1(name)); };
  auto* winMI = dynamic_cast<TMenuItem*>(part("WinMI"));
  auto* winMenu = dynamic_cast<TPopupMenu*>(part("WinToolMenu"));
  if (winMI != nullptr && winMenu != nullptr) {
    QString shown;
    AddShown(winMenu->Items(), shown);
    // The copy is rebuilt only when the window menu's snapshot has changed since the last pass.
    if (shown != winMenuShown_) {
      winMenuShown_ = shown;
      std::vector<TMenuItem*> items;
      for (int i = 0; i < winMenu->Items()->Count(); ++i)
        items.push_back(winMenu->Items()->Items(i));
      copyInto(winMI, items);
    }
  }
  if (auto* printMI = dynamic_cast<TMenuItem*>(part("PrintMI"))) {
    auto* pages = dynamic_cast<TPageControl*>(part("PageControl"));
    TTabSheet* tab = pages != nullptr ? pages->ActivePage() : nullptr;
    auto* frame =
        tab != nullptr ? dynamic_cast<TCustomBrowFrame*>(TObject::FromHandle(tab->Tag())) : nullptr;
    auto* menu =
        frame != nullptr
            ? dynamic_cast<TPopupMenu*>(frame->FindComponent(QStringLiteral("MainToolMenu")))
            : nullptr;
    std::vector<TMenuItem*> items;
    if (menu != nullptr) CollectPrintItems(menu->Items(), items);
    QString shown;
    for (TMenuItem* item : items) AddShown(item, shown);
    // The menu is also rebuilt when its enabled state disagrees with the list. On a first pass
    // with no print items the snapshot is "", equal to the stored one, but an enabled "Печать"
    // still gets emptied and greyed.
    if (shown != printMenuShown_ || printMI->Enabled() == items.empty()) {
      printMenuShown_ = shown;
      copyInto(printMI, items);
    }
  }
}

void TBrowForm::CopyContActionExecute(TObject*) {
  TDataSet* dataSet = CopyContDataSet(ActiveControl());
  IListFields* fields = Supports<IListFields>(dataSet);
  if (fields == nullptr) return;
  // The command needs ID, BASEID and TYPEID fields and a current ID that is neither null nor 0.
  // Otherwise nothing happens.
  TField* id = fields->FindField(QStringLiteral("ID"));
  if (id == nullptr || fields->FindField(QStringLiteral("BASEID")) == nullptr ||
      fields->FindField(QStringLiteral("TYPEID")) == nullptr || id->IsNull() || id->AsInteger() == 0)
    return;
  // The ID is read before the insert, because the insert moves the list to the new record. A
  // current ID of 17 gives a new record with BASEID 17 and TYPEID 0.
  const Variant former = id->Value();
  fields->InsertWithSave();
  fields->FieldByName(QStringLiteral("BASEID"))->SetValue(former);
  fields->FieldByName(QStringLiteral("TYPEID"))->SetAsInteger(0);
}
