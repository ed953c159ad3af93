/*
 * Checks how the grid base turns its own option set into the platform grid's options, how layout
 * brackets and update locks decide when the vectors are rebuilt, and how the bookmark list keeps,
 * searches and deletes selected rows. TGrid counts rebuilds and selection clears, and can make a
 * rebuild throw so that the failure paths can be seen. TList keeps bookmarks as numbers in text,
 * counts its comparisons and logs when controls are disabled and enabled. Each test builds its
 * grid fresh, and the steps inside a test build on the state the earlier steps left.
 */
#include "controls/custom_grid.h"

#include <gtest/gtest.h>

namespace {

// DataActive always answers true, so option changes and vector changes reach RebuildVectors
// instead of stopping for want of data.
class TGrid : public TOrvCustomGrid {
 public:
  TGrid() : TOrvCustomGrid(nullptr) { AfterConstruction(); }
  int Rebuilds = 0;
  int Clears = 0;
  bool Fail = false;
  bool DataActive() override { return true; }
  void ClearSelection() override { ++Clears; }
  void RebuildVectors() override {
    ++Rebuilds;
    if (Fail) throw Exception("rebuild failed");
  }
};

TEST(CustomGrid, OptionsTranslate) {
  TGrid g;
  // The default stored set is checked by its ordinal and then by its platform translation.
  EXPECT_EQ(g.Options().Ord(), 3197u);
  EXPECT_EQ(g.TCustomGrid::Options(),
            (TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                          goColMoving, goEditing}));
  struct Case {
    TOrvDBGridOptions Set;
    TOrvDBGridOptions Stored;
    TGridOptions Platform;
    int Rebuilds;
  };
  // Each case starts from the set the previous one stored, so Rebuilds counts the rebuilds of that
  // one change. In these rows a rebuild follows just where the platform set changes: adding
  // dgConfirmDelete leaves {goRowSelect} as it was and gives 0. The first row also shows that
  // dgEditing is dropped beside dgRowSelect.
  const Case cases[] = {
      {{dgRowSelect, dgEditing}, {dgRowSelect}, {goRowSelect}, 1},
      {{dgRowSelect, dgConfirmDelete}, {dgRowSelect, dgConfirmDelete}, {goRowSelect}, 0},
      {{dgTabs, dgAlwaysShowEditor, dgEditing},
       {dgTabs, dgAlwaysShowEditor, dgEditing},
       {goTabs, goAlwaysShowEditor, goEditing},
       1},
      {{dgTitles}, {dgTitles}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored.Ord());
    g.Rebuilds = 0;
    g.SetOptions(c.Set);
    EXPECT_EQ(g.Options(), c.Stored);
    EXPECT_EQ(g.TCustomGrid::Options(), c.Platform);
    EXPECT_EQ(g.Rebuilds, c.Rebuilds);
  }
  // Dropping multi-select empties the selection; adding it back does not.
  g.SetOptions({dgMultiSelect});
  // Setting dgMultiSelect on a set without it clears nothing.
  EXPECT_EQ(g.Clears, 0);
  g.SetOptions({});
  EXPECT_EQ(g.Clears, 1);
  g.SetOptions({dgMultiSelect});
  EXPECT_EQ(g.Clears, 1);
}

TEST(CustomGrid, LayoutBrackets) {
  TGrid g;
  g.EndLayout();  // nothing open: nothing happens
  EXPECT_EQ(g.Rebuilds, 0);
  g.BeginLayout();
  g.BeginLayout();
  g.BeginLayout();
  EXPECT_FALSE(g.UpdatesAllowed());
  // Three open brackets still hold the vectors' update count at 1, so only the outermost bracket
  // locks the vectors, and only the last EndLayout rebuilds.
  EXPECT_EQ(g.Vectors()->UpdateCount(), 1);
  g.EndLayout();
  g.EndLayout();
  EXPECT_EQ(g.Rebuilds, 0);
  g.EndLayout();
  EXPECT_EQ(g.Rebuilds, 1);
  EXPECT_TRUE(g.UpdatesAllowed());
  EXPECT_EQ(g.Vectors()->UpdateCount(), 0);

  // A failing rebuild still closes the bracket and the lock.
  g.Fail = true;
  g.BeginLayout();
  // The throw from RebuildVectors comes out of EndLayout only after the bracket count, the lock
  // count and the vectors' update count are all back at zero.
  EXPECT_THROW(g.EndLayout(), Exception);
  EXPECT_EQ(g.LayoutCount(), 0);
  EXPECT_EQ(g.UpdateLockCount(), 0);
  EXPECT_EQ(g.Vectors()->UpdateCount(), 0);
  g.Fail = false;

  // A change of the vectors rebuilds once, unless a lock or bracket is open.
  g.Rebuilds = 0;
  // Adding a vector reaches VectorsChanged, which rebuilds when no lock or bracket is open.
  g.Vectors()->Add();
  EXPECT_EQ(g.Rebuilds, 1);
  g.BeginUpdateLock();
  g.VectorsChanged();
  EXPECT_EQ(g.Rebuilds, 1);
  // While an update lock is held, no layout bracket may open.
  EXPECT_FALSE(g.TryBeginLayout());
  g.EndUpdateLock();
  g.EndUpdateLock();  // never below zero
  EXPECT_EQ(g.UpdateLockCount(), 0);
  ASSERT_TRUE(g.TryBeginLayout());
  // EndLayoutQuiet closes the bracket without a rebuild, so the count stays 1.
  g.EndLayoutQuiet();
  EXPECT_EQ(g.Rebuilds, 1);
}

// Bookmarks are numbers as text; the list counts its comparisons.
class TList : public TOrvBookmarkList {
 public:
  explicit TList(TOrvCustomGrid* grid) : TOrvBookmarkList(grid) {}
  int Compares = 0;
  QString Current;
  QStringList Deleted;
  QStringList Log;
  bool BookmarkValid(const QString&) override { return true; }
  void DeleteRecordAt(const QString& b) override {
    if (b == "13") throw Exception("locked");
    Deleted << b;
  }
  int CompareBookmarks(const QString& a, const QString& b) override {
    ++Compares;
    return a.toInt() - b.toInt();
  }
  QString CurrentBookmark() override {
    // The base call is kept so that its own check runs; before SetActive(true), the call at the
    // top of the test ends in EFirstInvalidGridOperation.
    TOrvBookmarkList::CurrentBookmark();
    return Current;
  }
  void DisableControls() override { Log << "disable"; }
  void EnableControls() override { Log << "enable"; }
};

TEST(BookmarkList, FindSelectAndDelete) {
  TGrid g;
  TList list(&g);
  try {
    list.CurrentRowSelected();
    ADD_FAILURE();
  } catch (const EFirstInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), "No bookmark (data set closed)");
  }
  list.SetActive(true);
  int index = -1;
  // On an empty list Find fails and gives 0, the place where the bookmark would be inserted.
  EXPECT_FALSE(list.Find("5", index));
  EXPECT_EQ(index, 0);

  // Bookmarks are added out of order and kept sorted: 10, 20, 30, 40. So a search for 25 fails
  // with insertion index 2.
  for (const char* b : {"30", "10", "20", "40"}) {
    list.Current = b;
    list.SetCurrentRowSelected(true);
  }
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Item(0), "10");
  EXPECT_EQ(list.Item(3), "40");
  EXPECT_TRUE(list.Find("20", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("25", index));
  EXPECT_EQ(index, 2);
  list.Compares = 0;
  EXPECT_FALSE(list.Find("25", index));  // from the cache
  EXPECT_EQ(list.Compares, 0);
  EXPECT_EQ(index, 2);

  list.Current = "20";
  EXPECT_TRUE(list.CurrentRowSelected());
  list.SetCurrentRowSelected(false);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.Find("20", index));  // the change dropped the cache

  // Deleting walks from the last; a failure still enables the controls.
  list.Current = "13";
  list.SetCurrentRowSelected(true);
  // The list is now 10, 13, 30, 40. Walking from the last, 40 and 30 are deleted, 13 throws, and
  // 10 is never reached.
  EXPECT_THROW(list.DeleteSelected(), Exception);
  EXPECT_EQ(list.Deleted, (QStringList{"40", "30"}));
  EXPECT_EQ(list.Log, (QStringList{"disable", "enable"}));
  list.SetActive(false);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
