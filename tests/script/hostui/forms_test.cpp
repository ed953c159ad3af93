// Forms that scripts create are shown by the component layer: modal unless Tag is -999 or
// the form is an MDI child, frames inline, "Application" the layer's application object.
#include "core/root_environment.h"
#include "platform/data/memdataset.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "script/lib/runtime_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "script/application.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh registry with the compiler and runtime library installed, plus one script
// table. The table's five IDs cover a modal form, a Tag -999 form, an MDI child, a frame followed
// by a form, and the application object.
class HostFormsTest : public ::testing::Test {
 protected:
  HostFormsTest() : root(orvcodeh::CreateRegistry()) {
    orvcode2::InstallCompiler(root);
    orvopf::RegisterRuntimeLibrary();
    app = orvlib99::OrvApp();
    owner = new TComponent(nullptr);
    auto* ds = new TMemDataSet(nullptr);
    ds->FieldDefs().Add(QStringLiteral("ROOTID"), ftString, 64);
    ds->FieldDefs().Add(QStringLiteral("SCRIPT"), ftMemo);
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("MODAL"), QStringLiteral("!Dlg:TForm\nCaption = 'Диалог'")});
    ds->AppendRecord({QStringLiteral("MODELESS"), QStringLiteral("!Win:TForm\nTag = -999")});
    ds->AppendRecord(
        {QStringLiteral("CHILD!"), QStringLiteral("!Child:TForm\nFormStyle = fsMDIChild")});
    ds->AppendRecord(
        {QStringLiteral("FRAME"), QStringLiteral("!Fr:TFrame\nTag = 3\n!Win2:TForm\nTag = -999")});
    ds->AppendRecord({QStringLiteral("APP"), QStringLiteral(".Application\nTitle = 'Заголовок'")});
    ds->Close();
    app->AddScriptDataSet(ds);
  }
  // Frees the owner before the app and the app before the root. Clearing the modal driver keeps a
  // later test from calling a lambda whose captured locals are gone.
  ~HostFormsTest() override {
    owner->Free();
    orvlib99::FreeOrvApp();
    root->Free();
    Application->SetModalDriver(nullptr);
  }
  TRootEnvScope env;
  THeadlessDialogs dialogs;
  // Dialog requests go to the headless dialogs for the fixture's lifetime. Tests check that they
  // stay empty, which means no error box was shown.
  TDialogServiceScope dialogScope{&dialogs};
  TRootCls* root;
  TOrvApp* app;
  TComponent* owner;
};

TEST_F(HostFormsTest, AFormIsShownModalAndFreedAfterwards) {
  QString shown;
  // Stands in for the modal loop. It records the form's name and caption and sets mrOk, as a user
  // closing the dialog would.
  Application->SetModalDriver([&](TCustomForm* f) {
    shown = f->Name() + QLatin1Char(':') + f->Caption();
    f->SetModalResult(mrOk);
  });
  app->RunScript(owner, QStringLiteral("MODAL"));
  EXPECT_EQ(shown, "Dlg:Диалог");
  // The modal form no longer belongs to the owner after the run.
  EXPECT_EQ(owner->FindComponent(QStringLiteral("Dlg")), nullptr);
  EXPECT_TRUE(dialogs.Requests.empty());
}

TEST_F(HostFormsTest, ATagMinus999FormIsShownAndLivesOn) {
  app->RunScript(owner, QStringLiteral("MODELESS"));
  auto* win = dynamic_cast<TForm*>(owner->FindComponent(QStringLiteral("Win")));
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->Visible());
}

TEST_F(HostFormsTest, FramesAreInlineAndTheApplicationIsTheLayers) {
  app->RunScript(owner, QStringLiteral("FRAME"));
  TComponent* frame = owner->FindComponent(QStringLiteral("Fr"));
  ASSERT_NE(frame, nullptr);  // created before the form that stopped the run
  // The frame is marked inline and still takes its Tag from the text.
  EXPECT_TRUE(frame->ComponentState().Contains(csInline));
  EXPECT_EQ(frame->Tag(), 3);
  app->RunScript(owner, QStringLiteral("APP"));
  EXPECT_EQ(Application->Title(), "Заголовок");
  EXPECT_TRUE(dialogs.Requests.empty());
}

TEST_F(HostFormsTest, AnOpenMDIChildIsShownMaximizedInsteadOfANewRoot) {
  // Stored before the first run. Its values are used exactly as they stand, with the same script
  // ID as the one that is run.
  orvlib99::PendingArgs() = new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(owner)),
                                                      TVarRec(static_cast<const TObject*>(nullptr)),
                                                      "L", "ObjTable", "CHILD!", "L", "CHILD!"});
  // A fresh root that the first run creates Child on.
  auto* r = new TOrvRoot(nullptr);
  app->RunScript(r, QStringLiteral("CHILD!"));
  auto* child = dynamic_cast<TForm*>(r->FindComponent(QStringLiteral("Child")));
  ASSERT_NE(child, nullptr);  // an MDI child stops the run and lives on
  EXPECT_EQ(r->FirstForm(), child);
  // The MDI child exists as the root's first form but is not yet visible.
  EXPECT_FALSE(child->Visible());
  // A second run of the same ID from the owner opens no new root: the count stays 1, and the
  // existing child is shown maximized instead.
  orvlib99::RunObjScript(owner, QStringLiteral("CHILD!"), QStringLiteral("L"), nullptr);
  EXPECT_EQ(app->GetRootCount(), 1);
  EXPECT_TRUE(child->Visible());
  EXPECT_EQ(child->WindowState(), wsMaximized);
}

}  // namespace

namespace {

// With an application object, a failed tryPOST is handled where unhandled exceptions go.
TEST_F(HostFormsTest, TryPostHandsAFailedPostToTheApplication) {
  TMemDataSet ds(nullptr);
  // NAME is a required field, so posting the appended empty row must fail.
  ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10, true);
  ds.CreateDataSet();
  ds.Append();
  // tryPOST is found by name among TDataSet's own items and called as the script would call it.
  auto* entry = dynamic_cast<TEntryItem*>(
      orvcodeh::FindCls(QStringLiteral("TDataSet"))->FindOwnItem(QStringLiteral("tryPOST")));
  ASSERT_NE(entry, nullptr);
  VariantArgs none;
  // The failed post answers false, and the dataset stays in insert mode. The error reaches the
  // dialog service as one error box that names the field.
  EXPECT_FALSE(entry->Call(&ds, none).ToBool());
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests[0].Flags & mbIconError, mbIconError);
  EXPECT_TRUE(dialogs.Requests[0].Text.contains(QStringLiteral("NAME")));
  EXPECT_EQ(ds.State(), dsInsert);
}

}  // namespace
