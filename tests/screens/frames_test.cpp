// The base frames: admin-only "Все поля", the repeated editor hiding, the tool bar switch, the
// right tool bar kept inside the frame, and the tab frame that folds its panel to the tab
// strip.
#include "controls/collapsible_splitter.h"
#include "controls/data_grid.h"
#include "platform/classes/actions.h"
#include "platform/data/datasource.h"
#include "platform/data/memdataset.h"
#include "platform/ui/messages.h"
#include "screens/base_form.h"
#include "screens/main_window_browser.h"
#include "screens/action_frames.h"
#include "screens/root_form.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtTest/QTest>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>

namespace {

class Frames : public ::testing::Test {
 protected:
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
};

template <class T>
T* Make(TComponent* owner) {
  return static_cast<T*>(CreateComponentOfClass(T::StaticClass(), owner));
}

TEST_F(Frames, AllFieldsIsForAdministratorsAndToggles) {
  for (bool admin : {false, true}) {
    orvactionfr::SetAdminMode(admin);
    auto* f = Make<TActionFrame>(nullptr);
    EXPECT_EQ(f->ViewAllAction->Enabled(), admin);
    f->Free();
  }
  // The frame's grids show every field of their dataset, then their own ones again.
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("NOTE", ftString, 20);
  ds.CreateDataSet();
  TDataSource source(nullptr);
  source.SetDataSet(&ds);
  auto* f = Make<TActionFrame>(nullptr);
  auto* grid = new TFDBGrid(f);
  grid->AfterConstruction();
  grid->SetDataSource(&source);
  grid->SetHiddenFields(QStringLiteral("NOTE"));
  ASSERT_EQ(grid->Columns()->Count(), 1);
  static_cast<TMenuItem*>(f->FindComponent(QStringLiteral("ViewAllMI")))->Click();
  EXPECT_TRUE(f->ViewAllAction->Checked());
  EXPECT_EQ(grid->Columns()->Count(), 2);
  static_cast<TMenuItem*>(f->FindComponent(QStringLiteral("ViewAllMI")))->Click();
  EXPECT_FALSE(f->ViewAllAction->Checked());
  EXPECT_EQ(grid->Columns()->Count(), 1);
  orvactionfr::SetAdminMode(false);
  f->Free();
}

TEST_F(Frames, HidingTheEditorRepeatsOncePerCount) {
  auto* f = Make<TActionFrame>(nullptr);
  DeliverPendingMessages();
  PostMessageTo(f, orvactionfr::AM_HIDEEDITOR, 0, 2);
  EXPECT_EQ(DeliverPendingMessages(), 3);
  f->Free();
}

TEST_F(Frames, TheToolBarSwitchHidesTheWholeStrip) {
  auto* f = Make<TToolFrame>(nullptr);
  ASSERT_NE(f->ToolFormPanel, nullptr);
  EXPECT_TRUE(f->ToolBarViewAction->Checked());
  f->ToolBarViewActionExecute(nullptr);
  EXPECT_FALSE(f->ToolFormPanel->Visible());
  f->ToolBarViewActionExecute(nullptr);
  EXPECT_TRUE(f->ToolFormPanel->Visible());
  f->Free();
}

TEST_F(Frames, TheRightToolBarStaysInsideTheFrameAsButtonsArrive) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 500, 300);
  auto* f = Make<TToolFrame>(form);
  f->SetParent(form);
  f->RightToolBar->SetShowCaptions(true);
  TControl* left = f->ToolBar->Parent();
  TControl* right = f->RightToolBar->Parent();
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_LE(right->Left() + right->Width(), f->ToolBarPanel->ClientWidth());
    EXPECT_GE(right->Left(), left->Left() + left->Width());
    EXPECT_EQ(f->RightToolBar->Width(), right->Width());
  };
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < 8; ++i) {
    auto* b = new TToolButton(f);
    b->SetCaption(QStringLiteral("Действие %1").arg(i));
    b->SetLeft(10000);
    b->SetParent(f->RightToolBar);
    buttons.push_back(b);
  }
  check("eight buttons in 500 pixels");
  ASSERT_FALSE(f->RightToolBar->OverflowButtons().empty());
  EXPECT_EQ(f->RightToolBar->OverflowButtons().back(), buttons.back());

  form->SetWidth(2000);  // a wider window shows them all
  check("a wide window");
  EXPECT_TRUE(f->RightToolBar->OverflowButtons().empty());
  EXPECT_EQ(right->Width(), f->RightToolBar->NaturalWidth());

  for (int i = 0; i < 6; ++i) buttons[size_t(i)]->Free();  // a panel released its buttons
  form->SetWidth(500);
  check("two buttons left");
  EXPECT_TRUE(f->RightToolBar->OverflowButtons().empty());
  EXPECT_EQ(right->Width(), f->RightToolBar->NaturalWidth());
  form->Free();
}

// The client's left bar (tree, search, select, copy, commit, rollback) shows all its buttons
// when the window has room for them, and gives way by its chevron when it has not.
TEST_F(Frames, TheLeftToolBarShowsItsButtonsWhileThereIsRoom) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1200, 300);
  auto* f = Make<TToolFrame>(form);
  f->SetParent(form);
  auto add = [&](TToolBar* bar, const QString& caption) {
    auto* b = new TToolButton(f);
    b->SetCaption(caption);
    b->SetLeft(10000);
    b->SetParent(bar);
    return b;
  };
  for (int i = 0; i < 6; ++i) add(f->ToolBar, QStringLiteral("Команда %1").arg(i));
  for (int i = 0; i < 2; ++i) add(f->RightToolBar, QStringLiteral("Меню %1").arg(i));
  TControl* left = f->ToolBar->Parent();
  TControl* right = f->RightToolBar->Parent();
  ASSERT_LT(f->ToolBar->NaturalWidth() + f->RightToolBar->NaturalWidth(), 1200);
  EXPECT_TRUE(f->ToolBar->OverflowButtons().empty());
  EXPECT_EQ(left->Width(), f->ToolBar->NaturalWidth());
  EXPECT_EQ(f->ToolBar->Width(), left->Width());
  EXPECT_TRUE(f->RightToolBar->OverflowButtons().empty());
  EXPECT_GE(right->Left(), left->Left() + left->Width());

  form->SetWidth(400);  // too narrow for both: the right bar keeps its menus
  EXPECT_FALSE(f->ToolBar->OverflowButtons().empty());
  EXPECT_TRUE(f->RightToolBar->OverflowButtons().empty());
  EXPECT_GE(right->Left(), left->Left() + left->Width());
  EXPECT_LE(right->Left() + right->Width(), f->ToolBarPanel->ClientWidth());

  form->SetWidth(1200);  // and widened again, all of it shows
  EXPECT_TRUE(f->ToolBar->OverflowButtons().empty());
  form->Free();
}

TEST_F(Frames, FlatTabsFoldThePanelWhenTheCurrentTabIsClickedAgain) {
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetAlign(alTop);
  panel->SetHeight(200);
  auto* tabs = Make<TTabFrame>(panel);
  ASSERT_EQ(tabs->Parent(), panel);
  EXPECT_EQ(tabs->PageControl->Style(), tsFlatButtons);
  for (int i = 0; i < 2; ++i) (new TTabSheet(tabs))->SetPageControl(tabs->PageControl);
  tabs->PageControl->SetActivePageIndex(0);
  tabs->AdjustHeight();  // records the page
  tabs->AdjustHeight();  // the same tab again: folds
  EXPECT_EQ(panel->Height(), 28);
  tabs->AdjustHeight();  // and unfolds
  EXPECT_EQ(panel->Height(), 200);
  tabs->PageControl->SetActivePageIndex(1);
  tabs->AdjustHeight();  // another tab: only recorded
  EXPECT_EQ(panel->Height(), 200);
  EXPECT_EQ(tabs->LastPageIndex, 1);
  // The notebook switch hides and shows the panel.
  tabs->ViewTabActionExecute(nullptr);
  EXPECT_FALSE(panel->Visible());
  EXPECT_FALSE(tabs->ViewTabAction->Checked());
  form->Free();
}

// The same by the mouse, in a panel with its own splitter: a folded panel cannot be dragged
// open by its splitter, only unfolded by its tab.
TEST_F(Frames, ClickingTheCurrentTabFoldsASplitterPanelAndLocksItsSplitter) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 500, 400);
  auto* panel = new TSplitterPanel(form);
  panel->SetParent(form);
  panel->SetHeight(200);
  panel->SetAlign(alTop);
  auto* tabs = Make<TTabFrame>(panel);
  for (int i = 0; i < 2; ++i) {
    auto* sheet = new TTabSheet(tabs);
    sheet->SetCaption(QStringLiteral("Лист %1").arg(i + 1));
    sheet->SetPageControl(tabs->PageControl);
  }
  form->Show();
  DeliverPendingMessages();
  TSplitter* splitter = panel->Splitter();
  ASSERT_NE(splitter, nullptr);
  auto* bar = tabs->PageControl->Widget()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  auto click = [&](int tab) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    DeliverPendingMessages();
  };
  click(1);  // another tab: only recorded
  EXPECT_EQ(tabs->PageControl->ActivePageIndex(), 1);
  EXPECT_EQ(panel->Height(), 200);
  EXPECT_TRUE(splitter->Enabled());
  click(1);  // the current tab again: folds
  EXPECT_EQ(panel->Height(), 28);
  EXPECT_FALSE(splitter->Enabled());
  EXPECT_EQ(splitter->Color(), clBtnFace);
  click(1);  // and unfolds
  EXPECT_EQ(panel->Height(), 200);
  EXPECT_TRUE(splitter->Enabled());
  form->Free();
}

TEST_F(Frames, GridEventsReachTheFormsSelectionHandler) {
  TBrowForm* w = client.Window();
  auto* f = Make<TActionFrame>(w);
  auto* grid = new TOrvDBGrid(f);
  TXOrvFormRefs* refs = w->FormRefs();
  QStringList ran;
  struct TLog : TObject {
    QStringList* ran;
    void Ran(TObject* sender) { *ran << static_cast<TComponent*>(sender)->Name(); }
  } log;
  log.ran = &ran;
  for (int i = 0; i < 3; ++i)
    if (auto* a = dynamic_cast<TAction*>(refs->Action(i))) a->OnExecute.Bind<&TLog::Ran>(&log);
  f->SelectionChanged(grid);
  EXPECT_EQ(refs->Grid(), grid);
  EXPECT_FALSE(static_cast<TCustomAction*>(refs->Action(2))->Enabled());  // no picker: nothing
  f->DBGridSearchClick(grid);
  f->DBGridCopyRecClick(grid);
  f->DBGridEllipsisClick(grid);
  // Search opens the search dialog on the focused grid and copying copies its record (none
  // here: no action runs for either); the ellipsis asks for the select action, which stays
  // disabled without a picker.
  EXPECT_EQ(ran, QStringList());
  grid->Free();
  EXPECT_EQ(refs->Grid(), nullptr);
  // A frame whose owners offer no selection handler forwards nothing.
  auto* alone = Make<TActionFrame>(nullptr);
  alone->SelectionChanged(grid);
  alone->DBGridCopyRecClick(nullptr);
  EXPECT_EQ(ran, QStringList());
  for (int i = 0; i < 3; ++i)
    if (auto* a = dynamic_cast<TAction*>(refs->Action(i))) a->OnExecute.Clear();
  alone->Free();
  f->Free();
}

TEST_F(Frames, AGridPutIntoAFrameTellsTheFormItsSelection) {
  TBrowForm* w = client.Window();
  auto* f = Make<TActionFrame>(w);
  auto* grid = new TOrvDBGrid(f);
  f->Loaded();  // the frame's layout read: its grids are bound
  TXOrvFormRefs* refs = w->FormRefs();
  grid->OnColEnter(grid);
  EXPECT_EQ(refs->Grid(), grid);
  // A frame outside any form that selects forwards nothing.
  auto* alone = Make<TActionFrame>(nullptr);
  auto* other = new TOrvDBGrid(alone);
  alone->Loaded();
  other->OnEnter(other);
  EXPECT_EQ(refs->Grid(), grid);
  alone->Free();
  f->Free();
}

}  // namespace
