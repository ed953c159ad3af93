// Save and undo as the user does them, watched from another session: in manual-commit mode a
// saved record waits for "Сохранить" (or the autosave timer), and "Отменить" drops it.
#include "db/metadata_registry.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "screens/main_window_browser.h"
#include "screens/main_data.h"
#include "screens/options_form.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

using uidriver::TClient;

namespace {

// An organisation's name as a second session sees it ("<none>" when it is not there).
QString OrgName(int id) {
  const QByteArray info = QStringLiteral("host=%1 dbname=%2 user=%3")
                              .arg(testsupport::PgHost(), testsupport::DemoDatabase(),
                                   testsupport::PgUser())
                              .toUtf8();
  PGconn* c = PQconnectdb(info.constData());
  PGresult* r = PQexec(c, QStringLiteral("SELECT name FROM orgs WHERE id = %1").arg(id).toUtf8().constData());
  const QString name = PQntuples(r) == 0 ? QStringLiteral("<none>") : QString::fromUtf8(PQgetvalue(r, 0, 0));
  PQclear(r);
  PQfinish(c);
  return name;
}

class Save : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(S("buh"), S("buh")));
    op = orvopf::OpForm();
    op->AutosaveCB->SetChecked(false);  // manual commit
    op->OkBtnClick(nullptr);
    orgs = std::make_unique<TOrvZeosSPList>(nullptr);
    TListDesc* list = orvdblists::GetDescList()->FindListDesc(S("справочник_организации"));
    ASSERT_NE(list, nullptr);
    orgs->SetConnection(orvzeosdb::GetConnection(orvmainf::FillCredentials(
        uidriver::DemoTemplate(), S("buh"), S("buh"))));
    orgs->SetListIDText(list->AliasID());
    orgs->SetProcExec(list->TableName() + QLatin1Char(' ') + list->Params);
    orgs->ListControl()->SetDesc(list);
    orgs->SetUniqueKeyFields(QStringLiteral("ID"));
    orgs->Open();
  }
  void TearDown() override {
    orgs.reset();
    if (op != nullptr) {
      op->AutosaveCB->SetChecked(true);
      op->AutosaveRG->SetItemIndex(0);
      op->OkBtnClick(nullptr);
    }
  }
  int Insert(const QString& name) {
    orgs->Insert();
    TField* id = orgs->FieldByName(QStringLiteral("ID"));
    orgs->ListControl()->AssignCounterValue(id);
    orgs->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    const int key = id->AsInteger();
    orgs->Post();
    return key;
  }
  void AnswerYes() {
    client.Dialogs().SetResponder([](const TDialogRequest&) {
      TDialogAnswer a;
      a.Button = 6;
      return a;
    });
  }
  TClient client{uidriver::DemoTemplate()};
  TOpForm* op = nullptr;
  std::unique_ptr<TOrvZeosSPList> orgs;
};

TEST_F(Save, SaveCommitsWhatWasPending) {
  TMainDM* dm = client.MainDM();
  EXPECT_TRUE(dm->CommitAction->Visible());
  const int id = Insert(S("ООО «Сохранённая»"));
  EXPECT_EQ(OrgName(id), S("<none>"));
  EXPECT_TRUE(dm->CommitAction->Enabled());
  AnswerYes();
  client.Click(QStringLiteral("MainDM.CommitAction"));
  EXPECT_EQ(client.BoxTexts().value(0), S("Сохранить изменения?"));
  EXPECT_EQ(OrgName(id), S("ООО «Сохранённая»"));
  EXPECT_FALSE(dm->CommitAction->Enabled());
}

TEST_F(Save, UndoDropsWhatWasPending) {
  const int id = Insert(S("ООО «Отменённая»"));
  AnswerYes();
  client.Click(QStringLiteral("MainDM.RollbackAction"));
  EXPECT_EQ(client.BoxTexts().value(0), S("Отменить изменения?"));
  EXPECT_EQ(OrgName(id), S("<none>"));
  EXPECT_FALSE(client.MainDM()->CommitAction->Enabled());
}

// What the list shows after "Отменить": the server's rows again, on the record it stood on.
TEST_F(Save, UndoShowsTheListAsTheServerHasIt) {
  const int added = Insert(S("ООО «Добавленная и отменённая»"));
  const int rows = orgs->RecordCount();
  orgs->First();
  orgs->Next();
  const int id = orgs->FieldByName(QStringLiteral("ID"))->AsInteger();
  const QString name = orgs->FieldByName(QStringLiteral("NAME"))->AsString();
  orgs->Edit();
  orgs->FieldByName(QStringLiteral("NAME"))->SetAsString(S("Имя, которого не будет"));
  orgs->Post();
  ASSERT_EQ(orgs->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
  AnswerYes();
  client.Click(QStringLiteral("MainDM.RollbackAction"));
  ASSERT_TRUE(orgs->Active());
  EXPECT_EQ(orgs->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
  EXPECT_EQ(orgs->FieldByName(QStringLiteral("NAME"))->AsString(), name);
  EXPECT_EQ(OrgName(id), name);
  EXPECT_EQ(orgs->RecordCount(), rows - 1);
  EXPECT_FALSE(orgs->Locate(QStringLiteral("ID"), Variant(added), {}));
}

// A list named as the one to update with an undone list (as a document's list is to its
// lines) is read again with it: it no longer shows a name that was never saved.
TEST_F(Save, UndoReadsTheListToUpdateAgainToo) {
  TOrvZeosSPList others(nullptr);
  others.SetConnection(orgs->Connection());
  others.SetListIDText(orgs->ListID());
  others.SetProcExec(orgs->ProcExec());
  others.ListControl()->SetDesc(orgs->ListControl()->Desc());
  others.SetUniqueKeyFields(QStringLiteral("ID"));
  orgs->MasterDataSetUpdate = &others;
  orgs->First();
  const int id = orgs->FieldByName(QStringLiteral("ID"))->AsInteger();
  const QString name = orgs->FieldByName(QStringLiteral("NAME"))->AsString();
  orgs->Edit();
  orgs->FieldByName(QStringLiteral("NAME"))->SetAsString(S("Имя, которого не будет"));
  orgs->Post();
  others.Open();
  ASSERT_TRUE(others.Locate(QStringLiteral("ID"), Variant(id), {}));
  ASSERT_EQ(others.FieldByName(QStringLiteral("NAME"))->AsString(), S("Имя, которого не будет"));
  AnswerYes();
  client.Click(QStringLiteral("MainDM.RollbackAction"));
  ASSERT_TRUE(others.Active());
  EXPECT_EQ(others.FieldByName(QStringLiteral("ID"))->AsInteger(), id);
  EXPECT_EQ(others.FieldByName(QStringLiteral("NAME"))->AsString(), name);
  orgs->MasterDataSetUpdate = nullptr;
}

TEST_F(Save, TheAutosaveTimerSaves) {
  op->AutosaveRG->SetItemIndex(1);
  op->OkBtnClick(nullptr);
  ASSERT_TRUE(op->AutosaveTimer->Enabled());
  const int id = Insert(S("ООО «Автосохранённая»"));
  op->AutosaveTimer->Timer();  // the tick, without waiting the minute
  client.Drain();
  EXPECT_TRUE(client.BoxTexts().isEmpty());  // no confirmation asked
  EXPECT_EQ(OrgName(id), S("ООО «Автосохранённая»"));
}

}  // namespace

namespace {

// Back to automatic saving with work pending: the work is saved first, then "Сохранить" goes.
TEST_F(Save, SwitchingBackToAutosaveSavesWhatWasPending) {
  TMainDM* dm = client.MainDM();
  const int id = Insert(S("ООО «Перед автосохранением»"));
  ASSERT_TRUE(dm->CommitAction->Enabled());
  op->AutosaveCB->SetChecked(true);
  op->OkBtnClick(nullptr);
  EXPECT_TRUE(client.BoxTexts().isEmpty());  // nothing asked
  EXPECT_EQ(OrgName(id), S("ООО «Перед автосохранением»"));
  EXPECT_FALSE(dm->CommitAction->Visible());
  EXPECT_FALSE(dm->CommitAction->Enabled());
}

}  // namespace
