#pragma once
// Page controls and their tab sheets.
#include "controls.h"

#include <QtCore/QPointer>

class QTabBar;

class TPageControl;

ORV_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
ORV_EVENT(TTabChangingEvent, void(TObject*, bool&),
          "procedure(Sender: TObject; var AllowChange: Boolean)")

class TTabSheet : public TWinControl {
  ORV_CLASS(TTabSheet, TWinControl)
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* PageControl() const;
  void SetPageControl(TPageControl* pc);
  int PageIndex() const;
  void SetPageIndex(int v);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  // The tab's place among the visible tabs; -1 when the tab is hidden.
  int TabIndex() const;
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool v) { highlighted_ = v; }
  void SetParent(TWinControl* parent) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void TextChanged() override;

 private:
  bool tabVisible_ = true;
  int imageIndex_ = -1;
  bool highlighted_ = false;
};

class TPageControl : public TWinControl {
  ORV_CLASS(TPageControl, TWinControl)
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return int(pages_.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return active_; }
  // Switches without OnChanging (code does); OnChange is not fired either.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int v);
  // The active tab's index among visible tabs (-1: none).
  int TabIndex() const;
  void SetTabIndex(int v);
  // The next or previous page with a visible tab, wrapping; asks OnChanging like a user.
  void SelectNextPage(bool goForward, bool checkTabVisible = true);
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // A user's switch: OnChanging may refuse, OnChange follows.
  bool ChangeActivePage(TTabSheet* page);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle v);
  bool CloseButtons() const { return closeButtons_; }
  void SetCloseButtons(bool v);
  TComponent* Images() const { return images_; }
  void SetImages(TComponent* v);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool v) { multiLine_ = v; }
  static constexpr int TabHeight = 22;
  // A close button was clicked on the page's tab.
  void CloseTabClicked(TTabSheet* page);
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Ctrl+Tab in a control on a page (CM_DIALOGKEY with VK_TAB) selects the next page.
  void DefaultHandler(TMessage& message) override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TNotifyEvent OnCloseTabClicked;  // the sender is the tab sheet

 protected:
  friend class TTabSheet;
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void AdjustClientRect(TRect& rect) const override;
  void AlignControlsIn(TControl* control, TRect& rect) override;
  void UpdateWidget() override;
  void Resize() override;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void UpdateTabs();
  void ShowActive();

 private:
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  qint64 pendingActive_ = 0;
  TTabStyle style_ = tsTabs;
  bool closeButtons_ = false;
  bool multiLine_ = false;
  TComponent* images_ = nullptr;
  QPointer<QTabBar> tabBar_;
  bool syncing_ = false;
};
