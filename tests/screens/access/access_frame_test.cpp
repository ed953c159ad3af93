// The access settings embedded in a client form ("Доступ к элементу" of the demo): shown and
// hidden with their lists, grants and denials written from a click or the space key, and
// the view switched off when the object has no operations.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "screens/frames/panel_fixture.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/form_access_frame.h"
#include "screens/main_data.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

namespace {

// The demo item selected in the tree; its panel hosts the frame named "AccessFrame", and the
// rights written below are checked against this item id.
constexpr int kItem = 750;
// The UID of the guest, the user whose rights the tests locate and change.
constexpr int kGuest = 4;
// The TYPEID of the operation that the grant and denial tests locate in the operations list.
constexpr int kEdit = -9997526;

class AccessFrame : public DemoPanels {
 protected:
  // The frame of the demo item's panel, as the user reaches it.
  TCompAccessFrame* Open(const char* user) {
    // A failed login gives nullptr, so each test's ASSERT_NE stops there and prints the message
    // boxes' texts.
    if (!LogIn(user)) return nullptr;
    frame->DBTreeView->SelectById(Variant(kItem));
    // Draining lets the selection's queued work build the item's panel before Panel looks for the
    // frame in it.
    client.Drain();
    return Panel<TCompAccessFrame>("AccessFrame");
  }
  // Looks up a grid column by its field name. It gives nullptr when no column shows that field, so
  // callers assert on the result before clicking it.
  static TOrvDBVector* Column(TOrvCustomDBGrid* grid, const char* field) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Column(i)->FieldName() == QLatin1String(field)) return grid->Column(i);
    return nullptr;
  }
  static bool Flag(TDataSet* ds, const char* name) { return ds->FieldByName(S(name))->AsBoolean(); }
  void Commit() { client.CommitAnsweringYes(); }
};

TEST_F(AccessFrame, TheViewShowsAndHidesTheSettingsWithTheirLists) {
  TCompAccessFrame* frame = Open("orv");
  ASSERT_NE(frame, nullptr) << client.BoxTexts().join("|").toStdString();
  TDataSet* users = frame->UserDBGrid->DataSet();
  TDataSet* opers = frame->OperDBGrid->DataSet();
  ASSERT_TRUE(users && opers) << "bound to the module's lists";
  // Before the view action runs, the settings stay hidden and both lists stay closed: only the
  // action opens them.
  EXPECT_FALSE(frame->Parent()->Visible());
  EXPECT_FALSE(users->Active());
  EXPECT_FALSE(opers->Active());

  frame->ViewAccessAction->Execute();
  client.Drain();
  EXPECT_TRUE(frame->Parent()->Visible());
  EXPECT_TRUE(frame->ViewAccessAction->Checked());
  ASSERT_TRUE(users->Active());
  ASSERT_TRUE(opers->Active());
  EXPECT_EQ(users->RecordCount(), 5) << "every user, whatever the object";
  ASSERT_TRUE(users->Locate(QStringLiteral("UID"), Variant(kGuest), 0));
  // The drain lets the operations list follow the newly located user. Its UID and ITEMID then show
  // it is bound to both the user and the form's object.
  client.Drain();
  EXPECT_EQ(opers->RecordCount(), 4);
  EXPECT_EQ(opers->FieldByName(QStringLiteral("ITEMID"))->AsInteger(), kItem)
      << "the operations of the form's current object";
  EXPECT_EQ(opers->FieldByName(QStringLiteral("UID"))->AsInteger(), kGuest);
  EXPECT_TRUE(frame->OneOperViewAction->Visible());
  EXPECT_TRUE(frame->OneOperViewAction->Enabled());
  client.SavePng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) + "/access-frame.png");

  // "Операция" swaps the users for where the operation's setting comes from, and back.
  frame->OneOperViewAction->Execute();
  // The action toggles: the first Execute rebinds the user grid to OneOperDS and renames the group
  // box, and the second restores both. That is why `users` was captured before the swap.
  EXPECT_EQ(frame->GroupBox->PlainCaption(), S("Типы и группы"));
  EXPECT_EQ(frame->UserDBGrid->GetDataSource()->Name(), "OneOperDS");
  EXPECT_TRUE(frame->UserDBGrid->DataSet()->Active());
  frame->OneOperViewAction->Execute();
  EXPECT_EQ(frame->GroupBox->PlainCaption(), S("Пользователи"));
  EXPECT_EQ(frame->UserDBGrid->DataSet(), users);

  // Executing the view action again reverses everything the first call did: the settings hide, the
  // operation view's action hides and both lists close.
  frame->ViewAccessAction->Execute();
  EXPECT_FALSE(frame->Parent()->Visible());
  EXPECT_FALSE(frame->ViewAccessAction->Checked());
  EXPECT_FALSE(frame->OneOperViewAction->Visible());
  EXPECT_FALSE(opers->Active());
  EXPECT_FALSE(users->Active());
}

TEST_F(AccessFrame, AClickOrTheSpaceKeyGrantsOrDeniesAndTheRightIsWritten) {
  TCompAccessFrame* frame = Open("orv");
  ASSERT_NE(frame, nullptr);
  frame->ViewAccessAction->Execute();
  client.Drain();
  TDataSet* users = frame->UserDBGrid->DataSet();
  TDataSet* opers = frame->OperDBGrid->DataSet();
  ASSERT_TRUE(users->Locate(QStringLiteral("UID"), Variant(kGuest), 0));
  client.Drain();
  ASSERT_TRUE(opers->Locate(QStringLiteral("TYPEID"), Variant(kEdit), 0));
  TOrvDBVector* granted = Column(frame->OperDBGrid, "GRANTED");
  TOrvDBVector* denied = Column(frame->OperDBGrid, "DENIED");
  ASSERT_TRUE(granted && denied);

  frame->OperDBGridCellClick(granted);
  EXPECT_TRUE(Flag(opers, "GRANTED"));
  EXPECT_FALSE(Flag(opers, "DENIED"));
  // A click on a column other than GRANTED or DENIED must leave the row's flags as they were.
  frame->OperDBGridCellClick(Column(frame->OperDBGrid, "NAME"));  // another column: nothing
  EXPECT_TRUE(Flag(opers, "GRANTED"));

  // The space key acts on the grid's selected field, so the DENIED field is selected first. The
  // handler clears the key it used, and any other key, such as 'x' below, changes nothing.
  frame->OperDBGrid->SelectField(denied->Field());
  QChar key = QLatin1Char(' ');
  frame->OperDBGridKeyPress(frame->OperDBGrid, key);
  EXPECT_TRUE(Flag(opers, "DENIED"));
  EXPECT_FALSE(Flag(opers, "GRANTED")) << "grant and denial exclude each other";
  EXPECT_TRUE(key.isNull()) << "the key is used up";
  QChar other = QLatin1Char('x');
  frame->OperDBGridKeyPress(frame->OperDBGrid, other);
  EXPECT_TRUE(Flag(opers, "DENIED"));

  Commit();
  // The query runs after Commit, so it reads the saved row. A denial is stored as allowed = false,
  // which the query returns as "f".
  const QString right = QStringLiteral(
      "SELECT allowed FROM acc_rights WHERE itemid = %1 AND uid = %2 AND typeid = %3")
                            .arg(kItem)
                            .arg(kGuest)
                            .arg(kEdit);
  EXPECT_EQ(testsupport::Observe(right), "f") << "another session sees the denial";

  // "Операция": where the operation's settings come from, the guest's denial on the item
  // and the one the demo spreads from the tree's root.
  frame->OneOperViewAction->Execute();
  TDataSet* from = frame->UserDBGrid->DataSet();
  ASSERT_TRUE(from != nullptr && from->Active());
  QStringList origins;
  // Each origin row must be the guest's denial. The names are sorted so the check does not depend
  // on the order the list returns.
  for (from->First(); !from->Eof(); from->Next()) {
    EXPECT_EQ(from->FieldByName(QStringLiteral("SENDER"))->AsInteger(), kGuest);
    EXPECT_FALSE(from->FieldByName(QStringLiteral("ALLOWED"))->AsBoolean());
    origins << from->FieldByName(QStringLiteral("ITEMNAME"))->AsString();
  }
  origins.sort();
  EXPECT_EQ(origins, (QStringList{S("Демо-организация"), S("Доступ к элементу")}));
  client.SavePng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                 "/access-frame-origins.png");
  frame->OneOperViewAction->Execute();

  // The operations that always spread cannot be denied here either.
  ASSERT_TRUE(opers->Locate(QStringLiteral("TYPEID"), Variant(-311001), 0));
  // The TYPEID -311001 is an operation that spreads, and a click on its DENIED cell leaves the
  // flag clear.
  frame->OperDBGridCellClick(denied);
  EXPECT_FALSE(Flag(opers, "DENIED"));
}

TEST_F(AccessFrame, WithoutOperationsTheViewAndTheAccessWindowAreOff) {
  TCompAccessFrame* frame = Open("orv");
  ASSERT_NE(frame, nullptr);
  TAction* window = orvmdm::MainDM()->AccessFormAction;
  frame->ViewAccessAction->Execute();
  client.Drain();
  EXPECT_TRUE(frame->ViewAccessAction->Enabled());
  EXPECT_TRUE(window->Enabled());
  TDataSet* opers = frame->OperDBGrid->DataSet();
  opers->Close();
  // Filtering on "TYPEID" = 0 empties the operations list. Its emptiness alone must switch off the
  // view action and the main module's access window action.
  orvdbutils::SetParamValueByName(opers, QStringLiteral("FILTER"), Variant(S("\"TYPEID\" = 0")));
  opers->Open();
  ASSERT_TRUE(opers->IsEmpty());
  EXPECT_FALSE(frame->ViewAccessAction->Enabled());
  EXPECT_FALSE(window->Enabled());
  EXPECT_FALSE(frame->OneOperViewAction->Visible());
  opers->Close();
  // Setting the filter to an empty Variant and reopening the list brings the operations back, and
  // with them both actions and the operation view.
  orvdbutils::SetParamValueByName(opers, QStringLiteral("FILTER"), Variant());
  opers->Open();
  EXPECT_TRUE(frame->ViewAccessAction->Enabled());
  EXPECT_TRUE(window->Enabled());
  EXPECT_TRUE(frame->OneOperViewAction->Visible());
}

}  // namespace
