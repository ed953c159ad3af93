// The main window walked as a user walks it after login: the options through the window
// menu, tabs switched and closed, the status log opened by a right click on the status bar.
#include "core/base_objects.h"
#include "core/messages.h"
#include "platform/data/memdataset.h"
#include "platform/rtl/codepage.h"
#include "platform/ui/messages.h"
#include "screens/main_window_browser.h"
#include "screens/main_window_login.h"
#include "screens/main_data.h"
#include "screens/options_form.h"
#include "screens/status_form.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(S("buh"), S("buh")));
    w = client.Window();
    op = orvopf::OpForm();
  }
  void TearDown() override { Application->SetModalDriver(nullptr); }
  // The button of that text among the widget's children (a radio item, a check box).
  static QAbstractButton* ButtonOf(QWidget* parent, const QString& text) {
    for (QAbstractButton* b : parent->findChildren<QAbstractButton*>())
      if (b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
  }
  // Opens "Параметры" from the window menu; the modal form is handed to `inForm`.
  void OpenOptions(const std::function<void(QWidget*)>& inForm) {
    int shown = 0;
    Application->SetModalDriver([&](TCustomForm* f) {
      ++shown;
      EXPECT_EQ(f->Caption(), S("Параметры"));
      inForm(f->Widget());
    });
    ASSERT_TRUE(client.Pick(w->WinToolMenu, S("Параметры"), QPoint(10, 10)));
    Application->SetModalDriver(nullptr);
    EXPECT_EQ(shown, 1);
  }
  TClient client{uidriver::DemoTemplate()};
  TBrowForm* w = nullptr;
  TOpForm* op = nullptr;
};

TEST_F(Walk, OptionsChosenWithTheMouseApplyOnOkAndCancelRestoresTheDefaults) {
  TMainDM* dm = client.MainDM();
  ASSERT_FALSE(dm->CommitAction->Visible());
  OpenOptions([&](QWidget* form) {
    QTest::mouseClick(ButtonOf(form, S("Всегда сохранять транзакцию")), Qt::LeftButton);
    QAbstractButton* thirty = nullptr;
    for (QRadioButton* r : op->RefreshTreeRG->Widget()->findChildren<QRadioButton*>())
      if (r->text() == S("30 мин")) thirty = r;
    ASSERT_NE(thirty, nullptr);
    QTest::mouseClick(thirty, Qt::LeftButton);
    QTest::mouseClick(ButtonOf(form, S("OK")), Qt::LeftButton);
  });
  EXPECT_TRUE(op->RefreshTreeTimer->Enabled());
  EXPECT_EQ(op->RefreshTreeTimer->Interval(), 1800000);
  EXPECT_FALSE(op->AutosaveTimer->Enabled());
  EXPECT_TRUE(dm->CommitAction->Visible());  // manual commit: "Сохранить" is offered

  // Changes and Cancel: the form shows the defaults next time; what was applied stays.
  OpenOptions([&](QWidget* form) {
    QTest::mouseClick(ButtonOf(form, S("Обновлять дерево при сохранении")), Qt::LeftButton);
    QTest::mouseClick(ButtonOf(form, S("Отмена")), Qt::LeftButton);
  });
  EXPECT_TRUE(op->RefreshTreeTimer->Enabled());
  EXPECT_TRUE(dm->CommitAction->Visible());
  OpenOptions([&](QWidget* form) {
    EXPECT_TRUE(ButtonOf(form, S("Всегда сохранять транзакцию"))->isChecked());
    EXPECT_FALSE(ButtonOf(form, S("Обновлять дерево при сохранении"))->isChecked());
    QTest::mouseClick(ButtonOf(form, S("OK")), Qt::LeftButton);
  });
  EXPECT_FALSE(op->RefreshTreeTimer->Enabled());
  EXPECT_FALSE(dm->CommitAction->Visible());
}

TEST_F(Walk, NextAndPreviousWrapAroundTheTabsAndTheCloseButtonClosesOne) {
  client.Click(QStringLiteral("NewWinAction"));
  client.Click(QStringLiteral("NewWinAction"));
  ASSERT_EQ(w->PageControl->PageCount(), 3);
  auto* tabs = w->PageControl->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
  ASSERT_EQ(tabs->currentIndex(), 2);
  ASSERT_TRUE(client.Pick(w->WinToolMenu, S("Следующее"), QPoint(10, 10)));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(w->PageControl->ActivePageIndex(), 0);
  ASSERT_TRUE(client.Pick(w->WinToolMenu, S("Предыдущее"), QPoint(10, 10)));
  EXPECT_EQ(tabs->currentIndex(), 2);
  QWidget* close = tabs->tabButton(1, QTabBar::RightSide);
  if (close == nullptr) close = tabs->tabButton(1, QTabBar::LeftSide);
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  client.Drain();
  EXPECT_EQ(w->PageControl->PageCount(), 2);
  EXPECT_EQ(tabs->count(), 2);
}

TEST_F(Walk, ARightClickOnTheStatusBarShowsTheStatusLog) {
  QWidget* bar = w->StatusBar->Widget();
  // No status text yet: the log does not exist and nothing opens.
  int shown = 0;
  QString first;
  Application->SetModalDriver([&](TCustomForm* f) {
    ++shown;
    EXPECT_EQ(f->Caption(), S("Строка состояния"));
    first = static_cast<TStatusForm*>(f)->Memo->Lines()->Strings(0);
  });
  if (orvstatusf::StatusForm() == nullptr) {
    QTest::mouseClick(bar, Qt::RightButton);
    client.Drain();
    EXPECT_EQ(shown, 0);
  }
  w->SetStatusText(S("готово"));
  EXPECT_EQ(w->StatusBar->Panels()->Items(w->PanelCount() - 1)->Text(), S("готово"));
  QTest::mouseClick(bar, Qt::LeftButton);
  client.Drain();
  EXPECT_EQ(shown, 0);  // the left button opens nothing
  QTest::mouseClick(bar, Qt::RightButton);
  client.Drain();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(first.endsWith(S(" : готово"))) << first.toStdString();
}

// An object module's request to refresh its panels names in the log what was gone by the
// time the window took it.
TEST_F(Walk, AnUpdateRequestForAGoneModuleOrDatasetIsLogged) {
  // A log of its own: the day's log in the temporary folder is shared with every other
  // program running at the time.
  orvmsg::ResetLog(testsupport::TempFolder());
  struct Restore {
    ~Restore() { orvmsg::ResetLog(); }
  } restore;
  auto logCount = [](const char* line) {
    QFile log(orvmsg::LogFileName());
    return log.open(QIODevice::ReadOnly) ? FromAnsi(log.readAll()).count(S(line)) : 0;
  };
  const char* noModule = "AMUpdateClients : ObjDM is not exists (0 -> 0)";
  const char* noTable = "AMUpdateClients : DataSet is not exists (0 -> 0)";
  auto* module = new TComponent(nullptr);
  auto* table = new TMemDataSet(nullptr);
  const qint64 goneModule = module->ObjectHandle();
  const qint64 goneTable = table->ObjectHandle();
  module->Free();
  table->Free();
  PostMessageTo(w, AM_UPDATECLIENTS, goneModule, 0);
  client.Drain();
  const int modules = logCount(noModule), tables = logCount(noTable);
  EXPECT_GE(modules, 1);
  TComponent live(nullptr);
  orvco::RegisterLiveObject(&live);  // as an object module registers itself
  PostMessageTo(w, AM_UPDATECLIENTS, live.ObjectHandle(), goneTable);
  client.Drain();
  EXPECT_EQ(logCount(noTable), tables + 1);
  EXPECT_EQ(logCount(noModule), modules);
  EXPECT_TRUE(client.BoxTexts().isEmpty());
}

TEST_F(Walk, CloseAllClosesTheTabsOnYesAndNothingOnNo) {
  client.Click(QStringLiteral("NewWinAction"));
  ASSERT_EQ(w->PageControl->PageCount(), 2);
  int answer = 7;
  client.Dialogs().SetResponder([&](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = answer;
    return a;
  });
  ASSERT_TRUE(client.Pick(w->WinToolMenu, S("Закрыть все"), QPoint(10, 10)));
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Закрыть все окна?")});
  EXPECT_EQ(w->PageControl->PageCount(), 2);
  answer = 6;
  ASSERT_TRUE(client.Pick(w->WinToolMenu, S("Закрыть все"), QPoint(10, 10)));
  EXPECT_EQ(w->PageControl->PageCount(), 0);
  client.Dialogs().SetResponder(nullptr);
}

}  // namespace
