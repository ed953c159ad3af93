// The dataset model on an in-memory table: sequences, navigation, bookmarks, searching,
// filters, order, data events and links.
#include "recording.h"

#include "platform/data/fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// ID, NAME, AMOUNT, D with four records.
void Fill(TMemDataSet& ds) {
  // Record 3 has a Null AMOUNT and record 4 a Null D; the names mix Cyrillic, ё and lower-case
  // Latin, which the searching, filter and order tests rely on.
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("NAME", ftString, 20);
  ds.FieldDefs().Add("AMOUNT", ftFloat);
  ds.FieldDefs().Add("D", ftDate);
  ds.CreateDataSet();
  ds.AppendRecord({1, "Иван", 10.5, Variant::FromDate(EncodeDate(2024, 1, 1))});
  ds.AppendRecord({2, "ёжик", 20, Variant::FromDate(EncodeDate(2024, 2, 14))});
  ds.AppendRecord({3, "Пётр", Variant::Null(), Variant::FromDate(EncodeDate(2024, 3, 1))});
  ds.AppendRecord({4, "anna", 5, Variant::Null()});
  // Leaves the cursor on record 1, where the fixture's tests begin.
  ds.First();
}

QString Ids(TDataSet& ds) {
  // Walks the whole dataset, filtered or not, with controls disabled, then returns to the
  // bookmarked record; with the filter "ID > 2" it gives "3,4".
  QStringList ids;
  ds.DisableControls();
  const TBookmark b = ds.GetBookmark();
  for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName("ID")->AsString();
  // When the bookmark is empty or no longer valid, the cursor stays past the last record.
  if (!b.isEmpty() && ds.BookmarkValid(b)) ds.GotoBookmark(b);
  ds.EnableControls();
  return ids.join(',');
}

// Each test gets the four records of Fill on a recording dataset, whose log the tests clear before
// the step they check.
class MemDataSet : public ::testing::Test {
 protected:
  void SetUp() override { Fill(ds); }
  TRecordingDataSet ds;
};

TEST(MemDataSetSequence, OpenAndCloseCallTheStepsInOrder) {
  TRecordingDataSet ds;
  ds.FieldDefs().Add("ID", ftInteger);
  ds.Open();
  EXPECT_EQ(ds.log,
            QStringList({"BeforeOpen", "OpenCursor", "InternalOpen", "InternalInitFieldDefs",
                         "CreateFields", "AfterOpen", "AfterScroll"}));
  EXPECT_EQ(ds.State(), dsBrowse);
  // With no records, the dataset is at once Bof and Eof.
  EXPECT_TRUE(ds.IsEmpty() && ds.Bof() && ds.Eof());
  ds.log.clear();
  ds.Close();
  EXPECT_EQ(ds.log, QStringList({"BeforeClose", "AfterClose"}));
  EXPECT_EQ(ds.FieldCount(), 0);  // default fields go with the cursor
}

TEST_F(MemDataSet, InsertPostCancelDeleteSequences) {
  ds.log.clear();
  // On the last record, so the insert goes in before record 4.
  ds.Last();
  ds.log.clear();
  ds.Insert();
  EXPECT_EQ(ds.log, QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                 "AfterScroll"}));
  EXPECT_EQ(ds.RecNo(), 4);  // inserted before the current (last) record
  ds.FieldByName("ID")->SetAsInteger(9);
  ds.log.clear();
  ds.Post();
  EXPECT_EQ(ds.log, QStringList({"BeforePost", "InternalPost", "AfterPost"}));
  // The posted record 9 sits before record 4, in the order of insertion.
  EXPECT_EQ(Ids(ds), "1,2,3,9,4");

  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("changed");
  EXPECT_TRUE(ds.FieldByName("NAME")->OldValue().IsNull());  // record 9 was posted without a name
  ds.log.clear();
  // Cancel runs no internal step, unlike Post.
  ds.Cancel();
  EXPECT_EQ(ds.log, QStringList({"BeforeCancel", "AfterCancel"}));

  // Options 0 ask for an exact match.
  ds.Locate("ID", 2, 0);
  ds.log.clear();
  ds.Delete();
  EXPECT_EQ(ds.log, QStringList({"BeforeDelete", "BeforeScroll", "InternalDelete", "AfterDelete",
                                 "AfterScroll"}));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);  // the next record becomes current
  // Five records less the deleted one.
  EXPECT_EQ(ds.RecordCount(), 4);

  // Appending and cancelling leaves no record behind and returns to browse.
  ds.Append();
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(MemDataSet, EditKeepsOldValueUntilPostAndRejectsWritesOutsideEdit) {
  TField* name = ds.FieldByName("name");  // names are found without regard to case
  // In browse state a field write raises rather than starting an edit.
  EXPECT_THROW(name->SetAsString("x"), EDatabaseError);
  ds.Edit();
  name->SetAsString("Ivan");
  EXPECT_EQ(name->AsString(), "Ivan");
  // OldValue keeps the stored value until Post.
  EXPECT_EQ(name->OldValue().ToString(), "Иван");
  EXPECT_TRUE(ds.Modified());
  ds.Post();
  EXPECT_EQ(name->AsString(), "Ivan");
  EXPECT_FALSE(ds.Modified());
  EXPECT_THROW(ds.FieldByName("NOPE"), EDatabaseError);
  // The message text is checked word for word.
  try {
    ds.FieldByName("NOPE");
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field not found : NOPE");
  }
  // FindField answers a missing name with nullptr where FieldByName raises.
  EXPECT_EQ(ds.FindField("NOPE"), nullptr);
}

TEST_F(MemDataSet, InternalPostMayCloseAndReopen) {
  // Closes and reopens the dataset inside Post, then finds the record again by ID; Post must still
  // end in browse with AfterPost run, and the reopened data keeps the posted AMOUNT of 7.
  ds.afterInternalPost = [this] {
    const Variant id = ds.FieldByName("ID")->Value();
    ds.Close();
    ds.Open();
    ds.Locate("ID", id, 0);
  };
  ds.Locate("ID", 3, 0);
  ds.Edit();
  ds.FieldByName("AMOUNT")->SetAsFloat(7);
  ds.log.clear();
  ds.Post();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_TRUE(ds.log.contains("AfterPost"));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(ds.FieldByName("AMOUNT")->AsFloat(), 7);
}

TEST_F(MemDataSet, RequiredFieldsAndReadOnlyDataset) {
  // Posting with NAME left Null raises and keeps the dataset in dsInsert.
  ds.FieldByName("NAME")->SetRequired(true);
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(5);
  EXPECT_THROW(ds.Post(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsInsert);
  ds.Cancel();
  // A read-only dataset refuses Edit and stays browsing.
  ds.SetReadOnly(true);
  EXPECT_THROW(ds.Edit(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(MemDataSet, Navigation) {
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  // MoveBy returns the distance moved, not the distance asked.
  EXPECT_EQ(ds.MoveBy(2), 2);
  EXPECT_EQ(ds.RecNo(), 3);
  // From record 3, asking for 5 moves only 1, to the last record, and sets Eof.
  EXPECT_EQ(ds.MoveBy(5), 1);
  EXPECT_TRUE(ds.Eof());
  // Next at Eof stays on record 4.
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 4);
  ds.Prior();
  EXPECT_FALSE(ds.Eof());
  // From record 3, asking for -10 moves 2, to record 1, and sets Bof.
  EXPECT_EQ(ds.MoveBy(-10), -2);
  EXPECT_TRUE(ds.Bof());
  // SetRecNo counts from 1.
  ds.SetRecNo(3);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(MemDataSet, BookmarksHaveATotalOrderAndDieWithTheirRecord) {
  ds.SetRecNo(2);
  const TBookmark b2 = ds.GetBookmark();
  ds.Last();
  const TBookmark b4 = ds.GetBookmark();
  // The sign of CompareBookmarks follows the records' positions: record 2 before record 4.
  EXPECT_LT(ds.CompareBookmarks(b2, b4), 0);
  EXPECT_GT(ds.CompareBookmarks(b4, b2), 0);
  EXPECT_EQ(ds.CompareBookmarks(b2, b2), 0);
  ds.GotoBookmark(b2);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
  ds.SetIndexFieldNames("NAME");  // bookmarks survive a new order
  ds.GotoBookmark(b4);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
  // Deleting record 4 kills its bookmark, so GotoBookmark on it raises, while record 2's stays
  // valid.
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(b4));
  EXPECT_THROW(ds.GotoBookmark(b4), EDatabaseError);
  EXPECT_TRUE(ds.BookmarkValid(b2));
}

TEST_F(MemDataSet, LocateAndLookup) {
  struct Case {
    const char* fields;
    Variant key;
    TLocateOptions options;
    int id;  // 0: not found
  };
  // ИВАН finds Иван only with loCaseInsensitive; ЁЖ finds ёжик with case folding of Ё and a
  // partial key; the string "3" finds integer ID 3; a Null key finds the Null AMOUNT of record 3;
  // a two-field key takes a variant array in field order and compares each part, letter case
  // included.
  const Case cases[] = {
      {"NAME", "ИВАН", loCaseInsensitive, 1},
      {"NAME", "ИВАН", 0, 0},
      {"NAME", "ЁЖ", loCaseInsensitive | loPartialKey, 2},
      {"NAME", "Пёт", loPartialKey, 3},
      {"NAME", "Пёт", 0, 0},
      {"ID", "3", 0, 3},
      {"AMOUNT", Variant::Null(), 0, 3},
      {"ID;NAME", VarArrayOf({4, "anna"}), 0, 4},
      {"ID;NAME", VarArrayOf({4, "Anna"}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Each case starts from record 1, so a miss shows as the cursor staying there.
    ds.First();
    EXPECT_EQ(ds.Locate(c.fields, c.key, c.options), c.id != 0);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), c.id ? c.id : 1);  // a miss does not move
  }
  ds.First();
  // Lookup returns Null for a missing key and a variant array when several result fields are
  // named.
  EXPECT_EQ(ds.Lookup("ID", 2, "NAME").ToString(), "ёжик");
  EXPECT_TRUE(ds.Lookup("ID", 99, "NAME").IsNull());
  const Variant two = ds.Lookup("ID", 3, "NAME;AMOUNT");
  ASSERT_TRUE(two.IsArray());
  EXPECT_EQ(two.ArrayGet(0).ToString(), "Пётр");
  EXPECT_TRUE(two.ArrayGet(1).IsNull());
  // Lookup leaves the cursor where it was.
  EXPECT_EQ(ds.RecNo(), 1);
  // Field lists split on ';' and allow spaces around the names.
  const Variant values = ds.FieldValues("ID; NAME");
  EXPECT_EQ(values.ArrayGet(1).ToString(), "Иван");
}

TEST_F(MemDataSet, LocalFilter) {
  struct Case {
    const char* filter;
    const char* ids;
  };
  // Date literals are quoted strings and the Null D of record 4 drops out of the comparison; LIKE
  // takes _ and %, while '=' or LIKE with * in the literal also match as a pattern; ILIKE folds
  // case, Ё included; field names ignore case, and 10.5 * 2 = 21 keeps only record 1.
  const Case cases[] = {
      {"ID > 2", "3,4"},
      {"D >= '2024-02-14'", "2,3"},
      {"AMOUNT IS NULL OR ID = 1", "1,3"},
      {"NOT (AMOUNT > 6)", "4"},  // Null is unknown: record 3 stays out
      {"NAME LIKE '_ва%' OR NAME LIKE 'a%a'", "1,4"},
      {"NAME = 'Пё*'", "3"},
      // The search grid's filter for a dataset without a FILTER parameter: * for %, and
      // ILIKE (PostgreSQL's) ignoring letter case.
      {"NAME LIKE 'Пё*'", "3"},
      {"NAME ILIKE 'ив*'", "1"},
      {"NAME ILIKE '*Ё*'", "2,3"},
      {"NAME NOT ILIKE 'A*'", "1,2,3"},
      {"(ID = 1 OR ID = 2) AND AMOUNT < 15", "1"},
      {"ID IN (2, 4)", "2,4"},
      {"D IS NOT NULL AND amount * 2 = 21", "1"},
  };
  // The filter stays on; each SetFilter replaces the expression, and Ids reads the records it lets
  // through.
  ds.SetFiltered(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    ds.SetFilter(c.filter);
    EXPECT_EQ(Ids(ds).toStdString(), c.ids);
  }
  // foCaseInsensitive makes '=' ignore case, so ANNA matches anna.
  ds.SetFilterOptions(foCaseInsensitive);
  ds.SetFilter("NAME = 'ANNA'");
  EXPECT_EQ(Ids(ds), "4");
  // A syntax error or an unknown field raises from SetFilter itself.
  EXPECT_THROW(ds.SetFilter("ID >"), EDatabaseError);
  EXPECT_THROW(ds.SetFilter("NOPE = 1"), EDatabaseError);
  // Turning the filter off shows all four records again.
  ds.SetFiltered(false);
  EXPECT_EQ(Ids(ds), "1,2,3,4");
}

TEST_F(MemDataSet, FilterFunctions) {
  struct Case {
    const char* filter;
    const char* ids;
  };
  // Worked rows: SUBSTRING('Иван', 2, 2) is 'ва'; SUBSTRING('anna' FROM 3) is 'na'; TRIM strips
  // the spaces around ' anna '; stripping 'a' from both ends of 'anna' leaves 'nn'; the dates hold
  // no time part, so HOUR, MINUTE and SECOND are 0 and TIME is not above 0; YEAR of '2024-05-06'
  // equals ID + 2020 only for ID 4; GETDATE is accepted with or without parentheses, in any letter
  // case.
  const Case cases[] = {
      {"UPPER(NAME) = 'ИВАН'", "1"},
      {"lower(NAME) LIKE 'п%'", "3"},
      {"SUBSTRING(NAME, 2, 2) = 'ва'", "1"},
      {"SUBSTRING(NAME FROM 3) = 'na'", "4"},
      {"SUBSTRING(NAME, 0, 2) = 'a'", "4"},  // a start before 1 still uses up the length
      {"SUBSTRING(NAME, 9) = ''", "1,2,3,4"},
      {"TRIM('  ' || NAME || ' ') = 'anna'", "4"},
      {"TRIMRIGHT(TRIMLEFT(NAME, 'a'), 'a') = 'nn'", "4"},
      {"YEAR(D) = 2024 AND MONTH(D) = 2 AND DAY(D) = 14", "2"},
      {"MONTH(D) >= 2", "2,3"},  // Null in, Null out
      {"HOUR(D) = 0 AND MINUTE(D) = 0 AND SECOND(D) = 0", "1,2,3"},
      {"DATE(D) = '2024-03-01' OR TIME(D) > 0", "3"},
      {"D < GETDATE() AND D < GetDate", "1,2,3"},
      {"YEAR('2024-05-06') = ID + 2020", "4"},
  };
  ds.SetFiltered(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    ds.SetFilter(c.filter);
    EXPECT_EQ(Ids(ds).toStdString(), c.ids);
  }
  // Messages give the 1-based position where the fault starts when known: LOWER begins at
  // character 12 of "ID = 1 AND LOWER() = ''". Here the ids member holds the text the message must
  // contain.
  const Case errors[] = {
      {"FOO(ID) = 1", "position 1: unknown function \"FOO\""},
      {"ID = 1 AND LOWER() = ''", "position 12: function LOWER takes 1 argument(s), not 0"},
      {"UPPER(NAME, 1) = 'A'", "function UPPER takes 1 argument(s), not 2"},
      {"SUBSTRING(NAME) = ''", "function SUBSTRING takes 2 to 3 argument(s), not 1"},
      {"UPPER(NAME = 'A'", "\")\" expected"},
  };
  for (const Case& c : errors) {
    SCOPED_TRACE(c.filter);
    try {
      ds.SetFilter(c.filter);
      // Reached only when SetFilter accepted an expression that should raise.
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.ids))) << e.what();
    }
  }
}

TEST_F(MemDataSet, IndexFieldNamesOrderKeepsCurrentRecord) {
  ds.Locate("ID", 2, 0);
  // AMOUNT descending gives 20 (ID 2), 10.5 (ID 1), 5 (ID 4), then the Null AMOUNT of ID 3, with
  // ID breaking ties; the current record stays ID 2.
  ds.SetIndexFieldNames("AMOUNT DESC; ID");
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(Ids(ds), "2,1,4,3");
  ds.SetIndexFieldNames("NAME");
  EXPECT_EQ(Ids(ds), "4,2,1,3");  // Latin before Cyrillic, Ё among the Е
}

TEST_F(MemDataSet, SetKeyAndGotoKeySearchTheIndexFields) {
  // A second Иван with AMOUNT 7 makes NAME alone a key that fits two records.
  ds.AppendRecord({5, "Иван", 7, Variant::Null()});
  // The order is anna, ёжик, Иван (10.5, ID 1), Иван (7, ID 5), Пётр; Last puts the cursor on
  // Пётр.
  ds.SetIndexFieldNames("NAME;AMOUNT DESC");
  ds.Last();
  ds.SetKey();
  EXPECT_EQ(ds.State(), dsSetKey);
  EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());  // the buffer, not the record
  ds.FieldByName("NAME")->SetAsString("Иван");
  EXPECT_THROW(ds.FieldByName("ID")->SetAsInteger(9), EDatabaseError);  // not an index field
  EXPECT_TRUE(ds.FieldByName("NAME")->CanModify());
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);  // first of the two, AMOUNT descending

  ds.EditKey();  // keeps the name
  // NAME Иван with AMOUNT 7 now picks ID 5.
  ds.FieldByName("AMOUNT")->SetAsFloat(7);
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);

  const TBookmark here = ds.GetBookmark();
  EXPECT_FALSE(ds.FindKey({"Nobody"}));
  EXPECT_EQ(ds.CompareBookmarks(ds.GetBookmark(), here), 0);  // a miss stays put
  ds.FindNearest({"Н"});  // between "ёжик"/"Иван" and "Пётр"
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  ds.FindNearest({"яблоко"});
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);  // past the end: the last record

  ds.SetKey();
  ds.FieldByName("NAME")->SetAsString("anna");
  ds.Post();  // ends the key state, keeping the key
  EXPECT_EQ(ds.State(), dsBrowse);
  // EditKey shows the key from the last SetKey, 'anna'; Cancel leaves the key state and the field
  // shows the current record again, Пётр, since no search ran.
  ds.EditKey();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "anna");
  ds.Cancel();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Пётр");
  // Three values for a two-field index raise, and the dataset stays browsing.
  EXPECT_THROW(ds.FindKey({"a", 1, 2}), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  // With no index fields FindKey has nothing to search and raises.
  ds.SetIndexFieldNames("");
  EXPECT_THROW(ds.FindKey({}), EDatabaseError);
}

class EventSink : public TObject {
 public:
  int calcCalls = 0;
  // OnCalcFields handler: DOUBLE is AMOUNT times two, and this is the one place the test writes
  // it.
  void Calc(TDataSet* ds) {
    ++calcCalls;
    ds->FieldByName("DOUBLE")->SetAsFloat(ds->FieldByName("AMOUNT")->AsFloat() * 2);
  }
};

// Codes 1 and 2 with their titles, the lookup data of the tests below.
void FillNames(TMemDataSet& names) {
  names.FieldDefs().Add("CODE", ftInteger);
  names.FieldDefs().Add("TITLE", ftString, 10);
  names.CreateDataSet();
  names.AppendRecord({1, "one"});
  names.AppendRecord({2, "two"});
}

// A lookup field TITLE on ds: its ID found as CODE in names.
TStringField* AddTitleLookup(TMemDataSet& ds, TDataSet& names) {
  // Record ID 2 maps to 'two'; an ID with no matching CODE gives Null. Both callers attach the
  // field with SetDataSet before CreateDataSet.
  auto* look = new TStringField(&ds);
  look->SetFieldName("TITLE");
  look->SetFieldKind(fkLookup);
  look->SetLookupDataSet(&names);
  look->SetKeyFields("ID");
  look->SetLookupKeyFields("CODE");
  look->SetLookupResultField("TITLE");
  return look;
}

TEST(MemDataSetFields, CalculatedAndLookupFields) {
  TMemDataSet names(nullptr);
  FillNames(names);

  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("AMOUNT", ftFloat);
  // Fields for ID and AMOUNT are made from the defs by hand, so the calculated and lookup fields
  // sit beside them.
  for (int i = 0; i < ds.FieldDefs().Count(); ++i) ds.FieldDefs().Items(i)->CreateField(&ds);
  auto* calc = new TFloatField(&ds);
  calc->SetFieldName("DOUBLE");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(&ds);
  auto* look = AddTitleLookup(ds, names);
  look->SetDataSet(&ds);
  EventSink sink;
  ds.OnCalcFields.Bind<&EventSink::Calc>(&sink);
  ds.CreateDataSet();
  ds.AppendRecord({2, 1.5});
  ds.AppendRecord({3, 4.0});
  ds.First();
  // Record ID 2 with AMOUNT 1.5 gives DOUBLE 3.0 and TITLE 'two'; record ID 3 has no CODE 3, so
  // its TITLE is Null.
  EXPECT_EQ(ds.FieldByName("DOUBLE")->AsFloat(), 3.0);
  EXPECT_EQ(ds.FieldByName("TITLE")->AsString(), "two");
  ds.Next();
  EXPECT_EQ(ds.FieldByName("DOUBLE")->AsFloat(), 8.0);
  EXPECT_TRUE(ds.FieldByName("TITLE")->IsNull());
  EXPECT_THROW(calc->SetAsFloat(1), EDatabaseError);  // only OnCalcFields writes it
  ds.Edit();
  ds.FieldByName("ID")->SetAsInteger(1);
  EXPECT_EQ(ds.FieldByName("TITLE")->AsString(), "one");  // recalculated on the change
  ds.Post();
  // Lookup can return a calculated field: after the edit, ID 1 is the record with AMOUNT 4.0.
  EXPECT_EQ(ds.Lookup("ID", 1, "DOUBLE").ToDouble(), 8.0);
}

// A lookup dataset that counts the questions it is asked.
class TCountingLookup : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;
  int calls = 0;
  // Counts every question the lookup field asks before answering as the base dataset does.
  Variant Lookup(const QString& keyFields, const Variant& keyValues,
                 const QString& resultFields) override {
    ++calls;
    return TMemDataSet::Lookup(keyFields, keyValues, resultFields);
  }
};

TEST(MemDataSetFields, LookupCacheKeepsResultsUntilTheLookupDataChanges) {
  TCountingLookup names(nullptr);
  FillNames(names);

  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Items(0)->CreateField(&ds);
  auto* look = AddTitleLookup(ds, names);
  look->SetLookupCache(true);
  look->SetDataSet(&ds);
  ds.CreateDataSet();
  // Five rows with two distinct keys.
  for (int id : {1, 2, 1, 1, 2}) ds.AppendRecord({id});

  auto titles = [&] {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << look->AsString();
    return out.join(',');
  };
  // Reset after filling, so only the questions asked while reading titles count.
  names.calls = 0;
  EXPECT_EQ(titles(), "one,two,one,one,two");
  EXPECT_EQ(names.calls, 2);  // one question per key
  // The second pass is answered from the cache.
  EXPECT_EQ(titles(), "one,two,one,one,two");
  EXPECT_EQ(names.calls, 2);

  names.First();
  names.Edit();
  names.FieldByName("TITLE")->SetAsString("uno");
  names.Post();  // the lookup data changed: the cache starts again
  EXPECT_EQ(titles(), "uno,two,uno,uno,two");
  // Two more questions: one per key once the cache has started again.
  EXPECT_EQ(names.calls, 4);

  // RefreshLookupList drops the cache by hand, costing two questions again.
  look->RefreshLookupList();
  EXPECT_EQ(titles(), "uno,two,uno,uno,two");
  EXPECT_EQ(names.calls, 6);

  look->SetLookupCache(false);
  names.calls = 0;
  // Without the cache every row asks once: five questions.
  titles();
  EXPECT_EQ(names.calls, 5);
}

TEST_F(MemDataSet, LinksHearEventsWithTheirNumbers) {
  TDataSource src(nullptr);
  TRecordingLink link;
  link.SetDataSource(&src);
  src.SetDataSet(&ds);
  // Attaching the source to an open dataset tells the link it is active.
  EXPECT_EQ(link.log, QStringList({"Active=1"}));
  link.log.clear();
  ds.Next();
  EXPECT_EQ(link.events, QList<int>({deCheckBrowseMode, deDataSetScroll}));
  EXPECT_EQ(link.log, QStringList({"Scrolled(1)"}));  // a one-record window moves with the cursor
  link.events.clear();
  link.log.clear();
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("z");
  ds.Post();
  // Edit brings a state change and a record change with no field; the write to NAME a field
  // change, logged as RecordChanged(NAME); Post an update-record and a check-browse-mode, then the
  // state change back and one dataset change.
  EXPECT_EQ(link.events, QList<int>({deUpdateState, deRecordChange, deFieldChange, deUpdateRecord,
                                     deCheckBrowseMode, deUpdateState, deDataSetChange}));
  EXPECT_EQ(link.log.join(' ').toStdString(),
            "Editing=1 RecordChanged(nil) RecordChanged(NAME) Editing=0 DataSetChanged");
  link.events.clear();
  // A display property of a field is a layout change, not a data change.
  ds.FieldByName("NAME")->SetDisplayWidth(30);
  EXPECT_EQ(link.events, QList<int>({deLayoutChange}));
  link.events.clear();
  ds.Close();
  EXPECT_EQ(link.log.last(), "Active=0");
}

TEST_F(MemDataSet, DisabledControlsHearOneChangeWhenEnabled) {
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  TRecordingLink link;
  link.SetDataSource(&src);
  link.events.clear();
  // Disable calls nest: it takes two enables, and the moves in between reach the link as one
  // deDataSetChange once the count is back to zero.
  ds.DisableControls();
  ds.DisableControls();
  ds.Next();
  ds.Last();
  ds.EnableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  EXPECT_TRUE(link.events.isEmpty());
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_EQ(link.events, QList<int>({deDataSetChange}));
  link.events.clear();
  ds.DisableControls();
  ds.EnableControls();
  EXPECT_TRUE(link.events.isEmpty());  // nothing happened, nothing replayed
}

// A state passed while the controls were held (a row inserted, or one posted by a move) is
// told when they are enabled, before the change: the source's state-change handler and every
// link hear it, and the next insert is again a change they hear.
TEST_F(MemDataSet, AStateChangedWhileDisabledIsToldWhenEnabled) {
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  TRecordingLink link;
  link.SetDataSource(&src);
  // Stores the source's state at each OnStateChange, to show which state the handler reads when a
  // held change is told.
  struct TProbe : TObject {
    TDataSource* src = nullptr;
    // A vector: Qt 6.4 compares an empty QList with a null pointer through memcmp.
    std::vector<TDataSetState> heard;
    void Changed(TObject*) { heard.push_back(src->State()); }
  } probe;
  probe.src = &src;
  src.OnStateChange.Bind<&TProbe::Changed>(&probe);
  std::vector<TDataSetState>& heard = probe.heard;
  // The state told is the one the dataset ends in, once, however many it passed through; a span
  // ending in the state it began in tells nothing.
  struct Span {
    const char* name;
    std::function<void()> act;
    std::vector<TDataSetState> heard;
  } spans[] = {
      {"insert", [&] { ds.Insert(); }, {dsInsert}},
      {"post by a move", [&] { ds.Next(); }, {dsBrowse}},
      {"insert again", [&] { ds.Insert(); }, {dsInsert}},
      {"edited and given up", [&] { ds.Cancel(); ds.Edit(); ds.Cancel(); }, {dsBrowse}},
      {"no change", [&] { ds.Edit(); ds.Cancel(); }, {}},
  };
  for (const Span& span : spans) {
    SCOPED_TRACE(span.name);
    heard.clear();
    link.events.clear();
    ds.DisableControls();
    span.act();
    ds.EnableControls();
    EXPECT_EQ(heard, span.heard);
    if (!span.heard.empty()) {
      // The link hears the state change before the data change.
      EXPECT_EQ(link.events, QList<int>({deUpdateState, deDataSetChange}));
    }
    // The next event brings no belated state change.
    heard.clear();
    // Resync stands for any later event; it must bring no leftover state change.
    ds.Resync();
    EXPECT_TRUE(heard.empty());
  }
}

TEST_F(MemDataSet, BufferWindowFollowsTheCursor) {
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  TRecordingLink link;
  link.SetDataSource(&src);
  // A window of three records, with the cursor on its first row.
  link.SetBufferCount(3);
  EXPECT_EQ(link.RecordCount(), 3);
  EXPECT_EQ(link.ActiveRecord(), 0);
  link.log.clear();
  ds.Next();
  ds.Next();
  // Moves inside the window scroll by 0 and only shift ActiveRecord, here to 2.
  EXPECT_EQ(link.log, QStringList({"Scrolled(0)", "Scrolled(0)"}));
  EXPECT_EQ(link.ActiveRecord(), 2);
  // The third Next passes the window's end, so it scrolls by 1 and the window starts at record 2,
  // FirstRecord 1.
  ds.Next();
  EXPECT_EQ(link.log.last(), "Scrolled(1)");
  EXPECT_EQ(link.FirstRecord(), 1);
  // A grid reads each row of its window through ActiveRecord.
  QStringList names;
  // SetActiveRecord changes which buffer the fields read; restoring it leaves the fields on the
  // current record, anna.
  const int active = link.ActiveRecord();
  for (int i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    names << ds.FieldByName("NAME")->AsString();
  }
  link.SetActiveRecord(active);
  EXPECT_EQ(names, QStringList({"ёжик", "Пётр", "anna"}));
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "anna");
  // First scrolls the window back to begin at record 1.
  ds.First();
  EXPECT_EQ(link.FirstRecord(), 0);
}

TEST(MemDataSetMaster, MasterFieldsShowTheLinkedRecordsOnly) {
  TMemDataSet master(nullptr), detail(nullptr);
  master.FieldDefs().Add("ID", ftInteger);
  master.CreateDataSet();
  master.AppendRecord({1});
  master.AppendRecord({2});
  master.AppendRecord({3});
  detail.FieldDefs().Add("MASTER_ID", ftInteger);
  detail.FieldDefs().Add("N", ftInteger);
  detail.CreateDataSet();
  for (auto [m, n] : {std::pair{1, 10}, {2, 20}, {1, 11}, {2, 21}}) detail.AppendRecord({m, n});
  TDataSource src(nullptr);
  src.SetDataSet(&master);
  // The detail shows only rows whose MASTER_ID equals the master's current ID.
  detail.SetMasterFields("ID");
  detail.SetLinkedFields("MASTER_ID");
  detail.SetMasterSource(&src);
  master.First();
  EXPECT_EQ(detail.RecordCount(), 2);
  EXPECT_EQ(detail.FieldByName("N")->AsInteger(), 10);
  master.Next();
  EXPECT_EQ(detail.RecordCount(), 2);
  EXPECT_EQ(detail.FieldByName("N")->AsInteger(), 20);
  // Master 3 has no detail rows, so the detail is empty.
  master.Next();
  EXPECT_TRUE(detail.IsEmpty());
  // Detaching the master shows all four detail rows again.
  detail.SetMasterSource(nullptr);
  EXPECT_EQ(detail.RecordCount(), 4);
}

}  // namespace

namespace {

// Refuses to judge record 2 by raising.
class TRaisingFilterDataSet : public TMemDataSet {
 public:
  TRaisingFilterDataSet() : TMemDataSet(nullptr) {}
  // Bound as OnFilterRecord; raising on record 2 makes SetFiltered fail part way through the
  // records.
  void Judge(TDataSet*, bool& accept) {
    if (FieldByName("ID")->AsInteger() == 2) throw EDatabaseError(QStringLiteral("refused"));
    accept = true;
  }
};

}  // namespace

TEST(MemDataSetFilter, AHandlerThatRaisesLeavesTheDataSetBrowsing) {
  TRaisingFilterDataSet ds;
  Fill(ds);
  ds.OnFilterRecord.Bind<&TRaisingFilterDataSet::Judge>(&ds);
  // The error comes out of SetFiltered, and the dataset is still browsing afterwards.
  EXPECT_THROW(ds.SetFiltered(true), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  // With the handler gone, turning the filter off shows all four records.
  ds.OnFilterRecord.Clear();
  ds.SetFiltered(false);
  EXPECT_EQ(Ids(ds), "1,2,3,4");
}

namespace {

// Announces `left` rows past its own and gives `given` of them, one a read, then no more: a
// result whose reading on demand stops short of (or reaches) the count shown.
class TShortReadDataSet : public TMemDataSet {
 public:
  TShortReadDataSet(int left, int given) : TMemDataSet(nullptr), left_(left), given_(given) {}
  // Call after the records are in; RecordCount is then the held rows plus left_.
  void Announce() { SetUnreadRows(left_); }

 protected:
  // Each read gives one row, ID 100 plus the reads left, and lowers the announced count by one;
  // after given_ reads it returns nullptr, ending the reading.
  std::unique_ptr<Rowset> ReadRows(int) override {
    if (given_ == 0) return nullptr;
    --given_;
    --left_;
    SetUnreadRows(left_);
    // Takes the column layout of the rows already held, so the new row matches them.
    auto rows = std::make_unique<Rowset>(Rows()->Columns());
    const QByteArray id = QByteArray::number(100 + given_);
    const RowsetCell cell{id.constData(), id.size(), false};
    rows->Append(&cell);
    return rows;
  }

 private:
  int left_, given_;
};

TEST(MemDataSetShortRead, TheLinksHearOfACountTheReadingFellShortOf) {
  struct Case {
    int left, given, count;
    bool heard;
  };
  // 5 announced, 2 given: Last reads two rows and ends at 3 records, short of the 6 shown, so the
  // link hears RecordCountChanged. 2 of 2: the count 3 was right and nothing is heard. 3
  // announced, none given: the count falls back to 1.
  for (const Case c : {Case{5, 2, 3, true}, Case{2, 2, 3, false}, Case{3, 0, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.left << " announced, " << c.given << " given");
    TShortReadDataSet ds(c.left, c.given);
    ds.FieldDefs().Add("ID", ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({1});
    ds.First();
    ds.Announce();
    TDataSource source(nullptr);
    source.SetDataSet(&ds);
    TRecordingLink link;
    link.SetDataSource(&source);
    EXPECT_EQ(ds.RecordCount(), 1 + c.left);
    link.log.clear();
    ds.Last();
    EXPECT_EQ(ds.RecordCount(), c.count);
    EXPECT_EQ(ds.RecNo(), c.count);
    EXPECT_EQ(link.log.contains("RecordCountChanged"), c.heard) << link.log.join(",").toStdString();
    // Detaches the link while this round's source and dataset still exist.
    link.SetDataSource(nullptr);
  }
}

}  // namespace
