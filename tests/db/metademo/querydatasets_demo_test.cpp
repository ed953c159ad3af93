// The frame of the query datasets on the demo: a select procedure writes its call in the
// server's dialect and opens with its parameters filled from the master's fields (untyped
// ones left unfilled as integer Nulls); a list-bound query gets its statement back after
// close and reports field changes while editing; a table dataset stays read-only for screens.
#include "core/root_environment.h"
#include "core/messages.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "db/query_datasets.h"
#include "db/live_connections.h"
#include "db/aliases_reader.h"
#include "platform/classes/typinfo.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList gTrace;
void Record(const QString& line) { gTrace << line; }

class TRewriting : public TOrvZeosQLocation {
 public:
  using TOrvZeosQLocation::TOrvZeosQLocation;

 protected:
  void DoBeforeOpen() override {
    TOrvZeosQLocation::DoBeforeOpen();
    SetSQLText(S("select 2 as \"A\""));
  }
};

// Records the fields a dataset reports changed; a change of A also writes B.
class TChangeLog : public TObject {
 public:
  void Changed(TField* field) {
    names << field->FieldName();
    if (field->FieldName() == QLatin1String("A"))
      field->DataSet()->FieldByName("B")->SetAsInteger(9);
  }
  QStringList names;
};

class QueryDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    orvdblists::FreeDescList();
    orvdb::ResetState();
    connection = orvzeosdb::GetConnection(
        QStringLiteral("Protocol=postgresql-8;HostName=%1;Database=%2;User ID=orv;Password=%3")
            .arg(testsupport::PgHost(), testsupport::DemoDatabase(),
                 testsupport::DemoPassword("orv")));
    // The aliases as the login reads them: their DATABASE gives the call kind.
    TOrvAliasesTable aliases(nullptr);
    aliases.SetConnection(connection);
    aliases.Open();
  }
  void TearDown() override {
    orvmsg::SetDebugTraceHook(nullptr);
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
  }
  QString Scalar(const QString& sql) {
    TZQuery q(nullptr);
    q.SetConnection(connection);
    q.SetSQLText(sql);
    q.Open();
    return q.Fields().Fields(0)->AsString();
  }
  TZConnection* connection = nullptr;
};

TEST_F(QueryDemo, ASelectProcedureCallsItsListInTheDialect) {
  TOrvZeosSelectProc q(nullptr);
  q.SetConnection(connection);
  q.SetListIDText(S("ORV"));
  EXPECT_EQ(q.ListID(), S("ORV"));
  EXPECT_TRUE(q.HasAlias());
  q.SetProcExec(S("справочник_единицы :ID, :FILTER, :ORDER"));
  EXPECT_EQ(q.ObjectName(), S("справочник_единицы"));
  EXPECT_EQ(q.SQLText(), S("SELECT * FROM справочник_единицы(:ID, :FILTER, :ORDER)"));
  EXPECT_EQ(orvdbutils::GetSPParams(&q), S(":ID, :FILTER, :ORDER"));
  q.Open();
  EXPECT_EQ(q.Params().FindParam(S("ID"))->DataType(), ftInteger);
  EXPECT_TRUE(q.Params().FindParam(S("ID"))->IsNull());
  EXPECT_GT(q.RecordCount(), 0);
  EXPECT_TRUE(dynamic_cast<TOrvStringField*>(q.FieldByName(S("NAME"))));
  q.Close();
  // The same name again rebuilds nothing; another name does.
  q.SetObjectNameText(S("справочник_склады"));
  EXPECT_EQ(q.SQLText(), S("SELECT * FROM справочник_склады(:ID, :FILTER, :ORDER)"));
}

TEST_F(QueryDemo, StatementsAreTracedAndRestoredAfterClose) {
  orvmsg::EnableDebugTrace();
  orvmsg::SetDebugTraceHook(&Record);
  gTrace.clear();
  TOrvZeosQLocation q(nullptr);
  q.SetName(S("Q"));
  q.SetConnection(connection);
  q.SetSQLText(S("select 1 as \"A\""));
  q.ExecSQL();
  ASSERT_EQ(gTrace.size(), 2);
  EXPECT_EQ(gTrace[0], S("before Q.ExecSQL: select 1 as \"A\""));
  EXPECT_TRUE(gTrace[1].startsWith(gTrace[0] + S("( duration = ")));
  EXPECT_TRUE(gTrace[1].endsWith(S("s)")));
  // A failing statement reaches the caller with only the first line written.
  gTrace.clear();
  q.SetSQLText(S("select 1/0"));
  EXPECT_THROW(q.ExecSQL(), Exception);
  EXPECT_EQ(gTrace, QStringList({S("before Q.ExecSQL: select 1/0")}));

  // An open step that rewrites the statement (as list datasets do with FILTER and ORDER).
  TRewriting r(nullptr);
  r.SetConnection(connection);
  r.SetSQLText(S("select 1 as \"A\""));
  r.Open();
  EXPECT_EQ(r.SQLText(), S("select 2 as \"A\""));
  EXPECT_EQ(r.FieldByName(S("A"))->AsInteger(), 2);
  r.Close();
  EXPECT_EQ(r.SQLText(), S("select 1 as \"A\""));
}

TEST_F(QueryDemo, ATableIsReadOnlyForScreensAndWritableInAScope) {
  TOrvZeosTLocation t(nullptr);
  t.SetConnection(connection);
  t.SetListIDText(S("ORV"));
  t.SetTableName(S("val_vallist"));
  EXPECT_EQ(t.SQLText(), S("SELECT * FROM val_vallist"));
  t.SetReadOnly(false);
  SetPropValue(&t, S("ReadOnly"), Variant(false));  // as a stored form or a script writes it
  EXPECT_TRUE(GetPropValue(&t, S("ReadOnly")).ToBool());
  t.Open();
  EXPECT_FALSE(t.CanModify());
  {
    TTableWriteScope scope(&t);
    EXPECT_TRUE(t.CanModify());
  }
  EXPECT_FALSE(t.CanModify());
}

TEST_F(QueryDemo, ParametersComeFromTheMastersFieldsBeforeEachOpen) {
  const QString doc = Scalar(S("select min(docid) from lines"));
  TMemDataSet master(nullptr);
  master.FieldDefs().Add("DOC", ftInteger);
  master.CreateDataSet();
  master.AppendRecord({Variant(doc.toInt())});
  TDataSource source(nullptr);
  source.SetDataSet(&master);

  TOrvZeosSelectProc q(nullptr);
  q.SetConnection(connection);
  q.SetListIDText(S("ORV"));
  q.SetDataSource(&source);
  q.SetProcExec(S("документ_строки :ID, :+DOC, :FILTER, :ORDER"));
  q.Open();
  TParam* p = q.Params().FindParam(S("+DOC"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DataType(), ftInteger);
  EXPECT_EQ(p->AsInteger(), doc.toInt());
  EXPECT_EQ(QString::number(q.RecordCount()),
            Scalar(S("select count(*) from lines where docid = ") + doc));
  q.Close();

  // A master field that does not exist leaves the parameter untyped until the open types it
  // as an integer Null: every document's lines.
  q.SetProcExec(S("документ_строки :ID, :+NODOC, :FILTER, :ORDER"));
  q.Open();
  EXPECT_EQ(q.Params().FindParam(S("+NODOC"))->DataType(), ftInteger);
  EXPECT_TRUE(q.Params().FindParam(S("+NODOC"))->IsNull());
  EXPECT_EQ(QString::number(q.RecordCount()), Scalar(S("select count(*) from lines")));
}

TEST_F(QueryDemo, FieldChangesWhileEditingReachOnFieldChangeOnce) {
  TChangeLog log;
  TOrvZeosQLocation q(nullptr);
  q.SetConnection(connection);
  q.SetListIDText(S("ORV"));
  q.SetSQLText(S("select 1 as \"A\", 2 as \"B\""));
  q.OnFieldChange.Bind<&TChangeLog::Changed>(&log);
  q.Open();
  q.Edit();
  q.FieldByName(S("B"))->SetAsInteger(3);
  // The handler's own write of B is not reported again.
  q.FieldByName(S("A"))->SetAsInteger(5);
  EXPECT_EQ(log.names, QStringList({S("B"), S("A")}));
  EXPECT_EQ(q.FieldByName(S("B"))->AsInteger(), 9);
  // With the list control's flag 4 up nothing is reported.
  q.ListControl()->SetState(4, true);
  q.FieldByName(S("B"))->SetAsInteger(4);
  q.ListControl()->SetState(4, false);
  EXPECT_EQ(log.names.size(), 2);
  EXPECT_FALSE(q.ListControl()->TestState(2));
  q.Cancel();
}

// A stored call text run as one statement: on PostgreSQL the EXEC text becomes the select
// from the function, which really runs (the counter moves on by one).
TEST_F(QueryDemo, AnExecTextRunsAsTheSelectFromItsFunction) {
  orvcls::DBKind = 3;
  const int before = Scalar(S("select * from sf_counter(1)")).toInt();
  TInterfacedZQuery q(nullptr);
  q.SetConnection(connection);
  orvdbutils::SetSQL(&q, S("EXEC sf_counter 1"));
  orvdbutils::ExecTranSQL(&q);
  EXPECT_EQ(orvdbutils::GetSQL(&q).trimmed(), S("select * from sf_counter(1)"));
  EXPECT_EQ(Scalar(S("select * from sf_counter(1)")).toInt(), before + 2);
}

// A file stored in a blob column reaches the server as one zlib stream and reads back whole;
// a column holding plain text reads as it is.
TEST_F(QueryDemo, AFileIsStoredCompressedAndReadBack) {
  Scalar(S("create temp table files (id int, data bytea); "
           "insert into files values (1, null), (2, 'plain text'::bytea); select 1"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.txt"));
  const QByteArray content = QByteArray(5000, 'a') + "end";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  TOrvZeosTLocation t(nullptr);
  t.SetConnection(connection);
  t.SetSQLText(S("select * from files order by id"));
  t.Open();
  auto* blob = dynamic_cast<TBlobField*>(t.FieldByName(S("DATA")));
  ASSERT_NE(blob, nullptr);
  {
    TTableWriteScope write(&t);
    t.Edit();
    EXPECT_FALSE(orvdbutils::LoadBlobFromFile(path, blob, 10)) << "not the expected size";
    EXPECT_TRUE(blob->IsNull());
    EXPECT_TRUE(orvdbutils::LoadBlobFromFile(path, blob, -1));
    t.Post();
  }
  EXPECT_EQ(Scalar(S("select length(data) || ' ' || encode(substring(data from 1 for 2), 'hex') "
                     "from files where id = 1")),
            S("33 789c"));
  t.Close();
  t.Open();
  blob = dynamic_cast<TBlobField*>(t.FieldByName(S("DATA")));  // a reopened table has new fields
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(orvdbutils::UncompressBlob(blob), QString::fromLatin1(content));
  t.Next();
  EXPECT_EQ(orvdbutils::UncompressBlob(blob), S("plain text"));
}


// What the server receives for parameters taken from the master's fields: a blob's bytes
// (an empty one as Null), a fixed-length code, a decimal and a text; Null fields as Null.
TEST_F(QueryDemo, MasterFieldsReachTheServerAsTheirValues) {
  Scalar(S("create function pg_temp.echo(p bytea, c text, s numeric, n text) "
           "returns table(\"R\" text) language sql as "
           "$$ select coalesce(encode(p, 'hex'), 'null') || '|' || coalesce(c, 'null') || '|' "
           "|| coalesce(s::text, 'null') || '|' || coalesce(n, 'null') $$; select 1"));
  TMemDataSet master(nullptr);
  master.FieldDefs().Add("PIC", ftBlob);
  master.FieldDefs().Add("CODE", ftString, 4);
  master.FieldDefs().Add("SUM", ftBCD, 2);
  master.FieldDefs().Add("NAME", ftString, 20);
  master.CreateDataSet();
  static_cast<TStringField*>(master.FieldByName("CODE"))->SetFixedChar(true);
  master.AppendRecord({Variant(), Variant("AB"), Variant(12.5), Variant(S("Склад"))});
  master.Edit();
  static_cast<TBlobField*>(master.FieldByName("PIC"))->SetAsBytes(QByteArray("\x00\x01z", 3));
  master.Post();
  master.AppendRecord({Variant(), Variant(), Variant(), Variant()});
  master.First();
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  TOrvZeosSelectProc q(nullptr);
  q.SetConnection(connection);
  q.SetListIDText(S("ORV"));
  q.SetDataSource(&source);
  q.SetProcExec(S("pg_temp.echo :+PIC, :+CODE, :+SUM, :+NAME"));
  q.Open();
  EXPECT_EQ(q.FieldByName("R")->AsString(), S("00017a|AB|12.5|Склад"));
  q.Close();
  master.Next();
  q.Open();
  EXPECT_EQ(q.FieldByName("R")->AsString(), S("null|null|null|null"));
}

// On Oracle a refresh puts the FILTER value in place of the statement's " where " tail and
// an empty one drops the tail; the text it builds runs here as it would there.
TEST_F(QueryDemo, AnOracleRefreshSplicesTheFilterIntoTheOpenStatement) {
  TInterfacedZQuery q(nullptr);
  q.SetConnection(connection);
  q.SetSQLText(S("select g from generate_series(1, 5) g where g > 4 and :FILTER::text is null"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  orvcls::DBKind = orvcls::dbkOracle;
  q.Params().ParamByName("FILTER")->SetAsString("g < 3");
  q.Refresh();
  orvcls::DBKind = orvcls::dbkPostgres;
  EXPECT_EQ(q.SQLText(), S("select g from generate_series(1, 5) g where g < 3"));
  EXPECT_EQ(q.RecordCount(), 2);
}

// A statement sent as it stands: without parameter parsing a ":name" in it is no parameter.
TEST_F(QueryDemo, WithoutParameterCheckAColonNameIsText) {
  TInterfacedZQuery q(nullptr);
  q.SetConnection(connection);
  ISQLQuery* sql = Supports<ISQLQuery>(&q);
  ASSERT_NE(sql, nullptr);
  sql->SetParamCheck(false);
  sql->SetSQL(S("select ':a' as \"A\""));
  q.Open();
  EXPECT_EQ(q.Params().Count(), 0);
  EXPECT_EQ(q.FieldByName("A")->AsString(), S(":a"));
  EXPECT_EQ(sql->GetSQL(), S("select ':a' as \"A\""));
}

// A table of the settings alias reads the table its prefix names; the list id without a
// list is a single blank.
TEST_F(QueryDemo, ATableOfTheSettingsAliasReadsItsPrefixedTable) {
  TOrvZeosTLocation t(nullptr);
  EXPECT_EQ(t.ListID(), S(" "));
  t.SetConnection(connection);
  t.SetListIDText(S("  SETUP  "));
  t.SetTableName(S("lists"));
  EXPECT_EQ(t.SQLText(), S("SELECT * FROM SETUP_lists"));
  t.Open();
  EXPECT_EQ(QString::number(t.RecordCount()), Scalar(S("select count(*) from setup_lists")));
  TOrvZeosSelectProc p(nullptr);
  EXPECT_EQ(p.ObjectName(), S(""));
}


// A detail list follows its master: moving to another document reads that document's lines.
TEST_F(QueryDemo, ADetailReadsTheLinesOfTheMastersCurrentRecord) {
  const QStringList docs =
      Scalar(S("select string_agg(docid::text, ',') from (select docid from lines group by docid "
               "order by count(*) desc, docid limit 2) d"))
          .split(QLatin1Char(','));
  ASSERT_EQ(docs.size(), 2);
  TMemDataSet master(nullptr);
  master.FieldDefs().Add("DOC", ftInteger);
  master.CreateDataSet();
  for (const QString& d : docs) master.AppendRecord({Variant(d.toInt())});
  master.First();
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  TOrvZeosSelectProc q(nullptr);
  q.SetConnection(connection);
  q.SetListIDText(S("ORV"));
  q.SetDataSource(&source);
  q.SetProcExec(S("документ_строки :ID, :+DOC, :FILTER, :ORDER"));
  q.Open();
  const auto lines = [this](const QString& doc) {
    return Scalar(S("select count(*) from lines where docid = ") + doc).toInt();
  };
  EXPECT_EQ(q.RecordCount(), lines(docs[0]));
  master.Next();
  EXPECT_EQ(q.RecordCount(), lines(docs[1]));
  EXPECT_EQ(q.FieldByName(S("DOCID"))->AsString(), docs[1]);
  master.First();
  Supports<IListDataSet>(&q)->RefreshParams();
  EXPECT_EQ(q.RecordCount(), lines(docs[0]));
}

}  // namespace
