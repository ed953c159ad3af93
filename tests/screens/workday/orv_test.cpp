// The administrator's day: the setup item that only the designer sees, and the access
// window reached from the window menu: the guest given the right to change the goods by
// a click on "Дано", saved, in force at the guest's next login, and taken back the same way.
#include "access_window.h"

#include "core/root_environment.h"
#include "platform/classes/actions.h"
#include "controls/navigator_memos.h"
#include "screens/designer_form.h"
#include "screens/job_frame.h"
#include "screens/main_window_login.h"
#include "screens/parameter_link_frames.h"
#include "screens/record_tree_frames.h"
#include "screens/setup_panel.h"
#include "screens/main_data.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QFontInfo>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QLineEdit>

namespace {

class Administrator : public AccessWorkday {
 protected:
  // The save button of the client frame, its question answered Yes.
  void Save() {
    AnswerYes();
    TToolButton* save = ButtonOf(Frame()->ToolBar, client().MainDM()->CommitAction);
    ASSERT_NE(save, nullptr) << "the save button";
    Press(save);
    Answered();
  }
  // The guest's next login: whether F2 on a good's name opens its editor.
  bool GuestMayEditGoods(const QString& shot) {
    Restart();
    EXPECT_TRUE(LogIn(QStringLiteral("gost"))) << client().BoxTexts().join("|").toStdString();
    Reach({100, 120});
    auto* list = Panel<TGridFrame>("GridFrame");
    EXPECT_NE(list, nullptr);
    if (list == nullptr) return false;
    TOrvDBGrid* grid = list->DBGrid;
    ClickAt(grid, Cell(grid, "NAME", 1));
    QTest::keyClick(Area(grid), Qt::Key_F2);
    Settle();
    auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
    const bool editing = editor != nullptr && editor->isVisible();
    Shot(shot);
    QTest::keyClick(Area(grid), Qt::Key_Escape);
    Settle();
    return editing;
  }
  QString Right(const char* column) const {
    return Sql(QStringLiteral("SELECT coalesce(bool_or(%1)::text, 'none') FROM acc_rights "
                              "WHERE itemid = 120 AND uid = 4 AND typeid = %2")
                   .arg(QString::fromLatin1(column))
                   .arg(kEdit));
  }
};

TEST_F(Administrator, TheAdministratorsDay) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  EXPECT_NE(Node(-1609), nullptr) << "the setup is the designer's";
  EXPECT_NE(Node(-131), nullptr);
  Shot(QStringLiteral("orv-1-tree.png"));
  ASSERT_FALSE(GuestMayEditGoods(QStringLiteral("gost-2-before.png")));

  // The access window: "Товары" for the guest, its operations with flags that read "Да" and
  // "Нет"; a click on "Дано" of the change operation grants it.
  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("orv")));
  TAccessForm* form = OpenAccess();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), S("Настройка доступа"));
  TDataSet* opers = OnGoodsOfTheGuest(form, kEdit);
  ASSERT_TRUE(opers != nullptr && opers->Active());
  EXPECT_EQ(opers->FieldByName("UID")->AsInteger(), 4);
  EXPECT_EQ(opers->FieldByName("TYPEID")->AsInteger(), kEdit);
  EXPECT_EQ(opers->FieldByName("GRANTED")->DisplayText(), S("Нет"));
  ClickFlag(form, "GRANTED");
  EXPECT_EQ(opers->FieldByName("GRANTED")->DisplayText(), S("Да"));
  Shot(form, QStringLiteral("orv-2-granted.png"));
  Save();
  EXPECT_EQ(Right("allowed"), "true") << client().BoxTexts().join("|").toStdString();
  EXPECT_TRUE(GuestMayEditGoods(QStringLiteral("gost-3-granted.png")))
      << "the grant holds at the guest's next login";

  // Taken back: a click on "Запрещено" denies it, and a second clears the setting.
  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("orv")));
  form = OpenAccess();
  ASSERT_NE(form, nullptr);
  opers = OnGoodsOfTheGuest(form, kEdit);
  ASSERT_TRUE(opers != nullptr && opers->Active());
  EXPECT_EQ(opers->FieldByName("GRANTED")->DisplayText(), S("Да"));
  ClickFlag(form, "DENIED");
  EXPECT_EQ(opers->FieldByName("DENIED")->DisplayText(), S("Да"));
  EXPECT_EQ(opers->FieldByName("GRANTED")->DisplayText(), S("Нет"));
  Shot(form, QStringLiteral("orv-3-denied.png"));
  Save();
  EXPECT_EQ(Right("allowed"), "false");
  EXPECT_FALSE(GuestMayEditGoods(QStringLiteral("gost-4-denied.png")))
      << "the denial holds at the guest's next login";
}

// The units have no statements to write a row back: Insert adds no row to fill in only for its
// save to fail, and Ctrl+Delete asks nothing and deletes nothing. The goods, written back by
// their procedures, take a new row as before.
TEST_F(Administrator, NoRowIsAddedOrDeletedWhereNothingWritesItBack) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  Reach({100, 130});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* units = grid->DataSet();
  ASSERT_TRUE(units != nullptr && units->Active());
  ClickAt(grid, Cell(grid, "NAME", 2));
  const int rows = units->RecordCount();
  const QString stored = Sql(QStringLiteral("SELECT count(*) FROM units"));
  QStringList asked;
  AnswerYes(&asked);
  QTest::keyClick(Area(grid), Qt::Key_Insert);
  TypeText(Area(grid), QStringLiteral("м2"));
  Settle();
  EXPECT_EQ(units->State(), dsBrowse);
  EXPECT_EQ(units->RecordCount(), rows);
  QTest::keyClick(Area(grid), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  QTest::keyClick(Area(grid), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Answered();
  // Each refused change says why, once (the letters typed on the name only search it);
  // nothing is confirmed or fails.
  EXPECT_EQ(asked, QStringList({QStringLiteral("Вставка запрещена!"),
                                QStringLiteral("Удаление запрещено!")}));
  EXPECT_EQ(units->RecordCount(), rows);
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM units")), stored);
  Shot(QStringLiteral("orv-3-units.png"));

  Reach({100, 120});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  grid = list->DBGrid;
  ClickAt(grid, Cell(grid, "NAME", 1));
  QTest::keyClick(Area(grid), Qt::Key_Insert);
  Settle();
  EXPECT_EQ(grid->DataSet()->State(), dsInsert) << "the goods take a new row";
  QTest::keyClick(Area(grid), Qt::Key_Escape);
  Settle();
}

// A job's script typed into and saved with "Сохранить сценарий" on the right tool bar, the
// caret still in the script: what was typed is stored, and the next start shows it.
TEST_F(Administrator, AJobsScriptIsSavedAsTyped) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  Reach({300, 350});
  auto* job = Panel<TJobFrame>("JobFrame");
  ASSERT_TRUE(job != nullptr && job->JobDBMemo != nullptr);
  QWidget* memo = job->JobDBMemo->Widget();
  auto* area = qobject_cast<QAbstractScrollArea*>(memo);
  QTest::mouseClick(area != nullptr ? area->viewport() : memo, Qt::LeftButton, {}, QPoint(4, 4));
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  const QString note = QStringLiteral("// Правка администратора.");
  TypeText(memo, note);
  QTest::keyClick(memo, Qt::Key_Return);
  Settle();
  ASSERT_EQ(job->JobDBMemo->GetText().section(QLatin1Char('\n'), 0, 0).trimmed(), note);
  TToolButton* save = ButtonOf(Frame()->RightToolBar, job->PostJobAction);
  ASSERT_NE(save, nullptr) << "the save button of the job";
  Press(save);
  const QString stored = QStringLiteral(
      "SELECT rtrim(split_part(text, E'\\n', 1), E'\\r') FROM texts WHERE baseid = 350");
  EXPECT_EQ(Sql(stored), note) << client().BoxTexts().join("|").toStdString();
  EXPECT_EQ(job->JobDBMemo->GetText().section(QLatin1Char('\n'), 0, 0).trimmed(), note);

  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("orv")));
  Reach({300, 350});
  job = Panel<TJobFrame>("JobFrame");
  ASSERT_TRUE(job != nullptr && job->JobDBMemo != nullptr);
  EXPECT_EQ(job->JobDBMemo->GetText().section(QLatin1Char('\n'), 0, 0).trimmed(), note);
}

// The goods' setup from the grid's menu, "Перейти на справочник_товары": a table whose every
// value stands under its title, however long a name or caption before it. Back on the goods'
// tab, "Перейти на ..Список" goes to the panel again, now showing the script.
TEST_F(Administrator, TheListsSetupReadsAsATable) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  Reach({100, 120});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  RightClickAt(Area(list->DBGrid)->viewport(), Cell(list->DBGrid, "NAME", 2));
  QMenu* menu = ShownMenu();
  ASSERT_TRUE(ClickMenuItem(menu, S("Перейти на справочник_товары")))
      << MenuCaptions(menu).join("|").toStdString();
  client().Drain();
  auto* panel = dynamic_cast<TSetupPanel*>(orvmainf::MainForm()->GetSetupPanel());
  ASSERT_NE(panel, nullptr);
  Shot(QStringLiteral("orv-4-setup.png"));
  EXPECT_TRUE(QFontInfo(panel->TextMemo->Widget()->font()).fixedPitch());
  const QStringList lines = panel->Text().split(QLatin1Char('\n'));
  int head = 0;
  while (head < lines.size() && !lines[head].startsWith(S("Поле "))) ++head;
  ASSERT_LT(head, lines.size()) << panel->Text().toStdString();
  const qsizetype shown = lines[head].indexOf(S("Видимо"));
  ASSERT_GT(shown, 0);
  int rows = 0;
  for (int i = head + 1; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i, ++rows) {
    const QString value = lines[i].mid(shown, 3);
    EXPECT_TRUE(value == S("да ") || value == S("нет")) << lines[i].toStdString();
  }
  EXPECT_GT(rows, 5);

  TPageControl* pages = client().Window()->PageControl;
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePageIndex(), 1) << "the panel's tab";
  auto* tabs = pages->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
  Settle();
  ASSERT_EQ(pages->ActivePageIndex(), 0);
  RightClickAt(Area(list->DBGrid)->viewport(), Cell(list->DBGrid, "NAME", 2));
  menu = ShownMenu();
  ASSERT_TRUE(ClickMenuItem(menu, S("Перейти на ..Список")))
      << MenuCaptions(menu).join("|").toStdString();
  client().Drain();
  EXPECT_EQ(pages->ActivePageIndex(), 1) << "back on the panel's tab";
  EXPECT_EQ(panel->Title(), S("Сценарий ..Список"));
}

// "Параметры" on the right tool bar of "Счета" hides the item's parameters and shows them
// again; the invoices stay in view all along.
TEST_F(Administrator, TheParametersButtonTogglesTheParametersOnly) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  Reach({200, 210});
  auto* list = Panel<TGridFrame>("GridFrame");
  auto* params = Panel<TParamFrame>("ParamsFrame");
  ASSERT_TRUE(list != nullptr && params != nullptr);
  ASSERT_TRUE(params->DBGrid->Showing());
  TToolButton* button = ButtonOf(Frame()->RightToolBar, params->ViewParamAction);
  ASSERT_NE(button, nullptr);
  Press(button);
  EXPECT_TRUE(list->DBGrid->Showing()) << "the register stays";
  EXPECT_FALSE(params->DBGrid->Showing());
  Shot(QStringLiteral("orv-5-parameters-hidden.png"));
  Press(button);
  EXPECT_TRUE(list->DBGrid->Showing());
  EXPECT_TRUE(params->DBGrid->Showing());
}

// "Скрыть" and "Редактировать настройки" in the invoices' grid: the administrator's setup is
// stored at once, the invoices show it when the user comes back to them in the same session,
// and the next login shows it too; another user's login after it shows his own.
TEST_F(Administrator, ASavedLayoutShowsWhenTheListOpensAgain) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  const auto hidden = [this] {
    Reach({200, 210});
    auto* list = Panel<TGridFrame>("GridFrame");
    EXPECT_NE(list, nullptr);
    return list != nullptr && Column(list->DBGrid, "ORG") == -1 && Column(list->DBGrid, "NUM") >= 0;
  };
  ASSERT_FALSE(hidden());
  TOrvDBGrid* grid = Panel<TGridFrame>("GridFrame")->DBGrid;
  RightClickAt(Area(grid)->viewport(), Cell(grid, "ORG", 1));
  QMenu* menu = ShownMenu();
  ASSERT_TRUE(ClickMenuItem(menu, S("Скрыть \"Организация\"")))
      << MenuCaptions(menu).join("|").toStdString();
  Settle();
  EXPECT_EQ(Column(grid, "ORG"), -1);
  RightClickAt(Area(grid)->viewport(), Cell(grid, "NUM", 1));
  menu = ShownMenu();
  ASSERT_TRUE(ClickMenuItem(menu, S("Редактировать настройки")))
      << MenuCaptions(menu).join("|").toStdString();
  Settle();
  const QString stored = QStringLiteral(
      "SELECT string_agg(f.fieldvisible::text, '') FROM gridsetups s "
      "JOIN gridsetupfields f ON f.setupid = s.id "
      "WHERE s.uid = 1 AND s.rootid = 'документы' AND f.rootid IN ('ORG', 'NUM')");
  EXPECT_EQ(Sql(stored).size(), 2);
  EXPECT_EQ(Sql(stored + QStringLiteral(" AND f.rootid = 'ORG'")), "0");
  EXPECT_EQ(client().BoxTexts(), QStringList());

  Reach({100, 110});
  EXPECT_TRUE(hidden()) << "the invoices opened again show the setup saved";
  Shot(QStringLiteral("orv-6-setup-saved.png"));
  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("orv")));
  EXPECT_TRUE(hidden()) << "the next login shows it";
  // The accountant's login after it in the same program: his own setup, not the administrator's.
  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("buh")));
  Reach({200, 210});
  grid = Panel<TGridFrame>("GridFrame")->DBGrid;
  EXPECT_GE(Column(grid, "ORG"), 0);
  EXPECT_EQ(Column(grid, "NOTE"), -1);
  EXPECT_LT(Column(grid, "NUM"), Column(grid, "DOCDATE")) << "the number first, as he keeps it";
  Sql(QStringLiteral("DELETE FROM gridsetups WHERE uid = 1 AND rootid = 'документы'"));
}

// A title dragged onto another in the invoices' grid moves its column with the column's width:
// the first move, which makes the user's own layout, gives no column the other's width.
TEST_F(Administrator, AColumnDraggedKeepsItsWidth) {
  TGridFrame* list = OpenList(QStringLiteral("orv"), {200, 210});
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  const auto width = [grid](const char* field) {
    const TRect r = grid->CellRect(grid->VectorToGrid(Column(grid, field)), 0);
    return r.Right - r.Left;
  };
  const int date = width("DOCDATE"), number = width("NUM"), org = width("ORG");
  ASSERT_NE(date, number);
  QTest::qWait(150);  // the user reads the list first: a click at once ends a column drag
  for (auto [from, to] : {std::pair{"NUM", "DOCDATE"}, std::pair{"ORG", "NUM"}}) {
    QWidget* port = Area(grid)->viewport();
    const QPoint target = Title(grid, to);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, Title(grid, from));
    QTest::mouseMove(port, target);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, target);
    Settle();
  }
  EXPECT_EQ(Column(grid, "ORG"), 0);
  EXPECT_EQ(Column(grid, "NUM"), 1);
  EXPECT_EQ(Column(grid, "DOCDATE"), 2);
  EXPECT_EQ(width("DOCDATE"), date);
  EXPECT_EQ(width("NUM"), number);
  EXPECT_EQ(width("ORG"), org);
  Shot(QStringLiteral("orv-7-columns-moved.png"));
}

// The run-time designer waits for a login that allows it: the login window's menu does not
// offer it to whoever sits at it, the trainee's main window neither; the administrator's does.
TEST_F(Administrator, TheDesignerWaitsForALoginThatAllowsIt) {
  const auto designerItems = [this](QWidget* w, QPoint p) {
    RightClickAt(w, p);
    QMenu* menu = ShownMenu();
    EXPECT_NE(menu, nullptr) << "the window's menu";
    QStringList found;
    for (const QString& item : MenuCaptions(menu))
      if (item.startsWith(S("Дизайнер"))) found << item;
    if (menu != nullptr) menu->close();
    client().Drain();
    return found;
  };
  Restart([] { orvcls::DesignerAllowed = true; });  // as the program starts
  QWidget* login = client().Window()->PassPanel->Widget();
  EXPECT_EQ(designerItems(login, QPoint(8, login->height() - 8)), QStringList());

  ASSERT_TRUE(LogIn(QStringLiteral("stazher"))) << client().BoxTexts().join("|").toStdString();
  QWidget* bar = client().Window()->StatusBar->Widget();
  EXPECT_EQ(designerItems(bar, QPoint(bar->width() / 2, bar->height() / 2)), QStringList());

  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("orv")));
  bar = client().Window()->StatusBar->Widget();
  EXPECT_EQ(designerItems(bar, QPoint(bar->width() / 2, bar->height() / 2)),
            (QStringList{S("Дизайнер ..."), S("Дизайнер (слева) ..."), S("Дизайнер (форма)")}));
}

// The item's card beside the tree: a name typed into is edited as any line is, Home and End
// moving the caret, not to the first and last fields (where the keys typed next would change
// the item's rights), and Ctrl+S stores what was typed.
TEST_F(Administrator, TheItemCardEditsTheNameAsTyped) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  Reach({700, 720});
  auto* card = Panel<TRecGridFrame>("CardFrame");
  ASSERT_TRUE(card != nullptr && card->DBGrid != nullptr);
  TOrvObjGrid* grid = card->DBGrid;
  const TRect r = grid->CellRect(1, grid->VectorToGrid(Column(grid, "NAME")));
  ClickAt(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  QWidget* port = Area(grid)->viewport();
  QTest::keyClick(port, Qt::Key_F2);
  Settle();
  auto* editor = port->findChild<QLineEdit*>();
  ASSERT_TRUE(editor != nullptr && editor->isVisible());
  QTest::keyClick(editor, Qt::Key_End);
  TypeText(editor, QStringLiteral(" 2"));
  QTest::keyClick(editor, Qt::Key_Home);
  TypeText(editor, QStringLiteral("Наше "));
  QTest::keyClick(editor, Qt::Key_Left);
  QTest::keyClick(editor, Qt::Key_Right);
  Settle();
  EXPECT_EQ(grid->SelectedField()->FieldName(), "NAME");
  EXPECT_EQ(editor->text(), S("Наше Дерево и карточка 2"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClick(port, Qt::Key_S, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(client().BoxTexts(), QStringList());
  EXPECT_EQ(Sql("SELECT name FROM items WHERE id = 720"), S("Наше Дерево и карточка 2"));
  Shot(QStringLiteral("orv-8-item-card.png"));
  Sql(QStringLiteral("UPDATE items SET name = 'Дерево и карточка' WHERE id = 720"));
}

// "Дизайнер (форма)" from the main window's menu, and in the designer DestroyTagComponents
// set to 0: the window's parts of tag 0 are freed, the menu the designer was opened from
// among them, while its click is still being handled. The designer closes and the program
// goes on.
TEST_F(Administrator, TheFormsPartsFreedFromTheDesignerLeaveTheMenuSound) {
  ASSERT_TRUE(LogIn(QStringLiteral("orv"))) << client().BoxTexts().join("|").toStdString();
  TBrowForm* window = client().Window();
  const int before = window->ComponentCount();
  int designers = 0;
  OnModal([&](TCustomForm* f) {
    ++designers;
    window->SetDestroyTagComponents(0);
    // The designer's own modal loop runs on meanwhile, as the program's does.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    f->Close();
  });
  QWidget* bar = window->StatusBar->Widget();
  RightClickAt(bar, QPoint(bar->width() / 2, bar->height() / 2));
  QMenu* menu = ShownMenu();
  ASSERT_TRUE(ClickMenuItem(menu, S("Дизайнер (форма)")))
      << MenuCaptions(menu).join("|").toStdString();
  Application->SetModalDriver(nullptr);
  Settle();
  EXPECT_EQ(designers, 1);
  EXPECT_LT(window->ComponentCount(), before);
}

}  // namespace

namespace {

// The window menu of the browser's tool bar: "Дизайнер" there is the administrator's. It opens
// the client's designer over the whole program, modal; for a user without designer rights the
// item is there, greyed, and does nothing.
TEST_F(Administrator, TheWindowMenuOpensTheDesignerForTheAdministratorOnly) {
  struct Seen {
    QString className, caption;
    QStringList roots;
  };
  std::vector<Seen> seen;
  const auto watchDesigner = [&] {
    OnModal([&](TCustomForm* f) {
      Seen s{f->ClassName(), f->Caption(), {}};
      auto* designer = dynamic_cast<TOrvSysDesignerForm*>(f);
      if (designer != nullptr)
        for (TTreeNode* n : designer->OrvAppTreeView->Items()->Roots()) s.roots << n->Text();
      Shot(f, QStringLiteral("orv-9-designer.png"));
      f->Close();
      seen.push_back(s);
    });
  };
  const auto designerItem = [this](QMenu* menu) -> QAction* {
    for (QAction* a : menu != nullptr ? menu->actions() : QList<QAction*>())
      if (a->isVisible() && a->text().remove(QLatin1Char('&')) == S("Дизайнер")) return a;
    return nullptr;
  };

  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  watchDesigner();
  Press(Frame()->WinMenuTB);
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr) << "the window menu drops down";
  QAction* item = designerItem(menu);
  ASSERT_NE(item, nullptr) << MenuCaptions(menu).join("|").toStdString();
  EXPECT_FALSE(item->isEnabled()) << "not the accountant's";
  ClickMenuItem(menu, S("Дизайнер"));
  if (QMenu* open = ShownMenu()) open->close();
  Settle();
  EXPECT_TRUE(seen.empty()) << "no designer for the accountant";
  Application->SetModalDriver(nullptr);

  Restart();
  ASSERT_TRUE(LogIn(QStringLiteral("orv")));
  watchDesigner();
  Press(Frame()->WinMenuTB);
  menu = ShownMenu();
  item = designerItem(menu);
  ASSERT_NE(item, nullptr) << MenuCaptions(menu).join("|").toStdString();
  EXPECT_TRUE(item->isEnabled());
  ASSERT_TRUE(ClickMenuItem(menu, S("Дизайнер")));
  Settle();
  Application->SetModalDriver(nullptr);
  ASSERT_EQ(seen.size(), 1u) << "the designer opens";
  EXPECT_EQ(seen[0].className, "TOrvDesignerForm");
  EXPECT_EQ(seen[0].caption, S("Дизайнер"));
  ASSERT_EQ(seen[0].roots.size(), 5) << seen[0].roots.join('|').toStdString();
  EXPECT_TRUE(seen[0].roots[0].startsWith("TApplication"));
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

}  // namespace
