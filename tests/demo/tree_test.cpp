#include "demo_conn.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace demotest;

namespace {

QStringList Row(DbConnection& c, const QByteArray& sql) {
  auto r = c.Execute(sql, {}).rows;
  QStringList out;
  if (r && r->RowCount() > 0)
    for (int i = 0; i < r->ColumnCount(); ++i) out << QString::fromUtf8(r->Cell(0, i));
  return out;
}

TEST(DemoTree, GoToQueriesReadItemsAndNodesAsWritten) {
  REQUIRE_DEMO();
  auto c = Login("gost");
  EXPECT_EQ(Row(*c,
                "Select I1.ParentID, N.TypeID From Items I1, Nodes N, Items I2 where I1.ID = "
                "N.TypeID and N.ID = I2.BaseID and I2.ID = 1101"),
            (QStringList{"100", "110"}));
  EXPECT_EQ(Row(*c,
                "Select I1.ParentID, I1.BASEID From Items I1, Items I2 where I1.ID = "
                "I2.BASEID and I2.ID = 131100"),
            (QStringList{"210", "1"}));
}

TEST(DemoTree, ItemRightsPathAndTopSearch) {
  REQUIRE_DEMO();
  auto buh = Login("buh"), gost = Login("gost");
  // DA/EA/IA follow the caller's rights on the item.
  const QByteArray item =
      "SELECT \"NAME\", \"OBJLISTID\", \"DA\", \"EA\", \"IA\" FROM "
      "дерево_элемент(110, NULL, NULL, NULL)";
  EXPECT_EQ(Row(*buh, item), (QStringList{"Организации", "справочник_организации", "t", "t", "t"}));
  EXPECT_EQ(Row(*gost, item),
            (QStringList{"Организации", "справочник_организации", "f", "f", "f"}));
  // The TOP search looks only below TOP ("Документы" matches too, but lies elsewhere).
  EXPECT_EQ(Scalar(*gost,
                   "SELECT string_agg(\"NAME\", ',' ORDER BY \"NAME\") FROM "
                   "дерево_элемент(NULL, 'name LIKE ''%ы''', 100, NULL)"),
            "Склады,Товары");
  EXPECT_EQ(Scalar(*gost,
                   "SELECT string_agg(\"ID\"::text, ',' ORDER BY \"LEVEL\") FROM "
                   "дерево_путь(-1, 2101)"),
            "-1,200,210,2101");
  // Payment orders are hidden from the storekeeper in the tree too.
  auto sklad = Login("sklad");
  EXPECT_EQ(Scalar(*sklad, "SELECT count(*) FROM дерево_потомки(200) WHERE \"ID\" = 230"), "0");
  EXPECT_EQ(Scalar(*buh, "SELECT count(*) FROM дерево_потомки(200) WHERE \"ID\" = 230"), "1");
}

TEST(DemoTree, FindWalksTheMatchesInTreeOrderAndKeepsTheLastFilterForTheSession) {
  REQUIRE_DEMO();
  auto orv = Login("orv");
  auto ids = [&](const QByteArray& args) {
    return Scalar(*orv, "SELECT coalesce(string_agg(\"ID\"::text, ','), '') FROM дерево_элемент(" +
                            args + ")");
  };
  const QByteArray books = "'\"NAME\" in (''Склады'', ''Товары'', ''Организации'')'";
  struct Case {
    QByteArray args, ids;
  } cases[] = {
      {"0, " + books + ", 0, NULL", "110,120,140"},  // first: every match, in tree order
      {"110, NULL, 1, NULL", "120"},                 // next, by the session's last filter
      {"140, NULL, 1, NULL", ""},                    // past the last: nothing
      {"140, NULL, -1, NULL", "120"},                // previous
      {"110, NULL, -1, NULL", ""},                   // before the first: nothing
      {"120, 'typeid = 2', 1, NULL", "130"},         // a filter of its own comes first
      {"120, NULL, NULL, NULL", "120"},              // no direction: the item itself
      {"0, 'name = ''Склады''', NULL, NULL", "140"}, // the column named either way
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.args), c.ids) << c.args.toStdString();
}

TEST(DemoTree, MoveItemChecksRightsAndCycles) {
  REQUIRE_DEMO();
  auto orv = Login("orv"), gost = Login("gost");
  EXPECT_TRUE(ErrorOf(*gost, "SELECT * FROM sp_movetreeitem(140, 200)").contains("Нет права"));
  EXPECT_TRUE(ErrorOf(*orv, "SELECT * FROM sp_movetreeitem(200, 2101)").contains("внутрь"));
  orv->StartTransaction();
  EXPECT_EQ(Scalar(*orv, "SELECT * FROM sp_movetreeitem(140, 200)"), "140");
  EXPECT_EQ(Scalar(*orv, "SELECT \"PARENTID\" FROM дерево_элемент(140, NULL, NULL, NULL)"), "200");
  orv->Rollback();
}

// Two moves at once that would hang P under Q and Q under P: the second waits for the first
// and, once it commits, is refused; both items stay in the tree. The same through the item
// list's save, which moves an item when its parent changes.
TEST(DemoTree, TwoMovesAtOnceNeverMakeACycle) {
  REQUIRE_DEMO();
  auto first = Login("orv"), second = Login("orv");
  const struct {
    const char* name;
    const char* move;  // %1 the item, %2 its new parent
  } cases[] = {
      {"sp_movetreeitem", "SELECT * FROM sp_movetreeitem(%1, %2)"},
      {"sp_items_u",
       "SELECT s.* FROM items i, sp_items_u(i.id, %2, i.typeid, i.name) s WHERE i.id = %1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto move = [&](int item, int parent) {
      return QString::fromUtf8(c.move).arg(item).arg(parent).toUtf8();
    };
    first->StartTransaction();
    Scalar(*first, move(110, 120));
    std::atomic<bool> done = false;
    QString error = "not run";
    std::thread other([&] {
      error = ErrorOf(*second, move(120, 110));
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(done) << "the second move waits for the first";
    first->Commit();
    other.join();
    EXPECT_TRUE(error.contains("внутрь")) << error.toStdString();
    EXPECT_EQ(Scalar(*first,
                     "SELECT string_agg(\"ID\"::text, ',' ORDER BY \"LEVEL\") FROM "
                     "дерево_путь(-1, 120)"),
              "-1,100,120");
    EXPECT_EQ(Scalar(*first, "SELECT parentid FROM items WHERE id = 110"), "120");
    Scalar(*first, move(110, 100));
  }
}

}  // namespace
