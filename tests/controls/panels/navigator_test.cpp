// The screens' navigator refuses what its data source's rights deny.
#include "controls/navigator_memos.h"

#include "db/data_source.h"
#include "platform/classes/actions.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/forms.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The one disabled action serves as the delete veto from the start. Later it also becomes the edit
// veto, and enabling it at the end lifts both at once. Edit and insert have no action at first, so
// CanEdit and CanInsert answer true.
TEST(OrvDBNavigator, VetoesDeniedButtonsAndAnswersTheRights) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->CreateDataSet();
  for (int id : {1, 2, 3}) ds->AppendRecord({Variant(id)});
  ds->First();
  auto* src = new TOrvDataSource(&owner);
  src->SetDataSet(ds);
  auto* deny = new TAction(&owner);
  deny->SetEnabled(false);
  src->SetDeleteAction(deny);
  auto* nav = new TOrvDBNavigator(&owner);
  // Confirmation is off so that the allowed delete click near the end runs without any dialog.
  nav->SetConfirmDelete(false);
  nav->SetDataSource(src);
  EXPECT_FALSE(nav->CanDelete());
  EXPECT_TRUE(nav->CanEdit() && nav->CanInsert());
  // While the action is disabled, this click must leave all three records in place.
  nav->BtnClick(nbDelete);
  EXPECT_EQ(ds->RecordCount(), 3) << "deletion denied";
  nav->BtnClick(nbNext);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2) << "the other buttons still work";
  nav->BtnClick(nbEdit);
  EXPECT_EQ(ds->State(), dsEdit);
  nav->BtnClick(nbCancel);
  src->SetEditAction(deny);
  nav->BtnClick(nbEdit);
  EXPECT_EQ(ds->State(), dsBrowse);
  deny->SetEnabled(true);
  nav->BtnClick(nbDelete);
  EXPECT_EQ(ds->RecordCount(), 2);
  // The navigator's rights are also reached through QueryInterface, and once the action is enabled
  // they report deletion allowed.
  IEditRights* rights = dynamic_cast<IEditRights*>(nav->QueryInterface(IEditRights::IID));
  ASSERT_NE(rights, nullptr);
  EXPECT_TRUE(rights->CanDelete());
}

// The same by clicks on the navigator's buttons.
TEST(OrvDBNavigator, ClicksOnADeniedButtonDoNothing) {
  // The navigator gets a shown parent form and a size so that its buttons own widgets that QTest
  // can click.
  TForm form(nullptr);
  auto* ds = new TMemDataSet(&form);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->CreateDataSet();
  for (int id : {1, 2, 3}) ds->AppendRecord({Variant(id)});
  ds->First();
  auto* src = new TOrvDataSource(&form);
  src->SetDataSet(ds);
  auto* deny = new TAction(&form);
  deny->SetEnabled(false);
  src->SetInsertAction(deny);
  auto* nav = new TOrvDBNavigator(&form);
  nav->SetParent(&form);
  nav->SetDataSource(src);
  nav->SetBounds(0, 0, 300, 25);
  form.Show();
  // Processing events lays out the buttons before the first click reaches them.
  QApplication::processEvents();
  QWidget* ins = nav->Buttons(nbInsert)->Widget();
  ASSERT_NE(ins, nullptr);
  QTest::mouseClick(ins, Qt::LeftButton);
  // The denied insert click leaves the dataset browsing with three records. The next and edit
  // clicks after it still act.
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RecordCount(), 3);
  QTest::mouseClick(nav->Buttons(nbNext)->Widget(), Qt::LeftButton);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
  QTest::mouseClick(nav->Buttons(nbEdit)->Widget(), Qt::LeftButton);
  EXPECT_EQ(ds->State(), dsEdit);
}

}  // namespace
