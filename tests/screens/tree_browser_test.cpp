// The tree browser as the demo users meet it: the tree on the left, the node's list on the
// right, nodes opened by keys, the node-change state machine, the tree module's locate and
// moving nodes (refused below themselves, seen from another session when allowed).
#include "controls/db_tree_view.h"
#include "core/messages.h"
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/messages.h"
#include "screens/main_window_browser.h"
#include "screens/main_window_login.h"
#include "screens/object_data.h"
#include "screens/tree_browser_frame.h"
#include "screens/grid_frame.h"
#include "screens/tree_data.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <functional>

using uidriver::TClient;

namespace {

using testsupport::Observe;

class TreeBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  TCustomBrowFrame* LogIn(const char* user) {
    if (!client.Login(QString::fromUtf8(user), QString::fromUtf8(user))) return nullptr;
    client.Drain();
    frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
    return frame;
  }
  TTreeNode* Node(int id) { return frame->DBTreeView->FindNodeById(Variant(id)); }
  void Open(int id) {
    frame->DBTreeView->SelectById(Variant(id));
    client.Drain();
  }
  // The grid the panel script placed on the right, or nullptr.
  TOrvCustomDBGrid* PanelGrid() {
    TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    auto* list = host != nullptr
                     ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("GridFrame")))
                     : nullptr;
    return list != nullptr ? list->DBGrid : nullptr;
  }
  // The window shown with the node open and its branch expanded.
  void ShowExpanded(int id) {
    client.Window()->Show();
    Open(id);
    Node(id)->Expand(false);
    client.Drain();
  }
  // The tree's viewport, where the mouse lands, and the row of a node's text in it.
  QWidget* TreeViewport() {
    return static_cast<QTreeView*>(frame->DBTreeView->Widget())->viewport();
  }
  QRect Row(const char* text) {
    auto* view = static_cast<QTreeView*>(frame->DBTreeView->Widget());
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, S(text), 1,
                             Qt::MatchRecursive | Qt::MatchExactly);
    return found.isEmpty() ? QRect() : view->visualRect(found.first());
  }
  // A right press, the context request the platform makes with it, and the release.
  static void RightClick(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::RightButton, {}, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    QTest::mouseRelease(w, Qt::RightButton, {}, at);
  }
  // A double click as the platform delivers it: press, release, the second press as a
  // double click, release.
  void DoubleClick(QPoint at) {
    QWidget* vp = TreeViewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &second);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
    client.Drain();
  }
  // The row of a loaded node in the tree's viewport (an invalid one when it is not shown).
  QRect RowOf(int id) {
    auto* view = static_cast<QTreeView*>(frame->DBTreeView->Widget());
    TTreeNode* node = Node(id);
    QRect found;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int r = 0; r < view->model()->rowCount(parent) && !found.isValid(); ++r) {
        const QModelIndex i = view->model()->index(r, 0, parent);
        if (i.internalPointer() == node)
          found = view->visualRect(i);
        else
          walk(i);
      }
    };
    if (node != nullptr) walk(QModelIndex());
    return found;
  }
  void ClickRow(int id) {
    const QRect row = RowOf(id);
    ASSERT_TRUE(row.isValid()) << "no row for " << id;
    QTest::mouseClick(TreeViewport(), Qt::LeftButton, {}, row.center());
    client.Drain();
  }
  // A right-drag from one row onto another and "Обновить" chosen in the drop menu.
  void ReCreateFromDropMenu(const char* from, const char* onto) {
    QWidget* vp = TreeViewport();
    QTest::mousePress(vp, Qt::RightButton, {}, Row(from).center());
    QTest::mouseMove(vp, Row(onto).center());
    QTest::mouseRelease(vp, Qt::RightButton, {}, Row(onto).center());
    client.Drain();
    QAction* reCreate = MenuAction(frame->TreeDragDropMenu, S("Обновить"));
    ASSERT_NE(reCreate, nullptr);
    reCreate->trigger();
    client.Drain();
  }
  static QAction* MenuAction(TPopupMenu* menu, const QString& text) {
    if (menu == nullptr || menu->LastMenu() == nullptr) return nullptr;
    for (QAction* a : menu->LastMenu()->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  TClient client{uidriver::DemoTemplate()};
  TCustomBrowFrame* frame = nullptr;
};

QStringList gOpenedLists;

TEST_F(TreeBrowser, TheFirstTabGoesToTheFavouritesAndShowsTheTree) {
  // The lists opened on the way, from their trace: the tab's go-to opens its own item only,
  // not the first root before it.
  gOpenedLists.clear();
  orvmsg::SetDebugTraceHook([](const QString& text) {
    if (!text.contains(QLatin1String("duration"))) gOpenedLists << text;
  });
  TCustomBrowFrame* opened = LogIn("buh");
  orvmsg::SetDebugTraceHook(nullptr);
  ASSERT_NE(opened, nullptr) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(gOpenedLists.filter(S("DoBeforeOpen")).filter(S("дерево_элемент")).size(), 1)
      << gOpenedLists.join('\n').toStdString();
  ASSERT_NE(frame->TreeDM(), nullptr);
  TTreeNode* selected = frame->DBTreeView->Selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Text(), S("Избранное"));
  EXPECT_TRUE(selected->Expanded());  // the first item opens one level
  EXPECT_EQ(frame->GetItemID(), TCustomBrowFrame::kFirstItem);
  EXPECT_EQ(frame->Tab()->Caption(), S("Избранное"));
  EXPECT_EQ(frame->WinMenuItem()->Caption(), S("Избранное"));
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  // The favourites show the documents on the right.
  TOrvCustomDBGrid* grid = PanelGrid();
  ASSERT_NE(grid, nullptr) << client.BoxTexts().join("|").toStdString();
  EXPECT_TRUE(grid->Showing());
  EXPECT_NE(grid->DataSet()->FindField(QStringLiteral("DOCDATE")), nullptr);
  // A folder has no list: the right side empties.
  Open(300);
  EXPECT_EQ(PanelGrid(), nullptr);
}

TEST_F(TreeBrowser, NodesOpenedByKeysShowTheirListsOnTheRight) {
  ASSERT_NE(LogIn("buh"), nullptr);
  Open(100);  // Справочники
  ASSERT_EQ(frame->DBTreeView->Selected(), Node(100));
  QWidget* tree = frame->DBTreeView->Widget();
  tree->setFocus();
  // Open the branch, step onto its first child (Организации), then to the next (Товары).
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(tree, key);
  client.Drain();
  ASSERT_NE(frame->DBTreeView->Selected(), nullptr);
  EXPECT_EQ(frame->DBTreeView->Selected()->Text(), S("Организации"));
  EXPECT_EQ(frame->GetItemID(), 110);
  EXPECT_EQ(frame->GetPanelScriptId(), S("..Список"));
  TOrvCustomDBGrid* grid = PanelGrid();
  ASSERT_NE(grid, nullptr) << client.BoxTexts().join("|").toStdString();
  ASSERT_NE(grid->DataSet(), nullptr);
  EXPECT_TRUE(grid->DataSet()->Active());
  EXPECT_GT(grid->DataSet()->RecordCount(), 100);  // about 300 organisations
  EXPECT_TRUE(grid->Showing());
  EXPECT_TRUE(frame->DBTreeView->Showing());  // the tree stays for the next node
  // The demo's panels offer their actions: "*" a menu item and a button, "0" the item only,
  // "1" a button only (with its caption for tag 1).
  QStringList items, buttons;
  for (int i = 0; i < frame->MainToolMenu->Items()->Count(); ++i)
    items << frame->MainToolMenu->Items()->Items(i)->Caption();
  for (int i = 0; i < frame->RightToolBar->ButtonCount(); ++i)
    buttons << frame->RightToolBar->Button(i)->Caption();
  EXPECT_TRUE(items.contains(S("О демо-базе"))) << items.join("|").toStdString();
  EXPECT_TRUE(items.contains(S("Заметка об узле")));
  EXPECT_FALSE(items.contains(S("НДС")));
  EXPECT_TRUE(buttons.contains(S("НДС"))) << buttons.join("|").toStdString();
  EXPECT_FALSE(buttons.contains(S("Заметка об узле")));
  // Each button placed goes to the right end of the bar: the list's parameter frame offers
  // its own after the demo's.
  ASSERT_GE(buttons.size(), 2);
  EXPECT_EQ(buttons.mid(buttons.size() - 2), (QStringList{S("НДС"), S("Параметры")}));
  QTest::keyClick(tree, Qt::Key_Down);
  client.Drain();
  EXPECT_EQ(frame->GetItemID(), 120);
  grid = PanelGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(grid->DataSet()->FindField(QStringLiteral("ARTICLE")), nullptr);  // the goods now
  EXPECT_EQ(frame->Tab()->Caption(), S("Товары"));
  EXPECT_EQ(client.BoxTexts(), QStringList());
  client.SavePng(testsupport::TempFolder() + QStringLiteral("/tree.png"));
}

TEST_F(TreeBrowser, ANodeRequestedWhileOneOpensWaitsForItsTurn) {
  ASSERT_NE(LogIn("buh"), nullptr);
  Open(100);
  Node(100)->Expand(false);
  // The request for 120 arrives while 110 is being opened (its panels build): refused then,
  // remembered, and replayed once 110 is done.
  PostMessageTo(frame, TCustomBrowFrame::AM_GOTOITEM, 120, 0);
  frame->DBTreeView->SetSelected(Node(110));
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  EXPECT_EQ(frame->PendingNode(), nullptr);
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(120));
  EXPECT_EQ(frame->GetItemID(), 120);
  // While a node is busy (before it is located) a change is simply refused.
  bool allow = true;
  frame->DBTreeViewChanging(frame->DBTreeView, Node(130), allow);
  EXPECT_TRUE(allow);  // idle now
}

// The same with the user's click: the go-to for a node without children, posted before the
// click, arrives while the clicked node opens; it waits and is opened once the frame is idle.
TEST_F(TreeBrowser, AGoToArrivingWhileAClickedNodeOpensIsOpenedAfterIt) {
  ASSERT_NE(LogIn("buh"), nullptr);
  ShowExpanded(100);
  for (int target : {130, 1101}) {
    SCOPED_TRACE(target);
    const QRect row = Row(target == 130 ? "Организации" : "Товары");
    ASSERT_TRUE(row.isValid());
    PostMessageTo(frame, TCustomBrowFrame::AM_GOTOITEM, target, 0);
    QTest::mouseClick(TreeViewport(), Qt::LeftButton, {}, row.center());
    client.Drain();
    EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
    EXPECT_EQ(frame->PendingNode(), nullptr);
    EXPECT_EQ(frame->DBTreeView->Selected(), Node(target));
    EXPECT_EQ(frame->GetItemID(), target);
  }
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// A go-to posted while a node opens, by what its panels run (here the main window's
// update-clients handler, which builds them), is kept as the pending node and carried out once
// the frame is idle: after a leaf, "Документы" is clicked and its panels send the frame to
// "Архив", below it (not loaded yet) or beside it.
TEST_F(TreeBrowser, AGoToPostedByTheOpeningNodesPanelsIsCarriedOutAfterIt) {
  Observe(
      QStringLiteral("INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid) "
                     "VALUES (201, 200, NULL, 1, 'Архив', 90, NULL), "
                     "(202, -1, NULL, 1, 'Пусто', 91, NULL) RETURNING id"));
  // "Документы" gets a list, whose panels build as it opens.
  Observe(
      QStringLiteral("UPDATE items SET objlistid = 'документы', panelscriptid = '..Список' "
                     "WHERE id = 200 RETURNING id"));
  auto gone = ScopeExit([] {
    Observe(QStringLiteral("DELETE FROM items WHERE id IN (201, 202) RETURNING id"));
    Observe(
        QStringLiteral("UPDATE items SET objlistid = NULL, panelscriptid = NULL "
                       "WHERE id = 200 RETURNING id"));
  });
  const TMessageHandler* found =
      FindMessageHandler(TMainForm::StaticClass(), TObjDM::AM_UPDATECLIENTS);
  ASSERT_NE(found, nullptr);
  const TMessageHandler panels = *found;
  auto restore = ScopeExit(
      [&] { RegisterMessageHandler(TMainForm::StaticClass(), TObjDM::AM_UPDATECLIENTS, panels); });
  ASSERT_NE(LogIn("buh"), nullptr);
  client.Window()->Show();
  client.Drain();
  int posted = 0;
  RegisterMessageHandler(TMainForm::StaticClass(), TObjDM::AM_UPDATECLIENTS,
                         [&](TObject* self, TMessage& m) {
                           panels(self, m);
                           if (frame->GetItemID() != 200 || posted++ > 0) return;
                           EXPECT_NE(frame->ChangeState(), TCustomBrowFrame::csIdle);
                           PostMessageTo(frame, TCustomBrowFrame::AM_GOTOITEM, 201, 0);
                         });
  ClickRow(202);
  ASSERT_EQ(frame->GetItemID(), 202);
  ClickRow(200);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  EXPECT_EQ(frame->PendingNode(), nullptr);
  EXPECT_EQ(frame->GetItemID(), 201);
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(201));
  EXPECT_EQ(frame->Tab()->Caption(), S("Архив"));
  EXPECT_EQ(client.Window()->Caption(), S("Архив"));
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// A double click on a folder opens it and expands its branch; the next one closes the branch
// and the node stays open. On a leaf it opens the node and nothing more.
TEST_F(TreeBrowser, ADoubleClickOpensOrClosesAFolderAndOpensALeaf) {
  ASSERT_NE(LogIn("buh"), nullptr);
  client.Window()->Show();
  client.Drain();
  const QRect folder = Row("Справочники");
  ASSERT_TRUE(folder.isValid());
  ASSERT_FALSE(Node(100)->Expanded());
  DoubleClick(folder.center());
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(100));
  EXPECT_EQ(frame->GetItemID(), 100);
  EXPECT_TRUE(Node(100)->Expanded());
  DoubleClick(folder.center());
  EXPECT_FALSE(Node(100)->Expanded());
  EXPECT_EQ(frame->GetItemID(), 100);
  DoubleClick(folder.center());
  ASSERT_TRUE(Node(100)->Expanded());
  const QRect leaf = Row("Товары");
  ASSERT_TRUE(leaf.isValid());
  DoubleClick(leaf.center());
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(120));
  EXPECT_EQ(frame->GetItemID(), 120);
  EXPECT_FALSE(Node(120)->Expanded());
  EXPECT_TRUE(Node(100)->Expanded());
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

TEST_F(TreeBrowser, LocateReopensOnlyForANewIdForceOrZero) {
  ASSERT_NE(LogIn("buh"), nullptr);
  TTreeDM* dm = frame->TreeDM();
  TDataSet* table = dm->ObjTable();
  int opens = 0;
  struct TCounter : TObject {
    int* n;
    void Opened(TDataSet*) { ++*n; }
  } counter;
  counter.n = &opens;
  const auto saved = table->AfterOpen;
  table->AfterOpen.Bind<&TCounter::Opened>(&counter);
  struct Case {
    Variant id;
    bool force;
    int opens;  // after the call, counted from the start
  } cases[] = {
      {Variant(TCustomBrowFrame::kFirstItem), false, 0},  // the id it has
      {Variant(TCustomBrowFrame::kFirstItem), true, 1},   // forced
      {Variant(0), false, 2},                             // 0 always reopens
      {Variant::Null(), true, 2},                         // null: nothing
      {Variant(), true, 2},                               // empty: nothing
      {Variant(110), false, 3},
  };
  for (const Case& c : cases) {
    dm->LocateId(c.id, c.force);
    EXPECT_EQ(opens, c.opens) << VarToStr(c.id).toStdString();
  }
  table->AfterOpen = saved;
  EXPECT_EQ(table->FieldByName(QStringLiteral("ID"))->AsInteger(), 110);
  EXPECT_EQ(TTreeDM::LastTreeDM(), dm);
}

TEST_F(TreeBrowser, AMoveBelowItselfIsRefusedAndAnAllowedOneIsSeenFromAnotherSession) {
  ASSERT_NE(LogIn("orv"), nullptr);
  Open(210);  // Счета, under Документы (200)
  Open(140);  // Склады, under Справочники (100)
  Node(200)->Expand(false);
  struct Case {
    int drag, drop;
    bool may;
  } cases[] = {{200, 210, false}, {200, 200, false}, {-1, 210, false}, {210, 100, true}};
  for (const Case& c : cases)
    EXPECT_EQ(TCustomBrowFrame::MayMove(Node(c.drag), Node(c.drop)), c.may)
        << c.drag << "->" << c.drop;
  // The menu keeps "Переместить" disabled and the command refuses.
  frame->SetDragDrop(Node(200), Node(210));
  frame->TreeDragDropMenuPopup(nullptr);
  auto* move = dynamic_cast<TMenuItem*>(frame->FindComponent(QStringLiteral("TreeMoveMI")));
  ASSERT_NE(move, nullptr);
  EXPECT_FALSE(move->Enabled());
  frame->SetDragDrop(Node(200), Node(210));
  frame->TreeMoveMIClick(nullptr);
  EXPECT_EQ(Observe(QStringLiteral("SELECT parentid FROM items WHERE id = 200")), S("-1"));
  // 210 is not the selected node: the server procedure moves it, committed at once.
  frame->SetDragDrop(Node(210), Node(100));
  frame->TreeDragDropMenuPopup(nullptr);
  EXPECT_TRUE(move->Enabled());
  frame->SetDragDrop(Node(210), Node(100));
  frame->TreeMoveMIClick(nullptr);
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(Observe(QStringLiteral("SELECT parentid FROM items WHERE id = 210")), S("100"));
  EXPECT_EQ(Node(210)->Parent(), Node(100));
  // And back, so the other tests find the demo as it was.
  frame->SetDragDrop(Node(210), Node(200));
  frame->TreeMoveMIClick(nullptr);
  EXPECT_EQ(Observe(QStringLiteral("SELECT parentid FROM items WHERE id = 210")), S("200"));
}

// The administrator drags "Счета" (not the open node) onto "Справочники" with the right button,
// pressing on the very top pixel of its row: the drop menu's "Переместить" moves exactly that
// node through the server procedure, committed, and the open node stays open.
TEST_F(TreeBrowser, ARightDragMovesTheDraggedNodeAndOpensNothing) {
  ASSERT_NE(LogIn("orv"), nullptr);
  client.Window()->Show();
  Open(140);  // Склады
  Node(200)->Expand(false);
  client.Drain();
  QWidget* vp = TreeViewport();
  const QRect from = Row("Счета"), to = Row("Справочники");
  ASSERT_TRUE(from.isValid() && to.isValid());
  QTest::mousePress(vp, Qt::RightButton, {}, QPoint(from.center().x(), from.top()));
  EXPECT_EQ(frame->DBTreeView->PopupNode(), Node(210));
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(140));
  QTest::mouseMove(vp, to.center());
  QTest::mouseRelease(vp, Qt::RightButton, {}, to.center());
  client.Drain();
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(140));
  EXPECT_EQ(frame->GetItemID(), 140);
  QAction* move = MenuAction(frame->TreeDragDropMenu, S("Переместить"));
  ASSERT_NE(move, nullptr);
  ASSERT_TRUE(move->isEnabled());
  move->trigger();
  client.Drain();
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(Observe(QStringLiteral("SELECT parentid FROM items WHERE id = 210")), S("100"));
  EXPECT_EQ(Observe(QStringLiteral("SELECT parentid FROM items WHERE id = 140")), S("100"));
  EXPECT_EQ(Node(210)->Parent(), Node(100));
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(140));
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  frame->SetDragDrop(Node(210), Node(200));  // back, for the tests after this one
  frame->TreeMoveMIClick(nullptr);
  EXPECT_EQ(Observe(QStringLiteral("SELECT parentid FROM items WHERE id = 210")), S("200"));
}

// The administrator drags "Счёт" onto "Справочники" with the right button and picks "Создать
// ярлык": a shortcut to the invoice stands in "Справочники", of the invoice's kind and named as
// it, and the tree shows it there.
TEST_F(TreeBrowser, ARightDragMakesAShortcut) {
  ASSERT_NE(LogIn("orv"), nullptr);
  client.Window()->Show();
  Open(140);  // Склады
  Node(200)->Expand(false);
  client.Drain();
  Node(210)->Expand(false);
  client.Drain();
  QWidget* vp = TreeViewport();
  const QRect from = Row("Счёт"), to = Row("Справочники");
  ASSERT_TRUE(from.isValid() && to.isValid());
  QTest::mousePress(vp, Qt::RightButton, {}, from.center());
  QTest::mouseMove(vp, to.center());
  QTest::mouseRelease(vp, Qt::RightButton, {}, to.center());
  client.Drain();
  QAction* link = MenuAction(frame->TreeDragDropMenu, S("Создать ярлык"));
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->isEnabled());
  link->trigger();
  client.Drain();
  EXPECT_EQ(client.BoxTexts(), QStringList());
  const QString made = QStringLiteral(
      "SELECT string_agg(s.id || ' ' || s.typeid || ' ' || s.name, ',') FROM items s "
      "JOIN items b ON b.id = s.baseid AND b.typeid = s.typeid AND b.name = s.name "
      "WHERE s.baseid = 2101 AND s.parentid = 100");
  const QString shortcut = Observe(made);
  ASSERT_TRUE(shortcut.endsWith(S(" 4 Счёт"))) << shortcut.toStdString();
  const int id = shortcut.section(QLatin1Char(' '), 0, 0).toInt();
  ASSERT_NE(Node(id), nullptr);
  EXPECT_EQ(Node(id)->Parent(), Node(100));
  // Gone again, for the tests after this one.
  Observe(QStringLiteral("DELETE FROM items WHERE id = %1 RETURNING id").arg(id));
}

// The administrator's drop menu: "Открыть" opens the dragged item on a new tab of the same
// window, named after it and listed in the window menu; "Перейти на класс" goes to the
// folder of the object's class, here or on a new tab. The first tab stays as it was.
TEST_F(TreeBrowser, TheDropMenuOpensItemsOnNewTabsAndGoesToTheirClass) {
  ASSERT_NE(LogIn("orv"), nullptr);
  client.Window()->Show();
  Open(140);
  Node(110)->Expand(false);
  client.Drain();
  QWidget* vp = TreeViewport();
  auto drop = [&](const char* from, const char* onto) {
    QTest::mousePress(vp, Qt::RightButton, {}, Row(from).center());
    QTest::mouseMove(vp, Row(onto).center());
    QTest::mouseRelease(vp, Qt::RightButton, {}, Row(onto).center());
    client.Drain();
    QMenu* shown = frame->TreeDragDropMenu->LastMenu();
    if (shown != nullptr) shown->hide();
    return shown;
  };
  auto frameAt = [&](int i) {
    return dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(i));
  };
  ASSERT_NE(drop("Товары", "Организации"), nullptr);
  QAction* open = MenuAction(frame->TreeDragDropMenu, S("Открыть"));
  ASSERT_NE(open, nullptr);
  open->trigger();
  client.Drain();
  ASSERT_EQ(client.Window()->ClientWindowCount(), 2);
  TCustomBrowFrame* opened = frameAt(1);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->Showing());
  EXPECT_FALSE(frame->Showing());
  EXPECT_EQ(opened->GetItemID(), 120);
  EXPECT_EQ(opened->Tab()->Caption(), S("Товары"));
  EXPECT_EQ(opened->WinMenuItem()->Caption(), S("Товары"));
  EXPECT_EQ(client.Window()->Caption(), S("Товары"));
  EXPECT_EQ(frame->GetItemID(), 140);
  // The new tab's keys reach its own tree module (Alt+Y, "Содержимое").
  opened->DBTreeView->Widget()->setFocus();
  ASSERT_TRUE(client.PressAtFocus(Qt::Key_Y, Qt::AltModifier));
  EXPECT_FALSE(opened->TreeDM()->ViewClientAction->Checked());
  EXPECT_TRUE(frame->TreeDM()->ViewClientAction->Checked());
  // Back to the first tab through its window-menu item.
  frame->WinMenuItem()->Click();
  client.Drain();
  EXPECT_TRUE(frame->Showing());
  EXPECT_EQ(client.Window()->Caption(), S("Склады"));
  // "ООО «Вектор»" stands for an object of the class "Организации", filed in "Справочники".
  QMenu* menu = drop("ООО «Вектор»", "Товары");
  ASSERT_NE(menu, nullptr);
  QAction* goToClass = nullptr;
  for (QAction* a : menu->actions())
    if (a->text().startsWith(S("Перейти на класс"))) goToClass = a;
  ASSERT_TRUE(goToClass != nullptr && goToClass->menu() != nullptr);
  const QList<QAction*> where = goToClass->menu()->actions();
  ASSERT_EQ(where.size(), 2);
  where[1]->trigger();  // в новом окне
  client.Drain();
  ASSERT_EQ(client.Window()->ClientWindowCount(), 3);
  EXPECT_EQ(frameAt(2)->GetItemID(), 100);
  EXPECT_TRUE(frameAt(2)->Showing());
  EXPECT_EQ(frame->GetItemID(), 140);
  frame->WinMenuItem()->Click();
  client.Drain();
  drop("ООО «Вектор»", "Товары");
  where[0]->trigger();  // в текущем окне
  client.Drain();
  EXPECT_EQ(frame->GetItemID(), 100);
  EXPECT_EQ(client.Window()->ClientWindowCount(), 3);
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// A plain right click pops a menu up and opens nothing: the frame's menu over the tree, the
// grid frame's own menu over its grid.
TEST_F(TreeBrowser, RightClicksPopMenusUpOverTheTreeAndTheGridFrame) {
  ASSERT_NE(LogIn("buh"), nullptr);
  ShowExpanded(100);
  QWidget* vp = TreeViewport();
  ASSERT_TRUE(Row("Товары").isValid());
  RightClick(vp, Row("Товары").center());
  client.Drain();
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(100));
  EXPECT_EQ(frame->GetItemID(), 100);
  ASSERT_NE(frame->RootPopupMenu->LastMenu(), nullptr);
  EXPECT_TRUE(frame->RootPopupMenu->LastMenu()->isVisible());
  frame->RootPopupMenu->LastMenu()->hide();
  Open(710);  // the organisations on tabs: a grid frame
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  auto* orgs = host != nullptr
                   ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("OrgsFrame")))
                   : nullptr;
  ASSERT_NE(orgs, nullptr);
  client.Drain();
  QWidget* grid = orgs->DBGrid->Widget();
  ASSERT_TRUE(grid->isVisible());
  const TRect cell =
      orgs->DBGrid->CellRect(orgs->DBGrid->VectorToGrid(1), orgs->DBGrid->GetFixedRows());
  RightClick(static_cast<QAbstractScrollArea*>(grid)->viewport(),
             QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
  QAction* copy = MenuAction(orgs->DBGridPopupMenu, S("Копировать ячейку"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(orgs->DBGridPopupMenu->LastMenu()->isVisible());
  EXPECT_NE(MenuAction(orgs->DBGridPopupMenu,
                       S("Скрыть \"%1\"").arg(orgs->DBGrid->Column(1)->Title()->Caption())),
            nullptr);
  orgs->DBGridPopupMenu->LastMenu()->hide();
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// Items whose client script builds the contents (a list dataset, script objects), opened
// again and again by clicks and by id, switching between them: no freed memory is read (the
// sanitizer build runs this), no error is shown, and each opening leaves one set of the
// script's parts.
TEST_F(TreeBrowser, ItemsWithClientScriptsOpenAgainAndAgain) {
  ASSERT_NE(LogIn("buh"), nullptr);
  ShowExpanded(760);
  QWidget* vp = TreeViewport();
  for (int round = 0; round < 3; ++round) {
    for (const char* text : {"Сценарий клиента: список", "Сценарий клиента: объект"}) {
      SCOPED_TRACE(std::string(text) + " " + std::to_string(round));
      const QRect row = Row(text);
      ASSERT_TRUE(row.isValid());
      QTest::mouseClick(vp, Qt::LeftButton, {}, row.center());
      client.Drain();
      EXPECT_EQ(frame->DBTreeView->Selected()->Text(), S(text));
      EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
    }
    Open(762);
    Open(763);
    Open(110);
  }
  EXPECT_EQ(client.BoxTexts(), QStringList());
  Open(762);
  EXPECT_EQ(frame->GetItemID(), 762);
  TComponent* root = frame->TreeDM()->Owner();
  ASSERT_NE(root, nullptr);
  int lists = 0;
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (root->Components(i)->Name() == QStringLiteral("ClientList")) ++lists;
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(frame->TreeDM()->ObjTable()->FieldByName(QStringLiteral("ID"))->AsInteger(), 762);
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// As the administrator reaches it: branches opened and a node chosen with the mouse, then a
// right-drag of another node and "Обновить" from the drop menu (the main window sends the
// same after a commit).
TEST_F(TreeBrowser, ReCreatingTheTreeKeepsTheExpandedBranchesAndTheSelection) {
  ASSERT_NE(LogIn("orv"), nullptr);
  client.Window()->Show();
  client.Drain();
  auto* view = static_cast<QTreeView*>(frame->DBTreeView->Widget());
  for (const char* branch : {"Справочники", "Документы"}) {
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, S(branch), 1,
                             Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << branch;
    view->expand(found.first());
    client.Drain();
  }
  QTest::mouseClick(TreeViewport(), Qt::LeftButton, {}, Row("Организации").center());
  client.Drain();
  ASSERT_EQ(frame->DBTreeView->Selected(), Node(110));
  ASSERT_TRUE(Node(100)->Expanded());
  ASSERT_TRUE(Node(200)->Expanded());
  ASSERT_FALSE(Node(300)->Expanded());
  ReCreateFromDropMenu("Счета", "Товары");
  ASSERT_NE(Node(100), nullptr);
  EXPECT_TRUE(Node(100)->Expanded());
  EXPECT_TRUE(Node(200)->Expanded());
  EXPECT_FALSE(Node(300)->Expanded());
  EXPECT_TRUE(view->isExpanded(view->model()
                                   ->match(view->model()->index(0, 0), Qt::DisplayRole,
                                           S("Документы"), 1, Qt::MatchRecursive)
                                   .value(0)));
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(110));
  EXPECT_EQ(frame->GetItemID(), 110);
  EXPECT_TRUE(frame->DBTreeView->Visible());
  EXPECT_TRUE(frame->StatusText().endsWith(S(" Окончено."))) << frame->StatusText().toStdString();
  EXPECT_TRUE(frame->StatusText().startsWith(S("Обновление дерева ...")));
  // The message the main window sends after a commit does the same.
  SendMessageTo(frame, 0x2B38);
  client.Drain();
  EXPECT_TRUE(Node(200)->Expanded());
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(110));
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// The same with the open node a child of an expanded branch: "Архив" under "Документы", chosen
// with the mouse, and the tree re-created from a right-drag's drop menu.
TEST_F(TreeBrowser, ReCreatingTheTreeKeepsAChosenChildAndItsBranch) {
  Observe(
      QStringLiteral("INSERT INTO items (id, parentid, baseid, typeid, name, ordno, objlistid) "
                     "VALUES (201, 200, NULL, 1, 'Архив', 90, NULL) RETURNING id"));
  auto gone = ScopeExit(
      [] { Observe(QStringLiteral("DELETE FROM items WHERE id = 201 RETURNING id")); });
  ASSERT_NE(LogIn("orv"), nullptr);
  client.Window()->Show();
  client.Drain();
  DoubleClick(Row("Документы").center());
  ASSERT_TRUE(Node(200)->Expanded());
  ClickRow(201);
  ASSERT_EQ(frame->DBTreeView->Selected(), Node(201));
  ReCreateFromDropMenu("Архив", "Справочники");
  ASSERT_NE(Node(200), nullptr);
  EXPECT_TRUE(Node(200)->Expanded());
  EXPECT_EQ(frame->DBTreeView->Selected(), Node(201));
  EXPECT_EQ(frame->GetItemID(), 201);
  EXPECT_TRUE(RowOf(201).isValid());
  EXPECT_TRUE(frame->StatusText().endsWith(S(" Окончено."))) << frame->StatusText().toStdString();
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

TEST_F(TreeBrowser, FullCopyStandsForTheFocusedTreeItem) {
  ASSERT_NE(LogIn("orv"), nullptr);
  Open(110);
  TBrowForm* w = client.Window();
  auto* copy = dynamic_cast<TCustomAction*>(w->FindComponent(QStringLiteral("CopyContAction")));
  ASSERT_NE(copy, nullptr);
  w->Show();
  client.Drain();
  w->SetActiveControl(frame->DBTreeView);
  w->UpdateActions();
  EXPECT_FALSE(copy->Enabled());  // the browser's tree is read-only
  frame->DBTreeView->SetReadOnly(false);
  w->UpdateActions();
  EXPECT_TRUE(copy->Enabled());
  copy->Execute();
  TDataSet* table = frame->TreeDM()->ObjTable();
  EXPECT_EQ(table->State(), dsInsert);
  EXPECT_EQ(table->FieldByName(QStringLiteral("BASEID"))->AsInteger(), 110);
  EXPECT_EQ(table->FieldByName(QStringLiteral("TYPEID"))->AsInteger(), 0);
  table->Cancel();
  frame->DBTreeView->SetReadOnly(true);
}

// Alt+Y ("Содержимое"), pressed where the user is in the window, hides the node's contents
// and shows them again; with two tabs it answers on the tab in front only.
TEST_F(TreeBrowser, AltYHidesAndShowsTheContentsOfTheTabInFront) {
  ASSERT_NE(LogIn("buh"), nullptr);
  client.Window()->Show();
  Open(110);
  TAction* view = frame->TreeDM()->ViewClientAction;
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Visible());
  EXPECT_TRUE(view->Checked());
  ASSERT_NE(PanelGrid(), nullptr);
  ASSERT_TRUE(PanelGrid()->Showing());
  auto altY = [&] { ASSERT_TRUE(client.PressAtFocus(Qt::Key_Y, Qt::AltModifier)); };
  // From the list, then from the tree.
  PanelGrid()->SetFocus();
  client.Drain();
  altY();
  EXPECT_FALSE(view->Checked());
  EXPECT_TRUE(view->Enabled());  // ready for the next press
  EXPECT_TRUE(PanelGrid() == nullptr || !PanelGrid()->Showing());
  frame->DBTreeView->Widget()->setFocus();
  altY();
  EXPECT_TRUE(view->Checked());
  ASSERT_NE(PanelGrid(), nullptr);
  EXPECT_TRUE(PanelGrid()->Showing());
  EXPECT_EQ(frame->GetItemID(), 110);
  // A second tab with its own tree: the key reaches its module, the first tab's keeps on.
  TCustomBrowFrame* first = frame;
  client.Click(QStringLiteral("NewWinAction"));
  ASSERT_EQ(client.Window()->ClientWindowCount(), 2);
  frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(1));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->Showing());
  ASSERT_NE(frame->TreeDM(), first->TreeDM());
  Open(110);
  frame->DBTreeView->Widget()->setFocus();
  altY();
  EXPECT_FALSE(frame->TreeDM()->ViewClientAction->Checked());
  EXPECT_TRUE(view->Checked());
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

}  // namespace
