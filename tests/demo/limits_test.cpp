// What bounds a user on the server: a share of the sessions, and limits on a statement, on
// an idle transaction and on temporary files that the user's role carries.
#include "demo_conn.h"

#include <QtCore/QCoreApplication>

#include <vector>

using namespace demotest;

namespace {

// Every user has a share of the sessions, and the shares leave the administrator at least
// ten of those that are not the superuser's. A role with a share of two opens two sessions,
// and the server refuses the third.
TEST(DemoLimits, AUserTakesNoMoreThanItsShareOfSessions) {
  REQUIRE_DEMO();
  auto su = Superuser();
  EXPECT_EQ(Scalar(*su,
                   "SELECT bool_and(rolconnlimit > 0) AND current_setting('max_connections')::int "
                   "- current_setting('superuser_reserved_connections')::int - sum(rolconnlimit) "
                   ">= 10 FROM pg_roles WHERE rolname IN ('buh', 'sklad', 'gost', 'stazher', "
                   "'uvolen')"),
            "t");
  EXPECT_EQ(Scalar(*su, "SELECT rolconnlimit FROM pg_roles WHERE rolname = 'orv'"), "-1");
  const QString role = QStringLiteral("orv_share_%1").arg(QCoreApplication::applicationPid());
  Scalar(*su, "DROP ROLE IF EXISTS " + role.toUtf8());
  Scalar(*su, "CREATE ROLE " + role.toUtf8() + " LOGIN PASSWORD 'share' CONNECTION LIMIT 2");
  std::vector<std::unique_ptr<DbConnection>> held;
  QString refusal;
  for (int i = 0; i < 3; ++i) {
    try {
      auto c = CreatePgConnection();
      c->Open(Params(role, QStringLiteral("share")));
      held.push_back(std::move(c));
    } catch (const EDatabaseError& e) {
      refusal = e.Message();
    }
  }
  EXPECT_EQ(held.size(), 2u);
  EXPECT_TRUE(refusal.contains("too many connections for role")) << refusal.toStdString();
  held.clear();
  Scalar(*su, "DROP ROLE " + role.toUtf8());
}

// Each user's sessions start with the bounds, and the user cannot lift the one on temporary
// files; a statement past it is refused.
TEST(DemoLimits, EveryUserSessionIsBounded) {
  REQUIRE_DEMO();
  const struct {
    const char* setting;
    const char* value;
  } bounds[] = {
      {"statement_timeout", "5min"},
      {"idle_in_transaction_session_timeout", "1h"},
      {"client_connection_check_interval", "5s"},
      {"temp_file_limit", "2GB"},
  };
  for (const char* user : {"orv", "buh", "sklad", "gost", "stazher", "uvolen"}) {
    auto c = Login(user);
    for (const auto& b : bounds)
      EXPECT_EQ(Scalar(*c, QByteArray("SHOW ") + b.setting), b.value) << user << " " << b.setting;
    EXPECT_TRUE(ErrorOf(*c, "SET temp_file_limit = -1").contains("permission denied")) << user;
  }
  auto su = Superuser();
  Scalar(*su, "ALTER ROLE gost IN DATABASE " + testsupport::DemoDatabase().toUtf8() +
                  " SET temp_file_limit = '1MB'");
  auto gost = Login("gost");
  Scalar(*gost, "SET work_mem = '64kB'");
  const QString err = ErrorOf(
      *gost, "SELECT count(*) FROM (SELECT g FROM generate_series(1, 500000) g ORDER BY g DESC) s");
  Scalar(*su, "ALTER ROLE gost IN DATABASE " + testsupport::DemoDatabase().toUtf8() +
                  " RESET temp_file_limit");
  EXPECT_TRUE(err.contains("temp_file_limit")) << err.toStdString();
}

}  // namespace
