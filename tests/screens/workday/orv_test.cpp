// The administrator's day: the setup item that only the designer sees, and the access
// window reached from the window menu, on an item and a user.
#include "workday.h"

#include "screens/orvaccessf.h"

namespace {

TEST_F(Workday, TheAdministratorsDay) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  EXPECT_NE(Node(-1609), nullptr) << "the setup is the designer's";
  EXPECT_NE(Node(-131), nullptr);
  Shot(QStringLiteral("orv-1-tree.png"));

  // The access window, from the window menu of the browser's tool bar.
  Press(Frame()->WinMenuTB);
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "the window menu drops down";
  ASSERT_TRUE(ClickMenuItem(menu, S("Доступ"))) << MenuCaptions(menu).join("|").toStdString();
  auto* form = client().Find<TAccessForm>(QStringLiteral("MainDM.AccessForm"));
  ASSERT_NE(form, nullptr) << client().BoxTexts().join("|").toStdString();
  ASSERT_TRUE(form->Visible());
  EXPECT_EQ(form->Caption(), S("Настройка доступа"));
  // "Склады" for the guest: its operations, their flags read "Да" and "Нет".
  Reach(form->DBTreeView, {-1, 100, 140});
  ASSERT_TRUE(ClickRowWith(form->UsersDBGrid, QStringLiteral("UID"), Variant(4)));
  TDataSet* opers = form->TypeAccessDBGrid->DataSet();
  ASSERT_TRUE(opers != nullptr && opers->Active());
  ASSERT_GT(opers->RecordCount(), 0);
  EXPECT_EQ(opers->FieldByName("UID")->AsInteger(), 4);
  const QString shown = opers->FieldByName("DENIED")->DisplayText();
  EXPECT_TRUE(shown == S("Да") || shown == S("Нет")) << shown.toStdString();
  form->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                    "/orv-2-access.png");
}

}  // namespace
