#pragma once
// The main window: the login layer (TMainForm) and, once logged in, the browser layer with
// one closable tab per client window, the status bar (date, time, free panels, status text
// with its log window), the window menu (new, close all, next, previous, the main data
// module's tools, window sizes) and the action lists that client frames register.
#include "main_window_login.h"
#include "platform/ui/comctrls.h"

// The status bar as other modules reach it; a negative index counts from the end.
class IrStatusBar : public IInterface {
 public:
  ORV_INTERFACE_ID(IrStatusBar, "{93AE2A81-9E40-4EFE-ACDB-235C6461DB96}")
  virtual int PanelCount() = 0;
  virtual QString PanelText(int index) = 0;
  virtual void SetPanelText(int index, const QString& text) = 0;
  virtual QString StatusText() = 0;
  virtual void SetStatusText(const QString& text) = 0;
};

class TCustomBrowForm : public TMainForm, public IrStatusBar {
  ORV_CLASS(TCustomBrowForm, TMainForm)
  explicit TCustomBrowForm(TComponent* owner) : TMainForm(owner) {}
  IInterface* QueryInterface(const TGUID& iid) override { return TMainForm::QueryInterface(iid); }

  void FormCreate(TObject* sender);
  void ClockTimerTimer(TObject* sender);
  void NextWinActionExecute(TObject* sender);
  void PrevWinActionExecute(TObject* sender);
  void PageControlCloseTabClicked(TObject* sender);
  void SizeMenuItemClick(TObject* sender);
  void StatusBarMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ExitActionExecute(TObject*) { Close(); }
  void CloseAllActionExecute(TObject* sender);
  // Every client tab, each as its close button takes it.
  void CloseClientTabs();

  int ClientWindowCount() const override;
  TComponent* ClientWindow(int index) const override;
  bool LoginShown() const override;
  // The browser layer, shown by the first client frame (and by an accepted login).
  void EnsureBrowserLayer() { ShowBrowserLayer(); }

  // IrStatusBar.
  int PanelCount() override;
  QString PanelText(int index) override;
  void SetPanelText(int index, const QString& text) override;
  QString StatusText() override;
  void SetStatusText(const QString& text) override;

  TPanel* BrowFormPanel = nullptr;
  TPageControl* PageControl = nullptr;
  TStatusBar* StatusBar = nullptr;
  TTimer* ClockTimer = nullptr;
  TPopupMenu* StartToolMenu = nullptr;
  TPopupMenu* WinToolMenu = nullptr;
  TMenuItem* SizeMenuItem = nullptr;

 protected:
  void ShowBrowserLayer() override;
  void LoginAccepted() override;
};

class TClientFrame;

class TBrowForm : public TCustomBrowForm, public IXOrvActionLists {
  ORV_CLASS(TBrowForm, TCustomBrowForm)
  explicit TBrowForm(TComponent* owner);
  IInterface* QueryInterface(const TGUID& iid) override { return TCustomBrowForm::QueryInterface(iid); }
  void AfterConstruction() override;

  void CloseActionExecute(TObject*) { Close(); }
  void Noop(TObject*) {}
  // "Полная копия": a copy of the focused list's record that stands for it (BASEID := its
  // ID, TYPEID := 0). Enabled on idle when the focused grid edits or the focused tree is
  // not read-only and its list answers the list-fields interface.
  void CopyContActionExecute(TObject* sender);
  // "Поиск": finding items of the tree, on the client frame of the tab in front.
  void FindItemMIClick(TObject* sender);
  void FindNextMIClick(TObject* sender);
  void FindPrevMIClick(TObject* sender);
  // The idle pass also keeps the main menu's "Окно" and "Печать" in step (SyncMenus).
  void UpdateActions() override;
  // "Окно" holds what the window menu holds, reachable with no tab left to carry the menu's
  // button; "Печать" holds the print commands of the tab in front and is greyed without any.
  void SyncMenus();
  // The dataset full copy works on for that control; nullptr when it offers none.
  static TDataSet* CopyContDataSet(TWinControl* control);

  int AddActionList(TCustomActionList* list) override;
  void RemoveActionList(TCustomActionList* list) override;
  int ActionListCount() const { return int(lists_.size()); }

 protected:
  void ShowBrowserLayer() override;

 private:
  std::vector<qint64> lists_;
  QString winMenuShown_;
  QString printMenuShown_;
  TClientFrame* ActiveClientFrame() const;
  // A main-menu item made for an item of another menu: its click is that item's.
  void MirrorClick(TObject* sender);
};
