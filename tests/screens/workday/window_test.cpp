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

#include <csignal>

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
  // "Печать документа", the only item of the bar's "Печать" menu, chosen.
  void PrintDocument() {
    QMenu* menu = OpenBarMenu(QStringLiteral("Печать"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuCaptions(menu), QStringList{QStringLiteral("Печать документа")});
    ASSERT_TRUE(ClickMenuItem(menu, QStringLiteral("Печать документа")));
    Settle();
  }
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
  ASSERT_NO_FATAL_FAILURE(PrintDocument());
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

// A printed document is handed to the opener and the client goes on at once: an opener that
// stays open (a viewer under a plain window manager) holds nothing. One that fails is told
// when it ends, with the file's path and what really happened: the system's reason it did not
// start, its exit code and error output, or the signal that ended it.
TEST_F(MainWindow, APrintNeverWaitsForItsOpenerAndToldWhatHappened) {
  TGridFrame* list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  ClickAt(list->DBGrid, Cell(list->DBGrid, QStringLiteral("NUM"), 1));
  QTemporaryDir dir;
  const QString saved = orvReps_Run::RunSetup().Opener;
  auto restore = ScopeExit([&] { orvReps_Run::RunSetup().Opener = saved; });
  const QString pidFile = dir.path() + QStringLiteral("/pid");
  auto stopSleeper = ScopeExit([&] {
    QFile f(pidFile);
    if (f.open(QIODevice::ReadOnly)) ::kill(f.readAll().trimmed().toInt(), SIGKILL);
  });
  struct Case {
    const char* name;
    const char* script;  // the opener's shell text; nullptr: no such program
    bool executable;
    std::vector<const char*> why;  // empty: opened, nothing told
  } cases[] = {
      {"viewer", "echo \"$1\" > opened", true, {}},
      {"stays open", "echo $$ > pid; echo \"$1\" > opened; exec sleep 60", true, {}},
      {"refused", "echo 'нет программы для этого файла' >&2; exit 4", true,
       {"завершилась с кодом 4", "нет программы для этого файла"}},
      {"killed", "kill -TERM $$", true, {"прервана сигналом 15 (SIGTERM)"}},
      {"missing", nullptr, true, {"не запускается", "(код ошибки 2)"}},
      {"not a program", "exit 0", false, {"не запускается", "(код ошибки 13)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString opener = dir.path() + QStringLiteral("/") + QString::fromUtf8(c.name);
    if (c.script != nullptr) {
      QFile f(opener);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QStringLiteral("#!/bin/sh\ncd '%1'\n%2\n")
                  .arg(dir.path(), QString::fromUtf8(c.script))
                  .toUtf8());
      f.close();
      if (c.executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QFile::remove(dir.path() + QStringLiteral("/opened"));
    orvReps_Run::RunSetup().Opener = opener;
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
    const auto told = [&] { return client().BoxTexts().mid(boxes); };
    const auto opened = [&] {
      QFile f(dir.path() + QStringLiteral("/opened"));
      return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed()
                                         : QString();
    };
    // The opener's end is heard as the event loop meets it.
    for (int i = 0; i < 200 && told().isEmpty() && opened().isEmpty(); ++i) {
      QTest::qWait(25);
      client().Drain();
    }
    QTest::qWait(300);
    client().Drain();
    if (c.why.empty()) {
      EXPECT_EQ(told(), QStringList());
      EXPECT_EQ(opened(), printed);
      continue;
    }
    ASSERT_EQ(told().size(), 1) << told().join("|").toStdString();
    const QString text = told()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось открыть файл результата:\n") + printed))
        << text.toStdString();
    for (const char* why : c.why)
      EXPECT_TRUE(text.contains(QString::fromUtf8(why))) << text.toStdString();
  }
  // The click came back while the viewer's opener was still running; ended by a signal
  // now, it is told so (and no later test hears of it).
  QFile pid(pidFile);
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  const int running = pid.readAll().trimmed().toInt();
  pid.remove();
  ASSERT_EQ(::kill(running, 0), 0) << "the opener still runs";
  const int boxes = client().BoxTexts().size();
  ::kill(running, SIGKILL);
  for (int i = 0; i < 200 && client().BoxTexts().size() == boxes; ++i) {
    QTest::qWait(25);
    client().Drain();
  }
  const QStringList told = client().BoxTexts().mid(boxes);
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(QStringLiteral("прервана сигналом 9 (SIGKILL)")))
      << told[0].toStdString();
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

// A document item prints the document its card shows, as its register prints the row it
// stands on: no trip back to the register for it.
TEST_F(MainWindow, ADocumentItemPrintsTheDocumentOfItsCard) {
  TGridFrame* list = OpenList(QStringLiteral("buh"), {200, 210});
  ASSERT_NE(list, nullptr);
  ClickAt(list->DBGrid, Cell(list->DBGrid, QStringLiteral("NUM"), 3));
  const QString num = list->DBGrid->DataSet()->FieldByName(QStringLiteral("NUM"))->AsString();
  Reach({200, 210, 2101});
  Settle();
  QStringList opened;
  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) {
    rf.Produced.OpenHook = [&](const QString& file, bool& mayOpen) {
      opened << file;
      mayOpen = false;
    };
  };
  auto restore = ScopeExit([] { orvReps_Run::RunSetup().OnCreate = nullptr; });
  ASSERT_NO_FATAL_FAILURE(PrintDocument());
  ASSERT_EQ(opened.size(), 1) << client().BoxTexts().join("|").toStdString();
  QFile file(opened[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html =
      FromAnsi(file.readAll()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  EXPECT_TRUE(html.contains(QStringLiteral("Счёт № ") + num)) << html.toStdString();
}
