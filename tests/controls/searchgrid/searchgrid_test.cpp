// The search grid over the demo's documents list: rows of the searchable properties, a date
// period applied as the list's FILTER (the rows of a hand-written query), the saved search
// and the combo box, bad criteria that keep the filter, the column keys, and a refused
// hand-written criterion that reaches the user as a message.
#include "controls/search_grid.h"

#include "core/root_environment.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/saved_searches.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "db/list_filter.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "platform/ui/listboxes.h"
#include "support/demo_db.h"
#include "support/demo_registry.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

class TAsked : public TObject {
 public:
  void Select(TObject*, int, int, TField* field) { Field = field; }
  void Ellipsis(TObject*) { ++Ellipses; }
  void Entered(TObject*, TShiftState) { ++Enters; }
  TField* Field = nullptr;
  int Ellipses = 0;
  int Enters = 0;
};

class SearchGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
    qputenv("ORV_REGISTRY_FILE", QFile::encodeName(testsupport::TempFolder() + "/registry"));
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
    Start();
    combo = new TComboBox(owner.get());
    grid = new TOrvSearchGrid(owner.get());
    grid->AfterConstruction();
    grid->SetViewportSize(500, 300);
    grid->SetComboBox(combo);
    grid->SetDataSet(list);
  }
  void TearDown() override {
    owner.reset();
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
    testsupport::UseProgramRegistry();
  }
  // The client's start: the connection, the registry read, the documents list opened.
  void Start() {
    const QString text =
        demoregistry::ConnectionText(testsupport::PgHost(), testsupport::DemoDatabase(), "orv",
                                     testsupport::DemoPassword("orv"));
    connection = orvzeosdb::GetConnection(text);
    demoregistry::LoadAliases(connection);
    demoregistry::LoadSetupTables(connection);
    demoregistry::SetAliasConnectionText(text);
    owner = std::make_unique<TComponent>(nullptr);
    list = new TOrvZeosSPList(owner.get());
    demoregistry::BindList(*list, connection, QString::fromUtf8("документы"));
    list->Open();
  }
  void Restart() {
    owner.reset();
    orvdblists::FreeDescList();
    orvdb::ResetState();
    Start();
  }
  int Row(const char* name) { return grid->RowOfProperty(QString::fromUtf8(name)); }
  QString Filter() {
    TParam* p = list->ParamByName(QStringLiteral("FILTER"));
    return p->IsNull() ? QStringLiteral("<null>") : p->AsString();
  }
  int Count(const QString& sql) {
    TZQuery q(nullptr);
    q.SetConnection(connection);
    q.SetSQLText(sql);
    q.Open();
    return q.Fields().Fields(0)->AsInteger();
  }
  QStringList ComboItems() {
    QStringList r;
    for (int i = 0; i < combo->Items()->Count(); ++i) r << combo->Items()->Strings(i);
    return r;
  }

  TZConnection* connection = nullptr;
  std::unique_ptr<TComponent> owner;
  TOrvZeosSPList* list = nullptr;
  TComboBox* combo = nullptr;
  TOrvSearchGrid* grid = nullptr;
};

TEST_F(SearchGrid, RowsAreTheSearchablePropertiesOfTheList) {
  ASSERT_GE(Row("DOCDATE"), 0);
  EXPECT_GE(Row("NUM"), 0);
  ASSERT_GE(Row("SUMMA"), 0);
  // The list's two-line title reads as one line here, its words kept apart.
  EXPECT_EQ(grid->SearchVector(Row("SUMMA"))->Title()->Caption(), QString::fromUtf8("Сумма с НДС"));
  EXPECT_LT(Row("ID"), 0);
  EXPECT_EQ(grid->RowCount(), grid->RowCountOfVectors());
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(ComboItems(), QStringList{""});
}

TEST_F(SearchGrid, ADatePeriodBecomesTheListsFilter) {
  grid->SetCriterion(0, Row("DOCDATE"), "01.01.2024..31.01.2024");
  grid->ApplyFilter();
  ASSERT_FALSE(grid->ErrorFlag());
  EXPECT_EQ(Filter(), "( DOCDATE  >= '2024-01-01' and DOCDATE <= '2024-01-31')");
  EXPECT_EQ(list->RecordCount(),
            Count("SELECT count(*) FROM documents WHERE docdate BETWEEN '2024-01-01' AND "
                  "'2024-01-31'"));
  const QString shown = grid->DisplayText();
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("(Дата >= '01.01.2024' и ")) ||
              shown.contains(QStringLiteral(">= '01.01.2024'")))
      << shown.toStdString();
  EXPECT_EQ(ComboItems(), (QStringList{"", shown}));
  EXPECT_EQ(combo->ItemIndex(), 1);
  TOrvSearchObjects* searches = grid->Searches();
  ASSERT_NE(searches, nullptr);
  ASSERT_NE(searches->GetCurrent(), nullptr);
  EXPECT_EQ(searches->GetCurrent()->Filter, Filter());

  // Emptied cells give the whole list back (FILTER null).
  grid->ClearCriteria();
  grid->ApplyFilter();
  EXPECT_EQ(Filter(), "<null>");
  EXPECT_EQ(list->RecordCount(), Count("SELECT count(*) FROM documents"));

  // The saved search comes back into the cells by its display text.
  grid->SetDisplayText(shown);
  EXPECT_EQ(grid->SearchVector(Row("DOCDATE"))->Criterion(0), "01.01.2024..31.01.2024");
}

TEST_F(SearchGrid, ABadCriterionKeepsTheFilterAndMarksItsCell) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  grid->SetCriterion(0, Row("NUM"), "СЧ-1*");
  grid->ApplyFilter();
  const QString before = Filter();
  const int rows = list->RecordCount();
  for (const char* bad : {"1a", "31.02.2024"}) {
    SCOPED_TRACE(bad);
    const char* field = QString::fromUtf8(bad).contains('.') ? "DOCDATE" : "SUMMA";
    grid->SetCriterion(1, Row(field), QString::fromUtf8(bad));
    grid->ApplyFilter();
    EXPECT_TRUE(grid->ErrorFlag());
    EXPECT_EQ(grid->CriterionIndex(), 1);
    EXPECT_EQ(grid->CurrentRow(), Row(field));
    EXPECT_EQ(Filter(), before);
    EXPECT_EQ(list->RecordCount(), rows);
    grid->SetCriterion(1, Row(field), QString());
  }
  EXPECT_EQ(dialogs.Requests.size(), 1u);  // the number message; a bad date shows none
}

TEST_F(SearchGrid, ARefusedHandWrittenCriterionIsShownNotThrown) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  const int before = Count("SELECT count(*) FROM documents");
  grid->SetCriterion(0, Row("NUM"), "\\= '1'; delete from documents");
  EXPECT_NO_THROW(grid->ApplyFilter());
  EXPECT_TRUE(grid->ErrorFlag());
  EXPECT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(Count("SELECT count(*) FROM documents"), before);
}

TEST_F(SearchGrid, AFixedFilterIsAppliedWhenTheListOpensAfterARestart) {
  grid->Searches()->SetFixed(true);
  grid->SetCriterion(0, Row("NUM"), QString::fromUtf8("СЧ-1*"));
  grid->ApplyFilter();
  const QString fixed = Filter();
  const int rows = list->RecordCount();
  ASSERT_GT(rows, 0);

  // A client started afresh: the registry read again, the list opened as the user opens it.
  Restart();
  EXPECT_EQ(Filter(), fixed);
  EXPECT_EQ(list->RecordCount(), rows);

  // Unfixed, the next start shows every document again.
  combo = new TComboBox(owner.get());
  grid = new TOrvSearchGrid(owner.get());
  grid->AfterConstruction();
  grid->SetComboBox(combo);
  grid->SetDataSet(list);
  EXPECT_EQ(grid->SearchVector(Row("NUM"))->Criterion(0), QString::fromUtf8("СЧ-1*"));
  grid->Searches()->SetFixed(false);
  Restart();
  EXPECT_EQ(Filter(), "<null>");
}

// A list whose call takes no FILTER filters its own rows: the same criteria find the same
// documents as the procedure does, and a fixed search filters them again at the next start.
TEST_F(SearchGrid, ACallWithoutFilterIsSearchedLocallyToTheSameRows) {
  const auto ids = [](TDataSet* ds) {
    QStringList r;
    for (ds->First(); !ds->Eof(); ds->Next()) r << ds->FieldByName("ID")->AsString();
    r.sort();
    return r;
  };
  // The documents list called with NULL in FILTER's place.
  const auto openWithoutFilter = [&] {
    auto* ds = new TOrvZeosSPList(owner.get());
    demoregistry::BindList(*ds, connection, QString::fromUtf8("документы"));
    TListDesc* desc = orvdblists::GetDescList()->FindListDesc(QString::fromUtf8("документы"));
    ds->SetProcExec(desc->TableName() + QLatin1Char(' ') +
                    QString(desc->Params).replace(":FILTER", "NULL", Qt::CaseInsensitive));
    ds->Open();
    return ds;
  };
  const auto search = [&](TOrvSearchGrid* g) {
    g->SetCriterion(0, g->RowOfProperty("NUM"), QString::fromUtf8("сч-1*"));
    g->SetCriterion(0, g->RowOfProperty("DOCDATE"), "01.01.2024..31.03.2024");
    g->ApplyFilter();
    ASSERT_FALSE(g->ErrorFlag());
  };
  search(grid);
  const QStringList onServer = ids(list);
  ASSERT_GT(onServer.size(), 1);
  ASSERT_LT(onServer.size(), Count("SELECT count(*) FROM documents") / 4);
  EXPECT_EQ(orvdblists::ListFilterOf(list)->Place(), TFilterPlace::Server);
  EXPECT_FALSE(list->Filtered());

  TOrvZeosSPList* local = openWithoutFilter();
  TListFilter* filter = orvdblists::ListFilterOf(local);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->Place(), TFilterPlace::Local);
  auto* other = new TOrvSearchGrid(owner.get());
  other->AfterConstruction();
  other->SetComboBox(new TComboBox(owner.get()));
  other->SetDataSet(local);
  search(other);
  EXPECT_TRUE(local->Filtered());
  EXPECT_EQ(ids(local), onServer);
  EXPECT_EQ(filter->Text(), local->Filter());

  // Fixed, the search filters the list again when it opens after a restart.
  other->Searches()->SetFixed(true);
  other->ApplyFilter();
  Restart();
  local = openWithoutFilter();
  EXPECT_TRUE(local->Filtered());
  EXPECT_EQ(ids(local), onServer);
}

TEST_F(SearchGrid, ColumnKeys) {
  const int num = Row("NUM");
  grid->FocusCell(1, num, true);
  quint16 key = VK_RIGHT;
  grid->KeyDown(key, {});
  EXPECT_EQ(grid->ColCount(), 2);  // an empty column gets no neighbour
  grid->SetCurrentCriterion("a");
  key = VK_RIGHT;
  grid->KeyDown(key, {});
  EXPECT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(grid->CriterionIndex(), 1);
  grid->SetCurrentCriterion("b");
  EXPECT_EQ(grid->SearchVector(num)->Criteria, (QStringList{"a", "b"}));

  // Moving left drops the empty columns to the right; Ctrl+Delete in column 0 keeps it.
  grid->SetCurrentCriterion("");
  grid->FocusCell(1, num, true);
  EXPECT_EQ(grid->ColCount(), 2);
  key = VK_DELETE;
  grid->KeyDown(key, {ssCtrl});
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_TRUE(grid->CurrentCriterionEmpty());

  // F7 asks the owner for a value of the current cell's field.
  TAsked asked;
  grid->OnSelectCellValue.Bind<&TAsked::Select>(&asked);
  grid->FocusCell(1, Row("SUMMA"), true);
  key = VK_F1 + 6;
  grid->KeyDown(key, {});
  ASSERT_NE(asked.Field, nullptr);
  EXPECT_EQ(asked.Field->FieldName(), "SUMMA");

  // A click on the current cell's button asks for the value list.
  grid->OnEllipsisClick.Bind<&TAsked::Ellipsis>(&asked);
  const TRect cell = grid->CellRect(grid->Col(), grid->Row());
  const int x = cell.Right - 5;
  const int y = (cell.Top + cell.Bottom) / 2;
  grid->DoMouseDown(mbLeft, {}, x, y);
  grid->DoMouseUp(mbLeft, {}, x, y);
  EXPECT_EQ(asked.Ellipses, 1);
}

// Criteria typed into the grid on a form, the keys going where a keyboard sends them: the
// cell's editor while it shows, else the grid.
TEST_F(SearchGrid, CriteriaTypedWithTheKeys) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  TForm form(nullptr);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 500, 300);
  form.SetBounds(0, 0, 540, 360);
  form.Show();
  TAsked asked;
  grid->OnEnterKeyDown.Bind<&TAsked::Entered>(&asked);
  auto* area = static_cast<QAbstractScrollArea*>(grid->Widget());
  const auto editor = [&]() -> QLineEdit* {
    auto* e = area->viewport()->findChild<QLineEdit*>();
    return e != nullptr && e->isVisible() ? e : nullptr;
  };
  const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(editor() != nullptr ? static_cast<QWidget*>(editor()) : area, k, mods);
  };
  const auto type = [&](const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor() != nullptr ? static_cast<QWidget*>(editor()) : area,
                              &press);
    }
  };
  const int num = Row("NUM");
  grid->FocusCell(1, num, true);
  type("ab*");
  key(Qt::Key_Return);
  EXPECT_EQ(Filter(), "( NUM  ilike 'ab%')");
  const QString first = QString::fromUtf8("(Номер = 'ab*')");
  EXPECT_EQ(combo->GetText(), first);
  EXPECT_EQ(asked.Enters, 1);
  EXPECT_EQ(editor(), nullptr) << "Enter closes the editor it committed";

  // Right opens a second alternative beside a filled one.
  key(Qt::Key_Right);
  EXPECT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(grid->CriterionIndex(), 1);
  type("xy");
  key(Qt::Key_Return);
  EXPECT_EQ(Filter(), "( NUM  ilike 'ab%' or  NUM  ilike 'xy')");
  EXPECT_EQ(grid->DisplayText(), QString::fromUtf8("(Номер = 'ab*' или Номер = 'xy')"));
  EXPECT_EQ(ComboItems(), (QStringList{"", grid->DisplayText(), first}));
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "xy");

  // A bad number: nothing applied, the cell is the bad one and its editor is open.
  const int summa = Row("SUMMA");
  grid->FocusCell(1, summa, true);
  type("1a");
  key(Qt::Key_Return);
  EXPECT_TRUE(grid->ErrorFlag());
  EXPECT_EQ(Filter(), "( NUM  ilike 'ab%' or  NUM  ilike 'xy')");
  EXPECT_EQ(asked.Enters, 2);
  EXPECT_EQ(grid->CurrentRow(), summa);
  EXPECT_NE(editor(), nullptr);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests[0].Text, QString::fromUtf8("Неверное числовое значение \"1a\""));
  key(Qt::Key_Escape);
  EXPECT_EQ(editor(), nullptr);

  // Shift+Delete empties the row; Ctrl+Shift+Delete every row, down to one column.
  key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(grid->SearchVector(summa)->Criterion(0).isEmpty());
  EXPECT_EQ(grid->SearchVector(num)->Criterion(1), "xy");
  key(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_TRUE(grid->SearchVector(num)->Criteria.join("").isEmpty());
  key(Qt::Key_Return);
  EXPECT_EQ(Filter(), "<null>");
  EXPECT_EQ(combo->ItemIndex(), -1);
}

// A search the list's definition brings (a filter text, no cells), chosen by its display text
// in the combo box: the cells are emptied, Enter applies that search's own filter, and that
// search is the list's current one (the one its next opening shows).
TEST_F(SearchGrid, APredefinedSearchAppliesItsOwnFilter) {
  grid->SetCriterion(0, Row("NUM"), "x*");
  auto* own = static_cast<TOrvSearchObject*>(grid->Searches()->Add());
  own->Predefined = true;
  own->Filter = "DOCDATE >= '2024-12-01'";
  own->DisplayText = QString::fromUtf8("Декабрь");
  grid->FillComboBox();
  ASSERT_TRUE(ComboItems().contains(own->DisplayText));
  grid->SetDisplayText(own->DisplayText);
  EXPECT_TRUE(grid->SearchVector(Row("NUM"))->Criterion(0).isEmpty());
  quint16 key = VK_RETURN;
  grid->KeyDown(key, {});
  EXPECT_FALSE(grid->ErrorFlag());
  EXPECT_EQ(Filter(), own->Filter);
  EXPECT_EQ(list->RecordCount(),
            Count("SELECT count(*) FROM documents WHERE docdate >= '2024-12-01'"));
  EXPECT_EQ(combo->GetText(), own->DisplayText);
  EXPECT_EQ(grid->Searches()->GetCurrent(), own) << "the chosen search is the current one";
}

}  // namespace
