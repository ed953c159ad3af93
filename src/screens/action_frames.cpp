/*
 * Provides a base frame for action screens and two kinds built on it. TActionFrame attaches to the
 * root, registers its action lists with refs_, and routes grid enter, column-enter and ellipsis
 * events to whatever selection refs_ holds. Grids inserted while the frame is built are collected
 * by Notification and bound after construction or loading. TToolFrame splits its strip's width
 * between a left and a right toolbar whenever the strip or either bar changes. TTabFrame places
 * itself in its owner and, outside a browser window, folds and unfolds its panel by its tabs.
 */
#include "action_frames.h"

#include "controls/collapsible_splitter.h"
#include "controls/data_grid.h"
#include "core/admin_mode.h"
#include "core/root_environment.h"
#include "fields.h"
#include "root_form.h"
#include "platform/ui/grids.h"
#include "platform/ui/messages.h"
#include "script/application.h"

#include <algorithm>

namespace orvactionfr {
// These read and set the shared admin flag; in this code ViewAllAction is enabled from it only
// when a frame is constructed.
bool AdminMode() { return orvcls::AdminMode; }
void SetAdminMode(bool on) { orvcls::AdminMode = on; }
}  // namespace orvactionfr

ORV_DESCRIBE(TActionFrame) {
  c.Prop("StatusText", &TActionFrame::StatusText, &TActionFrame::SetStatusText).Stored(false);
  c.Field("ActionList", &TActionFrame::ActionList);
  c.Field("RootPopupMenu", &TActionFrame::RootPopupMenu);
  c.Field("ViewAllAction", &TActionFrame::ViewAllAction);
  c.Method("ViewAllActionExecute", &TActionFrame::ViewAllActionExecute);
  c.Method("ViewAllActionUpdate", &TActionFrame::ViewAllActionUpdate);
  c.Method("DBGridCellClick", &TActionFrame::DBGridCellClick);
  c.Method("SelectionChanged", &TActionFrame::SelectionChanged);
  c.Method("DBGridEllipsisClick", &TActionFrame::DBGridEllipsisClick);
  c.Method("DBGridSearchClick", &TActionFrame::DBGridSearchClick);
  c.Method("DBGridCopyRecClick", &TActionFrame::DBGridCopyRecClick);
  c.Method("DBGridKeyPress", &TActionFrame::DBGridKeyPress);
}

ORV_DESCRIBE(TToolFrame) {
  c.Field("ToolFormPanel", &TToolFrame::ToolFormPanel);
  c.Field("ToolBarPanel", &TToolFrame::ToolBarPanel);
  c.Field("ToolBar", &TToolFrame::ToolBar);
  c.Field("RightToolBar", &TToolFrame::RightToolBar);
  c.Field("ToolBarViewAction", &TToolFrame::ToolBarViewAction);
  c.Method("ToolBarViewActionExecute", &TToolFrame::ToolBarViewActionExecute);
}

ORV_DESCRIBE(TTabFrame) {
  c.Field("PageControl", &TTabFrame::PageControl);
  c.Field("ViewTabAction", &TTabFrame::ViewTabAction);
  c.Method("ViewTabActionExecute", &TTabFrame::ViewTabActionExecute);
  c.Method("PageControlMouseUp", &TTabFrame::PageControlMouseUp);
}

// The handler hides the editor of the grid whose handle is in WParam and, while LParam is above
// zero, posts the message again with LParam one less. With LParam 2 the editor is hidden three
// times, each time from a newly posted message.
void TActionFrame::RegisterMessages() {
  RegisterMessageHandler(
      TActionFrame::StaticClass(), orvactionfr::AM_HIDEEDITOR, [](TObject* self, TMessage& m) {
        if (auto* grid = dynamic_cast<TCustomGrid*>(TObject::FromHandle(m.WParam)))
          grid->HideEditor();
        if (m.LParam > 0) PostMessageTo(self, orvactionfr::AM_HIDEEDITOR, m.WParam, m.LParam - 1);
      });
}

TActionFrame::TActionFrame(TComponent* owner) : TFrame(owner) {}

// Fields are bound and the frame attached before refs_ registers the action lists; an unaligned
// frame fills its parent.
void TActionFrame::AfterConstruction() {
  TFrame::AfterConstruction();
  screens::BindFields(this);
  orvlib99::AttachToRoot(this);
  if (Align() == alNone) SetAlign(alClient);
  refs_.SetOwner(this);
  refs_.RegisterActionLists(ActionList);
  BindInsertedGrids();
  if (ViewAllAction != nullptr) ViewAllAction->SetEnabled(orvactionfr::AdminMode());
}

// Repeats the binding for components inserted while loading, before the base Loaded runs.
void TActionFrame::Loaded() {
  screens::BindFields(this);
  refs_.RegisterActionLists(ActionList);
  BindInsertedGrids();
  TFrame::Loaded();
}

void TActionFrame::Notification(TComponent* component, TOperation operation) {
  TFrame::Notification(component, operation);
  refs_.Notification(component, operation);
  // Still being made: what it is shows once it is.
  if (operation == opInsert && component != nullptr) inserted_.push_back(component->ObjectHandle());
}

// The queue is swapped out first, so anything inserted during binding waits for the next call.
// Handles that no longer give a TOrvCustomDBGrid are skipped, and handlers that are already
// assigned are kept.
void TActionFrame::BindInsertedGrids() {
  std::vector<qint64> pending;
  pending.swap(inserted_);
  for (qint64 h : pending) {
    auto* grid = dynamic_cast<TOrvCustomDBGrid*>(TObject::FromHandle(h));
    if (grid == nullptr) continue;
    if (!grid->OnEnter.Assigned()) grid->OnEnter.Bind<&TActionFrame::SelectionChanged>(this);
    if (!grid->OnColEnter.Assigned()) grid->OnColEnter.Bind<&TActionFrame::SelectionChanged>(this);
    if (!grid->OnEllipsisClick.Assigned())
      grid->OnEllipsisClick.Bind<&TActionFrame::DBGridEllipsisClick>(this);
  }
}

// Detaches from the root that AfterConstruction attached the frame to.
TActionFrame::~TActionFrame() { orvlib99::DetachFromRoot(this); }

// Each grid handler forwards to the selection refs_ holds and does nothing when there is none.
void TActionFrame::SelectionChanged(TObject* sender) {
  if (IXOrvSelection* s = refs_.Selection()) s->SelectionChanged(sender);
}
void TActionFrame::DBGridEllipsisClick(TObject*) {
  if (IXOrvSelection* s = refs_.Selection()) s->ExecuteSelect();
}
void TActionFrame::DBGridSearchClick(TObject*) {
  if (IXOrvSelection* s = refs_.Selection()) s->SearchClick();
}
void TActionFrame::DBGridCopyRecClick(TObject*) {
  if (IXOrvSelection* s = refs_.Selection()) s->CopyRecClick();
}

bool TActionFrame::ParentVisible() const { return Parent() != nullptr && Parent()->Visible(); }

void TActionFrame::SetParentVisible(bool visible) {
  if (Parent() != nullptr) Parent()->SetVisible(visible);
}

void TActionFrame::ViewAllActionExecute(TObject*) {
  if (ViewAllAction == nullptr) return;
  // The grids say what they show: the action checks itself before this runs, so its mark
  // cannot tell.
  bool all = false;
  // Example: grids showing "*" and "A;B": the first gets an empty mask, the second gets "*", and
  // the action ends checked, following the last grid found.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(Components(i))) {
      all = grid->VisibleFields() != QLatin1String("*");
      grid->SetFormFieldsMask(all ? QStringLiteral("*") : QString());
    }
  ViewAllAction->SetChecked(all);
}

void TToolFrame::AfterConstruction() {
  TActionFrame::AfterConstruction();
  if (ToolBarPanel != nullptr) ToolBarPanel->OnResize.Bind<&TToolFrame::FitToolBars>(this);
  if (ToolBar != nullptr) ToolBar->OnButtonsChanged.Bind<&TToolFrame::FitToolBars>(this);
  if (RightToolBar != nullptr) RightToolBar->OnButtonsChanged.Bind<&TToolFrame::FitToolBars>(this);
  FitToolBars();
}

// Example: a strip 600 wide, the right bar needing 400 and the left 350: cap = max(200, 300) =
// 300, the left gets 300, room is 300, and the right is clamped to 300. With the right needing
// 100, cap is 500, the left keeps 350 and the right its 100. A section that is the strip itself is
// not resized.
void TToolFrame::FitToolBars(TObject*) {
  if (ToolBarPanel == nullptr || RightToolBar == nullptr) return;
  TWinControl* rightSection = RightToolBar->Parent();
  TWinControl* leftSection = ToolBar != nullptr ? ToolBar->Parent() : nullptr;
  const int total = ToolBarPanel->ClientWidth();
  int room = total;
  if (leftSection != nullptr && leftSection != ToolBarPanel && leftSection->Visible()) {
    // The left bar is as wide as its buttons; when both bars do not fit, the right one
    // keeps what it needs up to half the strip and the left shows the rest by its chevron.
    const int cap = std::max(total - RightToolBar->NaturalWidth(), total / 2);
    const int left = std::clamp(ToolBar->NaturalWidth(), 0, std::max(cap, 0));
    ToolBar->SetWidth(left);
    leftSection->SetWidth(left);
    room -= leftSection->Width();
  }
  const int width = std::clamp(RightToolBar->NaturalWidth(), 0, std::max(room, 0));
  RightToolBar->SetWidth(width);
  if (rightSection != nullptr && rightSection != ToolBarPanel) rightSection->SetWidth(width);
}

// The check is flipped here by hand. The whole tool panel hides when it holds exactly one control;
// otherwise only the toolbar strip hides.
void TToolFrame::ToolBarViewActionExecute(TObject*) {
  if (ToolBarViewAction == nullptr) return;
  const bool on = !ToolBarViewAction->Checked();
  ToolBarViewAction->SetChecked(on);
  if (ToolFormPanel != nullptr && ToolFormPanel->ControlCount() == 1)
    ToolFormPanel->SetVisible(on);
  else if (ToolBarPanel != nullptr)
    ToolBarPanel->SetVisible(on);
}

// A frame without a parent is placed in its owner when the owner is a windowed control; the action
// mirrors the parent's visibility.
void TTabFrame::AfterConstruction() {
  TActionFrame::AfterConstruction();
  if (auto* host = dynamic_cast<TWinControl*>(Owner()); host != nullptr && Parent() == nullptr)
    SetParent(host);
  if (ViewTabAction != nullptr) ViewTabAction->SetChecked(ParentVisible());
  // Outside a browser window the tabs are flat buttons that fold their panel.
  if (Refs()->ActionBar() == nullptr && PageControl != nullptr) {
    PageControl->SetStyle(tsFlatButtons);
    SetColor(clBtnFace);
    AdjustHeight();
  }
}

// Toggles the parent's visibility, first placing the frame in its owner when it has no parent;
// with no windowed owner nothing changes.
void TTabFrame::ViewTabActionExecute(TObject*) {
  if (Parent() == nullptr) {
    auto* host = dynamic_cast<TWinControl*>(Owner());
    if (host == nullptr) return;
    SetParent(host);
  }
  SetParentVisible(!ParentVisible());
  if (ViewTabAction != nullptr) ViewTabAction->SetChecked(ParentVisible());
}

// After colouring, it returns unless there is a parent panel, the tabs are flat buttons and the
// panel is not client-aligned. Example: the panel is 200 high and the same tab is active as last
// time: SavedHeight becomes 200 and the panel folds to 28. The next call finds 28 < 33 and
// restores 200. A different tab on an open panel leaves the height as it is.
void TTabFrame::AdjustHeight() {
  SetColor(clBtnFace);
  auto* panel = dynamic_cast<TPanel*>(Parent());
  if (panel != nullptr) panel->SetColor(clBtnFace);
  auto* split = dynamic_cast<TSplitterPanel*>(panel);
  TSplitter* splitter = split != nullptr ? split->Splitter() : nullptr;
  if (splitter != nullptr) splitter->SetColor(clBtnFace);
  if (panel == nullptr || PageControl == nullptr || PageControl->Style() != tsFlatButtons ||
      panel->Align() == alClient)
    return;
  const int current = PageControl->ActivePageIndex();
  if (panel->Height() < 33) {
    panel->SetHeight(SavedHeight);
  } else if (current == LastPageIndex) {
    SavedHeight = panel->Height();
    panel->SetHeight(28);
  }
  panel->SetTop(1);
  // A folded panel opens by its tab, not by dragging its splitter.
  if (splitter != nullptr) splitter->SetEnabled(panel->Height() > 32);
  LastPageIndex = current;
}
