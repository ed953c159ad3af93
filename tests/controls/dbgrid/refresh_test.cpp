// Where the grid's current row lands when its list is read again. A refresh that follows a
// changed parameter (the search grid's filter, a script's SetParam with a refresh) reopens
// the list at its first record: the old record may no longer be among the rows. F9 and the
// dataset's own Refresh (the navigator's button) read the same rows again and keep the record.
#include "dbgrid_fixture.h"

#include "db/dataset_routines.h"
#include "db/list_dataset.h"
#include "platform/data/field.h"

namespace {

class GridRefresh : public dbgridtest::DemoList {
 protected:
  void Key(quint16 key) {
    grid->SendKeyDown(key, {});
    quint16 up = key;
    grid->KeyUp(up, {});
  }
  // The record the grid shows as current: its row and the list's key there.
  int CurrentRow() const { return grid->Row() - grid->GetFixedRows() + 1; }
  int CurrentId() const { return list->FieldByName("ID")->AsInteger(); }
};

TEST_F(GridRefresh, AReadAfterAChangedParameterStartsAtTheFirstRecordAndF9KeepsTheRecord) {
  Open(QStringLiteral("справочник_единицы"));
  ASSERT_GE(list->RecordCount(), 4);
  list->First();
  const int firstId = CurrentId();
  struct Case {
    const char* what;
    std::function<void()> refresh;
    bool keeps;
  };
  const Case cases[] = {
      {"the list's refresh", [&] { orvdbutils::RefreshDataSet(list); }, false},
      {"F9", [&] { Key(VK_F1 + 8); }, true},
      {"the dataset's Refresh", [&] { static_cast<TDataSet*>(list)->Refresh(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->First();
    for (int i = 0; i < 3; ++i) Key(VK_DOWN);
    ASSERT_EQ(CurrentRow(), 4);
    const int id = CurrentId();
    ASSERT_NE(id, firstId);
    c.refresh();
    ASSERT_TRUE(list->Active());
    EXPECT_EQ(CurrentId(), c.keeps ? id : firstId);
    EXPECT_EQ(CurrentRow(), c.keeps ? 4 : 1);
  }
}

// What the user typed into a cell and left there (focus gone to the search grid, whose
// filter then reads the list again) is saved, not dropped with the old rows.
TEST_F(GridRefresh, ATypedValueIsSavedBeforeTheListIsReadAgain) {
  Open(QStringLiteral("справочник_организации"));
  list->First();
  const int id = CurrentId();
  for (int i = 0; i < 10 && grid->SelectedField() != list->FieldByName("NAME"); ++i) Key(VK_RIGHT);
  ASSERT_EQ(grid->SelectedField(), list->FieldByName("NAME"));
  Key(VK_F2);
  ASSERT_TRUE(grid->EditorMode());
  grid->EditorTextChanged(QStringLiteral("Набрано до обновления"));
  grid->DoExit();
  ASSERT_EQ(list->State(), dsEdit);
  orvdbutils::RefreshDataSet(list);
  EXPECT_EQ(list->State(), dsBrowse);
  auto observer = dbgridtest::Observer();
  EXPECT_EQ(dbgridtest::Scalar(*observer, QStringLiteral("select name from orgs where id = %1").arg(id)),
            QStringLiteral("Набрано до обновления"));
  ASSERT_TRUE(list->Locate("ID", Variant(id), {}));
  EXPECT_EQ(list->FieldByName("NAME")->AsString(), QStringLiteral("Набрано до обновления"));
  // An edit nothing was typed into is dropped.
  list->Edit();
  orvdbutils::RefreshDataSet(list);
  EXPECT_EQ(list->State(), dsBrowse);
}

}  // namespace

