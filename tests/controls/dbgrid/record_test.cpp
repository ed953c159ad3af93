// The record grid: fields as rows, records as columns; the keys turned sideways, the widths
// of the caption and value columns, and the object grid's options.
#include "dbgrid_fixture.h"

#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "db/data_source.h"
#include "db/list_dataset.h"
#include "platform/classes/reader.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/writer.h"
#include "platform/ui/forms.h"
#include "support/test_support.h"

#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>

namespace {

// The fixture holds 30 records in a memory dataset. Record i has ID i, NAME "Запись i", SUMMA 2·i
// and a null NOTE. A record grid shows them, with its caption column 100 pixels wide.
class RecordGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ds = new TMemDataSet(&owner);
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 40);
    ds->FieldDefs().Add("SUMMA", ftFloat);
    ds->FieldDefs().Add("NOTE", ftString, 20);
    ds->CreateDataSet();
    for (int i = 1; i <= 30; ++i)
      ds->AppendRecord({Variant(i), Variant(QStringLiteral("Запись %1").arg(i)), Variant(i * 2.0),
                        Variant()});
    ds->First();
    source = new TDataSource(&owner);
    source->SetDataSet(ds);
    grid = dbgridtest::GridOver<TOrvDBRecGrid>(&owner, source);
    grid->SetFirstColWidth(100);
  }
  // A full key press, so both the key-down and the key-up handling run.
  void Key(quint16 key, TShiftState shift = {}) {
    grid->SendKeyDown(key, shift);
    quint16 up = key;
    grid->KeyUp(up, shift);
  }
  TComponent owner{nullptr};
  TMemDataSet* ds = nullptr;
  TDataSource* source = nullptr;
  TOrvDBRecGrid* grid = nullptr;
};

TEST_F(RecordGrid, ACardShowsOneRecordWithItsFieldsAsRows) {
  ASSERT_TRUE(grid->Flipped());
  ASSERT_EQ(grid->Columns()->Count(), 4);
  EXPECT_EQ(grid->DataLink()->BufferCount(), 1);
  EXPECT_EQ(grid->GetLogicalRecordCount(), 1);
  EXPECT_EQ(grid->ColWidths(0), 100);
  // The value column takes the width the caption column leaves: with 100 for captions the test
  // expects 640 - 100 - 6 = 534 pixels.
  EXPECT_EQ(grid->ColWidths(1), 640 - 100 - 6) << "the value column fills the rest";
  struct Step {
    const char* what;
    quint16 key;
    TShiftState shift;
    int recNo, field;
  };
  // The steps run in order, each from where the one before left the grid. Plain keys move among
  // the four fields, 0 to 3: PgDn goes to field 3 and PgUp back to 0. Right does nothing while
  // only one record is shown. Ctrl with Up or Down changes the record and keeps the field, so
  // Ctrl+Up from field 3 of record 2 lands on field 3 of record 1.
  const Step steps[] = {
      {"Down: the next field", VK_DOWN, {}, 1, 1},
      {"PgDn: the last field", VK_NEXT, {}, 1, 3},
      {"Up: the field above", VK_UP, {}, 1, 2},
      {"PgUp: the first field", VK_PRIOR, {}, 1, 0},
      {"Right on a card: nothing", VK_RIGHT, {}, 1, 0},
      {"Ctrl+Down: the next record", VK_DOWN, {ssCtrl}, 2, 0},
      {"Ctrl+PgDn: the last field", VK_NEXT, {ssCtrl}, 2, 3},
      {"Ctrl+Up: the prior record", VK_UP, {ssCtrl}, 1, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Key(s.key, s.shift);
    EXPECT_EQ(ds->RecNo(), s.recNo);
    EXPECT_EQ(grid->GetVectorIndex(), s.field);
  }
  // No caption column: no titles, the value takes the whole width.
  grid->SetFirstColWidth(0);
  // A caption column of width 0 drops dgTitles from the options.
  EXPECT_FALSE(grid->Options().Contains(dgTitles));
}

TEST_F(RecordGrid, SeveralRecordsSideBySide) {
  // A 120-pixel value column gives room for several records next to each other, so BufferCount
  // grows past 1.
  grid->SetSecondColWidth(120);
  const int shown = grid->DataLink()->BufferCount();
  EXPECT_GT(shown, 1);
  // With several records shown, the logical record count follows the data link's count; on a card
  // it is 1.
  EXPECT_EQ(grid->GetLogicalRecordCount(), grid->DataLink()->RecordCount());
  Key(VK_RIGHT);
  EXPECT_EQ(ds->RecNo(), 2) << "Right: the next record";
  Key(VK_LEFT);
  EXPECT_EQ(ds->RecNo(), 1);
  // The bar runs across the records.
  grid->ScrollAction(SB_HORZ, SB_BOTTOM, 0);
  // SB_BOTTOM on the horizontal bar moves to the last record, 30, and the bar's position becomes
  // 30 too.
  EXPECT_EQ(ds->RecNo(), 30);
  EXPECT_EQ(grid->ScrollBarInfo(SB_HORZ).Pos, 30);
  EXPECT_EQ(grid->GetRecordIndex(), grid->GetCurrentRecord());
}

// The table maps base-grid options onto the data grid's: goFixedVertLine becomes dgColLines,
// goHorzLine dgRowLines, and goColMoving dgColumnResize. goRangeSelect and goThumbTracking map to
// nothing.
TEST(ObjGridOptions, TheBaseGridsOptionsTranslate) {
  struct Case {
    TGridOptions in;
    TOrvDBGridOptions out;
  };
  const Case cases[] = {
      {{goFixedVertLine}, {dgColLines}},
      {{goHorzLine}, {dgRowLines}},
      {{goColMoving}, {dgColumnResize}},
      {{goTabs, goRowSelect}, {dgTabs, dgRowSelect}},
      {{goEditing, goAlwaysShowEditor}, {dgEditing, dgAlwaysShowEditor}},
      {{goRangeSelect, goThumbTracking}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TOrvObjGrid::FromGridOptions(c.in), c.out);
  TComponent owner(nullptr);
  auto* grid = new TOrvObjGrid(&owner);
  grid->AfterConstruction();
  // Turning the delete question on also takes dgIndicator out of the options; turning it off
  // removes dgConfirmDelete.
  grid->SetConfirmDelete(true);
  EXPECT_TRUE(grid->ConfirmDelete());
  EXPECT_FALSE(grid->Options().Contains(dgIndicator)) << "the question drops the indicator";
  grid->SetConfirmDelete(false);
  EXPECT_FALSE(grid->Options().Contains(dgConfirmDelete));
}

// Stored forms and scripts name the base grid's options "Options" and the data grid's own
// "DBOptions"; a stored grid reads back with exactly the options it had.
TEST(ObjGridOptions, PublishedUnderBothNamesAndReadBackExactly) {
  // Registers the grid classes, so reading the stored form text can create a TOrvObjGrid by its
  // class name.
  orvdbgrid::RegisterGridClasses();
  TForm form(nullptr);
  auto* grid = new TOrvObjGrid(&form);
  grid->AfterConstruction();
  grid->SetName(QStringLiteral("Grid"));
  grid->SetParent(&form);
  // Setting "Options" by base-grid names replaces the data grid's options as a whole:
  // "goVertLine,goRowSelect" leaves exactly dgColLines and dgRowSelect.
  SetSetProp(grid, GetPropInfo(grid, QStringLiteral("Options")),
             QStringLiteral("goVertLine,goRowSelect"));
  EXPECT_EQ(grid->Options(), (TOrvDBGridOptions{dgColLines, dgRowSelect}));
  const TOrvDBGridOptions own{dgTitles, dgIndicator, dgRowLines, dgMultiSelect, dgConfirmDelete};
  // "DBOptions" takes the data grid's own names and replaces the set again. Its dgRowLines shows
  // up as goHorzLine in GridOptions.
  SetSetProp(grid, GetPropInfo(grid, QStringLiteral("DBOptions")),
             QStringLiteral("dgTitles,dgIndicator,dgRowLines,dgMultiSelect,dgConfirmDelete"));
  EXPECT_EQ(grid->Options(), own);
  EXPECT_TRUE(grid->GridOptions().Contains(goHorzLine));

  // Options is written before DBOptions, so DBOptions, read after it, leaves the read grid with
  // exactly `own`.
  const QString text = WriteComponentText(&form);
  EXPECT_LT(text.indexOf(QStringLiteral("Options = [")), text.indexOf(QStringLiteral("DBOptions")))
      << text.toStdString();
  TForm again(nullptr);
  ReadComponentText(text, &again);
  auto* read = dynamic_cast<TOrvObjGrid*>(again.FindComponent(QStringLiteral("Grid")));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Options(), own);
  EXPECT_EQ(read->GridOptions(), grid->GridOptions());
}

// Over a parameter tag in the SQL texts of a list of lists, the record card asks what the tag
// stands for: once per tag, record and statement; other lists keep their field hints.
TEST(RecordGridTags, TheTagUnderACharacterAndItsPlaceInTheStatement) {
  // The index counts characters from 0, and tag 0 with position 0 means no tag. In "EXEC sp_x :1,
  // :12", index 16 is the "2" of ":12", the statement's second tag, and index 11 is the "1" of
  // ":1", its first. In "EXEC a :1; EXEC b :7, :-3", index 24 is the "3" of ":-3". It is at
  // position 2 because the counting starts again after the ";".
  struct Case {
    const char* sql;
    int index;
    int tag, position;
  } cases[] = {
      {"EXEC sp_x :1, :12", 16, 12, 2},
      {"EXEC sp_x :1, :12", 11, 1, 1},
      {"EXEC sp_x :1, :12", 5, 0, 0},          // no ":" before
      {"EXEC a :1; EXEC b :7, :-3", 24, -3, 2},  // counted from the ";"
      {"EXEC sp_x :NAME", 12, 0, 0},            // a name, not a tag
      {":5", 1, 0, 0},                          // the text's first character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const orvdbgrid::TTagAt t = orvdbgrid::TagAt(QString::fromUtf8(c.sql), c.index);
    EXPECT_EQ(t.Tag, c.tag);
    EXPECT_EQ(t.Position, c.position);
  }
}

using RecordGridHints = dbgridtest::DemoList;

TEST_F(RecordGridHints, ATagInAListsSqlIsAskedOncePerRecordAndStatement) {
  Open(QStringLiteral("фп_списки"));
  auto* card = dbgridtest::GridOver<TOrvDBRecGrid>(owner.get(), source);
  card->SetFirstColWidth(120);
  ASSERT_TRUE(list->Locate("ROOTID", Variant(QStringLiteral("справочник_товары")), {}));
  const QString sql = QStringLiteral("EXEC sp_x :1, :12");
  list->Edit();
  list->FieldByName("INSERTSQL")->SetAsString(sql);
  list->FieldByName("MODIFYSQL")->SetAsString(sql);
  QStringList asked;
  // The hook logs each question as "field root tag position" and answers "Поле <tag>". Because it
  // stays installed until it is reset to nullptr at the end, other tests don't see it.
  orvdbgrid::SetListParamHint([&](TField* f, const QString& root, int tag, int position) {
    asked << QStringLiteral("%1 %2 %3 %4").arg(f->FieldName(), root).arg(tag).arg(position);
    return QStringLiteral("Поле %1").arg(tag);
  });
  const QFontMetrics fm(card->Format()->Font()->ToQFont());
  const auto hint = [&](const char* field, int index) {
    int row = -1;
    for (int i = 0; i < card->Columns()->Count(); ++i)
      if (card->Column(i)->FieldName() == field) row = card->VectorToGrid(i);
    const TRect r = card->CellRect(1, row);
    // x is the middle of the character at `index`: halfway between the widths of the text before
    // it and through it, to the right of the caption column.
    const int x = card->ColWidths(0) + (fm.horizontalAdvance(sql.left(index)) +
                                        fm.horizontalAdvance(sql.left(index + 1))) / 2;
    QString text;
    card->GetCellHint(text, x, (r.Top + r.Bottom) / 2);
    return text;
  };
  EXPECT_EQ(hint("INSERTSQL", 16), "Поле 12");
  // Index 15 is the "1" of the same ":12", so the answer comes without a new question.
  EXPECT_EQ(hint("INSERTSQL", 15), "Поле 12") << "the same tag: from the cache";
  EXPECT_EQ(hint("INSERTSQL", 5), "") << "no tag under the mouse";
  EXPECT_EQ(hint("MODIFYSQL", 16), "Поле 12");
  // There are exactly two questions, one per statement field, for the same tag 12 at position 2.
  EXPECT_EQ(asked, (QStringList{"INSERTSQL справочник_товары 12 2",
                                "MODIFYSQL справочник_товары 12 2"}))
      << "another statement asks again";
  // Cancel drops the edited statements, so the demo list keeps its stored ones.
  list->Cancel();
  // Another list's card keeps the hints of its fields' descriptions.
  Open(QStringLiteral("справочник_товары"));
  auto* goods = dbgridtest::GridOver<TOrvDBRecGrid>(owner.get(), source);
  QString text;
  // On a card over another list the hint comes from the field descriptions; the hook is not asked
  // and the log stays at two.
  goods->GetCellHint(text, goods->ColWidths(0) + 5, goods->CellRect(1, 1).Top + 2);
  EXPECT_EQ(asked.size(), 2);
  orvdbgrid::SetListParamHint(nullptr);
}

// The tip a user sees while moving the mouse along a statement: each tag's own meaning, also
// from one tag to the next inside the same cell, and none between the tags.
TEST_F(RecordGridHints, TheTipFollowsTheMouseFromTagToTag) {
  // The form is shown so that real mouse moves reach the viewport and set its tool tip.
  Open(QStringLiteral("фп_списки"));
  TForm form(nullptr);
  auto* card = dbgridtest::GridOver<TOrvDBRecGrid>(&form, source);
  card->SetParent(&form);
  card->SetBounds(0, 0, 600, 400);
  card->SetFirstColWidth(120);
  form.SetBounds(0, 0, 640, 440);
  form.Show();
  ASSERT_TRUE(list->Locate("ROOTID", Variant(QStringLiteral("справочник_товары")), {}));
  const QString sql = QStringLiteral("EXEC sp_x :1, :12");
  list->Edit();
  list->FieldByName("INSERTSQL")->SetAsString(sql);
  int asked = 0;
  orvdbgrid::SetListParamHint([&](TField*, const QString&, int tag, int) {
    ++asked;
    return QStringLiteral("Поле %1").arg(tag);
  });
  auto* area = static_cast<QAbstractScrollArea*>(card->Widget());
  const QFontMetrics fm(card->Format()->Font()->ToQFont());
  int row = -1;
  for (int i = 0; i < card->Columns()->Count(); ++i)
    if (card->Column(i)->FieldName() == "INSERTSQL") row = card->VectorToGrid(i);
  const TRect r = card->CellRect(1, row);
  // The middle of the character at the index of the statement.
  const auto over = [&](int index) {
    const QPoint p(card->ColWidths(0) + (fm.horizontalAdvance(sql.left(index)) +
                                         fm.horizontalAdvance(sql.left(index + 1))) / 2,
                   (r.Top + r.Bottom) / 2);
    QTest::mouseMove(area->viewport(), p);
    return area->toolTip();
  };
  // The mouse starts over the caption column, so the first move onto the statement is a move into
  // the cell.
  QTest::mouseMove(area->viewport(), QPoint(5, 5));
  EXPECT_EQ(over(16), "Поле 12");
  EXPECT_EQ(over(11), "Поле 1");
  EXPECT_EQ(over(3), "") << "no tag under the mouse";
  EXPECT_EQ(over(15), "Поле 12");
  EXPECT_EQ(over(16), "Поле 12");
  // Trace: 16 asks for tag 12, 11 asks for tag 1, and 3 finds no tag. Then 15 asks for 12 again,
  // since the tag changed. The last move, to 16, stays on tag 12 and asks nothing: three questions
  // in all.
  EXPECT_EQ(asked, 3) << "moves over the same tag ask once";
  list->Cancel();
  orvdbgrid::SetListParamHint(nullptr);
}

// The card's own answer, as the client's start-up installs it: the field-by-tag list of the
// installation names the field of the tag and the procedure's parameter at that place.
TEST_F(RecordGridHints, TheInstalledHintNamesTheFieldAndTheParameterOfATag) {
  orvdbgrid::RegisterGridClasses();
  Open(QStringLiteral("фп_списки"));
  auto* card = dbgridtest::GridOver<TOrvDBRecGrid>(owner.get(), source);
  card->SetFirstColWidth(120);
  ASSERT_TRUE(list->Locate("ROOTID", Variant(QStringLiteral("справочник_товары")), {}));
  const QString sql = QStringLiteral("EXEC sp_goods_u :-1, :2");
  list->Edit();
  list->FieldByName("MODIFYSQL")->SetAsString(sql);
  const QFontMetrics fm(card->Format()->Font()->ToQFont());
  const auto hint = [&](int index) {
    int row = -1;
    for (int i = 0; i < card->Columns()->Count(); ++i)
      if (card->Column(i)->FieldName() == "MODIFYSQL") row = card->VectorToGrid(i);
    const TRect r = card->CellRect(1, row);
    const int x = card->ColWidths(0) + (fm.horizontalAdvance(sql.left(index)) +
                                        fm.horizontalAdvance(sql.left(index + 1))) / 2;
    QString text;
    card->GetCellHint(text, x, (r.Top + r.Bottom) / 2);
    return text;
  };
  // In "EXEC sp_goods_u :-1, :2", index 22 is the "2" of ":2" and index 18 is the "1" of ":-1".
  EXPECT_EQ(hint(22), S(":2   NAME, параметр № 2 - NAME"));
  EXPECT_EQ(hint(18), S(":-1   ID, параметр № -1 - OLD_ID"));
  list->Cancel();
}

}  // namespace

namespace {

// Counts the OnEnter calls it is bound to.
struct TEnters : TObject {
  int Count = 0;
  void Notify(TObject*) { ++Count; }
};

// A grid that has the focus runs its OnEnter again after its columns are rebuilt (a form's
// handler that looks at the columns sees the new ones); a grid without the focus does not.
template <class G>
void CheckEnterAfterRebuild() {
  // The same check runs for the flat grid and the record grid, each on a form of its own with one
  // record.
  TForm form(nullptr);
  auto* ds = new TMemDataSet(&form);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->CreateDataSet();
  ds->AppendRecord({Variant(1), Variant(QStringLiteral("Первая"))});
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  G* grid = dbgridtest::GridOver<G>(&form, source);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 400, 200);
  form.SetBounds(0, 0, 440, 260);
  TEnters enters;
  grid->OnEnter.template Bind<&TEnters::Notify>(&enters);
  // Toggling dgColLines changes the options and rebuilds the columns; processing events afterwards
  // lets an enter that waits in the queue run before the count is read.
  auto rebuild = [&] {
    const TOrvDBGridOptions lines{dgColLines};
    grid->SetOptions(grid->Options().Contains(dgColLines) ? grid->Options() - lines
                                                          : grid->Options() + lines);
    QApplication::processEvents();
  };
  rebuild();
  EXPECT_EQ(enters.Count, 0) << "no focus, no enter";
  form.Show();
  QWidget* widget = grid->Widget();
  // The window is activated and the grid focused so that Focused() holds. The count is reset after
  // that, since the focusing itself may run OnEnter.
  QApplication::setActiveWindow(widget->window());
  widget->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(grid->Focused());
  enters.Count = 0;
  rebuild();
  EXPECT_EQ(enters.Count, 1) << "the options changed the columns";
}

TEST(GridEnter, AFocusedGridEntersAgainAfterItsColumnsAreRebuilt) {
  {
    SCOPED_TRACE("flat grid");
    CheckEnterAfterRebuild<TFDBGrid>();
  }
  {
    SCOPED_TRACE("record grid");
    CheckEnterAfterRebuild<TOrvDBRecGrid>();
  }
}

}  // namespace
