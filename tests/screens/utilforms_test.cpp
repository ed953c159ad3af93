// Tool windows take the arguments pending when they show and leave a result only on OK.
#include "screens/tool_windows.h"
#include "core/routines_forms.h"
#include "script/application.h"
#include "script/function_components.h"
#include "screens/screens.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class UtilForms : public ::testing::Test {
 protected:
  void SetUp() override {
    form = static_cast<TResultForm*>(CreateComponentOfClass(TResultForm::StaticClass(), nullptr));
  }
  void TearDown() override {
    form->Free();
    delete orvlib99::PendingArgs();
    orvlib99::PendingArgs() = nullptr;
  }
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  TResultForm* form = nullptr;
};

TEST_F(UtilForms, ShowTakesThePendingStackOrAnEmptyOne) {
  form->Show();
  ASSERT_NE(form->Args(), nullptr);
  EXPECT_EQ(form->Args()->Count(), 0);
  form->Hide();
  auto* stack = new TYA(nullptr, TVarRecs{TVarRec(QStringLiteral("x")), TVarRec(2)});
  orvlib99::PendingArgs() = stack;
  form->Show();
  EXPECT_EQ(form->Args(), stack);
  EXPECT_EQ(form->Args()->Count(), 2);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
}

TEST_F(UtilForms, OkClearsWhatIsPendingAndCancelLeavesNothing) {
  int shown = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    ++shown;
    // A result left over from elsewhere must not pass for this dialog's.
    orvlib99::PendingArgs() = new TYA(nullptr);
    static_cast<TResultForm*>(f)->OkBtn->Click();
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  Application->SetModalDriver([&](TCustomForm* f) {
    ++shown;
    static_cast<TResultForm*>(f)->CancelBtn->Click();
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  Application->SetModalDriver(nullptr);
  EXPECT_EQ(shown, 2);
}

TEST_F(UtilForms, TheCaptionTitlesTheTopStripOnlyWithItsOwnFont) {
  form->TopPanel->SetParentFont(true);
  form->SetResultCaption(S("Выбор"));
  EXPECT_EQ(form->Caption(), S("Выбор"));
  EXPECT_EQ(form->TopPanel->Caption(), QString());
  form->TopPanel->SetParentFont(false);
  form->SetResultCaption(S("Поиск"));
  EXPECT_EQ(form->TopPanel->Caption(), S("Поиск"));
}

TEST_F(UtilForms, TheTopStripMaximisesAndDragsTheWindow) {
  form->ResultPanelDblClick(form->TopPanel);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  form->ResultPanelDblClick(form->TopPanel);
  EXPECT_EQ(form->WindowState(), wsNormal);
  form->SetBounds(100, 100, 480, 300);
  form->ResultPanelMouseMove(form->TopPanel, {}, 50, 50);  // no button down: stays
  EXPECT_EQ(form->Left(), 100);
  form->ResultPanelMouseDown(form->TopPanel, mbLeft, {}, 10, 10);
  form->ResultPanelMouseMove(form->TopPanel, {}, 30, 15);
  EXPECT_EQ(form->Left(), 120);
  EXPECT_EQ(form->Top(), 105);
  form->ResultPanelMouseUp(form->TopPanel, mbLeft, {}, 30, 15);
  form->ResultPanelMouseMove(form->TopPanel, {}, 90, 90);
  EXPECT_EQ(form->Left(), 120);
}

// What a user sees and does: the two buttons at the right of the bottom strip, a blank
// spacer to the right of each; a double click on the top strip maximises and restores the
// window; Enter answers OK and Escape Cancel.
TEST_F(UtilForms, TheButtonsStandApartAndTheStripAndKeysAnswerTheUser) {
  form->Show();
  DeliverPendingMessages();
  EXPECT_EQ(form->ClientWidth(), 480);
  EXPECT_EQ(form->ClientHeight(), 270);
  const int inner = form->ButtomPanel->ClientWidth() - 6;  // inside the border
  EXPECT_EQ(form->CancelBtn->Left() + form->CancelBtn->Width(), inner - 12);
  EXPECT_EQ(form->OkBtn->Left() + form->OkBtn->Width(), form->CancelBtn->Left() - 12);
  EXPECT_EQ(form->OkBtn->Width(), 75);
  for (TWindowState expected : {wsMaximized, wsNormal}) {
    QTest::mouseDClick(form->TopPanel->Widget(), Qt::LeftButton, {}, QPoint(20, 10));
    DeliverPendingMessages();
    EXPECT_EQ(form->WindowState(), expected);
  }
  form->Hide();
  for (auto [key, result] : {std::pair{Qt::Key_Return, mrOk}, std::pair{Qt::Key_Escape, mrCancel}}) {
    Application->SetModalDriver([key = key](TCustomForm* f) { QTest::keyClick(f->Widget(), key); });
    EXPECT_EQ(form->ShowModal(), result);
  }
  Application->SetModalDriver(nullptr);
}

TEST_F(UtilForms, AWindowRunOnArgumentsGivesBackItsResultAndLeavesNothingPending) {
  orvlib::TFormVar var;
  const auto run = [&](std::function<void(TResultForm*)> answer) {
    Application->SetModalDriver([&](TCustomForm* f) { answer(static_cast<TResultForm*>(f)); });
    return orvutilf::ExecuteWithArgs(TResultForm::StaticClass(), var,
                                     new TYA(nullptr, TVarRecs{TVarRec(7)}));
  };
  QStringList seen;
  std::unique_ptr<TYA> result = run([&](TResultForm* f) {
    seen << QString::number(f->Args()->Count());
    f->OkBtn->Click();
    orvlib99::PendingArgs() = new TYA(nullptr, TVarRecs{TVarRec(QStringLiteral("да"))});
  });
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Count(), 1);
  // An empty stack is no answer.
  result = run([](TResultForm* f) {
    f->OkBtn->Click();
    orvlib99::PendingArgs() = new TYA(nullptr);
  });
  EXPECT_EQ(result, nullptr);
  // A window that fails with a result half made leaves nothing for the next one to take.
  EXPECT_THROW(run([](TResultForm*) {
                 orvlib99::PendingArgs() = new TYA(nullptr, TVarRecs{TVarRec(1)});
                 throw std::runtime_error("broken");
               }),
               std::runtime_error);
  EXPECT_EQ(orvlib99::PendingArgs(), nullptr);
  Application->SetModalDriver(nullptr);
  EXPECT_EQ(seen, QStringList{QStringLiteral("1")});
  if (TCustomForm* f = var.Get()) f->Free();
}

}  // namespace
