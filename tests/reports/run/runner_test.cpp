// The runner's answers and messages, the variable keys and the formula functions.
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/zquery.h"
#include "platform/rtl/codepage.h"
#include "reports/lang/key_binding.h"
#include "reports/output/format_strings.h"
#include "reports/run/keys.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <set>
#include "run_fixture.h"

QString PgSchema::Scalar(const QString& sql) {
  TZQuery q(nullptr);
  q.SetConnection(&conn);
  q.SetSQLText(sql);
  q.Open();
  return q.Eof() ? QString() : q.Fields()[0]->AsString();
}

TEST_F(RunTest, EmptyScriptSucceedsQuietly) {
  EXPECT_TRUE(Run(QString()));
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(reports, nullptr);
}

TEST_F(RunTest, FailuresAnswerFalseWithTheirMessage) {
  // An unknown key: the run goes on to its end but fails.
  EXPECT_FALSE(Run(QStringLiteral("-NOSUCHKEY -LET X 1")));
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.first().contains(QStringLiteral("NOSUCHKEY")))
      << messages.first().toStdString();
  EXPECT_EQ(Var(QStringLiteral("X")), QStringLiteral("1"));

  // A parse error runs no key.
  EXPECT_FALSE(Run(QStringLiteral("-LET X 2 -PARAMFILE /nonexistent/file.txt")));
  EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
  EXPECT_NE(Var(QStringLiteral("X")), QStringLiteral("2"));

  // A stopping error: the keys after it do not run.
  EXPECT_FALSE(Run(QStringLiteral("-SET X \"1 +* 2\" -LET Y 1")));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(S("Ошибка в формуле: "))) << messages[0].toStdString();
  EXPECT_TRUE(Var(QStringLiteral("Y")).isEmpty());

  // An exception inside a key names the item it stopped at.
  EXPECT_FALSE(Run(QStringLiteral("-FILE x.txt LIMIT abc -LET Y 1")));
  ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
  EXPECT_TRUE(messages[0].startsWith(S("Ошибка: "))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(S("Параметр: "))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("abc"))) << messages[0].toStdString();
}

TEST_F(RunTest, SuccessTextOnlyForSucceededRunsWithAllMessagesShown) {
  // SHOWING belongs to another family: the switch is set directly.
  orvReps_Run::RunSetup().OnCreate = [](TRF& rf) { rf.Log.ShowAll = true; };
  EXPECT_TRUE(Run(QStringLiteral("-LET A 1")));
  EXPECT_EQ(messages, QStringList{S("Выполнение успешно завершено!\r\n")});
  EXPECT_FALSE(Run(QStringLiteral("-LET A 1 -NOSUCHKEY")));
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(messages.join(QString()).contains(S("успешно")));
}

TEST_F(RunTest, VariableKeys) {
  struct Case {
    const char* script;
    const char* name;
    const char* value;
  } cases[] = {
      {"-DEF \"A,[?1+2]\"", "A", "3"},
      {"-LET A \"[?1+2]\"", "A", "[?1+2]"},
      {"-DEF A,1,2", "A", "1,2"},
      {"-SET A 2+3", "A", "5"},
      {"-SET A \"Result := 7\"", "A", "7"},
      {"-LET A x -LET a y", "A", "y"},
      {"-SYN abc t -LET ABC u", "ABC", "u"},
      {"-LET V aba -REPLACEINVAR v a aa", "V", "aabaa"},
      {"-LET V abc -REPLACEINVAR v \"\" z", "V", "abc"},
      {"-REPLACEINVAR NOVAR a b -LET V ok", "V", "ok"},
      {"-LET B 5 -SET A \"%B*2\"", "A", "10"},
      {"-LET B 5 -DEF \"A,%B-[?2*2]\"", "A", "5-4"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(QString::fromUtf8(c.script))) << c.script << messages.join('|').toStdString();
    EXPECT_EQ(Var(QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.script;
  }
  // A synonym keeps its kind when a later LET changes its value.
  onFinish = [](TRF& rf) {
    EXPECT_EQ(rf.Pars->Defs.FindDef(QStringLiteral("ABC"))->Kind, dkSynonym);
  };
  EXPECT_TRUE(Run(QStringLiteral("-SYN abc t -LET ABC u")));
}

// An argument read by a key is the text compiled once as a format string: what SAMPLE writes
// of each argument equals the direct compilation, escapes and commands alike.
TEST_F(RunTest, KeyArgumentsExpandOnceAsFormatStrings) {
  const char* const args[] = {
      R"(a\\b)",        R"(x\[y\] and \;)", R"(a\,b c:\dir\file)", R"(tail\)",
      "[T6;ab]|",       "plain text",       "Ёлка [R5;x]",         R"([T4;a\\b])",
  };
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sample.txt"));
  for (const char* a : args) {
    SCOPED_TRACE(a);
    const QString arg = QString::fromUtf8(a);
    QString direct;
    onFinish = [&](TRF& rf) {
      orvReps_FormatString::FormatText(direct, arg, rf.Out(), false, -1, 10, -1, false, false);
    };
    ASSERT_TRUE(Run(QStringLiteral("-REPFORMAT TEXT -FILE \"%1\" -SAMPLE \"%2\"").arg(file, arg)))
        << messages.join('|').toStdString();
    EXPECT_EQ(FromAnsi(ReadBytes(file)), direct);
  }
  onFinish = nullptr;
  // A doubled backslash stands for one.
  ASSERT_TRUE(Run(QStringLiteral("-LET V \"a\\\\b\" -DEF \"W,a\\\\b\"")));
  EXPECT_EQ(Var("V"), "a\\\\b") << "LET keeps its value as written";
  EXPECT_EQ(Var("W"), "a\\b");
}

// A catalogue key that nothing carries out yet is said in the log with its line, and the run
// goes on; keys that stand without procedures on purpose say nothing.
TEST_F(RunTest, KeysWithoutAProcedureAreReportedWithTheirLine) {
  ASSERT_TRUE(Run(QStringLiteral("-LET A 1\n-WIDTH A.X 10 -LABEL here -LET B 2")));
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(Var("B"), "2");

  std::set<QString> declared;
  for (const TKeyShape& s : orvReps_KeyBinding::KeyShapes())
    if (!s.OnKey && !s.After) declared.insert(QString::fromLatin1(s.Path));
  const TKeyProcs& procs = orvReps_KeyProcs::KeyProcs();
  for (int k = 0; k < KeyCount; ++k) {
    const QString path = QString::fromLatin1(KeyPaths[k]);
    if (KeyDefs[k].Level != 0 || orvReps_KeyDefs::IsAlias(k) || procs[k].OnKey ||
        procs[k].After || declared.count(path))
      continue;
    SCOPED_TRACE(KeyPaths[k]);
    QString script = QStringLiteral("-LET A 1\n\n-WHILE \"%N < 2\" -SET N \"%N+1\" -") + path;
    for (int i = 0; i < KeyDefs[k].ArgCount; ++i) script += QStringLiteral(" x");
    ASSERT_TRUE(Run(QStringLiteral("-LET N 0 ") + script + QStringLiteral(" -WHILEEND -LET B 3")))
        << messages.join('|').toStdString();
    EXPECT_EQ(Var("B"), "3");
    // Said once, though the loop reaches it twice.
    EXPECT_EQ(messages, QStringList{S("Ключ -%1 (строка 3) пропущен: он пока не выполняется")
                                        .arg(path)});
    return;
  }
  GTEST_SKIP() << "every key of the catalogue has its procedures";
}

TEST_F(RunTest, FormulaFunctionsReadTheCurrentRun) {
  const char* script =
      "-REPQ \"\" FIELDS \"ID i, NAME\" VALS \"1,one\" VALS \"2,two\" "
      "-LET Low x -SET F \"FieldVal('NAME')\" -SET G \"FieldVal('A.ID') + 10\" "
      "-SET C \"RecordCount('A')\" -SET N \"RecordCount('Q')\" -SET E \"TableEOF('Q')\" "
      "-SET B \"TableBOF('A')\" -SET X1 \"VarExist('Low')\" -SET X2 \"VarExist('LOW')\" "
      "-SET V \"VarVal('low')\" -SET CH \"ChangedVar\"";
  ASSERT_TRUE(Run(QString::fromUtf8(script))) << messages.join('|').toStdString();
  EXPECT_EQ(Var("F"), "one");
  EXPECT_EQ(Var("G"), "11");
  EXPECT_EQ(Var("C"), "2");
  EXPECT_EQ(Var("N"), "-1");
  EXPECT_EQ(Var("E"), "True");
  EXPECT_EQ(Var("B"), "True");
  EXPECT_EQ(Var("X1"), "True");
  EXPECT_EQ(Var("X2"), "False");
  EXPECT_EQ(Var("V"), "x");
  EXPECT_EQ(Var("CH"), "");
  EXPECT_FALSE(orvReps_Run::FunctionHelp("FieldVal").isEmpty());
  // Outside a run they answer as for a missing data object.
  EXPECT_EQ(root->CalcFormula(QStringLiteral("RecordCount('A')")).ToInt(), -1);
}

TEST_F(RunTest, NestedRunsRestoreTheOuterRun) {
  const char* script =
      "-LET Outer 1 -SET Inner \"Reps('-NOSUCHKEY')\" -SET Ok \"Reps('-LET Z 1')\" "
      "-SET Still \"VarVal('Outer')\"";
  EXPECT_TRUE(Run(QString::fromUtf8(script))) << messages.join('|').toStdString();
  EXPECT_EQ(Var("Inner"), "False");
  EXPECT_EQ(Var("Ok"), "True");
  EXPECT_EQ(Var("Still"), "1");
  EXPECT_EQ(TFormulaScope::Run(), nullptr);
}

TEST_F(RunTest, FailuresOutsideTheScriptFailTheRunAndSayWhy) {
  // The finish hook runs after the run's own error reporting: what it raises still reaches
  // the caller's messages, and the state of an enclosing run comes back.
  onFinish = [](TRF&) { throw Exception(QStringLiteral("finish failed")); };
  EXPECT_FALSE(Run(QStringLiteral("-LET A 1")));
  EXPECT_EQ(messages, QStringList{S("Отчёт прерван: finish failed")});
  EXPECT_EQ(TFormulaScope::Run(), nullptr);

  onFinish = [](TRF&) { throw 42; };
  EXPECT_FALSE(Run(QStringLiteral("-LET A 1")));
  EXPECT_EQ(messages, QStringList{S("Отчёт прерван: неизвестная ошибка")});
}

TEST_F(RunTest, StopRequestBreaksAndFails) {
  TRF::StopRequested = true;
  const bool ok = Run(QStringLiteral("-LET A 1 -LET B 2"));
  TRF::StopRequested = false;
  EXPECT_FALSE(ok);
  EXPECT_EQ(Var("A"), "1");
  EXPECT_TRUE(Var("B").isEmpty());
}

TEST_F(RunTest, BoundFamiliesMatchTheirShapes) {
  const TKeyProcs& procs = orvReps_KeyProcs::KeyProcs();
  QStringList bound;
  for (const TKeyBinding& b : orvReps_KeyProcs::AllBindings()) {
    const QString path = QString::fromLatin1(b.Path);
    if (!path.contains('.')) bound << path;
  }
  const QStringList errors = orvReps_KeyBinding::CheckKeyProcs(procs);
  QStringList pending;
  for (const QString& e : errors) {
    const QString path = e.section(':', 0, 0);
    EXPECT_FALSE(bound.contains(path)) << e.toStdString();
    pending << path;
  }
  // Every key that must have procedures has them.
  EXPECT_TRUE(pending.isEmpty()) << pending.join(' ').toStdString();
}

TEST(RunLog, OutFileIsOwnerOnlyCodePage1251AndFailsOnce) {
  const QString name = testsupport::TempFolder() + "/out.txt";
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old text\n");
  }
  TRepsPars pars;
  TRF rf(TRepsRunOptions{true});
  rf.Pars = &pars;
  QStringList errors;
  rf.OnError = [&](const TRepsErr& e) { errors << e.Message; };
  rf.Log.OutFileName = name;
  rf.WriteMes(S("строка"));
  rf.WriteMes(" 2", false, false);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), ToAnsi(S("строка\n 2\n")));
  EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  EXPECT_EQ(rf.Messages, QStringList{S("строка 2")});

  // A file that cannot be written is dropped at the first failure and reported once.
  TRF bad(TRepsRunOptions{true});
  bad.Pars = &pars;
  bad.OnError = [&](const TRepsErr& e) { errors << e.Message; };
  bad.Log.OutFileName = "/nonexistent-folder/out.txt";
  bad.WriteMes("a");
  bad.WriteMes("b");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("/nonexistent-folder/out.txt")) << errors[0].toStdString();
  EXPECT_TRUE(bad.Log.OutFileName.isEmpty());
  EXPECT_EQ(bad.Messages, (QStringList{"a", "b"}));
  EXPECT_TRUE(bad.Failed);

  // A device takes the messages and keeps its permissions: it belongs to every user.
  const QFileDevice::Permissions before = QFile::permissions("/dev/null");
  {
    TRF quiet(TRepsRunOptions{true});
    quiet.Pars = &pars;
    quiet.OnError = [&](const TRepsErr& e) { errors << e.Message; };
    quiet.Log.OutFileName = "/dev/null";
    quiet.WriteMes("x");
    EXPECT_FALSE(quiet.Failed);
  }
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(QFile::permissions("/dev/null"), before);
}

TEST_F(RunTest, TotalKeysKeepTheirArgumentsForThePreparation) {
  QStringList kept;
  onFinish = [&](TRF& rf) {
    for (int i = 0; i < rf.Prep.PrepArgsKeys.Count(); ++i) {
      const TprepArgsKey& k = rf.Prep.PrepArgsKeys.GetItem(i);
      kept << QStringLiteral("%1|%2|%3|%4")
                  .arg(QString::fromLatin1(KeyPaths[k.Key]), k.Arg1, k.Arg2)
                  .arg(k.Option);
    }
  };
  ASSERT_TRUE(Run("-LET C qty -TOTAL \"%C,sum\" none -TOTALLEVEL name 1"))
      << messages.join('|').toStdString();
  EXPECT_EQ(kept, (QStringList{"TOTAL|qty,sum|none|0", "TOTALLEVEL|name|1|0"}));
}

TEST(RunLog, ListVarsAndBringingUpTheWindow) {
  TRepsPars pars;
  pars.Defs.SetDef("Name", "v", dkScript, true);
  TRF rf(TRepsRunOptions{true});
  rf.Pars = &pars;
  rf.ListVars();
  EXPECT_FALSE(rf.Log.LogShown);  // the listing does not bring the window up
  EXPECT_EQ(rf.Messages, (QStringList{S("СПИСОК ПЕРЕМЕННЫХ:"), "\"Name\" = \"v\""}));
  rf.Log.OnExitListVars = true;
  rf.DoOnExitActions();
  EXPECT_EQ(rf.Messages.size(), 4);
  rf.WriteMes("up", true, true);
  EXPECT_TRUE(rf.Log.LogShown);
  rf.Log.MesOnScreen = false;
  rf.WriteMes("hidden");
  EXPECT_EQ(rf.Messages.last(), "up");
}
