// Scripts driving forms through the Controls and Forms groups: creation, properties, modal
// runs answered by the driver, the shared caption/text pair, constants and class checks.
#include "fixture.h"

#include "core/root_environment.h"
#include "core/routines_forms.h"
#include "platform/classes/rtlclasses.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/stdctrls.h"
#include "script/lib/runtime_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "support/test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST_F(ScriptFormsTest, AScriptBuildsAFormAndRunsItModally) {
  int seenCaption = 0;
  Application->SetModalDriver([&](TCustomForm* f) {
    seenCaption = f->Caption() == QStringLiteral("Окно") ? 1 : 0;
    f->SetModalResult(mrYes);
  });
  const QString program = QStringLiteral(
      "function Run: Integer;\n"
      "var F: TForm;\n"
      "begin\n"
      "  F := F.CreateNew(nil);\n"
      "  F.Caption := 'Окно';\n"
      "  F.ClientWidth := 300;\n"
      "  F.Align := alNone;\n"
      "  Result := F.ShowModal * 10 + F.ControlCount;\n"
      "  F.Free;\n"
      "end;\n"
      "begin end.");
  EXPECT_EQ(Run(program, "Run"), "60");
  EXPECT_EQ(seenCaption, 1);
}

// `V := V.Create(Owner)` makes the class V is declared with, also where that class inherits its
// creation entry from an ancestor (TEdit from TCUSTOMEDIT.CREATE), so the members of the
// declared class work on the new object.
TEST_F(ScriptFormsTest, CreationMakesTheDeclaredClass) {
  ASSERT_EQ(Run("function BS(b: Boolean): string;\n"
                "begin if b then Result := 'T' else Result := 'F'; end;\nbegin end.",
                "BS(True)"),
            "T");
  const std::pair<const char*, const char*> cases[] = {
      {"var E: TEdit; begin E := E.Create(nil); E.PasswordChar := '#';"
       " Result := E.ClassName + E.PasswordChar; E.Free; end;",
       "TEdit#"},
      {"var M: TMemo; begin M := M.Create(nil); M.WantTabs := True;"
       " Result := M.ClassName + BS(M.WantTabs); M.Free; end;",
       "TMemoT"},
      {"var L: TLabel; begin L := L.Create(nil); L.WordWrap := True;"
       " Result := L.ClassName + BS(L.WordWrap); L.Free; end;",
       "TLabelT"},
      {"var L: TListBox; begin L := L.Create(nil); L.Columns := 3;"
       " Result := L.ClassName + IntToStr(L.Columns); L.Free; end;",
       "TListBox3"},
      {"var D: TDBMemo; begin D := D.Create(nil); Result := D.ClassName; D.Free; end;", "TDBMemo"},
      {"var P: TPanel; begin P := P.Create(nil); Result := P.ClassName; P.Free; end;", "TPanel"},
      {"var G: TRadioGroup; begin G := G.Create(nil); Result := G.ClassName; G.Free; end;",
       "TRadioGroup"},
      {"var D: TSaveDialog; begin D := D.Create(nil); Result := D.ClassName; D.Free; end;",
       "TSaveDialog"},
      {"var B: TBitBtn; begin B := B.Create(nil); Result := B.ClassName; B.Free; end;", "TBitBtn"},
      // The entry's own class, and the owner handed over.
      {"var E: TCustomEdit; begin E := E.Create(nil); Result := E.ClassName; E.Free; end;",
       "TCustomEdit"},
      {"var P: TPanel; E: TEdit; begin P := P.Create(nil); E := E.Create(P);"
       " Result := E.ClassName + ' ' + E.Owner.ClassName + IntToStr(P.ComponentCount);"
       " P.Free; end;",
       "TEdit TPanel1"},
      // A variable whose object was freed creates again, in a loop as after a form's close.
      {"var i: Integer; E: TEdit; begin Result := ''; for i := 1 to 2 do begin"
       " E := E.Create(nil); Result := Result + E.ClassName; E.Free; end; end;",
       "TEditTEdit"},
      {"var F: TForm; begin F := F.CreateNew(nil); F.Free; F := F.CreateNew(nil);"
       " Result := F.ClassName; F.Free; end;",
       "TForm"},
      // A live object makes another of its own class, whatever the variable says.
      {"var E: TCustomEdit; M: TMemo; begin M := M.Create(nil); E := M; E := E.Create(M);"
       " Result := E.ClassName + IntToStr(M.ComponentCount); M.Free; end;",
       "TMemo1"},
  };
  int n = 0;
  for (const auto& [body, expected] : cases) {
    const QString name = QStringLiteral("Case%1").arg(++n);
    const QString program =
        QStringLiteral("function %1: string; %2\nbegin end.").arg(name, QString::fromUtf8(body));
    EXPECT_EQ(Run(program, name), QString::fromUtf8(expected)) << body;
  }
}

// A password edit a script puts on its form shows the password character for what the user
// types, and the script reads the typed text.
TEST_F(ScriptFormsTest, AScriptsPasswordEditMasksTypedKeys) {
  QString shown;
  Application->SetModalDriver([&](TCustomForm* f) {
    auto* edit = dynamic_cast<TCustomEdit*>(f->FindComponent("Pwd"));
    ASSERT_NE(edit, nullptr);
    auto* line = qobject_cast<QLineEdit*>(edit->Widget());
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "abc");
    shown = line->displayText();
    f->SetModalResult(mrOk);
  });
  EXPECT_EQ(Run("function Ask: string;\n"
                "var F: TForm; E: TEdit;\n"
                "begin\n"
                "  F := F.CreateNew(nil);\n"
                "  E := E.Create(F);\n"
                "  E.Name := 'Pwd';\n"
                "  E.Parent := F;\n"
                "  E.PasswordChar := '*';\n"
                "  F.ShowModal;\n"
                "  Result := E.Text;\n"
                "  F.Free;\n"
                "end;\n"
                "begin end.",
                "Ask"),
            "abc");
  EXPECT_EQ(shown, "***");
}

TEST_F(ScriptFormsTest, MembersConstantsAndChecks) {
  auto* form = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* caption = dynamic_cast<TValueItem*>(orvcodeh::FindCls("TControl")->FindOwnItem("CAPTION"));
  auto* text = dynamic_cast<TValueItem*>(orvcodeh::FindCls("TWINControl")->FindOwnItem("TEXT"));
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(text, nullptr);
  caption->SetValue(edit, QStringLiteral("abc"));
  EXPECT_EQ(text->GetValue(edit).ToString(), "abc");
  EXPECT_EQ(root->CalcFormula("crSize").VType(), varSmallint);
  EXPECT_EQ(root->CalcFormula("crSize").ToInt(), -22);
  EXPECT_EQ(root->CalcFormula("clNavy").VType(), varInteger);
  EXPECT_EQ(root->CalcFormula("mrYes").VType(), varShortInt);
  EXPECT_EQ(orvcls::VarToObj(root->CalcFormula("Application")), Application);
  auto* count =
      dynamic_cast<TConstItem*>(orvcodeh::FindCls("TWinControl")->FindOwnItem("CONTROLCOUNT"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetValue(form).ToInt(), 1);
  // A member on an object of another class, or on nil, fails its class check.
  TStringList other;
  for (TObject* slf : {static_cast<TObject*>(&other), static_cast<TObject*>(nullptr)}) {
    try {
      Call("TFORM.SHOWMODAL", {}, slf);
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), "TOrvError");
    }
  }
  EXPECT_THROW(Call("TWINCONTROL.SCALEBY", {1, 0}, form), EDivByZero);
  // A message number dispatched through the bus answers its handler's result.
  RegisterMessageHandler(TForm::StaticClass(), 0x5770,
                         [](TObject*, TMessage& m) { m.Result = 77; });
  VariantArgs args{0x5770};
  auto* dispatch = dynamic_cast<TEntryItem*>(orvcodeh::FindCls("TOBJECT")->FindOwnItem("DISPATCH"));
  ASSERT_NE(dispatch, nullptr);
  dispatch->Call(form, args);
  EXPECT_EQ(args[0].ToInt(), 77);
  RegisterMessageHandler(TForm::StaticClass(), 0x5770, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  DescribeRuntimeClasses();
  orvlib::InitializeForms();
  TApplication app(nullptr);
  app.ModalTimeoutMs = 2000;
  return RUN_ALL_TESTS();
}
