// A part's main source read as a stream once from start to end, where nothing needs its count
// or a second reading before the end, and staged otherwise: the same files either way, each
// write of the select's functions once, and a connection fit for use after a run left early.
#include "platform/data/zquery.h"
#include "platform/rtl/codepage.h"
#include "reports/run/data_objects.h"
#include "run_fixture.h"

namespace {

// More rows than a block of the report's reading and than the driver's first blocks.
constexpr int kSourceRows = 9000;

class StreamedSource : public ReportFileTest {
 protected:
  [[nodiscard]] bool Tables() {
    if (!UseDb()) return false;
    db->conn.ExecuteDirect(
        S("create table t as select i as id, 'Регион ' || (i % 7) as region, 'Отдел ' || (i % 13) "
          "as branch, 'Имя <' || i || '> & Co' as name, i % 1000 as qty, "
          "((i * 37) % 10000 - 5000) / 100.0 as amount from generate_series(1, %1) i")
            .arg(kSourceRows));
    db->conn.ExecuteDirect(
        "create table wlog(i int); create table tails(v int); "
        "create function f_w(i int) returns int language plpgsql volatile as "
        "$$ begin insert into wlog values (i); return i; end $$");
    // A part read forward counts its records only at its end.
    onFinish = [this](TRF& rf) { forward = rf.Progress.Uncounted; };
    return true;
  }
  bool forward = false;
};

// Each report three ways: as written; with a statement right after the source's opening, which
// runs the source's select at once, staged; and with a word in a comment that makes the part
// stage its source. The files are the same; the first way reads forward where the part allows.
TEST_F(StreamedSource, StreamedAndStagedWriteTheSameFiles) {
  if (!Tables()) return;
  const QString select =
      S("-REPQ \"select region, branch, id, name, qty, amount from t order by region, branch, "
        "id\" ");
  const QString inner = dir.filePath(S("tail.rep"));
  {
    QFile f(inner);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(S("-REPQ \"\" FIELDS \"V i\" VALS \"1\" VALS \"2\" -INSERTINTOTABLE A tails")));
  }
  const struct {
    const char* name;
    const char* format;
    QString keys;
    bool forward;
    int tailRows;  // rows the tails insert
  } cases[] = {
      {"grouped", "HTML",
       select + S("-TAIL LEGEND \"Всего:\" -GROUPBY REGION HEAD TAIL LEGEND \"Итого по региону:\" "
                  "-GROUPBY BRANCH HEAD TAIL"),
       true, 0},
      {"grouped text", "TEXT", select + S("-GROUPBY REGION HEAD TAIL -GROUPBY BRANCH TAIL"), true,
       0},
      {"RecordCount in a formula", "HTML",
       select + S("-CALCFIELD N Integer \"Result := RecordCount('A') - FieldVal('ID')\" "
                  "-GROUPBY REGION TAIL"),
       false, 0},
      {"cross-tab", "HTML",
       S("-REPQ \"select region, id % 4 as k, qty from t order by region\" -KEYFIELDS REGION "
         "-CROSS A.K A.QTY"),
       false, 0},
      {"automatic widths", "TEXT", select + S("-AUTOWIDTH NAME 100 -GROUPBY REGION TAIL"), false,
       0},
      {"linked source re-queried per record", "TEXT",
       S("-REPQ \"select id, region from t where id <= 300 order by id\" -LINK ID ID "
         "-REPQ \"select id, qty from t where id = [*A.ID]\" REFRESHBY EACHREC"),
       false, 0},
      {"a table insert in the tails", "HTML",
       select + S("-GROUPBY REGION HEAD TAIL TEXTS \"Итого [?if Reps('-PARAMFILE #034%1#034') then "
                  "Result := FieldVal('REGION') else Result := 'сбой']\" \"\"")
                    .arg(inner),
       true, 7 * 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString format = S(c.format);
    QString staged = c.keys;
    const qsizetype opened = staged.indexOf(S("\" -"));
    ASSERT_GT(opened, 0);
    staged.insert(opened + 3, S("EXEC \"select 1\" -"));
    db->conn.ExecuteDirect("delete from tails");
    const QByteArray streamed = BuildReport(format, c.keys);
    EXPECT_EQ(forward, c.forward);
    EXPECT_EQ(db->Scalar("select count(*) from tails"), QString::number(c.tailRows));
    ASSERT_FALSE(streamed.isEmpty());
    EXPECT_EQ(BuildReport(format, staged), streamed);
    EXPECT_FALSE(forward);
    EXPECT_EQ(BuildReport(format, c.keys + S(" /* RecordCount */")), streamed);
    EXPECT_FALSE(forward);
    EXPECT_EQ(db->Scalar("select count(*) from tails"), QString::number(3 * c.tailRows));
  }
}

// A select whose function writes runs once, read forward: every write is there once. A select
// that fails halfway through its rows fails the run and writes nothing; the connection serves
// the next statement either way.
TEST_F(StreamedSource, WritesOfTheSelectStayOnceAndTheConnectionServesOn) {
  if (!Tables()) return;
  const auto report = [](const char* more) {
    return S("-REPQ \"select id, f_w(id) as w%1 from t order by id\" -GROUPBY W TAIL").arg(S(more));
  };
  BuildReport(S("TEXT"), report(""));
  EXPECT_TRUE(forward);
  EXPECT_EQ(db->Scalar("select count(*) || '/' || count(distinct i) from wlog"),
            S("%1/%1").arg(kSourceRows));
  // The run's time limit held while the stream ran, and went with it.
  EXPECT_EQ(db->Scalar("show statement_timeout"), S("0"));
  db->conn.ExecuteDirect("delete from wlog");
  EXPECT_FALSE(Run(S("-FILE \"%1\" ").arg(dir.filePath(S("failed.txt"))) +
                   report(", 1 / (id - 7000) as x") + S(" -REPBUILD")));
  EXPECT_TRUE(messages.join('|').contains(S("division by zero")))
      << messages.join('|').toStdString();
  EXPECT_EQ(db->Scalar("select count(*) from wlog"), S("0"));
}

// Reports whose script walks the main source again, or builds its part twice: they read it
// staged, and write what a run that stages it by hand writes, never the refusal to go back.
TEST_F(StreamedSource, ScriptsThatWalkTheSourceAgainReadItStaged) {
  if (!Tables()) return;
  const QString select =
      S("-REPQ \"select region, branch, id, name, qty, amount from t order by region, branch, "
        "id\" ");
  const QString lookup = S("-GROUPBY REGION HEAD TEXTS \"Итого [*A.NAME?ID=6]\" \"\" ");
  const QString count =
      S("-CALCFIELD N Integer \"Result := RecordCount('A') - FieldVal('ID')\" "
        "-GROUPBY REGION TAIL ");
  const auto included = [this](const char* name, const QString& keys) {
    QFile f(dir.filePath(S(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(keys));
    return S("-PARAMFILE \"%1\" ").arg(f.fileName());
  };
  const struct {
    const char* name;
    QString keys;
    bool forward;
  } cases[] = {
      {"a key lookup in a head", select + lookup, false},
      {"a key lookup in an included file", select + included("lookup.rep", lookup), false},
      {"RecordCount in an included file", select + included("count.rep", count), false},
      {"a key lookup made of an escape and a variable",
       S("-DEF L,#092#091*A.NAME?ID=6] ") + select +
           S("-GROUPBY REGION HEAD TEXTS \"Итого %L\" \"\" "),
       false},
      {"a second build of the part", select + S("-GROUPBY REGION TAIL -REPBUILD"), false},
      {"a second build after REPNEW NOCLOSE",
       select + S("-GROUPBY REGION TAIL -REPBUILD -REPNEW NOCLOSE -FILE \"%1\" "
                  "-GROUPBY BRANCH TAIL")
                    .arg(dir.filePath(S("new.txt"))),
       false},
      {"REC of a named data object",
       S("-OPEN LIST \"select 1 as x\" -REC LIST NEXT ") + select + S("-GROUPBY REGION TAIL"),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString staged = c.keys;
    const QString opening = S("order by region, branch, id\" ");
    const qsizetype opened = staged.lastIndexOf(opening);
    ASSERT_GT(opened, 0);
    staged.insert(opened + opening.size(), S("-EXEC \"select 1\" "));
    const QByteArray decided = BuildReport(S("TEXT"), c.keys);
    EXPECT_EQ(forward, c.forward);
    EXPECT_GT(decided.size(), 1000);
    EXPECT_EQ(BuildReport(S("TEXT"), staged), decided);
    EXPECT_FALSE(forward);
  }
}

// Keys after the build that walk the part's source from its start: REC and INSERTINTOTABLE
// find every record, as they do in a source staged by hand.
TEST_F(StreamedSource, KeysAfterTheBuildWalkTheSourceFromItsStart) {
  if (!Tables()) return;
  db->conn.ExecuteDirect("create table copied(id int)");
  const auto run = [this](const QString& more) {
    EXPECT_TRUE(Run(S("-REPFORMAT TEXT -FILE \"%1\" -REPQ \"select id from t order by id\" %2"
                      "-GROUPBY ID -REPBUILD -REC A FIRST -REC A NEXT -DEF SECOND,[*A.ID] "
                      "-INSERTINTOTABLE A copied")
                        .arg(dir.filePath(S("after.txt")), more)))
        << messages.join('|').toStdString();
    return Var(S("SECOND")) + S("/") + db->Scalar("select count(*) from copied");
  };
  EXPECT_EQ(run(QString()), S("2/%1").arg(kSourceRows));
  EXPECT_FALSE(forward);
  db->conn.ExecuteDirect("delete from copied");
  EXPECT_EQ(run(S("-EXEC \"select 1\" ")), S("2/%1").arg(kSourceRows));
}

// A change made through another connection after the source's opening, before the build
// (here when the script's message arrives), is not read: the other connection's statement
// first runs the select put off, staged, so the report shows the rows as they were at the
// opening, as a run that stages the source at once does.
TEST_F(StreamedSource, AChangeOnAnotherConnectionAfterTheOpeningIsNotRead) {
  if (!Tables()) return;
  TZConnection other(nullptr);
  other.SetHostName(testsupport::PgHost());
  other.SetUser(testsupport::PgUser());
  other.SetDatabase(testsupport::PgDatabase());
  other.Connect();
  other.ExecuteDirect(S("SET search_path = %1").arg(db->name));
  const QString file = dir.filePath(S("changed.txt"));
  const auto build = [&](const QString& more) {
    db->conn.ExecuteDirect("update t set qty = id + 1000");
    QStringList seen;
    EXPECT_TRUE(orvReps_Run::RunRepsCore(
        S("-REPFORMAT TEXT -FILE \"%1\" -REPQ \"select id, qty from t where id <= 20 order by id\" "
          "%2-MES CHANGE -GROUPBY ID -REPBUILD")
            .arg(file, more),
        reports,
        [&](const QString& m) {
          if (m.contains(S("CHANGE"))) other.ExecuteDirect("update t set qty = id + 2000");
          seen << m;
        }))
        << seen.join('|').toStdString();
    EXPECT_EQ(db->Scalar("select qty from t where id = 20"), S("2020"));
    return ReadBytes(file);
  };
  const QByteArray staged = build(S("-EXEC \"select 1\" "));
  EXPECT_TRUE(staged.contains("1020")) << staged.toStdString();
  EXPECT_FALSE(staged.contains("2020"));
  EXPECT_EQ(build(QString()), staged);
  EXPECT_FALSE(forward);
}

}  // namespace
