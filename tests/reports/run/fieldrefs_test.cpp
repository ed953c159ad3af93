// Field references and column captions of format strings over real data objects.
#include "reports/output/format_strings.h"
#include "reports/run/report_steps.h"
#include "run_fixture.h"

namespace {

class FieldRefs : public RunTest {
 protected:
  void SetUp() override {
    // When UseDb() is false or db is null, table t is not created and the fixture adds nothing.
    if (!UseDb()) return;
    if (!db) return;
    // Row 2 holds a negative amount and a null date, which the lookups below depend on: -2.25
    // formatted as 0.0 gives "-2.3", and its date gives an empty string.
    db->conn.ExecuteDirect(
        "create table t (id int, name text, amount float8, d date);"
        "insert into t values (1, 'one', 1.5, '2024-03-05'), (2, 'two', -2.25, null),"
        " (3, 'three', 10, '2025-12-31')");
  }
  // Each case sets V<n> from its format string after the data keys.
  void Expect(const QString& data, const std::vector<std::pair<const char*, const char*>>& cases) {
    // One script defines every case in order, as in data + ` -DEF "V0,[*A.NAME]" -DEF
    // "V1,[*name]"`, so a lookup that moves the record changes what later cases read in the same
    // run.
    QString script = data;
    for (size_t i = 0; i < cases.size(); ++i)
      script += QStringLiteral(" -DEF \"V%1,%2\"").arg(i).arg(QString::fromUtf8(cases[i].first));
    ASSERT_TRUE(Run(script)) << messages.join('|').toStdString();
    for (size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(Var(QStringLiteral("V%1").arg(i)), QString::fromUtf8(cases[i].second))
          << cases[i].first << " " << messages.join('|').toStdString();
  }
};

const char* const kMain = "-REPQ \"select * from t order by id\"";

}  // namespace

TEST_F(FieldRefs, CurrentRecordWithQualifiers) {
  // The alias is optional and the field name's case does not matter, since both forms read "one";
  // "0.00:" gives 1.5 as "1.50", and "[R4;...]" right-aligns id 1 in four places.
  Expect(kMain, {{"[*A.NAME]", "one"},
                 {"[*name]", "one"},
                 {"[*0.00:A.AMOUNT]", "1.50"},
                 {"[*dd.mm.yyyy:D]", "05.03.2024"},
                 {"<[R4;[*ID]]>", "<   1>"}});
  // The same reference given through a variable.
  Expect(QString::fromUtf8(kMain) + " -LET R A.NAME", {{"[*[=R]]", "one"}});
}

TEST_F(FieldRefs, KeyLookupScansOrBisects) {
  // Without a cache the data object is walked and stays on the record found.
  Expect(
      kMain,
      {{"[*NAME?ID=3]", "three"}, {"[*ID]", "3"}, {"[*NAME?ID=9]", ""}, {"[*NAME?ID]", "three"}});
  // With a cache: bisection over the ordered field finds every row, a scan over another one.
  const char* const cached =
      "-OPEN c \"select * from t order by id\" CASH \"*\" ORDERED id "
      "-OPEN e \"select * from t order by id desc\" CASH \"*\" ORDERED id DESC";
  // C is ordered ascending and E descending, and both find ids 1 and 3. A lookup on a missing key
  // (4) gives an empty string. "[R[*C.ID?NAME=three];x]" takes width 3 from the looked-up id, so
  // "x" comes out as "  x".
  Expect(cached, {{"[*C.NAME?ID=1]", "one"},
                  {"[*C.NAME?ID=2]", "two"},
                  {"[*C.NAME?ID=3]", "three"},
                  {"[*E.NAME?ID=1]", "one"},
                  {"[*E.NAME?ID=3]", "three"},
                  {"[*C.ID?NAME=two]", "2"},
                  {"[*0.0:C.AMOUNT?ID=2]", "-2.3"},
                  {"[*C.D?ID=2]", ""},
                  {"[*C.NAME?ID=4]", ""},
                  {"[R[*C.ID?NAME=three];x]", "  x"}});
}

TEST_F(FieldRefs, UnresolvedReferencesFailTheRun) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"%1 -DEF V,[*B.NAME]",
       "Не найдена таблица с псевдонимом \"B\" при определении свойств поля "
       "с именем \"NAME\""},
      {"%1 -DEF V,[*A.NOPE]", "В форматированной строке не найдено поле NOPE"},
      {"%1 -DEF V,[*NAME?NOKEY=1]", "В форматированной строке не найдено поле NOKEY"},
      {"%1 -LET R Z.NAME -DEF V,[*[=R]]", "Не найдена таблица с псевдонимом \"Z\""},
      {"%1 -DEF \"V,[CAP A.NAME]\"", "В форматированной строке не найдено поле A.NAME"},
  };
  for (const auto& k : cases) {
    // %1 is replaced with kMain, so each bad reference is read over the same data.
    EXPECT_FALSE(Run(QString::fromUtf8(k.script).arg(QString::fromUtf8(kMain)))) << k.script;
    EXPECT_TRUE(messages.join('|').contains(QString::fromUtf8(k.message)))
        << k.script << ": " << messages.join('|').toStdString();
  }
}

// In a row the reference of a data letter reads the report column; outside it, the record.
TEST_F(FieldRefs, RowContextReadsTheColumn) {
  TReportSteps steps;
  // Steps points at the local steps object, which lives until the end of this test, past the Run
  // below.
  orvReps_Run::RunSetup().Steps = &steps;
  QStringList got;
  // At the finish A has been read to its last row. First() moves the record back to row 1, so
  // outside a row "[*A.NAME]" gives "one". Inside a row it gives the column's value from the last
  // row written, "three". "[CAP ...]" in a row gives the caption "amount", and the variable
  // reference resolves to A.NAME and also gives "three".
  onFinish = [&](TRF& rf) {
    const auto text = [&](const char* format, bool row, int level = -1) {
      QString r;
      orvReps_FormatString::FormatText(r, QString::fromUtf8(format), rf.Out(), row, -1, 10, level,
                                       false, false);
      return r;
    };
    rf.FindData("A")->First();
    got << text("[*A.NAME]", false) << text("[*A.NAME]", true) << text("[CAP A.AMOUNT]", true)
        << text("[*[=LastName]]", true);
  };
  // The HTML writer needs a target file, placed here in the temporary folder.
  const QString file = testsupport::TempFolder() + "/rows.htm";
  ASSERT_TRUE(
      Run(QString::fromUtf8(kMain) +
          QStringLiteral(" -REPFORMAT HTML -FILE \"%1\" -LET LastName A.NAME -REPBUILD").arg(file)))
      << messages.join('|').toStdString();
  EXPECT_EQ(got, (QStringList{"one", "three", "amount", "three"}));
}
