// Picking values into the cell of a data grid, as the user does in the main window: the
// organisation of a document and then its warehouse chosen in the select form that ".Выбор"
// opens (saved and seen from another session), Escape and a refused edit keeping the value, the picker each kind
// of field gets, the select form started in place of the main window, and the file dialog's
// filter.
#include "controls/data_grid.h"
#include "db/metadata_registry.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "platform/classes/actions.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "controls/search_grid.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/buttons.h"
#include "platform/ui/timers.h"
#include "screens/main_window_browser.h"
#include "screens/calculator_form.h"
#include "screens/calendar_form.h"
#include "screens/main_window_login.h"
#include "screens/main_data.h"
#include "screens/search_form.h"
#include "screens/select_form.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>


using uidriver::TClient;

namespace {

using testsupport::Observe;

class Pickers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(S("buh"), S("buh")));
    refs = client.Window()->FormRefs();
    ASSERT_NO_FATAL_FAILURE(OpenList(S("документы")));
  }
  // The named list of the demo, opened in the test's grid.
  void OpenList(const QString& name) {
    docs = std::make_unique<TOrvZeosSPList>(nullptr);
    TListDesc* list = orvdblists::GetDescList()->FindListDesc(name);
    ASSERT_NE(list, nullptr);
    docs->SetConnection(orvzeosdb::GetConnection(
        orvmainf::FillCredentials(uidriver::DemoTemplate(), S("buh"), S("buh"))));
    docs->SetListIDText(list->AliasID());
    docs->SetProcExec(list->TableName() + QLatin1Char(' ') + list->Params);
    docs->ListControl()->SetDesc(list);
    docs->SetUniqueKeyFields(QStringLiteral("ID"));
    docs->Open();
    // The grid belongs to the main window, as the grids of its panels do.
    source = new TDataSource(client.Window());
    source->SetDataSet(docs.get());
    grid = new TFDBGrid(client.Window());
    grid->AfterConstruction();
    grid->SetParent(client.Window());
    grid->SetViewportSize(600, 300);
    grid->SetDataSource(source);
    refs->UpdateActions();  // the form's idle update binds the grid it got
  }
  void TearDown() override {
    Application->SetModalDriver(nullptr);
    CloseList();
  }
  void CloseList() {
    if (grid != nullptr) grid->Free();
    if (source != nullptr) source->Free();
    grid = nullptr;
    source = nullptr;
    docs.reset();
  }
  // Puts the grid's cell on the field and tells the form, as entering the column does.
  void Enter(const char* field) {
    grid->SelectField(docs->FieldByName(S(field)));
    grid->OnColEnter(grid);
  }
  TCustomAction* Select() const { return static_cast<TCustomAction*>(refs->Action(2)); }
  TClient client{uidriver::DemoTemplate()};
  TXOrvFormRefs* refs = nullptr;
  std::unique_ptr<TOrvZeosSPList> docs;
  TDataSource* source = nullptr;
  TFDBGrid* grid = nullptr;
};

TEST_F(Pickers, EachKindOfFieldGetsItsPicker) {
  struct Case {
    const char* field;
    TXOrvFormRefs::TPicker picker;
  } cases[] = {{"ORG", TXOrvFormRefs::pkLookup},
               {"SUMMA", TXOrvFormRefs::pkCalculator},
               {"DOCDATE", TXOrvFormRefs::pkCalendar},
               {"NUM", TXOrvFormRefs::pkNone}};
  for (const Case& c : cases) {
    Enter(c.field);
    EXPECT_EQ(refs->Picker(), c.picker) << c.field;
    EXPECT_EQ(Select()->Enabled(), c.picker != TXOrvFormRefs::pkNone) << c.field;
    EXPECT_EQ(refs->Grid(), grid);
  }
  // The grid going takes the binding with it.
  Enter("ORG");
  grid->Free();
  grid = nullptr;
  EXPECT_EQ(refs->Grid(), nullptr);
  EXPECT_EQ(refs->FieldControl(), nullptr);
  EXPECT_FALSE(Select()->Enabled());
}

TEST_F(Pickers, AnOrganisationAndItsWarehousePickedInTurnAreSavedForOthersToSee) {
  ASSERT_TRUE(docs->Locate(QStringLiteral("ID"), Variant(7), 0));
  const int before = docs->FieldByName(QStringLiteral("ORGID"))->AsInteger();
  const int wanted = before == 12 ? 13 : 12;
  Enter("ORG");
  ASSERT_EQ(refs->Picker(), TXOrvFormRefs::pkLookup);
  QStringList shown;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* form = dynamic_cast<TSelectForm*>(f);
    ASSERT_NE(form, nullptr);
    shown << form->Caption();
    TDataSet* list = form->ObjTable();
    ASSERT_TRUE(list->Active());
    if (shown.size() == 1) {
      EXPECT_GT(list->RecordCount(), 100);  // the whole list to choose from
      EXPECT_EQ(list->FieldByName(QStringLiteral("ID"))->AsInteger(), before);  // on the value
      f->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                     "/select-form.png");
      ASSERT_TRUE(list->Locate(QStringLiteral("ID"), Variant(wanted), 0));
    } else {
      // The link's next field: the warehouse, asked for in turn.
      ASSERT_TRUE(list->Locate(QStringLiteral("ID"), Variant(2), 0));
    }
    form->OkBtn->Click();
  });
  refs->ExecuteSelect();
  EXPECT_EQ(shown, (QStringList{S("Организации"), S("Склады")}));
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("ORGID"))->AsInteger(), wanted);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("WAREHOUSEID"))->AsInteger(), 2);
  docs->Post();
  client.CommitAnsweringYes();
  EXPECT_EQ(Observe("SELECT orgid || '/' || warehouseid FROM documents WHERE id = 7"),
            QStringLiteral("%1/2").arg(wanted));
}

TEST_F(Pickers, EscapeInTheSecondOfTwoChainedPicksKeepsItsValue) {
  ASSERT_TRUE(docs->Locate(QStringLiteral("ID"), Variant(10), 0));
  const Variant warehouse = docs->FieldByName(QStringLiteral("WAREHOUSEID"))->Value();
  Enter("ORG");
  int shown = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* form = static_cast<TSelectForm*>(f);
    if (++shown == 1) {
      form->ObjTable()->Locate(QStringLiteral("ID"), Variant(14), 0);
      form->OkBtn->Click();
    } else {
      form->CancelBtn->Click();
    }
  });
  refs->ExecuteSelect();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("ORGID"))->AsInteger(), 14);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("WAREHOUSEID"))->Value().IsNull(), warehouse.IsNull());
  EXPECT_EQ(docs->State(), dsEdit);  // the first pick is kept for the user to post or cancel
  docs->Cancel();
}

TEST_F(Pickers, EscapeInTheSelectFormKeepsTheValue) {
  ASSERT_TRUE(docs->Locate(QStringLiteral("ID"), Variant(8), 0));
  const int before = docs->FieldByName(QStringLiteral("ORGID"))->AsInteger();
  Enter("ORG");
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* form = static_cast<TSelectForm*>(f);
    form->ObjTable()->Next();
    form->CancelBtn->Click();
  });
  refs->ExecuteSelect();
  EXPECT_EQ(docs->State(), dsBrowse);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("ORGID"))->AsInteger(), before);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
}

// The calendar writes a document's date, the calculator a line's quantity; a document's sum,
// which the server works out, takes no calculator result.
TEST_F(Pickers, TheCalculatorAndTheCalendarWriteTheirResultIntoTheCell) {
  ASSERT_TRUE(docs->Locate(QStringLiteral("ID"), Variant(10), 0));
  const double sum = docs->FieldByName(QStringLiteral("SUMMA"))->AsFloat();
  int calculators = 0;
  const auto calculate = [&](TCustomForm* f) {
    auto* calc = dynamic_cast<TCalculatorForm*>(f);
    ASSERT_NE(calc, nullptr);
    ++calculators;
    calc->Evaluate(S("1000 + 234.5"));
    calc->OkBtn->Click();
  };
  Enter("SUMMA");
  Application->SetModalDriver(calculate);
  refs->ExecuteSelect();
  EXPECT_EQ(calculators, 0);
  EXPECT_DOUBLE_EQ(docs->FieldByName(QStringLiteral("SUMMA"))->AsFloat(), sum);
  Enter("DOCDATE");
  const double day = EncodeDate(2024, 3, 15);
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* calendar = dynamic_cast<TCalendarForm*>(f);
    ASSERT_NE(calendar, nullptr);
    calendar->MonthCalendar->SetDate(day);
    calendar->OkBtn->Click();
  });
  refs->ExecuteSelect();
  EXPECT_DOUBLE_EQ(docs->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime(), day);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  docs->Cancel();

  CloseList();
  ASSERT_NO_FATAL_FAILURE(OpenList(S("документ_строки")));
  ASSERT_FALSE(docs->IsEmpty());
  Enter("QTY");
  Application->SetModalDriver(calculate);
  refs->ExecuteSelect();
  EXPECT_EQ(calculators, 1);
  EXPECT_DOUBLE_EQ(docs->FieldByName(QStringLiteral("QTY"))->AsFloat(), 1234.5);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  docs->Cancel();
}

TEST_F(Pickers, TheSearchButtonOpensTheSearchDialogOnTheFocusedGrid) {
  client.Window()->SetActiveControl(grid);
  refs->UpdateActions();  // the form's idle update: the focused grid can be searched
  EXPECT_TRUE(static_cast<TCustomAction*>(refs->Action(0))->Enabled());
  TDataSet* searched = nullptr;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* search = dynamic_cast<TSearchForm*>(f);
    ASSERT_NE(search, nullptr);
    searched = search->SearchGrid->DataSet();
    search->CancelBtn->Click();
  });
  client.Click(QStringLiteral("SearchAction"));
  EXPECT_EQ(searched, docs.get());
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  // Without a focused grid there is nothing to search.
  client.Window()->SetActiveControl(nullptr);
  refs->UpdateActions();
  EXPECT_FALSE(static_cast<TCustomAction*>(refs->Action(0))->Enabled());
}

TEST_F(Pickers, TheStartModuleShowsTheFormInPlaceOfTheMainWindowAndTellsTheChoice) {
  TSelectFormStartDM start(nullptr);
  bool mainShown = true;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* form = dynamic_cast<TSelectForm*>(f);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), S("Документ для отчёта"));
    EXPECT_EQ(form->DBGrid->GetDataSource(), source);
    EXPECT_EQ(start.Form(), form);
    mainShown = client.Window()->Visible();
    form->DBGridDblClick(form->DBGrid);
  });
  start.Start(source, S("Документ для отчёта"), false);
  EXPECT_TRUE(start.Timer->Enabled());
  start.Timer->Timer();  // the one tick
  EXPECT_FALSE(start.Timer->Enabled());
  EXPECT_TRUE(start.Result());
  EXPECT_FALSE(mainShown);
  EXPECT_TRUE(client.Window()->Visible());
  EXPECT_EQ(start.Form(), nullptr);
  // Cancelled, with the main window kept: no choice, and nothing is pending.
  Application->SetModalDriver([&](TCustomForm* f) {
    mainShown = client.Window()->Visible();
    static_cast<TSelectForm*>(f)->CancelBtn->Click();
  });
  start.Start(source, S("Документ"), true);
  start.Timer->Timer();
  EXPECT_FALSE(start.Result());
  EXPECT_TRUE(mainShown);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
}

// OK pressed while the chosen organisation is being edited in the select form: the edit is
// saved first, then the organisation is picked (the warehouse asked for next is left).
TEST_F(Pickers, OkPostsTheEditInTheSelectFormAndPicks) {
  ASSERT_TRUE(docs->Locate(QStringLiteral("ID"), Variant(11), 0));
  int wanted = 0;
  QString phone;
  Enter("ORG");
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* form = static_cast<TSelectForm*>(f);
    if (wanted != 0) {
      form->CancelBtn->Click();
      return;
    }
    TDataSet* orgs = form->ObjTable();
    orgs->Next();
    wanted = orgs->FieldByName(QStringLiteral("ID"))->AsInteger();
    phone = QStringLiteral("+7 495 000-11-%1").arg(wanted);
    orgs->Edit();
    orgs->FieldByName(QStringLiteral("PHONE"))->SetAsString(phone);
    form->OkBtn->Click();
    EXPECT_EQ(orgs->State(), dsBrowse);
  });
  refs->ExecuteSelect();
  EXPECT_EQ(client.BoxTexts(), QStringList());
  ASSERT_NE(wanted, 0);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("ORGID"))->AsInteger(), wanted);
  docs->Cancel();
  client.CommitAnsweringYes();
  EXPECT_EQ(Observe(QStringLiteral("SELECT phone FROM orgs WHERE id = %1").arg(wanted)), phone);
}

// A select form opened by a script whose root names a list but no field being edited: the
// list is there to look through, and OK hands nothing back.
TEST_F(Pickers, WithoutAFieldBeingEditedTheListOpensAndOkPicksNothing) {
  orvlib99::PendingArgs() = new TYA(
      nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(client.Window())),
                        TVarRec(static_cast<const TObject*>(nullptr)), S("документы"),
                        "ObjTable", "", S("документы"), ""});
  auto* root = new TOrvRoot(nullptr);
  auto* form = static_cast<TSelectForm*>(CreateComponentOfClass(TSelectForm::StaticClass(), root));
  int rows = -1;
  QString shownCaption;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* select = static_cast<TSelectForm*>(f);
    rows = select->ObjTable()->Active() ? select->ObjTable()->RecordCount() : -1;
    shownCaption = select->Caption();
    select->OkBtn->Click();
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_GT(rows, 1) << "the list is open to look through";
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  root->Free();
}

// Last of the database tests here: the refused write ends this session's transaction.
TEST_F(Pickers, ARefusedEditInTheSelectFormKeepsItOpenAndPicksNothing) {
  ASSERT_TRUE(docs->Locate(QStringLiteral("ID"), Variant(9), 0));
  const int before = docs->FieldByName(QStringLiteral("ORGID"))->AsInteger();
  Enter("ORG");
  int refused = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* form = static_cast<TSelectForm*>(f);
    TDataSet* orgs = form->ObjTable();
    orgs->Edit();
    orgs->FieldByName(QStringLiteral("INN"))->SetAsString(QStringLiteral("12345"));  // no INN
    form->OkBtn->Click();
    refused = int(client.BoxTexts().size());
    EXPECT_TRUE(client.BoxTexts().value(0).startsWith(S("Ошибка обновления данных !")))
        << client.BoxTexts().join("|").toStdString();
    EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
    // The close the OK button asks for is refused (once).
    TCloseAction close = caHide;
    form->FormClose(form, close);
    EXPECT_EQ(close, caNone);
    f->SetModalResult(mrNone);
    orgs->Cancel();
    form->CancelBtn->Click();
  });
  refs->ExecuteSelect();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(docs->FieldByName(QStringLiteral("ORGID"))->AsInteger(), before);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
}

TEST(FilePicker, TheFilterFollowsTheFilesExtension) {
  struct Case {
    const char* file;
    int index;
  } cases[] = {{"/tmp/a.xls", 1}, {"/tmp/b.DOC", 2}, {"/tmp/c.pdf", 3}, {"/tmp/d.doc.txt", 3}};
  for (const Case& c : cases)
    EXPECT_EQ(TXOrvFormRefs::FileFilterIndex(S(c.file)), c.index) << c.file;
}

}  // namespace
