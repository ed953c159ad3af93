// List and field components in component text: properties they lack go to the objects
// they stand for; the field components are the list component's children.
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/list_controls.h"
#include "db/list_dataset.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The description registry is freed and the state reset both before and after each test. The two
// description classes are registered so the reader can create them by class name.
class ListTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvdblists::FreeDescList();
    orvdb::ResetState();
    RegisterClasses({TOrvListDesc::StaticClass(), TOrvPropDesc::StaticClass()});
  }
  void TearDown() override {
    orvdblists::FreeDescList();
    orvdb::ResetState();
  }
};

// UpdateLinks is called first so the test can see that reading a new list sets LinksUpdated back
// to false.
TEST_F(ListTextTest, ScriptDefinedListWithFields) {
  TOrvDescList* registry = orvdblists::GetDescList();
  registry->UpdateLinks();
  const int before = registry->Lists()->Count();
  TComponent* c = ReadComponentText(S(R"(object ClientList: TOrvListDesc
  TableName = 'sp_clients'
  Params = ':ID, :FILTER'
  CustomFields = 'NAME'
  Key = 'SCRIPT7'
  object ID: TOrvPropDesc
    DefaultValue = 'COUNTER'
    FieldCaption = 'Код'
  end
  object NAME: TOrvPropDesc
    Visible = False
    KeyFields = 'A;B'
    Caption = 'Наименование'
  end
end)"),
                                    nullptr);
  auto* list = dynamic_cast<TOrvListDesc*>(c);
  ASSERT_NE(list, nullptr);
  // The read list is owned by the registry and adds one list. TableName, Params and Key, which the
  // component lacks, land on its list description and entry.
  EXPECT_EQ(list->Owner(), registry);
  EXPECT_EQ(registry->Lists()->Count(), before + 1);
  EXPECT_FALSE(registry->LinksUpdated);
  TListDesc* d = list->ListDesc();
  EXPECT_EQ(d->TableName(), S("sp_clients"));
  EXPECT_EQ(d->Params, S(":ID, :FILTER"));
  EXPECT_EQ(d->EntryDesc()->Key(), S("SCRIPT7"));
  ASSERT_EQ(d->Props()->Count(), 2);
  TPropDesc* name = d->Props()->FindDesc(S("NAME"));
  ASSERT_NE(name, nullptr);
  // CustomFields = 'NAME' marks that field as custom. Visible goes to the default view and
  // KeyFields to the link's key parameter; FieldCaption and Caption both set the caption.
  EXPECT_TRUE(name->CustomField);
  EXPECT_FALSE(name->GetDefaultView()->Visible());
  EXPECT_EQ(name->Link()->KeyParam(), S("A;B"));
  EXPECT_EQ(name->Caption(), S("Наименование"));
  EXPECT_EQ(name->GetDefaultView()->GetIndex(), 1);
  EXPECT_EQ(d->Props()->FindDesc(S("ID"))->DefaultValue, S("COUNTER"));
  EXPECT_EQ(d->Props()->FindDesc(S("ID"))->Caption(), S("Код"));

  QStringList children;
  // The field components come back as children in the order they were read.
  list->GetChildren([&](TComponent* child) { children << child->Name(); }, nullptr);
  EXPECT_EQ(children, (QStringList{S("ID"), S("NAME")}));
}

// Properties are passed on to the described objects, yet a name nothing knows still makes the read
// fail.
TEST_F(ListTextTest, AnUnknownPropertyIsStillAnError) {
  orvdblists::GetDescList();
  EXPECT_ANY_THROW(ReadComponentText(S(R"(object L: TOrvListDesc
  NoSuchProperty = 1
end)"),
                                     nullptr));
}

TEST_F(ListTextTest, AListDatasetCarriesItsListControlsProperties) {
  RegisterClasses({TOrvZeosSPList::StaticClass()});
  TComponent* c = ReadComponentText(S(R"(object Q: TOrvZeosSPList
  AssignTitles = False
  LinkID = '  Источник  '
  LoadParams = True
end)"),
                                    nullptr);
  auto* q = dynamic_cast<TOrvZeosSPList*>(c);
  ASSERT_NE(q, nullptr);
  // AssignTitles and LinkID go to the list control, with the link id's spaces trimmed. LoadParams
  // is the dataset's own property.
  EXPECT_FALSE(q->ListControl()->AssignTitles);
  EXPECT_EQ(q->ListControl()->LinkID(), S("Источник"));
  EXPECT_TRUE(q->LoadParams);
  // The component was read without an owner, so the test frees it.
  c->Free();
  EXPECT_ANY_THROW(ReadComponentText(S(R"(object Q: TOrvZeosSPList
  NoSuchProperty = 1
end)"),
                                     nullptr));
}

}  // namespace
