// The standard controls: buttons in modal runs, dialog keys, edits, lists, check and radio
// boxes, page controls, splitters, timers and events that come from real Qt widgets.
#include "ui_test.h"

#include "platform/ui/clipbrd.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/screen.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QTabBar>

#include <map>

namespace {

class ControlsTest : public UiTest {
 protected:
  template <class C>
  C* Make(TWinControl* parent, const QString& name) {
    auto* c = new C(parent->Owner() != nullptr ? parent->Owner() : parent);
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }
  TProbe probe_;
};

// Fusion under a proxy that notes the palette each combo box frame is drawn with.
class TComboKeyStyle : public QProxyStyle {
 public:
  TComboKeyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    if (control == CC_ComboBox) Keys[widget] = option->palette.cacheKey();
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
  mutable std::map<const QWidget*, qint64> Keys;
};

}  // namespace

TEST_F(ControlsTest, ButtonModalResultActsAfterItsClickHandler) {
  TForm* f = NewForm("Dlg");
  auto* ok = Make<TButton>(f, "OkBtn");
  ok->SetModalResult(mrOk);
  int seenInHandler = -1;
  probe_.OnNotifyDo = [&](TObject*) { seenInHandler = f->ModalResult(); };
  ok->OnClick.Bind<&TProbe::Notify>(&probe_);
  Application->SetModalDriver([&](TCustomForm*) { ok->Click(); });
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(seenInHandler, mrNone);
}

TEST_F(ControlsTest, EnterAndEscapeReachDefaultAndCancelButtons) {
  TForm* f = NewForm("Dlg");
  auto* edit = Make<TEdit>(f, "E");
  auto* ok = Make<TButton>(f, "OkBtn");
  auto* cancel = Make<TButton>(f, "CancelBtn");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  Application->SetModalDriver([&](TCustomForm*) { edit->DispatchKeyDown(VK_ESCAPE, {}); });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  Application->SetModalDriver([&](TCustomForm*) { edit->DispatchKeyDown(VK_RETURN, {}); });
  EXPECT_EQ(f->ShowModal(), mrOk);
  // A memo that wants returns keeps Enter for itself.
  auto* memo = Make<TMemo>(f, "M");
  EXPECT_FALSE(memo->DispatchKeyDown(VK_RETURN, {}));
}

// Escape that no control takes closes a dialog: through a button whose result cancels (its
// click handler runs), else as the window's close button would. A window shown without a
// modal run keeps it.
TEST_F(ControlsTest, EscapeClosesADialogAsItsCancelWould) {
  TForm* f = NewForm("Dlg");
  auto* edit = Make<TEdit>(f, "E");
  auto* back = Make<TButton>(f, "BackBtn");
  back->SetModalResult(mrCancel);
  back->OnClick.Bind<&TProbe::Notify>(&probe_);
  f->OnClose.Bind<&TProbe::Close>(&probe_);
  const auto escape = [&](TCustomForm*) {
    QApplication::setActiveWindow(f->Widget());
    edit->SetFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit->Widget(), &press);
  };
  Application->SetModalDriver(escape);
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(probe_.Log, (QStringList{"notify BackBtn", "close mr=2"}));

  probe_.Log.clear();
  back->SetVisible(false);
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(probe_.Log, QStringList{"close mr=0"});  // as the close button: no result yet

  probe_.Log.clear();
  Application->SetModalDriver(nullptr);
  f->Show();
  escape(f);
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(probe_.Log, QStringList());
}

// A window opens wholly on the screen's work area: moved in when placed past an edge, cut to
// the area when larger, wherever its position rule puts it.
TEST_F(ControlsTest, WindowsOpenWhollyOnTheScreen) {
  const TRect area = Screen()->WorkAreaRect();
  struct Case {
    const char* what;
    TPosition position;
    int left, top, width, height;
  } cases[] = {
      {"above and left of the screen", poDesigned, -40, -30, 300, 200},
      {"past the bottom right", poDesigned, area.Right - 100, area.Bottom - 50, 300, 200},
      {"larger than the screen", poDesigned, 0, 0, area.Width() + 200, area.Height() + 100},
      {"centred but larger", poScreenCenter, 0, 0, area.Width() + 60, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm* f = NewForm("Placed");
    f->SetPosition(c.position);
    f->SetBounds(c.left, c.top, c.width, c.height);
    f->Show();
    const QRect window = f->Widget()->frameGeometry();
    EXPECT_TRUE(area.ToQRect().contains(window))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    EXPECT_GE(f->Left(), area.Left);
    EXPECT_GE(f->Top(), area.Top);
    EXPECT_LE(f->Left() + f->Width(), area.Right);
    EXPECT_LE(f->Top() + f->Height(), area.Bottom);
    f->Free();
  }
}

TEST_F(ControlsTest, QtEventsReachTheControls) {
  TForm* f = NewForm("F");
  auto* edit = Make<TEdit>(f, "E");
  auto* button = Make<TButton>(f, "B");
  button->OnClick.Bind<&TProbe::Notify>(&probe_);
  edit->OnKeyDown.Bind<&TProbe::Key>(&probe_);
  f->Show();
  // A Cyrillic letter arrives as its Latin key code; the typed text lands in the control.
  QKeyEvent press(QEvent::KeyPress, 0x0419, Qt::NoModifier, QStringLiteral("й"));
  QCoreApplication::sendEvent(edit->Widget(), &press);
  EXPECT_EQ(edit->Text(), "й");
  static_cast<QPushButton*>(button->Widget())->click();
  EXPECT_EQ(probe_.Log.join('|'), "key E 81|notify B");
}

// A sub-menu's item is clicked as the sub-menu opens: its handler fills the sub-menu, and
// what it put there is what the user sees.
TEST_F(ControlsTest, OpeningASubMenuClicksItsItemFirst) {
  TForm* f = NewForm("F");
  auto* menu = new TPopupMenu(f);
  auto* show = new TMenuItem(menu);
  show->SetCaption("Показать");
  menu->Items()->Add(show);
  auto* none = new TMenuItem(menu);
  none->SetCaption("Отменить");
  show->Add(none);
  int fills = 0;
  probe_.OnNotifyDo = [&](TObject*) {
    ++fills;
    show->Clear();
    for (const char* caption : {"Организация", "Сумма"}) {
      auto* item = new TMenuItem(menu);
      item->SetCaption(caption);
      show->Add(item);
    }
  };
  show->OnClick.Bind<&TProbe::Notify>(&probe_);
  f->Show();
  menu->Popup(10, 10);
  QMenu* shown = menu->LastMenu();
  ASSERT_NE(shown, nullptr);
  QApplication::setActiveWindow(shown);
  QTest::keyClick(shown, Qt::Key_Down);
  QTest::keyClick(shown, Qt::Key_Right);
  QMenu* sub = shown->actions().value(0)->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isVisible());
  EXPECT_EQ(fills, 1);
  QStringList captions;
  for (QAction* a : sub->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Организация", "Сумма"}));
  sub->hide();
  shown->hide();
}

// A right click on a control pops up its PopupMenu, or the nearest parent's; OnContextPopup may
// take the request first, and the keyboard's menu key pops the menu at the control's corner.
TEST_F(ControlsTest, ARightClickPopsUpTheNearestPopupMenu) {
  TForm* f = NewForm("F");
  auto* panel = Make<TPanel>(f, "P");
  panel->SetBounds(0, 0, 300, 200);
  auto* inner = Make<TPanel>(panel, "Inner");
  inner->SetBounds(10, 10, 100, 50);
  auto* own = new TPopupMenu(f);
  own->SetName("Own");
  auto* item = new TMenuItem(own);
  item->SetCaption("Свой пункт");
  own->Items()->Add(item);
  auto* parents = new TPopupMenu(f);
  parents->SetName("Parents");
  own->OnPopup.Bind<&TProbe::Notify>(&probe_);
  parents->OnPopup.Bind<&TProbe::Notify>(&probe_);
  panel->SetPopupMenu(parents);
  f->Show();
  const auto rightClick = [](TControl* c, QContextMenuEvent::Reason reason) {
    QWidget* w = c->Widget();
    const QPoint at(5, 5);
    QContextMenuEvent e(reason, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
  };
  rightClick(inner, QContextMenuEvent::Mouse);
  EXPECT_EQ(probe_.Log.join('|'), "notify Parents");
  EXPECT_EQ(parents->PopupComponent(), panel);
  ASSERT_NE(parents->LastMenu(), nullptr);
  EXPECT_TRUE(parents->LastMenu()->isVisible());
  parents->LastMenu()->hide();
  probe_.Log.clear();
  inner->SetPopupMenu(own);
  rightClick(inner, QContextMenuEvent::Keyboard);
  EXPECT_EQ(probe_.Log.join('|'), "notify Own");
  ASSERT_NE(own->LastMenu(), nullptr);
  EXPECT_TRUE(own->LastMenu()->isVisible());
  EXPECT_EQ(own->LastMenu()->actions().value(0)->text(), "Свой пункт");
  EXPECT_EQ(own->LastMenu()->pos(), inner->Widget()->mapToGlobal(QPoint(0, 0)));
  own->LastMenu()->hide();
  // A handler that takes the request leaves every menu down; AutoPopup off passes it on.
  probe_.Log.clear();
  struct TTaker : TObject {
    int Count = 0;
    void Take(TObject*, TPoint, bool& handled) {
      ++Count;
      handled = true;
    }
  } taker;
  inner->OnContextPopup.Bind<&TTaker::Take>(&taker);
  rightClick(inner, QContextMenuEvent::Mouse);
  EXPECT_EQ(taker.Count, 1);
  EXPECT_EQ(probe_.Log.join('|'), "");
  inner->OnContextPopup.Clear();
  own->SetAutoPopup(false);
  rightClick(inner, QContextMenuEvent::Mouse);
  EXPECT_EQ(probe_.Log.join('|'), "notify Parents");
  // An edit without a menu of its own keeps the platform's editing menu.
  parents->LastMenu()->hide();
  probe_.Log.clear();
  auto* edit = Make<TEdit>(panel, "E");
  edit->SetBounds(10, 100, 100, 20);
  rightClick(edit, QContextMenuEvent::Mouse);
  EXPECT_EQ(probe_.Log.join('|'), "");
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(top); m != nullptr && m->isVisible()) m->close();
}

TEST_F(ControlsTest, EditsKeepTextSelectionAndClipboard) {
  TForm* f = NewForm("F");
  auto* edit = Make<TEdit>(f, "E");
  edit->OnChange.Bind<&TProbe::Notify>(&probe_);
  edit->SetMaxLength(5);
  edit->SetText("abcdefg");
  EXPECT_EQ(edit->Text(), "abcde");
  edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(edit->Text(), "ABCDE");
  edit->SetPasswordChar("*");
  EXPECT_EQ(edit->PasswordChar(), "*");
  edit->SetPasswordChar("");
  EXPECT_EQ(edit->PasswordChar(), "");
  Clipboard()->UseMemory(true);
  edit->SetSelStart(1);
  edit->SetSelLength(2);
  EXPECT_EQ(edit->SelText(), "BC");
  edit->CutToClipboard();
  EXPECT_EQ(edit->Text(), "ADE");
  EXPECT_EQ(Clipboard()->AsText(), "BC");
  edit->Widget();  // the widget follows and reports back
  EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->text(), "ADE");
  EXPECT_EQ(probe_.Log.size(), 3);
  auto* memo = Make<TMemo>(f, "M");
  memo->Lines()->Add("one");
  memo->Lines()->Insert(0, "zero");
  EXPECT_EQ(memo->Text(), "zero\r\none\r\n");
  memo->SetText("a\r\nb");
  EXPECT_EQ(memo->Lines()->Count(), 2);
}

TEST_F(ControlsTest, ListsCombosChecksAndRadios) {
  TForm* f = NewForm("F");
  auto* combo = Make<TComboBox>(f, "C");
  combo->Items()->SetText("a\r\nb\r\nc");
  combo->SetStyle(csDropDownList);
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "b");
  combo->SetItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->Items()->Delete(0);
  EXPECT_EQ(combo->Items()->Count(), 2);

  auto* check = Make<TCheckBox>(f, "K");
  check->OnClick.Bind<&TProbe::Notify>(&probe_);
  check->SetChecked(true);
  check->SetAllowGrayed(true);
  check->Toggle();  // checked -> unchecked
  check->Toggle();  // unchecked -> grayed
  EXPECT_EQ(check->State(), cbGrayed);
  EXPECT_EQ(probe_.Log.size(), 3);

  auto* r1 = Make<TRadioButton>(f, "R1");
  auto* r2 = Make<TRadioButton>(f, "R2");
  r1->SetChecked(true);
  r2->SetChecked(true);
  EXPECT_FALSE(r1->Checked());

  auto* list = Make<TListBox>(f, "L");
  list->SetBounds(0, 0, 100, 40);
  list->Items()->SetText("x\r\ny\r\nz");
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(15);
  list->SetItemIndex(1);
  TRecordingCanvas canvas;
  list->PaintItems(canvas);
  EXPECT_EQ(canvas.Calls.join('|'),
            "FillRect 0,0,100,15 brush=$80000005|TextOut 2,0 'x' font=$80000008|"
            "FillRect 0,15,100,30 brush=$8000000D|TextOut 2,15 'y' font=$8000000E|"
            "FillRect 0,30,100,45 brush=$80000005|TextOut 2,30 'z' font=$80000008");
  EXPECT_EQ(list->ItemAtPos(TPoint{5, 20}, true), 1);
  EXPECT_EQ(list->ItemAtPos(TPoint{5, 50}, true), -1);
  EXPECT_THROW(list->Selected(5), EListError);
  // Navigation keys move through the items, ends included.
  list->DispatchKeyDown(VK_END, {});
  EXPECT_EQ(list->ItemIndex(), 2);
  list->DispatchKeyDown(VK_DOWN, {});
  EXPECT_EQ(list->ItemIndex(), 2);
  combo->DispatchKeyDown(VK_HOME, {});
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->DispatchKeyDown(VK_UP, {});
  EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(ControlsTest, PageControlTabsCloseButtonsAndChanging) {
  TForm* f = NewForm("F");
  auto* pc = Make<TPageControl>(f, "PC");
  pc->SetBounds(0, 0, 300, 200);
  std::vector<TTabSheet*> sheets;
  for (const char* name : {"P1", "P2", "P3"}) {
    auto* s = new TTabSheet(f);
    s->SetName(name);
    s->SetCaption(name);
    s->SetPageControl(pc);
    sheets.push_back(s);
  }
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  EXPECT_EQ(sheets[0]->BoundsRect(), Bounds(4, 24, 292, 172));
  sheets[1]->SetTabVisible(false);
  EXPECT_EQ(sheets[1]->TabIndex(), -1);
  EXPECT_EQ(sheets[2]->TabIndex(), 1);
  pc->OnChange.Bind<&TProbe::Notify>(&probe_);
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), sheets[2]);
  pc->SelectNextPage(true);  // wraps past the hidden tab
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  pc->SelectNextPage(false);
  EXPECT_EQ(pc->ActivePage(), sheets[2]);
  EXPECT_EQ(probe_.Log.size(), 3);
  // OnChanging can refuse a user's switch.
  struct TVeto : TProbe {
    void Changing(TObject*, bool& allow) { allow = false; }
  } veto;
  pc->OnChanging.Bind<&TVeto::Changing>(&veto);
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), sheets[2]);
  // Close buttons report the sheet as sender.
  pc->SetCloseButtons(true);
  pc->OnCloseTabClicked.Bind<&TProbe::Notify>(&probe_);
  f->Show();
  auto* bar = pc->Widget()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), 2);
  emit bar->tabCloseRequested(1);
  EXPECT_EQ(probe_.Log.last(), "notify P3");
  // Freeing the active sheet activates another.
  sheets[2]->Free();
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
}

TEST_F(ControlsTest, SplitterResizesItsNeighbourWithinMinSize) {
  TForm* f = NewForm("F");
  f->SetClientWidth(300);
  f->SetClientHeight(100);
  auto* left = Make<TPanel>(f, "Left");
  left->SetWidth(100);
  left->SetAlign(alLeft);
  auto* split = Make<TSplitter>(f, "S");
  split->SetLeft(150);
  split->SetAlign(alLeft);
  auto* client = Make<TPanel>(f, "Client");
  client->SetAlign(alClient);
  EXPECT_EQ(split->Left(), 100);
  split->SetPosition(160);
  EXPECT_EQ(left->Width(), 160);
  EXPECT_EQ(split->Left(), 160);
  EXPECT_EQ(client->Left(), 163);
  split->SetPosition(5);  // MinSize 30
  EXPECT_EQ(left->Width(), 30);
  split->SetPosition(290);  // leaves MinSize on the other side
  EXPECT_EQ(left->Width(), 267);
}

TEST_F(ControlsTest, TimerTicksOnTheLoop) {
  auto* timer = new TTimer(nullptr);
  timer->SetInterval(5);
  int ticks = 0;
  probe_.OnNotifyDo = [&](TObject*) {
    if (++ticks == 2) timer->SetEnabled(false);
  };
  timer->OnTimer.Bind<&TProbe::Notify>(&probe_);
  timer->SetOnTimer(timer->OnTimer);
  for (int i = 0; i < 200 && ticks < 2; ++i) Application->HandleMessage();
  EXPECT_EQ(ticks, 2);
  timer->Free();
  unsigned now = 1000;
  SetTickCountSource([&] { return now; });
  EXPECT_EQ(GetTickCount(), 1000u);
  SetTickCountSource(nullptr);
}

// The style caches a drop-down list's frame under the palette object it is drawn with: combo
// boxes of equal colours share one (each holds a copy of its own, set under a form that fills
// its background), and they paint the pixels of a plain combo box of those colours.
TEST_F(ControlsTest, DropDownListsOfEqualColoursPaintWithOnePalette) {
  TForm* f = NewForm("F");
  auto* panel = Make<TPanel>(f, "P");
  panel->SetBounds(0, 100, 300, 100);
  auto* style = new TComboKeyStyle;
  const auto combo = [&](TWinControl* parent, const QString& name, TColor color) {
    auto* c = Make<TComboBox>(parent, name);
    c->SetBounds(10, 10, 120, 21);
    c->SetStyle(csDropDownList);
    c->Items()->SetText("один\r\nдва");
    c->SetItemIndex(1);
    c->SetColor(color);
    c->Widget()->setStyle(style);
    return c;
  };
  TComboBox* onForm = combo(f, "A", clWindow);
  TComboBox* onPanel = combo(panel, "B", clWindow);
  TComboBox* red = combo(f, "Red", clRed);
  red->SetTop(50);
  for (TComboBox* c : {onForm, onPanel, red}) c->Widget()->grab();
  ASSERT_EQ(style->Keys.size(), 3u);
  EXPECT_EQ(style->Keys[onForm->Widget()], style->Keys[onPanel->Widget()]);
  EXPECT_NE(style->Keys[onForm->Widget()], style->Keys[red->Widget()]);

  for (TComboBox* c : {onPanel, red}) {
    QComboBox plain(c->Widget()->parentWidget());  // the same background around the frame
    plain.setStyle(style);
    plain.setPalette(c->Widget()->palette());
    plain.setFont(c->Widget()->font());
    plain.addItems({"один", "два"});
    plain.setCurrentIndex(1);
    plain.resize(c->Widget()->size());
    EXPECT_EQ(plain.grab().toImage(), c->Widget()->grab().toImage()) << qPrintable(c->Name());
  }
  f->Free();
  delete style;
}

// A disabled button or label in the system's text colour reads as disabled (its text greys
// out); a colour the control was given stays in every state.
TEST_F(ControlsTest, DisabledControlsGreyTheirSystemColouredText) {
  TForm* f = NewForm("F");
  auto* plain = Make<TButton>(f, "Plain");
  auto* label = Make<TLabel>(f, "Caption");
  auto* red = Make<TButton>(f, "Red");
  red->Font()->SetColor(clRed);
  for (TControl* c : std::initializer_list<TControl*>{plain, label, red}) {
    c->SetColor(clYellow);  // a colour change sets the palette anew
    c->SetEnabled(false);
    const QPalette& pal = c->Widget()->palette();
    const bool own = c == red;
    for (auto role : {QPalette::ButtonText, QPalette::WindowText}) {
      EXPECT_EQ(pal.color(QPalette::Disabled, role) == pal.color(QPalette::Active, role), own)
          << qPrintable(c->Name()) << " role " << role;
    }
  }
  EXPECT_EQ(red->Widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
            QColor(Qt::red));
  f->Free();
}

TEST_F(ControlsTest, RenderToPngWritesTheClientArea) {
  TForm* f = NewForm("F");
  f->SetClientWidth(200);
  f->SetClientHeight(100);
  auto* panel = Make<TPanel>(f, "P");
  panel->SetAlign(alClient);
  panel->SetCaption("Текст");
  const QString path = QDir::temp().filePath(
      QStringLiteral("orv-render-%1.png").arg(QCoreApplication::applicationPid()));
  f->RenderToPng(path);
  QImage image(path);
  QFile::remove(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(200, 100));
  EXPECT_FALSE(f->Visible());  // rendering does not show the form
  EXPECT_THROW(f->RenderToPng(QStringLiteral("/nonexistent-dir/x.png")), EFCreateError);
}
