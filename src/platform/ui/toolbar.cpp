/*
 * Implements tool buttons, the tool bar that lays them out, and a month calendar control. Any
 * change that can alter a button's size calls the bar's ArrangeButtons. That measures each visible
 * button with ButtonSize, places left-flowing buttons in order and right-aligned ones against the
 * right edge, and moves those that do not fit past the client area, recording their handles. The
 * chevron drawn in their place opens a menu rebuilt from those handles, whose items click the
 * hidden buttons. The calendar keeps its date as whole days counted from kDateZero and mirrors it
 * into a Qt calendar widget.
 */
#include "toolbar.h"

#include "platform/classes/actions.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "uientry.h"
#include "widgetbridge.h"

#include <QtCore/QLocale>
#include <QtWidgets/QCalendarWidget>

// ---- TToolButton ---------------------------------------------------------------------------

ORV_DESCRIBE(TToolButton) {
  c.Prop("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
  c.Prop("Down", &TToolButton::Down, &TToolButton::SetDown).Default(0);
  c.Prop("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(0);
  c.Prop("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  c.Prop("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
}

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 23, 22); }

// Null when the button sits on anything other than a tool bar, so every bar call below is skipped
// then.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  // Runs after the base call so that ToolBar() sees the new parent.
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle v) {
  style_ = v;
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Invalidate();
}
void TToolButton::SetImageIndex(int v) {
  imageIndex_ = v;
  // Whether the picture is there decides the words shown (ShownText), so the width.
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Invalidate();
}
void TToolButton::SetDown(bool v) {
  down_ = v;
  Invalidate();
}
void TToolButton::SetDropdownMenu(TPopupMenu* v) {
  if (dropdownMenu_ != nullptr) dropdownMenu_->RemoveFreeNotification(this);
  dropdownMenu_ = v;
  // Free notification lets Notification clear dropdownMenu_ when the menu is destroyed.
  if (v != nullptr) v->FreeNotification(this);
}
void TToolButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::ActionChange(TBasicAction* action, bool checkDefaults) {
  TGraphicControl::ActionChange(action, checkDefaults);
  if (auto* a = dynamic_cast<TCustomAction*>(action)) {
    // With checkDefaults set, the action fills only values still at their defaults: no image and
    // not down.
    if (!checkDefaults || imageIndex_ < 0) SetImageIndex(a->ImageIndex());
    if (!checkDefaults || !down_) SetDown(a->Checked());
  }
  // The hint may be what the button shows (ShownText), and it comes after the caption.
  if (TToolBar* bar = ToolBar(); bar != nullptr && Caption().isEmpty()) bar->ArrangeButtons();
}

QString TToolButton::ShownText() const {
  const TToolBar* bar = ToolBar();
  // Separators, dividers, buttons not on a bar, and bars with captions hidden show no words.
  if (bar == nullptr || !bar->ShowCaptions() || style_ == tbsSeparator || style_ == tbsDivider)
    return QString();
  if (!Caption().isEmpty()) return Caption();
  // An action known by its picture alone would be a blank button where the picture is
  // missing: it reads as under the chevron, by its hint (the part before a "|").
  const TCustomImageList* images = bar->Images();
  if (images != nullptr && imageIndex_ >= 0 && imageIndex_ < images->Count()) return QString();
  // A hint "Save|Saves the file" shows as "Save"; a hint with no "|" is used whole.
  return Hint().section(QLatin1Char('|'), 0, 0);
}

void TToolButton::TextChanged() {
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Invalidate();
}

TPoint TToolButton::DropdownPoint() const { return ClientToScreen(TPoint{0, Height()}); }

void TToolButton::Click() {
  if (style_ == tbsSeparator || style_ == tbsDivider) return;
  // The toggle happens before the base Click, so its handler already sees the new Down state.
  if (style_ == tbsCheck) SetDown(!down_);
  if (style_ == tbsDropDown && dropdownMenu_ != nullptr) {
    const TPoint p = DropdownPoint();
    dropdownMenu_->Popup(p.X, p.Y);
  }
  TGraphicControl::Click();
}

void TToolButton::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  TToolBar* bar = ToolBar();
  c.Brush()->SetColor(bar != nullptr ? bar->Color() : TColor(clBtnFace));
  c.FillRect(r);
  if (style_ == tbsSeparator || style_ == tbsDivider) {
    if (style_ == tbsDivider) {
      c.Pen()->SetColor(clBtnShadow);
      c.MoveTo(r.Width() / 2, r.Top + 2);
      // A divider is one shadow line down the middle, 2 pixels short of each end; a separator
      // shows only the bar colour.
      c.LineTo(r.Width() / 2, r.Bottom - 2);
    }
    return;
  }
  // Flat bars draw the frame only while the button is down; buttons that are up look raised, and
  // down ones look sunken.
  if (down_ || bar == nullptr || !bar->Flat()) {
    c.Pen()->SetColor(down_ ? clBtnShadow : clBtnHighlight);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen()->SetColor(down_ ? clBtnHighlight : clBtnShadow);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left, r.Bottom - 1);
  }
  TCustomImageList* images = bar != nullptr ? bar->Images() : nullptr;
  const bool image = images != nullptr && imageIndex_ >= 0 && imageIndex_ < images->Count();
  const QString text = ShownText();
  const bool caption = !text.isEmpty();
  const int iw = image ? images->Width() : 0, ih = image ? images->Height() : 0;
  // A button whose action is off must look so, or a click seems to do nothing.
  if (!IsEnabledInTree()) c.Font()->SetColor(clGrayText);
  if (bar != nullptr && bar->List()) {
    // List layout: picture then words in a row starting at x 4, both centred vertically.
    int x = 4;
    if (image) {
      images->Draw(&c, x, (r.Height() - ih) / 2, imageIndex_, IsEnabledInTree());
      x += iw + 4;
    }
    if (caption) {
      c.Brush()->SetStyle(bsClear);
      c.TextOut(x, (r.Height() - c.TextHeight(text)) / 2, text);
      c.Brush()->SetStyle(bsSolid);
    }
  } else {
    // Otherwise the picture sits centred 3 pixels from the top, with the words centred below it.
    int y = 3;
    if (image) {
      images->Draw(&c, (r.Width() - iw) / 2, y, imageIndex_, IsEnabledInTree());
      y += ih + 2;
    }
    if (caption) {
      c.Brush()->SetStyle(bsClear);
      c.TextOut((r.Width() - c.TextWidth(text)) / 2, y, text);
      c.Brush()->SetStyle(bsSolid);
    }
  }
  if (style_ == tbsDropDown) {
    c.Brush()->SetColor(clBlack);
    const int x = r.Right - 9, y = r.Height() / 2 - 1;
    // A small downward triangle 9 pixels from the right edge, inside the 12 extra pixels that
    // ButtonSize adds.
    c.Polygon({{x, y}, {x + 5, y}, {x + 2, y + 3}});
  }
}

// ---- TToolBar --------------------------------------------------------------------------------

ORV_DESCRIBE(TToolBar) {
  c.Prop("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  c.Prop("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  c.Prop("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(0);
  c.Prop("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
  c.Prop("Images", &TToolBar::Images, &TToolBar::SetImages);
  c.Prop("List", &TToolBar::List, &TToolBar::SetList).Default(0);
  c.Prop("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(0);
}

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
  SetColor(clBtnFace);
}

QWidget* TToolBar::CreateWidget(QWidget* parentWidget) {
  QWidget* w = TCustomControl::CreateWidget(parentWidget);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

std::vector<TToolButton*> TToolBar::Buttons() const {
  std::vector<TToolButton*> list;
  for (TControl* c : ControlList())
    if (auto* b = dynamic_cast<TToolButton*>(c)) list.push_back(b);
  return list;
}

void TToolBar::SetButtonWidth(int v) {
  buttonWidth_ = v;
  ArrangeButtons();
}
void TToolBar::SetButtonHeight(int v) {
  buttonHeight_ = v;
  ArrangeButtons();
}
void TToolBar::SetShowCaptions(bool v) {
  showCaptions_ = v;
  ArrangeButtons();
}
void TToolBar::SetList(bool v) {
  list_ = v;
  ArrangeButtons();
}
void TToolBar::SetFlat(bool v) {
  flat_ = v;
  Invalidate();
}
void TToolBar::SetImages(TCustomImageList* v) {
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v != nullptr) v->FreeNotification(this);
  ArrangeButtons();
}
void TToolBar::SetHotImages(TCustomImageList* v) {
  if (hotImages_ != nullptr) hotImages_->RemoveFreeNotification(this);
  hotImages_ = v;
  if (v != nullptr) v->FreeNotification(this);
}
void TToolBar::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == images_) images_ = nullptr;
  if (component == hotImages_) hotImages_ = nullptr;
  // Clearing these stops the bar from keeping pointers to components that are being removed.
  if (component == overflowMenu_) overflowMenu_ = nullptr;
}
void TToolBar::SetAutoSize(bool v) {
  TCustomControl::SetAutoSize(v);
  ArrangeButtons();
}

void TToolBar::ButtonSize(const TToolButton* b, int& width, int& height) const {
  if (b->Style() == tbsSeparator || b->Style() == tbsDivider) {
    // Separators and dividers are always 8 wide and as tall as ButtonHeight.
    width = 8;
    height = buttonHeight_;
    return;
  }
  // Without an image list a 16-by-16 picture is assumed, and the picture's space is reserved even
  // for a button with no image.
  const int iw = images_ != nullptr ? images_->Width() : 16;
  const int ih = images_ != nullptr ? images_->Height() : 16;
  const QString text = b->ShownText();
  const bool caption = !text.isEmpty();
  const int tw = caption ? FontTextWidth(*Font(), text) : 0;
  const int th = caption ? FontLineHeight(*Font()) : 0;
  if (list_) {
    // With ButtonWidth 23, 16-pixel images and a 30-pixel caption, a list button is max(23,
    // 4+16+4+30+4) = 58 wide; stacked, the same button is max(23, 30+7) = 37.
    width = std::max(buttonWidth_, 4 + iw + (caption ? 4 + tw : 0) + 4);
    height = std::max(buttonHeight_, std::max(ih, th) + 6);
  } else {
    width = std::max(buttonWidth_, std::max(iw, tw) + 7);
    height = std::max(buttonHeight_, ih + (caption ? th + 2 : 0) + 6);
  }
  if (b->Style() == tbsDropDown) width += 12;
}

// Buttons in order from the left; those aligned alRight from the right end. When they do
// not all fit, the left-flowing buttons stop short of a chevron and the rest move out of
// view (right of the client area) into the chevron's menu.
void TToolBar::ArrangeButtons() {
  // PlaceButtons moves and may resize controls, which can lead back here through Resize or
  // AlignControlsIn. The flag stops that recursion, and ScopeExit clears it even if placing
  // throws.
  if (arranging_) return;
  const int before = naturalWidth_;
  {
    arranging_ = true;
    ScopeExit done([this] { arranging_ = false; });
    PlaceButtons();
  }
  // Listeners are told only when the total width of the visible buttons has changed.
  if (naturalWidth_ != before) OnButtonsChanged(this);
}

void TToolBar::PlaceButtons() {
  std::vector<TToolButton*> buttons = Buttons();
  // Sorting by the current Left keeps the order the buttons already have, including parked ones,
  // which sit at the client width plus their flowing position.
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](TToolButton* a, TToolButton* b) { return a->Left() < b->Left(); });
  struct Placed {
    TToolButton* button;
    int w, h;
  };
  std::vector<Placed> flowing, right;
  int natural = 0, rightWidth = 0, tallest = 0;
  for (TToolButton* b : buttons) {
    if (!b->Visible()) continue;
    int w = 0, h = 0;
    ButtonSize(b, w, h);
    tallest = std::max(tallest, h);
    natural += w;
    (b->Align() == alRight ? right : flowing).push_back({b, w, h});
    // natural also counts right-aligned buttons, so overflow compares the whole set with the
    // client width.
    if (b->Align() == alRight) rightWidth += w;
  }
  const int width = ClientWidth();
  // A bar with no width yet does not overflow; otherwise every button would go to the chevron.
  const bool overflows = natural > width && width > 0;
  // limit is the space left for flowing buttons after the right-aligned ones and, when
  // overflowing, the chevron.
  int x = 0, limit = width - rightWidth - (overflows ? kChevronWidth : 0);
  overflow_.clear();
  for (const Placed& p : flowing) {
    // Because x grows with every button, once one button overflows all later ones do too, so the
    // chevron menu always holds the tail of the row.
    if (overflows && x + p.w > limit) {
      // Stored as handles and resolved again by OverflowButtons.
      overflow_.push_back(p.button->ObjectHandle());
      p.button->PlaceBounds(width + x, 0, p.w, p.h);  // out of view, order kept
    } else {
      p.button->PlaceBounds(x, 0, p.w, p.h);
    }
    x += p.w;
  }
  // Right-aligned buttons are packed leftward from the right edge and never go to the chevron.
  int r = width;
  for (const Placed& p : right) {
    r -= p.w;
    p.button->PlaceBounds(r, 0, p.w, p.h);
  }
  naturalWidth_ = natural;
  // AutoSize makes the bar 4 pixels taller than its tallest button.
  if (AutoSize() && tallest > 0 && Height() != tallest + 4) SetHeight(tallest + 4);
  Invalidate();
}

int TToolBar::NaturalWidth() const { return naturalWidth_; }

std::vector<TToolButton*> TToolBar::OverflowButtons() const {
  std::vector<TToolButton*> list;
  for (qint64 h : overflow_)
    if (auto* b = dynamic_cast<TToolButton*>(TObject::FromHandle(h))) list.push_back(b);
  return list;
}

TRect TToolBar::ChevronRect() const {
  // An empty rectangle means no chevron; Paint and DoMouseDown both depend on that.
  if (overflow_.empty()) return TRect{};
  const int right = ClientWidth();
  return Rect(right - kChevronWidth, 0, right, ClientHeight());
}

TPopupMenu* TToolBar::OverflowMenu() {
  const std::vector<TToolButton*> hidden = OverflowButtons();
  if (hidden.empty()) return nullptr;
  if (overflowMenu_ == nullptr) {
    overflowMenu_ = new TPopupMenu(this);
    // Created once and owned by the bar; free notification clears the pointer if the menu is
    // destroyed elsewhere.
    overflowMenu_->FreeNotification(this);
  }
  // Items are rebuilt on every call so they match the current overflow and each button's current
  // state.
  overflowMenu_->Items()->Clear();
  for (TToolButton* b : hidden) {
    auto* item = new TMenuItem(overflowMenu_);
    QString caption = b->Caption();
    // Unlike ShownText, this uses the whole hint, including any part after "|".
    if (caption.isEmpty()) caption = b->Hint();
    item->SetCaption(caption);
    item->SetImageIndex(b->ImageIndex());
    item->SetEnabled(b->Enabled());
    // The tag carries the button's handle back to OverflowItemClick.
    item->SetTag(b->ObjectHandle());
    item->OnClick.Bind<&TToolBar::OverflowItemClick>(this);
    overflowMenu_->Items()->Add(item);
  }
  overflowMenu_->SetImages(images_);
  return overflowMenu_;
}

void TToolBar::OverflowItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr) return;
  // Clicking the item acts like clicking the hidden button, including its toggle and dropdown.
  if (auto* b = dynamic_cast<TToolButton*>(TObject::FromHandle(item->Tag()))) b->Click();
}

void TToolBar::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::DoMouseDown(button, shift, x, y);
  const TRect chevron = ChevronRect();
  // The hit test uses x only; with no chevron, the empty rectangle rejects every x.
  if (button != mbLeft || x < chevron.Left || x >= chevron.Right) return;
  if (TPopupMenu* menu = OverflowMenu()) {
    const TPoint p = ClientToScreen(TPoint{chevron.Left, chevron.Bottom});
    menu->Popup(p.X, p.Y);
  }
}

// Button placement replaces the normal alignment of children.
void TToolBar::AlignControlsIn(TControl*, TRect&) { ArrangeButtons(); }
void TToolBar::Resize() {
  TCustomControl::Resize();
  ArrangeButtons();
}
void TToolBar::ControlsListChanged(TControl* control, bool inserting) {
  TCustomControl::ControlsListChanged(control, inserting);
  // While loading, Loaded arranges once at the end instead of on every added button.
  if (!ComponentState().Contains(csLoading)) ArrangeButtons();
}
void TToolBar::Loaded() {
  TCustomControl::Loaded();
  ArrangeButtons();
}

void TToolBar::Paint() {
  TCanvas& c = *Canvas();
  c.Brush()->SetColor(Color());
  c.FillRect(ClientRect());
  const TRect r = ChevronRect();
  if (r.Width() <= 0) return;
  // Two small right-pointing arrows: more buttons than room.
  c.Brush()->SetColor(clBlack);
  const int y = r.Height() / 2 - 3;
  // Two arrows, each 3 pixels wide and 6 tall, with their left edges 4 pixels apart and centred
  // vertically.
  for (int x : {r.Left + 3, r.Left + 7}) c.Polygon({{x, y}, {x + 3, y + 3}, {x, y + 6}});
}

// ---- TMonthCalendar --------------------------------------------------------------------------

namespace {
// Day zero of the double dates: a value is the number of days after this date, so 2 is the second
// day after it.
const QDate kDateZero(1899, 12, 30);
}

ORV_DESCRIBE(TMonthCalendar) {
  c.Prop("Date", &TMonthCalendar::Date, &TMonthCalendar::SetDate).Type(TypeInfoTDateTime());
}

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 191, 154);
  SetTabStop(true);
  date_ = double(kDateZero.daysTo(QDate::currentDate()));
}

void TMonthCalendar::SetDate(double v) {
  // Drops any time-of-day fraction.
  date_ = std::floor(v);
  UpdateWidget();
}

void TMonthCalendar::UserSelected(double date) {
  // Unchanged dates raise no Click, and syncing_ filters out the selection signal caused by
  // UpdateWidget.
  if (syncing_ || date == date_) return;
  date_ = date;
  Click();
}

void TMonthCalendar::UserActivated(double date) {
  date_ = date;
  // Activation always raises DblClick, even for the date already selected.
  DblClick();
}

QWidget* TMonthCalendar::CreateWidget(QWidget* parentWidget) {
  auto* cal = new TBridge<QCalendarWidget>(parentWidget);
  cal->setGridVisible(true);
  // Month and day names as the dates elsewhere in the client print them, whatever the
  // machine's locale: the users read Russian, and the week starts on Monday.
  cal->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  cal->setFirstDayOfWeek(Qt::Monday);
  const qint64 h = ObjectHandle();
  auto to = [](const QDate& d) { return double(kDateZero.daysTo(d)); };
  QObject::connect(cal, &QCalendarWidget::selectionChanged, [cal, h, to] {
    // The component is looked up by handle on every signal rather than captured as a pointer.
    if (auto* m = dynamic_cast<TMonthCalendar*>(TObject::FromHandle(h)))
      SafeEntry(m, [&] { m->UserSelected(to(cal->selectedDate())); });
  });
  QObject::connect(cal, &QCalendarWidget::activated, [h, to](const QDate& d) {
    if (auto* m = dynamic_cast<TMonthCalendar*>(TObject::FromHandle(h)))
      SafeEntry(m, [&] { m->UserActivated(to(d)); });
  });
  return cal;
}

void TMonthCalendar::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (auto* cal = qobject_cast<QCalendarWidget*>(WidgetIfMade())) {
    // Setting the selected date may emit selectionChanged; the flag makes UserSelected ignore it.
    syncing_ = true;
    cal->setSelectedDate(kDateZero.addDays(qint64(date_)));
    syncing_ = false;
  }
}
