// The main window and its modules before any login: status bar, sizes, options and timers,
// the transaction switches of the main data module, the root form's services.
#include "screens/orvbrowf.h"
#include "screens/orvmdm.h"
#include "screens/orvopf.h"
#include "screens/orvstatusf.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class Forms : public ::testing::Test {
 protected:
  TClient client{QStringLiteral("Protocol=postgresql-8;Password=;User ID=;HostName=/nonexistent")};
  TBrowForm* w = client.Window();
  TMainDM* dm = client.MainDM();
  TOpForm* op = orvopf::OpForm();
};

TEST_F(Forms, StatusBarOperationsCountFromEitherEnd) {
  IrStatusBar* bar = w;
  ASSERT_EQ(bar->PanelCount(), 3);
  bar->SetPanelText(-1, S("готово"));
  EXPECT_EQ(bar->PanelText(2), S("готово"));
  EXPECT_EQ(bar->StatusText(), S("готово"));
  bar->SetPanelText(0, S("а"));
  EXPECT_EQ(bar->PanelText(-3), S("а"));
  EXPECT_EQ(bar->PanelText(5), QString());  // out of range reads nothing
  bar->SetStatusText(S("первый"));
  bar->SetStatusText(S("второй"));
  EXPECT_EQ(bar->StatusText(), S("второй"));
  TStatusForm* log = orvstatusf::StatusForm();
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->Memo->Lines()->Strings(0).endsWith(S(" : второй")));
  EXPECT_TRUE(log->Memo->Lines()->Strings(1).endsWith(S(" : первый")));
}

TEST_F(Forms, TheStatusLogKeepsTheNewest4000Lines) {
  TStatusForm* log = orvstatusf::NeedStatusForm();
  log->Memo->Lines()->Clear();
  for (int i = 1; i <= 4001; ++i) log->AddLine(QString::number(i));
  EXPECT_EQ(log->Memo->Lines()->Count(), 4000);
  EXPECT_TRUE(log->Memo->Lines()->Strings(0).endsWith(QStringLiteral(" : 4001")));
  EXPECT_TRUE(log->Memo->Lines()->Strings(3999).endsWith(QStringLiteral(" : 2")));
  // "dd.mm.yyyy hh:nn:ss.zzz : "
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3} : )"))
                  .match(log->Memo->Lines()->Strings(0))
                  .hasMatch());
}

TEST_F(Forms, TheClockShowsDateAndTime) {
  w->ClockTimerTimer(nullptr);
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4}$)")).match(w->PanelText(0)).hasMatch());
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d$)")).match(w->PanelText(1)).hasMatch());
}

TEST_F(Forms, SizeItemsSetTheWindowSize) {
  ASSERT_EQ(w->SizeMenuItem->Count(), 6);
  w->SetWidth(500);
  w->SetHeight(400);
  w->SizeMenuItemClick(w->SizeMenuItem);  // "Размер ..." changes nothing
  EXPECT_EQ(w->Width(), 500);
  for (const auto& [caption, width, height] :
       {std::tuple{"640x480 (4:3)", 640, 480}, {"1280x720 (16:9)", 1280, 720}}) {
    for (int i = 0; i < w->SizeMenuItem->Count(); ++i)
      if (w->SizeMenuItem->Items(i)->Caption() == S(caption))
        w->SizeMenuItem->Items(i)->Click();
    EXPECT_EQ(w->Width(), width) << caption;
    EXPECT_EQ(w->Height(), height) << caption;
  }
}

TEST_F(Forms, OptionsSetTimersAndCommitModeAndCancelRestoresDefaults) {
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->AutosaveCB->Checked());
  EXPECT_FALSE(dm->CommitAction->Visible());
  EXPECT_FALSE(op->RefreshTreeTimer->Enabled());
  op->RefreshTreeRG->SetItemIndex(4);  // "30 мин"
  op->AutosaveRG->SetItemIndex(1);     // "1 мин"
  op->AutosaveCB->SetChecked(false);
  op->OkBtnClick(nullptr);
  EXPECT_TRUE(op->RefreshTreeTimer->Enabled());
  EXPECT_EQ(op->RefreshTreeTimer->Interval(), 1800000);
  EXPECT_EQ(op->AutosaveTimer->Interval(), 60000);
  EXPECT_TRUE(dm->TrnCtrl()->IsOn());  // manual commit
  EXPECT_TRUE(dm->CommitAction->Visible());
  // Cancel brings the defaults back into the controls; the timers keep what was applied.
  op->CancelBtnClick(nullptr);
  EXPECT_TRUE(op->AutosaveCB->Checked());
  EXPECT_EQ(op->RefreshTreeRG->ItemIndex(), 0);
  EXPECT_TRUE(op->RefreshTreeTimer->Enabled());
  op->OkBtnClick(nullptr);
  EXPECT_FALSE(op->RefreshTreeTimer->Enabled());
  EXPECT_FALSE(op->AutosaveTimer->Enabled());
  EXPECT_FALSE(dm->CommitAction->Visible());
  EXPECT_EQ(TOpForm::IntervalMs(5), 3600000);
  EXPECT_EQ(TOpForm::IntervalMs(6), 0);
}

TEST_F(Forms, TimersPostTheirRequestsToTheMainWindow) {
  QList<quint32> posted;
  orvopf::SetPoster([&](quint32 m) { posted << m; });
  for (TTimer* t : {op->RefreshTreeTimer, op->RefreshLookupsTimer, op->AutosaveTimer}) {
    t->SetInterval(3600000);
    t->SetEnabled(true);
    t->Timer();
    t->SetEnabled(false);
  }
  orvopf::SetPoster(nullptr);
  EXPECT_EQ(posted, (QList<quint32>{0x2B38, 0x2B39, 0x2B3A}));
}

TEST_F(Forms, SetActiveAndVersionControl) {
  IrTrnCtrl* trn = dm->TrnCtrl();
  trn->SetActive(true);
  EXPECT_TRUE(dm->CommitAction->Enabled());
  EXPECT_TRUE(dm->RollbackAction->Enabled());
  EXPECT_FALSE(dm->VerCtrlAction->Enabled());
  // Work pending: versions cannot be switched.
  dm->VerCtrlActionExecute(dm->VerCtrlAction);
  EXPECT_FALSE(dm->VerCtrlAction->Checked());
  EXPECT_EQ(client.BoxTexts().value(0), S("Необходимо сохранить или отменить сделанные изменения!"));
  trn->SetActive(false);
  EXPECT_TRUE(dm->VerCtrl()->TurnOn());
  EXPECT_TRUE(dm->VerCtrl()->IsOn());
  EXPECT_TRUE(dm->VerCtrl()->TurnOff());
  EXPECT_FALSE(dm->VerCtrl()->IsOn());
}

TEST_F(Forms, SaveAsksFromTheToolbarAndTheConfirmingTimerOnly) {
  struct Case {
    const char* from;
    bool confirm;
    bool asks;
  } cases[] = {{"action", false, true}, {"timer", false, false}, {"timer", true, true},
               {"code", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.confirm ? " confirming" : ""));
    client.Dialogs().Requests.clear();
    client.Dialogs().SetResponder([](const TDialogRequest&) {
      TDialogAnswer a;
      a.Button = 7;  // No
      return a;
    });
    op->AutosaveConfirmCB->SetChecked(c.confirm);
    TObject* sender = QByteArray(c.from) == "action" ? static_cast<TObject*>(dm->CommitAction)
                      : QByteArray(c.from) == "timer" ? static_cast<TObject*>(op->AutosaveTimer)
                                                       : nullptr;
    if (sender == nullptr)
      dm->TrnCtrl()->SetActive(true), dm->TrnCtrl()->Commit();
    else
      dm->CommitActionExecute(sender);
    EXPECT_EQ(client.BoxTexts(), c.asks ? QStringList{S("Сохранить изменения?")} : QStringList{});
  }
  op->AutosaveConfirmCB->SetChecked(false);
  client.Dialogs().SetResponder(nullptr);
}

TEST_F(Forms, CloseAllWithPendingWorkAndCancelClosesNothing) {
  dm->TrnCtrl()->SetActive(true);
  client.Dialogs().SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = 2;  // Cancel
    return a;
  });
  client.Click(QStringLiteral("CloseAllAction"));
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Сохранить изменения?")});
  EXPECT_TRUE(dm->CommitAction->Enabled());
  dm->TrnCtrl()->SetActive(false);
  client.Dialogs().Requests.clear();
  client.Click(QStringLiteral("CloseAllAction"));
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Закрыть все окна?")});
  client.Dialogs().SetResponder(nullptr);
}

TEST_F(Forms, DestroyTagComponentsFreesExactlyThatTag) {
  for (int tag : {7, 7, 3}) (new TComponent(w))->SetTag(tag);
  auto count = [&](int tag) {
    int n = 0;
    for (int i = 0; i < w->ComponentCount(); ++i) n += w->Components(i)->Tag() == tag;
    return n;
  };
  ASSERT_EQ(count(7), 2);
  w->SetDestroyTagComponents(7);
  EXPECT_EQ(count(7), 0);
  EXPECT_EQ(count(3), 1);
  EXPECT_EQ(w->DestroyTagComponents(), 0);
}

TEST_F(Forms, AllFieldsTogglesTheGridsMask) {
  QStringList masks;
  orvrootf::SetGridsMaskHook([&](TComponent*, const QString& mask) { masks << mask; });
  w->PopUpShowAllFields->Click();
  EXPECT_TRUE(w->PopUpShowAllFields->Checked());
  w->PopUpShowAllFields->Click();
  EXPECT_FALSE(w->PopUpShowAllFields->Checked());
  orvrootf::SetGridsMaskHook(nullptr);
  EXPECT_EQ(masks, (QStringList{QStringLiteral("*"), QString()}));
}

TEST_F(Forms, NeedSetupPanelWithoutAnyRaises) {
  EXPECT_FALSE(w->HasSetupPanel());
  try {
    w->NeedSetupPanel();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), S("Панель настроек не найдена"));
  }
}

}  // namespace
