// The delete, edit and insert rights of an object module's data source, read from the fields
// "DA", "EA" and "IA" of its current record: what the grids over that source ask before they
// delete, edit or add a row.
#include "db/data_source.h"
#include "platform/data/memdataset.h"
#include "screens/object_data.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class ObjectRights : public ::testing::Test {
 protected:
  // The client's classes and resources, no database.
  TClient client{QStringLiteral("Protocol=postgresql-8;Password=;User ID=;HostName=/nonexistent")};
};

TEST_F(ObjectRights, TheRecordsFieldsGrantOrRefuseAndAMissingOneGrants) {
  struct Case {
    const char* name;
    Variant da;  // integer: non-zero grants
    Variant ea;  // boolean
    bool canDelete, canEdit;
  } cases[] = {
      {"refused", Variant(0), Variant(false), false, false},
      {"granted", Variant(5), Variant(true), true, true},
      {"null grants", Variant::Null(), Variant::Null(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* module = static_cast<TObjDM*>(CreateComponentOfClass(TObjDM::StaticClass(), nullptr));
    ASSERT_NE(module->ObjDS, nullptr);
    TMemDataSet item(nullptr);
    item.FieldDefs().Add("ID", ftInteger);
    item.FieldDefs().Add("DA", ftInteger);
    item.FieldDefs().Add("EA", ftBoolean);  // no "IA": the insert right is not found
    item.CreateDataSet();
    item.AppendRecord({1, c.da, c.ea});
    module->ObjDS->SetDataSet(&item);
    auto* rights = dynamic_cast<TOrvDataSource*>(module->ObjDS);
    ASSERT_NE(rights, nullptr);
    EXPECT_EQ(rights->CanDelete(), c.canDelete);
    EXPECT_EQ(rights->CanEdit(), c.canEdit);
    EXPECT_TRUE(rights->CanInsert());
    EXPECT_EQ(module->ObjDA->Visible(), c.canDelete);
    module->ObjDS->SetDataSet(nullptr);
    module->Free();
  }
}

}  // namespace
