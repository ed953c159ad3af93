// Ctrl+Delete on a wizard page's record grid: the page asks "Удалить и выйти?" in place of
// the grid, and the grid's own delete question comes back whatever the answer.
#include "controls/data_grid.h"
#include "platform/data/datasource.h"
#include "platform/data/memdataset.h"
#include "platform/ui/controls.h"
#include "screens/wizard.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

namespace {

class WizardDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    page = static_cast<TWizForm*>(CreateComponentOfClass(TWizForm::StaticClass(), nullptr));
    auto* ds = new TMemDataSet(page);
    ds->FieldDefs().Add("ID", ftInteger);
    ds->CreateDataSet();
    for (int id : {1, 2, 3}) ds->AppendRecord({Variant(id)});
    ds->First();
    auto* source = new TDataSource(page);
    source->SetDataSet(ds);
    grid = static_cast<TOrvDBRecGrid*>(CreateComponentOfClass(TOrvDBRecGrid::StaticClass(), page));
    grid->SetParent(page);
    grid->SetDataSource(source);
    grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgConfirmDelete});
    // The page's key handler, as the page binds it for the grids placed on it.
    grid->OnKeyDown.Bind<&TWizForm::GridKeyDown>(page);
  }
  void TearDown() override {
    client.Dialogs().SetResponder(nullptr);
    page->Free();
  }
  // Presses Ctrl+Delete with the boxes answered so; answers the questions asked.
  QStringList CtrlDelete(int answer) {
    QStringList asked;
    client.Dialogs().SetResponder([&](const TDialogRequest& r) {
      asked << r.Text;
      TDialogAnswer a;
      a.Button = answer;
      return a;
    });
    grid->DispatchKeyDown(VK_DELETE, TShiftState{ssCtrl});
    return asked;
  }
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  TWizForm* page = nullptr;
  TOrvDBRecGrid* grid = nullptr;
};

TEST_F(WizardDelete, NoKeepsTheRecordAndTheGridsQuestion) {
  EXPECT_EQ(CtrlDelete(mrNo), QStringList{"Удалить и выйти?"});
  EXPECT_EQ(grid->DataSet()->RecordCount(), 3);
  EXPECT_TRUE(grid->Options().Contains(dgConfirmDelete));
  EXPECT_EQ(page->ModalResult(), mrNone);
}

TEST_F(WizardDelete, YesDeletesOnceAndClosesThePage) {
  EXPECT_EQ(CtrlDelete(mrYes), QStringList{"Удалить и выйти?"}) << "one question, not two";
  EXPECT_EQ(grid->DataSet()->RecordCount(), 2);
  EXPECT_EQ(page->ModalResult(), mrCancel);
  EXPECT_TRUE(grid->Options().Contains(dgConfirmDelete)) << "a later Delete asks again";
}

}  // namespace
