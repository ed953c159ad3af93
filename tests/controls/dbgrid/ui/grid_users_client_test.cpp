// What each user meets in the goods grid of the client, at a login of their own: the layout
// they made (a column title dragged onto another, "Сохранить настройки" from the grid's
// menu), and the rights stored for the grid and its columns.
#include "controls/data_grid.h"
#include "controls/db_tree_view.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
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
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

const char kForget[] = "DELETE FROM gridsetups WHERE rootid = 'справочник_товары'";

// The goods of the tree (Справочники / Товары) as the logged-in user's window shows them.
TOrvDBGrid* OpenGoods(TClient& client) {
  auto* frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
  if (frame == nullptr) return nullptr;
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
  for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
  return names;
}

// The columns of the goods at a fresh login of the user.
QStringList ColumnsAtLogin(const QString& user) {
  TClient client(uidriver::DemoTemplate());
  if (!client.Login(user, user)) return {QStringLiteral("<no login>")};
  client.Drain();
  TOrvDBGrid* grid = OpenGoods(client);
  return grid != nullptr ? Columns(grid) : QStringList{QStringLiteral("<no grid>")};
}

class GridSetupsInClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    testsupport::Observe(kForget);
  }
  void TearDown() override {
    if (!IsSkipped()) testsupport::Observe(kForget);
  }
};

TEST_F(GridSetupsInClient, ALayoutSavedFromTheMenuIsTheUsersOwnAtTheirNextLogin) {
  const QStringList own = ColumnsAtLogin(QStringLiteral("buh"));
  ASSERT_GE(own.size(), 3) << own.join(',').toStdString();
  QStringList moved;
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
    client.Drain();
    TOrvDBGrid* grid = OpenGoods(client);
    ASSERT_NE(grid, nullptr);
    auto* area = static_cast<QAbstractScrollArea*>(grid->Widget());
    QApplication::setActiveWindow(area->window());
    area->setFocus();
    client.Drain();
    auto title = [&](const QString& field) {
      const TRect r = grid->CellRect(grid->VectorToGrid(int(Columns(grid).indexOf(field))),
                                     grid->GetFixedRows() - 1);
      return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    // The second column's title dragged onto the first one's.
    const QString second = own[1];
    const QPoint from = title(second), to = title(own.first());
    QTest::qWait(120);
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, area->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &move);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    client.Drain();
    moved = Columns(grid);
    ASSERT_EQ(moved.indexOf(second), 0) << moved.join(',').toStdString();
    EXPECT_EQ(testsupport::Observe("SELECT count(*) FROM gridsetups WHERE rootid = 'справочник_товары'"),
              "0")
        << "nothing is stored unasked";
    ASSERT_TRUE(client.Pick(dynamic_cast<TPopupMenu*>(grid->PopupMenu()),
                            QStringLiteral("Сохранить настройки"),
                            area->viewport()->mapToGlobal(title(second))));
    EXPECT_EQ(testsupport::Observe("SELECT count(*) FROM gridsetups WHERE rootid = 'справочник_товары'"),
              "1");
    EXPECT_EQ(client.BoxTexts(), QStringList());
  }
  EXPECT_EQ(ColumnsAtLogin(QStringLiteral("buh")), moved) << "the user's own, at the next login";
  EXPECT_EQ(ColumnsAtLogin(QStringLiteral("sklad")), own) << "another user sees the list's own";
  EXPECT_EQ(ColumnsAtLogin(QStringLiteral("buh")), moved);
}

// Rights stored for the grid and its columns, as the access window stores them: items under
// the goods' node named by the grid's access name and by a column's caption and field.
class GridRightsInClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    Forget();
    testsupport::Observe("INSERT INTO itemtypes (id, name) VALUES (-300200, 'Таблица') "
                         "ON CONFLICT DO NOTHING");
  }
  void TearDown() override {
    if (!IsSkipped()) Forget();
  }
  static void Forget() {
    testsupport::Observe("DELETE FROM items WHERE id BETWEEN -7199 AND -7100");
  }
  // An item under parent and sklad's right on it (formid: the goods' node; objid: the
  // grid's kind for the grid's own item, none for a column's).
  static void Store(int item, int parent, const QString& name, int operation, bool allowed) {
    testsupport::Observe(QStringLiteral("INSERT INTO items (id, parentid, typeid, name) VALUES "
                                        "(%1, %2, -300200, '%3')")
                             .arg(item)
                             .arg(parent)
                             .arg(name));
    testsupport::Observe(QStringLiteral("INSERT INTO acc_rights (itemid, typeid, uid, formid, "
                                        "objid, allowed, child) VALUES (%1, %2, 3, 120, %3, %4, "
                                        "false)")
                             .arg(item)
                             .arg(operation)
                             .arg(parent == 120 ? -300200 : 0)
                             .arg(allowed ? "true" : "false"));
  }
};

TEST_F(GridRightsInClient, StoredRightsHideAndLockColumnsAndHideTheGridAtTheNextLogin) {
  QString ident, priceName, articleName;
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("sklad"), QStringLiteral("sklad")));
    client.Drain();
    TOrvDBGrid* grid = OpenGoods(client);
    ASSERT_NE(grid, nullptr);
    ident = grid->AccessIdent();
    ASSERT_FALSE(ident.isEmpty()) << "the caption path, set at the first walk";
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
      TOrvDBVector* c = grid->Column(i);
      const QString name = c->GetDefaultCaption() + '@' + c->FieldName();
      if (c->FieldName() == QLatin1String("PRICE")) priceName = name;
      if (c->FieldName() == QLatin1String("ARTICLE")) articleName = name;
    }
    ASSERT_FALSE(grid->Column(int(Columns(grid).indexOf("PRICE")))->GetReadOnly());
  }
  ASSERT_FALSE(priceName.isEmpty() || articleName.isEmpty());
  Store(-7101, 120, ident, -9997521, true);
  Store(-7102, -7101, priceName, -9997526, false);
  Store(-7103, -7101, articleName, -9997521, false);
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("sklad"), QStringLiteral("sklad")));
    client.Drain();
    TOrvDBGrid* grid = OpenGoods(client);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->Visible());
    const QStringList columns = Columns(grid);
    EXPECT_FALSE(columns.contains("ARTICLE")) << columns.join(',').toStdString();
    ASSERT_TRUE(columns.contains("PRICE"));
    // A digit typed on the locked price changes nothing (on a read-only column typing
    // searches); F2 on the name's column still opens its editor.
    auto* area = static_cast<QAbstractScrollArea*>(grid->Widget());
    QApplication::setActiveWindow(area->window());
    area->setFocus();
    client.Drain();
    grid->SetVectorIndex(int(columns.indexOf("PRICE")));
    client.Drain();
    const QString price = grid->SelectedField()->DisplayText();
    QTest::keyClicks(area, QStringLiteral("7"));
    client.Drain();
    EXPECT_EQ(grid->DataSet()->State(), dsBrowse);
    EXPECT_EQ(grid->SelectedField()->DisplayText(), price);
    EXPECT_EQ(area->viewport()->findChild<QLineEdit*>(), nullptr) << "no editor on it";
    grid->SetVectorIndex(int(columns.indexOf("NAME")));
    QTest::keyClick(area, Qt::Key_F2);
    client.Drain();
    EXPECT_NE(area->viewport()->findChild<QLineEdit*>(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    client.Drain();
  }
  // The grid's own view denied: the grid is not shown at all.
  testsupport::Observe("UPDATE acc_rights SET allowed = false WHERE itemid = -7101");
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("sklad"), QStringLiteral("sklad")));
    client.Drain();
    TOrvDBGrid* grid = OpenGoods(client);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->Visible());
    EXPECT_FALSE(grid->Widget()->isVisible());
  }
  // Another user meets none of it.
  TClient client(uidriver::DemoTemplate());
  ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
  client.Drain();
  TOrvDBGrid* grid = OpenGoods(client);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->Visible());
  EXPECT_TRUE(Columns(grid).contains("ARTICLE"));
}

}  // namespace
