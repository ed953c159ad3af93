// Scripts reaching the DBCtrls, Dialogs, ExtCtrls and StdCtrls groups: a script of each group,
// the message-dialog button lists as a table, INPUTQUERY both ways, and the class checks.
#include "fixture.h"

#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/dbchoice.h"
#include "platform/ui/dblookup.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/notebook.h"
#include "script/compiler_names.h"

#include <QtCore/QRegularExpression>

namespace {

// Each test gets a compiler installed in root and a headless dialog service, and on teardown the
// fixture clears the modal driver and frees every form still on the screen.
class UiGroupsTest : public LibTest {
 protected:
  UiGroupsTest() { orvcode2::InstallCompiler(root); }
  ~UiGroupsTest() override {
    // Clears the modal driver a test may have set, then frees the forms walking the indexes
    // downwards, which stays valid if freeing a form drops it from the Screen's list.
    Application->SetModalDriver(nullptr);
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) Screen()->Forms(i)->Free();
    // Delivers the messages still queued after the forms are freed, before the next test starts.
    DeliverPendingMessages();
  }
  // Gives each script outcome as one string, so case tables can compare texts: a compile error
  // becomes "compile: " plus the error, a raised exception becomes "error " plus its message (for
  // example "error Property SHOWING is read-only"), and otherwise the formula's value as text is
  // returned.
  QString Run(const QString& program, const QString& formula) {
    const QString error = root->Compile(program);
    if (!error.isEmpty()) return QStringLiteral("compile: ") + error;
    try {
      return root->CalcFormula(formula).ToString();
    } catch (const Exception& e) {
      return QStringLiteral("error ") + e.Message();
    }
  }
  // Reads one element of an indexed member entry, looked up by its name, with slf as Self and a
  // single index.
  Variant Indexed(const char* name, TObject* slf, int index) {
    return dynamic_cast<TArrayItem*>(Item(QString::fromLatin1(name)))->GetValue(slf, {index});
  }
  // Writes one element of an indexed member entry, looked up by name, the same way Indexed reads
  // it.
  void SetIndexed(const char* name, TObject* slf, int index, const QString& v) {
    dynamic_cast<TArrayItem*>(Item(QString::fromLatin1(name)))->SetValue(slf, {index}, v);
  }
  // Builds the button-list argument as a variant array whose first element is the count and the
  // rest the values, e.g. Buttons({0, 1}, 2) gives [2, 0, 1]; the count is not checked against the
  // values, which the error rows of the table rely on.
  static Variant Buttons(const VariantArgs& values, int count) {
    VariantArgs all{count};
    all.insert(all.end(), values.begin(), values.end());
    return VarArrayOf(all);
  }
  // Records every dialog request and answers through its responder; scope installs it as the
  // dialog service, and because members initialise in declaration order, dialogs exists before
  // scope takes its address.
  THeadlessDialogs dialogs;
  TDialogServiceScope scope{&dialogs};
};

TEST_F(UiGroupsTest, DBCtrlsScriptDrivesANavigatorAndReadsFields) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("KIND", ftString, 5);
  // Two records with the cursor on the first, so the next button below lands on ID 2.
  ds.CreateDataSet();
  ds.AppendRecord({1, "A"});
  ds.AppendRecord({2, "B"});
  ds.First();
  TDataSource source(nullptr);
  source.SetDataSet(&ds);
  auto* nav = static_cast<TDBNavigator*>(orvcls::VarToObj(Call("TDBNAVIGATOR.CREATE", {0})));
  nav->SetDataSource(&source);
  Call("TDBNAVIGATOR.BTNCLICK", {qint64(2)}, nav);  // nbNext
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
  Call("TDBNAVIGATOR.BTNCLICK", {qint64(6)}, nav);  // nbEdit
  ds.FieldByName("KIND")->SetAsString("Z");
  // Post is given the button number as the script constant nbPost reads, so the script's name and
  // the number must agree.
  Call("TDBNAVIGATOR.BTNCLICK", {Get("nbPost", nullptr)}, nav);
  EXPECT_EQ(ds.State(), dsBrowse);
  // ErrorOf text starts with the exception class followed by a colon, so the first section is the
  // class name; 10 is beyond the navigator's buttons.
  EXPECT_EQ(ErrorOf([&] { Call("TDBNAVIGATOR.BTNCLICK", {qint64(10)}, nav); }).section(':', 0, 0),
            "ERangeError");
  // Index 5 of Hints is the delete button's hint, as the write below shows when it reaches
  // nbDelete's button.
  EXPECT_EQ(Indexed("TDBNAVIGATOR.HINTS", nav, 5).ToString(), "Удалить запись");
  SetIndexed("TDBNAVIGATOR.HINTS", nav, 5, "Стереть");
  EXPECT_EQ(nav->Buttons(nbDelete)->Hint(), "Стереть");
  // An index past the hint list's end raises the string list's error instead of reading anything.
  EXPECT_TRUE(
      ErrorOf([&] { Indexed("TDBNAVIGATOR.HINTS", nav, 10); }).startsWith("EStringListError"));

  // Items are the captions and Values the stored values; KIND holds "Z" after the post above, so
  // the group selects index 1 and reports "Z".
  auto* group = static_cast<TDBRadioGroup*>(orvcls::VarToObj(Call("TDBRADIOGROUP.CREATE", {0})));
  group->Items()->SetText("Альфа\r\nЗета");
  group->Values()->SetText("A\r\nZ");
  group->SetDataSource(&source);
  Set("TDBRADIOGROUP.DATAFIELD", group, "KIND");
  EXPECT_EQ(Get("TDBRADIOGROUP.ITEMINDEX", group).ToInt(), 1);
  EXPECT_EQ(Get("TDBRADIOGROUP.VALUE", group).ToString(), "Z");
  EXPECT_EQ(Indexed("TDBRADIOGROUP.ITEMS", group, 1).ToString(), "Зета");
  EXPECT_EQ(Indexed("TDBRADIOGROUP.VALUES", group, 1).ToString(), "Z");
  EXPECT_EQ(orvcls::VarToObj(Get("TDBRADIOGROUP.FIELD", group)), ds.FieldByName("KIND"));

  // A script creates a data-aware edit of its own.
  EXPECT_EQ(Run("function T: string;\n"
                "var E: TDBEdit;\n"
                "begin\n"
                "  E := E.Create(nil);\n"
                "  if E.Field = nil then Result := 'no field' else Result := 'field';\n"
                "  E.Free;\n"
                "end;\n"
                "begin end.",
                "T"),
            "no field");
  // Both were made by the CREATE entries with a nil owner, so the test frees them itself.
  group->Free();
  nav->Free();
}

// A TEdit is none of the listed classes, so each member entry must refuse it as Self with an "is
// not" error, and refuse a nil Self with an error naming nil.
TEST_F(UiGroupsTest, EveryMemberEntryChecksItsClass) {
  TEdit edit(nullptr);
  for (const char* name :
       {"TDBCHECKBOX.CHECKED", "TDBEDIT.FIELD", "TOPENDIALOG.FILES", "TFINDDIALOG.HANDLE",
        "TPAINTBOX.CANVAS", "TLABEL.WORDWRAP", "TSCROLLBAR.POSITION", "TMEMO.WANTTABS"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ErrorOf([&] { Get(QString::fromLatin1(name), &edit); }).contains("is not"));
    EXPECT_TRUE(ErrorOf([&] { Get(QString::fromLatin1(name), nullptr); }).contains("nil"));
  }
  // Method entries check their Self the same way as property entries.
  EXPECT_TRUE(ErrorOf([&] { Call("TBUTTON.CLICK", {}, &edit); }).contains("is not"));
  EXPECT_TRUE(ErrorOf([&] { Call("TSHAPE.STYLECHANGED", {0}, &edit); }).contains("is not"));
  // Creation entries take nil, and refuse an unrelated Self.
  TObject* made = orvcls::VarToObj(Call("TDBEDIT.CREATE", {0}));
  EXPECT_EQ(made->ClassName(), "TDBEdit");
  made->Free();
  EXPECT_TRUE(ErrorOf([&] { Call("TDBEDIT.CREATE", {0}, &edit); }).contains("is not"));
  // The global dialog routines ignore Self.
  EXPECT_EQ(Call("MESSAGEDLG", {"x", qint64(2), Buttons({}, 0), 0}, &edit).ToInt(), mrOk);
}

// Each row turns a button list into a set with bit n for button n: {0, 1} gives 0b11, a repeated 2
// gives only 0b100, count 0 ignores any values, out-of-range 11 and -1 are dropped leaving bit 10,
// while a count beyond the elements or a list over 51 buttons raises before any dialog is asked
// for.
TEST_F(UiGroupsTest, MessageDialogButtonListsAsATable) {
  struct Row {
    const char* what;
    VariantArgs values;
    int count;
    qint64 shown;       // the button set asked for, or -1 for an error
    const char* error;  // part of the error text
  };
  const Row rows[] = {
      {"yes and no", {qint64(0), qint64(1)}, 2, 0b11, ""},
      {"OK twice", {qint64(2), qint64(2)}, 2, 0b100, ""},
      {"count 0", {qint64(0), qint64(1)}, 0, 0, ""},
      {"count without values", {}, 0, 0, ""},
      {"help and out of range", {qint64(10), qint64(11), qint64(-1)}, 3, 1 << 10, ""},
      {"count beyond the elements", {qint64(2)}, 3, -1, "MESSAGEDLG"},
      {"more than 51", VariantArgs(52, qint64(2)), 52, -1, "51"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Cleared for each row so the checks see only that row's request.
    dialogs.Requests.clear();
    const QString error = ErrorOf([&] {
      Call("MESSAGEDLG", {"Текст", qint64(3), Buttons(r.values, r.count), 0});
    });
    // Error rows must fail with TOrvError before the dialog service is asked for anything.
    if (r.shown < 0) {
      EXPECT_TRUE(error.startsWith("TOrvError")) << error.toStdString();
      EXPECT_TRUE(error.contains(r.error)) << error.toStdString();
      EXPECT_TRUE(dialogs.Requests.empty());
    } else {
      ASSERT_EQ(dialogs.Requests.size(), 1u);
      EXPECT_EQ(dialogs.Requests[0].Flags, r.shown);
      // Type 3 passed to MESSAGEDLG reaches the service as mtConfirmation.
      EXPECT_EQ(dialogs.Requests[0].Type, mtConfirmation);
    }
  }
  // The responder's modal result comes back as MESSAGEDLG's value.
  dialogs.SetResponder([](const TDialogRequest&) { return TDialogAnswer{mrNo, {}, {}, {}}; });
  EXPECT_EQ(Call("MESSAGEDLG", {"Да?", qint64(3), Buttons({qint64(0), qint64(1)}, 2), 0}).ToInt(),
            mrNo);
  // CREATEMESSAGEDIALOG answers a form that is not shown.
  auto* f = dynamic_cast<TForm*>(
      orvcls::VarToObj(Call("CREATEMESSAGEDIALOG", {"?", qint64(3), Buttons({qint64(0)}, 1)})));
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Visible());
  f->Free();
}

// The responder accepts only when the incoming value is "старое" and always offers "новое", so
// accepted calls write the new text back and cancelled ones keep the argument unchanged and still
// typed as a string.
TEST_F(UiGroupsTest, InputQueryWritesTheTextBackBothWays) {
  dialogs.SetResponder([](const TDialogRequest& r) {
    TDialogAnswer a{r.Value == "старое" ? idOK : idCancel, {}, {}, {}};
    a.Text = "новое";
    return a;
  });
  // CallArgs gives the arguments as they stand after the call, so the third, passed by reference,
  // shows what INPUTQUERY wrote back.
  VariantArgs args = CallArgs("INPUTQUERY", {"Заголовок", "Вопрос", "старое"});
  EXPECT_EQ(args[2].ToString(), "новое");
  args = CallArgs("INPUTQUERY", {"Заголовок", "Вопрос", "другое"});
  EXPECT_EQ(args[2].ToString(), "другое");
  EXPECT_EQ(args[2].VType(), varString);
  // INPUTBOX returns the entered text when accepted and its default when cancelled.
  EXPECT_EQ(Call("INPUTBOX", {"З", "В", "старое"}).ToString(), "новое");
  EXPECT_EQ(Call("INPUTBOX", {"З", "В", "иное"}).ToString(), "иное");
}

TEST_F(UiGroupsTest, StdCtrlsAndExtCtrlsScripts) {
  // Expects "7 1": LargeChange reads back 7, and the page made with the notebook as parent is its
  // one control.
  EXPECT_EQ(Run("function T: string;\n"
                "var S: TScrollBar; N: TNotebook; P: TPage;\n"
                "begin\n"
                "  S := S.Create(nil);\n"
                "  S.LargeChange := 7;\n"
                "  Result := IntToStr(S.LargeChange);\n"
                "  N := N.Create(nil);\n"
                "  P := P.Create(N);\n"
                "  P.Parent := N;\n"
                "  Result := Result + ' ' + IntToStr(N.ControlCount);\n"
                "  S.Free; N.Free;\n"
                "end;\nbegin end.",
                "T"),
            "7 1");
  TEdit edit(nullptr);
  // Only the first character of "*#" is kept; an empty text reads back as character #0 while the
  // control holds an empty string.
  Set("TEDIT.PASSWORDCHAR", &edit, "*#");
  EXPECT_EQ(Get("TEDIT.PASSWORDCHAR", &edit).ToString(), "*");
  Set("TEDIT.PASSWORDCHAR", &edit, "");
  EXPECT_EQ(Get("TEDIT.PASSWORDCHAR", &edit).ToString(), QString(QChar(0)));
  EXPECT_EQ(edit.PasswordChar(), "");
  TScrollBar bar(nullptr);
  // The two entries hand back different variant types, word for LARGECHANGE and integer for
  // POSITION.
  EXPECT_EQ(Get("TSCROLLBAR.LARGECHANGE", &bar).VType(), varWord);
  EXPECT_EQ(Get("TSCROLLBAR.POSITION", &bar).VType(), varInteger);
  TListBox list(nullptr);
  // The ITEMS entry returns the list's own strings object, so an ADD through it shows in
  // list.Items().
  TObject* items = orvcls::VarToObj(Get("TCUSTOMLISTBOX.ITEMS", &list));
  ASSERT_TRUE(items->InheritsFrom(TStrings::StaticClass())) << items->ClassName().toStdString();
  Call("TSTRINGS.ADD", {"строка"}, items);
  EXPECT_EQ(list.Items()->Count(), 1);
  // Enumeration constants read as their ordinal values.
  EXPECT_EQ(Get("taCenter", nullptr).ToInt(), 2);
  EXPECT_EQ(Get("stCircle", nullptr).ToInt(), 5);
  EXPECT_EQ(Get("mbHelp", nullptr).ToInt(), 10);
  EXPECT_EQ(Get("clGreen", nullptr).VType(), varInteger);
  TShape shape(nullptr);
  // The same entry refused for a TEdit above accepts a TShape as Self.
  Call("TSHAPE.STYLECHANGED", {0}, &shape);
  TPaintBox box(nullptr);
  EXPECT_EQ(orvcls::VarToObj(Get("TPAINTBOX.CANVAS", &box)), box.Canvas());
}

}  // namespace

namespace {

// The Controls group as scripts reach it: each routine builds its controls and reads back
// what the members did.
TEST_F(UiGroupsTest, ControlsGroupThroughScripts) {
  // The case programs below call BS without declaring it; this first program compiles it and
  // checks BS(True) gives "T".
  ASSERT_EQ(Run("function BS(b: Boolean): string;\n"
                "begin if b then Result := 'T' else Result := 'F'; end;\nbegin end.",
                "BS(True)"),
            "T");
  // Each pair is a function body and the first line its result must read.
  const std::pair<const char*, const char*> cases[] = {
      // Caption and text are one text, whichever entry writes it.
      {"var B: TButton; begin B := B.Create(nil); B.Caption := 'abc'; Result := B.Text;"
       " B.Text := 'xyz'; Result := Result + ' ' + B.Caption; B.Free; end;",
       "abc xyz"},
      // A button publishes no colour; the control's colour is still there.
      {"var B: TButton; begin B := B.Create(nil); B.Color := clNavy;"
       " Result := IntToStr(B.Color); B.Free; end;",
       "8388608"},
      {"begin Result := IntToStr(crSize) + ' ' + IntToStr(alClient) + ' ' + IntToStr(mbMiddle)"
       " + ' ' + IntToStr(dmAutomatic); end;",
       "-22 5 2 1"},
      {"var P: TPanel; B: TButton; begin P := P.Create(nil); B := B.Create(P); B.Parent := P;"
       " Result := IntToStr(P.ControlCount) + BS(P.ContainsControl(B)); B.Parent := nil;"
       " Result := Result + IntToStr(P.ControlCount); P.Free; end;",
       "1T0"},
      {"var P: TPanel; begin P := P.Create(nil); P.SetBounds(1, 2, 30, 40);"
       " Result := IntToStr(P.Left) + ' ' + IntToStr(P.Top) + ' ' + IntToStr(P.Width) + ' '"
       " + IntToStr(P.Height); P.ClientWidth := 50; P.Align := alTop;"
       " Result := Result + ' ' + IntToStr(P.ClientWidth) + ' ' + IntToStr(P.Align); P.Free; end;",
       "1 2 30 40 50 1"},
      {"var P: TPanel; begin P := P.Create(nil); P.Visible := False; Result := BS(P.Visible);"
       " P.Show; Result := Result + BS(P.Visible); P.Hide; Result := Result + BS(P.Visible);"
       " P.Enabled := False; P.ShowHint := True; P.HelpContext := 12;"
       " Result := Result + BS(P.Enabled) + BS(P.ShowHint) + IntToStr(P.HelpContext); P.Free; end;",
       "FTFFT12"},
      {"var E: TEdit; begin E := E.Create(nil); E.TabStop := False; E.DragMode := dmAutomatic;"
       " E.DragCursor := crDrag; Result := BS(E.TabStop) + IntToStr(E.DragMode)"
       " + IntToStr(E.DragCursor); E.Free; end;",
       "F1-12"},
      // Registered without a setter: a write is refused at run time with the member's name (the
  // application owns the panel the failed routine leaves behind).
      {"var P: TPanel; begin P := P.Create(Application); P.ControlCount := 3; end;",
       "error Property CONTROLCOUNT is read-only"},
      {"var P: TPanel; begin P := P.Create(Application); P.Showing := True; end;",
       "error Property SHOWING is read-only"},
  };
  int n = 0;
  // Each body is wrapped as a parameterless function CaseN and the formula calls it by that name,
  // so every program declares a different function.
  for (const auto& [body, expected] : cases) {
    const QString name = QStringLiteral("Case%1").arg(++n);
    const QString got =
        Run(QStringLiteral("function %1: string; %2\nbegin end.").arg(name, QString::fromUtf8(body)),
            name);
    // Only the text before the first line break is compared, so a multi-line error message matches
    // by its first line.
    EXPECT_EQ(got.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0),
              QString::fromUtf8(expected))
        << body;
  }
}

}  // namespace
