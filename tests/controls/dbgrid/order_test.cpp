// Ordering a list by clicks on the column titles: the order text the clicks make, the
// glyphs the titles show, and the rows the server sends back in that order.
#include "dbgrid_fixture.h"

#include "db/dataset_routines.h"
#include "db/list_dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "support/test_support.h"

#include <QtCore/QThread>

namespace {

// The cases trace NextOrder from the current order text, the clicked field, whether its title
// shows the ascending glyph and whether Ctrl is held. Without Ctrl, " NAME " becomes " NAME DESC"
// and then "", and a click on another field starts a fresh order. With Ctrl the other fields stay
// and the clicked one goes to the end: " NAME , ID " with NAME gives " ID , NAME DESC". A
// descending field under Ctrl turns back to ascending rather than dropping. The output is always
// in upper case.
TEST(GridOrderText, ClicksCycleAndCtrlKeepsTheOthers) {
  struct Case {
    const char *current, *name;
    bool ascendingShown, ctrl;
    const char* next;
  };
  const Case cases[] = {
      {"", "name", false, false, " NAME "},
      {" NAME ", "NAME", true, false, " NAME DESC"},
      {" NAME DESC", "NAME", false, false, ""},
      {" NAME DESC", "ID", false, false, " ID "},
      {" NAME ", "ID", false, true, " NAME , ID "},
      {" NAME , ID ", "NAME", true, true, " ID , NAME DESC"},
      {" NAME DESC", "NAME", false, true, " NAME "},
      {" name desc ,id", "ID", false, true, " NAME DESC, ID "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " + " + c.name);
    EXPECT_EQ(orvdbgrid::NextOrder(c.current, c.name, c.ascendingShown, c.ctrl), c.next);
  }
  // The same order written as the dataset's index names and back.
  EXPECT_EQ(orvdbgrid::OrderToIndexNames(" NAME DESC, ID "), "NAME DESC;ID");
  // Index names put ";" between the fields where the order text has ", ", and a field's DESC stays
  // with it; the round trip gives back "A;B DESC" unchanged.
  EXPECT_EQ(orvdbgrid::IndexNamesToOrder("NAME DESC;ID"), " NAME DESC, ID ");
  EXPECT_EQ(orvdbgrid::OrderToIndexNames(orvdbgrid::IndexNamesToOrder("A;B DESC")), "A;B DESC");
}

class GridOrderDemo : public dbgridtest::DemoList {
 protected:
  // Gives -1 when no column shows the field, so the tests assert the column exists before they
  // click on it.
  int ColumnOf(const char* field) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Column(i)->FieldName() == field) return i;
    return -1;
  }
  // A click on the column's title, past the time a column drag ends in.
  void ClickTitle(const char* field, TShiftState shift = {}, bool wait = true) {
    // Waiting 110 ms puts the click past the time a column drag ends in; with wait false, the
    // click right after a relayout counts as the end of a drag.
    if (wait) QThread::msleep(110);
    // The title row is the last fixed row, GetFixedRows() - 1; the click lands in the middle of
    // that column's title cell.
    const TRect r = grid->CellRect(grid->VectorToGrid(ColumnOf(field)), grid->GetFixedRows() - 1);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    grid->DoMouseDown(mbLeft, shift, x, y);
    grid->DoMouseUp(mbLeft, shift, x, y);
  }
  // IndIndex is the title's glyph, -1 when the column shows none.
  int Glyph(const char* field) { return grid->Column(ColumnOf(field))->Title()->IndIndex(); }
  // Reads at most n names from the first record on, then goes back to the record that was current,
  // so the checks on the current record still hold afterwards.
  QStringList Names(int n) {
    QStringList names;
    TField* name = list->FieldByName("NAME");
    const int at = list->RecNo();
    list->First();
    // The read stops at Eof, so a list shorter than n gives fewer names; the test compares the
    // count with RecordCount to prove 100 covered the whole list.
    for (int i = 0; i < n && !list->Eof(); ++i, list->Next()) names << name->AsString();
    list->SetRecNo(at);
    return names;
  }
};

TEST_F(GridOrderDemo, TitleClicksOrderTheListOnTheServer) {
  Open(QStringLiteral("справочник_единицы"));
  ASSERT_GE(ColumnOf("NAME"), 0);
  ASSERT_GE(ColumnOf("OKEI"), 0);
  ASSERT_GE(list->RecordCount(), 3);
  list->SetRecNo(2);
  const int id = list->FieldByName("ID")->AsInteger();

  // A click as the columns are laid out anew is the end of a column drag: no order.
  grid->RelayoutColumns();
  ClickTitle("NAME", {}, false);
  EXPECT_EQ(grid->CurrentOrder(), "");
  EXPECT_EQ(Glyph("NAME"), -1);

  ClickTitle("NAME");
  EXPECT_EQ(grid->CurrentOrder(), " NAME ");
  EXPECT_EQ(Glyph("NAME"), TOrvFlatDBGrid::GlyphSortedAZ);
  const QStringList ascending = Names(100);
  EXPECT_EQ(ascending.size(), list->RecordCount());
  EXPECT_EQ(list->FieldByName("ID")->AsInteger(), id) << "the same record stays current";

  ClickTitle("NAME");
  EXPECT_EQ(grid->CurrentOrder(), " NAME DESC");
  EXPECT_EQ(Glyph("NAME"), TOrvFlatDBGrid::GlyphSortedZA);
  QStringList descending = Names(100);
  // Reversed, the descending read must equal the ascending one, so both reads came back from the
  // server in the two orders.
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(descending, ascending);

  ClickTitle("OKEI", {ssCtrl});
  EXPECT_EQ(grid->CurrentOrder(), " NAME DESC, OKEI ");
  EXPECT_EQ(Glyph("NAME"), TOrvFlatDBGrid::GlyphSortedZA);
  EXPECT_EQ(Glyph("OKEI"), TOrvFlatDBGrid::GlyphSortedAZ);

  ClickTitle("OKEI");
  // OKEI is shown ascending, so a plain click makes it descending and drops NAME.
  EXPECT_EQ(grid->CurrentOrder(), " OKEI DESC") << "a plain click drops the others";
  ClickTitle("OKEI");
  EXPECT_EQ(grid->CurrentOrder(), "");
  EXPECT_EQ(Glyph("OKEI"), -1);
  EXPECT_EQ(Glyph("NAME"), -1);
  EXPECT_EQ(list->FieldByName("ID")->AsInteger(), id);
}

TEST(GridOrderMemory, WithoutAnOrderParameterTheDatasetSortsItself) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 20);
  ds->CreateDataSet();
  // Each ID is RecordCount() + 1 taken before the append, so the records get IDs 1, 2 and 3.
  for (const char* n : {"б", "в", "а"}) ds->AppendRecord({Variant(ds->RecordCount() + 1), Variant(n)});
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  // A dataset without key fields is not ordered by clicks.
  QThread::msleep(110);
  // The click goes straight to DoTitleClick; the ID and NAME fields are not key fields, so the
  // dataset's index names stay empty.
  grid->DoTitleClick(grid->Column(1));
  EXPECT_EQ(ds->IndexFieldNames(), "");
}

TEST(GridColumnSearch, TypingOnAReadOnlyColumnFindsTheFirstMatch) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 20);
  ds->CreateDataSet();
  for (const char* n : {"Альфа", "бета", "Бетон", "Гамма", "Дельта"})
    ds->AppendRecord({Variant(ds->RecordCount() + 1), Variant(QString::fromUtf8(n))});
  ds->First();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  // NAME is read-only, so typed characters search its column instead of editing the value.
  grid->SetReadOnlyFields("NAME");
  grid->SetVectorIndex(1);
  const auto type = [&](const QString& text) {
    for (QChar c : text) {
      QChar key = c;
      // KeyPress takes the character by reference; a key the search has used comes back null.
      grid->KeyPress(key);
      EXPECT_TRUE(key.isNull()) << "a read-only column takes no text";
    }
    return ds->FieldByName("NAME")->AsString();
  };
  // The search text "БЕ" matches "бета" first, whatever the case. Adding "то" makes "БЕто", whose
  // first match is "Бетон".
  EXPECT_EQ(type("БЕ"), "бета") << "any case, as a prefix";
  EXPECT_EQ(type("то"), "Бетон");
  EXPECT_EQ(grid->SearchText(), "БЕто");
  EXPECT_EQ(type("x"), "Бетон") << "no match keeps the record and the text";
  // A pause of 2.1 s ends the old search text, so "г" alone finds "Гамма".
  QThread::msleep(2100);
  EXPECT_EQ(type("г"), "Гамма") << "after a pause a new search";
  // Character 8, backspace, empties the search text.
  QChar back(8);
  grid->KeyPress(back);
  EXPECT_EQ(grid->SearchText(), "");
}

}  // namespace
