// The filter text of the criteria grammar applied to the demo's documents list through its
// FILTER parameter: the rows match a hand-written query, two ways of writing one criterion give
// the same rows, and hostile texts change no table.
#include "controls/search_filter.h"

#include "core/root_environment.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "support/demo_db.h"
#include "support/demo_registry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace searchfilter;

namespace {

// Each test connects to the demo database and binds the documents list. If no PostgreSQL host is
// configured, the test is skipped before any state is touched.
class SearchDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
    // Lists, database state and the database kind are reset before connecting and again in
    // TearDown, so a test starts without any list or kind left over from another.
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
    const QString text =
        demoregistry::ConnectionText(testsupport::PgHost(), testsupport::DemoDatabase(), "orv",
                                     testsupport::DemoPassword("orv"));
    connection = orvzeosdb::GetConnection(text);
    demoregistry::LoadAliases(connection);
    demoregistry::LoadSetupTables(connection);
    demoregistry::SetAliasConnectionText(text);
    // The list is opened once only to learn each field's data type for FilterOf. It is closed
    // again so that ListIds can set FILTER before each open.
    list = std::make_unique<TOrvZeosSPList>(nullptr);
    demoregistry::BindList(*list, connection, QString::fromUtf8("документы"));
    list->Open();
    for (int i = 0; i < list->Fields().Count(); ++i) {
      TField* f = list->Fields().Fields(i);
      types.insert(f->FieldName(), f->DataType());
    }
    list->Close();
  }
  void TearDown() override {
    list.reset();
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
  }

  // The filter text of one criterion on one field of the list.
  QString FilterOf(const QString& field, const QString& criterion) {
    TCriteriaRow row;
    row.name = row.caption = field;
    // A field the list lacks gets ftUnknown. The build must succeed for every criterion the tests
    // pass here.
    row.fieldType = types.value(field, ftUnknown);
    row.criteria = {criterion};
    TFilterOptions options;
    options.dialect = TSqlDialect::Postgres;
    const TBuiltFilter b = BuildFilter({row}, options);
    EXPECT_TRUE(b.ok) << criterion.toStdString();
    return b.filter;
  }
  // The list's IDs with that FILTER, in ID order.
  QList<int> ListIds(const QString& filter) {
    // Each call closes the list, sets FILTER and reopens it. The IDs are sorted so they compare
    // with QueryIds, which orders by id.
    list->Close();
    list->ParamByName(QStringLiteral("FILTER"))->SetAsString(filter);
    list->Open();
    QList<int> ids;
    for (list->First(); !list->Eof(); list->Next())
      ids << list->FieldByName(QStringLiteral("ID"))->AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  QList<int> QueryIds(const QString& where) {
    TZQuery q(nullptr);
    // The reference query joins documents as d with orgs as o, so a case's condition may name
    // columns of either.
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT d.id FROM documents d JOIN orgs o ON o.id = d.orgid "
                                "WHERE ") + where + QStringLiteral(" ORDER BY d.id"));
    q.Open();
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next()) ids << q.Fields().Fields(0)->AsInteger();
    return ids;
  }
  QString Scalar(const QString& sql) {
    TZQuery q(nullptr);
    q.SetConnection(connection);
    q.SetSQLText(sql);
    q.Open();
    return q.Fields().Fields(0)->AsString();
  }

  TZConnection* connection = nullptr;
  std::unique_ptr<TOrvZeosSPList> list;
  QHash<QString, TFieldType> types;
};

TEST_F(SearchDemo, CriteriaFindTheRowsOfAHandWrittenQuery) {
  struct Case {
    const char* field;
    const char* criterion;
    const char* twin;  // the same condition written another way
    const char* where;
  };
  // Each case holds a criterion, a twin spelling and a hand-written condition. Both spellings must
  // return exactly the condition's rows. The condition's rows must not be empty, so a filter that
  // matches nothing cannot pass.
  const std::vector<Case> cases = {
      {"DOCDATE", "01.01.2024..31.01.2024", "1.1.24..31.1.24",
       "d.docdate BETWEEN '2024-01-01' AND '2024-01-31'"},
      {"DOCDATE", "29.02.2024", "=29.02.2024", "d.docdate = '2024-02-29'"},
      {"DOCDATE", "01.03.2024;02.03.2024", "01.03.2024..02.03.2024",
       "d.docdate IN ('2024-03-01', '2024-03-02')"},
      {"SUMMA", "20000..30000", "20000,00..30000,0", "d.summa BETWEEN 20000 AND 30000"},
      {"SUMMA", ">=4000000", "4000000..999999999", "d.summa >= 4000000"},
      {"NUM", "СЧ-1*", "СЧ-1%", "d.num LIKE 'СЧ-1%'"},
      {"NUM", "СЧ-1;СЧ-11", "СЧ-11;СЧ-1", "d.num IN ('СЧ-1', 'СЧ-11')"},
      // Searchable names ignore letter case.
      {"ORGNAME", "ООО*", "ооо*", "o.name LIKE 'ООО%'"},
      {"ID", "10..20", "10;11;12;13;14;15;16;17;18;19;20", "d.id BETWEEN 10 AND 20"},
      {"NOTE", "null", "IS NULL", "d.note IS NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criterion);
    const QString field = QString::fromUtf8(c.field);
    const QList<int> expected = QueryIds(QString::fromUtf8(c.where));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(ListIds(FilterOf(field, QString::fromUtf8(c.criterion))), expected);
    EXPECT_EQ(ListIds(FilterOf(field, QString::fromUtf8(c.twin))), expected);
  }
}

TEST_F(SearchDemo, AnApostropheInTheCriterionFindsTheTextWithIt) {
  const QString first = QStringLiteral(" WHERE id = (SELECT min(id) FROM documents)");
  // quote_nullable keeps the old note as an SQL literal, NULL included. The Restore destructor
  // writes it back even when an assertion ends the test early.
  const QString was = testsupport::Observe("SELECT quote_nullable(note) FROM documents" + first);
  testsupport::Observe("UPDATE documents SET note = 'Д''Артаньян и К°'" + first);
  struct Restore {
    QString sql;
    ~Restore() { testsupport::Observe(sql); }
  } restore{"UPDATE documents SET note = " + was + first};
  const QList<int> expected = QueryIds(QStringLiteral("d.note = 'Д''Артаньян и К°'"));
  ASSERT_EQ(expected.size(), 1);
  // The plain, equal-sign, wildcard and list forms must all find exactly that one row. In the
  // list, the second value ends with an apostrophe and matches nothing.
  for (const char* criterion : {"Д'Артаньян и К°", "=Д'Артаньян и К°", "Д'Арт*", "Д'Артаньян и К°;х'"}) {
    SCOPED_TRACE(criterion);
    EXPECT_EQ(ListIds(FilterOf(QStringLiteral("NOTE"), QString::fromUtf8(criterion))), expected);
  }
}

TEST_F(SearchDemo, HostileTextsReachTheServerOnlyAsValues) {
  // Each text must match no row, and the documents count must be unchanged after all of them.
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM documents"));
  for (const char* text :
       {"x'; delete from documents; --", "' or 1=1 --", "a'/*", "';drop table orgs;'"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ListIds(FilterOf(QStringLiteral("NUM"), QString::fromUtf8(text))).isEmpty());
  }
  // Hand-written SQL after a backslash is the user's own; the server refuses what would end
  // its query, and the refusal arrives as an error, not as a change.
  const QString raw = FilterOf(QStringLiteral("NUM"), QStringLiteral("\\= '1'); delete from documents; --"));
  EXPECT_THROW(ListIds(raw), Exception);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM documents")), before);
  // The orgs table must still hold rows after the attempts.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM orgs")).toInt() > 0, true);
}

}  // namespace
