// Copy and paste of the data grid through the Qt clipboard (offscreen): texts as spreadsheet
// programs read them, pastes into a list of the demo seen from a second session, errors that
// name the line and the column, and the rights a paste needs.
#include "dbgrid_fixture.h"

#include "core/admin_mode.h"
#include "core/root_environment.h"
#include "db/list_dataset.h"
#include "db/metadata_registry.h"
#include "db/data_source.h"
#include "platform/classes/actions.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/clipbrd.h"
#include "platform/ui/dialogservice.h"
#include "support/test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

const QString kNbsp(QChar(0x00A0));

QString SystemClipboard() { return QGuiApplication::clipboard()->text(); }

TEST(GridCopy, CellsAndTablesAsSpreadsheetsReadThem) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("CODE", ftString, 20);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->FieldDefs().Add("SUMMA", ftFloat);
  ds->CreateDataSet();
  ds->FieldByName("SUMMA")->SetDisplayFormat("#,##0.00");
  ds->FieldByName("NAME")->SetDisplayLabel("Наиме-\r\nнование");
  ds->AppendRecord({Variant("123456789012"), Variant("Ёлка «Зимняя»"), Variant(1234567.5)});
  ds->AppendRecord({Variant("12345678901"), Variant(), Variant(-2.25)});
  ds->AppendRecord({Variant("12345678901a"), Variant("Тест"), Variant()});
  ds->First();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);

  // One cell: its display text, numbers without thousands separators, nothing added.
  grid->SetVectorIndex(2);
  grid->CopyToClipboard(false, false, '.', false);
  EXPECT_EQ(SystemClipboard(), "1234567.50");
  grid->SetVectorIndex(0);
  grid->CopyToClipboard(false, false, ',', false);
  EXPECT_EQ(SystemClipboard(), "123456789012") << "no mark on a single cell";

  // Everything, with titles: the hyphenated caption is one word again; long digit strings
  // carry a non-breaking space; the decimal separator is the one asked for.
  grid->CopyToClipboard(true, true, ',', false);
  EXPECT_EQ(SystemClipboard(), "CODE\tНаименование\tSUMMA\t\r\n"
                               "123456789012" + kNbsp + "\tЁлка «Зимняя»\t1234567,50\t\r\n"
                               "12345678901\t\t-2,25\t\r\n"
                               "12345678901a\tТест\t\t\r\n");
  EXPECT_TRUE(ds->Eof()) << "the dataset is left at its end";
  grid->CopyToClipboard(true, false, '.', false);
  EXPECT_TRUE(SystemClipboard().startsWith("123456789012" + kNbsp + "\tЁлка «Зимняя»\t1234567.50"));

  // Only the selected records, when asked.
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
  ds->SetRecNo(2);
  grid->Bookmarks()->SetCurrentRowSelected(true);
  grid->CopyToClipboard(true, false, '.', true);
  EXPECT_EQ(SystemClipboard(), "12345678901\t\t-2.25\t\r\n");
}

class GridPaste : public dbgridtest::DemoList {
 protected:
  void SetUp() override {
    DemoList::SetUp();
    if (IsSkipped()) return;
    observer = dbgridtest::Observer();
    Open(QStringLiteral("справочник_товары"));
    grid->SetHiddenFields("*");
    // The ID is left to the server. The unit's id, which the list hides behind the unit's
    // name and keeps past its shown fields, is shown and dragged beside the article.
    grid->SetVisibleFields("NAME;ARTICLE;UNITID;PRICE;VATRATE");
    ASSERT_EQ(Columns(), "NAME ARTICLE PRICE VATRATE UNITID");
    grid->MoveColumn(grid->VectorToGrid(4), grid->VectorToGrid(2));
    ASSERT_EQ(Columns(), "NAME ARTICLE UNITID PRICE VATRATE");
    grid->SetVectorIndex(0);
    unitsBefore = Count();
  }
  QString Columns() {
    QStringList names;
    for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
    return names.join(' ');
  }
  int Count() {
    return dbgridtest::Scalar(*observer, "SELECT count(*) FROM goods").toInt();
  }
  QString Good(const QString& name) {
    return dbgridtest::Scalar(*observer,
                              "SELECT concat_ws('|', coalesce(article, '<null>'), unitid, price, "
                              "vatrate) FROM goods WHERE name = '" + name + "'");
  }
  QString Paste(const QString& text, TShiftState mode = {}) {
    QGuiApplication::clipboard()->setText(text);
    try {
      grid->PasteFromClipboard(mode);
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  }
  std::unique_ptr<DbConnection> observer;
  int unitsBefore = 0;
};

TEST_F(GridPaste, RowsGoInAsNewRecordsAndCopyBackTheSame) {
  const QString text =
      "Бумага «Снегурочка» А4\t123456789012" + kNbsp + "\t1\t250.50\t20\r\n"
      "Ручка шариковая, синяя\t\t1\t1 234.5\t10\r\n"
      "Картридж\tК-1\t1\t\t20";  // the last line without CR LF counts too
  EXPECT_EQ(Paste(text), "");
  EXPECT_EQ(Count(), unitsBefore + 3);
  EXPECT_EQ(Good("Бумага «Снегурочка» А4"), "123456789012|1|250.50|20.00")
      << "the copy mark after a long digit string is not stored";
  EXPECT_EQ(Good("Ручка шариковая, синяя"), "<null>|1|1234.50|10.00")
      << "an empty cell holds no value, as a cleared one";
  EXPECT_EQ(Good("Картридж"), "К-1|1|0.00|20.00") << "no price: the server's default";

  // What the grid copies of those records pastes back as the same text.
  QString copied;
  for (const QString& name : {QString("Бумага «Снегурочка» А4"), QString("Картридж")}) {
    ASSERT_TRUE(list->Locate("NAME", Variant(name), 0));
    grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
    grid->Bookmarks()->SetCurrentRowSelected(true);
  }
  grid->CopyToClipboard(true, true, '.', true);
  copied = QGuiApplication::clipboard()->text();
  const QStringList lines = copied.split("\r\n");
  ASSERT_EQ(lines.size(), 4) << copied.toStdString();
  EXPECT_EQ(lines[1], "Бумага «Снегурочка» А4\t123456789012" + kNbsp + "\t1\t250.50\t20.00\t");
  // Pasted back: the grid's own title line is skipped, the data lines become new records.
  EXPECT_EQ(Paste(copied), "");
  EXPECT_EQ(Count(), unitsBefore + 5);
  EXPECT_EQ(dbgridtest::Scalar(*observer,
                               "SELECT count(*) FROM goods WHERE article = '123456789012'"),
            "2");
}

TEST_F(GridPaste, CellsWithTabsAndLineBreaksStayOneCellBothWays) {
  const QString set = "Набор \"Школьник\"\r\nручка\tкарандаш";
  // Quoted as spreadsheets write it; quotes around a plain text, or left open, are text.
  const QString text = "\"Набор \"\"Школьник\"\"\r\nручка\tкарандаш\"\tА-1\t1\t5\t20\r\n"
                       "\"Строка\nвторая\"\t\"Б\"\t1\t6\t20\r\n"
                       "\"Незакрытая\tX\t1\t7\t20\r\n";
  EXPECT_EQ(Paste(text), "");
  EXPECT_EQ(Count(), unitsBefore + 3);
  EXPECT_EQ(Good(set), "А-1|1|5.00|20.00");
  EXPECT_EQ(Good("Строка\nвторая"), "\"Б\"|1|6.00|20.00");
  EXPECT_EQ(Good("\"Незакрытая"), "X|1|7.00|20.00");

  // Copied, the record is still one line of the table, and pastes back the same.
  ASSERT_TRUE(list->Locate("NAME", Variant(set), 0));
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
  grid->Bookmarks()->SetCurrentRowSelected(true);
  grid->CopyToClipboard(true, true, '.', true);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.endsWith(
      "\r\n\"Набор \"\"Школьник\"\"\r\nручка\tкарандаш\"\tА-1\t1\t5.00\t20.00\t\r\n"))
      << copied.toStdString();
  EXPECT_EQ(Paste(copied), "");
  EXPECT_EQ(Count(), unitsBefore + 4);
  EXPECT_EQ(dbgridtest::Scalar(*observer, "SELECT count(*) FROM goods WHERE name = '" + set +
                                              "' AND article = 'А-1'"),
            "2");
}

TEST_F(GridPaste, ABadCellNamesLineAndColumnAndLeavesItsRowUnwritten) {
  const int before = Count();
  struct Case {
    const char* text;
    const char* names;   // what the message must hold
    int posted;          // rows the server has afterwards
  };
  const Case cases[] = {
      {"Плохая цена\t\t1\tабв\t20\r\n", "строка 1, столбец «", 0},
      {"Хороший\t\t1\t5\t20\r\nПлохая единица\t\tX\t5\t20\r\n", "строка 2, столбец «", 1},
      {"Нет единицы\t\t999999\t5\t20\r\nещё\r\n", "строка 1", 0},
  };
  int expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString message = Paste(c.text);
    EXPECT_TRUE(message.contains(c.names)) << message.toStdString();
    expected += c.posted;
    EXPECT_EQ(Count(), expected) << "rows before the bad one stay; the bad one is not written";
    EXPECT_EQ(list->State(), dsBrowse);
  }
  EXPECT_EQ(Good("Плохая цена"), "<null>");
  EXPECT_EQ(Good("Хороший"), "<null>|1|5.00|20.00");
}

TEST_F(GridPaste, RightsDecideWhatAPasteMayDo) {
  const int before = Count();
  // One line only opens the cell's editor.
  EXPECT_EQ(Paste("Одна строка"), "");
  EXPECT_TRUE(grid->EditorMode());
  grid->HideEditor();
  // No right to insert: nothing is inserted, whether the grid or the data source denies it.
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgEditing});
  EXPECT_EQ(Paste("Без права\t\t1\t5\t20\r\n"), "");
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgEditing});
  auto* deny = new TAction(owner.get());
  deny->SetEnabled(false);
  source->SetInsertAction(deny);
  EXPECT_EQ(Paste("Без права\t\t1\t5\t20\r\n"), "");
  EXPECT_EQ(Count(), before);
  // Administration mode pastes all the same.
  orvcls::AdminMode = true;
  EXPECT_EQ(Paste("Администратор\t\t1\t5\t20\r\n"), "");
  orvcls::AdminMode = false;
  EXPECT_EQ(Count(), before + 1);
  source->SetInsertAction(nullptr);
  // Ctrl+D on a read-only column does nothing.
  grid->SetReadOnlyFields("VATRATE");
  grid->SetVectorIndex(4);
  EXPECT_EQ(Paste("7", {ssAlt, ssCtrl}), "");
  EXPECT_EQ(dbgridtest::Scalar(*observer, "SELECT count(*) FROM goods WHERE vatrate = 7"), "0");
}

TEST_F(GridPaste, ColumnFillWritesFromTheCurrentRecordToTheEndAndComesBack) {
  grid->SetVectorIndex(4);  // VATRATE
  list->Last();
  list->Prior();
  const int id = list->FieldByName("ID")->AsInteger();
  EXPECT_EQ(Paste("10", {ssAlt, ssCtrl}), "");
  EXPECT_EQ(list->FieldByName("ID")->AsInteger(), id) << "the starting record is current again";
  EXPECT_EQ(dbgridtest::Scalar(*observer, "SELECT count(*) FROM goods WHERE vatrate = 10 AND "
                                          "id IN (" + QString::number(id) + ")"),
            "1");
  // A value the field does not take names the record and the column; records before stay.
  list->First();
  const QString message = Paste("много", {ssAlt, ssCtrl});
  EXPECT_TRUE(message.contains("строка 1, столбец «")) << message.toStdString();
  EXPECT_EQ(list->State(), dsBrowse);
}

TEST_F(GridPaste, AHundredThousandLinesAreRefusedAtOnce) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  QString text;
  for (int i = 0; i < 100000; ++i) text += QStringLiteral("Товар %1\t\t1\t1\t20\r\n").arg(i);
  const int before = Count();
  // Refused before any record is touched: the list stays browsing, nothing was posted.
  EXPECT_EQ(Paste(text), "");
  EXPECT_EQ(list->State(), dsBrowse);
  EXPECT_EQ(Count(), before);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_TRUE(dialogs.Requests[0].Text.contains("100000")) << dialogs.Requests[0].Text.toStdString();
}

// A list that shows sums in its title row: a copy with titles names each column by the group
// titles over it, and that line pasted back is skipped as the grid's own.
TEST_F(GridPaste, InSumTitleModeTheGroupTitlesNameTheColumns) {
  TListDesc* desc = orvdblists::ObjListDesc(list);
  ASSERT_NE(desc, nullptr);
  const int parent = desc->ParentID;
  desc->ParentID = 777;
  grid->RelayoutColumns();
  ASSERT_EQ(Paste("Проба\t\t1\t5\t20\r\n"), "");
  ASSERT_TRUE(list->Locate("NAME", Variant(QStringLiteral("Проба")), 0));
  grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
  grid->Bookmarks()->SetCurrentRowSelected(true);
  grid->CopyToClipboard(true, true, '.', true);
  const QString copied = QGuiApplication::clipboard()->text();
  const QStringList lines = copied.split("\r\n");
  desc->ParentID = parent;
  ASSERT_EQ(lines.size(), 3) << copied.toStdString();
  // NAME and ARTICLE under "Номенклатура" / "Товар", the unit's id under no group, PRICE and
  // VATRATE under "Цена и налог" (its upper level has no caption).
  EXPECT_EQ(lines[0], "Номенклатура Товар\tНоменклатура Товар\t\tЦена и налог\tЦена и налог\t");
  const int before = Count();
  desc->ParentID = 777;
  EXPECT_EQ(Paste(copied), "");
  desc->ParentID = parent;
  EXPECT_EQ(Count(), before + 1) << "the title line is not a record";
}

}  // namespace
