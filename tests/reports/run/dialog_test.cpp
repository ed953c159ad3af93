// Report dialogs without a window: screens, Back, value assignment, checks, change rules and
// remembered values, driven by a scripted user that acts where the window would wait.
#include "platform/rtl/registry.h"
#include "run_fixture.h"
#include "support/test_support.h"

#include <QtCore/QDir>

namespace {

constexpr int ofFileMustExistBit = 9;

// Where a window would wait for the user, the test's next step acts on the screen.
class ScriptedUser : public IDlgWindow {
 public:
  ScriptedUser(TDlgRep& rep, std::function<void(TDlgRep&)> act) : rep_(rep), act_(std::move(act)) {}
  void CellChanged(TDlgCell&) override {}
  void ButtonsChanged() override {}
  void ShowModal() override { act_(rep_); }
  void ShowModeless() override {}
  void FocusFirst() override {}

 private:
  TDlgRep& rep_;
  std::function<void(TDlgRep&)> act_;
};

TDlgCell& CellOf(TDlgRep& rep, const QString& var) {
  int item = -1;
  TDlgCell* c = rep.Cells.FindByVar(var, item);
  EXPECT_NE(c, nullptr) << var.toStdString();
  return *c;
}

// The text a cell shows; empty when the screen has no such cell.
QString TextOf(TDlgRep& rep, const QString& var) {
  int item = -1;
  TDlgCell* c = rep.Cells.FindByVar(var, item);
  return c ? c->Text : QString();
}

// Types a text into an edit as the window reports it.
void Type(TDlgRep& rep, const QString& var, const QString& text) {
  TDlgCell& c = CellOf(rep, var);
  c.Text = text;
  c.ControlChange();
}

class DialogTest : public RunTest {
 protected:
  DialogTest() { qputenv("ORV_REGISTRY_FILE", QFile::encodeName(dir.filePath("registry"))); }
  ~DialogTest() override {
    TDlgRep::SetWindowFactory(nullptr);
    testsupport::UseProgramRegistry();
  }
  // Screens are shown to the steps in turn; a screen past the last step is confirmed.
  void Interactive(std::vector<std::function<void(TDlgRep&)>> steps) {
    orvReps_Run::RunSetup().NonInteractive = false;
    steps_ = std::move(steps);
    shown_ = 0;
    TDlgRep::SetWindowFactory([this](TDlgRep& rep) {
      const size_t n = shown_++;
      return std::make_unique<ScriptedUser>(rep, [this, n](TDlgRep& r) {
        if (n < steps_.size()) steps_[n](r);
        if (!r.Closing()) r.PressButton(buttForward);
      });
    });
  }
  // The script as a file of its own, included: dialogs in it have a report id.
  QString Included(const QString& text, const QString& name = QStringLiteral("wizard.rep")) {
    const QString file = dir.filePath(name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toLocal8Bit());
    return QStringLiteral("-PARAMFILE \"%1\"").arg(file);
  }
  size_t Shown() const { return shown_; }

  QTemporaryDir dir;

 private:
  std::vector<std::function<void(TDlgRep&)>> steps_;
  size_t shown_ = 0;
};

// What the keys write, read from the screen still being described when the run ends.
TEST_F(DialogTest, KeyWordsFillTheScreen) {
  struct Seen {
    bool showing = true, rep = false, closed = false;
    int cells = 0;
    TDlgCapPlace capPlace = cpLeft;
    qint32 alignment = -1, options = 0;
    TFieldType type = ftUnknown;
    QString params, vars;
    QStringList may;
    bool openFile = false;
  } seen;
  onFinish = [&](TRF& rf) {
    seen = {};
    seen.showing = rf.Dialog.DialogShowing;
    seen.rep = bool(rf.Dialog.DlgRep);
    if (!rf.Dialog.DlgRep) return;
    seen.closed = rf.Dialog.DlgRep->Closed;
    seen.cells = rf.Dialog.DlgRep->Cells.Count();
    const TDlgCell& c = rf.Dialog.DlgRep->Cells.Item(0);
    seen = {seen.showing,  true,       seen.closed,    seen.cells, c.CapPlace,  c.Alignment,
            c.OpenOptions, c.DataType, c.LookupParams, c.VarName,  c.MayValues, c.OpenFile};
  };
  for (const char* word : {"Off", "no", "0", "\"\"", "maybe"}) {
    ASSERT_TRUE(Run(QStringLiteral("-DIALOGSHOWING %1").arg(word)));
    EXPECT_FALSE(seen.showing) << word;
  }
  for (const char* word : {"TRUE", "on", "Yes"}) {
    ASSERT_TRUE(Run(QStringLiteral("-DIALOGSHOWING off -DIALOGSHOWING %1").arg(word)));
    EXPECT_TRUE(seen.showing) << word;
  }
  ASSERT_TRUE(Run("-? EDIT CAPPLACE \" top \" ALIGNMENT middle TYPE Date"));
  EXPECT_EQ(seen.capPlace, cpTop);
  EXPECT_EQ(seen.alignment, 2);
  EXPECT_EQ(seen.type, ftDate);
  ASSERT_TRUE(Run("-? EDIT CAPPLACE middle ALIGNMENT right TYPE DateTime"));
  EXPECT_EQ(seen.capPlace, cpOther);
  EXPECT_EQ(seen.alignment, 1);
  EXPECT_EQ(seen.type, ftDateTime);
  Run("-? EDIT TYPE nonsense VAR AFTER");
  EXPECT_EQ(seen.type, ftFloat);
  EXPECT_EQ(seen.vars, "AFTER");  // a bad type is reported and the keys go on
  ASSERT_TRUE(Run("-? EDIT OPENFILE yes OPTION filemustexist OPTION nosuch"));
  EXPECT_EQ(seen.options, 1 << ofFileMustExistBit);
  ASSERT_TRUE(Run("-? COMBOBOX LOOKUPLISTID list PARAMS \"id=@ID;n=@N\""));
  EXPECT_EQ(seen.params, "id=%ID;n=%N");
  EXPECT_TRUE(seen.openFile);
  ASSERT_TRUE(Run("-? EDIT MAY \"a\\,b,c\" MAY \"x,y\""));
  EXPECT_EQ(seen.may, QStringList({"x", "y"}));  // the last MAY counts
  EXPECT_FALSE(Run("-? EDIT ITEMINDEX seven"));

  // Screens: two DIALOG keys before SHOW make one; SHOW frees it unless it stays on display.
  ASSERT_TRUE(Run("-? EDIT VAR A -? EDIT VAR B"));
  EXPECT_EQ(seen.cells, 2);
  ASSERT_TRUE(Run("-? EDIT VAR A SHOW"));
  EXPECT_FALSE(seen.rep);
  ASSERT_TRUE(Run("-? EDIT VAR A SHOW KIND ShowAndGo"));
  EXPECT_TRUE(seen.rep && seen.closed);
  ASSERT_TRUE(Run("-? EDIT VAR A SHOW KIND ShowAndGo -? EDIT VAR B"));
  EXPECT_EQ(seen.vars, "B");
  EXPECT_FALSE(seen.closed);
  ASSERT_TRUE(Run("-? EDIT VAR A DEF a CLOSE"));
  EXPECT_FALSE(seen.rep);
  EXPECT_EQ(Var("A"), "");
}

// FORM's style, caption, colours, font, widths, margins, spacing, hints, alignment and wrap
// reach the screen's style and its cells; SHOW NOEXIT and NOFORWARD leave the buttons that
// still work. The screens as the keys describe them, against one golden text.
TEST_F(DialogTest, FormAndShowSubKeys) {
  QString dump;
  const auto screen = [&](TDlgRep& r) {
    const TAStyle& st = r.Mem->Style;
    dump += QStringLiteral(
                "style border %1 title %2/%3 colours %4 %5 %6 %7 lines %8 coloured %9\n")
                .arg(st.BorderStyle)
                .arg(st.TitleHeight)
                .arg(st.BottomHeight)
                .arg(st.TitleColor, 0, 16)
                .arg(st.TitleFontColor, 0, 16)
                .arg(st.FormColor, 0, 16)
                .arg(st.BottomColor, 0, 16)
                .arg(st.Lines)
                .arg(st.Colored);
    dump += QStringLiteral("caption %1 colour %2 %3 %4 font %5 %6 bold %7/%8\n")
                .arg(st.Caption)
                .arg(st.Color, 0, 16)
                .arg(st.BgColor, 0, 16)
                .arg(st.CapColor, 0, 16)
                .arg(st.FontName)
                .arg(st.FontSize)
                .arg(st.FontStyleSet)
                .arg(st.FontStyle);
    dump += QStringLiteral(
                "width %1 %2..%3 margins %4 %5 %6 %7 space %8 datehint %9 align %10/%11 wrap "
                "%12\n")
                .arg(st.Width)
                .arg(st.MinWidth)
                .arg(st.MaxWidth)
                .arg(st.MargTop)
                .arg(st.MargBottom)
                .arg(st.MargLeft)
                .arg(st.MargRight)
                .arg(st.Space)
                .arg(st.DateHint)
                .arg(st.Align)
                .arg(st.Alignment)
                .arg(st.WordWrap);
    for (int i = 0; i < r.Cells.Count(); ++i) {
      const TDlgCell& c = r.Cells.Item(i);
      dump += QStringLiteral("cell %1 font %2 %3 colour %4 %5 space %6 align %7/%8 wrap %9 hint %10\n")
                  .arg(c.VarName, c.FontName)
                  .arg(c.FontSize)
                  .arg(c.Color, 0, 16)
                  .arg(c.BgColor, 0, 16)
                  .arg(c.Space)
                  .arg(c.Align)
                  .arg(c.Alignment)
                  .arg(c.WordWrap)
                  .arg(c.DateHint);
    }
    for (const TDlgButton& b : r.Buttons())
      dump += QStringLiteral("button %1 %2\n").arg(b.Caption).arg(r.ButtonEnabled(b.ButType));
    dump += QLatin1Char('\n');
  };
  Interactive({screen, [&](TDlgRep& r) {
                 screen(r);
                 EXPECT_FALSE(r.PressButton(buttForward));
                 EXPECT_TRUE(r.PressButton(buttClose));
               }});
  Run(
      "-? FORM STYLE Blue CAP \"Период отчёта\" COLOR Navy BGCOLOR Yellow CAPCOLOR Red SIZE 11 "
      "FONT Arial BOLD WIDTH 400 MINWIDTH 300 MAXWIDTH 600 MARGTOP 5 MARGBOTTOM 6 MARGLEFT 7 "
      "MARGRIGHT 8 SPACE 4 NODATEHINT ALIGN Right ALIGNMENT Top WRAP Off "
      "EDIT VAR A TYPE Date DEF 01.02.2024 SHOW NOEXIT "
      "-? FORM NOBOLD DATEHINT EDIT VAR B DEF b SHOW NOFORWARD -LET AFTER 1");
  EXPECT_EQ(Var("A"), "01.02.2024");
  EXPECT_EQ(Var("AFTER"), "");  // Exit on the second screen ends the run
  ExpectGolden(QStringLiteral("dialog_subkeys.txt"), dump.toUtf8());
}

// Values of confirmed start values become variables: replacements, inverse dates, result
// formulas, check lists and list indexes.
TEST_F(DialogTest, ConfirmedValuesBecomeVariables) {
  struct Case {
    const char* keys;
    const char* var;
    const char* expected;
  };
  const Case cases[] = {
      {"EDIT VAR X DEF 1 REPLACE 1 Yes", "X", "Yes"},
      {"EDIT VAR X DEF 2 REPLACE 1 Yes", "X", "2"},
      {"EDIT TYPE DATE INVVAR D DEF 05.03.2024", "D", "2024.03.05"},
      {"EDIT TYPE DATETIME INVVAR D DEF 05.03.2024", "D", "2024.03.05 00:00:00"},
      {"EDIT TYPE INTEGER VAR V INVVAR I DEF 5", "I", ""},
      {"EDIT TYPE INTEGER VAR V INVVAR I DEF 5", "V", "5"},
      {"EDIT VAR R DEF 21 RESULT result*2", "R", "42"},
      {"CHECKLISTBOX VAR C ITEM \"A;;;1\" a ITEM \"B;;;\" b", "C", "A"},
      {"CHECKLISTBOX ITEM \"y;n;P;1\" p ITEM \"y;n;Q;\" q", "P", "y"},
      {"CHECKLISTBOX ITEM \"y;n;P;1\" p ITEM \"y;n;Q;\" q", "Q", "n"},
      {"RADIOGROUP VAR G ITEMINDEX 7 ITEM a A ITEM b B ITEM c C", "G", "c"},
      {"RADIOGROUP VAR G ITEM a A ITEM b B", "G", ""},
      {"COMBOBOX VAR K DEF b ITEM a A ITEM b B", "K", "b"},
      {"COMBOBOX VAR K DEF z ITEM a A ITEM b B", "K", ""},
      {"COMBOBOX VAR K MODE EDIT DEF z ITEM a A", "K", "z"},
      {"EDIT VAR X DEF a DEFTEST b", "X", "b"},
      {"SEPARATOR CAP s -? EDIT VAR X DEF two", "X", "two"},
  };
  for (const Case& c : cases) {
    const QString script = QStringLiteral("-? %1 SHOW").arg(QString::fromUtf8(c.keys));
    EXPECT_TRUE(Run(script)) << c.keys << messages.join('|').toStdString();
    EXPECT_EQ(Var(c.var), QString::fromUtf8(c.expected)) << c.keys;
  }
}

// Rules run once when a screen is filled and at every change: SETVAL, enabling, ELSE.
TEST_F(DialogTest, ChangeRulesSetValuesAndEnabling) {
  ASSERT_TRUE(
      Run("-DIALOG EDIT VAR A DEF 1 ONCHANGE WHEN \"VarVal('A')='1'\" SETVAL B fromrule "
          "SETENABLE C off WHENELSE SETVAL B other "
          "-DIALOG EDIT VAR B DEF start -DIALOG CHECKLISTBOX VAR C ITEM x X ITEM y Y SHOW"))
      << messages.join('|').toStdString();
  EXPECT_EQ(Var("B"), "fromrule");

  bool disabled = false;
  QString b;
  Interactive({[&](TDlgRep& r) {
    disabled = !CellOf(r, "C").Enabled;
    Type(r, "A", "2");
    b = CellOf(r, "B").Text;
    EXPECT_EQ(r.RunForm.Run().Pars->Defs.LastChanged->Name, "A");
  }});
  ASSERT_TRUE(
      Run("-? EDIT VAR A DEF 1 ONCHANGE WHEN \"VarVal('A')='1'\" SETVAL B fromrule "
          "SETENABLE C off WHENELSE SETVAL B other SETVAL C * "
          "EDIT VAR B DEF start CHECKLISTBOX VAR C ITEM x X ITEM y Y SHOW"));
  EXPECT_TRUE(disabled);
  EXPECT_EQ(b, "other");
  EXPECT_EQ(Var("B"), "other");
  EXPECT_EQ(Var("C"), "x;y");
}

// Items of radio groups and check lists are enabled by ENABLES lists and by rules, a check
// list's item by its variable.
TEST_F(DialogTest, ItemsAreEnabledByListsAndRules) {
  std::vector<bool> checks, radios;
  Interactive({[&](TDlgRep& r) {
    checks = CellOf(r, "P").ItemEnabled;
    radios = CellOf(r, "R").ItemEnabled;
  }});
  ASSERT_TRUE(
      Run("-? RADIOGROUP VAR R ITEM a A ITEM b B ITEM c C ENABLES \"a;c\" "
          "CHECKLISTBOX ITEM \"1;0;P;\" p ITEM \"1;0;Q;\" q ONCHANGE WHEN \"1=1\" "
          "SETENABLE P off SETDISABLES R c SHOW"))
      << messages.join('|').toStdString();
  EXPECT_EQ(radios, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(checks, (std::vector<bool>{false, true}));
}

// Back re-runs the script from an earlier screen's DIALOG key; restored values follow
// RESTOREVAL; the first screen cannot go back; SHOW LAST names the forward button.
TEST_F(DialogTest, BackRestoresRememberedValues) {
  QStringList seen;
  auto note = [&](TDlgRep& r, const char* var) {
    seen << QStringLiteral("%1=%2").arg(var, CellOf(r, var).Text);
  };
  Interactive({
      [&](TDlgRep& r) {
        EXPECT_FALSE(r.ButtonEnabled(buttBack));
        EXPECT_FALSE(r.PressButton(buttBack));
        Type(r, "A", "a2");
      },
      [&](TDlgRep& r) {
        Type(r, "B", "b2");
        Type(r, "B2", "x");
      },
      [&](TDlgRep& r) {
        EXPECT_EQ(r.Buttons().at(1).Caption, "Готово");
        EXPECT_TRUE(r.PressButton(buttBack));
      },
      [&](TDlgRep& r) {  // screen 2 again, backwards
        note(r, "B");
        note(r, "B2");
        EXPECT_TRUE(r.PressButton(buttBack));
      },
      [&](TDlgRep& r) { note(r, "A"); }, [&](TDlgRep& r) { note(r, "B"); },  // forwards again
  });
  ASSERT_TRUE(
      Run("-LET N 0 -? EDIT VAR A DEF a1 SHOW "
          "-? EDIT VAR B DEF b1 RESTOREVAL ONLYFORWARD EDIT VAR B2 DEF c1 SHOW "
          "-? EDIT VAR C DEF c SHOW LAST"))
      << messages.join('|').toStdString();
  EXPECT_EQ(seen, QStringList({"B=b1", "B2=x", "A=a2", "B=b1"}));
  EXPECT_EQ(Shown(), 7u);
  EXPECT_EQ(Var("A"), "a2");
  EXPECT_EQ(Var("C"), "c");
}

// Back skips screens described with DIALOGSHOWING off and screens shown without stopping;
// after a "Готово" screen only SHOW BACK allows going back.
TEST_F(DialogTest, BackTargets) {
  struct Case {
    const char* script;
    bool canGoBack;
  };
  const Case cases[] = {
      {"-? EDIT VAR A SHOW -? EDIT VAR B SHOW", true},
      {"-? EDIT VAR A SHOW KIND ShowAndGo -? EDIT VAR B SHOW", false},
      {"-DIALOGSHOWING off -? EDIT VAR A SHOW -DIALOGSHOWING on -? EDIT VAR B SHOW", false},
      {"-? EDIT VAR A SHOW LAST -? EDIT VAR B SHOW", false},
      {"-? EDIT VAR A SHOW LAST -? EDIT VAR B SHOW BACK", true},
      {"-? EDIT VAR A SHOW -? EDIT VAR B SHOW NOBACK", false},
  };
  for (const Case& c : cases) {
    bool canGoBack = false;
    auto record = [&](TDlgRep& r) {
      if (r.Cells.Count() && r.Cells.Item(0).VarName == "B") canGoBack = r.ButtonEnabled(buttBack);
    };
    Interactive({record, record});
    // The first screen may not be shown at all; whichever step meets B records it.
    EXPECT_TRUE(Run(QString::fromUtf8(c.script))) << c.script;
    EXPECT_EQ(canGoBack, c.canGoBack) << c.script;
  }
}

// Input checks: the first rule that applies decides validity and colour; an invalid cell
// keeps the screen open (Forward refused) and says why.
TEST_F(DialogTest, InputChecks) {
  struct Case {
    const char* keys;
    const char* text;
    bool valid;
    qint32 color;
    const char* problem = nullptr;  // the text the user reads, when it matters
  };
  const Case cases[] = {
      {"TYPE INTEGER", "12", true, 0},
      {"TYPE INTEGER", "-3", true, kDlgRed},
      {"TYPE INTEGER", "1.5", false, 0, "Неверное целое значение \"1.5\""},
      {"TYPE FLOAT", "1.5", true, 0},
      {"TYPE FLOAT", "x", false, 0, "Неверное числовое значение \"x\""},
      {"TYPE DATE", "05.03.1990", true, 0},
      {"TYPE DATE", "05.03.2024", true, kDlgRed},
      {"TYPE DATE", "31.02.2024", false, 0},
      {"TYPE DATE", "", false, 0},
      {"NOMAY \"bad,worse\"", "Worse", false, kDlgRed},
      {"TYPE INTEGER MAY none", "NONE", true, 0},
      {"", "anything", true, 0},
  };
  for (const Case& c : cases) {
    bool valid = true, forward = true, pressed = true;
    qint32 color = -1;
    QString problem;
    Interactive({[&](TDlgRep& r) {
      Type(r, "X", QString::fromUtf8(c.text));
      const TDlgCell& x = CellOf(r, "X");
      valid = x.Valid, color = x.TextColor, problem = x.Problem;
      forward = r.ButtonEnabled(buttForward);
      pressed = r.PressButton(buttForward);
      if (!pressed) r.PressButton(buttClose);
    }});
    Run(QStringLiteral("-? EDIT VAR X %1 SHOW").arg(QString::fromUtf8(c.keys)));
    EXPECT_EQ(valid, c.valid) << c.keys << " " << c.text;
    EXPECT_EQ(forward, c.valid) << c.keys << " " << c.text;
    EXPECT_EQ(pressed, c.valid) << c.keys << " " << c.text;
    EXPECT_EQ(problem.isEmpty(), c.valid) << c.keys << " " << c.text;
    if (c.problem != nullptr) {
      EXPECT_EQ(problem, QString::fromUtf8(c.problem)) << c.keys;
    }
    if (c.valid || c.color) {
      EXPECT_EQ(color, c.color) << c.keys << " " << c.text;
    }
  }
}

TEST_F(DialogTest, ExitStopsTheRunWithoutAssigning) {
  Interactive({[](TDlgRep& r) {
    Type(r, "X", "typed");
    EXPECT_TRUE(r.PressButton(buttClose));
  }});
  Run("-LET X before -? EDIT VAR X DEF d SHOW -LET AFTER 1");
  EXPECT_EQ(Var("X"), "typed");  // the change wrote the variable; nothing was confirmed
  EXPECT_EQ(Var("AFTER"), "");
}

// Remembered values: written when a screen is left while screens are shown, read for the
// start value next time, kept apart per report file; DEFHISTORYCLEAR forgets them.
TEST_F(DialogTest, RememberedValues) {
  const QString wizard =
      Included("-? EDIT VAR P DEF p0 DEFHISTORY yes EDIT VAR Q DEF q0 DEFHISTORY yes SHOW");
  QString startP, startQ;
  auto user = [&](const char* p) {
    return [&, p](TDlgRep& r) {
      startP = TextOf(r, "P");
      startQ = TextOf(r, "Q");
      if (p) Type(r, "P", p);
    };
  };
  Interactive({user("p1")});
  ASSERT_TRUE(Run(wizard)) << messages.join('|').toStdString();
  EXPECT_EQ(startP, "p0");
  Interactive({user(nullptr)});
  ASSERT_TRUE(Run(wizard));
  EXPECT_EQ(startP, "p1");
  EXPECT_EQ(startQ, "q0");

  // Unattended runs read the remembered value and change nothing.
  orvReps_Run::RunSetup().NonInteractive = true;
  TDlgRep::SetWindowFactory(nullptr);
  ASSERT_TRUE(Run(wizard));
  EXPECT_EQ(Var("P"), "p1");

  // A damaged entry is skipped with a message; the others still load.
  const QString report = orvReps_Dlg::HistoryReportKey(dir.filePath("wizard.rep"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(report, false));
  const QStringList forms = reg.KeyNames();
  ASSERT_EQ(forms.size(), 1);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(report + "\\" + forms[0] + "\\Q", false));
  reg.WriteInteger("Val1", 7);
  Interactive({user(nullptr)});
  ASSERT_TRUE(Run(wizard));
  EXPECT_EQ(startP, "p1");
  EXPECT_EQ(startQ, "q0");
  EXPECT_TRUE(messages.join('|').contains("Запомненное значение пропущено"))
      << messages.join('|').toStdString();

  // The script text given to the run has no report id: nothing is remembered from it.
  Interactive({[](TDlgRep& r) { Type(r, "Z", "typed"); }});
  ASSERT_TRUE(Run("-? EDIT VAR Z DEF z0 DEFHISTORY yes SHOW"));
  Interactive({});
  ASSERT_TRUE(Run("-? EDIT VAR Z DEF z0 DEFHISTORY yes SHOW"));
  EXPECT_EQ(Var("Z"), "z0");

  const QString cleared =
      Included("-? EDIT VAR P DEF p0 DEFHISTORY yes DEFHISTORYCLEAR cell SHOW", "wizard.rep");
  Interactive({user(nullptr)});
  ASSERT_TRUE(Run(cleared));
  EXPECT_EQ(startP, "p0");
}

// Clearing a screen's or a report's remembered values takes everything below them; start
// values being put in never overwrite a remembered value, also when a rule saves the screen.
TEST_F(DialogTest, ForgettingAndKeepingRememberedValues) {
  QString startP;
  auto user = [&](const char* p) {
    return [&, p](TDlgRep& r) {
      startP = TextOf(r, "P");
      if (p) Type(r, "P", p);
    };
  };
  const char* keys =
      "-? COMBOBOX VAR K MODE edit DEF k ONCHANGE WHEN \"1=1\" SETVAL NONE x "
      "EDIT VAR P DEF p0 DEFHISTORY yes %1 SHOW";
  const QString plain = Included(QString::fromLatin1(keys).arg(""));
  Interactive({user("p1")});
  ASSERT_TRUE(Run(plain)) << messages.join('|').toStdString();
  Interactive({user(nullptr)});
  ASSERT_TRUE(Run(plain));
  EXPECT_EQ(startP, "p1");
  for (const char* clear : {"DEFHISTORYCLEAR form", "DEFHISTORYCLEAR all"}) {
    Interactive({user("p2")});
    ASSERT_TRUE(Run(plain));
    const QString cleared = Included(QString::fromLatin1(keys).arg(clear));
    Interactive({user(nullptr)});
    ASSERT_TRUE(Run(cleared));
    EXPECT_EQ(startP, "p0") << clear;
  }
  Interactive({user("p3")});
  ASSERT_TRUE(Run(plain));
  const QString other = Included(QString::fromLatin1(keys).arg("DEFHISTORYCLEAR other"));
  Interactive({user(nullptr)});
  ASSERT_TRUE(Run(other));
  EXPECT_EQ(startP, "p3");
}

// Values given from outside an unattended run: by variable, also for check-list items;
// a value that fails its check or is missing stops the run with a message naming it.
TEST_F(DialogTest, PresetsOfUnattendedRuns) {
  auto withPresets = [this](std::vector<std::pair<QString, QString>> presets) {
    orvReps_Run::RunSetup().OnCreate = [presets](TRF& rf) { rf.Dialog.DialogPresets = presets; };
  };
  const QString form = QStringLiteral(
      "-? EDIT VAR FROM TYPE DATE EDIT VAR ORG DEF acme RADIOGROUP VAR KIND ITEMINDEX 0 "
      "ITEM a A ITEM b B CHECKLISTBOX ITEM \"1;0;WITHX;\" x SHOW -LET DONE 1");
  withPresets({{"FROM", "1.2.19"}, {"KIND", "b"}, {"WITHX", "1"}});
  EXPECT_TRUE(Run(form)) << messages.join('|').toStdString();
  EXPECT_EQ(Var("FROM"), "01.02.2019");
  EXPECT_EQ(Var("ORG"), "acme");
  EXPECT_EQ(Var("KIND"), "b");
  EXPECT_EQ(Var("WITHX"), "1");

  QString refused;
  onFinish = [&](TRF& rf) { refused = rf.Dialog.DialogInputError; };
  withPresets({{"KIND", "b"}});
  EXPECT_FALSE(Run(form));
  EXPECT_EQ(refused, "Не задано значение FROM");
  EXPECT_EQ(Var("DONE"), "");
  withPresets({{"FROM", "31.02.2019"}});
  EXPECT_FALSE(Run(form));
  EXPECT_TRUE(refused.startsWith("FROM: Неправильная дата")) << refused.toStdString();
  withPresets({{"FROM", "01.02.2019"}, {"KIND", "c"}});
  EXPECT_FALSE(Run(form));
  EXPECT_TRUE(refused.contains("KIND")) << refused.toStdString();

  // A long list is named by its first values and its size, not in full.
  QString many = QStringLiteral("-? RADIOGROUP VAR N ITEMINDEX 0");
  for (int i = 1; i <= 30; ++i) many += QStringLiteral(" ITEM v%1 V%1").arg(i);
  withPresets({{"N", "zz"}});
  EXPECT_FALSE(Run(many + " SHOW"));
  EXPECT_TRUE(refused.startsWith("Значение \"zz\" для N не из списка: v1, v2, ")) << refused.toStdString();
  EXPECT_TRUE(refused.endsWith(", v20, ... (всего 30)")) << refused.toStdString();

  // A screen to be shown with no window to show it in is no more lenient.
  orvReps_Run::RunSetup().NonInteractive = false;
  withPresets({});
  EXPECT_FALSE(Run(form));
  EXPECT_EQ(refused, "Не задано значение FROM");
}

}  // namespace
