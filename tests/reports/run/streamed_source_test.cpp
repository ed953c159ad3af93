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
    db->conn.ExecuteDirect(S(
        "create table t as select i as id, 'Регион ' || (i % 7) as region, 'Отдел ' || (i % 13) "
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
      {"automatic widths", "TEXT", select + S("-AUTOWIDTH NAME 100 -GROUPBY REGION TAIL"), false, 0},
      {"linked source re-queried per record", "TEXT",
       S("-REPQ \"select id, region from t where id <= 300 order by id\" -LINK ID ID "
         "-REPQ \"select id, qty from t where id = [*A.ID]\" REFRESHBY EACHREC"),
       false, 0},
      {"a table insert in the tails", "HTML",
       select + S("-GROUPBY REGION HEAD TAIL TEXTS \"Итого [?if Reps('-PARAMFILE %1') then "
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
  EXPECT_TRUE(messages.join('|').contains(S("division by zero"))) << messages.join('|').toStdString();
  EXPECT_EQ(db->Scalar("select count(*) from wlog"), S("0"));
}

}  // namespace
