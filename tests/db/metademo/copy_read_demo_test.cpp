// The setup tables read through COPY make the registry that plain selects make: the demo's
// metadata, and the large set's with rows whose texts COPY has to escape.
#include "core/root_environment.h"
#include "db/connections.h"
#include "db/description_table.h"
#include "db/live_connections.h"
#include "db/metadata_registry.h"
#include "platform/classes/writer.h"
#include "platform/data/dbdriver.h"
#include "platform/data/zconnection.h"
#include "support/demo_db.h"
#include "support/demo_registry.h"
#include "support/test_support.h"
#include "registry_views.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

using namespace registryviews;

std::unique_ptr<DbConnection> AdminSession(const QString& database) {
  return demoregistry::OpenObserver(testsupport::PgHost(), database, testsupport::PgUser());
}

// A clone of the demo's template with the large metadata set, rows with texts COPY escapes,
// and a log of the statements the list fields are read by; dropped at the end.
class LargeSetDatabase {
 public:
  LargeSetDatabase()
      : name_(QStringLiteral("orvlarge_%1").arg(QCoreApplication::applicationPid())) {
    auto admin = AdminSession(testsupport::PgDatabase());
    admin->Execute("DROP DATABASE IF EXISTS " + name_.toUtf8() + " WITH (FORCE)", {});
    const QByteArray source = qEnvironmentVariable("ORV_PG_TEMPLATE", "orvdemo").toUtf8();
    // Other programs clone the template at the same moment: the server refuses a clone while
    // another session holds it for a moment.
    for (int attempt = 0;; ++attempt) {
      try {
        admin->Execute("CREATE DATABASE " + name_.toUtf8() + " TEMPLATE " + source, {});
        break;
      } catch (const EDbError&) {
        if (attempt == 50) throw;
        QThread::msleep(200);
      }
    }
    QProcess psql;
    psql.setWorkingDirectory(qEnvironmentVariable("ORV_DEMO_SOURCE"));
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(QStringLiteral("psql"),
               {"-X", "-q", "-h", testsupport::PgHost(), "-U", testsupport::PgUser(), "-d", name_,
                "-1", "-v", "ON_ERROR_STOP=1", "-v", "scale=0.0005", "-v", "metadata=1", "-f",
                "large.sql"});
    psql.waitForFinished(300000);
    if (psql.exitCode() != 0) ADD_FAILURE() << psql.readAll().toStdString();
    AdminSession(name_)->Execute(R"SQL(
INSERT INTO setup_lists (rootid, name, componentname, key, objectname, ttlaliases, primaryfields,
                         insertsql, modifysql, deletesql) VALUES
  ('враг_один', E'Табы\tи\nстроки\r\n «ёЁ»', '', NULL, 'документы :ID, :FILTER, :ORDER',
   E'ORD=(NAME)\\', 'ID', E'insert into t values (''a\tb'', E''\\\\n'')\n-- \\N', '\N', NULL),
  ('враг "два" \ ', '\N', NULL, '', 'документы :ID, :FILTER, :ORDER', '', '', NULL, '',
   E'delete from t where s = ''\\'' -- 🙂');
INSERT INTO setup_listfld (rootid, fieldname, aindex, name, displaylabel, hint, linklistid,
                           search, displayformat, defaultvalue, titlestyle, paramname) VALUES
  ('враг_один', 'ID', 0, E'Номер\tзаписи', E'Строка 1\rСтрока 2', '\N', NULL, '', NULL, E'\\',
   'Группа "кавычки"', ''),
  ('враг_один', 'ИМЯ', 1, E'Имя ''в кавычках''~вторая', '', E'подсказка\\с\\косыми\n', 'враг_один',
   E'\t', '#,##0.00', '', NULL, '\'),
  ('враг_один', E'ТАБ\tПОЛЕ', 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('враг "два" \ ', 'КОД', 0, '\\', E'\\\\', E'\x01\x07\x1b', 'враг_один', '\N', '', '\t', '', NULL);
-- The list fields' reads, as the server sees them.
CREATE TABLE listfld_reads (q text PRIMARY KEY);
GRANT INSERT, SELECT ON listfld_reads TO PUBLIC;
CREATE FUNCTION listfld_read() RETURNS boolean LANGUAGE sql VOLATILE AS
  $$ INSERT INTO listfld_reads SELECT current_query() ON CONFLICT DO NOTHING; SELECT true $$;
ALTER VIEW setup_listfld_v RENAME TO setup_listfld_v0;
CREATE VIEW setup_listfld_v AS SELECT * FROM setup_listfld_v0 WHERE (SELECT listfld_read());
GRANT SELECT ON setup_listfld_v TO orv_reader;
)SQL",
                              {});
  }
  ~LargeSetDatabase() {
    try {
      AdminSession(testsupport::PgDatabase())
          ->Execute("DROP DATABASE IF EXISTS " + name_.toUtf8() + " WITH (FORCE)", {});
    } catch (const Exception&) {
      ADD_FAILURE() << "the database stays";
    }
  }
  const QString& Name() const { return name_; }
  // The reads of the list fields through COPY so far.
  int CopyReads() const {
    return demoregistry::FirstCell(*AdminSession(name_),
                                   "select count(*) from listfld_reads where q like '%COPY (%'",
                                   "0")
        .toInt();
  }

 private:
  QString name_;
};

class CopyReadDemo : public RegistryDemoTest {
 protected:

  // The registry as a login reads it, then every list with its fields made: the listing, and
  // each list's fields and component text.
  static QStringList Registry(const QString& database, bool copy) {
    Reset();
    TDescTable::ReadsThroughCopy() = copy;
    TZConnection* c = orvzeosdb::GetConnection(demoregistry::ConnectionText(
        testsupport::PgHost(), database, QStringLiteral("orv"), testsupport::DemoPassword("orv")));
    demoregistry::LoadAliases(c);
    TDescList* lists = demoregistry::LoadSetupTables(c)->Lists();
    QStringList out;
    for (int i = 0; i < lists->Count(); ++i) out << lists->GetItem(i)->GetListID();
    for (int i = 0; i < lists->Count(); ++i) {
      TListDesc* list = lists->GetItem(i);
      out << Seen(list, wProps, {}) << Seen(list, wLinksIn, {}) << Seen(list, wComponentText, {});
    }
    return out;
  }
};

TEST_F(CopyReadDemo, TheDemosMetadataReadsTheSameBothWays) {
  const QStringList copied = Registry(testsupport::DemoDatabase(), true);
  EXPECT_GT(copied.size(), 100);
  EXPECT_EQ(copied, Registry(testsupport::DemoDatabase(), false));
}

TEST_F(CopyReadDemo, TheLargeSetWithEscapedTextsReadsTheSameBothWays) {
  LargeSetDatabase db;
  const QStringList selected = Registry(db.Name(), false);
  EXPECT_EQ(db.CopyReads(), 0);
  const QStringList copied = Registry(db.Name(), true);
  EXPECT_EQ(db.CopyReads(), 1);
  ASSERT_EQ(copied.size(), selected.size());
  EXPECT_GT(copied.size(), 2000 * 4);
  for (qsizetype i = 0; i < copied.size(); ++i) EXPECT_EQ(copied[i], selected[i]) << i;
  // The escaped texts arrived as written.
  const QString all = copied.join(QLatin1Char('\n'));
  EXPECT_TRUE(all.contains(S("Номер\tзаписи"))) << all.left(2000).toStdString();
  EXPECT_TRUE(all.contains(S("подсказка\\с\\косыми\n")));
}

}  // namespace
