#pragma once
// Tool bars and the month calendar. A tool bar places its buttons left to right in their
// order (Left), a button with Align alRight at the right end; with List the caption stands
// right of the image, else under it; AutoSize fits the bar's height to its buttons. A
// tbsDropDown button opens its DropdownMenu under itself.
//
// Buttons that do not fit into the bar's width are never cut off: they move out of view
// and a chevron at the right end opens a menu of them (a click on an item clicks its
// button). NaturalWidth is the width every visible button would need; OnButtonsChanged
// tells the bar's owner that buttons came, went or changed size, so that it can give the
// bar more room.
#include "comctrls.h"
#include "extctrls.h"
#include "menus.h"

ORV_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

class TToolBar;

class TToolButton : public TGraphicControl {
  ORV_CLASS(TToolButton, TGraphicControl)
  explicit TToolButton(TComponent* owner);
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool v) { grouped_ = v; }
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* v);
  TToolBar* ToolBar() const;
  void SetParent(TWinControl* parent) override;
  // A check button toggles; a drop-down button opens its menu; then OnClick (or the action).
  void Click() override;
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The menu position a drop-down opens at, in screen coordinates (tests read it).
  TPoint DropdownPoint() const;
  // The words the button shows where its bar shows captions: the caption, or the hint of a
  // button with neither caption nor picture.
  QString ShownText() const;

 protected:
  void ActionChange(TBasicAction* action, bool checkDefaults) override;
  void TextChanged() override;

 private:
  TToolButtonStyle style_ = tbsButton;
  int imageIndex_ = -1;
  bool down_ = false;
  bool grouped_ = false;
  TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TCustomControl {
  ORV_CLASS(TToolBar, TCustomControl)
  explicit TToolBar(TComponent* owner);
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int v);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int v);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool v);
  bool List() const { return list_; }
  void SetList(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  TCustomImageList* HotImages() const { return hotImages_; }
  void SetHotImages(TCustomImageList* v);
  int ButtonCount() const { return int(Buttons().size()); }
  TToolButton* Button(int index) const { return Buttons().at(size_t(index)); }
  void SetAutoSize(bool v) override;
  // The size a button takes: the image, the caption (under it, or right of it with List).
  void ButtonSize(const TToolButton* b, int& width, int& height) const;
  void ArrangeButtons();
  int NaturalWidth() const;
  // The buttons moved out of view for want of width, in their order.
  std::vector<TToolButton*> OverflowButtons() const;
  // The chevron's menu, filled with the overflow buttons (nullptr without overflow).
  TPopupMenu* OverflowMenu();
  TRect ChevronRect() const;
  static constexpr int kChevronWidth = 14;
  // A left click on the chevron opens its menu under it.
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Paint() override;

  TNotifyEvent OnButtonsChanged;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 protected:
  // A bar never takes the focus: its buttons act on the control that has it.
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void Resize() override;
  void ControlsListChanged(TControl* control, bool inserting) override;
  void AlignControlsIn(TControl* control, TRect& rect) override;

 private:
  std::vector<TToolButton*> Buttons() const;
  void PlaceButtons();
  void OverflowItemClick(TObject* sender);
  std::vector<qint64> overflow_;
  TPopupMenu* overflowMenu_ = nullptr;
  int naturalWidth_ = 0;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool showCaptions_ = false;
  bool list_ = false;
  bool flat_ = false;
  TCustomImageList* images_ = nullptr;
  TCustomImageList* hotImages_ = nullptr;
  bool arranging_ = false;
};

ORV_EVENT(TCalDayEvent, void(TObject*), "procedure(Sender: TObject)")

// A month calendar over Qt's calendar widget: Date is a TDateTime (days since 30.12.1899).
class TMonthCalendar : public TWinControl {
  ORV_CLASS(TMonthCalendar, TWinControl)
  explicit TMonthCalendar(TComponent* owner);
  double Date() const { return date_; }
  void SetDate(double v);
  // The user picked a day (a double click or Enter picks and fires OnDblClick).
  void UserSelected(double date);
  void UserActivated(double date);

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;

 private:
  double date_ = 0;
  bool syncing_ = false;
};
