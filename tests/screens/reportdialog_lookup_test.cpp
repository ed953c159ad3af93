// Choosing a report dialog value from a list of the demo database: the chooser of an edit
// fills it and its VARFIELD variables, F7 in a combo box selects the chosen item by name
// over a list narrowed by PARAMS, a cancelled selection keeps the value, and a list that is
// unknown or refuses to open, or a choice the combo box has no item for, is told to the user
// with the value kept and the dialog going on.
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/rtl/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/controls.h"
#include "platform/ui/listboxes.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/timers.h"
#include "reports/run/runner.h"
#include "screens/select_form.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "reportdialog_steps.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <functional>

namespace {


class DialogLookup : public ReportDialogSteps {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(S("buh"), S("buh")));
    orvReps_Run::RunSetup().OnFinish = [this](TRF& rf) {
      for (const char* name : {"ORG", "ORGNAME", "ORGINN", "GOOD", "X"})
        vars[QString::fromLatin1(name)] = rf.Pars->Defs.DefValue(QString::fromLatin1(name));
    };
  }
  // Runs the event loop (timers included) until the dialog's selection is over.
  static void WaitForSelection(TCustomForm* dialog) {
    auto* timer = Get<TTimer>(dialog, QStringLiteral("SelectFormTimer"));
    QElapsedTimer clock;
    clock.start();
    while (timer->Enabled() && clock.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(timer->Enabled()) << "the selection never ended";
  }
  // A picture of the window (kept beside ORV_KEEP_PNG's name when that is set).
  void Picture(TCustomForm* f, const char* name) {
    const QString keep = qEnvironmentVariable("ORV_KEEP_PNG");
    const QString png = keep.isEmpty() ? dir.filePath(QString::fromLatin1(name))
                                       : keep + QLatin1Char('.') + QString::fromLatin1(name);
    f->RenderToPng(png);
    const QImage image(png);
    EXPECT_GT(image.width(), 100) << name;
  }
  // The select form's list, positioned on the record with that ID.
  static TDataSet* ListAt(TCustomForm* f, int id) {
    auto* form = dynamic_cast<TSelectForm*>(f);
    EXPECT_NE(form, nullptr);
    if (form == nullptr) return nullptr;
    TDataSet* list = form->DBGrid->GetDataSource()->DataSet();
    EXPECT_TRUE(list->Active());
    EXPECT_TRUE(list->Locate(QStringLiteral("ID"), Variant(id), 0)) << id;
    return list;
  }

  uidriver::TClient client{uidriver::DemoTemplate()};
  std::map<QString, QString> vars;
};

TEST_F(DialogLookup, TheChooserFillsTheEditAndTheVarFieldVariables) {
  QString caption, text;
  Steps({
      [&](TCustomForm* f) {
        auto* edit = Get<TMaskEdit>(f, "Cell0");
        EXPECT_EQ(edit->Text(), "1");
        Get<TButton>(f, "Chooser0")->Click();
        WaitForSelection(f);
        text = edit->Text();
        Picture(f, "dialog.png");
        Get<TButton>(f, "buttForward")->Click();
      },
      [&](TCustomForm* f) {
        caption = f->Caption();
        ASSERT_NE(ListAt(f, 296), nullptr);
        Picture(f, "select.png");
        static_cast<TSelectForm*>(f)->OkBtn->Click();
      },
  });
  ASSERT_TRUE(Run(S("-? EDIT CAP Организация VAR ORG DEF 1 "
                    "LOOKUPLISTID справочник_организации CAPTION \"Выбор организации\" "
                    "FIELDS ID NAME VARFIELD ORGNAME NAME VARFIELD ORGINN INN SHOW LAST")))
      << messages.join('|').toStdString();
  EXPECT_EQ(shown_, 2u);
  EXPECT_EQ(caption, S("Выбор организации"));
  EXPECT_EQ(text, "296");
  EXPECT_EQ(vars["ORG"], "296");
  EXPECT_EQ(vars["ORGNAME"], S("ООО \"Рога и копыта\""));
  EXPECT_FALSE(vars["ORGINN"].isEmpty());
  EXPECT_TRUE(client.BoxTexts().isEmpty()) << client.BoxTexts().join('|').toStdString();
}

TEST_F(DialogLookup, F7InAComboPicksTheItemByNameAndCancelKeepsIt) {
  int rows = -1;
  QString afterCancel, afterPick;
  auto pressF7 = [](TCustomForm* f) {
    auto* combo = Get<TComboBox>(f, "Cell0");
    f->FocusControl(combo);
    quint16 key = VK_F1 + 6;
    f->OnKeyDown(f, key, TShiftState());
    EXPECT_EQ(key, 0);
    WaitForSelection(f);
    return combo->Text();
  };
  Steps({
      [&](TCustomForm* f) {
        afterCancel = pressF7(f);
        afterPick = pressF7(f);
        Get<TButton>(f, "buttForward")->Click();
      },
      [&](TCustomForm* f) {
        static_cast<TSelectForm*>(f)->CancelBtn->Click();
      },
      [&](TCustomForm* f) {
        TDataSet* list = ListAt(f, 295);
        ASSERT_NE(list, nullptr);
        rows = list->RecordCount();
        static_cast<TSelectForm*>(f)->OkBtn->Click();
      },
  });
  // PARAMS names the list's ID argument by a variable: only that organisation is offered.
  ASSERT_TRUE(Run(S("-LET KEY 295 "
                    "-? COMBOBOX CAP Организация VAR GOOD ITEMINDEX 0 "
                    "ITEM 297 \"Кафе O'Брайен\" ITEM 295 \"ООО «Ёлка и ёж»\" "
                    "LOOKUPLISTID справочник_организации PARAMS \"@KEY, NULL, NULL\" "
                    "FIELDS ID NAME SHOW LAST")))
      << messages.join('|').toStdString();
  EXPECT_EQ(shown_, 3u);
  EXPECT_EQ(afterCancel, S("Кафе O'Брайен"));
  EXPECT_EQ(afterPick, S("ООО «Ёлка и ёж»"));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(vars["GOOD"], "295");
}

TEST_F(DialogLookup, AChoiceThatCannotBeTakenIsToldAndTheValueStays) {
  struct Case {
    const char* keys;
    bool formShown;
    const char* told;
  } cases[] = {
      {"-? EDIT VAR X DEF abc LOOKUPLISTID нет_такого_списка SHOW LAST", false,
       "нет_такого_списка"},
      // The list's procedure takes three arguments.
      {"-? EDIT VAR X DEF abc LOOKUPLISTID справочник_организации PARAMS \"1, 2\" SHOW LAST",
       false, "не открыт"},
      {"-? COMBOBOX VAR X ITEMINDEX 0 ITEM abc Первая LOOKUPLISTID справочник_организации "
       "FIELDS ID NAME SHOW LAST",
       true, "нет в списке"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const qsizetype boxes = client.BoxTexts().size();
    std::vector<std::function<void(TCustomForm*)>> steps = {[&](TCustomForm* f) {
      Get<TButton>(f, "Chooser0")->Click();
      WaitForSelection(f);
      Get<TButton>(f, "buttForward")->Click();
    }};
    if (c.formShown)
      steps.push_back([&](TCustomForm* f) {
        ASSERT_NE(ListAt(f, 295), nullptr);
        static_cast<TSelectForm*>(f)->OkBtn->Click();
      });
    Steps(steps);
    vars.clear();
    ASSERT_TRUE(Run(S(c.keys))) << messages.join('|').toStdString();
    EXPECT_EQ(shown_, steps.size());
    EXPECT_EQ(vars["X"], "abc");
    ASSERT_EQ(client.BoxTexts().size(), boxes + 1);
    EXPECT_TRUE(client.BoxTexts().last().contains(S(c.told)))
        << client.BoxTexts().last().toStdString();
  }
}

}  // namespace
