// Insert in the grid of a list that copies records: the new row starts with the values of
// the record the user stood on, all but its key; without copying it starts empty.
#include "dbgrid_fixture.h"

#include "db/list_dataset.h"
#include "platform/data/field.h"

namespace {

using GridCopyRecord = dbgridtest::DemoList;

TEST_F(GridCopyRecord, InsertStartsFromTheCurrentRecordWithoutItsKey) {
  Open(QStringLiteral("справочник_организации"));
  ASSERT_GE(list->RecordCount(), 2);
  const auto key = [this](quint16 k) {
    grid->SendKeyDown(k, {});
    quint16 up = k;
    grid->KeyUp(up, {});
  };
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy);
    list->ListControl()->SetCopyRecord(copy);
    list->First();
    key(VK_DOWN);
    const QString name = list->FieldByName("NAME")->AsString();
    const QString inn = list->FieldByName("INN")->AsString();
    const QString id = list->FieldByName("ID")->AsString();
    ASSERT_FALSE(name.isEmpty());
    key(VK_INSERT);
    ASSERT_EQ(list->State(), dsInsert);
    EXPECT_EQ(list->FieldByName("NAME")->AsString(), copy ? name : QString());
    EXPECT_EQ(list->FieldByName("INN")->AsString(), copy ? inn : QString());
    EXPECT_NE(list->FieldByName("ID")->AsString(), id);
    EXPECT_FALSE(list->ListControl()->GetCopyDataInProgress());
    key(VK_ESCAPE);
    EXPECT_EQ(list->State(), dsBrowse);
  }
}

}  // namespace
