// Saved searches in the per-user store: save and load back as another client would, equal
// filters kept once, the cap of 100 subkeys, the fixed filter, damaged values, saves in one
// millisecond, and two processes saving at once.
#include "db/saved_searches.h"

#include "platform/rtl/regstore.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// This registry path holds one subkey per saved search: the store root plus KeyPath split at
// backslashes.
regstore::Path Key() {
  return regstore::Path{"HKEY_CURRENT_USER"} + TOrvSearchObjects::KeyPath().split('\\');
}

// SetSearchClock installs FixedClock, so every save in a test reads this one time and the subkey
// names can be predicted.
QDateTime gFixedTime;
QDateTime FixedClock() { return gFixedTime; }

class SavedSearches : public ::testing::Test {
 protected:
  // Each test writes to a registry file in the temporary folder instead of the program's own.
  void SetUp() override {
    qputenv("ORV_REGISTRY_FILE", QFile::encodeName(testsupport::TempFolder() + "/registry"));
  }
  // The test clock and the test registry are dropped, so later tests use the real clock and the
  // program registry.
  void TearDown() override {
    SetSearchClock(nullptr);
    testsupport::UseProgramRegistry();
  }
  // The list's searches as a client that starts now sees them.
  std::unique_ptr<TOrvSearchObjects> Open(const QString& listId = "docs") {
    // A fresh object with nothing loaded, so only what is in the store shows up.
    auto s = std::make_unique<TOrvSearchObjects>(nullptr, nullptr);
    s->SetListId(listId);
    s->LoadFromRegistry();
    return s;
  }
  // Every search gets display text "shown " plus its filter and States "01". Each cell tuple is
  // row, column, text and field name.
  static std::unique_ptr<TOrvSearchObject> Search(const QString& filter,
                                                  QList<std::tuple<int, int, QString, QString>>
                                                      cells = {}) {
    auto s = std::make_unique<TOrvSearchObject>(nullptr);
    s->Filter = filter;
    s->DisplayText = "shown " + filter;
    s->States = "01";
    for (auto& [row, col, text, field] : cells) {
      TOrvSearchObjectCell* c = s->Cells()->Add();
      c->Row = row;
      c->Col = col;
      c->Text = text;
      c->FieldName = field;
    }
    return s;
  }
  static QStringList Filters(const TOrvSearchObjects& s) {
    QStringList r;
    for (int i = 0; i < s.Count(); ++i) r << s.Item(i)->Filter;
    return r;
  }
};

TEST_F(SavedSearches, SavedSearchesComeBackNewestFirstWithTheirCells) {
  auto list = Open();
  ASSERT_EQ(Filters(*list), QStringList{""});  // the search that stands for no filter
  // Cell A1 has a field name; the second cell has none and relies on its column.
  list->SaveSearch(Search("A", {{0, 2, "x*", "NAME"}, {1, 3, "5", ""}}));
  TOrvSearchObject* b = list->SaveSearch(Search("B"));
  // Item 0 is always the no-filter search, and saved ones follow newest first.
  EXPECT_EQ(Filters(*list), (QStringList{"", "B", "A"}));
  EXPECT_TRUE(b->Current);
  EXPECT_EQ(list->GetCurrent(), b);

  auto again = Open();
  EXPECT_EQ(Filters(*again), (QStringList{"", "B", "A"}));
  EXPECT_EQ(again->GetCurrent(), nullptr);  // nothing fixed: nothing applied on open
  TOrvSearchObject* a = again->Item(2);
  EXPECT_EQ(a->DisplayText, "shown A");
  EXPECT_EQ(a->States, "01");
  ASSERT_EQ(a->Cells()->Count(), 2);
  // The cells come back in order with their fields, rows and columns, including the one whose
  // field name is empty.
  EXPECT_EQ(a->Cells()->GetItem(0)->FieldName, "NAME");
  EXPECT_EQ(a->Cells()->GetItem(0)->Row, 0);
  EXPECT_EQ(a->Cells()->GetItem(0)->Text, "x*");
  EXPECT_EQ(a->Cells()->GetItem(1)->FieldName, "");
  EXPECT_EQ(a->Cells()->GetItem(1)->Col, 3);
  EXPECT_EQ(a->Cells()->GetItem(1)->Row, 1);

  // Loading twice reads once; another list does not see these.
  again->LoadFromRegistry();
  // The second load adds nothing, so the count stays at 3.
  EXPECT_EQ(again->Count(), 3);
  EXPECT_EQ(Filters(*Open("other")), QStringList{""});
}

TEST_F(SavedSearches, AnEqualFilterIsKeptOnceAndAnEmptyOneOnlyInMemory) {
  auto list = Open();
  list->SaveSearch(Search("A"));
  list->SaveSearch(Search("B"));
  // Saving A again adds nothing: the existing A moves to the front and becomes current.
  TOrvSearchObject* a = list->SaveSearch(Search("A"));
  EXPECT_EQ(Filters(*list), (QStringList{"", "B", "A"}));
  EXPECT_EQ(list->GetCurrent(), a);
  // Only two subkeys exist, one for A and one for B.
  EXPECT_EQ(regstore::KeyNames(Key()).size(), 2);

  // An empty filter returns the no-filter search and writes nothing to the store.
  TOrvSearchObject* empty = list->SaveSearch(Search(""));
  EXPECT_EQ(empty, list->Item(0));  // the no-filter search
  EXPECT_EQ(regstore::KeyNames(Key()).size(), 2);
}

TEST_F(SavedSearches, SelectByFilterMarksAndMovesTheSearch) {
  auto list = Open();
  list->SaveSearch(Search("A"));
  list->SaveSearch(Search("B"));
  TOrvSearchObject* a = list->SelectByFilter("A");
  EXPECT_EQ(a, list->Item(1));
  EXPECT_EQ(Filters(*list), (QStringList{"", "A", "B"}));
  EXPECT_FALSE(list->Item(2)->Current);
  // An unknown filter returns null and also clears the current search.
  EXPECT_EQ(list->SelectByFilter("none"), nullptr);
  EXPECT_EQ(list->GetCurrent(), nullptr);
}

TEST_F(SavedSearches, LoadingKeepsTheNewestHundred) {
  // With the clock fixed, all 103 writes happen in the same millisecond, and each later one gets a
  // later subkey name.
  gFixedTime = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
  SetSearchClock(&FixedClock);
  for (int i = 0; i < 103; ++i) {
    auto s = Search(QString("F%1").arg(i));
    // WriteSearch stores straight to the registry, alternating between the "docs" and "other"
    // lists.
    WriteSearch(s.get(), i % 2 == 0 ? "docs" : "other");
  }
  ASSERT_EQ(regstore::KeyNames(Key()).size(), 103);
  auto list = Open();
  const QStringList names = regstore::KeyNames(Key());
  EXPECT_EQ(names.size(), 100);
  EXPECT_EQ(names.first(), "20260101100000003");  // the three oldest are gone
  // Subkeys 0 to 2 are pruned on open. Of the even writes 0 to 102, 0 and 2 are gone, which leaves
  // the 50 from 4 to 102.
  EXPECT_EQ(list->Count(), 1 + 50);                // the even ones from 4 on
  EXPECT_EQ(list->Item(1)->Filter, "F102");
  EXPECT_EQ(list->Item(50)->Filter, "F4");
}

TEST_F(SavedSearches, SavesInOneMillisecondGetTheirOwnSubkeys) {
  gFixedTime = QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 999));
  SetSearchClock(&FixedClock);
  auto list = Open();
  list->SaveSearch(Search("A", {{0, 0, "a", "NAME"}}));
  list->SaveSearch(Search("B", {{0, 0, "b", "CODE"}}));
  // The clock stands at millisecond 999, so the second save is named one millisecond later and
  // rolls over into the next second.
  EXPECT_EQ(regstore::KeyNames(Key()),
            (QStringList{"20260101100000999", "20260101100001000"}));
  auto again = Open();
  ASSERT_EQ(Filters(*again), (QStringList{"", "B", "A"}));
  ASSERT_EQ(again->Item(1)->Cells()->Count(), 1);
  // B's cell reads back as CODE, so the two subkeys stayed apart.
  EXPECT_EQ(again->Item(1)->Cells()->GetItem(0)->FieldName, "CODE");
}

TEST_F(SavedSearches, AFixedFilterIsCurrentOnTheNextOpen) {
  auto list = Open();
  list->SaveSearch(Search("A"));
  list->SaveSearch(Search("B"));
  list->SelectByFilter("A");
  // Fixing stores the current search's filter under a value named after the list id.
  list->SetFixed(true);
  list->SaveSearch(Search("C"));  // still fixed: the fixed filter follows the current search
  list->SelectByFilter("A");
  // The stored filter now follows A again.
  list->SetFixed(true);

  auto again = Open();
  EXPECT_TRUE(again->Fixed());
  EXPECT_EQ(again->Item(1)->Filter, "A");
  EXPECT_EQ(again->GetCurrent(), again->Item(1));
  EXPECT_TRUE(again->HasCurrent);

  // Unfixing deletes the stored value, so a later open has no current search.
  again->SetFixed(false);
  regstore::Value v;
  EXPECT_FALSE(regstore::GetValue(Key(), "docs", v));
  auto third = Open();
  EXPECT_FALSE(third->Fixed());
  EXPECT_EQ(third->GetCurrent(), nullptr);

  // Fixing with no current search only removes the value.
  third->SetFixed(true);
  EXPECT_FALSE(regstore::GetValue(Key(), "docs", v));
}

TEST_F(SavedSearches, CellNamesAndDamagedCells) {
  // This subkey is written by hand to check how loading parses value names of the form Cell_<field
  // or column>_<row>.
  regstore::Path sub = Key() << "20260101000000000";
  ASSERT_TRUE(regstore::CreateKey(sub));
  auto put = [&](const QString& name, const QString& text) {
    regstore::Value v;
    v.name = name;
    v.type = regstore::kString;
    v.text = text;
    regstore::SetValue(sub, v);
  };
  put("ListId", "docs");
  put("Filter", "F");
  // The row is taken after the last underscore, so the field name keeps its own underscores.
  put("Cell_DOC_DATE_2", "01.01.2024");
  // A numeric part becomes the column, and the field name stays empty.
  put("Cell_3_0", "7");
  put("Cell_NAME_x", "bad row");
  put("Cell_9z_1", "bad column");
  put("Cell_", "no row at all");
  auto list = Open();
  // Only the no-filter search and the hand-written one are loaded. Of the cells, only the two
  // well-formed ones survive, and the damaged values are skipped.
  ASSERT_EQ(list->Count(), 2);
  TOrvSearchObjectCells* cells = list->Item(1)->Cells();
  ASSERT_EQ(cells->Count(), 2);
  EXPECT_EQ(cells->GetItem(0)->FieldName, "DOC_DATE");
  EXPECT_EQ(cells->GetItem(0)->Row, 2);
  EXPECT_EQ(cells->GetItem(1)->FieldName, "");
  EXPECT_EQ(cells->GetItem(1)->Col, 3);
  EXPECT_EQ(cells->GetItem(1)->Row, 0);
}

TEST_F(SavedSearches, TwoProcessesSavingAtOnceLoseNothing) {
  // Each of the two child processes saves this many searches to the same registry file.
  constexpr int kEach = 20;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      auto list = std::make_unique<TOrvSearchObjects>(nullptr, nullptr);
      list->SetListId("docs");
      list->LoadFromRegistry();
      for (int i = 0; i < kEach; ++i) list->SaveSearch(Search(QString("P%1-%2").arg(p).arg(i)));
      // _exit ends the child without running atexit handlers or static destructors, so the
      // parent's test framework state is not torn down from the child.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto list = Open();
  // All 40 saves from both processes are there, none lost to the overlapping writes.
  EXPECT_EQ(list->Count(), 1 + 2 * kEach);
  EXPECT_EQ(regstore::KeyNames(Key()).size(), 2 * kEach);
}

}  // namespace
