// The FILTER text spliced into a statement as its where clause.
#include "db/where_splice.h"

#include <gtest/gtest.h>

namespace {

using orvdb::SpliceWhere;
using orvdb::TWhereTail;

struct TSpliceCase {
  const char* Statement;
  const char* Filter;
  TWhereTail Tail;
  const char* Expected;
};

TEST(SpliceWhere, Table) {
  const TSpliceCase cases[] = {
      // A tail is replaced, dropped by an empty filter, added where there is none.
      {"select * from t where a = 1", "b = 2", TWhereTail::Replace, "select * from t where b = 2"},
      {"select * from t where a = 1", "", TWhereTail::Replace, "select * from t"},
      {"select * from t", "b = 2", TWhereTail::Replace, "select * from t where b = 2"},
      {"select * from t", "", TWhereTail::Replace, "select * from t"},
      // Everything from the first " where " goes, a subquery's included.
      {"select * from t where a in (select x from u where y = 1)", "b", TWhereTail::Replace,
       "select * from t where b"},
      // Only the lower-case word with a blank on both sides starts a tail.
      {"select * from t WHERE a = 1", "b", TWhereTail::Replace,
       "select * from t WHERE a = 1 where b"},
      {"select * from t\nwhere a = 1", "b", TWhereTail::Replace,
       "select * from t\nwhere a = 1 where b"},
      // Keep never cuts, not even at a " where " inside the call's arguments.
      {"SELECT * FROM TABLE(P(' where ')) RES", "A>1", TWhereTail::Keep,
       "SELECT * FROM TABLE(P(' where ')) RES where A>1"},
      {"SELECT * FROM T RES", "", TWhereTail::Keep, "SELECT * FROM T RES"},
      // The filter goes in as it stands.
      {"select * from t", "name = 'a where b'", TWhereTail::Replace,
       "select * from t where name = 'a where b'"},
  };
  for (const TSpliceCase& c : cases)
    EXPECT_EQ(SpliceWhere(QString::fromUtf8(c.Statement), QString::fromUtf8(c.Filter), c.Tail),
              QString::fromUtf8(c.Expected))
        << c.Statement << " + " << c.Filter;
}

}  // namespace
