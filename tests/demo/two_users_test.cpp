// Two users on the same document at once: the second one's statements wait for the first
// one's transaction, and what both leave behind is whole (totals that match the lines).
#include "demo_conn.h"

#include <chrono>
#include <string>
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

// The save a grid makes of a row as it reads it now: a new name (a document, a memo: a new note;
// a line: one more of its good), and every old value its statement names, an empty one as NULL.
// The row's id follows.
const char* SaveAsRead(const std::string& table) {
  if (table == "orgs")
    return "SELECT format('SELECT * FROM sp_orgs_u(%s, %L, %L, %L, %L, %L, %L, "
           "%L, %L, %L, %L, %L, %L)', id, 'Моё имя', inn, kpp, address, phone, note, "
           "name, inn, kpp, address, phone, note) FROM orgs WHERE id = ";
  if (table == "goods")
    return "SELECT format('SELECT * FROM sp_goods_u(%s, %L, %L, %s, %s, %s, %L, %s, %L, %s, "
           "%s)', id, 'Моё имя', article, unitid, price, vatrate, name, price, article, unitid, "
           "vatrate) FROM goods WHERE id = ";
  if (table == "memos")
    return "SELECT format('SELECT * FROM sp_memos_u(%s, %L, %L, %L, %L, %L)', id, docdate, "
           "'Моя правка', nextstate, docdate, note) FROM documents WHERE id = ";
  if (table == "lines")
    return "SELECT format('SELECT * FROM sp_lines_u(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)', "
           "id, docid, lineno, goodid, qty + 1, price, goodid, qty, price, lineno) FROM lines "
           "WHERE id = ";
  return "SELECT format('SELECT * FROM sp_documents_u(%s, %s, %L, %L, %s, %L, %L, %s, %L, "
         "%L, %L, %s, %s, %L, %L, %L, %s)', id, typeid, num, docdate, orgid, warehouseid, "
         "baseid, stateid, 'Моя правка', num, docdate, orgid, stateid, warehouseid, baseid, "
         "note, typeid) FROM documents WHERE id = ";
}

// A reader marking documents as read holds no writer up: the accountant saves a document the
// guest has just marked in a transaction still open, and the mark counts once it commits.
TEST(DemoTwoUsers, AReadMarkHoldsNoWriterUp) {
  REQUIRE_DEMO();
  auto gost = Login("gost"), buh = Login("buh"), su = Superuser();
  const QString doc = NewInvoice(*buh);
  const QByteArray flag =
      "SELECT \"VIEWFLAG\" FROM фп_карточки(" + doc.toUtf8() + ", NULL, NULL, NULL)";
  EXPECT_EQ(Scalar(*gost, "SELECT \"VIEWFLAG\" FROM fp_testviewdoc(" + doc.toUtf8() + ")"), "f");
  gost->StartTransaction();
  EXPECT_EQ(Scalar(*gost, "SELECT * FROM fp_setviewflag(" + doc.toUtf8() + ")"), doc);
  Scalar(*buh, "SET lock_timeout = '1s'");
  const QByteArray save = Scalar(*buh, QByteArray(SaveAsRead("documents")) + doc.toUtf8()).toUtf8();
  EXPECT_EQ(ErrorOf(*buh, save), QString());
  EXPECT_EQ(Scalar(*buh, flag), "f");
  gost->Commit();
  EXPECT_EQ(Scalar(*buh, flag), "t");
  EXPECT_EQ(Scalar(*gost, "SELECT \"VIEWFLAG\" FROM fp_testviewdoc(" + doc.toUtf8() + ")"), "t");
  // Marked again, by the same user or another, it stays one document read.
  EXPECT_EQ(ErrorOf(*gost, "SELECT * FROM fp_setviewflag(" + doc.toUtf8() + ")"), QString());
  EXPECT_EQ(ErrorOf(*buh, "SELECT * FROM fp_setviewflag(" + doc.toUtf8() + ")"), QString());
  EXPECT_EQ(Scalar(*su, "SELECT count(*) FROM docviews WHERE docid = " + doc.toUtf8()), "2");
  Scalar(*buh, "SELECT * FROM sp_documents_d(" + doc.toUtf8() + ")");
  EXPECT_EQ(Scalar(*su, "SELECT count(*) FROM docviews WHERE docid = " + doc.toUtf8()), "0");
}

// Rows saved by the grid from the values it read: a row another user saved meanwhile is refused
// and keeps that user's values, also where the field may be empty (filled, emptied, or changed
// in letter case only); the same save from fresh values goes through. The other user saves
// without old values, which are then not compared.
TEST(DemoTwoUsers, ARowChangedMeanwhileIsNotWrittenOver) {
  REQUIRE_DEMO();
  auto first = Login("buh");
  auto second = Login("buh");
  struct Row {
    const char* table;
    int id;
    const char* theirs;  // the other user's change, saved first
    const char* refusal;
  };
  const char* const kHer = "изменена другим пользователем";  // an organisation, a memo, a line
  const char* const kHis = "изменён другим пользователем";   // a good, a document
  const Row rows[] = {
      {"orgs", 140,
       "SELECT s.* FROM orgs o, sp_orgs_u(140, 'Их имя', o.inn, o.kpp, o.address, o.phone, "
       "o.note) s WHERE o.id = 140",
       kHer},
      // nothing but a name: a phone given
      {"orgs", 299,
       "SELECT s.* FROM orgs o, sp_orgs_u(299, o.name, o.inn, o.kpp, o.address, '+7 000', "
       "o.note) s WHERE o.id = 299",
       kHer},
      {"orgs", 295,
       "SELECT s.* FROM orgs o, sp_orgs_u(295, o.name, o.inn, o.kpp, o.address, o.phone, NULL) s "
       "WHERE o.id = 295",
       kHer},
      {"orgs", 141,
       "SELECT s.* FROM orgs o, sp_orgs_u(141, o.name, o.inn, '770101999', o.address, o.phone, "
       "o.note) s WHERE o.id = 141",
       kHer},
      {"orgs", 142,
       "SELECT s.* FROM orgs o, sp_orgs_u(142, o.name, o.inn, o.kpp, upper(o.address), o.phone, "
       "o.note) s WHERE o.id = 142",
       kHer},
      {"goods", 7,
       "SELECT s.* FROM goods g, sp_goods_u(7, g.name, g.article, g.unitid, 99, g.vatrate) s "
       "WHERE g.id = 7",
       kHis},
      {"goods", 8,
       "SELECT s.* FROM goods g, sp_goods_u(8, g.name, NULL, g.unitid, g.price, g.vatrate) s "
       "WHERE g.id = 8",
       kHis},
      {"goods", 9,
       "SELECT s.* FROM goods g, sp_goods_u(9, g.name, g.article, 2, g.price, g.vatrate) s "
       "WHERE g.id = 9",
       kHis},
      {"goods", 10,
       "SELECT s.* FROM goods g, sp_goods_u(10, g.name, g.article, g.unitid, g.price, 10) s "
       "WHERE g.id = 10",
       kHis},
      // СЧ-3: no warehouse, base or note
      {"documents", 3,
       "SELECT s.* FROM documents d, sp_documents_u(3, d.typeid, d.num, d.docdate, d.orgid, 1, "
       "d.baseid, d.stateid, d.note) s WHERE d.id = 3",
       kHis},
      {"documents", 10,
       "SELECT s.* FROM documents d, sp_documents_u(10, d.typeid, d.num, d.docdate, d.orgid, "
       "d.warehouseid, 1, d.stateid, d.note) s WHERE d.id = 10",
       kHis},
      {"documents", 11,
       "SELECT s.* FROM documents d, sp_documents_u(11, d.typeid, d.num, d.docdate, d.orgid, "
       "d.warehouseid, d.baseid, d.stateid, 'Их примечание') s WHERE d.id = 11",
       kHis},
      // ТН-6 loses its warehouse, ПП-7 its base, СЧ-2 its note
      {"documents", 6,
       "SELECT s.* FROM documents d, sp_documents_u(6, d.typeid, d.num, d.docdate, d.orgid, "
       "NULL, d.baseid, d.stateid, d.note) s WHERE d.id = 6",
       kHis},
      {"documents", 7,
       "SELECT s.* FROM documents d, sp_documents_u(7, d.typeid, d.num, d.docdate, d.orgid, "
       "d.warehouseid, NULL, d.stateid, d.note) s WHERE d.id = 7",
       kHis},
      {"documents", 2,
       "SELECT s.* FROM documents d, sp_documents_u(2, d.typeid, d.num, d.docdate, d.orgid, "
       "d.warehouseid, d.baseid, d.stateid, '') s WHERE d.id = 2",
       kHis},
      {"documents", 5,
       "SELECT s.* FROM documents d, sp_documents_u(5, d.typeid, d.num, d.docdate, d.orgid, "
       "d.warehouseid, d.baseid, d.stateid, upper(d.note)) s WHERE d.id = 5",
       kHis},
      {"documents", 13,
       "SELECT s.* FROM documents d, sp_documents_u(13, 4, d.num, d.docdate, d.orgid, "
       "d.warehouseid, d.baseid, d.stateid, d.note) s WHERE d.id = 13",
       kHis},
      // line 5 of СЧ-1 renumbered
      {"lines", 5, "SELECT * FROM sp_lines_u(5, 1, 9, 2, 10, 403)", kHer},
      {"memos", 9001,
       "SELECT s.* FROM documents d, sp_memos_u(9001, d.docdate, 'Их текст', d.nextstate) s "
       "WHERE d.id = 9001",
       kHer},
      {"memos", 9002, "SELECT * FROM sp_memos_u(9002, '2023-07-01', 'Их текст', NULL)", kHer},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.theirs);
    const QByteArray id = QByteArray::number(r.id);
    const QByteArray save = QByteArray(SaveAsRead(r.table)) + id;
    const QByteArray table = r.table == std::string("memos") ? "documents" : r.table;
    const QByteArray row = "SELECT t::text FROM " + table + " t WHERE id = " + id;
    const QByteArray stale = Scalar(*first, save).toUtf8();
    Scalar(*second, r.theirs);
    const QString theirs = Scalar(*second, row);
    EXPECT_TRUE(ErrorOf(*first, stale).contains(QString::fromUtf8(r.refusal)));
    EXPECT_EQ(Scalar(*second, row), theirs);
    EXPECT_EQ(ErrorOf(*first, Scalar(*first, save).toUtf8()), QString());
  }
}

}  // namespace

namespace {

// Tree items, stored texts, a card's state rows, grid setups and rights rows, saved by their
// lists from the values read, as documents are: a row another user saved meanwhile is refused
// and keeps that user's values (also a date emptied or filled, a name changed in letter case
// only, an item moved); the same save from fresh values goes through.
TEST(DemoTwoUsers, ItemsTextsStatesSetupsAndRightsChangedMeanwhileAreNotWrittenOver) {
  REQUIRE_DEMO();
  struct Row {
    const char* user;
    const char* setup;   // makes the row: each step's answer is %1 of the next and below
    const char* save;    // the save as the list makes it from the row as read now
    const char* theirs;  // the other user's change, saved first
    const char* row;     // the row as the server holds it
    const char* refusal;
    const char* cleanup;
  };
  const char* const kNewItem = "SELECT * FROM sp_items_i(NULL, 760, 2, 'Проверка сохранений')";
  const char* const kItemSave =
      "SELECT format('SELECT * FROM sp_items_u(%s, %L, %s, %L, %L, %s, %L)', id, parentid, typeid, "
      "name || ' (моё)', name, typeid, parentid) FROM items WHERE id = %1";
  const char* const kItemRow = "SELECT i::text FROM items i WHERE id = %1";
  const char* const kDropItem = "SELECT * FROM sp_items_d(%1)";
  const char* const kDropMemo =
      "SELECT * FROM sp_memos_d((SELECT docid FROM docstates WHERE id = %1))";
  const Row rows[] = {
      {"orv", kNewItem, kItemSave, "SELECT * FROM sp_items_u(%1, 760, 2, 'Их имя')", kItemRow,
       "Элемент «Проверка сохранений» изменён другим пользователем", kDropItem},
      {"orv", kNewItem, kItemSave, "SELECT * FROM sp_items_u(%1, 760, 2, 'ПРОВЕРКА СОХРАНЕНИЙ')",
       kItemRow, "изменён другим пользователем", kDropItem},
      {"orv", kNewItem, kItemSave, "SELECT * FROM sp_movetreeitem(%1, 700)", kItemRow,
       "изменён другим пользователем", kDropItem},
      {"orv", "SELECT * FROM sp_texts_i(NULL, 760, 8, '-REPBUILD')",
       "SELECT format('SELECT * FROM sp_texts_u(%s, %s, %s, %L, %L)', id, baseid, typeid, "
       "text || ' моё', text) FROM texts WHERE id = %1",
       "SELECT * FROM sp_texts_u(%1, 760, 8, '-REPBUILD их')",
       "SELECT t::text FROM texts t WHERE id = %1",
       "Текст «Проверки экранов» изменён другим пользователем", "SELECT * FROM sp_texts_d(%1)"},
      // the state row of a new memo: its due date filled, then emptied
      {"buh",
       "SELECT * FROM sp_memos_i(NULL, NULL, 'Проверка сохранений'); "
       "SELECT id FROM docstates WHERE docid = %1",
       "SELECT format('SELECT * FROM sp_cardstates_u(%s, %L, %L, %s)', id, '2030-01-01', "
       "enddate, stateid) FROM docstates WHERE id = %1",
       "SELECT * FROM sp_cardstates_u(%1, '2029-12-31')",
       "SELECT h::text FROM docstates h WHERE id = %1", "Состояние «Проект» документа СЗ-",
       kDropMemo},
      {"buh",
       "SELECT * FROM sp_memos_i(NULL, NULL, 'Проверка сохранений'); "
       "SELECT id FROM docstates WHERE docid = %1; SELECT * FROM sp_cardstates_u(%1, '2029-12-31')",
       "SELECT format('SELECT * FROM sp_cardstates_u(%s, %L, %L, %s)', id, '2030-01-01', "
       "enddate, stateid) FROM docstates WHERE id = %1",
       "SELECT * FROM sp_cardstates_u(%1, NULL)", "SELECT h::text FROM docstates h WHERE id = %1",
       "изменено другим пользователем", kDropMemo},
      {"buh", "SELECT * FROM sp_gridsetup_save(0, 'справочник_склады', 'Проверка', '', '')",
       "SELECT format('SELECT * FROM sp_gridsetups_u(%s, %s, %L, %L, %L, %s)', id, userflag, "
       "'Моя настройка', rootid, name, userflag) FROM gridsetups WHERE id = %1",
       "SELECT * FROM sp_gridsetups_u(%1, 0, 'Проверка', 'справочник_склады')",
       "SELECT s::text FROM gridsetups s WHERE id = %1",
       "Настройка «Проверка» изменена другим пользователем",
       "SELECT * FROM sp_gridsetup_delete(%1)"},
      // the storekeeper's right to change the organisations, as the access screens show it
      {"orv", "",
       "SELECT format('SELECT * FROM sp_acc_grants_u(%L, 110, -9997526, 3, 0, 0, %L, %L, %L, %L, "
       "%L, %L)', \"ID\", NOT \"GRANTED\", false, \"CHILD\", \"GRANTED\", \"DENIED\", \"CHILD\") "
       "FROM доступ_операции_н(110, 3, 0, 'typeid = -9997526')",
       "SELECT * FROM sp_acc_grants_u(NULL, 110, -9997526, 3, 0, 0, false, true, true)",
       "SELECT coalesce((SELECT g::text FROM acc_rights g WHERE itemid = 110 AND uid = 3), '-')",
       "Право \"Изменение\" пользователя sklad на «Организации» изменено другим пользователем",
       "SELECT * FROM sp_acc_grants_u(NULL, 110, -9997526, 3, 0, 0, false, false, false)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.theirs) + " / " + r.save);
    auto first = Login(QString::fromUtf8(r.user));
    auto second = Login(QString::fromUtf8(r.user));
    QString id;
    for (const QByteArray& step : QByteArray(r.setup).split(';')) {
      if (step.trimmed().isEmpty()) continue;
      id = Scalar(*first, QString::fromUtf8(step).replace("%1", id).toUtf8());
    }
    auto sql = [&](const char* s) { return QString::fromUtf8(s).replace("%1", id).toUtf8(); };
    const QByteArray stale = Scalar(*first, sql(r.save)).toUtf8();
    ASSERT_FALSE(stale.isEmpty());
    Scalar(*second, sql(r.theirs));
    const QString theirs = Scalar(*second, sql(r.row));
    const QString err = ErrorOf(*first, stale);
    EXPECT_TRUE(err.contains(QString::fromUtf8(r.refusal))) << err.toStdString();
    EXPECT_EQ(Scalar(*second, sql(r.row)), theirs);
    EXPECT_EQ(ErrorOf(*first, Scalar(*first, sql(r.save)).toUtf8()), QString());
    EXPECT_NE(Scalar(*second, sql(r.row)), theirs);
    if (*r.cleanup) Scalar(*first, sql(r.cleanup));
  }
}

// A new parent saved through the item's list moves the item, with the checks of a move.
TEST(DemoTwoUsers, AnItemsListMovesItsItem) {
  REQUIRE_DEMO();
  auto orv = Login("orv"), buh = Login("buh");
  const QByteArray id =
      Scalar(*orv, "SELECT * FROM sp_items_i(NULL, 760, 2, 'Перемещаемый')").toUtf8();
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(Scalar(*orv, "SELECT * FROM sp_items_u(" + id + ", 700, 2, 'Перемещаемый')"), id);
  EXPECT_EQ(Scalar(*orv, "SELECT parentid FROM items WHERE id = " + id), "700");
  EXPECT_TRUE(ErrorOf(*orv, "SELECT * FROM sp_items_u(700, " + id + ", 1, 'Экраны списков')")
                  .contains("внутрь"));
  EXPECT_TRUE(ErrorOf(*buh, "SELECT * FROM sp_items_u(" + id + ", 100, 2, 'Перемещаемый')")
                  .contains("Нет права"));
  EXPECT_EQ(Scalar(*orv, "SELECT parentid FROM items WHERE id = " + id), "700");
  Scalar(*orv, "SELECT * FROM sp_items_d(" + id + ")");
}

}  // namespace
