// The main window's own ways in, as a user takes them: its menu bar with the mouse and with
// the keyboard, with and without tabs.
#include "workday.h"

#include "platform/classes/actions.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/scopeexit.h"
#include "reports/run/runner.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>

namespace {

class MainWindow : public Workday {
 protected:
  // The menu bar the window shows.
  QMenuBar* Bar() const {
    for (auto* bar : client().Window()->Widget()->findChildren<QMenuBar*>())
      if (bar->isVisible()) return bar;
    return nullptr;
  }
  QAction* BarItem(const QString& caption) const {
    QMenuBar* bar = Bar();
    if (bar == nullptr) return nullptr;
    for (QAction* a : bar->actions())
      if (a->text().remove(QLatin1Char('&')) == caption) return a;
    return nullptr;
  }
  // The menu of the bar's item opened by a click on it; nullptr when none opens.
  QMenu* OpenBarMenu(const QString& caption) {
    QAction* item = BarItem(caption);
    if (item == nullptr) return nullptr;
    QTest::mouseClick(Bar(), Qt::LeftButton, Qt::NoModifier, Bar()->actionGeometry(item).center());
    return ShownMenu();
  }
  int Tabs() const { return client().Window()->PageControl->PageCount(); }
  void CloseTabsByTheirButtons() {
    auto* tabs = client().Window()->Widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    while (tabs->count() > 0) {
      auto* button =
          qobject_cast<QAbstractButton*>(tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide));
      ASSERT_NE(button, nullptr) << "the tab's close button";
      QTest::mouseClick(button, Qt::LeftButton);
      Settle();
    }
  }
};

// With its last tab closed the window still opens a new one: "Окно" of the menu bar holds the
// window menu (whose button went with the tabs), with the mouse and with Alt and the arrows.
TEST_F(MainWindow, TheLastTabClosedLeavesTheWindowMenu) {
  ASSERT_TRUE(LogIn("buh"));
  ASSERT_EQ(Tabs(), 1);
  CloseTabsByTheirButtons();
  ASSERT_EQ(Tabs(), 0);

  QMenu* menu = OpenBarMenu(QStringLiteral("Окно"));
  ASSERT_NE(menu, nullptr) << "the menu bar has a window menu";
  for (const char* caption : {"Новое", "Закрыть все", "Следующее", "Предыдущее", "Калькулятор",
                              "Календарь", "Размер ..."})
    EXPECT_TRUE(MenuCaptions(menu).contains(QString::fromUtf8(caption))) << caption;
  EXPECT_FALSE(MenuCaptions(menu).contains(QStringLiteral("Избранное")))
      << "no item stands for the closed tab";
  ASSERT_TRUE(ClickMenuItem(menu, QStringLiteral("Новое")));
  Settle();
  ASSERT_EQ(Tabs(), 1);
  EXPECT_TRUE(
      MenuCaptions(OpenBarMenu(QStringLiteral("Окно"))).contains(QStringLiteral("Избранное")))
      << "the new tab's item";
  ShownMenu()->close();
  Settle();

  CloseTabsByTheirButtons();
  ASSERT_EQ(Tabs(), 0);
  // Alt opens the bar's navigation; Left wraps round to its last menu, "Окно".
  QWidget* window = client().Window()->Widget();
  QTest::keyClick(window, Qt::Key_Alt);
  QTest::keyClick(Bar(), Qt::Key_Left);
  QTest::keyClick(Bar(), Qt::Key_Down);
  menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "Alt, Left, Down open the window menu";
  ASSERT_NE(menu->activeAction(), nullptr);
  EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Новое"));
  QTest::keyClick(menu, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Tabs(), 1);
}

// A print command a panel places into the tab's menu (category "0\Печать") is offered by
// "Печать" of the menu bar as well and runs from there; the bar's item greys again when the
// command goes with its panel.
TEST_F(MainWindow, PrintOffersThePrintCommandsOfTheTab) {
  ASSERT_TRUE(LogIn("buh"));
  Reach({100, 110});  // the organisations: a list with nothing to print
  TCustomBrowFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  auto* action = new TAction(frame);
  action->SetCaption(QStringLiteral("Печать счёта"));
  action->SetCategory(QStringLiteral("0\\Печать"));
  struct TLog : TObject {
    int ran = 0;
    void Ran(TObject*) { ++ran; }
  } log;
  action->OnExecute.Bind<&TLog::Ran>(&log);
  std::vector<TComponent*> made;
  frame->AddAction(action, made);
  Settle();

  QMenu* menu = OpenBarMenu(QStringLiteral("Печать"));
  ASSERT_NE(menu, nullptr) << "the bar's print menu opens";
  EXPECT_EQ(MenuCaptions(menu), QStringList{QStringLiteral("Печать счёта")});
  ASSERT_TRUE(ClickMenuItem(menu, QStringLiteral("Печать счёта")));
  Settle();
  EXPECT_EQ(log.ran, 1);

  for (TComponent* c : made) c->Free();
  action->Free();
  Settle();
  ASSERT_NE(BarItem(QStringLiteral("Печать")), nullptr);
  EXPECT_FALSE(BarItem(QStringLiteral("Печать"))->isEnabled());
}

// A register prints the document the user stands on, from "Печать" of the menu bar as from the
// tab's own menu: its kind, number and organisation above its lines, opened at once. A
// directory has nothing to print.
TEST_F(MainWindow, ARegisterPrintsTheDocumentItStandsOn) {
  TGridFrame* list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  ClickAt(grid, Cell(grid, QStringLiteral("NUM"), 2));
  const QString id = grid->DataSet()->FieldByName(QStringLiteral("ID"))->AsString();
  const QString num = grid->DataSet()->FieldByName(QStringLiteral("NUM"))->AsString();
  const QStringList goods =
      Sql(QStringLiteral("SELECT string_agg(g.name, '|' ORDER BY l.lineno) FROM lines l "
                         "JOIN goods g ON g.id = l.goodid WHERE l.docid = %1")
              .arg(id))
          .split(QLatin1Char('|'));
  ASSERT_FALSE(goods.isEmpty());

  QStringList opened;
  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) {
    rf.Produced.OpenHook = [&](const QString& file, bool& mayOpen) {
      opened << file;
      mayOpen = false;
    };
  };
  const auto printed = [&] {
    QFile file(opened.value(opened.size() - 1));
    return file.open(QIODevice::ReadOnly) ? FromAnsi(file.readAll()) : QString();
  };
  QMenu* menu = OpenBarMenu(QStringLiteral("Печать"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MenuCaptions(menu), QStringList{QStringLiteral("Печать документа")});
  ASSERT_TRUE(ClickMenuItem(menu, QStringLiteral("Печать документа")));
  Settle();
  ASSERT_EQ(opened.size(), 1) << client().BoxTexts().join("|").toStdString();
  const QString html = printed().replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  EXPECT_TRUE(html.contains(QStringLiteral("Счёт № ") + num)) << html.toStdString();
  for (const QString& good : goods)
    EXPECT_TRUE(html.contains(good.toHtmlEscaped())) << good.toStdString();

  // The tab's own menu runs the same command.
  ASSERT_TRUE(
      client().Pick(Frame()->MainToolMenu, QStringLiteral("Печать документа"), QPoint(600, 40)));
  Settle();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(printed().replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")), html);
  orvReps_Run::RunSetup().OnCreate = nullptr;

  Reach({100, 110});
  Settle();
  QAction* print = BarItem(QStringLiteral("Печать"));
  ASSERT_NE(print, nullptr);
  EXPECT_FALSE(print->isEnabled()) << "the organisations print nothing";
  EXPECT_EQ(print->menu(), nullptr) << "no menu that opens empty";
}

// A printed document that does not open (no program for it, or one that refuses to run) is
// told with its file's path; an opener that cannot start at all is told the same way.
TEST_F(MainWindow, APrintThatCannotBeOpenedIsToldWithItsPath) {
  TGridFrame* list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  ClickAt(list->DBGrid, Cell(list->DBGrid, QStringLiteral("NUM"), 1));
  QTemporaryDir dir;
  const QString saved = orvReps_Run::RunSetup().Opener;
  auto restore = ScopeExit([&] { orvReps_Run::RunSetup().Opener = saved; });
  const QString stub = StubOpener(dir.path());
  struct Case {
    const char* name;
    QString opener;
    const char* code;
    const char* why;  // empty: opened, nothing told
  } cases[] = {
      {"opened", stub, "0", ""},
      {"refused", stub, "4", "завершилась с кодом 4"},
      {"missing", dir.path() + QStringLiteral("/none"), "0", "не запускается"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile code(dir.path() + QStringLiteral("/code"));
    ASSERT_TRUE(code.open(QIODevice::WriteOnly));
    code.write(c.code);
    code.close();
    QFile::remove(dir.path() + QStringLiteral("/opened"));
    orvReps_Run::RunSetup().Opener = c.opener;
    QString printed;
    orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) {
      rf.Produced.OpenHook = [&](const QString& file, bool&) { printed = file; };
    };
    const int boxes = client().BoxTexts().size();
    QMenu* menu = OpenBarMenu(QStringLiteral("Печать"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ClickMenuItem(menu, QStringLiteral("Печать документа")));
    Settle();
    orvReps_Run::RunSetup().OnCreate = nullptr;
    ASSERT_FALSE(printed.isEmpty());
    const QStringList told = client().BoxTexts().mid(boxes);
    if (*c.why == 0) {
      EXPECT_EQ(told, QStringList());
      QFile opened(dir.path() + QStringLiteral("/opened"));
      ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
      EXPECT_EQ(QString::fromLocal8Bit(opened.readAll()).trimmed(), printed);
      continue;
    }
    ASSERT_EQ(told.size(), 1) << told.join("|").toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Не удалось открыть файл результата:")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(printed)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromUtf8(c.why))) << told[0].toStdString();
  }
}

// A shortcut works in the tab in front, not in a tab behind it: F11 (the tree shown or hidden)
// and Alt+Up (a level up) pressed in the second tab leave the first as it was.
TEST_F(MainWindow, ShortcutsActInTheTabInFront) {
  ASSERT_TRUE(LogIn("buh"));
  TCustomBrowFrame* first = Frame();
  ASSERT_TRUE(ClickMenuItem(OpenBarMenu(QStringLiteral("Окно")), QStringLiteral("Новое")));
  Settle();
  ASSERT_EQ(Tabs(), 2);
  auto* second = dynamic_cast<TCustomBrowFrame*>(client().Window()->ClientWindow(1));
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(client().Window()->PageControl->ActivePage(), second->Tab());
  const QString firstItem = first->Tab()->Caption();
  Reach(second->DBTreeView, {100, 110});
  QWidget* tree = second->DBTreeView->Widget();

  QTest::keyClick(tree, Qt::Key_Up, Qt::AltModifier);
  Settle();
  EXPECT_EQ(second->Tab()->Caption(), QStringLiteral("Справочники")) << "a level up in front";
  EXPECT_EQ(first->Tab()->Caption(), firstItem) << "the tab behind stays where it was";

  QTest::keyClick(tree, Qt::Key_F11);
  Settle();
  EXPECT_FALSE(second->TreeViewPanel->Visible());
  EXPECT_TRUE(first->TreeViewPanel->Visible());
}

// Ctrl+Tab turns the tabs forward from the control that has the keys, Ctrl+Shift+Tab backward,
// both wrapping round.
TEST_F(MainWindow, CtrlTabTurnsTheTabs) {
  ASSERT_TRUE(LogIn("buh"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ClickMenuItem(OpenBarMenu(QStringLiteral("Окно")), QStringLiteral("Новое")));
    Settle();
  }
  TPageControl* pages = client().Window()->PageControl;
  ASSERT_EQ(pages->PageCount(), 3);
  ASSERT_EQ(pages->ActivePageIndex(), 2);
  const auto press = [&](Qt::KeyboardModifiers mods) {
    auto* frame =
        dynamic_cast<TCustomBrowFrame*>(client().Window()->ClientWindow(pages->ActivePageIndex()));
    QWidget* tree = frame->DBTreeView->Widget();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Tab, mods);
    Settle();
    return pages->ActivePageIndex();
  };
  EXPECT_EQ(press(Qt::ControlModifier), 0);
  EXPECT_EQ(press(Qt::ControlModifier), 1);
  EXPECT_EQ(press(Qt::ControlModifier | Qt::ShiftModifier), 0);
  EXPECT_EQ(press(Qt::ControlModifier | Qt::ShiftModifier), 2);
}

// An empty list of documents (the trainee sees none) prints nothing and says so.
TEST_F(MainWindow, AnEmptyListSaysThereIsNothingToPrint) {
  ASSERT_TRUE(LogIn("stazher"));
  int runs = 0;
  orvReps_Run::RunSetup().OnCreate = [&](TRF&) { ++runs; };
  QMenu* menu = OpenBarMenu(QStringLiteral("Печать"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(ClickMenuItem(menu, QStringLiteral("Печать документа")));
  Settle();
  orvReps_Run::RunSetup().OnCreate = nullptr;
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(client().BoxTexts(),
            QStringList{QStringLiteral("Нет документа для печати: список пуст")});
}

// F10 takes the keys to the menu bar as Alt does: its first menu opens, Left goes round to
// "Окно", whose "Новое" Enter runs.
TEST_F(MainWindow, F10TakesTheKeysToTheMenuBar) {
  ASSERT_TRUE(LogIn("buh"));
  QWidget* tree = Frame()->DBTreeView->Widget();
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F10);
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "F10 opens the first menu";
  EXPECT_EQ(MenuCaptions(menu), QStringList{QStringLiteral("Обмен")});
  QTest::keyClick(menu, Qt::Key_Left);
  menu = ShownMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(MenuCaptions(menu).contains(QStringLiteral("Новое")));
  if (menu->activeAction() == nullptr) QTest::keyClick(menu, Qt::Key_Down);
  ASSERT_NE(menu->activeAction(), nullptr);
  EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Новое"));
  QTest::keyClick(menu, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Tabs(), 2);
}

}  // namespace
