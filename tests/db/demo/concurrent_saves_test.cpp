// Two sessions saving at once, against the demo installation: the first save stands, and the
// second is told what happened in the client's own words, not in the server's.
#include "core/messages.h"
#include "platform/data/dbdriver.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// Each call opens a separate session as the given user with that user's demo password, so two of
// them can hold conflicting transactions at the same time.
std::unique_ptr<DbConnection> DemoSession(const QString& user) {
  auto c = CreatePgConnection();
  DbConnectParams p;
  p.host = testsupport::PgHost();
  p.database = testsupport::DemoDatabase();
  p.user = user;
  p.password = testsupport::DemoPassword(user);
  c->Open(p);
  return c;
}

// Gives the first column of the first row as UTF-8 text, and an empty string when there is no
// result set, no row, or a Null there.
QString FirstCell(DbConnection& c, const QByteArray& sql) {
  auto r = c.Execute(sql, {}).rows;
  if (!r || r->RowCount() == 0 || r->IsNull(0, 0)) return QString();
  return QString::fromUtf8(r->Cell(0, 0));
}

// first runs firstSql in a transaction it holds open while second runs secondSql (which waits
// for it), then commits; the error second met, if any.
std::optional<EDbError> SecondWhileFirstSaves(DbConnection& first, const QByteArray& firstSql,
                                              DbConnection& second, const QByteArray& secondSql) {
  // The first statement runs inside the open transaction, so its row locks are held until the
  // Commit below; that is what makes the second statement wait.
  first.StartTransaction();
  first.Execute(firstSql, {});
  std::optional<EDbError> error;
  std::thread other([&] {
    try {
      second.Execute(secondSql, {});
    } catch (const EDbError& e) {
      // The error is written on the other thread and only read after the join, which orders that
      // write before the return.
      error = e;
    }
  });
  // The pause gives the second statement time to reach the server and start waiting before the
  // commit releases it; it is a timing assumption, not a synchronisation.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first.Commit();
  other.join();
  return error;
}

class ConcurrentSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a configured PostgreSQL host every test here is skipped rather than failed.
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
  }
};

TEST_F(ConcurrentSaves, TheSecondSaveOfAGridSetupIsToldAndTheFirstKept) {
  auto first = DemoSession(QStringLiteral("buh"));
  auto second = DemoSession(QStringLiteral("buh"));
  // Saving with id 0 creates a new setup, and the procedure's first cell is its id, spliced as
  // text into the statements below.
  const QByteArray id = FirstCell(*first,
                                  "SELECT * FROM sp_gridsetup_save(0, 'справочник_склады', "
                                  "'Проверка', '1=a', 'NAME,1,1,1,10')")
                            .toUtf8();
  // Both sessions save the same setup id and differ only in the item's value, so their rows
  // collide on the same key.
  auto save = [&](const char* value) {
    return "SELECT * FROM sp_gridsetup_save(" + id +
           ", 'справочник_склады', 'Проверка', '1=" + value + "', 'NAME,1,1,1,10')";
  };
  const std::optional<EDbError> error =
      SecondWhileFirstSaves(*first, save("first"), *second, save("second"));
  ASSERT_TRUE(error.has_value()) << "the second save went through";
  // 23505 is PostgreSQL's unique-violation state.
  EXPECT_EQ(error->SqlState, "23505");
  EXPECT_EQ(orvmsg::ErrorText(*error),
            S("Такая запись уже есть: её сохранили раньше, возможно, другой пользователь в это же "
              "время. Изменения не сохранены (ограничение gridsetupitemcs_pkey таблицы "
              "gridsetupitemcs)"));
  EXPECT_EQ(FirstCell(*second, "SELECT val FROM gridsetupitemcs WHERE setupid = " + id), "first");
  // The setup is deleted so a later run starts without it; an ASSERT failure above returns before
  // this line.
  FirstCell(*first, "SELECT * FROM sp_gridsetup_delete(" + id + ")");
}

TEST_F(ConcurrentSaves, ALineAddedToADocumentDeletedMeanwhileIsTold) {
  auto first = DemoSession(QStringLiteral("buh"));
  auto second = DemoSession(QStringLiteral("buh"));
  // An invoice of one line, committed, so that both sessions see it.
  first->StartTransaction();
  const QByteArray doc =
      FirstCell(*first,
                "SELECT * FROM sp_documents_i(NULL, 1, NULL, '2024-06-01', 1, NULL, NULL, 2, NULL)")
          .toUtf8();
  FirstCell(*first, "SELECT * FROM sp_lines_i(NULL, " + doc + ", NULL, 8, 1, 200)");
  first->Commit();
  // The first session deletes the document and holds the deletion open while the second adds a
  // line to it.
  const std::optional<EDbError> error =
      SecondWhileFirstSaves(*first, "SELECT * FROM sp_documents_d(" + doc + ")", *second,
                            "SELECT * FROM sp_lines_i(NULL, " + doc + ", NULL, 7, 1, 100)");
  ASSERT_TRUE(error.has_value()) << "a line was added to a deleted document";
  // 23503 is PostgreSQL's foreign-key-violation state.
  EXPECT_EQ(error->SqlState, "23503");
  EXPECT_EQ(orvmsg::ErrorText(*error),
            S("Связанной записи нет или она ещё используется: возможно, другой пользователь "
              "только что удалил или изменил её. Изменения не сохранены (ограничение "
              "lines_docid_fkey таблицы lines)"));
  // No line is expected for the document: neither the one committed earlier nor the one that was
  // refused.
  EXPECT_EQ(FirstCell(*second, "SELECT count(*) FROM lines WHERE docid = " + doc), "0");
}

}  // namespace
