// The access window as the guest meets it: a click on a flag is refused by the server, and the
// cell shows what is stored again, with no edit pending; Escape closes the window.
#include "access_window.h"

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

}  // namespace
