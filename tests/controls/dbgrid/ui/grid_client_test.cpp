// The data grid as a user meets it in the client: the demo's goods opened from the tree as
// buh, keys and clicks sent to the grid's window, and what each does to the current record,
// the in-cell editor and the database as a second session sees it.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/data/zquery.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/clipbrd.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/graphics.h"
#include "platform/ui/uientry.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/grid_frame.h"
#include "screens/main_data.h"
#include "screens/options_form.h"
#include "screens/select_form.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>
#include <set>

using uidriver::TClient;

namespace {

// The first cell of a statement as a second session sees it ("<none>" without a row).
QString Observe(const QString& sql) {
  const QByteArray info = QStringLiteral("host=%1 dbname=%2 user=%3")
                              .arg(testsupport::PgHost(), testsupport::DemoDatabase(),
                                   testsupport::PgUser())
                              .toUtf8();
  PGconn* c = PQconnectdb(info.constData());
  PGresult* r = PQexec(c, sql.toUtf8().constData());
  const QString v = PQntuples(r) == 0 || PQgetisnull(r, 0, 0)
                        ? QStringLiteral("<none>")
                        : QString::fromUtf8(PQgetvalue(r, 0, 0));
  PQclear(r);
  PQfinish(c);
  return v;
}

struct TDoubleClicks : TObject {
  int Count = 0;
  void Notify(TObject*) { ++Count; }
};

class GridInClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    Observe("DELETE FROM goods WHERE name LIKE 'Проба клавиш%'");
    Observe("INSERT INTO goods (id, name, article, unitid, price, vatrate) VALUES "
            "(-7001, 'Проба клавиш 0', 'ПК-0', 1, 10, 20) RETURNING id");
    ASSERT_TRUE(client.Login(User(), User()))
        << client.BoxTexts().join("|").toStdString();
    client.Drain();
    frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
    ASSERT_NE(frame, nullptr);
    OpenNode(120);  // Справочники / Товары
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ds != nullptr && ds->Active());
  }
  void TearDown() override {
    if (!IsSkipped()) Observe("DELETE FROM goods WHERE name LIKE 'Проба клавиш%'");
  }
  // Who logs in (the demo's passwords are the names).
  virtual QString User() const { return QStringLiteral("buh"); }
  // A key pressed where the user's keys go: the in-cell editor while it shows, else the grid.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || (target != area && target != Editor())) target = area;
    QTest::keyClick(target, key, mods);
    client.Drain();
  }
  // Characters typed one by one (any alphabet) where the user's keys go.
  void Type(const QString& text) {
    for (const QChar c : text) {
      QWidget* target = EditorShown() ? static_cast<QWidget*>(Editor()) : area;
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
      client.Drain();
    }
  }
  // The grid's window active and the grid focused, as after the user's click into it.
  void GrabFocus() {
    QApplication::setActiveWindow(area->window());
    area->setFocus();
    client.Drain();
  }
  QLineEdit* Editor() const { return area->viewport()->findChild<QLineEdit*>(); }
  bool EditorShown() const { return Editor() != nullptr && Editor()->isVisible(); }
  // The middle of a data cell: a column and a screen row (1-based).
  QPoint Cell(int column, int screenRow) const {
    const TRect r = grid->CellRect(grid->VectorToGrid(column), grid->GetFixedRows() + screenRow - 1);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  QPoint Title(int column) const {
    const TRect r = grid->CellRect(grid->VectorToGrid(column), grid->GetFixedRows() - 1);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(area->viewport(), Qt::LeftButton, mods, p);
    client.Drain();
  }
  // A press, a move with the button held and a release: a drag.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, area->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &move);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    client.Drain();
  }
  void Wheel(int delta) {
    const QPointF p = Cell(0, 2);
    QWheelEvent e(p, area->viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &e);
    client.Drain();
  }
  int Place(const QString& field) const {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Column(i)->FieldName() == field) return i;
    return -1;
  }
  // The unit of the current record picked by its name: a click on the button at the right edge
  // of the unit's cell (the unit shows by name, its id is hidden) lists the units; Down goes
  // to the one of that id and OK takes it. Gives the captions of the lists shown.
  QStringList PickUnit(int id) {
    QStringList shown;
    Application->SetModalDriver([&](TCustomForm* f) {
      auto* form = dynamic_cast<TSelectForm*>(f);
      if (form == nullptr) return;
      shown << form->Caption();
      TDataSet* rows = form->DBGrid->DataSet();
      QWidget* list = form->DBGrid->Widget();
      for (int i = 0; i < 10 && rows->FieldByName(QStringLiteral("ID"))->AsInteger() != id; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        client.Drain();
      }
      QTest::mouseClick(form->OkBtn->Widget(), Qt::LeftButton);
      client.Drain();
    });
    const TRect cell = grid->CellRect(grid->VectorToGrid(Place(QStringLiteral("UNIT"))),
                                      grid->GetFixedRows() + grid->GetCurrentRecord());
    Click(QPoint(cell.Right - 6, (cell.Top + cell.Bottom) / 2));
    Application->SetModalDriver(nullptr);
    // The dialog gone, the window manager gives the window back its activation.
    GrabFocus();
    return shown;
  }
  // The main window's menu opened where the user right-clicks the grid, an item picked.
  bool Pick(const QString& caption) {
    return client.Pick(client.Window()->RootPopupMenu, caption,
                       area->viewport()->mapToGlobal(Cell(0, 1)));
  }
  // The grid's own menu opened where the user right-clicks a cell, an item picked.
  bool PickInGridMenu(const QString& caption) {
    return client.Pick(dynamic_cast<TPopupMenu*>(grid->PopupMenu()), caption, area->viewport()->mapToGlobal(Cell(0, 1)));
  }
  // The test's good renamed in place: its row, the name's column, F2, the text, Ctrl+S.
  void RenameTestGood(const QString& name) {
    GrabFocus();
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
    client.Drain();
    ASSERT_TRUE(ToColumn("NAME"));
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Editor()->selectAll();
    Type(name);
    Key(Qt::Key_S, Qt::ControlModifier);
  }
  // Home, then Right until the field's column is current (the user's column order stays).
  bool ToColumn(const QString& field) {
    Key(Qt::Key_Home);
    for (int i = 0; i < 30 && grid->GetVectorIndex() != Place(field); ++i) Key(Qt::Key_Right);
    return grid->GetVectorIndex() == Place(field);
  }
  QString Name() const { return ds->FieldByName(QStringLiteral("NAME"))->AsString(); }
  int Id() const { return ds->FieldByName(QStringLiteral("ID"))->AsInteger(); }
  QString Goods() const { return Observe("SELECT count(*) FROM goods"); }
  // Opens another node of the tree and takes the grid its panel shows.
  void OpenNode(int id) {
    frame->DBTreeView->SelectById(Variant(id));
    client.Drain();
    TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    auto* list = host != nullptr
                     ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("GridFrame")))
                     : nullptr;
    grid = list != nullptr ? list->DBGrid : nullptr;
    ASSERT_NE(grid, nullptr) << client.BoxTexts().join("|").toStdString();
    ds = grid->DataSet();
    area = static_cast<QAbstractScrollArea*>(grid->Widget());
    area->setFocus();
    client.Drain();
  }

  TClient client{uidriver::DemoTemplate()};
  TCustomBrowFrame* frame = nullptr;
  TOrvDBGrid* grid = nullptr;
  TDataSet* ds = nullptr;
  QAbstractScrollArea* area = nullptr;
};

TEST_F(GridInClient, KeysMoveTheRecordTheColumnAndTheEditor) {
  grid->SetReadOnlyFields(QStringLiteral("*"));  // as a list shown for reading only
  // Enter edits here; in the grid frame it walks to the next column.
  grid->SetTabOnReturn(false);
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgTabOnReturn});
  const int last = grid->Columns()->Count() - 1;
  const int page = grid->VisibleRowCount();
  const int count = ds->RecordCount();
  ASSERT_GT(count, page * 2);
  ASSERT_EQ(ds->RecNo(), 1);
  struct Step {
    const char* what;
    std::function<void()> act;
    int recNo;   // 0: not checked
    int column;  // -1: not checked
    bool editor;
    TDataSetState state;
  };
  const auto key = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [this, k, m] { Key(k, m); };
  };
  const std::vector<Step> steps = {
      {"Down", key(Qt::Key_Down), 2, 0, false, dsBrowse},
      {"PgDn: a page of rows", key(Qt::Key_PageDown), 2 + page, 0, false, dsBrowse},
      {"PgUp", key(Qt::Key_PageUp), 2, 0, false, dsBrowse},
      {"Up", key(Qt::Key_Up), 1, 0, false, dsBrowse},
      {"Up on the first record stays", key(Qt::Key_Up), 1, 0, false, dsBrowse},
      {"Tab: the next column", key(Qt::Key_Tab), 1, 1, false, dsBrowse},
      {"Right", key(Qt::Key_Right), 1, 2, false, dsBrowse},
      {"Shift+Tab", key(Qt::Key_Backtab, Qt::ShiftModifier), 1, 1, false, dsBrowse},
      {"Left", key(Qt::Key_Left), 1, 0, false, dsBrowse},
      {"End: the last column", key(Qt::Key_End), 1, last, false, dsBrowse},
      {"Tab on the last column: column 0 of the next record", key(Qt::Key_Tab), 2, 0, false,
       dsBrowse},
      {"Ctrl+Right: the last column", key(Qt::Key_Right, Qt::ControlModifier), 2, last, false,
       dsBrowse},
      {"End on the last column: the last record", key(Qt::Key_End), count, last, false,
       dsBrowse},
      {"Home: the first column", key(Qt::Key_Home), count, 0, false, dsBrowse},
      {"Ctrl+Home: the first record", key(Qt::Key_Home, Qt::ControlModifier), 1, 0, false,
       dsBrowse},
      {"Ctrl+End: the last record", key(Qt::Key_End, Qt::ControlModifier), count, 0, false,
       dsBrowse},
      {"Down at the end appends", key(Qt::Key_Down), 0, 0, false, dsInsert},
      {"Up on the untouched new record cancels it", key(Qt::Key_Up), count, 0, false, dsBrowse},
      {"Ctrl+PgUp: the first record on screen, Ctrl+PgDn the last",
       [this, page] {
         Key(Qt::Key_Home, Qt::ControlModifier);
         for (int i = 0; i < page + 3; ++i) Key(Qt::Key_Down);
         const int top = ds->RecNo() - grid->DataLink()->ActiveRecord();
         ASSERT_GT(top, 1);
         Key(Qt::Key_PageUp, Qt::ControlModifier);
         EXPECT_EQ(ds->RecNo(), top);
         Key(Qt::Key_PageDown, Qt::ControlModifier);
         EXPECT_EQ(ds->RecNo(), top + grid->DataLink()->RecordCount() - 1);
       },
       0, 0, false, dsBrowse},
      // Read-only columns: F2 and Enter open nothing there, and typing searches the column.
      {"F2 on a read-only column", key(Qt::Key_F2), 0, 0, false, dsBrowse},
      {"Enter on a read-only column", key(Qt::Key_Return), 0, 0, false, dsBrowse},
      {"typing on a read-only column finds the first value that starts so",
       [this] {
         Type(QStringLiteral("кл"));
         EXPECT_TRUE(Name().startsWith(QStringLiteral("Клавиатура"))) << Name().toStdString();
         EXPECT_EQ(ds->RecNo(), 1 + Observe("SELECT count(*) FROM goods WHERE name < 'Кл'").toInt());
       },
       0, 0, false, dsBrowse},
      {"an editable column: F2 opens the editor",
       [this] {
         grid->SetReadOnlyFields(QString());
         Key(Qt::Key_F2);
       },
       0, 0, true, dsBrowse},
      {"Esc closes it", key(Qt::Key_Escape), 0, 0, false, dsBrowse},
      {"Enter opens it as F2 does", key(Qt::Key_Return), 0, 0, true, dsBrowse},
      {"Esc closes that one", key(Qt::Key_Escape), 0, 0, false, dsBrowse},
      {"Alt+Down opens the editor too", key(Qt::Key_Down, Qt::AltModifier), 0, 0, true,
       dsBrowse},
      {"Esc", key(Qt::Key_Escape), 0, 0, false, dsBrowse},
      {"Insert: a new record", key(Qt::Key_Insert), 0, 0, false, dsInsert},
      {"Esc cancels it", key(Qt::Key_Escape), 0, 0, false, dsBrowse},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    if (s.recNo > 0) {
      EXPECT_EQ(ds->RecNo(), s.recNo);
    }
    if (s.column >= 0) {
      EXPECT_EQ(grid->GetVectorIndex(), s.column);
    }
    EXPECT_EQ(EditorShown(), s.editor);
    EXPECT_EQ(grid->EditorMode(), s.editor);
    EXPECT_EQ(ds->State(), s.state);
    EXPECT_EQ(grid->GetRecordIndex(), grid->GetCurrentRecord()) << "the row follows the record";
  }
  EXPECT_EQ(ds->RecordCount(), count) << "nothing appended stays";
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

TEST_F(GridInClient, EditsInsertsAndDeletesReachTheDatabase) {
  grid->SetReadOnlyFields(QString());  // as a form that edits the goods shows them
  const QString before = Goods();
  // A new record typed in: Insert, the name, Tab, the article, Tab to the unit picked by its
  // name, Ctrl+S.
  Key(Qt::Key_Insert);
  ASSERT_EQ(ds->State(), dsInsert);
  Type(QStringLiteral("Проба клавиш"));
  EXPECT_TRUE(EditorShown()) << "typing opens the editor";
  Key(Qt::Key_Tab);
  Type(QStringLiteral("ПК-1"));
  Key(Qt::Key_Tab);
  ASSERT_EQ(grid->SelectedField()->FieldName(), "UNIT");
  EXPECT_EQ(PickUnit(1), QStringList{QStringLiteral("Единицы измерения")});
  EXPECT_EQ(ds->FieldByName(QStringLiteral("UNIT"))->DisplayText(), QStringLiteral("шт"));
  EXPECT_EQ(Observe("SELECT count(*) FROM goods WHERE name = 'Проба клавиш'"), "0")
      << "nothing is written before the post";
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  EXPECT_FALSE(EditorShown()) << "the posted text is not typed again";
  EXPECT_EQ(Observe("SELECT article || '|' || unitid FROM goods WHERE name = 'Проба клавиш'"),
            "ПК-1|1");
  EXPECT_EQ(Goods().toInt(), before.toInt() + 1);

  // Edited in place: F2 on the name, new text, Ctrl+S. (A record added through the list
  // does not learn the key the server gave it, so the one made for the test is edited.)
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  Key(Qt::Key_Home);
  ASSERT_EQ(grid->GetVectorIndex(), Place("NAME"));
  Key(Qt::Key_F2);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(ds->State(), dsBrowse) << "showing the editor is no edit yet";
  Editor()->selectAll();
  Type(QStringLiteral("Проба клавиш 2"));
  EXPECT_EQ(ds->State(), dsEdit);
  // Esc first takes the typing back, a second Esc ends the edit; nothing reaches the server.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Name(), "Проба клавиш 0");
  Key(Qt::Key_Escape);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 0");
  Key(Qt::Key_F2);
  Editor()->selectAll();
  Type(QStringLiteral("Проба клавиш 2"));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 2");

  // Ctrl+Delete asks; No keeps the record, Yes deletes it.
  const int id = Id();
  ASSERT_EQ(id, -7001);
  client.Dialogs().SetResponder([](const TDialogRequest&) { return TDialogAnswer{7}; });
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(client.BoxTexts(), QStringList{"Удалить элемент?"});
  EXPECT_EQ(Observe("SELECT count(*) FROM goods WHERE id = -7001"), "1");
  client.Dialogs().SetResponder(nullptr);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Observe("SELECT count(*) FROM goods WHERE id = -7001"), "0");
  EXPECT_EQ(Goods().toInt(), before.toInt());
  EXPECT_NE(Id(), id);
}

// A text cleared in its cell is no value: the good's article, emptied and saved, is stored as
// NULL (where the demo compares an empty field's old value as NULL); a text is stored as typed.
TEST_F(GridInClient, AClearedTextIsSavedAsNull) {
  grid->SetReadOnlyFields(QString());
  GrabFocus();
  const auto article = [] {
    return Observe("SELECT coalesce(article, '<null>') FROM goods WHERE id = -7001");
  };
  const struct {
    const char* what;
    std::function<void()> clear;
    const char* stored;
  } cases[] = {
      {"Delete on the selected text", [this] { Key(Qt::Key_Delete); }, "<null>"},
      {"a blank typed", [this] { Type(QStringLiteral(" ")); }, " "},
      {"Backspace", [this] { Key(Qt::Key_Backspace); }, "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Observe("UPDATE goods SET article = 'ПК-0' WHERE id = -7001 RETURNING id");
    Key(Qt::Key_F9);
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
    client.Drain();
    ASSERT_TRUE(ToColumn("ARTICLE"));
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Editor()->selectAll();
    c.clear();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
    EXPECT_EQ(article(), QString::fromUtf8(c.stored));
  }
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

TEST_F(GridInClient, ClicksWheelTitlesAndColumnDrags) {
  // A click on a cell makes its record and column current; the wheel steps a record.
  Click(Cell(1, 3));
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  Wheel(-120);
  EXPECT_EQ(ds->RecNo(), 4);
  Wheel(120);
  Wheel(120);
  EXPECT_EQ(ds->RecNo(), 2);
  // A double click runs the grid's double-click handling (the frame's opens the record).
  TDoubleClicks probe;
  grid->OnDblClick.Bind<&TDoubleClicks::Notify>(&probe);
  // What a real double click delivers: a press and release, then the double-click press.
  Click(Cell(1, 5));
  const QPointF at = Cell(1, 5);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, area->viewport()->mapToGlobal(at),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area->viewport(), &dbl);
  QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(1, 5));
  client.Drain();
  EXPECT_EQ(probe.Count, 1);
  EXPECT_EQ(ds->RecNo(), 5) << "its first press made the record current";
  grid->OnDblClick = TNotifyEvent();

  // Selection by Ctrl+click and select-all with multi-selection on.
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
  Click(Cell(0, 2));
  Click(Cell(0, 4), Qt::ControlModifier);
  Click(Cell(0, 5), Qt::ControlModifier);
  EXPECT_EQ(grid->Bookmarks()->Count(), 3);
  Click(Cell(0, 4), Qt::ControlModifier);
  EXPECT_EQ(grid->Bookmarks()->Count(), 2) << "Ctrl+click on a selected record unselects it";
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(grid->Bookmarks()->Count(), ds->RecordCount());
  Click(Cell(1, 1));
  EXPECT_EQ(grid->Bookmarks()->Count(), 1) << "a plain click leaves only the clicked record";
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgMultiSelect});

  // A click on a title orders the list on the server by that column: ascending, then
  // descending; the current record stays current.
  QTest::qWait(120);  // a click right after a layout is the end of a drag
  const int id = Id();
  Click(Title(Place("NAME")));
  EXPECT_EQ(grid->Column(Place("NAME"))->Title()->IndIndex(), TOrvFlatDBGrid::GlyphSortedAZ);
  QTest::qWait(120);
  Click(Title(Place("NAME")));
  EXPECT_EQ(grid->Column(Place("NAME"))->Title()->IndIndex(), TOrvFlatDBGrid::GlyphSortedZA);
  EXPECT_EQ(Id(), id);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Name(), Observe("SELECT name FROM goods ORDER BY name DESC, id LIMIT 1"));

  // The border of a title dragged widens the column; a title dragged onto another moves it.
  const int name = grid->VectorToGrid(Place("NAME"));
  const int width = grid->ColWidths(name);
  const TRect title = grid->CellRect(name, grid->GetFixedRows() - 1);
  const int y = (title.Top + title.Bottom) / 2;
  Drag({title.Right - 1, y}, {title.Right + 39, y});
  EXPECT_EQ(grid->ColWidths(name), width + 40);
  EXPECT_NE(grid->View(), nullptr) << "the user's own layout from now on";
  Drag(Title(Place("ARTICLE")), Title(Place("NAME")));
  EXPECT_EQ(Place("ARTICLE"), 0);
  EXPECT_EQ(Place("NAME"), 1);
  EXPECT_EQ(grid->ColWidths(grid->VectorToGrid(Place("NAME"))), width + 40);
  EXPECT_EQ(client.BoxTexts(), QStringList());

  // What the user sees: the goods under their group titles.
  const QString png = testsupport::TempFolder() + QStringLiteral("/goods_titles.png");
  client.SavePng(png);
  if (!qEnvironmentVariableIsEmpty("GRID_PNG")) client.SavePng(qEnvironmentVariable("GRID_PNG"));
  EXPECT_FALSE(QImage(png).isNull());
}

// "Копировать" of the main window's menu copies the focused grid's record into its list as a
// new record; saved, the server holds both. A grid that may not insert offers no copy.
TEST_F(GridInClient, CopyFromTheMenuInsertsACopyOfTheRecord) {
  QApplication::setActiveWindow(client.Window()->Widget());
  Click(Cell(0, 1));  // the grid takes the focus
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  ASSERT_TRUE(Pick(S("Копировать")));
  EXPECT_EQ(ds->State(), dsInsert) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Name(), S("Проба клавиш 0"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("ARTICLE"))->AsString(), S("ПК-0"));
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("ID"))->IsNull()) << "the key is the server's";
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Observe("SELECT count(*) || '|' || min(article) || '|' || max(price) FROM goods "
                    "WHERE name = 'Проба клавиш 0'"),
            "2|ПК-0|10.00");

  grid->SetGridReadOnly(true);
  const int count = ds->RecordCount();
  EXPECT_FALSE(Pick(S("Копировать")));
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RecordCount(), count);
}

TEST_F(GridInClient, F9ReadsTheListAgainOnTheSameRecordButNotWhileEditing) {
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  const int recNo = ds->RecNo();
  // Another session renames the record: the list shows it after F9, on the same record.
  Observe("UPDATE goods SET name = 'Проба клавиш 0 (другой сеанс)' WHERE id = -7001 RETURNING id");
  EXPECT_EQ(Name(), "Проба клавиш 0");
  Key(Qt::Key_F9);
  EXPECT_EQ(Id(), -7001);
  EXPECT_EQ(Name(), "Проба клавиш 0 (другой сеанс)");
  EXPECT_EQ(ds->RecNo(), recNo);
  // While the record is edited F9 does nothing: the typing stays.
  grid->SetReadOnlyFields(QString());
  Key(Qt::Key_Home);
  Key(Qt::Key_F2);
  Editor()->selectAll();
  Type(QStringLiteral("Проба клавиш 3"));
  Key(Qt::Key_F9);
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(Editor()->text(), "Проба клавиш 3");
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  EXPECT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 0 (другой сеанс)");
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// The storekeeper edits the goods with a keyboard: every key goes where a keyboard sends it,
// to the widget that has the focus after the key before (the cell's editor once a typed key
// opened it), with no test help to put the focus back.
class GridTypedInto : public GridInClient {
 protected:
  QString User() const override { return QStringLiteral("sklad"); }
  void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (!client.PressAtFocus(key, mods)) ADD_FAILURE() << "no widget has the keyboard focus";
  }
  void Typed(const QString& text) {
    if (!client.TypeAtFocus(text)) ADD_FAILURE() << "no widget has the keyboard focus";
  }
  // A click on the test good's cell of that column, brought into view by Right first (the
  // offscreen window is narrow).
  void ClickTestGood(const QString& field) {
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
    client.Drain();
    for (int i = 0; i < 30 && grid->CellRect(grid->VectorToGrid(Place(field)), 0).IsEmpty(); ++i)
      Press(Qt::Key_Right);
    Click(Cell(Place(field), grid->DataLink()->ActiveRecord() + 1));
    ASSERT_EQ(grid->SelectedField()->FieldName(), field);
  }
  QString Price() const { return Observe("SELECT price FROM goods WHERE id = -7001"); }
};

TEST_F(GridTypedInto, EveryKeyReachesTheCellAndEveryWayStoresTheSameValue) {
  // One click on the price and four digits: all four reach the editor and the database.
  ASSERT_NO_FATAL_FAILURE(ClickTestGood(QStringLiteral("PRICE")));
  Typed(QStringLiteral("2345"));
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Editor()->text(), "2345");
  Press(Qt::Key_Return);  // the list's grid takes Enter for Tab: the price is written
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(QApplication::focusWidget(), area) << "the grid keeps the keyboard";
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Price(), "2345.00") << client.BoxTexts().join("|").toStdString();

  // Escape gives the old price back and leaves the keyboard with the grid.
  ASSERT_NO_FATAL_FAILURE(ClickTestGood(QStringLiteral("PRICE")));
  Press(Qt::Key_F2);
  Typed(QStringLiteral("9"));
  Press(Qt::Key_Escape);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("PRICE"))->AsFloat(), 2345);
  EXPECT_EQ(QApplication::focusWidget(), area);
  const int recNo = ds->RecNo();
  Press(Qt::Key_Down);
  EXPECT_EQ(ds->RecNo(), recNo + 1);

  // The same price entered each way a user may: from 1234 to 1234.50.
  struct Way {
    const char* what;
    std::function<void()> enter;
  };
  const std::vector<Way> ways = {
      {"typed", [&] { Typed(QStringLiteral("1234.5")); }},
      {"F2, then typed over the selected text",
       [&] {
         Press(Qt::Key_F2);
         Typed(QStringLiteral("1234.5"));
       }},
      {"F2, then the text shown edited",
       [&] {
         Press(Qt::Key_F2);
         EXPECT_EQ(Editor()->text(), "1 234.00");
         Press(Qt::Key_End);
         Press(Qt::Key_Backspace);
         Press(Qt::Key_Backspace);
         Typed(QStringLiteral("5"));
       }},
      {"one Ctrl+V pastes",
       [&] {
         Clipboard()->SetAsText(QStringLiteral("1234.5"));
         Press(Qt::Key_V, Qt::ControlModifier);
       }},
      {"one Shift+Insert pastes",
       [&] {
         Clipboard()->SetAsText(QStringLiteral("1234.5"));
         Press(Qt::Key_Insert, Qt::ShiftModifier);
       }},
      // Pasted text goes through the typed keys' filter: no control character reaches it.
      {"Ctrl+V of a text with control characters",
       [&] {
         Clipboard()->SetAsText(QStringLiteral("\t12\x01" "34.\x7f" "5\x1f"));
         Press(Qt::Key_V, Qt::ControlModifier);
       }},
      {"F2, Ctrl+A, then Ctrl+V of such a text in the editor",
       [&] {
         Press(Qt::Key_F2);
         Press(Qt::Key_A, Qt::ControlModifier);
         Clipboard()->SetAsText(QStringLiteral("1234\x7f.5\x01"));
         Press(Qt::Key_V, Qt::ControlModifier);
         EXPECT_EQ(Editor()->text(), "1234.5");
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Observe("UPDATE goods SET price = 1234 WHERE id = -7001 RETURNING id");
    Press(Qt::Key_F9);
    ASSERT_NO_FATAL_FAILURE(ClickTestGood(QStringLiteral("PRICE")));
    way.enter();
    Press(Qt::Key_Return);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Price(), "1234.50") << client.BoxTexts().join("|").toStdString();
    EXPECT_EQ(ds->State(), dsBrowse);
  }
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// A price the field refuses: the error is shown once for each Enter, and the editor keeps
// the text typed, with the keyboard, to be corrected; the corrected price is stored.
TEST_F(GridTypedInto, ARefusedPriceStaysInTheEditorToBeCorrected) {
  ASSERT_NO_FATAL_FAILURE(ClickTestGood(QStringLiteral("PRICE")));
  Typed(QStringLiteral("1.2.3"));
  Press(Qt::Key_Return);
  ASSERT_EQ(client.BoxTexts().size(), 1);
  EXPECT_EQ(client.BoxTexts().front(), "Неверное числовое значение \"1.2.3\" в поле \"Цена\"");
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Editor()->text(), "1.2.3");
  EXPECT_EQ(QApplication::focusWidget(), Editor());
  Press(Qt::Key_Return);  // unchanged, it is refused again rather than dropped
  EXPECT_EQ(client.BoxTexts().size(), 2);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Editor()->text(), "1.2.3");
  Press(Qt::Key_Backspace);
  Press(Qt::Key_Backspace);
  Press(Qt::Key_Return);
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Price(), "1.20") << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(client.BoxTexts().size(), 2);
}

// The unit typed by its name: each letter picks the first unit of the whole list whose name
// starts with the letters typed so far, not only the good's own unit; a letter that goes on
// no name changes nothing and opens no editor. Ctrl+S saves the unit picked.
TEST_F(GridTypedInto, AUnitTypedByItsNameIsPickedFromTheWholeList) {
  ASSERT_NO_FATAL_FAILURE(ClickTestGood(QStringLiteral("UNIT")));
  auto unit = [&] { return ds->FieldByName(QStringLiteral("UNITID"))->AsInteger(); };
  ASSERT_EQ(unit(), 1);
  Typed(QStringLiteral("к"));
  EXPECT_EQ(unit(), 2) << "кг";
  Typed(QStringLiteral("о"));
  EXPECT_EQ(unit(), 6) << "компл";
  EXPECT_EQ(ds->FieldByName(QStringLiteral("UNIT"))->DisplayText(), "компл");
  Typed(QStringLiteral("ш"));
  EXPECT_EQ(unit(), 6);
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(grid->KeyLocateText(), "ко");
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Observe("SELECT unitid FROM goods WHERE id = -7001"), "6")
      << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// Ctrl+C in the open editor copies the text selected there, as Ctrl+V pastes into it and
// Ctrl+A selects all of it; with the editor closed Ctrl+C copies the cell.
TEST_F(GridTypedInto, CtrlCInTheOpenEditorCopiesItsSelection) {
  ASSERT_NO_FATAL_FAILURE(ClickTestGood(QStringLiteral("NAME")));
  Press(Qt::Key_F2);
  ASSERT_TRUE(EditorShown());
  Press(Qt::Key_End);
  for (int i = 0; i < 4; ++i) Press(Qt::Key_Left, Qt::ShiftModifier);
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "иш 0");
  EXPECT_TRUE(EditorShown());
  Press(Qt::Key_End);
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Editor()->text(), "Проба клавиш 0иш 0");
  Press(Qt::Key_A, Qt::ControlModifier);
  Typed(QStringLiteral("Проба клавиш 1"));
  EXPECT_EQ(Editor()->text(), "Проба клавиш 1");
  Press(Qt::Key_Escape);
  Press(Qt::Key_Escape);
  ASSERT_FALSE(EditorShown());
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Проба клавиш 0");
}

// A new good typed cell by cell, Enter after each: every cell keeps what was typed into it,
// and the unit picked by its name.
TEST_F(GridTypedInto, ANewRecordTypedCellByCellKeepsEveryCell) {
  const QMap<QString, QString> typed = {{QStringLiteral("NAME"), S("Проба клавиш скрепки")},
                                        {QStringLiteral("ARTICLE"), S("ПК-99")}};
  Click(Cell(0, 2));
  Press(Qt::Key_Insert);
  ASSERT_EQ(ds->State(), dsInsert);
  // The first columns in the user's order (a layout of another test may have moved them).
  for (int i = 0; i < typed.size(); ++i) {
    const QString field = grid->Column(i)->FieldName();
    ASSERT_TRUE(typed.contains(field)) << field.toStdString();
    ASSERT_EQ(grid->GetVectorIndex(), i);
    Typed(typed[field]);
    Press(Qt::Key_Return);
  }
  ASSERT_EQ(grid->SelectedField()->FieldName(), "UNIT");
  EXPECT_EQ(PickUnit(1), QStringList{QStringLiteral("Единицы измерения")});
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Observe("SELECT article || '|' || unitid FROM goods "
                    "WHERE name = 'Проба клавиш скрепки'"),
            S("ПК-99|1"));
}

// A data grid filling a shown form of 400 x 200 over the dataset.
TFDBGrid* GridOnAForm(TComponent* owner, TDataSet* ds) {
  auto* source = new TDataSource(owner);
  source->SetDataSet(ds);
  auto* form = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), owner));
  form->SetBounds(0, 0, 400, 200);
  auto* grid = new TFDBGrid(form);
  grid->AfterConstruction();
  grid->SetParent(form);
  grid->SetAlign(alClient);
  grid->SetDataSource(source);
  form->Show();
  return grid;
}

// A PASSWORD column hides its text behind the column's own "*", in its cells and in the
// editor the user types into, whatever mark the platform would use.
TEST(GridPassword, TheColumnAndItsEditorShowAsterisks) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
  ds->FieldDefs().Add(QStringLiteral("PASSWORD"), ftString, 20);
  ds->CreateDataSet();
  ds->AppendRecord({Variant(QStringLiteral("buh")), Variant(QStringLiteral("abc"))});
  ds->First();
  TFDBGrid* grid = GridOnAForm(&owner, ds);
  auto* area = static_cast<QAbstractScrollArea*>(grid->Widget());
  QTest::keyClick(area, Qt::Key_Right);
  ASSERT_EQ(grid->SelectedField()->FieldName(), "PASSWORD");
  TRecordingCanvas canvas;
  grid->PaintTo(canvas);
  EXPECT_TRUE(canvas.Calls.join('|').contains("'***'")) << canvas.Calls.join('|').toStdString();
  QTest::keyClick(area, Qt::Key_F2);
  auto* editor = area->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor != nullptr && editor->isVisible());
  EXPECT_EQ(editor->displayText(), "***");
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("secret"));
  EXPECT_EQ(editor->displayText(), "******");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("PASSWORD"))->AsString(), QStringLiteral("secret"));
}

// A date typed over a masked date cell, straight away or after F2: the first digit replaces
// the old date, each next one fills the next blank, and Enter stores the date typed.
TEST(GridMask, ADateTypedOverAMaskedCellReplacesIt) {
  for (const bool f2 : {false, true}) {
    SCOPED_TRACE(f2 ? "after F2" : "typed at once");
    TComponent owner(nullptr);
    auto* ds = new TMemDataSet(&owner);
    ds->FieldDefs().Add(QStringLiteral("D"), ftDate);
    ds->CreateDataSet();
    ds->AppendRecord({Variant(EncodeDate(2024, 3, 12))});
    ds->First();
    TField* d = ds->FieldByName(QStringLiteral("D"));
    d->SetEditMask(QStringLiteral("!99.99.9999;1;_"));
    TFDBGrid* grid = GridOnAForm(&owner, ds);
    QApplication::setActiveWindow(grid->Widget()->window());
    grid->Widget()->setFocus();
    if (f2) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
      EXPECT_EQ(grid->EditorText(), "12.03.2024") << "the date in the mask's places";
    }
    for (const QChar c : QStringLiteral("01042024")) {
      QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->EditorText(), "01.04.2024");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(d->AsDateTime(), EncodeDate(2024, 4, 1));
  }
}

// The server ends buh's sessions on this program's database (an administrator's kill, a
// restart), waiting until they are gone; other programs' sessions on the cluster stay.
void KillBuhSessions() {
  const char* mine =
      " FROM pg_stat_activity WHERE usename = 'buh' AND datname = current_database()";
  Observe(QStringLiteral("SELECT count(pg_terminate_backend(pid))") + QLatin1String(mine));
  // A loaded machine may take a while to end them.
  const QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    if (Observe(QStringLiteral("SELECT count(*)") + QLatin1String(mine)) == "0") return;
    QTest::qWait(10);
  }
  ADD_FAILURE() << "buh's sessions never ended";
}

// What a box may not show: the driver's English for a lost connection.
bool AnyEnglishLoss(const QStringList& boxes) {
  for (const QString& b : boxes)
    for (const char* phrase : {"server closed", "no connection", "terminating connection",
                               "could not receive", "Not connected"})
      if (b.contains(QLatin1String(phrase))) return true;
  return false;
}

// Manual save: the connection dies inside "Сохранить". The save is refused, and the grid
// never shows the unsaved name as saved: either it stays pending, or the row is read again.
// The next save, on a session the client opened anew, reaches the server.
TEST_F(GridInClient, ASaveKilledByTheServerShowsNoUnsavedValueAsSaved) {
  TOpForm* op = orvopf::OpForm();
  ASSERT_NE(op, nullptr);
  op->AutosaveCB->SetChecked(false);
  op->OkBtnClick(nullptr);
  struct TAutosaveBack {
    TOpForm* op;
    ~TAutosaveBack() {
      op->AutosaveCB->SetChecked(true);
      op->OkBtnClick(nullptr);
    }
  } back{op};
  grid->SetReadOnlyFields(QString());  // as a form that edits the goods shows them
  ASSERT_NO_FATAL_FAILURE(RenameTestGood(QStringLiteral("Проба клавиш 3")));
  ASSERT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  TMainDM* dm = client.MainDM();
  ASSERT_TRUE(dm->CommitAction->Enabled());
  ASSERT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 0");

  client.Dialogs().SetResponder([](const TDialogRequest& r) {
    if (r.Text == QStringLiteral("Сохранить изменения?")) KillBuhSessions();
    TDialogAnswer a;
    a.Button = 6;
    return a;
  });
  // As a click on the menu item arrives: an error goes to the application's handler.
  SafeEntry(dm, [&] { client.Click(QStringLiteral("MainDM.CommitAction")); });
  const QStringList boxes = client.BoxTexts();
  ASSERT_GE(boxes.size(), 2) << boxes.join("|").toStdString();
  EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Ошибка"))) << boxes[1].toStdString();
  EXPECT_FALSE(AnyEnglishLoss(boxes)) << boxes.join("|").toStdString();
  EXPECT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 0");
  const bool pending = dm->CommitAction->Enabled();
  const bool shown = ds->Active() && ds->Locate(QStringLiteral("ID"), Variant(-7001), {}) &&
                     Name() == QStringLiteral("Проба клавиш 3");
  EXPECT_TRUE(pending || !shown) << "the unsaved name shows as saved";
  if (!pending && ds->Active()) {
    EXPECT_EQ(Name(), "Проба клавиш 0") << "the row is read again";
  }

  // The connection is back: the same edit saved again reaches the server.
  client.Dialogs().SetResponder(nullptr);
  ASSERT_TRUE(ds->Active());
  ASSERT_NO_FATAL_FAILURE(RenameTestGood(QStringLiteral("Проба клавиш 4")));
  client.CommitAnsweringYes();
  EXPECT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 4")
      << client.BoxTexts().join("|").toStdString();
  EXPECT_FALSE(dm->CommitAction->Enabled());
}

// The connection is lost between two actions: the next one says so in the user's language,
// and the grid never shows one list's rows under another list's caption; the one after
// works on a session opened anew.
TEST_F(GridInClient, AfterALostConnectionNoListShowsAnotherListsRows) {
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  KillBuhSessions();
  client.Dialogs().SetResponder(nullptr);
  frame->DBTreeView->SelectById(Variant(110));  // Справочники / Организации
  client.Drain();
  const QStringList boxes = client.BoxTexts();
  EXPECT_FALSE(AnyEnglishLoss(boxes)) << boxes.join("|").toStdString();
  // The grid of the list frame the panel shows.
  const auto panelGrid = [this]() -> TOrvDBGrid* {
    TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    auto* list = host != nullptr
                     ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("GridFrame")))
                     : nullptr;
    return list != nullptr ? list->DBGrid : nullptr;
  };
  TOrvDBGrid* shown = panelGrid();
  if (shown != nullptr && shown->DataSet() != nullptr && shown->DataSet()->Active()) {
    TDataSet* rows = shown->DataSet();
    EXPECT_EQ(rows->FindField(QStringLiteral("ARTICLE")), nullptr) << "goods under organisations";
    EXPECT_FALSE(rows->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  }
  // Restored: the goods again, and the organisations.
  frame->DBTreeView->SelectById(Variant(120));
  client.Drain();
  frame->DBTreeView->SelectById(Variant(110));
  client.Drain();
  shown = panelGrid();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->DataSet() != nullptr && shown->DataSet()->Active());
  EXPECT_NE(shown->DataSet()->FindField(QStringLiteral("INN")), nullptr);
  EXPECT_GT(shown->DataSet()->RecordCount(), 0);
  EXPECT_EQ(client.BoxTexts().size(), boxes.size()) << client.BoxTexts().join("|").toStdString();
}

// A list read on demand when the server ends the session and the client opens a new one
// (another list used the connection meanwhile): the rows not read yet went with the old
// session's cursor. Reaching them says in the user's language that the list must be read
// again, and the grid shows no row twice and none from elsewhere; F9 reads it again whole.
TEST_F(GridInClient, AListReadOnDemandAfterASessionOpenedAnewAsksToBeReadAgain) {
  GrabFocus();
  auto* list = dynamic_cast<TZAbstractRODataset*>(ds);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->ReadsOnDemand());
  const int read = ds->ViewCount();
  ASSERT_LT(read, 400);
  KillBuhSessions();
  {
    TZQuery other(nullptr);  // the next statement meets the loss, the one after it a new session
    other.SetConnection(list->Connection());
    other.SetSQLText(QStringLiteral("SELECT 1"));
    EXPECT_THROW(other.Open(), Exception);
    other.Open();
  }
  Key(Qt::Key_End, Qt::ControlModifier);
  const QStringList boxes = client.BoxTexts();
  ASSERT_EQ(boxes.size(), 1) << boxes.join("|").toStdString();
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("обновите его"))) << boxes[0].toStdString();
  EXPECT_FALSE(boxes[0].contains(QStringLiteral("cursor")) || AnyEnglishLoss(boxes))
      << boxes[0].toStdString();
  std::set<int> ids;
  int records = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++records) ids.insert(Id());
  EXPECT_EQ(records, read);
  EXPECT_EQ(int(ids.size()), records) << "a row shown twice";

  Key(Qt::Key_F9);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(QString::number(ds->RecordCount()), Goods());
  EXPECT_EQ(client.BoxTexts().size(), 1) << client.BoxTexts().join("|").toStdString();
}

}  // namespace

// The demo's empty directory: Right, Tab, End, Home and clicks on other columns move the
// column (there is no record to move to), as does a column change from code.
TEST_F(GridInClient, AnEmptyListTakesColumnMovesFromKeysClicksAndCode) {
  OpenNode(761);
  ASSERT_TRUE(ds->Active());
  ASSERT_TRUE(ds->IsEmpty());
  ASSERT_GE(grid->Columns()->Count(), 3);
  const int last = grid->Columns()->Count() - 1;
  static_cast<TSimpleGrid*>(grid)->SelectVector(0);
  Key(Qt::Key_Right);
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  Key(Qt::Key_Tab);
  EXPECT_EQ(grid->GetVectorIndex(), 2);
  Key(Qt::Key_End);
  EXPECT_EQ(grid->GetVectorIndex(), last);
  Key(Qt::Key_Home);
  EXPECT_EQ(grid->GetVectorIndex(), 0);
  Click(Cell(last, 1));
  EXPECT_EQ(grid->GetVectorIndex(), last);
  Click(Cell(1, 1));
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  static_cast<TSimpleGrid*>(grid)->SelectVector(2);
  EXPECT_EQ(grid->GetVectorIndex(), 2);
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// The invoices: the sum's caption has two lines ("Сумма", "с НДС"), which gives the grid a
// second title row. Each line is drawn on its own line of the title, and a click on either
// title row of a column orders the list by it.
TEST_F(GridInClient, TwoLineTitlesShowTheirLinesAndTakeClicksOnEitherRow) {
  OpenNode(210);
  ASSERT_EQ(grid->GetFixedRows(), 2);
  const int summa = Place(QStringLiteral("SUMMA")), num = Place(QStringLiteral("NUM"));
  ASSERT_GE(summa, 0);
  ASSERT_GE(num, 0);
  EXPECT_EQ(grid->Column(summa)->Title()->Caption(), S("Сумма\rс НДС"));
  // Each title cell runs over both rows. The sum's caption is drawn as two lines: its ink is
  // taller than the number's one line and no wider than its longer line ("Сумма" over
  // "с НДС", not "Суммас НДС"); widths are scaled by the number's title, "Номер".
  const QImage shot = area->viewport()->grab().toImage();
  const auto ink = [&](int column) {
    const TRect top = grid->CellRect(grid->VectorToGrid(column), 0);
    const TRect bottom = grid->CellRect(grid->VectorToGrid(column), 1);
    QRect box;  // the borders of the cell left out: a dark column through every row
    for (int x = top.Left; x < top.Right; ++x) {
      int dark = 0;
      for (int y = top.Top; y < bottom.Bottom; ++y) dark += qGray(shot.pixel(x, y)) < 110;
      if (dark == 0 || dark > (bottom.Bottom - top.Top) * 3 / 4) continue;
      for (int y = top.Top; y < bottom.Bottom; ++y)
        if (qGray(shot.pixel(x, y)) < 110) box |= QRect(x, y, 1, 1);
    }
    return box;
  };
  const QRect one = ink(num), two = ink(summa);
  ASSERT_EQ(grid->Column(num)->Title()->Caption().trimmed(), S("Номер"));
  ASSERT_GT(one.width(), 0);
  EXPECT_GT(two.height(), one.height() * 3 / 2) << one.height() << " " << two.height();
  const QFontMetrics m(QApplication::font());
  const double scale = double(one.width()) / m.horizontalAdvance(S("Номер"));
  const double line =
      scale * std::max(m.horizontalAdvance(S("Сумма")), m.horizontalAdvance(S("с НДС")));
  const double glued = scale * m.horizontalAdvance(S("Суммас НДС"));
  EXPECT_LT(two.width(), (line + glued) / 2) << two.width() << " " << line << " " << glued;
  // A click on the upper title row, then on the lower one, of the same column.
  for (int row : {0, 1}) {
    QThread::msleep(110);
    const TRect r = grid->CellRect(grid->VectorToGrid(num), row);
    Click(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(grid->CurrentOrder(), row == 0 ? " NUM " : " NUM DESC") << row;
  }
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

// A key whose text is a control character, as X11 sends Delete (the text DEL): on a cell it
// opens no editor and types nothing that Ctrl+S could save; in the open editor Delete takes the
// character after the caret, as in any edit line.
TEST_F(GridInClient, ControlCharactersOfKeysAreNeverTypedIntoACell) {
  grid->SetReadOnlyFields(QString());
  GrabFocus();
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  ASSERT_TRUE(ToColumn(QStringLiteral("ARTICLE")));
  const auto send = [&](QWidget* target, int key, QChar text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(text));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(text));
    QApplication::sendEvent(target, &release);
    client.Drain();
  };
  send(area, Qt::Key_Delete, QChar(0x7f));
  for (const char16_t code : {u'\x01', u'\x1f', u'\x7f', u'\x85'}) send(area, 0, QChar(code));
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(ds->State(), dsBrowse);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Observe("SELECT article FROM goods WHERE id = -7001"), QStringLiteral("ПК-0"));

  Key(Qt::Key_F2);
  ASSERT_TRUE(EditorShown());
  Editor()->setCursorPosition(0);
  send(Editor(), Qt::Key_Delete, QChar(0x7f));
  EXPECT_EQ(Editor()->text(), QStringLiteral("К-0"));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Observe("SELECT article FROM goods WHERE id = -7001"), QStringLiteral("К-0"));
}

// The lines of invoice СЧ-1: every new line is the document's however it comes (Insert after
// a save, Return past the last column), and Ctrl+S on a line nobody typed into saves nothing.
TEST_F(GridInClient, EveryNewLineIsItsDocumentsAndAnUntouchedOneIsNotSaved) {
  const QString count = QStringLiteral("SELECT count(*) FROM lines WHERE docid = 1");
  const int before = Observe(count).toInt();
  OpenNode(2101);
  ASSERT_NE(ds->FindField(QStringLiteral("DOCID")), nullptr);
  GrabFocus();
  // A line typed in (the good by its first letters, the quantity) and saved.
  const auto typeLine = [&](const QString& qty) {
    ASSERT_TRUE(ToColumn(QStringLiteral("GOOD")));
    Type(QStringLiteral("Гвозди"));
    ASSERT_FALSE(ds->FieldByName(QStringLiteral("GOODID"))->IsNull());
    ASSERT_TRUE(ToColumn(QStringLiteral("QTY")));
    Type(qty);
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Key(Qt::Key_Insert);
    ASSERT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("DOCID"))->AsInteger(), 1);
    ASSERT_NO_FATAL_FAILURE(typeLine(QString::number(i + 2)));
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  }
  EXPECT_EQ(Observe(count).toInt(), before + 2);
  // Return on the last column of the last line adds the next one below it.
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_End);
  Key(Qt::Key_Return);
  ASSERT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("DOCID"))->AsInteger(), 1);
  // Nobody typed into it: Ctrl+S leaves it unsaved and says nothing.
  const int boxes = client.BoxTexts().size();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(client.BoxTexts().mid(boxes), QStringList());
  EXPECT_EQ(Observe(count).toInt(), before + 2);
  Observe(
      QStringLiteral("DELETE FROM lines WHERE docid = 1 AND lineno > (SELECT max(lineno) - 2 "
                     "FROM lines WHERE docid = 1)"));
}

// Down below the last line, from a column that takes no input (the unit, which the good
// brings), starts the new line in its first column that does ("№"), not in a column where
// typing does nothing; so does Down after a save from the line's sum, which the server works
// out. Saved without its quantity, the new line is refused by the column's caption, with the
// cursor on the quantity; typed there, it is saved.
TEST_F(GridInClient, ANewLineStartsWhereItCanBeTypedAndAsksForItsQuantityByName) {
  const QString count = QStringLiteral("SELECT count(*) FROM lines WHERE docid = 1");
  const int before = Observe(count).toInt();
  OpenNode(2101);
  GrabFocus();
  const auto newLineBelow = [&](const QString& from) {
    Key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(ToColumn(from));
    Key(Qt::Key_Down);
    ASSERT_EQ(ds->State(), dsInsert);
    ASSERT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("LINENO"));
    ASSERT_TRUE(ToColumn(QStringLiteral("GOOD")));
    Type(QStringLiteral("Гвозди"));
    ASSERT_FALSE(ds->FieldByName(QStringLiteral("GOODID"))->IsNull());
  };
  ASSERT_NO_FATAL_FAILURE(newLineBelow(QStringLiteral("UNITNAME")));
  ASSERT_TRUE(ToColumn(QStringLiteral("QTY")));
  Type(QStringLiteral("2"));
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  // The saved line's sum is the server's: a digit typed on it opens no editor. Down from
  // there starts the new line where a digit typed shows.
  ASSERT_TRUE(ToColumn(QStringLiteral("SUMMA")));
  const QString sum = ds->FieldByName(QStringLiteral("SUMMA"))->AsString();
  Type(QStringLiteral("5"));
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("SUMMA"))->AsString(), sum);
  Key(Qt::Key_Down);
  ASSERT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("LINENO"));
  Type(QStringLiteral("9"));
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Editor()->text(), QStringLiteral("9"));
  Key(Qt::Key_Escape);
  if (ds->State() == dsInsert) Key(Qt::Key_Escape);
  ASSERT_EQ(ds->State(), dsBrowse);

  ASSERT_NO_FATAL_FAILURE(newLineBelow(QStringLiteral("UNITNAME")));
  const int boxes = client.BoxTexts().size();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(client.BoxTexts().mid(boxes),
            QStringList{QStringLiteral("Поле \"Кол-во\" должно быть заполнено")});
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("QTY"));
  Type(QStringLiteral("3"));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ds->State(), dsBrowse) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Observe(count).toInt(), before + 2);
  Observe(
      QStringLiteral("DELETE FROM lines WHERE docid = 1 AND lineno > (SELECT max(lineno) - 2 "
                     "FROM lines WHERE docid = 1)"));
}

// The reader's goods: each key that would change them is refused with one word of why, and
// a letter typed on a name still finds the good that begins with it, without a word.
class GridReadOnly : public GridInClient {
 protected:
  QString User() const override { return QStringLiteral("gost"); }
};

TEST_F(GridReadOnly, EveryRefusedChangeSaysWhy) {
  GrabFocus();
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  ASSERT_FALSE(grid->CanEdit());
  QGuiApplication::clipboard()->setText(QStringLiteral("12"));
  const QString goods = Goods();
  const QString price = Observe("SELECT price FROM goods WHERE id = -7001");
  struct Step {
    const char* what;
    std::function<void()> act;
    QString said;
  };
  const QString edit = QStringLiteral("Редактирование запрещено!");
  const std::vector<Step> steps = {
      {"F2", [&] { Key(Qt::Key_F2); }, edit},
      {"a digit typed on the price", [&] { Type(QStringLiteral("7")); }, edit},
      {"Insert", [&] { Key(Qt::Key_Insert); }, QStringLiteral("Вставка запрещена!")},
      {"Ctrl+Delete", [&] { Key(Qt::Key_Delete, Qt::ControlModifier); },
       QStringLiteral("Удаление запрещено!")},
      {"Ctrl+V", [&] { Key(Qt::Key_V, Qt::ControlModifier); }, edit},
      {"Ctrl+D", [&] { Key(Qt::Key_D, Qt::ControlModifier); }, edit},
  };
  ASSERT_TRUE(ToColumn(QStringLiteral("PRICE")));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int boxes = client.BoxTexts().size();
    step.act();
    EXPECT_EQ(client.BoxTexts().mid(boxes), QStringList{step.said});
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_FALSE(EditorShown());
  }
  EXPECT_EQ(Goods(), goods);
  EXPECT_EQ(Observe("SELECT price FROM goods WHERE id = -7001"), price);
  // On the name a letter searches: the good found, nothing said.
  ASSERT_TRUE(ToColumn(QStringLiteral("NAME")));
  ds->First();
  client.Drain();
  const int boxes = client.BoxTexts().size();
  QTest::qWait(2100);  // a new search
  Type(QStringLiteral("Проба клавиш"));
  EXPECT_EQ(Id(), -7001);
  EXPECT_EQ(client.BoxTexts().mid(boxes), QStringList());
  // A letter that finds nothing is a search missed, not an edit: no box, the good stays.
  Type(QStringLiteral("ъ"));
  EXPECT_EQ(Id(), -7001);
  EXPECT_EQ(client.BoxTexts().mid(boxes), QStringList());
}

// A good typed by its first letters into the cell of a new line shows in the cell as it is
// picked, as an organisation does in a register's cell: the cell is painted anew at each key.
TEST_F(GridInClient, AGoodTypedIntoANewLineShowsAsItIsPicked) {
  OpenNode(2101);
  GrabFocus();
  Key(Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(ToColumn(QStringLiteral("GOOD")));
  Key(Qt::Key_Down);
  ASSERT_EQ(ds->State(), dsInsert);
  struct TPainted : QObject {
    QRegion Region;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) Region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } painted;
  area->viewport()->installEventFilter(&painted);
  Type(QStringLiteral("Гво"));
  area->viewport()->removeEventFilter(&painted);
  ASSERT_FALSE(ds->FieldByName(QStringLiteral("GOODID"))->IsNull());
  EXPECT_TRUE(
      ds->FieldByName(QStringLiteral("GOOD"))->DisplayText().startsWith(QStringLiteral("Гво")));
  EXPECT_TRUE(painted.Region.contains(
      Cell(Place(QStringLiteral("GOOD")), grid->DataLink()->ActiveRecord() + 1)));
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  EXPECT_EQ(ds->State(), dsBrowse);
}

// The clipboard through the user's keys and the frame's menu: Ctrl+C and Ctrl+Insert copy the
// cell as it shows, the menu copies the whole list as a table, Ctrl+V and Shift+Insert paste
// rows into new records from the current column on, and Ctrl+D fills the current column.
TEST_F(GridInClient, ClipboardKeysAndMenuCopyAndPasteWhatTheGridShows) {
  grid->SetReadOnlyFields(QString());
  Observe("UPDATE goods SET price = 1234567.5, article = '123456789012' WHERE id = -7001");
  Key(Qt::Key_F9);
  GrabFocus();
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString nbsp(QChar(0x00A0));

  // One cell: the number as shown, without its thousands separators; a long digit string
  // as it stands.
  ASSERT_TRUE(ToColumn(QStringLiteral("PRICE")));
  clipboard->clear();
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString shown = ds->FieldByName(QStringLiteral("PRICE"))->DisplayText();
  EXPECT_EQ(clipboard->text(), QString(shown).remove(nbsp).remove(' ')) << shown.toStdString();
  EXPECT_TRUE(clipboard->text().startsWith(QStringLiteral("1234567"))) << clipboard->text().toStdString();
  ASSERT_TRUE(ToColumn(QStringLiteral("ARTICLE")));
  clipboard->clear();
  Key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("123456789012"));

  // The whole list from the menu: a title line, then a line per record; the long digit
  // string carries its non-breaking space; the list is left at its end.
  ASSERT_TRUE(PickInGridMenu(QStringLiteral("Копировать всё c заголовками")));
  const QStringList lines = clipboard->text().split(QStringLiteral("\r\n"));
  const int records = Observe("SELECT count(*) FROM goods").toInt();
  ASSERT_EQ(lines.size(), records + 2) << "titles, records, the empty rest after the last CR LF";
  EXPECT_EQ(lines.last(), QString());
  QString titles;
  for (int i = 0; i < grid->Columns()->Count(); ++i) titles += grid->Column(i)->Title()->Caption() + '\t';
  titles.remove(QStringLiteral("-\r")).remove('\r').remove('\n');
  EXPECT_EQ(lines.first(), titles);
  const QStringList own = lines.filter(QStringLiteral("Проба клавиш 0\t"));
  ASSERT_EQ(own.size(), 1);
  const QStringList cells = own.first().split('\t');
  EXPECT_EQ(cells.value(Place(QStringLiteral("ARTICLE"))), "123456789012" + nbsp);
  EXPECT_TRUE(cells.value(Place(QStringLiteral("PRICE"))).startsWith(QStringLiteral("1234567.5")))
      << own.first().toStdString();
  EXPECT_TRUE(ds->Eof());
  ASSERT_TRUE(PickInGridMenu(QStringLiteral("Копировать всё без заголовков")));
  EXPECT_EQ(clipboard->text().split(QStringLiteral("\r\n")).size(), records + 1);

  // Two lines pasted by Ctrl+V with the name's column current: two new goods, the columns
  // before the name empty, those after it from the line; a third by Shift+Insert.
  const int name = Place(QStringLiteral("NAME"));
  const int article = Place(QStringLiteral("ARTICLE"));
  ASSERT_EQ(article, name + 1) << "the article follows the name";
  ASSERT_EQ(Place(QStringLiteral("UNIT")), name + 2) << "and the unit, by its name, the article";
  ASSERT_TRUE(ToColumn(QStringLiteral("NAME")));
  const QString before = Goods();
  clipboard->setText(QStringLiteral("Проба клавиш В1\tВ-1\tшт\r\nПроба клавиш В2\tВ-2\tшт"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Goods().toInt(), before.toInt() + 2) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Observe("SELECT string_agg(article, ',' ORDER BY name) FROM goods "
                    "WHERE name LIKE 'Проба клавиш В%'"),
            "В-1,В-2");
  clipboard->setText(QStringLiteral("Проба клавиш В3\tВ-3\tшт\r\n"));
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Observe("SELECT article FROM goods WHERE name = 'Проба клавиш В3'"), "В-3");
  // One line by Ctrl+V only opens the cell's editor with it: nothing is written yet.
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  clipboard->setText(QStringLiteral("Одна строка"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(EditorShown());
  EXPECT_EQ(Observe("SELECT name FROM goods WHERE id = -7001"), "Проба клавиш 0");
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  EXPECT_EQ(ds->State(), dsBrowse);

  // Ctrl+D writes the clipboard into the column from the current record to the end, and
  // comes back to the record it started on; on a read-only column it writes nothing.
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_Up);
  const int from = Id();
  Key(Qt::Key_End, Qt::ControlModifier);
  const int last = Id();
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(from), {}));
  client.Drain();
  const QString saved = Observe(QStringLiteral("SELECT string_agg(id || '=' || coalesce(article, ''), ',') "
                                               "FROM goods WHERE id IN (%1, %2)").arg(from).arg(last));
  ASSERT_TRUE(ToColumn(QStringLiteral("ARTICLE")));
  clipboard->setText(QStringLiteral("ЗАЛИВКА"));
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Id(), from);
  EXPECT_EQ(Observe(QStringLiteral("SELECT count(*) FROM goods WHERE article = 'ЗАЛИВКА' AND id IN (%1, %2)")
                        .arg(from).arg(last)),
            "2");
  EXPECT_EQ(Observe("SELECT count(*) FROM goods WHERE article = 'ЗАЛИВКА'"), "2");
  for (const QString& pair : saved.split(',')) {
    const QStringList kv = pair.split('=');
    Observe(QStringLiteral("UPDATE goods SET article = nullif('%1', '') WHERE id = %2").arg(kv[1], kv[0]));
  }
  grid->SetReadOnlyFields(QStringLiteral("ARTICLE"));
  client.Drain();
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(from), {}));
  client.Drain();
  ASSERT_TRUE(ToColumn(QStringLiteral("ARTICLE")));
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Observe("SELECT count(*) FROM goods WHERE article = 'ЗАЛИВКА'"), "0");
}

// Options a form sets, as the user meets them: marked records show their marks, dropping
// multi-selection unmarks them, whole-row selection leaves nothing to edit, and without the
// indicator the data starts at the left edge.
TEST_F(GridInClient, OptionsDecideWhatKeysClicksAndPaintingDo) {
  grid->SetReadOnlyFields(QString());
  GrabFocus();
  // Marks painted in the indicator column: the glyphs drawn there.
  const auto indicatorGlyphs = [&] {
    TRecordingCanvas canvas;
    grid->PaintTo(canvas);
    return int(canvas.Calls.filter(QRegularExpression(QStringLiteral("^Draw 0?[0-9],"))).size());
  };
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
  Click(Cell(0, 2));
  Click(Cell(0, 4), Qt::ControlModifier);
  Click(Cell(0, 5), Qt::ControlModifier);
  ASSERT_EQ(grid->Bookmarks()->Count(), 3);
  EXPECT_EQ(indicatorGlyphs(), 3) << "two marked records and the current, marked too";
  Click(Cell(0, 1));
  Click(Cell(0, 3), Qt::ControlModifier);
  Click(Cell(0, 6), Qt::ControlModifier);
  Click(Cell(0, 6), Qt::ControlModifier);  // current, and unmarked again
  ASSERT_EQ(grid->Bookmarks()->Count(), 2);
  EXPECT_EQ(indicatorGlyphs(), 3) << "the current record is not marked: the two marks show";
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgMultiSelect});
  EXPECT_EQ(grid->Bookmarks()->Count(), 0);
  EXPECT_EQ(indicatorGlyphs(), 1) << "only the current record's arrow";
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
  EXPECT_EQ(grid->Bookmarks()->Count(), 0) << "the marks do not come back";

  // Whole rows: the editing option goes with it, and F2 or typing opens no editor.
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgRowSelect, dgEditing});
  EXPECT_FALSE(grid->Options().Contains(dgEditing));
  ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(-7001), {}));
  client.Drain();
  Key(Qt::Key_F2);
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(ds->State(), dsBrowse);
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgRowSelect} + TOrvDBGridOptions{dgEditing});
  Key(Qt::Key_F2);
  EXPECT_TRUE(EditorShown());
  Key(Qt::Key_Escape);

  // Without the indicator the first column starts at the left edge.
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgIndicator});
  EXPECT_EQ(grid->VectorToGrid(0), 0);
  EXPECT_EQ(grid->CellRect(0, grid->GetFixedRows()).Left, 0);
  EXPECT_EQ(indicatorGlyphs(), 0);
}

// A title clicked to order the list shows the sort mark at its right edge, over the title's
// own row; the other titles show none.
TEST_F(GridInClient, AnOrderedColumnsTitleShowsItsSortMarkAtTheRightEdge) {
  GrabFocus();
  const auto marks = [&] {
    TRecordingCanvas canvas;
    grid->PaintTo(canvas);
    QStringList out;
    const int row = grid->GetFixedRows() - 1;
    for (const QString& call : canvas.Calls) {
      if (!call.startsWith(QLatin1String("Draw "))) continue;
      const int x = call.section(' ', 1, 1).section(',', 0, 0).toInt();
      const int y = call.section(' ', 1, 1).section(',', 1, 1).toInt();
      for (int v = 0; v < grid->Columns()->Count(); ++v) {
        const TRect r = grid->CellRect(grid->VectorToGrid(v), row);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
          out << QStringLiteral("%1 %2").arg(grid->Column(v)->FieldName()).arg(r.Right - x);
      }
    }
    return out;
  };
  EXPECT_EQ(marks(), QStringList());
  QTest::qWait(120);
  Click(Title(Place("ARTICLE")));
  const QStringList ordered = marks();
  ASSERT_EQ(ordered.size(), 1) << ordered.join('|').toStdString();
  EXPECT_TRUE(ordered[0].startsWith(QLatin1String("ARTICLE "))) << ordered[0].toStdString();
  EXPECT_LE(ordered[0].section(' ', 1).toInt(), 9 + 4) << "at the right edge";
}
