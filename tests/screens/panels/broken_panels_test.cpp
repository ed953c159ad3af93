// Panel scripts that are missing or fail: the message, the tree stays usable, and for the
// designer the setup panel shows the failing script at its line. A handler of a panel that
// fails when the user types, scrolls or clicks is shown, and the client goes on. A program of its own: the
// client reads the stored scripts once per process, and these tests change them first.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "platform/data/field.h"
#include "platform/data/dataset.h"
#include "platform/ui/buttons.h"
#include "platform/ui/menus.h"
#include "platform/ui/pagecontrols.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/main_window_login.h"
#include "screens/setup_panel.h"
#include "demo_sql.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using uidriver::TClient;

namespace {

class ClientFrame : public ::testing::Test {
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
  void Open(int id) {
    frame->DBTreeView->SelectById(Variant(id));
    client.Drain();
  }
  TClient client{uidriver::DemoTemplate()};
  TCustomBrowFrame* frame = nullptr;
};

// Panel scripts of the demo's copy changed for one test, and put back.
class BrokenPanels : public ClientFrame {
 protected:
  // Before the suite's first client starts: the client reads the scripts once.
  static void SetUpTestSuite() {
    if (testsupport::PgHost().isEmpty()) return;
    DemoSql(
        S("INSERT INTO setup_scripts VALUES ('..Сломанная', "
          "E'.\\n:\\nprocedure T.P;\\nbegin\\n  Nowhere;\\nend;\\nbegin end;\\n:')"));
    DemoSql(S("UPDATE items SET panelscriptid = '..Сломанная' WHERE id = 140"));
    DemoSql(S("UPDATE items SET panelscriptid = '..НетТакой' WHERE id = 130"));
    // A panel whose handlers fail: the list's data change on any record but the first, and
    // the button's click.
    DemoSql(
        S("INSERT INTO setup_scripts VALUES ('..СбойОбработчика', $s$.\n"
          "object HList: TOrvZeosSPList\nend\n"
          "object HSource: TDataSource\n  DataSet = HList\n  OnDataChange = Changed\nend\n"
          "object HGrid: TFDBGrid\n  Left = 0\n  Top = 0\n  Width = 600\n  Height = 300\n"
          "  Align = alClient\n  DataSource = HSource\n  ReadOnlyFields = '*'\nend\n"
          "object HButton: TButton\n  Left = 0\n  Top = 300\n  Width = 100\n  Height = 25\n"
          "  Align = alBottom\n  Caption = 'Сбой'\n  OnClick = Clicked\nend\n"
          ":\nprocedure T.Changed(Sender: TObject; Field: TField);\n"
          "var D: TDataSource;\n    L: TDataSet;\nbegin\n  D := Sender;\n  L := D.DataSet;\n"
          "  if L <> nil then\n    if L.Active then\n"
          "      if not L.Bof then StrToInt('сбой данных');\nend;\n"
          "procedure T.Clicked(Sender: TObject);\nbegin\n  StrToInt('сбой кнопки');\nend;\n"
          "begin end;\n:\n"
          "!OpenH:TY\nAfterIt = Go\n:\n"
          "function T.Go(Sender: TY; Args: TYA; Res: Integer): Integer;\n"
          "var L: TOrvZeosSPList;\nbegin\n  L := Owner.FindComponent('HList');\n"
          "  L.ListID := 'справочник_организации';\n  L.Active := True;\n  Result := 0;\n"
          "end;\nbegin end;\n:\n$s$)"));
    DemoSql(
        S("INSERT INTO items (id, parentid, typeid, name, ordno, objlistid, panelscriptid) "
          "VALUES (150, 100, 2, 'Сбой обработчика', 5, 'справочник_организации', "
          "'..СбойОбработчика')"));
  }
  static void TearDownTestSuite() {
    if (testsupport::PgHost().isEmpty()) return;
    DemoSql(S("UPDATE items SET panelscriptid = NULL WHERE id IN (130, 140)"));
    DemoSql(S("DELETE FROM items WHERE id = 150"));
    DemoSql(S("DELETE FROM setup_scripts WHERE rootid IN ('..Сломанная', '..СбойОбработчика')"));
  }
  TComponent* PanelHost() {
    return frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  }
};

TEST_F(BrokenPanels, AMissingPanelSaysSoAndTheTreeStaysUsable) {
  ASSERT_NE(LogIn("buh"), nullptr);
  Open(110);
  ASSERT_NE(PanelHost()->FindComponent(QStringLiteral("GridFrame")), nullptr);
  Open(130);
  ASSERT_EQ(client.BoxTexts().size(), 1);
  EXPECT_TRUE(client.BoxTexts()[0].contains(S("Ошибка загрузки панели:")));
  EXPECT_TRUE(client.BoxTexts()[0].contains(S("..НетТакой")));
  EXPECT_EQ(PanelHost()->FindComponent(QStringLiteral("GridFrame")), nullptr);  // released
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  Open(120);
  EXPECT_EQ(frame->GetItemID(), 120);
  EXPECT_NE(PanelHost()->FindComponent(QStringLiteral("GridFrame")), nullptr);
}

TEST_F(BrokenPanels, AFailingPanelGoesToTheSetupPanelForTheDesignerOnly) {
  ASSERT_NE(LogIn("buh"), nullptr);
  Open(140);
  EXPECT_FALSE(client.BoxTexts().isEmpty());           // the engine's own box
  EXPECT_EQ(client.Window()->ClientWindowCount(), 1);  // no setup panel opened for buh
  EXPECT_FALSE(orvmainf::MainForm()->HasSetupPanel());
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
}

TEST_F(BrokenPanels, TheSetupPanelShowsTheFailingScriptAtItsLine) {
  ASSERT_NE(LogIn("orv"), nullptr);
  Open(140);
  EXPECT_FALSE(client.BoxTexts().isEmpty());
  TMainForm* main = orvmainf::MainForm();
  ASSERT_TRUE(main->HasSetupPanel());
  auto* panel = dynamic_cast<TSetupPanel*>(main->GetSetupPanel());
  ASSERT_NE(panel, nullptr);
  // The panel marks the line of the unknown name, counted in the whole script.
  EXPECT_EQ(panel->MarkedLine(), 5);
  EXPECT_EQ(panel->Title(), S("Сценарий ..Сломанная, строка 5"));
  EXPECT_EQ(panel->Text().split(QLatin1Char('\n')).value(4).trimmed(), S("Nowhere;"));
  EXPECT_EQ(client.Window()->ClientWindowCount(), 2);  // the panel's own tab
  client.SavePng(testsupport::TempFolder() + QStringLiteral("/setup-panel.png"));
  // The first tab is still usable, and its drop menu now offers the project items.
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  Open(120);
  EXPECT_EQ(frame->GetItemID(), 120);
  frame->TreeDragDropMenuPopup(nullptr);
  auto* node = dynamic_cast<TMenuItem*>(frame->FindComponent(QStringLiteral("NodeToProjectMI")));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->Visible());
  EXPECT_FALSE(node->Enabled());  // this panel keeps no project
  // Closing the panel's tab lets the main window go without it.
  client.Window()->PageControl->Pages(1)->Free();
  client.Drain();
  EXPECT_FALSE(main->HasSetupPanel());
}

// Every way the user reaches the failing handlers: a typed letter that finds a record (the
// grid enables the list's controls again on the way out), the mouse wheel, a button. Each
// failure is shown with its routine, and the client stays usable.
TEST_F(BrokenPanels, AFailingHandlerIsShownAndTheClientGoesOn) {
  ASSERT_NE(LogIn("buh"), nullptr);
  Open(150);
  ASSERT_NE(PanelHost(), nullptr);
  auto* grid = dynamic_cast<TFDBGrid*>(PanelHost()->FindComponent(QStringLiteral("HGrid")));
  auto* button = dynamic_cast<TButton*>(PanelHost()->FindComponent(QStringLiteral("HButton")));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(client.BoxTexts().isEmpty()) << client.BoxTexts().join(u'|').toStdString();
  auto* area = qobject_cast<QAbstractScrollArea*>(grid->Widget());
  ASSERT_NE(area, nullptr);
  const auto lastBox = [&] {
    return client.BoxTexts().isEmpty() ? QString() : client.BoxTexts().last();
  };

  QKeyEvent letter(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, S("О"));  // "ООО ..."
  QApplication::sendEvent(area, &letter);
  client.Drain();
  ASSERT_EQ(client.BoxTexts().size(), 1);
  EXPECT_TRUE(lastBox().contains(S("сбой данных"))) << lastBox().toStdString();
  EXPECT_TRUE(lastBox().contains(S("Changed."))) << lastBox().toStdString();

  const QPointF at(50, 50);
  QWheelEvent wheel(at, area->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(area->viewport(), &wheel);
  client.Drain();
  ASSERT_EQ(client.BoxTexts().size(), 2);
  EXPECT_TRUE(lastBox().contains(S("сбой данных"))) << lastBox().toStdString();

  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  client.Drain();
  ASSERT_EQ(client.BoxTexts().size(), 3);
  EXPECT_TRUE(lastBox().contains(S("сбой кнопки"))) << lastBox().toStdString();
  EXPECT_TRUE(lastBox().contains(S("Clicked."))) << lastBox().toStdString();

  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
  Open(120);
  EXPECT_EQ(frame->GetItemID(), 120);
  EXPECT_NE(PanelHost()->FindComponent(QStringLiteral("GridFrame")), nullptr);
}

}  // namespace
