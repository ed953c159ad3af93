// Tool bars: placement from the left and at the right end, list-style captions, AutoSize,
// check and drop-down buttons and an action's image, buttons past the bar's width under a
// chevron; the month calendar's date.
#include "ui_test.h"

#include "platform/ui/images.h"
#include "platform/ui/panels.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/toolbar.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <QtWidgets/QCalendarWidget>

namespace {

class ToolBarTest : public UiTest {
 protected:
  // A bar on the form that shows captions right of the images.
  static TToolBar* CaptionBar(TForm* f) {
    auto* bar = new TToolBar(f);
    bar->SetParent(f);
    bar->SetList(true);
    bar->SetShowCaptions(true);
    return bar;
  }
  // The darkest pixel of the button: the ink of its words.
  static int Ink(TToolButton* button) {
    const QImage img = button->Widget()->grab().toImage();
    int darkest = 255;
    for (int y = 2; y < img.height() - 2; ++y)
      for (int x = 2; x < img.width() - 2; ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
  }
};

TEST_F(ToolBarTest, ButtonsSitInOrderWithOneAtTheRightEnd) {
  TForm* f = NewForm("Bars");
  f->SetClientWidth(300);
  auto* bar = new TToolBar(f);
  bar->SetParent(f);
  auto add = [&](const QString& caption, TToolButtonStyle style) {
    auto* b = new TToolButton(f);
    b->SetCaption(caption);
    b->SetStyle(style);
    b->SetLeft(1000);  // placed after the others
    b->SetParent(bar);
    return b;
  };
  TToolButton* open = add("Открыть", tbsButton);
  TToolButton* sep = add("", tbsSeparator);
  TToolButton* mark = add("Отметить", tbsCheck);
  TToolButton* right = add("Выход", tbsButton);
  right->SetAlign(alRight);
  bar->ArrangeButtons();
  EXPECT_EQ(open->Left(), 0);
  EXPECT_EQ(sep->Left(), open->Width());
  EXPECT_EQ(mark->Left(), sep->Left() + 8);
  EXPECT_EQ(right->Left() + right->Width(), bar->ClientWidth());
  // Captions right of the images with List, under them without.
  const int plain = open->Width();
  bar->SetShowCaptions(true);
  bar->SetList(true);
  EXPECT_GT(open->Width(), plain);
  EXPECT_EQ(open->Height(), bar->ButtonHeight());
  bar->SetList(false);
  EXPECT_GT(open->Height(), bar->ButtonHeight());
  bar->SetAutoSize(true);
  EXPECT_EQ(bar->Height(), open->Height() + 4);
  mark->Click();
  EXPECT_TRUE(mark->Down());
  mark->Click();
  EXPECT_FALSE(mark->Down());
}

TEST_F(ToolBarTest, ADropDownButtonOpensItsMenuAndAnActionGivesItsImage) {
  TForm* f = NewForm("Bars");
  auto* bar = new TToolBar(f);
  bar->SetParent(f);
  auto* menu = new TPopupMenu(f);
  TProbe probe;
  menu->OnPopup.Bind<&TProbe::Notify>(&probe);
  auto* b = new TToolButton(f);
  b->SetParent(bar);
  b->SetStyle(tbsDropDown);
  b->SetDropdownMenu(menu);
  b->Click();
  EXPECT_EQ(probe.Log.size(), 1);
  auto* actions = new TActionList(f);
  auto* action = new TAction(f);
  action->SetActionList(actions);
  action->SetCaption("Печать");
  action->SetImageIndex(4);
  b->SetAction(action);
  EXPECT_EQ(b->Caption(), "Печать");
  EXPECT_EQ(b->ImageIndex(), 4);
  menu->Free();
  EXPECT_EQ(b->DropdownMenu(), nullptr);
}

// A click on a button leaves the focus where it was: "Отбор" acts on the grid that has it.
TEST_F(ToolBarTest, AClickOnAButtonLeavesTheFocusOnTheControl) {
  TForm* f = NewForm("Bars");
  auto* panel = new TPanel(f);  // the bar stands on a panel, as in a browser's tab
  panel->SetParent(f);
  auto* bar = new TToolBar(f);
  bar->SetParent(panel);
  auto* edit = new TEdit(f);
  edit->SetParent(f);
  edit->SetTop(40);
  auto* b = new TToolButton(f);
  b->SetCaption("Отбор");
  b->SetParent(bar);
  TProbe probe;
  b->OnClick.Bind<&TProbe::Notify>(&probe);
  f->Show();
  QApplication::setActiveWindow(f->Widget());
  edit->SetFocus();
  ASSERT_EQ(f->ActiveControl(), edit);
  QWidget* w = b->Widget();
  const QPointF p(w->width() / 2, w->height() / 2);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  EXPECT_EQ(probe.Log.size(), 1);
  EXPECT_EQ(f->ActiveControl(), edit);
}

TEST_F(ToolBarTest, ButtonsPastTheWidthGoUnderTheChevronAndStillWork) {
  TForm* f = NewForm("Bars");
  f->SetClientWidth(600);
  TToolBar* bar = CaptionBar(f);
  bar->SetAlign(alNone);
  TProbe changed, clicked;
  bar->OnButtonsChanged.Bind<&TProbe::Notify>(&changed);
  std::vector<TToolButton*> buttons;
  for (const char* caption : {"Меню", "Окна", "О демо-базе", "НДС", "Заметка"}) {
    auto* b = new TToolButton(f);
    b->SetCaption(caption);
    b->SetLeft(10000);
    b->SetParent(bar);
    b->OnClick.Bind<&TProbe::Notify>(&clicked);
    buttons.push_back(b);
  }
  EXPECT_EQ(changed.Log.size(), buttons.size());  // each button changed the needed width
  int natural = 0;
  for (TToolButton* b : buttons) natural += b->Width();
  EXPECT_EQ(bar->NaturalWidth(), natural);
  EXPECT_TRUE(bar->OverflowButtons().empty());
  EXPECT_EQ(bar->OverflowMenu(), nullptr);

  bar->SetWidth(natural - 1);  // one pixel short: the last button moves under the chevron
  EXPECT_EQ(bar->OverflowButtons(), std::vector<TToolButton*>{buttons.back()});
  bar->SetWidth(natural - buttons.back()->Width() - 20);
  const std::vector<TToolButton*> hidden = bar->OverflowButtons();
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_EQ(hidden.back(), buttons.back());
  const TRect chevron = bar->ChevronRect();
  EXPECT_EQ(chevron.Right, bar->ClientWidth());
  EXPECT_EQ(chevron.Width(), TToolBar::kChevronWidth);
  for (TToolButton* b : buttons) {
    SCOPED_TRACE(b->Caption().toStdString());
    const bool under = std::find(hidden.begin(), hidden.end(), b) != hidden.end();
    if (under)
      EXPECT_GE(b->Left(), bar->ClientWidth());
    else
      EXPECT_LE(b->Left() + b->Width(), chevron.Left);
  }
  // The chevron's menu lists the hidden buttons in order; an item clicks its button.
  buttons.back()->SetEnabled(false);
  TPopupMenu* menu = bar->OverflowMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items()->Count(), int(hidden.size()));
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), hidden.front()->Caption());
  EXPECT_FALSE(menu->Items()->Items(menu->Items()->Count() - 1)->Enabled());
  menu->Items()->Items(0)->Click();
  ASSERT_EQ(clicked.Log.size(), 1);
  // A click on the chevron opens that menu.
  TProbe popped;
  menu->OnPopup.Bind<&TProbe::Notify>(&popped);
  bar->DoMouseDown(mbLeft, {}, chevron.Left + 2, 3);
  EXPECT_EQ(popped.Log.size(), 1);

  bar->SetWidth(natural);  // room again: nothing hidden, no chevron
  EXPECT_TRUE(bar->OverflowButtons().empty());
  EXPECT_EQ(bar->ChevronRect().Width(), 0);
  EXPECT_EQ(buttons.back()->Left() + buttons.back()->Width(), natural);
}

TEST_F(ToolBarTest, MonthCalendarKeepsItsDate) {
  TForm* f = NewForm("Cal");
  auto* cal = new TMonthCalendar(f);
  cal->SetParent(f);
  cal->SetDate(45000.75);
  EXPECT_EQ(cal->Date(), 45000.0);
  TProbe probe;
  cal->OnDblClick.Bind<&TProbe::Notify>(&probe);
  cal->UserActivated(45001);
  EXPECT_EQ(cal->Date(), 45001.0);
  EXPECT_EQ(probe.Log.size(), 1);
  // Russian month names and Monday first, as the client's own date texts.
  auto* widget = qobject_cast<QCalendarWidget*>(cal->Widget());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->locale().standaloneMonthName(1), QString::fromUtf8("январь"));
  EXPECT_EQ(widget->firstDayOfWeek(), Qt::Monday);
}

}  // namespace

// An action known by its picture alone, on a bar without that picture: the button reads its
// hint (the short part) rather than standing blank; once the picture is there it shows it.
TEST_F(ToolBarTest, AButtonWithoutCaptionOrPictureReadsItsHint) {
  TForm* f = NewForm("Bars");
  f->SetClientWidth(800);
  TToolBar* bar = CaptionBar(f);
  auto* actions = new TActionList(f);
  auto* files = new TAction(f);
  files->SetActionList(actions);
  files->SetHint("Показать список файлов документа|Файлы документа во внешнем окне");
  files->SetImageIndex(423);
  auto* bare = new TToolButton(f);  // neither caption nor hint: the size of no words
  bare->SetParent(bar);
  auto* b = new TToolButton(f);
  b->SetLeft(1000);
  b->SetParent(bar);
  b->SetAction(files);
  f->Show();
  const QString words = QString::fromUtf8("Показать список файлов документа");
  EXPECT_EQ(b->ShownText(), words);
  EXPECT_GE(b->Width(), bare->Width() + FontTextWidth(*bar->Font(), words));
  EXPECT_LT(Ink(b), 60) << "the hint is drawn";
  // A caption is shown as it stands, the hint only in its absence.
  files->SetCaption("Файлы");
  EXPECT_EQ(b->ShownText(), "Файлы");
  files->SetCaption("");
  // With its picture in the bar's images the button needs no words.
  auto* images = new TImageList(f);
  TBitmap picture;
  picture.SetSize(16, 16);
  images->Add(&picture, nullptr);
  bar->SetImages(images);
  files->SetImageIndex(0);
  EXPECT_EQ(b->ShownText(), "");
  EXPECT_EQ(b->Width(), bare->Width());
}

// The search button is switched off while no grid has the focus; its caption must show it.
TEST_F(ToolBarTest, ADisabledButtonsCaptionIsGrey) {
  TForm* f = NewForm("Bars");
  TToolBar* bar = CaptionBar(f);
  auto* b = new TToolButton(f);
  b->SetCaption("Отбор");
  b->SetParent(bar);
  bar->ArrangeButtons();
  f->Show();
  const int enabled = Ink(b);
  b->SetEnabled(false);
  const int disabled = Ink(b);
  EXPECT_LT(enabled, 60);
  EXPECT_GT(disabled, enabled + 60) << "the caption of a disabled button is drawn as enabled";
}
