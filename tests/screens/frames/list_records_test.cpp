// Records of a list frame on the demo's panel: a record added through the grid takes the key
// the server gave it, so it can be changed and deleted before the list is read again; the
// frame's grid reaches the form's selection handler.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/form_references.h"
#include "screens/grid_frame.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class ListRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both tests log in to the live demo database, so they are skipped when no host is configured.
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  // The organisations' frame on the tabs of the demo's item 710.
  TGridFrame* Organisations() {
    // Each failed step (login, browser, host or frame) yields nullptr, which the tests assert on.
    if (!client.Login(S("buh"), S("buh"))) return nullptr;
    // Draining lets queued events build the window and the selected item's panel before components
    // are looked up.
    client.Drain();
    auto* browser = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
    if (browser == nullptr) return nullptr;
    browser->DBTreeView->SelectById(Variant(710));
    client.Drain();
    TComponent* host = browser->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    return host != nullptr ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("OrgsFrame")))
                           : nullptr;
  }
  void Commit() { client.CommitAnsweringYes(); }
  // The name is read through a separate session, so it reflects only committed data.
  static QString NameOf(int id) {
    return testsupport::Observe(QStringLiteral("SELECT name FROM orgs WHERE id = %1").arg(id));
  }
  TClient client{uidriver::DemoTemplate()};
};

TEST_F(ListRecords, ARecordAddedIsChangedAndDeletedBeforeTheListIsReadAgain) {
  TGridFrame* frame = Organisations();
  // On failure, the texts of any boxes shown explain why the frame was not found.
  ASSERT_NE(frame, nullptr) << client.BoxTexts().join("|").toStdString();
  TDataSet* orgs = frame->DBGrid->DataSet();
  ASSERT_TRUE(orgs != nullptr && orgs->Active());
  // The count taken here is checked again after the add and after the delete.
  const int before = orgs->RecordCount();
  orgs->Append();
  ASSERT_EQ(orgs->State(), dsInsert) << "the grid keeps the new record";
  orgs->FieldByName(QStringLiteral("NAME"))->SetAsString(S("ООО «Новая»"));
  ASSERT_NO_THROW(orgs->Post());
  TField* key = orgs->FieldByName(QStringLiteral("ID"));
  ASSERT_FALSE(key->IsNull()) << "the record knows the key the server gave it";
  // The server's key is kept to find the same row from the other session after the edit and the
  // delete.
  const int id = key->AsInteger();
  EXPECT_GT(id, 0);
  EXPECT_EQ(orgs->RecordCount(), before + 1);

  ASSERT_NO_THROW(orgs->Edit());
  ASSERT_EQ(orgs->State(), dsEdit);
  orgs->FieldByName(QStringLiteral("NAME"))->SetAsString(S("ООО «Новая и переименованная»"));
  EXPECT_NO_THROW(orgs->Post());
  EXPECT_EQ(orgs->FieldByName(QStringLiteral("ID"))->AsInteger(), id) << "still the same record";
  // Without this commit, the other session would not see the new name.
  Commit();
  EXPECT_EQ(NameOf(id), S("ООО «Новая и переименованная»")) << "another session sees the change";

  EXPECT_NO_THROW(orgs->Delete());
  Commit();
  EXPECT_EQ(NameOf(id), "<none>");
  EXPECT_EQ(orgs->RecordCount(), before);
  // The add, edit and delete must show no message box.
  EXPECT_EQ(client.BoxTexts(), QStringList());
}

TEST_F(ListRecords, TheFramesGridReachesTheFormsSelectionHandler) {
  TGridFrame* frame = Organisations();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->DBGrid->OnEnter.Assigned());
  // Calling the handler directly stands for the grid receiving focus, which should make it the
  // form's current grid.
  frame->DBGrid->OnEnter(frame->DBGrid);
  EXPECT_EQ(client.Window()->FormRefs()->Grid(), frame->DBGrid);
}

}  // namespace
