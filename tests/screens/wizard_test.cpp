// Wizards as a user walks them: pages shown modally in turn, Next, Back and Cancel, pages
// skipped when disabled, step components that veto, the start action and its category.
#include "controls/access_aware_controls.h"
#include "controls/data_grid.h"
#include "platform/classes/actions.h"
#include "platform/data/datasource.h"
#include "platform/data/memdataset.h"
#include "platform/ui/forms.h"
#include "db/dataset_routines.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "screens/wizard.h"
#include "screens/wizard_report.h"
#include "script/function_components.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// A step component that answers a fixed code and counts its runs.
struct TStep : TObject {
  int code = 0;
  int runs = 0;
  int Run(TObject*, TObject*, int) {
    ++runs;
    return code;
  }
};

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    wiz = new TWiz(nullptr);
    wiz->SetName(QStringLiteral("Wiz"));
    wiz->SetCaption(QStringLiteral("Мастер"));
    for (const char* name : {"A", "B", "C"}) {
      auto* page = static_cast<TWizForm*>(CreateComponentOfClass(TWizForm::StaticClass(), wiz));
      page->SetName(QString::fromLatin1(name));
      page->SetWizCaption(QString::fromLatin1(name));
      pages.push_back(page);
    }
    AnswerYes(true);
  }
  void TearDown() override {
    Application->SetModalDriver(nullptr);
    client.Dialogs().SetResponder(nullptr);
    wiz->Free();
  }
  // A function component of the owner that answers code.
  TStep* Step(TComponent* owner, const char* name, int code) {
    auto* y = new TY(owner);
    y->SetName(QString::fromLatin1(name));
    auto* step = new TStep;
    step->code = code;
    y->BeforeIt.Bind<&TStep::Run>(step);
    steps_.emplace_back(step);
    return step;
  }
  // Runs the wizard with the driver pressing, on each page shown, the next of the buttons
  // ("next", "back", "cancel", "close"); answers the pages seen.
  QStringList Walk(const QStringList& presses) {
    QStringList seen;
    int i = 0;
    Application->SetModalDriver([&](TCustomForm* f) {
      auto* page = static_cast<TWizForm*>(f);
      seen << page->Name() + (page->WizBackAction->Enabled() ? "<" : "");
      const QString press = presses.value(i++, "cancel");
      if (press == "next") page->WizNextAction->Execute();
      else if (press == "back") page->WizBackAction->Execute();
      else if (press == "cancel") page->WizCancelAction->Execute();
      else page->Close();
      if (page->ModalResult() == mrNone) page->SetModalResult(mrCancel);  // never left hanging
    });
    result = wiz->Run(nullptr);
    return seen;
  }
  void AnswerYes(bool yes) {
    client.Dialogs().SetResponder([yes](const TDialogRequest&) {
      TDialogAnswer a;
      a.Button = yes ? mrYes : mrNo;
      return a;
    });
  }

  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  TWiz* wiz = nullptr;
  std::vector<TWizForm*> pages;
  int result = 0;
  std::vector<std::unique_ptr<TStep>> steps_;
};

TEST_F(Wizard, NextWalksThePagesAndBackReturns) {
  TStep* start = Step(wiz, "WizStart", -1);
  TStep* final = Step(wiz, "WizFinal", -1);
  // Back is enabled only where a page lies behind ("<").
  EXPECT_EQ(Walk({"next", "back", "next", "next", "next"}),
            (QStringList{"A", "B<", "A", "B<", "C<"}));
  EXPECT_EQ(pages[2]->ModalResult(), mrOk);  // Next on the last page ends with OK
  EXPECT_EQ(result, 0);
  EXPECT_EQ(start->runs, 1);
  EXPECT_EQ(final->runs, 1);
  EXPECT_EQ(pages[1]->Caption(), "Мастер - B");
}

TEST_F(Wizard, DisabledPagesAreSkippedAndANoPageWizardDoesNotOpen) {
  struct TVeto : TObject {
    void No(TObject*, bool& accept) { accept = false; }
  } veto;
  pages[0]->OnGetWizEnabled.Bind<&TVeto::No>(&veto);
  TStep* start = Step(wiz, "WizStart", -1);
  EXPECT_EQ(Walk({"next", "next"}), (QStringList{"B", "C<"}));
  for (TWizForm* p : pages) p->OnGetWizEnabled.Bind<&TVeto::No>(&veto);
  TStep* final = Step(wiz, "WizFinal", -1);
  start->runs = 0;
  EXPECT_TRUE(Walk({"next"}).isEmpty());
  EXPECT_EQ(start->runs, 0);
  EXPECT_EQ(final->runs, 0);
}

TEST_F(Wizard, StepsVetoAndOnlyForwardNeverGoesBack) {
  Step(pages[0], "NextMIClick", 1);  // keeps A open on Next
  AnswerYes(true);
  EXPECT_EQ(Walk({"next", "cancel"}), QStringList{"A"});
  EXPECT_EQ(pages[0]->ModalResult(), mrCancel);
  TStep* start = Step(wiz, "WizStart", 5);
  EXPECT_TRUE(Walk({"next"}).isEmpty());
  EXPECT_EQ(result, 5);
  start->code = -1;
  pages[0]->FindComponent("NextMIClick")->Free();
  wiz->OnlyForward = true;
  EXPECT_EQ(Walk({"next", "next", "next"}), (QStringList{"A", "B", "C"}));
}

TEST_F(Wizard, TheCloseButtonAsksAndNoKeepsThePage) {
  AnswerYes(false);
  // "close" answered No keeps A, which the driver then cancels (answered No again: stays);
  // so the page is left by Next.
  QStringList seen;
  int shows = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* page = static_cast<TWizForm*>(f);
    seen << page->Name();
    if (++shows == 1) {
      page->Close();
      EXPECT_EQ(page->ModalResult(), mrNone);
      EXPECT_TRUE(page->Visible());
      AnswerYes(true);
      page->Close();
      EXPECT_EQ(page->ModalResult(), mrCancel);
    }
  });
  wiz->Run(nullptr);
  EXPECT_EQ(seen, QStringList{"A"});
  EXPECT_EQ(client.BoxTexts(), (QStringList{"Закрыть окно?", "Закрыть окно?"}));
}

TEST_F(Wizard, TheStartActionIsFiledByCaptionAndRunsTheWizard) {
  TAction* action = wiz->StartAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->Owner(), pages[0]);  // the first page took it
  EXPECT_EQ(action->Category(), "0\\Сценарии");
  const struct {
    int image;
    const char* caption;
    const char* category;
    const char* shown;
  } cases[] = {
      {-1, "Отчёты@Акт сверки", "0\\Сценарии\\Отчёты", "Акт сверки"},
      {54, "Счета", "0\\Печать", "Счета"},
      {-1, "Печать накладной", "0\\Печать", "Печать накладной"},
      {3, "Расчёт", "*\\Сценарии", "Расчёт"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* other = new TWiz(nullptr);
    other->SetImageIndex(c.image);
    other->SetCaption(QString::fromUtf8(c.caption));
    CreateComponentOfClass(TWizForm::StaticClass(), other);
    EXPECT_EQ(other->StartAction()->Category(), QString::fromUtf8(c.category));
    EXPECT_EQ(other->StartAction()->Caption(), QString::fromUtf8(c.shown));
    other->Free();
  }
  // Executing it runs the wizard with the action disabled meanwhile.
  bool enabledDuring = true;
  Application->SetModalDriver([&](TCustomForm* f) {
    enabledDuring = action->Enabled();
    static_cast<TWizForm*>(f)->SetModalResult(mrCancel);
  });
  action->Execute();
  EXPECT_FALSE(enabledDuring);
  EXPECT_TRUE(action->Enabled());
}

TEST_F(Wizard, AScriptButtonShowsWithItsCaptionAndAsksFirst) {
  auto* button = new tyButton(pages[0]);
  ASSERT_NE(button->Button(), nullptr);
  EXPECT_FALSE(button->Button()->Visible());
  button->SetCaption(QStringLiteral("Подписать"));
  EXPECT_TRUE(button->Button()->Visible());
  button->RequestText = QStringLiteral("Подписать документ?");
  TStep* run = Step(button, "Inner", 0);
  AnswerYes(false);
  button->Button()->Click();
  EXPECT_EQ(run->runs, 0);
  AnswerYes(true);
  button->Button()->Click();
  EXPECT_EQ(run->runs, 1);
  EXPECT_EQ(client.BoxTexts(), (QStringList{"Подписать документ?", "Подписать документ?"}));
}

}  // namespace

namespace {

// The report wizard's module: its lists come from the installation, and the Tag a script
// sets chooses the report group of the current object.
TEST(WizardReports, TheTagChoosesTheReportGroupOfTheObjectList) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  uidriver::TClient client(uidriver::DemoTemplate());
  ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
  auto* dm = static_cast<TWizReportDM*>(
      CreateComponentOfClass(TWizReportDM::StaticClass(), nullptr));
  ASSERT_NE(dm->ObjTable(), nullptr);
  ASSERT_NE(dm->RepTable(), nullptr);
  EXPECT_EQ(orvdbutils::GetListID(dm->ObjTable()), QString::fromUtf8("отчет_к"));
  EXPECT_EQ(orvdbutils::GetListID(dm->RepTable()), QString::fromUtf8("фп_отчеты"));
  EXPECT_EQ(dm->ObjTable()->Tag(), -1);
  EXPECT_EQ(dm->RepTable()->Tag(), 0);
  SetPropValue(dm, QStringLiteral("Tag"), Variant(5));  // as a script writes it
  EXPECT_EQ(GetPropValue(dm, QStringLiteral("Tag")).ToInt64(), 5);
  EXPECT_EQ(orvdbutils::GetParamValueByName(dm->ObjTable(), QStringLiteral("SPBASEID")).ToInt64(),
            5);
  EXPECT_TRUE(
      orvdbutils::GetParamValueByName(dm->RepTable(), QStringLiteral("BASEID")).IsNull());
  dm->Free();
}

}  // namespace

namespace {

// A record grid placed on a page before it shows takes the page's keys: Ctrl+Delete asks
// "Удалить и выйти?" in place of the grid's own question.
TEST(WizardRecordGrid, GridsOnAPageTakeItsKeysWhenItShows) {
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  auto* page = static_cast<TWizForm*>(CreateComponentOfClass(TWizForm::StaticClass(), nullptr));
  auto* ds = new TMemDataSet(page);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->CreateDataSet();
  for (int i = 1; i <= 3; ++i) ds->AppendRecord({Variant(i)});
  auto* source = new TDataSource(page);
  source->SetDataSet(ds);
  auto* grid = new TOrvDBRecGrid(page);
  grid->AfterConstruction();
  grid->SetParent(page->ClientPanel);
  grid->SetDataSource(source);
  page->Show();
  client.Dialogs().SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = mrNo;
    return a;
  });
  grid->DispatchKeyDown(VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(client.BoxTexts(), QStringList{"Удалить и выйти?"});
  page->Free();
}

}  // namespace

namespace {

// What the user typed into a grid's cell and left open in its editor is kept by Next and
// dropped by Cancel.
TEST(WizardGridEdits, NextKeepsTheTextLeftInACellsEditor) {
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  const struct {
    const char* press;
    const char* kept;
  } cases[] = {{"next", "Новое"}, {"cancel", "Старое"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    auto* wiz = new TWiz(nullptr);
    auto* page = static_cast<TWizForm*>(CreateComponentOfClass(TWizForm::StaticClass(), wiz));
    auto* ds = new TMemDataSet(page);
    ds->FieldDefs().Add("NAME", ftString, 20);
    ds->CreateDataSet();
    ds->AppendRecord({Variant(QString::fromUtf8("Старое"))});
    auto* source = new TDataSource(page);
    source->SetDataSet(ds);
    auto* grid = new TFDBGrid(page);
    grid->AfterConstruction();
    grid->SetParent(page->ClientPanel);
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    client.Dialogs().SetResponder([](const TDialogRequest&) {
      TDialogAnswer a;
      a.Button = mrYes;
      return a;
    });
    Application->SetModalDriver([&](TCustomForm* f) {
      QApplication::setActiveWindow(f->Widget());
      grid->SetFocus();
      client.Drain();
      EXPECT_TRUE(client.TypeAtFocus(QString::fromUtf8("Новое")));
      EXPECT_TRUE(grid->EditorMode());
      auto* p = static_cast<TWizForm*>(f);
      if (QLatin1String(c.press) == QLatin1String("next")) p->WizNextAction->Execute();
      else p->WizCancelAction->Execute();
      if (p->ModalResult() == mrNone) p->SetModalResult(mrCancel);
    });
    wiz->Run(nullptr);
    Application->SetModalDriver(nullptr);
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), QString::fromUtf8(c.kept));
    wiz->Free();
  }
}

}  // namespace
