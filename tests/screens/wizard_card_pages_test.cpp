// The document card wizard over the demo's memos, as buh works on them: the card page shown
// as a wizard page, resolutions given, the memo moved through its states (another session
// sees each move), the notice letters queued byte for byte, a move the server refuses at
// COMMIT or after its state row is written (saves committed at once or kept for the user's
// save), the read confirmation and a damaged letter template.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "core/root_environment.h"
#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "platform/classes/actions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/pagecontrols.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/card_data.h"
#include "screens/object_data.h"
#include "screens/options_form.h"
#include "screens/wizard_card.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using testsupport::Observe;


// The installation's settings as the test gives them; everything else as the program reads it.
class TTestParams : public IrParams {
 public:
  IrParams* inner = nullptr;
  std::map<QString, QString> values;  // "Section/Key"
  QString ReadString(const QString& section, const QString& key, const QString& def) override {
    auto it = values.find(section + '/' + key);
    if (it != values.end()) return it->second;
    return inner != nullptr ? inner->ReadString(section, key, def) : def;
  }
  QString Value(const QString& name) override { return inner ? inner->Value(name) : QString(); }
  int ReadInteger(const QString& section, const QString& key, int def) override {
    auto it = values.find(section + '/' + key);
    if (it != values.end()) return it->second.toInt();
    return inner != nullptr ? inner->ReadInteger(section, key, def) : def;
  }
};

class CardWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(S("buh"), S("buh")));
    params.inner = orvcls::RootEnv().Params;
    params.values = {{"Letters/Host", "orv.test"}, {"Letters/Port", "8080"}};
    // The letters the server queues lead to the installation's web server.
    Observe(S("UPDATE val_vallist SET vstring = 'orv.test:8080' WHERE rootid = 'ВЕБСЕРВЕРПИСЕМ'"));
    orvcls::RootEnv().Params = &params;
    client.Dialogs().SetResponder([this](const TDialogRequest& r) {
      asked << r.Text;
      TDialogAnswer a;
      a.Button = answers.isEmpty() ? mrYes : answers.takeFirst();
      return a;
    });
    root = new TOrvRoot(nullptr);
    orvlib99::FindOrvApp()->SetLastRoot(root);
    auto* objdm = static_cast<TObjDM*>(CreateComponentOfClass(TObjDM::StaticClass(), root));
    memos = orvdbutils::CreateListDataSet(objdm, S("Memos"), S("служебные_записки"),
                                          S(":ID, :FILTER, :ORDER"), S("ID"), nullptr);
    objdm->ObjDS->SetDataSet(memos);
    memos->Open();
    card = static_cast<TCardDM*>(CreateComponentOfClass(CardClass(), root));
    // The wizard a script makes: a card page reading "CardDM".
    wiz = new TWiz(root);
    wiz->SetCaption(S("Карточка"));
    page = static_cast<TWizCardForm*>(CreateComponentOfClass(PageClass(), wiz));
    page->SetWizCaption(S("Служебная записка"));
  }
  virtual TClass CardClass() const { return TCardDM::StaticClass(); }
  virtual TClass PageClass() const { return TWizCardForm::StaticClass(); }
  void TearDown() override {
    Application->SetModalDriver(nullptr);
    if (root != nullptr) root->Free();
    if (params.inner != nullptr) orvcls::RootEnv().Params = params.inner;
    client.Dialogs().SetResponder(nullptr);
  }

  // Shows the memo's card as the wizard's page; act runs on the page while it is shown and
  // a page still open afterwards is left with Cancel. Answers the result act left.
  int ShowCard(int memo, const std::function<void(TWizCardForm*)>& act) {
    EXPECT_TRUE(memos->Locate(S("ID"), Variant(memo), {}));
    int result = mrNone;
    Application->SetModalDriver([&](TCustomForm* f) {
      act(page);
      result = f->ModalResult();
      if (f->ModalResult() == mrNone) f->SetModalResult(mrCancel);
    });
    wiz->Run(nullptr);
    Application->SetModalDriver(nullptr);
    return result;
  }
  TDataSet* Events() { return card->EventsTable(); }
  TDataSet* Next() { return card->NextEventsTable(); }
  // buh gives the resolution type on its resolution of the shown state.
  void Resolve(int type) {
    ASSERT_TRUE(Events()->Locate(S("SENDER"), Variant(2), {}));
    Events()->Edit();
    Events()->FieldByName(S("ETYPEID"))->SetAsInteger(type);
    Events()->Post();
  }
  // The default recipients of the shown state, added through the card's menu command.
  void AddDefaultRecipients(TWizCardForm* page) {
    ASSERT_TRUE(Next()->Locate(S("ID"), Variant(0), {}));
    page->AddSendersMI->Click();
  }
  static int Level(TDataSet* ds) {
    auto* c = dynamic_cast<TZConnection*>(Supports<IDataSetConnection>(ds)->GetConnection());
    return c != nullptr ? c->TransactionLevel() : -1;
  }
  static QString State(int memo) {
    return Observe(QStringLiteral("SELECT stateid FROM documents WHERE id = %1").arg(memo));
  }
  static QString Letter(const char* to) {
    return Observe(QStringLiteral("SELECT lettertext FROM outbox WHERE recipient = '%1' "
                                  "ORDER BY id DESC LIMIT 1").arg(QString::fromLatin1(to)));
  }
  static QString Letters() { return Observe(S("SELECT count(*) FROM outbox")); }

  uidriver::TClient client{uidriver::DemoTemplate()};
  TTestParams params;
  QStringList asked;
  QList<int> answers;
  TOrvRoot* root = nullptr;
  TDataSet* memos = nullptr;
  TCardDM* card = nullptr;
  TWiz* wiz = nullptr;
  TWizCardForm* page = nullptr;
};

// The memo's letter as its template gives it for a recipient and the choices of the state
// the memo left.
QString MemoLetter(const char* names, const char* choices) {
  return S("<html><body>\r\n<p>") + S(names) +
         S(", добрый день!</p>\r\n<p>Служебная записка <a href=\"http://orv.test:8080/ORV/9001/5/R\">"
           "№ СЗ-1 от 03.06.2023</a> ждёт вашего решения.</p>\r\n"
           "<p>Дата: 03.06.2023, номер: <b>СЗ-1</b>.</p>\r\n<p>Решения: ") +
         S(choices) + S("</p>\r\n</body></html>\r\n");
}

TEST_F(CardWizard, AMemoWalksThroughItsStatesWithItsLetters) {
  ASSERT_EQ(State(9001), "11");
  // Draft: the default recipients of the review, then the resolution that sends it there.
  int result = ShowCard(9001, [&](TWizCardForm* page) {
    AddDefaultRecipients(page);
    EXPECT_EQ(Next()->RecordCount(), 4);  // the choice and three people
    Resolve(101);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(asked.value(0), S("Сохранить изменения и перейти в следующее состояние?\r(На рассмотрении)"));
  EXPECT_EQ(State(9001), "12");
  EXPECT_EQ(Observe(S("SELECT count(*) FROM resolutions r JOIN docstates h ON h.id = r.docstateid "
                      "WHERE h.docid = 9001 AND h.stateid = 12")),
            "3");
  // Letters to the two recipients with an address (sklad has none).
  EXPECT_EQ(Letters(), "2");
  EXPECT_EQ(Letter("buh@demo.local"),
            MemoLetter("Ёлкина Анна Петровна",
                       "<a href=\"http://orv.test:8080/ORV/9001/EVT/101/1\">Направить на "
                       "рассмотрение</a>"));
  EXPECT_EQ(Letter("director@demo.local"),
            MemoLetter("Орлов Виктор Сергеевич",
                       "<a href=\"http://orv.test:8080/ORV/9001/EVT/101/1\">Направить на "
                       "рассмотрение</a>"));

  // Review: approved, with the letter to the one recipient of the approval.
  asked.clear();
  result = ShowCard(9001, [&](TWizCardForm* page) {
    EXPECT_EQ(card->StatesTable()->FieldByName(S("TYPEID"))->AsInteger(), 12);
    AddDefaultRecipients(page);
    Resolve(111);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(asked.value(0), S("Сохранить изменения и перейти в следующее состояние?\r(Утверждена)"));
  EXPECT_EQ(State(9001), "13");
  EXPECT_EQ(Observe(S("SELECT coalesce(nextstate::text, 'null') FROM documents WHERE id = 9001")), "null");
  EXPECT_EQ(Letters(), "3");
  EXPECT_EQ(Letter("buh@demo.local"),
            MemoLetter("Ёлкина Анна Петровна",
                       "<a href=\"http://orv.test:8080/ORV/9001/EVT/111/1\">Утвердить</a> | "
                       "<a href=\"http://orv.test:8080/ORV/9001/EVT/112/1\">Вернуть на доработку</a>"));
}

TEST_F(CardWizard, DecliningResetsTheResolutionAndARefusedMoveLeavesTheMemo) {
  // СЗ-2 has no text: approving it is refused when the transaction commits.
  const QString letters = Letters();
  answers = {mrNo, mrYes};
  const int result = ShowCard(9002, [&](TWizCardForm*) {
    Resolve(111);
    // Declined: the resolution has its own type again and no answer date.
    EXPECT_EQ(Events()->FieldByName(S("ETYPEID"))->AsInteger(), 110);
    EXPECT_TRUE(Events()->FieldByName(S("ADATE"))->IsNull());
    Resolve(111);
    EXPECT_EQ(Level(card->StatesTable()), 0) << "no transaction level is left open";
    EXPECT_EQ(card->StatesTable()->RecordCount(), 2) << "the refused state row is gone";
    EXPECT_EQ(card->StatesTable()->State(), dsBrowse);
  });
  EXPECT_EQ(result, mrNone) << "the page stays open";
  ASSERT_EQ(asked.size(), 3);
  EXPECT_TRUE(asked[2].contains(S("без текста не может быть утверждена"))) << asked[2].toStdString();
  EXPECT_EQ(State(9002), "12");
  EXPECT_EQ(Observe(S("SELECT count(*) FROM docstates WHERE docid = 9002")), "2");
  EXPECT_EQ(Letters(), letters);
}

// A move that fails after its state row is written: by the second of its letters or by the
// clearing of the next state, with saves committed at once (autosave) or kept for the user's
// save. Nothing of the move stays, the user reads the server's words, and the same card then
// moves the memo.
struct TMoveFault {
  const char* name;
  bool autosave;
  const char* trigger;  // where the fault sits
  int memo;
};

void PrintTo(const TMoveFault& c, std::ostream* os) { *os << c.name; }

class CardMoveFault : public CardWizard, public ::testing::WithParamInterface<TMoveFault> {
 protected:
  void SetUp() override {
    CardWizard::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    op = orvopf::OpForm();
    ASSERT_NE(op, nullptr);
    SetAutosave(GetParam().autosave);
    // A memo of its own in the draft, with the draft's state row and buh's resolution.
    memo = GetParam().memo;
    Observe(QStringLiteral(
                "INSERT INTO documents (id, typeid, num, docdate, orgid, stateid, note) VALUES "
                "(%1, 5, 'СЗ-%1', '2023-07-01', 100, 11, 'Текст');"
                "INSERT INTO docstates (id, docid, stateid, changed, uid) VALUES (%2, %1, 11, now(), 2);"
                "INSERT INTO resolutions (id, docid, stateid, typeid, sender, text, created, docstateid, "
                "evtid) VALUES (%3, %1, 11, 1, 2, 'Подготовить', now(), %2, 100)")
                .arg(memo)
                .arg(memo + 80000)
                .arg(memo + 81000));
    memos->Refresh();
    // The fault fires only while armed; arming touches no table the client locks.
    Observe(S("CREATE TABLE card_move_fault_switch (armed bool NOT NULL, letters bigint NOT NULL);"
              "INSERT INTO card_move_fault_switch VALUES (false, 0);"
              "CREATE FUNCTION card_move_fault() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
              "SET search_path = public AS $$ BEGIN "
              "  IF (SELECT armed FROM card_move_fault_switch) AND (TG_TABLE_NAME <> 'outbox' OR "
              "      (SELECT count(*) FROM outbox) > (SELECT letters FROM card_move_fault_switch)) THEN "
              "    RAISE EXCEPTION 'Сбой после записи состояния (%)', TG_TABLE_NAME; "
              "  END IF; RETURN NEW; END $$;") +
            S(GetParam().trigger));
  }
  void TearDown() override {
    if (op != nullptr) SetAutosave(true);
    // Cleanup must not wait for a transaction the client still holds.
    Observe(QStringLiteral("SET lock_timeout = '5s'; DROP TABLE IF EXISTS card_move_fault_switch;"
                           "DROP FUNCTION IF EXISTS card_move_fault() CASCADE;"
                           "DELETE FROM documents WHERE id = %1")
                .arg(memo));
    CardWizard::TearDown();
  }
  void SetAutosave(bool on) {
    op->AutosaveCB->SetChecked(on);
    op->OkBtnClick(nullptr);
  }
  static void Arm(bool on) {
    Observe(on ? S("UPDATE card_move_fault_switch SET armed = true, "
                   "letters = (SELECT count(*) FROM outbox)")
               : S("UPDATE card_move_fault_switch SET armed = false"));
  }
  // What the server holds of the memo: its state, state rows and next state.
  QString Held() const {
    return Observe(QStringLiteral("SELECT d.stateid || '/' || (SELECT count(*) FROM docstates h "
                                  "WHERE h.docid = d.id) || '/' || coalesce(d.nextstate::text, '-') "
                                  "FROM documents d WHERE d.id = %1")
                       .arg(memo));
  }
  // The user's save when saves wait for it.
  void SaveIfManual() {
    if (!GetParam().autosave) client.Click(S("MainDM.CommitAction"));
  }

  TOpForm* op = nullptr;
  int memo = 0;
};

TEST_P(CardMoveFault, NothingOfTheMoveStaysAndTheCardMovesTheMemoAfterwards) {
  const QString letters = Letters();
  const int result = ShowCard(memo, [&](TWizCardForm* page) {
    AddDefaultRecipients(page);
    const int level = Level(card->StatesTable());
    Arm(true);
    Resolve(101);
    Arm(false);
    EXPECT_EQ(page->ModalResult(), mrNone) << "the page stays open";
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().contains(S("Сбой после записи состояния"))) << asked.last().toStdString();
    EXPECT_EQ(Level(card->StatesTable()), level) << "the move leaves no level of its own";
    EXPECT_EQ(card->StatesTable()->RecordCount(), 1) << "the failed state row is gone";
    EXPECT_EQ(card->StatesTable()->State(), dsBrowse);
    SaveIfManual();
    EXPECT_EQ(Held(), "11/1/12") << "the resolution is kept, the move is not";
    EXPECT_EQ(Letters(), letters);
    // The same card moves the memo once the server takes it.
    asked.clear();
    Resolve(101);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0], S("Сохранить изменения и перейти в следующее состояние?\r(На рассмотрении)"));
    EXPECT_TRUE(asked.last().endsWith(S(" переведён в состояние \"На рассмотрении\".")))
        << asked.join("|").toStdString();
  });
  EXPECT_EQ(result, mrOk);
  SaveIfManual();
  EXPECT_EQ(Held(), "12/2/-");
  EXPECT_EQ(Letters().toInt(), letters.toInt() + 2);
  EXPECT_EQ(Level(card->StatesTable()), 0);
}

const char kLetterFault[] =
    "CREATE TRIGGER card_move_fault BEFORE INSERT ON outbox FOR EACH ROW "
    "EXECUTE FUNCTION card_move_fault()";
const char kNextStateFault[] =
    "CREATE TRIGGER card_move_fault BEFORE UPDATE OF nextstate ON documents FOR EACH ROW "
    "WHEN (OLD.nextstate IS NOT NULL AND NEW.nextstate IS NULL) EXECUTE FUNCTION card_move_fault()";

INSTANTIATE_TEST_SUITE_P(Saves, CardMoveFault,
                         ::testing::Values(TMoveFault{"AutosaveLetter", true, kLetterFault, 9020},
                                           TMoveFault{"AutosaveNextState", true, kNextStateFault, 9021},
                                           TMoveFault{"ManualLetter", false, kLetterFault, 9022},
                                           TMoveFault{"ManualNextState", false, kNextStateFault, 9023}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardWizard, ReadConfirmationIsAskedOnlyWhenTheInstallationWantsIt) {
  Observe(S("DELETE FROM docviews WHERE docid = 9003"));
  ShowCard(9003, [](TWizCardForm*) {});
  EXPECT_TRUE(asked.isEmpty()) << "OpenCardEvent is \"0\" unless set";
  params.values["Confirm/OpenCardEvent"] = "1";
  answers = {mrNo};
  ShowCard(9003, [](TWizCardForm*) {});
  EXPECT_EQ(asked, QStringList{S("Известить об ознакомлении с документом?")});
  EXPECT_EQ(Observe(S("SELECT count(*) FROM docviews WHERE docid = 9003")), "0");
  asked.clear();
  ShowCard(9003, [](TWizCardForm*) {});
  EXPECT_EQ(Observe(S("SELECT count(*) FROM docviews WHERE docid = 9003")), "1");
  asked.clear();
  ShowCard(9003, [](TWizCardForm*) {});
  EXPECT_TRUE(asked.isEmpty()) << "a read document is not asked about again";
}

TEST_F(CardWizard, ADamagedLetterTemplateIsRefusedAndTheCardStillOpens) {
  const QString image = Observe(S("SELECT encode(image, 'hex') FROM letters WHERE id = 3"));
  // A zlib header followed by bytes that do not inflate.
  Observe(S("UPDATE letters SET image = '\\x789c0102030405'::bytea WHERE id = 3"));
  const QString letters = Letters();
  bool shown = false;
  ShowCard(9003, [&](TWizCardForm* page) {
    shown = page->Visible() && Events()->Active() && !Events()->IsEmpty();
    AddDefaultRecipients(page);
    // A double click on the choice gives the resolutions the type of that name.
    ASSERT_TRUE(Next()->Locate(S("ID"), Variant(0), {}));
    page->NextEventsDBGridDblClick(page->NextEventsDBGrid);
  });
  Observe(QStringLiteral("UPDATE letters SET image = decode('%1', 'hex') WHERE id = 3").arg(image));
  EXPECT_TRUE(shown);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], S("Сохранить изменения и перейти в следующее состояние?\r(На рассмотрении)"));
  EXPECT_TRUE(asked.last().contains(S("Шаблон письма повреждён"))) << asked.last().toStdString();
  EXPECT_EQ(State(9003), "11");
  EXPECT_EQ(Letters(), letters);
}

TEST_F(CardWizard, AHandOverOnlyReachesTheAdministratorWhoMovesTheMemo) {
  Observe(S("UPDATE wf_states SET gotoadmin = 'T' WHERE doctypeid = 5 AND stateid = 11"));
  answers = {mrYes};
  int result = ShowCard(9003, [&](TWizCardForm* page) {
    AddDefaultRecipients(page);
    Resolve(101);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(asked.value(0), S("Передать администратору документооборота для перевода в следующее "
                              "состояние?\r(На рассмотрении)"));
  EXPECT_EQ(State(9003), "11") << "handed over, not moved";
  EXPECT_EQ(Observe(S("SELECT nextstate FROM documents WHERE id = 9003")), "12");
  // The administrator's page moves it with its own button.
  asked.clear();
  page->DocAdminForm = true;
  result = ShowCard(9003, [&](TWizCardForm* p) {
    EXPECT_TRUE(p->NextStateBtn->Visible());
    EXPECT_EQ(p->NextStatePanel->Caption(), S("На рассмотрении"));
    p->NextStateBtnClick(p->NextStateBtn);
  });
  Observe(S("UPDATE wf_states SET gotoadmin = 'F' WHERE doctypeid = 5 AND stateid = 11"));
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(asked.value(0), S("Сохранить изменения и перейти в следующее состояние?\r(На рассмотрении)"));
  EXPECT_EQ(State(9003), "12");
}

TEST_F(CardWizard, AMemoWithoutStatesMakesNoServerCalls) {
  // A memo that has no state row yet: nothing to confirm, no recipients to add.
  Observe(S("INSERT INTO documents (id, typeid, num, docdate, orgid, stateid) "
            "VALUES (9010, 5, 'СЗ-10', '2023-07-01', 100, 11)"));
  memos->Refresh();
  params.values["Confirm/OpenCardEvent"] = "1";
  ShowCard(9010, [&](TWizCardForm* page) {
    EXPECT_TRUE(card->StatesTable()->IsEmpty());
    page->AddSendersMIClick(page->AddSendersMI);
  });
  EXPECT_TRUE(asked.isEmpty()) << asked.join("|").toStdString();
  EXPECT_EQ(Observe(S("SELECT count(*) FROM cardrecipients WHERE docid = 9010")), "0");
  Observe(S("DELETE FROM documents WHERE id = 9010"));
}

TEST_F(CardWizard, TheOperationsPanelFoldsToItsTabsAndATabOpensIt) {
  ShowCard(9002, [&](TWizCardForm* page) {
    EXPECT_EQ(page->OperPanel->Height(), 28);
    EXPECT_FALSE(page->AllGridsPanel->Visible());
    page->CardPageControl->SetActivePage(page->BasedTabSheet);
    page->CardPageControlChange(page->CardPageControl);
    EXPECT_EQ(page->OperPanel->Height(), 160);
    EXPECT_TRUE(page->BasedPanel->Visible());
    EXPECT_FALSE(page->EventsPanel->Visible());
    EXPECT_TRUE(card->ChildTable()->Active()) << "the attachments are read once their tab shows";
    page->CardPageControl->SetActivePage(page->EventsTabSheet);
    page->CardPageControlChange(page->CardPageControl);
    // The menu offers default recipients on a choice and copying on a recipient.
    auto* copy = static_cast<TCustomAction*>(page->FindComponent(S("CopyRecAction")));
    page->SetActiveControl(page->NextEventsDBGrid);
    AddDefaultRecipients(page);
    ASSERT_TRUE(Next()->Locate(S("ID"), Variant(0), {}));
    page->PopupMenuPopup(page->RootPopupMenu);
    EXPECT_TRUE(page->AddSendersMI->Visible());
    EXPECT_FALSE(copy->Enabled());
    ASSERT_TRUE(Next()->Locate(S("SENDER"), Variant(2), {}));
    page->PopupMenuPopup(page->RootPopupMenu);
    EXPECT_FALSE(page->AddSendersMI->Visible());
    EXPECT_TRUE(copy->Enabled());
    page->RenderToPng(testsupport::TempFolder() + S("/card-wizard.png"));
    // Picked there, the copy puts the recipient's row into the list once more.
    const int recipients = Next()->RecordCount();
    const QPoint at = page->NextEventsDBGrid->Widget()->mapToGlobal(QPoint(40, 30));
    ASSERT_TRUE(client.Pick(page->RootPopupMenu, S("Копировать"), at));
    EXPECT_EQ(Next()->State(), dsInsert) << client.BoxTexts().join("|").toStdString();
    EXPECT_EQ(Next()->FieldByName(S("SENDER"))->AsInteger(), 2);
    Next()->Cancel();
    EXPECT_EQ(Next()->RecordCount(), recipients);
  });
}

// The page with the basis documents and the deadlines, on the module with them.
class BigCardWizard : public CardWizard {
 protected:
  TClass CardClass() const override { return TMCardDM::StaticClass(); }
  TClass PageClass() const override { return TWizMCardForm::StaticClass(); }
};

TEST_F(BigCardWizard, ItsTabsReadTheirListsAndNextRunsTheSchedule) {
  auto* big = static_cast<TWizMCardForm*>(page);
  auto* module = static_cast<TMCardDM*>(card);
  // The script binds the schedule calculation to the page.
  big->SPCalcReglDS->SetDataSet(module->SPCalcReglTable());
  ShowCard(9003, [&](TWizCardForm*) {
    for (TTabSheet* tab : {big->LinksTabSheet, big->StateDatesTabSheet}) {
      big->CardPageControl->SetActivePage(tab);
      big->CardPageControlChange(big->CardPageControl);
    }
    EXPECT_TRUE(module->LinksTable()->Active());
    EXPECT_TRUE(module->StateDatesTable()->Active());
    EXPECT_TRUE(big->StateDatesPanel->Visible());
    EXPECT_FALSE(big->LinksPanel->Visible());
    ASSERT_FALSE(module->StateDatesTable()->IsEmpty());
    big->WizNextAction->Execute();
  });
  TDataSet* calc = module->SPCalcReglTable();
  EXPECT_TRUE(calc->Active());
  EXPECT_EQ(orvdbutils::GetParamValueByName(calc, S("BASEID")).ToString(), S("9003"));
  EXPECT_FALSE(calc->IsEmpty());
}

}  // namespace

namespace {

// The demo's card wizard as a user reaches it: its tree item runs the wizard script, whose
// page shows the memos above and the workflow of the chosen one below.
TEST(CardWizardScript, TheCardItemOpensTheWizardOnTheMemos) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  uidriver::TClient client{uidriver::DemoTemplate()};
  ASSERT_TRUE(client.Login(S("buh"), S("buh")));
  client.Drain();
  auto* frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
  ASSERT_NE(frame, nullptr);
  QString caption, state, memos;
  int shown = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    ++shown;
    caption = f->Caption();
    auto* page = dynamic_cast<TWizCardForm*>(f);
    auto* grid = page != nullptr ? dynamic_cast<TOrvCustomDBGrid*>(page->FindComponent(S("MemoGrid")))
                                 : nullptr;
    if (grid != nullptr && grid->DataSet() != nullptr && grid->DataSet()->Active())
      memos = QString::number(grid->DataSet()->RecordCount());
    TDataSet* states = page != nullptr ? page->EventsDBGrid->DataSet() : nullptr;
    if (states != nullptr && states->Active() && states->FindField(S("STATETYPEID")) != nullptr)
      state = states->FieldByName(S("STATETYPEID"))->AsString();
    f->RenderToPng(testsupport::TempFolder() + S("/card-wizard-script.png"));
    f->SetModalResult(mrCancel);
  });
  frame->DBTreeView->SelectById(Variant(251));
  client.Drain();
  Application->SetModalDriver(nullptr);
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(shown, 1);  // the wizard's page, once: leaving it leaves the wizard
  EXPECT_EQ(caption, S("Карточки служебных записок - Движение документа"));
  EXPECT_EQ(memos, "3");
  // The resolutions shown are those of the first memo's current state.
  EXPECT_EQ(state, Observe(S("SELECT stateid FROM documents WHERE id = 9001")));
}

}  // namespace
