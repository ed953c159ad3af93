// Two users on the same document at once: the second one's statements wait for the first
// one's transaction, and what both leave behind is whole (totals that match the lines).
#include "demo_conn.h"

#include <chrono>
#include <thread>

using namespace demotest;

namespace {

// A new invoice of two lines (goods 7 and 8), committed, so that both users see it.
QString NewInvoice(DbConnection& c) {
  c.StartTransaction();
  const QString id = Scalar(
      c, "SELECT * FROM sp_documents_i(NULL, 1, NULL, '2024-06-01', 1, NULL, NULL, 2, NULL)");
  Scalar(c, "SELECT * FROM sp_lines_i(NULL, " + id.toUtf8() + ", NULL, 7, 1, 100)");
  Scalar(c, "SELECT * FROM sp_lines_i(NULL, " + id.toUtf8() + ", NULL, 8, 1, 200)");
  c.Commit();
  return id;
}

QString LineOf(DbConnection& c, const QString& doc, int lineno) {
  return Scalar(c, "SELECT id FROM lines WHERE docid = " + doc.toUtf8() +
                       " AND lineno = " + QByteArray::number(lineno));
}

// The document's stored totals against the sum of its lines: "t" when they agree.
QString TotalsMatch(DbConnection& c, const QString& doc) {
  return Scalar(c,
                "SELECT d.summa = coalesce(sum(l.summa), 0) AND d.vat = coalesce(sum(l.vat), 0) "
                "FROM documents d LEFT JOIN lines l ON l.docid = d.id WHERE d.id = " +
                    doc.toUtf8() + " GROUP BY d.id, d.summa, d.vat");
}

// First holds its change of the document open; second changes another line of it meanwhile
// (its statement waits for first) and goes on when first commits.
struct Case {
  const char* name;
  const char* first;  // %1 the document, %2 its line 1, %3 its line 2
  const char* second;
  const char* summa;         // the document's total afterwards
  const char* refusal = "";  // what second is told, when it is refused
};
const Case kCases[] = {
    {"both change prices", "SELECT * FROM sp_lines_u(%2, %1, NULL, 7, 1, 150)",
     "SELECT * FROM sp_lines_u(%3, %1, NULL, 8, 1, 250)", "400.00"},
    {"one adds a line, the other changes one", "SELECT * FROM sp_lines_i(NULL, %1, NULL, 7, 2, 10)",
     "SELECT * FROM sp_lines_u(%3, %1, NULL, 8, 1, 250)", "370.00"},
    {"both add a line", "SELECT * FROM sp_lines_i(NULL, %1, NULL, 7, 2, 10)",
     "SELECT * FROM sp_lines_i(NULL, %1, NULL, 8, 3, 10)", "350.00"},
    {"one deletes a line, the other changes one", "SELECT * FROM sp_lines_d(%2)",
     "SELECT * FROM sp_lines_u(%3, %1, NULL, 8, 1, 250)", "250.00"},
    {"one deletes the line the other changes", "SELECT * FROM sp_lines_d(%3)",
     "SELECT * FROM sp_lines_u(%3, %1, NULL, 8, 1, 250)", "100.00", "не найдена"},
    {"both delete the same line", "SELECT * FROM sp_lines_d(%3)", "SELECT * FROM sp_lines_d(%3)",
     "100.00", "не найдена"},
};

TEST(DemoTwoUsers, LinesChangedAtOnceKeepTheDocumentsTotals) {
  REQUIRE_DEMO();
  auto first = Login("buh");
  auto second = Login("buh");
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    const QString doc = NewInvoice(*first);
    const QString one = LineOf(*first, doc, 1), two = LineOf(*first, doc, 2);
    auto sql = [&](const char* s) {
      return QString::fromUtf8(s).replace("%1", doc).replace("%2", one).replace("%3", two).toUtf8();
    };
    first->StartTransaction();
    Scalar(*first, sql(k.first));
    QString error = "not run";
    std::thread other([&] { error = ErrorOf(*second, sql(k.second)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first->Commit();
    other.join();
    if (*k.refusal)
      EXPECT_TRUE(error.contains(QString::fromUtf8(k.refusal))) << error.toStdString();
    else
      EXPECT_EQ(error, QString());
    EXPECT_EQ(TotalsMatch(*first, doc), "t");
    EXPECT_EQ(Scalar(*first, "SELECT summa FROM documents WHERE id = " + doc.toUtf8()), k.summa);
    Scalar(*first, "SELECT * FROM sp_documents_d(" + doc.toUtf8() + ")");
  }
}

// Saving by hand, a user may hold a document for long: the others' changes of it wait a while,
// then are refused, and the client says why.
TEST(DemoTwoUsers, AChangeWaitingForAnOpenTransactionGivesUp) {
  REQUIRE_DEMO();
  for (const char* user : {"orv", "buh", "sklad", "gost", "stazher"})
    EXPECT_EQ(Scalar(*Login(user), "SHOW lock_timeout"), "10s") << user;
  auto first = Login("buh");
  auto second = Login("buh");
  const QString doc = NewInvoice(*first);
  const QString two = LineOf(*first, doc, 2);
  first->StartTransaction();
  Scalar(*first, "SELECT * FROM sp_lines_u(" + LineOf(*first, doc, 1).toUtf8() + ", " +
                     doc.toUtf8() + ", NULL, 7, 1, 150)");
  Scalar(*second, "SET lock_timeout = '200ms'");
  const QString error = ErrorOf(*second, "SELECT * FROM sp_lines_u(" + two.toUtf8() + ", " +
                                             doc.toUtf8() + ", NULL, 8, 1, 250)");
  EXPECT_TRUE(error.contains("lock timeout")) << error.toStdString();
  EXPECT_EQ(second->TransactionLevel(), 0);
  first->Commit();
  EXPECT_EQ(Scalar(*second, "SELECT summa FROM documents WHERE id = " + doc.toUtf8()), "350.00");
  EXPECT_EQ(TotalsMatch(*second, doc), "t");
  Scalar(*first, "SELECT * FROM sp_documents_d(" + doc.toUtf8() + ")");
}

// Directory rows as the grid saves them, with the values it read: a row another user saved
// meanwhile is refused and keeps that user's values; the same save from fresh values goes through.
TEST(DemoTwoUsers, ADirectoryRowChangedMeanwhileIsNotWrittenOver) {
  REQUIRE_DEMO();
  auto first = Login("buh");
  auto second = Login("buh");
  struct Row {
    const char* read;    // the row's values as a grid reads them
    const char* theirs;  // the other user's change, saved first
    const char* mine;    // the save from the values read (%1, %2 as read)
    const char* refusal;
  };
  const Row rows[] = {
      {"SELECT name, '' FROM orgs WHERE id = 140",
       "SELECT s.* FROM orgs o, sp_orgs_u(140, 'Их имя', o.inn, o.kpp, o.address, o.phone, "
       "o.note) s WHERE o.id = 140",
       "SELECT s.* FROM orgs o, sp_orgs_u(140, 'Моё имя', o.inn, o.kpp, o.address, o.phone, "
       "o.note, '%1') s WHERE o.id = 140",
       "изменена другим пользователем"},
      {"SELECT name, price FROM goods WHERE id = 7",
       "SELECT s.* FROM goods g, sp_goods_u(7, g.name, g.article, g.unitid, 99, g.vatrate) s "
       "WHERE g.id = 7",
       "SELECT s.* FROM goods g, sp_goods_u(7, 'Моё имя', g.article, g.unitid, g.price, "
       "g.vatrate, '%1', %2) s WHERE g.id = 7",
       "изменён другим пользователем"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.read);
    auto read = [&] {
      auto rs = first->Execute(r.read, {}).rows;
      return QString::fromUtf8(r.mine)
          .replace("%1", QString::fromUtf8(rs->Cell(0, 0)))
          .replace("%2", QString::fromUtf8(rs->Cell(0, 1)))
          .toUtf8();
    };
    const QByteArray stale = read();
    Scalar(*second, r.theirs);
    const QString after = Scalar(*second, r.read);
    EXPECT_TRUE(ErrorOf(*first, stale).contains(QString::fromUtf8(r.refusal)));
    EXPECT_EQ(Scalar(*second, r.read), after);
    EXPECT_EQ(ErrorOf(*first, read()), QString());
  }
}

}  // namespace
