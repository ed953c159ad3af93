// The user's own layout of a list as the user makes and meets it in the client: a column
// title dragged onto another, "Сохранить настройки" from the grid's menu, then a new login
// of the same user and of another.
#include "controls/data_grid.h"
#include "controls/db_tree_view.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "screens/grid_frame.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

// Deletes every stored setup of the goods list for all users. SetUp and TearDown both run it, so
// each test starts and ends with nothing stored.
const char kForget[] = "DELETE FROM gridsetups WHERE rootid = 'справочник_товары'";

// The goods of the tree (Справочники / Товары) as the logged-in user's window shows them.
TOrvDBGrid* OpenGoods(TClient& client) {
  // Only a tree browser frame in client window 0 gives a grid. Any other window yields nullptr,
  // which callers turn into a failed assertion or "<no grid>".
  auto* frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
  if (frame == nullptr) return nullptr;
  // Selecting node 120 builds the goods list. Drain lets that finish before the frames are looked
  // up by name.
  frame->DBTreeView->SelectById(Variant(120));
  client.Drain();
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  auto* list = host != nullptr
                   ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("GridFrame")))
                   : nullptr;
  return list != nullptr ? list->DBGrid : nullptr;
}

QStringList Columns(TOrvDBGrid* grid) {
  QStringList names;
  // Field names in display order, so comparing two of these lists compares column order.
  for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
  return names;
}

// The columns of the goods at a fresh login of the user.
QStringList ColumnsAtLogin(const QString& user) {
  // Each call builds its own client from the demo template. The columns seen therefore come only
  // from what is stored, not from an earlier window.
  TClient client(uidriver::DemoTemplate());
  // The user name is also the password. The marker strings make a failed login or a missing grid
  // show up as a mismatch in the comparison instead of a crash.
  if (!client.Login(user, user)) return {QStringLiteral("<no login>")};
  client.Drain();
  TOrvDBGrid* grid = OpenGoods(client);
  return grid != nullptr ? Columns(grid) : QStringList{QStringLiteral("<no grid>")};
}

class GridSetupsInClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped without a database host. TearDown checks IsSkipped so it never runs the delete in
    // that case.
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    testsupport::Observe(kForget);
  }
  void TearDown() override {
    if (!IsSkipped()) testsupport::Observe(kForget);
  }
};

TEST_F(GridSetupsInClient, ALayoutSavedFromTheMenuIsTheUsersOwnAtTheirNextLogin) {
  const QStringList own = ColumnsAtLogin(QStringLiteral("buh"));
  // At least three columns, so moving the second onto the first is a real reorder: with A,B,C, B
  // must end at index 0.
  ASSERT_GE(own.size(), 3) << own.join(',').toStdString();
  QStringList moved;
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
    client.Drain();
    TOrvDBGrid* grid = OpenGoods(client);
    ASSERT_NE(grid, nullptr);
    auto* area = static_cast<QAbstractScrollArea*>(grid->Widget());
    // The grid's window is activated and focused before the synthetic mouse events are sent.
    QApplication::setActiveWindow(area->window());
    area->setFocus();
    client.Drain();
    auto title = [&](const QString& field) {
      // The column's place is mapped to its grid column. The last fixed row is the title row, and
      // the centre of that cell is the point used.
      const TRect r = grid->CellRect(grid->VectorToGrid(int(Columns(grid).indexOf(field))),
                                     grid->GetFixedRows() - 1);
      return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    // The second column's title dragged onto the first one's.
    const QString second = own[1];
    const QPoint from = title(second), to = title(own.first());
    QTest::qWait(120);
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The move is built by hand with the left button held. This way the grid sees a drag between
    // the press and the release.
    QMouseEvent move(QEvent::MouseMove, to, area->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &move);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    client.Drain();
    moved = Columns(grid);
    ASSERT_EQ(moved.indexOf(second), 0) << moved.join(',').toStdString();
    // The drag alone stores nothing. The count stays 0 until the save item is picked.
    EXPECT_EQ(testsupport::Observe("SELECT count(*) FROM gridsetups WHERE rootid = 'справочник_товары'"),
              "0")
        << "nothing is stored unasked";
    // Opens the grid's menu at the moved title and picks the save item. This should store exactly
    // one row and show no message box.
    ASSERT_TRUE(client.Pick(dynamic_cast<TPopupMenu*>(grid->PopupMenu()),
                            QStringLiteral("Сохранить настройки"),
                            area->viewport()->mapToGlobal(title(second))));
    EXPECT_EQ(testsupport::Observe("SELECT count(*) FROM gridsetups WHERE rootid = 'справочник_товары'"),
              "1");
    EXPECT_EQ(client.BoxTexts(), QStringList());
  }
  // The client is gone by now. buh is checked again after sklad's login to show that it did not
  // replace buh's layout.
  EXPECT_EQ(ColumnsAtLogin(QStringLiteral("buh")), moved) << "the user's own, at the next login";
  EXPECT_EQ(ColumnsAtLogin(QStringLiteral("sklad")), own) << "another user sees the list's own";
  EXPECT_EQ(ColumnsAtLogin(QStringLiteral("buh")), moved);
}

}  // namespace
