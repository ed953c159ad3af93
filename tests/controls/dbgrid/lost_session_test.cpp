// A list open while the server restarts: the read that meets the lost session fails and says
// so, and the reads after it work on the revived session, its lookup columns included.
#include "dbgrid_fixture.h"

#include "db/list_dataset.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "support/test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

namespace {

using LostSession = dbgridtest::DemoList;

TEST_F(LostSession, LookupColumnsAnswerAgainOnceTheSessionIsBack) {
  Open(QStringLiteral("справочник_товары"));
  TField* unit = nullptr;
  for (int i = 0; i < list->Fields().Count(); ++i)
    if (list->Fields()[i]->FieldKind() == fkLookup && list->Fields()[i]->KeyFields() == "UNITID")
      unit = list->Fields()[i];
  ASSERT_NE(unit, nullptr);
  const QString first = unit->AsString();
  ASSERT_FALSE(first.isEmpty());

  // The session ends as in a server restart: the administrator's kill of this session only
  // (other test programs share the cluster), waited for.
  const QString pid = QString::fromUtf8(
      connection->Driver().Execute("select pg_backend_pid()", {}).rows->Cell(0, 0));
  auto observer = dbgridtest::Observer();
  observer->Execute("select pg_terminate_backend(" + pid.toUtf8() + ")", {});
  const QString alive = "select count(*) from pg_stat_activity where pid = " + pid;
  // A loaded machine may take a while to end it.
  const QDeadlineTimer deadline(30000);
  while (dbgridtest::Scalar(*observer, alive) != "0" && !deadline.hasExpired()) QThread::msleep(10);
  ASSERT_EQ(dbgridtest::Scalar(*observer, alive), "0") << "the session never ended";
  // The lookup of a key not asked before meets the loss (in the client, while the grid paints)
  // and says so.
  TDataSet* units = unit->LookupDataSet();
  ASSERT_NE(units, nullptr);
  EXPECT_THROW((void)units->Lookup("ID", Variant(-1), "NAME"), Exception);
  // F9 reads the list again on a new session, and its lookup columns with it.
  quint16 f9 = VK_F1 + 8;
  grid->SendKeyDown(f9, {});
  grid->KeyUp(f9, {});
  list->First();
  EXPECT_EQ(unit->AsString(), first);
  list->Last();
  EXPECT_FALSE(unit->AsString().isEmpty());
}

}  // namespace
