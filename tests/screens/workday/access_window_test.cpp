// The access window as the guest meets it: a click on a flag is refused by the server, and the
// cell shows what is stored again, with no edit pending; Escape closes the window.
#include "access_window.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace {

using AccessWindowDay = AccessWorkday;

TEST_F(AccessWindowDay, TheGuestsRefusedClickShowsTheStoredFlagAndEscapeCloses) {
  ASSERT_TRUE(LogIn(QStringLiteral("gost"))) << client().BoxTexts().join("|").toStdString();
  TAccessForm* form = OpenAccess();
  ASSERT_NE(form, nullptr);
  TDataSet* opers = OnGoodsOfTheGuest(form, kEdit);
  ASSERT_TRUE(opers != nullptr && opers->Active());
  const QString stored = QStringLiteral(
      "SELECT count(*) FROM acc_rights WHERE itemid = 120 AND uid = 4 AND typeid = -9997526");
  const QString before = Sql(stored);
  ASSERT_EQ(opers->FieldByName("GRANTED")->DisplayText(), S("Нет"));
  qsizetype boxes = client().BoxTexts().size();
  for (const char* flag : {"GRANTED", "DENIED"}) {
    ClickFlag(form, flag);
    Settle();
    EXPECT_EQ(client().BoxTexts().size(), ++boxes) << "the refusal is told: " << flag;
    EXPECT_EQ(opers->State(), dsBrowse) << "no edit left pending: " << flag;
    EXPECT_EQ(opers->FieldByName(QString::fromLatin1(flag))->DisplayText(), S("Нет")) << flag;
  }
  EXPECT_EQ(Sql(stored), before);
  Shot(form, QStringLiteral("gost-access-refused.png"));

  QTest::keyClick(Area(form->TypeAccessDBGrid), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(form->Visible()) << "Escape closes the window";
  // It opens again on the same window, and Escape from its tree closes it too.
  form = OpenAccess();
  ASSERT_NE(form, nullptr);
  QTest::keyClick(form->DBTreeView->Widget(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(form->Visible());
}

// The administrator's access window, as it opens on a small desktop's screen (1024x700),
// keeps inside the screen's free area and shows every title, login, full name, operation and
// the item a right is set on whole, side by side without scrolling: the root's edit right,
// where the guest's right is set.
TEST_F(AccessWindowDay, TheAdministratorReadsEveryNameWhole) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  TAccessForm* form = OpenAccess();
  ASSERT_NE(form, nullptr);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(area.size(), QSize(1024, 700));
  const QRect frame = form->Widget()->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                    << "x" << frame.height();
  TDataSet* opers = OnOperation(form, {-1}, 2, kEdit);
  ASSERT_TRUE(opers != nullptr && opers->Active());
  Settle();
  Shot(form, QStringLiteral("orv-access-names.png"));
  // Each list read through moves its details: the details first.
  for (TFDBGrid* grid : {form->AccessUsersDBGrid, form->TypeAccessDBGrid, form->UsersDBGrid}) {
    SCOPED_TRACE(grid->Name().toStdString());
    TDataSet* ds = grid->DataSet();
    ASSERT_TRUE(ds != nullptr && ds->Active());
    ds->First();
    ASSERT_FALSE(ds->Eof()) << "rows to read";
    const QFontMetrics fm = Area(grid)->viewport()->fontMetrics();
    const int room = Area(grid)->viewport()->width();
    int shown = 0;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
      TOrvDBVector* column = grid->Column(i);
      if (!column->Visible() || column->Field() == nullptr) continue;
      ++shown;
      const TRect r = grid->CellRect(grid->VectorToGrid(i), grid->GetFixedRows() - 1);
      const QString title = column->Title()->Caption();
      SCOPED_TRACE(title.toStdString());
      EXPECT_GT(r.Right, r.Left) << "the column is on screen";
      EXPECT_LE(r.Right, room) << "the column ends inside the grid";
      EXPECT_LE(fm.horizontalAdvance(title), r.Right - r.Left) << "the title fits";
      for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString text = column->Field()->DisplayText();
        EXPECT_LE(fm.horizontalAdvance(text), r.Right - r.Left) << text.toStdString();
      }
    }
    EXPECT_GT(shown, 1);
  }
}

}  // namespace
