// The DB group and the typed field access on tables of the test cluster: values beyond 32
// bits, Nulls, a post the server refuses, parameters of the dataset's own statement.
#include "../lib/fixture.h"

#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/query_datasets.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/ui/dialogservice.h"
#include "script/compiler_names.h"
#include "support/test_support.h"

#include <QtCore/QUuid>

namespace {

// Each test gets its own fresh schema holding two rows, and an open query q over them. Run
// compiles a program and calls one of its routines with q. Server reads a value back over the same
// connection, so a check sees what reached the database rather than q's buffer.
class ScriptDbTest : public LibTest {
 protected:
  void SetUp() override {
    // A skipped SetUp still reaches TearDown, which drops nothing because the connection never
    // opened.
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
    orvcode2::InstallCompiler(root);
    conn.SetHostName(testsupport::PgHost());
    conn.SetDatabase(testsupport::PgDatabase());
    conn.SetUser(testsupport::PgUser());
    conn.Connect();
    // Uses 16 hex digits of a new UUID (the Id128 form has no braces or dashes), so the schema is
    // "s_" plus 16 characters and runs do not collide.
    schema = QStringLiteral("s_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    // The search_path belongs to this session, so every later unqualified name on conn resolves
    // into the new schema, both here and in Server.
    conn.ExecuteDirect("create schema " + schema + "; set search_path = " + schema);
    // The serial ids in the new table are 1 and 2. Row 1's big is 6000000000, which is past the
    // 32-bit maximum of 2147483647. Row 2 has Null in both amount and big.
    conn.ExecuteDirect(
        "create table acct (id serial primary key, name varchar(30) not null, amount numeric(12,2),"
        " big bigint);"
        "insert into acct (name, amount, big) values ('Анна', 10.5, 6000000000),"
        " ('Борис', null, null)");
    q.SetConnection(&conn);
    // With FROMID at 1, both rows match, in id order, and the cursor opens on id 1.
    q.SetSQLText("select id, name, amount, big from acct where id >= :FROMID order by id");
    q.ParamByName("FROMID")->SetValue(1);
    q.Open();
  }
  void TearDown() override {
    if (conn.Connected()) conn.ExecuteDirect("drop schema " + schema + " cascade");
  }
  // Compiles the program and calls its routine with the query.
  QString Run(const char* program, const char* routine) {
    try {
      const QString error = root->Compile(QString::fromUtf8(program));
      if (!error.isEmpty()) return QStringLiteral("compile ") + error;
      VariantArgs args{orvcls::ObjToVar(&q)};
      const Variant v = Call(QString::fromLatin1(routine), args);
      return QString::number(v.VType()) + QLatin1Char(' ') + VarToStr(v);
    } catch (const Exception& e) {
      // Keeps only the text before the first "\r\n" of the message, so expectations do not depend
      // on the detail lines that follow.
      return QStringLiteral("error ") + e.Message().section(QStringLiteral("\r\n"), 0, 0);
    }
  }
  // Answers the first column of the first row as a string, from a local query that is gone once
  // this returns.
  QString Server(const char* sql) {
    TZQuery check(nullptr);
    check.SetConnection(&conn);
    check.SetSQLText(QString::fromUtf8(sql));
    check.Open();
    return check.Fields()[0]->AsString();
  }

  // Members are destroyed in reverse order, so q goes before the connection it uses.
  TZConnection conn{nullptr};
  TZQuery q{nullptr};
  QString schema;
};

// Big and Id both use AsInteger but expect different type codes: the bigint comes back whole at 64
// bits, while the serial id comes back narrower.
TEST_F(ScriptDbTest, LargeValuesAndNullsReadWhole) {
  EXPECT_EQ(Run("function Big(d: TDataSet): Variant;\n"
                "begin Result := d.FieldByName('BIG').AsInteger; end; begin end.",
                "Big"),
            S("20 6000000000"));
  EXPECT_EQ(Run("function Id(d: TDataSet): Variant;\n"
                "begin Result := d.FieldByName('ID').AsInteger; end; begin end.",
                "Id"),
            S("3 1"));
  // Next moves to Борис's row, where amount and big are both Null, seen through Value, through F[]
  // and through IsNull.
  EXPECT_EQ(Run("function Nulls(d: TDataSet): Variant;\n"
                "begin d.Next; Result := VarIsNull(d.FieldByName('AMOUNT').Value) and\n"
                "VarIsNull(d.F['BIG']) and d.FieldByName('BIG').IsNull; end; begin end.",
                "Nulls"),
            S("11 True"));
  // Written back beyond 32 bits, and a float of no size written as Null.
  EXPECT_EQ(Run("function Store(d: TDataSet): Variant;\n"
                "begin d.First; d.Edit; d.FieldByName('BIG').AsInteger := 7000000001;\n"
                "d.AsFloat['AMOUNT'] := 0.0000000000001; d.Post; Result := d.State; end;\n"
                "begin end.",
                "Store"),
            S("20 1"));
  // The coalesce turns a Null into the text null, so "7000000001/null" shows the 64-bit value
  // stored intact and the tiny float stored as Null in the numeric(12,2) column.
  EXPECT_EQ(
      Server("select big::text || '/' || coalesce(amount::text, 'null') from acct where id = 1"),
      S("7000000001/null"));
}

// The appended row lacks the NAME that the not-null column needs, so the server refuses the post.
// tryPOST answers False instead of raising, and the headless dialog service records the one
// message shown.
TEST_F(ScriptDbTest, ARefusedPostIsShownOnceAndTheEditStays) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  EXPECT_EQ(Run("function Try(d: TDataSet): Variant;\n"
                "begin d.Append; d.FieldByName('AMOUNT').AsFloat := 1; Result := d.tryPOST;\n"
                "end; begin end.",
                "Try"),
            S("11 False"));
  // ASSERT stops the test here if the refusal was not shown exactly once, since the checks below
  // assume it.
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(q.State(), dsInsert);
  // The same insert is still open, so setting NAME alone lets the second tryPOST succeed without
  // another dialog.
  EXPECT_EQ(Run("function Again(d: TDataSet): Variant;\n"
                "begin d.FieldByName('NAME').AsString := 'Вера'; Result := d.tryPOST; end;\n"
                "begin end.",
                "Again"),
            S("11 True"));
  // Three rows: the two seeded in SetUp plus the appended one.
  EXPECT_EQ(Server("select count(*) from acct"), S("3"));
  EXPECT_EQ(dialogs.Requests.size(), 1u);
}

TEST_F(ScriptDbTest, TheDatasetsOwnParameters) {
  // SetParam with True reopens the query, so only id 2 remains. GetParam finds 'fromid' regardless
  // of case, giving 2 + 1 * 10 = 12.
  EXPECT_EQ(Run("function Own(d: TZAbstractRODataset): Variant;\n"
                "begin d.SetParam('FROMID', 2, True); Result := d.GetParam('fromid', 0) +\n"
                "d.RecordCount * 10; end; begin end.",
                "Own"),
            S("3 12"));
  // Setting FROMID back to 1 without reopening leaves the one row from the earlier reopen, so
  // RecordCount is still 1.
  EXPECT_EQ(Run("function NoReopen(d: TZAbstractRODataset): Variant;\n"
                "begin d.SetParam('FROMID', 1, False); Result := d.RecordCount; end;\n"
                "begin end.",
                "NoReopen"),
            S("3 1"));
  EXPECT_EQ(Run("function Missing(d: TZAbstractRODataset): Variant;\n"
                "begin Result := d.GetParam('NONE', 0); end; begin end.",
                "Missing"),
            S("error Parameter \"NONE\" not found"));
}

// Parameters of a list dataset through its list control: by index for a number, else by name.
TEST_F(ScriptDbTest, ListParametersByIndexOrName) {
  // A list dataset of the same shape, opened on both rows, reached through its list control
  // instead of q.
  TOrvZeosQLocation list(nullptr);
  list.SetConnection(&conn);
  list.SetSQLText("select id, name from acct where id >= :FROMID order by id");
  list.ParamByName("FROMID")->SetValue(1);
  list.Open();
  const QString program =
      S("function ByIndex(d: TDataSet): Variant;\n"
        "begin d.SetParVal(0, 2); Result := d.GetParVal('FROMID'); end;\n"
        "function ByName(d: TDataSet): Variant;\n"
        "begin d.SetParVal('fromid', 1); Result := d.GetParam(0, 'unread'); end;\n"
        "function Refreshed(d: TDataSet): Variant;\n"
        "begin d.SetParam('FROMID', 2, True); Result := d.RecordCount; end;\n"
        "function Missing(d: TDataSet): Variant;\n"
        "begin Result := d.GetParVal('NONE'); end;\n"
        "begin end.");
  ASSERT_EQ(root->Compile(program), QString());
  VariantArgs args{orvcls::ObjToVar(&list)};
  // ByIndex sets parameter 0 to 2 and reads it back by name. With no refresh the list still holds
  // both rows.
  EXPECT_EQ(Call(S("ByIndex"), args).ToInt(), 2);
  EXPECT_EQ(list.RecordCount(), 2);  // set without a refresh
  EXPECT_EQ(Call(S("ByName"), args).ToInt(), 1);
  // SetParam with True reopens with FROMID 2, leaving one row.
  EXPECT_EQ(Call(S("Refreshed"), args).ToInt(), 1);
  EXPECT_EQ(ErrorOf([&] { Call(S("Missing"), args); }).section(S("\r\n"), 0, 0),
            S("EDatabaseError: Parameter \"NONE\" not found"));
}

// Records a script writes through the DB group are on the server: a whole record from a
// value list (element 0 the count), a field by FieldValues, a deletion; a list whose count
// the array does not hold is refused before anything is written.
TEST_F(ScriptDbTest, RecordsAScriptWritesAreOnTheServer) {
  // The first array element is the count: 4 values follow, for id 10, name, amount 1.5 and big 7.
  // After the edit of row 1 and the deletion of Борис, rows 1 and 10 remain, so RecordCount is 2.
  EXPECT_EQ(Run("function Keep(d: TDataSet): Variant;\n"
                "begin\n"
                "  d.AppendRecord([4, 10, 'Гена', 1.5, 7]);\n"
                "  d.First; d.Edit; d.FieldValues['AMOUNT'] := 7.25; d.Post;\n"
                "  if d.Locate('NAME', 'Борис', 0) then d.Delete;\n"
                "  Result := d.RecordCount;\n"
                "end; begin end.",
                "Keep"),
            S("3 2"));
  // The server formats amount at the column's two decimals, so the appended 1.5 reads back as
  // 1.50.
  EXPECT_EQ(Server("select string_agg(id || ':' || name || ':' || coalesce(amount::text, '-') ||"
                   " ':' || coalesce(big::text, '-'), ',' order by id) from acct"),
            S("1:Анна:7.25:6000000000,10:Гена:1.50:7"));
  // The count 3 exceeds the 2 values that follow it, so the call is refused with the allowed range
  // 0..2 before any insert starts.
  EXPECT_EQ(Run("function Short(d: TDataSet): Variant;\n"
                "begin d.InsertRecord([3, 11, 'Дина']); end; begin end.",
                "Short"),
            S("error TDATASET.INSERTRECORD: VarArrayToArgs: argument count 3 outside 0..2 (at most "
              "101 values)"));
  // Browse state and a count still at 2 show that the refused call left no open insert and wrote
  // no row.
  EXPECT_EQ(q.State(), dsBrowse);
  EXPECT_EQ(Server("select count(*) from acct"), S("2"));
}

// A list with a script class of its own: each of its fields, and a field's property name,
// reads and writes the dataset's field of that name from scripts.
TEST_F(ScriptDbTest, AListsScriptClassReachesItsFieldsByName) {
  // The description list is global, so it is emptied first; a list left by another test would
  // otherwise be found here. TAcctList is bound to TDataSet, and GONE names no column of q.
  orvdblists::FreeDescList();
  TListDesc* list = orvdblists::GetDescList()->AddListDesc(S("счета_скрипт"));
  list->BindCls(S("TDataSet"), S("TAcctList"));
  for (const char* f : {"NAME", "AMOUNT", "BIG", "GONE"}) list->Props()->FindOrAdd(S(f));
  // The NAME field is also reachable as Title, so d.NAME and d.Title read and write the same
  // column.
  list->Props()->FindDesc(S("NAME"))->SetPropertyName(S("Title"));
  const QString program =
      S("function Name(d: TAcctList): Variant; begin Result := d.NAME; end;\n"
        "function Title(d: TAcctList): Variant; begin Result := d.Title; end;\n"
        "function Amount(d: TAcctList): Variant; begin Result := d.AMOUNT; end;\n"
        "function Big(d: TAcctList): Variant; begin Result := d.BIG; end;\n"
        "function Gone(d: TAcctList): Variant; begin Result := d.GONE; end;\n"
        "function Store(d: TAcctList): Variant;\n"
        "begin d.Edit; d.Title := 'Вера'; d.AMOUNT := 0; d.Post; Result := d.NAME; end;\n"
        "begin end.");
  ASSERT_EQ(root->Compile(program), QString());
  // q was opened fresh in SetUp, so the cursor is on Анна's row.
  VariantArgs args{orvcls::ObjToVar(&q)};
  EXPECT_EQ(Call(S("Name"), args).ToString(), S("Анна"));
  EXPECT_EQ(Call(S("Title"), args).ToString(), S("Анна"));
  EXPECT_EQ(Call(S("Amount"), args).ToDouble(), 10.5);
  EXPECT_EQ(Call(S("Big"), args).ToString(), S("6000000000"));
  // A field the dataset lacks reads as Null.
  EXPECT_TRUE(Call(S("Gone"), args).IsNull());
  EXPECT_EQ(Call(S("Store"), args).ToString(), S("Вера"));
  // 0 clears a number that is not required.
  EXPECT_TRUE(q.FieldByName(S("AMOUNT"))->IsNull());
  // Empties the global list again so later tests start without this description.
  orvdblists::FreeDescList();
}

}  // namespace
