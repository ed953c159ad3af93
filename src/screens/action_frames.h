#pragma once
// The base of the screens' frames: joins the script root that owns it, offers its actions to
// the hosting browser frame, shares the status line, toggles "Все поля" of its grids, and
// hides a grid's editor on 0x2B32 (repeated LParam more times). TToolFrame adds the
// two-sided tool bar with its show/hide action; TTabFrame is a page control whose flat tabs
// fold the hosting panel to the tab strip when the current tab is clicked again.
#include "data_modules.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/toolbar.h"

class TActionFrame : public TFrame {
  ORV_CLASS(TActionFrame, TFrame)
  explicit TActionFrame(TComponent* owner);
  ~TActionFrame() override;
  void AfterConstruction() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  QString StatusText() const { return orvdm::StatusText(); }
  void SetStatusText(const QString& text) { orvdm::SetStatusText(text); }
  bool ParentVisible() const;
  void SetParentVisible(bool visible);

  void ViewAllActionExecute(TObject*);
  void ViewAllActionUpdate(TObject*) {}
  void DBGridCellClick(TObject*) {}
  // Grid and tree events forwarded to the form's selection handler (nothing without one).
  void SelectionChanged(TObject* sender);
  void DBGridEllipsisClick(TObject* sender);
  void DBGridSearchClick(TObject* sender);
  void DBGridCopyRecClick(TObject* sender);
  void DBGridKeyPress(TObject*, QChar&) {}
  TXOrvRefs* Refs() { return &refs_; }
  static void RegisterMessages();

  TActionList* ActionList = nullptr;
  TPopupMenu* RootPopupMenu = nullptr;
  TAction* ViewAllAction = nullptr;

 private:
  // Grids put into the frame tell the form's selection handler when they take the focus or
  // a column and when their ellipsis is clicked (events a layout sets stay its own).
  void BindInsertedGrids();
  TXOrvRefs refs_;
  std::vector<qint64> inserted_;
};

class TToolFrame : public TActionFrame {
  ORV_CLASS(TToolFrame, TActionFrame)
  explicit TToolFrame(TComponent* owner) : TActionFrame(owner) {}
  void AfterConstruction() override;
  void ToolBarViewActionExecute(TObject*);
  // The right tool bar takes the width its buttons need, but never more than the left bar
  // leaves of the frame's width; what does not fit goes under the bar's chevron.
  void FitToolBars(TObject* sender = nullptr);

  TPanel* ToolFormPanel = nullptr;
  TPanel* ToolBarPanel = nullptr;
  TToolBar* ToolBar = nullptr;
  TToolBar* RightToolBar = nullptr;
  TAction* ToolBarViewAction = nullptr;
};

class TTabFrame : public TActionFrame {
  ORV_CLASS(TTabFrame, TActionFrame)
  explicit TTabFrame(TComponent* owner) : TActionFrame(owner) {}
  void AfterConstruction() override;

  void ViewTabActionExecute(TObject*);
  void PageControlMouseUp(TObject*, TMouseButton, TShiftState, int, int) { AdjustHeight(); }
  // Folds or unfolds the hosting panel (flat tabs only), and keeps colours in step.
  void AdjustHeight();

  TPageControl* PageControl = nullptr;
  TAction* ViewTabAction = nullptr;
  int LastPageIndex = -1;
  int SavedHeight = 0;
};

namespace orvactionfr {
// Administration mode: "Все поля" is offered only then (set at login for the system user).
bool AdminMode();
void SetAdminMode(bool on);
// Hides a grid's in-place editor (0x2B32).
enum : quint32 { AM_HIDEEDITOR = 0x2B32 };
}  // namespace orvactionfr
