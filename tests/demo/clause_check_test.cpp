// FILTER and ORDER texts of a list: read as the server reads SQL, so that a second statement
// is refused wherever quotes and comments hide or seem to hide its ";", and what only looks
// like one is run. A canary statement that sets the session's application name shows that
// no second statement ever ran.
#include "demo_conn.h"

using namespace demotest;

namespace {

constexpr int kRefused = -1;

struct ClauseCase {
  const char* filter;
  int rows;  // of the 300 organisations, or kRefused by the check
};

const ClauseCase kFilters[] = {
    // Quotes that hold a ";" or a quote
    {"name = 'Кафе O''Брайен'", 1},
    {"name = E'Кафе O\\'Брайен'", 1},
    {"name = e'Кафе O\\'Брайен' OR name = 'a;b'", 1},
    {"name = $$Кафе O'Брайен$$", 1},
    {"name = $q$a;b$$c$q$", 0},
    {"name = $Ё$a;b$Ё$", 0},
    {"\"NAME\" <> ';'", 300},
    {"U&'\\0041;' <> name", 300},
    // Comments: to the end of the line, nested blocks
    {"name <> '' -- ; комментарий", 300},
    {"true --", 300},
    {"name <> '' /* ; /* вложенный ; */ ; */", 300},
    {"true /* /* */ ; SET application_name = 'hit' */", 300},
    // Second statements behind what looks like a quote or comment
    {"name = E'\\'' ; SET application_name = 'hit'; SELECT '", kRefused},
    {"name = e'\\\\'; SET application_name = 'hit' --'", kRefused},
    {"name = 'a\\'; SET application_name = 'hit' --'", kRefused},
    {"name = $$x$$; SET application_name = 'hit'", kRefused},
    {"x$$ = 1 ; $$", kRefused},
    {"name = $a$x$a$; SET application_name = 'hit'", kRefused},
    {"true /* ; */ ; SET application_name = 'hit'", kRefused},
    {"true */ ; SET application_name = 'hit' /*", kRefused},
    {"\"a\"\"\" = 1; SET application_name = 'hit' --\"", kRefused},
    // Unclosed quotes and comments, and leaving the WHERE clause's brackets
    {"name = 'x", kRefused},
    {"name = E'x\\'", kRefused},
    {"name = $a$x", kRefused},
    {"name = \"x", kRefused},
    {"name = 'x' /* /* */", kRefused},
    {"true) UNION SELECT * FROM справочник_организации(NULL, NULL, NULL) WHERE (true", kRefused},
    {"(true", kRefused},
};

int Rows(DbConnection& c, const QByteArray& call, const QString& text, QString* error) {
  try {
    auto r = c.Execute(call, {T(text)}).rows;
    return QString::fromUtf8(r->Cell(0, 0)).toInt();
  } catch (const EDbError& e) {
    *error = e.Message();
    return kRefused;
  }
}

TEST(DemoClauseCheck, HostileFiltersAreRefusedAndHarmlessOnesRun) {
  REQUIRE_DEMO();
  auto c = Login("buh");
  const QByteArray call = "SELECT count(*) FROM справочник_организации(NULL, $1, NULL)";
  for (const ClauseCase& k : kFilters) {
    SCOPED_TRACE(k.filter);
    QString error;
    const int rows = Rows(*c, call, QString::fromUtf8(k.filter), &error);
    EXPECT_EQ(rows, k.rows) << error.toStdString();
    if (k.rows == kRefused) {
      EXPECT_TRUE(error.contains("в FILTER")) << error.toStdString();
    }
    EXPECT_NE(Scalar(*c, "SELECT current_setting('application_name')"), "hit");
  }
}

TEST(DemoClauseCheck, OrderTextsAndPlainStringsWithBackslashEscapes) {
  REQUIRE_DEMO();
  auto c = Login("buh");
  QString error;
  const QByteArray order = "SELECT count(*) FROM справочник_организации(NULL, NULL, $1)";
  EXPECT_EQ(Rows(*c, order, "name -- ; по имени", &error), 300) << error.toStdString();
  EXPECT_EQ(Rows(*c, order, "name; SET application_name = 'hit'", &error), kRefused);
  EXPECT_TRUE(error.contains("в ORDER")) << error.toStdString();

  // A session that reads backslashes in plain strings as escapes is read the same way.
  c->Execute("SET standard_conforming_strings = off", {});
  const QByteArray filter = "SELECT count(*) FROM справочник_организации(NULL, $1, NULL)";
  EXPECT_EQ(Rows(*c, filter, "name = 'Кафе O\\'Брайен'", &error), 1) << error.toStdString();
  EXPECT_EQ(Rows(*c, filter, "name = 'a\\'' ; SET application_name = 'hit'; SELECT '", &error),
            kRefused);
  EXPECT_TRUE(error.contains("в FILTER")) << error.toStdString();
  c->Execute("SET standard_conforming_strings = on", {});
  EXPECT_NE(Scalar(*c, "SELECT current_setting('application_name')"), "hit");
}

}  // namespace
