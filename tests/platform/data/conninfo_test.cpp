// Connection strings of the command-line tools on the connection component.
#include "platform/data/conninfo.h"
#include "platform/data/zconnection.h"
#include "platform/rtl/stringlist.h"

#include <gtest/gtest.h>

namespace {

// What one conninfo string left on a connection component, plus the success flag and error text
// that ApplyConninfo reports.
struct Applied {
  bool ok = false;
  QString error, host, database, user, password, properties;
  int port = 0;
  bool passwordGiven = false;
};

// A new connection each call, so no value can carry over from one string to the next; the fields
// are read back even when applying failed.
Applied Apply(const char* conninfo) {
  TZConnection c(nullptr);
  Applied a;
  a.ok = ApplyConninfo(c, QString::fromUtf8(conninfo), a.error, &a.passwordGiven);
  a.host = c.HostName();
  a.port = c.Port();
  a.database = c.Database();
  a.user = c.User();
  a.password = c.Password();
  // Options without a field of their own end up in Properties, read here as comma text.
  a.properties = c.Properties()->CommaText();
  return a;
}

TEST(Conninfo, KeywordsAndUriGiveTheSameConnection) {
  const Applied keywords = Apply("host=/tmp/pg port=5433 dbname=orv user=buh sslmode=disable");
  // The URI form: percent-encoded slashes in the host part decode to the socket directory /tmp/pg,
  // giving the same result as the keyword form.
  const Applied uri = Apply("postgresql://buh@%2Ftmp%2Fpg:5433/orv?sslmode=disable");
  for (const Applied& a : {keywords, uri}) {
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.host, "/tmp/pg");
    EXPECT_EQ(a.port, 5433);
    EXPECT_EQ(a.database, "orv");
    EXPECT_EQ(a.user, "buh");
    EXPECT_EQ(a.properties, "sslmode=disable");
    // No password in the string, so none is reported as given.
    EXPECT_FALSE(a.passwordGiven);
  }
}

TEST(Conninfo, PasswordIsTakenAndReported) {
  const Applied a = Apply("dbname=orv password=secret");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.password, "secret");
  EXPECT_TRUE(a.passwordGiven);
}

TEST(Conninfo, EmptyLeavesEverythingToTheEnvironment) {
  const Applied a = Apply("");
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.host.isEmpty() && a.database.isEmpty() && a.user.isEmpty());
  // Port 0 here stands for not set, leaving the choice to the environment.
  EXPECT_EQ(a.port, 0);
}

TEST(Conninfo, BadStringsSayWhy) {
  struct Case {
    const char* text;
    const char* errorHas;
  };
  // Each bad string must fail with an error that quotes the word or value that was wrong.
  const Case cases[] = {
      {"dbname", "dbname"},                // libpq's own message names the word
      {"nosuchkey=1", "nosuchkey"},
      {"port=54x32", "54x32"},             // would otherwise connect to the default port
      {"port=0", "\"0\""},
      {"postgresql://h:99999/db", "99999"},
  };
  for (const Case& c : cases) {
    const Applied a = Apply(c.text);
    EXPECT_FALSE(a.ok) << c.text;
    EXPECT_TRUE(a.error.contains(QLatin1String(c.errorHas))) << c.text << ": " << a.error.toStdString();
  }
}

}  // namespace
