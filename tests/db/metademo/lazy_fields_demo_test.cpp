// The field descriptions of the demo's lists are made when a list is first reached: every
// way in sees what a login that made them all at once sees.
#include "core/root_environment.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/list_links.h"
#include "db/live_connections.h"
#include "platform/classes/writer.h"
#include "platform/data/zconnection.h"
#include "support/demo_db.h"
#include "support/demo_registry.h"
#include "support/test_support.h"
#include "registry_views.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace registryviews;

struct TLoaded {
  QStringList lists;                         // the registry's listing, in order
  std::map<QString, QStringList> names;      // field names of each list
  std::map<QString, QString> firstSeen;      // each list through its first way in
  std::map<QString, QString> whole;          // each list through every way, afterwards
  int pendingAfterLogin = 0;
};

TWay WayOf(int index) { return TWay(index % wWays); }

class LazyFieldsDemo : public RegistryDemoTest {
 protected:

  // A login's read of the setup tables, then every list reached by the way its place gives
  // it (names: the field names to look up by, from an earlier load).
  TLoaded Load(bool lazily, const std::map<QString, QStringList>& names) {
    Reset();
    TOrvDescList::KeepingPropRows() = lazily;
    TZConnection* c = orvzeosdb::GetConnection(demoregistry::ConnectionText(
        testsupport::PgHost(), testsupport::DemoDatabase(), QStringLiteral("orv"),
        testsupport::DemoPassword("orv")));
    demoregistry::LoadAliases(c);
    return Walk(demoregistry::LoadSetupTables(c), names);
  }

  // Every list of the registry reached by the way its place gives it, then by every way.
  TLoaded Walk(TOrvDescList* registry, const std::map<QString, QStringList>& names) {
    TLoaded out;
    TDescList* lists = registry->Lists();
    for (int i = 0; i < lists->Count(); ++i) {
      out.lists << lists->GetItem(i)->GetListID();
      if (lists->GetItem(i)->PropsPending()) ++out.pendingAfterLogin;
    }
    for (int i = 0; i < lists->Count(); ++i) {
      TListDesc* list = lists->GetItem(i);
      const auto known = names.find(list->GetListID());
      out.firstSeen[list->GetListID()] =
          Seen(list, WayOf(i), known != names.end() ? known->second : QStringList());
    }
    for (int i = 0; i < lists->Count(); ++i) {
      TListDesc* list = lists->GetItem(i);
      QStringList& n = out.names[list->GetListID()];
      for (int p = 0; p < list->Props()->Count(); ++p) n << list->Props()->GetItem(p)->GetName();
      QString& whole = out.whole[list->GetListID()];
      for (int w = 0; w < wWays; ++w) whole += Seen(list, TWay(w), n) + QLatin1Char('\n');
    }
    // Nothing reached here added a list.
    EXPECT_EQ(lists->Count(), out.lists.size());
    return out;
  }
};

TEST_F(LazyFieldsDemo, EveryWayIntoEveryListSeesWhatTheEagerLoadMade) {
  const TLoaded eager = Load(false, {});
  EXPECT_EQ(eager.pendingAfterLogin, 0);
  // The eager load again, now looking up every field by name.
  const TLoaded eagerByName = Load(false, eager.names);
  const TLoaded lazy = Load(true, eager.names);

  // Most lists wait after the login; the listing is the same, lists found through links
  // included.
  EXPECT_GT(lazy.pendingAfterLogin, eager.lists.size() / 2);
  EXPECT_EQ(lazy.lists, eager.lists);
  int fields = 0;
  for (const QString& id : eager.lists) {
    SCOPED_TRACE(id.toStdString());
    const auto at = eager.lists.indexOf(id);
    SCOPED_TRACE(int(WayOf(int(at))));
    EXPECT_EQ(lazy.firstSeen.at(id), eagerByName.firstSeen.at(id));
    EXPECT_EQ(lazy.whole.at(id), eager.whole.at(id));
    fields += int(eager.names.at(id).size());
  }
  EXPECT_GT(fields, 100);
}

TEST_F(LazyFieldsDemo, ReachingAListMakesOnlyItAndTheListsThatLinkIntoIt) {
  Load(true, {});  // warms the connection and the aliases
  Reset();
  TZConnection* c = orvzeosdb::GetConnection(demoregistry::ConnectionText(
      testsupport::PgHost(), testsupport::DemoDatabase(), QStringLiteral("orv"),
      testsupport::DemoPassword("orv")));
  demoregistry::LoadAliases(c);
  TOrvDescList* registry = demoregistry::LoadSetupTables(c);
  auto pending = [&] {
    int n = 0;
    for (int i = 0; i < registry->Lists()->Count(); ++i)
      if (registry->Lists()->GetItem(i)->PropsPending()) ++n;
    return n;
  };
  const int before = pending();
  TListDesc* docs = registry->FindListDesc(QStringLiteral("документы"));
  ASSERT_NE(docs, nullptr);
  ASSERT_TRUE(docs->PropsPending());
  ASSERT_NE(docs->Props()->FindDesc(QStringLiteral("ORGID")), nullptr);
  EXPECT_EQ(pending(), before - 1);

  // The states' links come from the lists whose fields point there, "документы" (made
  // first) among them.
  TListDesc* states = registry->FindListDesc(QStringLiteral("справочник_состояния"));
  ASSERT_NE(states, nullptr);
  TLinkList* links = states->Links();
  ASSERT_GE(links->Count(), 3);
  QStringList sources;
  for (int i = 0; i < links->Count(); ++i) {
    auto* source = dynamic_cast<TListDesc*>(links->GetItem(i)->SourceListDesc());
    EXPECT_FALSE(source->PropsPending());
    sources << source->GetListID();
  }
  EXPECT_TRUE(sources.contains(QStringLiteral("документы")));
  EXPECT_GT(pending(), 0);
}

// The session's own view stands in for the list-fields table: each row a few times in a row,
// in the table's order, past `rows` rows (the 1,000 an opening waits for, and more: the rest
// is read behind it, in blocks). Dropped with the object.
struct TLongFieldsView {
  TLongFieldsView(TZConnection* connection, int rows) : c(connection) {
    c->ExecuteDirect(QStringLiteral(
        "create temp view setup_listfld_v as select (s.v).* from (select v, row_number() "
        "over () as n from public.setup_listfld_v v) s cross join generate_series(1, 2 + %1 / "
        "greatest(1, (select count(*) from public.setup_listfld_v))::int) g order by s.n, g")
        .arg(rows));
  }
  ~TLongFieldsView() {
    try {
      c->ExecuteDirect(QStringLiteral("drop view if exists pg_temp.setup_listfld_v"));
    } catch (const Exception&) {
      ADD_FAILURE() << "the view stays";
    }
  }
  TZConnection* c;
};

TZConnection* DemoConnection() {
  return orvzeosdb::GetConnection(demoregistry::ConnectionText(
      testsupport::PgHost(), testsupport::DemoDatabase(), QStringLiteral("orv"),
      testsupport::DemoPassword("orv")));
}

// More list-field rows than an opening waits for: they wait for their lists as well, instead
// of every field being made at the login.
TEST_F(LazyFieldsDemo, RowsReadBehindTheOpeningWaitAsWell) {
  TZConnection* c = DemoConnection();
  const TLongFieldsView view(c, 1000);
  ASSERT_GT(c->ExecuteDirect(QStringLiteral("select * from setup_listfld_v")), 1000);
  demoregistry::LoadAliases(c);
  TDescList* lists = demoregistry::LoadSetupTables(c)->Lists();
  int pending = 0;
  for (int i = 0; i < lists->Count(); ++i) pending += lists->GetItem(i)->PropsPending();
  EXPECT_GT(pending, lists->Count() / 2);
}

// The registry keeps such rows block by block while the rest is read: every way into every
// list sees what the eager load of the same rows made.
TEST_F(LazyFieldsDemo, RowsKeptAsTheyComeSeeWhatTheEagerLoadMade) {
  TZConnection* c = DemoConnection();
  const TLongFieldsView view(c, 30000);
  demoregistry::LoadAliases(c);
  TOrvDescList::KeepingPropRows() = false;
  const TLoaded eager = Walk(demoregistry::LoadSetupTables(c), {});
  orvdblists::FreeDescList();
  TOrvDescList::KeepingPropRows() = true;
  const TLoaded kept = Walk(demoregistry::LoadSetupTables(c), eager.names);
  EXPECT_GT(kept.pendingAfterLogin, eager.lists.size() / 2);
  EXPECT_EQ(kept.lists, eager.lists);
  for (const QString& id : eager.lists) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(kept.names.at(id), eager.names.at(id));
    EXPECT_EQ(kept.whole.at(id), eager.whole.at(id));
  }
}

}  // namespace
