// The report dialog window offscreen: filling it, Back, confirming, remembered values next time,
// a refused value, the layout of the button band, keys, and a picture of a screen.
#include "platform/rtl/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/labels.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/panels.h"
#include "platform/ui/scrollbars.h"
#include "reports/run/runner.h"
#include "screens/report_dialog_window.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "reportdialog_steps.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace {

class ReportDialog : public ReportDialogSteps {
 protected:
  ReportDialog() {
    orvReps_Run::RunSetup().OnFinish = [this](TRF& rf) {
      vars = rf.Pars->Defs.DefValue(QStringLiteral("FROM")) + "|" +
             rf.Pars->Defs.DefValue(QStringLiteral("ORG"));
    };
  }

  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  QString vars;
};

const char kPeriod[] =
    "-? FORM CAP \"Период отчёта\" "
    "EDIT CAP \"С даты\" VAR FROM TYPE DATE DEFHISTORY yes "
    "EDIT CAP \"Организация\" VAR ORG DEF \"ООО Ромашка\" DEFHISTORY yes "
    "TEXT DEF \"Отчёт по организации за период\" "
    "SHOW "
    "-? EDIT CAP Примечание VAR NOTE SHOW LAST";

TEST_F(ReportDialog, FillBackConfirmAndRememberedNextTime) {
  QString startOrg, hint;
  bool forwardWhileBad = true;
  Steps({
      [&](TCustomForm* f) {
        startOrg = Get<TMaskEdit>(f, "Cell1")->Text();
        EXPECT_FALSE(Get<TButton>(f, "buttBack")->Enabled());
        auto* from = Get<TMaskEdit>(f, "Cell0");
        from->SetText("31.02.2019");  // refused: the field is marked, the screen stays
        forwardWhileBad = Get<TButton>(f, "buttForward")->Enabled();
        hint = from->Hint();
        EXPECT_EQ(from->Color(), kDlgInvalidBg);
        Click(f, "buttForward");
        EXPECT_EQ(f->ModalResult(), mrNone);
        from->SetText("01.02.2019");
        EXPECT_EQ(from->Color(), clWhite);
        Get<TMaskEdit>(f, "Cell1")->SetText("Лютик");
        Click(f, "buttForward");
      },
      [&](TCustomForm* f) {
        EXPECT_EQ(Get<TButton>(f, "buttForward")->Caption(), "Готово");
        Click(f, "buttBack");
      },
      [&](TCustomForm* f) {
        EXPECT_EQ(Get<TMaskEdit>(f, "Cell0")->Text(), "01.02.2019");
        EXPECT_EQ(Get<TMaskEdit>(f, "Cell1")->Text(), "Лютик");
        Click(f, "buttForward");
      },
      [&](TCustomForm* f) { Click(f, "buttForward"); },
  });
  ASSERT_TRUE(Run(QString::fromUtf8(kPeriod))) << messages.join('|').toStdString();
  EXPECT_EQ(shown_, 4u);
  EXPECT_EQ(startOrg, "ООО Ромашка");
  EXPECT_FALSE(forwardWhileBad);
  EXPECT_TRUE(hint.startsWith("Неправильная дата")) << hint.toStdString();
  EXPECT_EQ(vars, "01.02.2019|Лютик");

  // Next time the screen starts with what was entered.
  QString from, org;
  Steps({[&](TCustomForm* f) {
    from = Get<TMaskEdit>(f, "Cell0")->Text();
    org = Get<TMaskEdit>(f, "Cell1")->Text();
    Click(f, "buttClose");
  }});
  Run(QString::fromUtf8(kPeriod));
  EXPECT_EQ(from, "01.02.2019");
  EXPECT_EQ(org, "Лютик");
}

// The button band: three buttons of at least 75 with their gaps; a single Ok centred; the
// width limits win over cells and buttons.
TEST_F(ReportDialog, ButtonBandLayout) {
  struct Seen {
    int client = 0;
    std::vector<TRect> buttons;
  } seen;
  auto measure = [&](TCustomForm* f) {
    seen = {f->ClientWidth(), {}};
    for (const char* b : {"buttBack", "buttForward", "buttClose"})
      if (auto* c = dynamic_cast<TButton*>(f->FindComponent(QString::fromLatin1(b))))
        seen.buttons.push_back(c->BoundsRect());
    f->SetModalResult(mrCancel);
    f->Close();
  };
  Steps({measure});
  Run("-? FORM MARGLEFT 0 MARGRIGHT 0 EDIT VAR A WIDTH 10 SHOW");
  ASSERT_EQ(seen.buttons.size(), 3u);
  for (const TRect& r : seen.buttons) {
    EXPECT_GE(r.Width(), 75);
    EXPECT_EQ(r.Height(), 25);
  }
  EXPECT_GE(seen.client, 85 + 85 + 93);
  EXPECT_EQ(seen.buttons[2].Right, seen.client - 13);
  EXPECT_EQ(seen.buttons[1].Right + 5 + 5, seen.buttons[2].Left);
  EXPECT_LT(seen.buttons[0].Right, seen.buttons[1].Left);

  Steps({measure});
  Run("-? EDIT VAR A SHOW KIND OkAndExit");
  ASSERT_EQ(seen.buttons.size(), 1u);
  EXPECT_EQ(seen.buttons[0].Left, (seen.client - seen.buttons[0].Width()) / 2);

  Steps({measure});
  Run("-? FORM MAXWIDTH 150 EDIT VAR A WIDTH 400 SHOW");
  EXPECT_EQ(seen.client, 150);
}

// Enter moves through the input cells and presses Forward from the last one's button; with
// one input cell it presses Forward at once; Ctrl+Enter confirms from anywhere.
TEST_F(ReportDialog, KeysMoveFocusAndConfirm) {
  Steps({[&](TCustomForm* f) {
    quint16 key = VK_RETURN;
    f->OnKeyDown(f, key, TShiftState{});
  }});
  ASSERT_TRUE(Run("-? EDIT VAR FROM DEF x SHOW"));
  EXPECT_EQ(shown_, 1u);
  EXPECT_EQ(vars, "x|");

  Steps({[&](TCustomForm* f) {
    quint16 key = VK_RETURN;
    f->OnKeyDown(f, key, TShiftState{});  // first cell to the second
    EXPECT_EQ(f->ModalResult(), mrNone);
    key = VK_RETURN;
    f->OnKeyDown(f, key, TShiftState{});  // the second to the Forward button
    EXPECT_EQ(f->ModalResult(), mrNone);
    key = VK_RETURN;
    TShiftState ctrl;
    ctrl.Include(ssCtrl);
    f->OnKeyDown(f, key, ctrl);
  }});
  ASSERT_TRUE(Run("-? EDIT VAR FROM DEF a EDIT VAR ORG DEF b SHOW"));
  EXPECT_EQ(vars, "a|b");
}

// A date typed wrongly holds Forward back, and Enter past the last cell or Ctrl+Enter says why
// in a message naming the cell, with the focus put back on it; typed rightly, the run goes on.
TEST_F(ReportDialog, ConfirmingAWrongDateSaysWhatIsWrong) {
  THeadlessDialogs boxes;
  TDialogServiceScope scope(&boxes);
  TWinControl* focusAfter = nullptr;
  TWinControl* fromEdit = nullptr;
  Steps({[&](TCustomForm* f) {
    auto* from = Get<TMaskEdit>(f, "Cell0");
    auto* till = Get<TMaskEdit>(f, "Cell1");
    fromEdit = from;
    f->FocusControl(from);
    QTest::keyClick(from->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from->Widget(), QStringLiteral("32.13.2024"));
    f->FocusControl(till);
    QTest::keyClick(till->Widget(), Qt::Key_Return);  // past the last cell
    focusAfter = f->ActiveControl();
    EXPECT_EQ(f->ModalResult(), mrNone);
    QTest::keyClick(from->Widget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f->ModalResult(), mrNone);
    QTest::keyClick(from->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from->Widget(), QStringLiteral("01.02.2019"));
    QTest::keyClick(from->Widget(), Qt::Key_Return, Qt::ControlModifier);
  }});
  ASSERT_TRUE(
      Run("-? EDIT CAP \"С даты\" VAR FROM TYPE DATE "
          "EDIT CAP \"По дату\" VAR TILL TYPE DATE DEF 31.12.2024 SHOW LAST"))
      << messages.join('|').toStdString();
  EXPECT_EQ(vars, "01.02.2019|");
  ASSERT_EQ(boxes.Requests.size(), 2u);
  for (const TDialogRequest& r : boxes.Requests)
    EXPECT_TRUE(r.Text.startsWith(QStringLiteral("С даты: Неправильная дата: \"32.13.2024\"")))
        << r.Text.toStdString();
  EXPECT_EQ(focusAfter, fromEdit);
}

// The date hint over a date edit shows whole, the longest month and weekday with it, with the
// edit's caption to the left or above it.
TEST_F(ReportDialog, TheDateHintShowsWhole) {
  const QString date = QStringLiteral("29.09.2024");  // a Sunday in September
  QStringList hints;
  auto check = [&](TCustomForm* f) {
    auto* edit = Get<TMaskEdit>(f, "Cell0");
    f->FocusControl(edit);
    QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit->Widget(), date);
    TWinControl* panel = edit->Parent();
    TLabel* hint = nullptr;
    for (int i = 0; i < panel->ControlCount(); ++i)
      if (auto* l = dynamic_cast<TLabel*>(panel->Controls(i)); l && l->Caption().startsWith(date))
        hint = l;
    ASSERT_NE(hint, nullptr);
    hints << hint->Caption();
    EXPECT_TRUE(hint->Visible());
    const int text = QFontMetrics(hint->Font()->ToQFont()).horizontalAdvance(hint->Caption());
    EXPECT_GE(hint->Width(), text) << hint->Caption().toStdString();
    EXPECT_LE(hint->Left() + hint->Width(), panel->ClientWidth()) << hint->Caption().toStdString();
    EXPECT_LE(panel->Left() + panel->Width(), panel->Parent()->ClientWidth());
    Click(f, "buttForward");
  };
  Steps({check, check});
  ASSERT_TRUE(
      Run("-? EDIT CAP \"Дата\" VAR D TYPE DATE SHOW "
          "-? EDIT CAP \"Дата\" CAPPLACE TOP VAR E TYPE DATE SHOW LAST"))
      << messages.join('|').toStdString();
  EXPECT_EQ(hints, QStringList(2, date + QStringLiteral(" (сентябрь, воскресенье)")));
}

// A long check list keeps to its height limit and scrolls: every item can be reached.
TEST_F(ReportDialog, LongCheckListsScroll) {
  int height = 0;
  TRect lastBefore, lastAfter;
  QString lastCaption;
  Steps({[&](TCustomForm* f) {
    auto* list = static_cast<TWinControl*>(Get<TControl>(f, "Cell0"));
    height = list->Height();
    TScrollBar* bar = nullptr;
    TCheckBox* last = nullptr;
    for (int i = 0; i < list->ControlCount(); ++i) {
      if (auto* b = dynamic_cast<TScrollBar*>(list->Controls(i))) bar = b;
      if (auto* c = dynamic_cast<TCheckBox*>(list->Controls(i))) last = c;
    }
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(last, nullptr);
    lastCaption = last->Caption();
    lastBefore = last->BoundsRect();
    bar->SetPosition(bar->Max());
    lastAfter = last->BoundsRect();
    Click(f, "buttForward");
  }});
  QString keys = "-? CHECKLISTBOX VAR C";
  for (int i = 0; i < 40; ++i) keys += QStringLiteral(" ITEM %1 \"item %1\"").arg(i);
  ASSERT_TRUE(Run(keys + " SHOW")) << messages.join('|').toStdString();
  EXPECT_EQ(height, 300);
  EXPECT_EQ(lastCaption, "item 39");
  EXPECT_GT(lastBefore.Bottom, height);
  EXPECT_LE(lastAfter.Bottom, height);
}

// A screen shown without stopping stays on display while the script goes on, refuses to be
// closed by the user, and goes with the next screen.
TEST_F(ReportDialog, ShownWithoutStoppingStaysUntilTheNextScreen) {
  bool visible = false, refusedClose = false, screenAtEnd = false;
  int forms = -1;
  orvReps_Run::RunSetup().OnFinish = [&](TRF& rf) {
    screenAtEnd = bool(rf.Dialog.DlgRep);
    auto* w = rf.Dialog.DlgRep ? dynamic_cast<TDlgWindow*>(rf.Dialog.DlgRep->Form.get()) : nullptr;
    if (!w) return;
    visible = w->Form()->Visible();
    forms = int(w->Rep().Buttons().size());
    w->Form()->Close();
    refusedClose = w->Form()->Visible();
  };
  Steps({});
  ASSERT_TRUE(Run("-? TEXT DEF \"Идёт расчёт\" SHOW KIND ShowAndGo -LET X 1"))
      << messages.join('|').toStdString();
  EXPECT_TRUE(visible);
  EXPECT_EQ(forms, 0);
  EXPECT_TRUE(refusedClose);

  // The next DIALOG key frees the screen on display; CLOSE frees the one it started.
  ASSERT_TRUE(Run("-? TEXT DEF a SHOW KIND ShowAndGo -? EDIT VAR B CLOSE"));
  EXPECT_FALSE(screenAtEnd);
  EXPECT_EQ(shown_, 0u);
}

// Text cells hold the RTF that format strings write; the window shows it as rich text.
TEST(ReportDialogText, RtfBecomesRichText) {
  struct Case {
    const char* rtf;
    const char* html;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\\par b", "a<br>b"},
      {"{\\b bold}\\b0  normal", "<b>bold</b> normal"},
      {"\\b x\\b0 y", "<b>x</b>y"},
      {"\\'c0\\'e1\\'e2", "Абв"},
      {"\\u1071?\\u1103? ok", "Яя ok"},
      {"{\\fonttbl{\\f0 Arial;}}text", "text"},
      {"a \\{b\\} \\\\ <c>", "a {b} \\ &lt;c&gt;"},
      {"{\\i it}{\\ul u}", "<i>it</i><u>u</u>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orvrepdlgf::RtfToHtml(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.html)) << c.rtf;
}

TEST_F(ReportDialog, RendersAScreen) {
  QString png = dir.filePath("dialog.png");
  if (!qEnvironmentVariableIsEmpty("ORV_KEEP_PNG")) png = qEnvironmentVariable("ORV_KEEP_PNG");
  Steps({[&](TCustomForm* f) {
    static_cast<TForm*>(f)->RenderToPng(png);
    Click(f, "buttClose");
  }});
  Run("-? FORM CAP \"Отчёт по организации\" "
      "EDIT CAP \"С даты\" VAR FROM TYPE DATE DEF 01.01.2019 "
      "EDIT CAP \"По дату\" VAR TO TYPE DATE DEF 31.12.2019 "
      "COMBOBOX CAP Организация VAR ORG ITEMINDEX 0 ITEM 1 \"ООО Ромашка\" ITEM 2 Лютик "
      "RADIOGROUP CAP Вид VAR KIND COLS 2 ITEMINDEX 0 ITEM s Краткий ITEM f Полный "
      "CHECKLISTBOX CAP Включить ITEM \"1;0;WITHX;1\" Итоги ITEM \"1;0;WITHY;\" Графики "
      "SEPARATOR CAP Пояснение TEXT DEF \"Отчёт строится по проводкам периода\" SHOW");
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 263);
}

}  // namespace
