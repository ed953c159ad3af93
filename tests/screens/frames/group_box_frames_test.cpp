// Group-box frames on page controls: the tab made or adopted, the caption on the tab, the
// view action outside a page control, and datasets opened and closed as pages switch.
#include "controls/db_tree_view.h"
#include "controls/group_boxes.h"
#include "platform/classes/actions.h"
#include "platform/data/datasource.h"
#include "platform/data/memdataset.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/pagecontrols.h"
#include "screens/group_box_frames.h"
#include "screens/record_tree_frames.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

namespace {

// Make creates a T through its class record under the given owner. MemSource builds a closed
// one-field dataset in memory behind a data source, both owned by the given owner, so freeing the
// form frees them.
class GroupBoxFrames : public ::testing::Test {
 protected:
  template <class T>
  T* Make(TComponent* owner) {
    return static_cast<T*>(CreateComponentOfClass(T::StaticClass(), owner));
  }
  TDataSource* MemSource(TComponent* owner) {
    auto* ds = new TMemDataSet(owner);
    ds->FieldDefs().Add("ID", ftInteger);
    ds->CreateDataSet();
    // The dataset is closed after it is created, so each test can see when a frame opens it.
    ds->Close();
    auto* source = new TDataSource(owner);
    source->SetDataSet(ds);
    return source;
  }
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
};

// Made with the page control as owner, the frame gets a tab sheet of its own, is parented to that
// sheet and is owned by the form. The caption goes to the tab, while the group box keeps "&".
TEST_F(GroupBoxFrames, AFrameMadeInAPageControlGetsATabOfItsOwn) {
  auto* form = new TForm(nullptr);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  auto* f = Make<TGroupBoxFrame>(pages);
  f->SetCaption("Список");
  ASSERT_NE(f->TabSheet(), nullptr);
  EXPECT_EQ(f->TabSheet()->PageControl(), pages);
  EXPECT_EQ(f->Parent(), f->TabSheet());
  EXPECT_EQ(f->Owner(), form) << "owned where its page control is";
  EXPECT_EQ(f->TabSheet()->Caption(), "Список");
  EXPECT_EQ(f->GroupBox->PlainCaption(), "&") << "the group box shows no caption of its own";

  // Moved into another page control it keeps its one sheet.
  auto* other = new TPageControl(form);
  other->SetParent(form);
  TTabSheet* sheet = f->TabSheet();
  // Reparenting to another page control keeps the same sheet: the first control still has one page
  // and the new one has none.
  f->SetParentComponent(other);
  EXPECT_EQ(f->TabSheet(), sheet);
  EXPECT_EQ(pages->PageCount(), 1);
  EXPECT_EQ(other->PageCount(), 0);

  // Without its sheet the frame stays where it is when the caption changes.
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  f->SetParent(panel);
  // Freeing the sheet clears the frame's reference to it. A caption change then goes to the group
  // box, and the frame stays on the panel.
  sheet->Free();
  EXPECT_EQ(f->TabSheet(), nullptr);
  f->SetCaption("Другой");
  EXPECT_EQ(f->Parent(), panel);
  EXPECT_EQ(f->GroupBox->PlainCaption(), "Другой");
  form->Free();
}

// Outside a page control, a caption of "&" hides the view action. With a real caption, each
// execution of the action hides or shows the parent panel, and the checked state follows.
TEST_F(GroupBoxFrames, OutsideAPageControlTheViewActionTogglesTheParent) {
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* f = Make<TGroupBoxFrame>(panel);
  f->SetParent(panel);
  f->SetCaption("&");
  EXPECT_FALSE(f->ViewFrameAction->Visible()) << "\"&\" hides the view action";
  f->SetCaption("Ссылки");
  EXPECT_TRUE(f->ViewFrameAction->Visible());
  EXPECT_EQ(f->GroupBox->PlainCaption(), "Ссылки");
  f->ViewFrameAction->Execute();
  EXPECT_FALSE(panel->Visible());
  EXPECT_FALSE(f->ViewFrameAction->Checked());
  f->ViewFrameAction->Execute();
  EXPECT_TRUE(panel->Visible());
  EXPECT_TRUE(f->ViewFrameAction->Checked());
  form->Free();
}

// Only the shown page opens its data. The first frame has CloseDataSets set, so leaving its page
// closes its dataset, while the second frame keeps its dataset open.
TEST_F(GroupBoxFrames, PagesOpenTheirDataWhenShownAndCloseItOnlyWhenAsked) {
  auto* form = new TForm(nullptr);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  auto* first = Make<TDBGroupBoxFrame>(pages);
  auto* second = Make<TDBGroupBoxFrame>(pages);
  first->SetDataSource(MemSource(form));
  second->SetDataSource(MemSource(form));
  first->CloseDataSets = true;
  TDataSet* one = first->DataSource()->DataSet();
  TDataSet* two = second->DataSource()->DataSet();
  EXPECT_FALSE(one->Active());
  EXPECT_FALSE(two->Active()) << "not shown yet";

  pages->ChangeActivePage(second->TabSheet());
  EXPECT_TRUE(two->Active());
  EXPECT_FALSE(one->Active());
  pages->ChangeActivePage(first->TabSheet());
  EXPECT_TRUE(one->Active());
  EXPECT_TRUE(two->Active()) << "the second frame keeps its data";
  pages->ChangeActivePage(second->TabSheet());
  EXPECT_FALSE(one->Active()) << "the first frame closes what it leaves";

  // The view action from a menu switches to the frame's page.
  first->ViewFrameAction->Execute();
  EXPECT_EQ(pages->ActivePage(), first->TabSheet());
  EXPECT_TRUE(one->Active());
  form->Free();
}

// A tree frame made without an owner has no tree module, and a change with a null node leaves it
// without one.
TEST_F(GroupBoxFrames, ATreeFrameWithoutATreeModuleIgnoresChanges) {
  auto* tree = Make<TTreeFrame>(nullptr);
  tree->DBTreeViewChange(tree->DBTreeView, nullptr);
  EXPECT_EQ(tree->TreeDM(), nullptr) << "a tree without a data source ignores changes";
  tree->Free();
}

}  // namespace
