// What each demo user reads: the documents its rights show, and the same documents through
// every table and list that holds rows of a document; its own per-user rows and nobody
// else's; the installation's values, which only the administrators change.
#include "demo_conn.h"

using namespace demotest;

namespace {

// The document types each user may view (sklad is denied payment orders; stazher is denied
// the document registers and sees nothing), and those whose lines it reads (gost is denied the
// invoices' lines tab).
struct UserTypes {
  const char* user;
  const char* types;
  const char* lineTypes;
};
const UserTypes kUsers[] = {
    {"orv", "{1,2,3,4,5}", "{1,2,3,4,5}"},
    {"buh", "{1,2,3,4,5}", "{1,2,3,4,5}"},
    {"sklad", "{1,2,4,5}", "{1,2,4,5}"},
    {"gost", "{1,2,3,4,5}", "{2,3,4,5}"},
    {"stazher", "{}", "{}"},
};

// A count as the user reads it, and the same count taken by the superuser over the documents
// of the visible types ($1).
struct CountSource {
  const char* name;
  const char* asUser;
  const char* expected;
};
const CountSource kSources[] = {
    {"documents", "SELECT count(*) FROM documents",
     "SELECT count(*) FROM documents WHERE typeid = ANY ($1::int[])"},
    {"lines", "SELECT count(*) FROM lines",
     "SELECT count(*) FROM lines x JOIN documents d ON d.id = x.docid WHERE d.typeid = ANY "
     "($1::int[])"},
    {"docstates", "SELECT count(*) FROM docstates",
     "SELECT count(*) FROM docstates x JOIN documents d ON d.id = x.docid "
     "WHERE d.typeid = ANY ($1::int[])"},
    {"resolutions", "SELECT count(*) FROM resolutions",
     "SELECT count(*) FROM resolutions x JOIN documents d ON d.id = x.docid "
     "WHERE d.typeid = ANY ($1::int[])"},
    {"docfiles", "SELECT count(*) FROM docfiles",
     "SELECT count(*) FROM docfiles x JOIN documents d ON d.id = x.docid "
     "WHERE d.typeid = ANY ($1::int[])"},
    {"docviews", "SELECT count(*) FROM docviews",
     "SELECT count(*) FROM docviews x JOIN documents d ON d.id = x.docid "
     "WHERE d.typeid = ANY ($1::int[])"},
    {"документы", "SELECT count(*) FROM документы(NULL, NULL, NULL)",
     "SELECT count(*) FROM documents WHERE typeid = ANY ($1::int[])"},
    {"документы with FILTER", "SELECT count(*) FROM документы(NULL, 'true', NULL)",
     "SELECT count(*) FROM documents WHERE typeid = ANY ($1::int[])"},
    {"фп_карточки", "SELECT count(*) FROM фп_карточки(NULL, NULL, NULL, NULL)",
     "SELECT count(*) FROM documents WHERE typeid = ANY ($1::int[])"},
    {"фп_реестры", "SELECT sum(\"DOCCOUNT\") FROM фп_реестры(NULL, NULL, NULL, NULL)",
     "SELECT count(*) FROM documents WHERE typeid = ANY ($1::int[])"},
    {"документ_строки", "SELECT count(*) FROM документ_строки(NULL, NULL, NULL, NULL)",
     "SELECT count(*) FROM lines x JOIN documents d ON d.id = x.docid WHERE d.typeid = ANY "
     "($1::int[])"},
    // Payment order 7 and invoice 4 through the card lists keyed by their document.
    {"фп_сост_окончания 7", "SELECT count(*) FROM фп_сост_окончания(7, NULL, NULL)",
     "SELECT count(*) FROM docstates x JOIN documents d ON d.id = x.docid "
     "WHERE d.id = 7 AND d.typeid = ANY ($1::int[])"},
    {"фп_сост_окончания 4", "SELECT count(*) FROM фп_сост_окончания(4, NULL, NULL)",
     "SELECT count(*) FROM docstates x JOIN documents d ON d.id = x.docid "
     "WHERE d.id = 4 AND d.typeid = ANY ($1::int[])"},
    {"карточка_резолюции of 8",
     "SELECT count(*) FROM карточка_резолюции((SELECT min(id) FROM docstates WHERE docid = 8), "
     "NULL, NULL, NULL)",
     "SELECT count(*) FROM resolutions x JOIN documents d ON d.id = x.docid "
     "WHERE d.id = 8 AND d.typeid = ANY ($1::int[])"},
};

TEST(DemoRowRules, EveryUserSeesTheSameDocumentsThroughEveryTableAndList) {
  REQUIRE_DEMO();
  auto su = Superuser();
  // The table shows the fault only if some user is denied documents that have such rows.
  ASSERT_NE(Scalar(*su,
                   "SELECT count(*) FROM docstates x JOIN documents d ON d.id = x.docid "
                   "WHERE d.typeid = 3"),
            "0");
  ASSERT_EQ(Scalar(*su, "SELECT typeid FROM documents WHERE id = 7"), "3");
  for (const UserTypes& u : kUsers) {
    auto c = Login(QString::fromUtf8(u.user));
    for (const CountSource& s : kSources) {
      SCOPED_TRACE(std::string(u.user) + " / " + s.name);
      const bool lines = QByteArray(s.expected).contains("FROM lines");
      const QString want =
          Scalar(*su, s.expected, {T(QString::fromUtf8(lines ? u.lineTypes : u.types))});
      const QString got = Scalar(*c, s.asUser);
      EXPECT_EQ(got.isEmpty() ? QStringLiteral("0") : got, want);
    }
  }
}

// Rows of the demo data per user: grid setups (2 is everyone's), their conditions and field
// views, the menu (4 is buh's, 8 orv's), and session dates written below for buh and sklad.
// orv administers the installation and sees all of them.
TEST(DemoRowRules, PerUserRowsAreVisibleToTheirOwnerAndTheAdministrator) {
  REQUIRE_DEMO();
  auto su = Superuser();
  su->Execute("INSERT INTO sessions VALUES (2, '2024-03-01'), (3, '2024-03-02')", {});
  struct Case {
    const char* table;
    const char *orv, *buh, *sklad, *gost, *stazher;
  } cases[] = {
      {"gridsetups", "2", "2", "1", "1", "1"},      {"gridsetupitemcs", "3", "3", "1", "1", "1"},
      {"gridsetupfields", "5", "5", "0", "0", "0"}, {"usermenu", "8", "7", "6", "6", "6"},
      {"sessions", "2", "1", "1", "0", "0"},
  };
  const char* users[] = {"orv", "buh", "sklad", "gost", "stazher"};
  for (int u = 0; u < 5; ++u) {
    auto c = Login(QString::fromUtf8(users[u]));
    for (const Case& k : cases) {
      const char* want[] = {k.orv, k.buh, k.sklad, k.gost, k.stazher};
      EXPECT_EQ(Scalar(*c, QByteArray("SELECT count(*) FROM ") + k.table), want[u])
          << users[u] << " / " << k.table;
    }
  }
  // The session date list and the grid setup procedures show the user's own rows still.
  auto buh = Login("buh");
  EXPECT_EQ(Scalar(*buh, "SELECT \"SPDATE\" FROM сеанс()"), "2024-03-01");
  EXPECT_EQ(Scalar(*buh, "SELECT count(*) FROM fp_gridsetupfields(1)"), "5");
  EXPECT_EQ(Scalar(*Login("sklad"), "SELECT count(*) FROM fp_gridsetupfields(1)"), "0");
  su->Execute("DELETE FROM sessions WHERE uid IN (2, 3)", {});
}

// The tree's settings item is the administrator's alone.
TEST(DemoRowRules, OnlyTheAdministratorSeesTheSettingsItem) {
  REQUIRE_DEMO();
  const struct {
    const char* user;
    const char* sees;
  } cases[] = {{"orv", "t"}, {"buh", "f"}, {"sklad", "f"}, {"gost", "f"}, {"stazher", "f"}};
  for (const auto& k : cases)
    EXPECT_EQ(Scalar(*Login(QString::fromUtf8(k.user)), "SELECT orv_allowed(-1609, -9997521)"),
              k.sees)
        << k.user;
}

TEST(DemoRowRules, InstallationValuesAreReadByAllAndChangedByAdministratorsOnly) {
  REQUIRE_DEMO();
  struct Case {
    const char* user;
    bool writes;
  } cases[] = {
      {"orv", true}, {"buh", false}, {"sklad", false}, {"gost", false}, {"stazher", false}};
  const char* changes[] = {
      "UPDATE val_vallist SET vinteger = 18 WHERE rootid = 'СТАВКАНДС'",
      "UPDATE val_vallist SET vstring = 'Другая' WHERE rootid = 'НАЗВАНИЕОРГАНИЗАЦИИ'",
      "INSERT INTO val_vallist (rootid, vinteger) VALUES ('НОВОЕ', 1)",
      "DELETE FROM val_vallist WHERE rootid = 'НАЧАЛОГОДА'",
  };
  for (const Case& k : cases) {
    auto c = Login(QString::fromUtf8(k.user));
    EXPECT_EQ(Scalar(*c, "SELECT vinteger FROM val_vallist WHERE rootid = 'СТАВКАНДС'"), "20")
        << k.user;
    for (const char* sql : changes) {
      c->StartTransaction();
      const QString err = ErrorOf(*c, sql);
      c->Rollback();
      if (k.writes)
        EXPECT_EQ(err, QString()) << k.user << ": " << sql;
      else
        EXPECT_TRUE(err.contains("permission denied"))
            << k.user << ": " << sql << ": " << err.toStdString();
    }
  }
}

}  // namespace
