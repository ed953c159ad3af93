#include "demo_conn.h"

using namespace demotest;

namespace {

const QByteArray kChecksum =
    "SELECT md5(string_agg(x, '' ORDER BY x)) FROM (SELECT o::text AS x FROM orgs o UNION ALL "
    "SELECT g::text FROM goods g UNION ALL SELECT d::text FROM documents d) s";

// What each demo user may change: every call either answers its row or fails with the
// server's refusal, and a refused call changes nothing.
TEST(DemoRights, UpdateProceduresFollowTheRightsTables) {
  REQUIRE_DEMO();
  struct Case {
    const char* sql;
    bool orv, buh, sklad, gost;
  } cases[] = {
      {"SELECT * FROM sp_orgs_u(1, 'ООО «Переименованная»', NULL, NULL, NULL, NULL, NULL)", true,
       true, false, false},
      {"SELECT * FROM sp_goods_u(3, 'Картридж', 'А-00003', 1, 99.5, 20)", true, true, true, false},
      {"SELECT * FROM sp_documents_i(NULL, 2, NULL, '2024-05-06', 1, 1, NULL, 1, NULL)", true, true,
       true, false},
      {"SELECT * FROM sp_documents_i(NULL, 3, NULL, '2024-05-06', 1, NULL, NULL, 1, NULL)", true,
       true, false, false},
      {"SELECT * FROM sp_documents_u(4, 1, 'СЧ-4', '2023-03-03', 2, NULL, NULL, 2, 'правка')", true,
       true, false, false},
      // A resolution on payment order 7 is ruled by the order's type, not the type named.
      {"SELECT * FROM fp_cardevents_create(7, 2, 2)", true, true, false, false},
  };
  const char* users[] = {"orv", "buh", "sklad", "gost"};
  auto su = Superuser();
  for (const Case& c : cases) {
    const bool allowed[] = {c.orv, c.buh, c.sklad, c.gost};
    for (int u = 0; u < 4; ++u) {
      SCOPED_TRACE(std::string(users[u]) + ": " + c.sql);
      auto conn = Login(users[u]);
      conn->StartTransaction();
      const QString before = Scalar(*su, kChecksum);
      const QString err = ErrorOf(*conn, c.sql);
      if (allowed[u]) {
        EXPECT_EQ(err, QString());
      } else {
        // A document hidden from the user is not there for it to change.
        EXPECT_TRUE(err.contains("Нет права") || err.contains("Запись не найдена"))
            << err.toStdString();
        EXPECT_EQ(Scalar(*su, kChecksum), before);
      }
      conn->Rollback();
    }
  }
}

TEST(DemoRights, NoDemoRoleWritesTablesDirectly) {
  REQUIRE_DEMO();
  for (const char* user : {"orv", "buh", "sklad"}) {
    auto c = Login(user);
    for (const char* sql : {"UPDATE orgs SET name = 'x' WHERE id = 1", "DELETE FROM lines",
                            "INSERT INTO counters VALUES (9, 'counter_0', 'x')"}) {
      EXPECT_TRUE(ErrorOf(*c, sql).contains("permission denied")) << user << ": " << sql;
    }
  }
}

TEST(DemoRights, HiddenDocumentTypesStayOutOfListsForThatUser) {
  REQUIRE_DEMO();
  auto buh = Login("buh"), sklad = Login("sklad");
  const QByteArray q = "SELECT count(*) FROM документы(NULL, 'typeid = 3', NULL)";
  EXPECT_GT(Scalar(*buh, q).toInt(), 0);
  EXPECT_EQ(Scalar(*sklad, q), "0");
  // The user's own entries for the access checker.
  auto rows = sklad->Execute("SELECT * FROM доступ_элементы('formid = 210', NULL)", {}).rows;
  ASSERT_EQ(rows->RowCount(), 1);
  EXPECT_EQ(QString::fromUtf8(rows->Cell(0, 2)), "f");
  EXPECT_EQ(QString::fromUtf8(rows->Cell(0, 5)), "7");
}

TEST(DemoErrors, ReferencedRowsInvalidFiltersAndUnknownItemsAreRefusedCleanly) {
  REQUIRE_DEMO();
  auto c = Login("orv");
  const QString before = Scalar(*c, "SELECT count(*) FROM orgs");
  EXPECT_TRUE(ErrorOf(*c, "SELECT * FROM sp_orgs_d(1)").contains("используется"));
  EXPECT_TRUE(ErrorOf(*c,
                      "SELECT * FROM справочник_организации(NULL, 'name = ''a''; DELETE "
                      "FROM orgs', NULL)")
                  .contains("\";\""));
  EXPECT_TRUE(
      ErrorOf(*c, "SELECT * FROM справочник_организации(NULL, NULL, 'name; x')").contains("\";\""));
  EXPECT_NE(ErrorOf(*c, "SELECT * FROM справочник_организации(NULL, 'no_such_column > 1', NULL)"),
            QString());
  EXPECT_TRUE(ErrorOf(*c, "SELECT * FROM sp_movetreeitem(100, 110)").contains("внутрь"));
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM orgs"), before);
  // A ";" inside quotes is text, not a statement break.
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM справочник_организации(NULL, 'name = '';''', NULL)"),
            "0");
}

// A row others still refer to stays, and the refusal names it as the user knows it: by its
// name or number, not by its inner id.
TEST(DemoErrors, ARowInUseIsRefusedByItsName) {
  REQUIRE_DEMO();
  struct Case {
    const char* sql;
    const char* refusal;
  } cases[] = {
      {"SELECT * FROM sp_goods_d(136)", "Товар «Бумага люкс 136» используется в других записях"},
      {"SELECT * FROM sp_orgs_d(1)",
       "Организация ООО «Северный Альянс» используется в других записях"},
      {"SELECT * FROM sp_documents_d(3)", "Документ СЧ-3 используется в других записях"},
      {"SELECT * FROM sp_items_d(100)", "Элемент «Справочники» используется в других записях"},
  };
  auto c = Login("orv");
  for (const Case& k : cases) {
    c->StartTransaction();
    const QString err = ErrorOf(*c, k.sql);
    c->Rollback();
    EXPECT_TRUE(err.startsWith(QString::fromUtf8(k.refusal))) << k.sql << ": " << err.toStdString();
  }
}

TEST(DemoDocuments, ADocumentPastDraftWithoutLinesIsRefusedAtCommit) {
  REQUIRE_DEMO();
  auto c = Login("buh");
  c->StartTransaction();
  const QString id = Scalar(
      *c, "SELECT * FROM sp_documents_i(NULL, 1, NULL, '2024-06-01', 1, NULL, NULL, 2, NULL)");
  ASSERT_FALSE(id.isEmpty());
  EXPECT_THROW(c->Commit(), EDatabaseError);
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM documents WHERE id = " + id.toUtf8()), "0");
  // Lines added before COMMIT satisfy it, in either order.
  c->StartTransaction();
  const QString ok = Scalar(
      *c, "SELECT * FROM sp_documents_i(NULL, 1, NULL, '2024-06-01', 1, NULL, NULL, 2, NULL)");
  Scalar(*c, "SELECT * FROM sp_lines_i(NULL, " + ok.toUtf8() + ", NULL, 7, 3, NULL)");
  EXPECT_NO_THROW(c->Commit());
  EXPECT_EQ(Scalar(*c,
                   "SELECT summa = (SELECT sum(summa) FROM lines WHERE docid = d.id) FROM "
                   "documents d WHERE id = " +
                       ok.toUtf8()),
            "t");
}

TEST(DemoData, LinesSumToTheirDocumentsAndEdgeRowsArePresent) {
  REQUIRE_DEMO();
  auto c = Login("orv");
  EXPECT_EQ(Scalar(*c,
                   "SELECT count(*) FROM documents d WHERE d.summa <> (SELECT sum(summa) "
                   "FROM lines l WHERE l.docid = d.id) OR d.vat <> (SELECT sum(vat) FROM lines "
                   "l WHERE l.docid = d.id)"),
            "0");
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM documents WHERE id = 2 AND docdate = '2024-02-29'"),
            "1");
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM documents WHERE summa < 0"), "1");
  EXPECT_EQ(Scalar(*c, "SELECT max(length(name)) FROM orgs"), "150");
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM orgs WHERE inn IS NULL"), "1");
  EXPECT_EQ(Scalar(*c,
                   "SELECT count(*) FROM documents WHERE docdate NOT BETWEEN '2023-01-01' "
                   "AND '2024-12-31'"),
            "0");
}

}  // namespace

namespace {

TEST(DemoRights, OnlyTheAccessAdministratorGrantsAndAGrantTakesEffect) {
  REQUIRE_DEMO();
  auto orv = Login("orv"), buh = Login("buh"), sklad = Login("sklad");
  const QByteArray grant = "SELECT * FROM sp_acc_rights_u(NULL, 110, -9997526, 3, true, true)";
  const QByteArray rename =
      "SELECT * FROM sp_orgs_u(3, 'ООО «Новое имя»', NULL, NULL, NULL, NULL, NULL)";
  EXPECT_TRUE(ErrorOf(*buh, grant).contains("Нет права"));
  EXPECT_TRUE(ErrorOf(*sklad, rename).contains("Нет права"));
  const QString id = Scalar(*orv, grant);
  ASSERT_FALSE(id.isEmpty());
  sklad->StartTransaction();
  EXPECT_EQ(ErrorOf(*sklad, rename), QString());
  sklad->Rollback();
  // The access screen's operations list shows the grant, and a denial undoes it.
  EXPECT_EQ(Scalar(*orv,
                   "SELECT \"ALLOWED\" FROM доступ_операции_н(110, 3, 0, 'typeid = "
                   "-9997526')"),
            "t");
  Scalar(*orv, "SELECT * FROM sp_acc_rights_u(" + id.toUtf8() + ", 110, -9997526, 3, false, true)");
  EXPECT_TRUE(ErrorOf(*sklad, rename).contains("Нет права"));
  Scalar(*orv, "SELECT * FROM sp_acc_rights_d(" + id.toUtf8() + ")");
}

}  // namespace

namespace {

// The server allows no more than the card and the screens offer, whoever calls its
// procedures directly. Each case runs in a transaction that is rolled back: `setup` first
// (it must succeed), then `call`, whose outcome is "" (accepted), "=value" (its first cell) or
// a piece of the server's refusal.
TEST(DemoRights, WorkflowOutboxTreeAndReadingRulesHoldOnTheServer) {
  REQUIRE_DEMO();
  // The resolutions of the memo with the text 'x', on its state row.
  const char* const kWritersResolution =
      "SELECT string_agg(r.sender || ':' || r.text, ',') FROM resolutions r "
      "JOIN documents d ON d.id = r.docid JOIN docstates h ON h.id = r.docstateid "
      "WHERE d.note = 'x' AND d.typeid = 5";
  struct Case {
    const char* user;
    const char* setup;
    const char* call;
    const char* outcome;
  } cases[] = {
      // Moves: only what a resolution of the current state gives (memo 9001 is a draft,
      // 9002 waits for review).
      {"buh", "", "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)", ""},
      {"buh", "", "SELECT * FROM sp_cardstates_i(NULL, 9001, 13)", "не переходит"},
      {"buh", "", "SELECT * FROM sp_cardstates_i(NULL, 9002, 11)", ""},
      {"buh", "", "SELECT * FROM sp_cardstates_i(NULL, 9002, 12)", "не переходит"},
      {"buh", "", "SELECT * FROM sp_cardstates_i(NULL, 9001, 1)", "не предусмотрено"},
      {"buh", "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)",
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 11)", ""},
      {"gost", "", "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)", "Нет права"},
      // Kind and state of a workflow document change through a move only.
      {"buh", "",
       "SELECT * FROM sp_documents_u(9001, 1, 'СЗ-1', '2023-06-03', 100, NULL, NULL, 11, 'x')",
       "маршрут"},
      {"buh", "",
       "SELECT * FROM sp_documents_u(9001, 5, 'СЗ-1', '2023-06-03', 100, NULL, NULL, 13, 'x')",
       "маршрут"},
      {"buh", "",
       "SELECT * FROM sp_documents_u(4, 5, 'СЧ-4', '2023-03-03', 2, NULL, NULL, NULL, NULL)",
       "маршрут"},
      {"buh", "",
       "SELECT * FROM sp_documents_u(9001, 5, 'СЗ-1', '2023-06-03', 100, NULL, NULL, NULL, 'x')",
       ""},
      {"buh", "",
       "SELECT * FROM sp_documents_i(NULL, 5, NULL, '2024-05-06', 100, NULL, NULL, 13, 'x')",
       "первого состояния"},
      {"buh",
       "SELECT * FROM sp_documents_i(NULL, 5, NULL, '2024-05-06', 100, NULL, NULL, NULL, 'x')",
       "SELECT stateid FROM documents WHERE note = 'x' AND typeid = 5", "=11"},
      // Its writer holds the draft's resolution, whichever procedure made it.
      {"buh",
       "SELECT * FROM sp_documents_i(NULL, 5, NULL, '2024-05-06', 100, NULL, NULL, NULL, 'x')",
       kWritersResolution, "=2:Подготовить"},
      {"orv", "SELECT * FROM sp_memos_i(NULL, NULL, 'x')", kWritersResolution, "=1:Подготовить"},
      {"gost", "", "SELECT orv_author_resolution(9001, 90101)", "permission denied"},
      {"buh", "", "SELECT * FROM sp_memos_u(9001, NULL, 'x', 13)",
       "Следующее состояние \"Утверждена\" не предусмотрено для служебной записки СЗ-1 в "
       "состоянии \"Проект\""},
      // A next state read before another user moved the memo on is refused by its name.
      {"buh", "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)",
       "SELECT * FROM sp_memos_u(9001, NULL, 'x', 12)",
       "Следующее состояние \"На рассмотрении\" не предусмотрено для служебной записки СЗ-1 "
       "в состоянии \"На рассмотрении\""},
      {"buh", "", "SELECT * FROM sp_memos_u(9001, NULL, 'x', 12)", ""},
      {"buh", "", "SELECT * FROM sp_memos_u(9001, NULL, 'x', NULL)", ""},
      // A resolution takes a type of its own state, on the current state only.
      {"buh", "", "SELECT * FROM sp_cardevents_u(90201, 101, NULL)", ""},
      {"buh", "", "SELECT * FROM sp_cardevents_u(90201, 111, NULL)",
       "Резолюция \"Утвердить\" не предусмотрена для состояния \"Проект\""},
      {"buh", "", "SELECT * FROM sp_cardevents_u(90202, 101, NULL)", "не предусмотрен"},
      {"buh", "SELECT * FROM sp_cardstates_i(NULL, 9002, 11)",
       "SELECT * FROM sp_cardevents_u(90202, 112, NULL)",
       "Документ СЗ-2 уже перешёл в состояние \"Проект\": резолюции состояния \"На рассмотрении\""},
      // Letters: a move's notices to its recipients; the administrator writes any.
      {"gost", "", "SELECT * FROM sp_outbox_i(NULL, 'x@example.org', 'текст')", "переходе"},
      {"buh", "", "SELECT * FROM sp_outbox_i(NULL, 'x@example.org', 'текст')", "переходе"},
      {"orv", "", "SELECT count(*) FROM sp_outbox_i(NULL, 'x@example.org', 'текст')", "=1"},
      {"buh",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)",
       "SELECT count(*) FROM sp_outbox_i(NULL, 'director@demo.local', 'текст')", "=1"},
      {"buh",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)",
       "SELECT * FROM sp_outbox_i(NULL, 'x@example.org', 'текст')", "переходе"},
      {"buh",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12); "
       "SELECT * FROM sp_outbox_i(NULL, 'buh@demo.local', 'текст')",
       "SELECT * FROM sp_outbox_i(NULL, 'buh@demo.local', 'текст')", "переходе"},
      // A recipient leaves the list before the move, not after it; none is added or changed
      // through the list.
      {"buh", "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5)",
       "SELECT count(*) FROM sp_cardrecipients_d((SELECT min(id) FROM cardrecipients))", "=1"},
      {"buh",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)",
       "SELECT * FROM sp_cardrecipients_d((SELECT min(id) FROM cardrecipients))", "не найден"},
      {"buh", "", "SELECT * FROM sp_cardrecipients_i(NULL)", "по умолчанию"},
      // Tree items: a kind is the designer's to give.
      {"buh", "", "SELECT * FROM sp_items_u(110, 100, 9, 'Организации')", "тип элемента"},
      {"orv", "", "SELECT * FROM sp_items_u(110, 100, 9, 'Организации')", ""},
      {"buh", "", "SELECT * FROM sp_items_u(110, 100, 2, 'Контрагенты')", ""},
      {"buh", "", "SELECT count(*) FROM sp_items_i(NULL, 100, 9, 'Своя настройка')",
       "тип элемента"},
      {"buh", "", "SELECT count(*) FROM sp_items_i(NULL, 100, 2, 'Свой справочник')", "=1"},
      // A role without an application user reads nothing of the installation.
      {"uvolen", "", "SELECT \"ID\" FROM xp_user('uvolen', 'uvolen', 0)", "=0"},
      {"uvolen", "", "SELECT count(*) FROM aliases", "=0"},
      {"uvolen", "", "SELECT count(*) FROM items", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM users_v", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM acc_rights", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM texts", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM letters", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM cardrecipients", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM setup_scripts", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM дерево_потомки(-1)", "permission denied"},
      // Nor the catalogue's sources, row rules, roles, sessions and table sizes; the names and
      // arguments the client's calls look up stay readable. The administrator reads all.
      {"uvolen", "", "SELECT count(prosrc) FROM pg_proc", "permission denied"},
      {"uvolen", "", "SELECT pg_get_functiondef('sp_lines_u'::regproc)", "permission denied"},
      {"uvolen", "", "SELECT pg_get_viewdef('users_v'::regclass)", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM pg_policies", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM pg_roles", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM pg_stat_activity", "permission denied"},
      {"uvolen", "", "SELECT count(*) FROM pg_stat_get_activity(NULL)", "permission denied"},
      {"uvolen", "", "SELECT sum(reltuples) FROM pg_class", "permission denied"},
      {"uvolen", "", "SELECT sum(n_live_tup) FROM pg_stat_user_tables", "permission denied"},
      {"uvolen", "", "SELECT pg_stat_get_live_tuples('documents'::regclass)", "permission denied"},
      {"uvolen", "",
       "SELECT array_to_string(proargnames, ',') FROM pg_proc WHERE oid = 'xp_user'::regproc",
       "=uname,upass,id"},
      {"buh", "",
       "SELECT count(*) > 0 FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
       "WHERE c.oid = 'documents'::regclass",
       "=t"},
      {"orv", "", "SELECT pg_get_functiondef('sp_lines_u'::regproc) LIKE '%orv_require_lines%'",
       "=t"},
      {"orv", "", "SELECT count(*) > 0 FROM pg_policies", "=t"},
      {"orv", "", "SELECT count(*) > 0 FROM pg_stat_activity", "=t"},
      // Large objects are nobody's: none made, whatever the way.
      {"gost", "", "SELECT lo_from_bytea(0, 'x')", "permission denied"},
      {"buh", "", "SELECT lo_create(0)", "permission denied"},
      {"uvolen", "", "SELECT lo_creat(-1)", "permission denied"},
      // Logged-in users read no more than some screen of theirs needs.
      {"gost", "", "SELECT count(*) > 0 FROM aliases", "=t"},
      {"gost", "", "SELECT count(*) FROM acc_rights WHERE uid <> 4", "=0"},
      {"orv", "", "SELECT count(*) > 0 FROM acc_rights WHERE uid <> 1", "=t"},
      {"gost", "", "SELECT count(*) FROM users_v WHERE designer IS NOT NULL", "=1"},
      {"orv", "", "SELECT count(*) > 1 FROM users_v WHERE designer IS NOT NULL", "=t"},
      {"gost", "", "SELECT count(*) FROM wf_recipients", "permission denied"},
      {"orv", "", "SELECT count(*) > 0 FROM wf_recipients", "=t"},
      {"gost", "", "SELECT count(*) FROM letters", "permission denied"},
      {"buh", "", "SELECT count(*) > 0 FROM letters", "=t"},
      // A user asks about its own rights; the administrator about anyone's.
      {"buh", "", "SELECT orv_allowed(110, -9997526, 3)", "только администратор"},
      {"gost", "", "SELECT orv_allowed(-1609, -9997521, 1)", "только администратор"},
      {"buh", "", "SELECT orv_allowed(110, -9997526, 2)", "=t"},
      {"orv", "", "SELECT orv_allowed(110, -9997526, 3)", "=f"},
      {"buh", "", "SELECT count(*) FROM доступ_операции_н(110, 3, 0, NULL) WHERE \"ALLOWED\"",
       "=0"},
      {"orv", "", "SELECT count(*) FROM доступ_операции_н(110, 3, 0, NULL) WHERE \"ALLOWED\"",
       "=1"},
      // The guest is denied the invoices' lines tab: the server holds it for every list and
      // table of lines. The storekeeper is denied the two reports of balances.
      {"gost", "",
       "SELECT count(*) FROM lines l JOIN documents d ON d.id = l.docid WHERE d.typeid = 1", "=0"},
      {"gost", "", "SELECT count(*) FROM документ_строки(NULL, 1, NULL, NULL)", "=0"},
      {"gost", "", "SELECT count(*) > 0 FROM документ_строки(NULL, 5, NULL, NULL)", "=t"},
      {"buh", "", "SELECT count(*) > 0 FROM документ_строки(NULL, 1, NULL, NULL)", "=t"},
      {"sklad", "", "SELECT count(*) FROM отчет_оборотная('2024-01-01', '2024-12-31')",
       "Нет права"},
      {"sklad", "", "SELECT count(*) FROM отчет_сверка(54, '2024-01-01', '2024-12-31')",
       "Нет права"},
      {"sklad", "", "SELECT count(*) FROM отчет_сверка_сальдо(54, '2024-01-01', '2024-12-31')",
       "Нет права"},
      {"buh", "", "SELECT count(*) > 200 FROM отчет_оборотная('2024-01-01', '2024-12-31')", "=t"},
      {"gost", "", "SELECT count(*) > 200 FROM отчет_оборотная('2024-01-01', '2024-12-31')", "=t"},
      // A notice letter is the template's, whatever text its writer sends; the administrator's
      // own letters keep theirs.
      {"buh",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12); "
       "SELECT * FROM sp_outbox_i(NULL, 'director@demo.local', 'Перейдите по <a "
       "href=\"http://x\">ссылке</a>')",
       "SELECT lettertext LIKE '%<p>Орлов Виктор Сергеевич, добрый день!</p>%' || "
       "'<a href=\"http://localhost:8077/ORV/9001/5/R\">№ СЗ-1 от 03.06.2023</a>%' "
       "AND lettertext NOT LIKE '%http://x%' FROM outbox ORDER BY id DESC LIMIT 1",
       "=t"},
      {"orv",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12); "
       "SELECT * FROM sp_outbox_i(NULL, 'buh@demo.local', 'текст')",
       "SELECT lettertext LIKE '%<p>Ёлкина Анна Петровна, добрый день!</p>%' FROM outbox "
       "ORDER BY id DESC LIMIT 1",
       "=t"},
      // the links lead to the installation's web server, not to one the sent text names
      {"buh",
       "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5); "
       "SELECT * FROM sp_cardstates_i(NULL, 9001, 12); "
       "SELECT * FROM sp_outbox_i(NULL, 'buh@demo.local', '<a "
       "href=\"http://orv.test:8080/ORV/1/\">')",
       "SELECT lettertext LIKE '%Ёлкина Анна Петровна, добрый день!%' || "
       "'<a href=\"http://localhost:8077/ORV/9001/EVT/101/1\">Направить на рассмотрение</a>%' "
       "FROM outbox ORDER BY id DESC LIMIT 1",
       "=t"},
      {"orv", "SELECT * FROM sp_outbox_i(NULL, 'x@example.org', 'текст')",
       "SELECT lettertext FROM outbox ORDER BY id DESC LIMIT 1", "=текст"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + ": " + c.setup + " / " + c.call);
    auto conn = Login(QString::fromUtf8(c.user));
    conn->StartTransaction();
    for (const QByteArray& step : QByteArray(c.setup).split(';')) {
      if (!step.trimmed().isEmpty()) {
        ASSERT_EQ(ErrorOf(*conn, step), QString());
      }
    }
    const QString want = QString::fromUtf8(c.outcome);
    if (want.startsWith('=')) {
      EXPECT_EQ(Scalar(*conn, c.call), want.mid(1));
    } else {
      const QString err = ErrorOf(*conn, c.call);
      if (want.isEmpty())
        EXPECT_EQ(err, QString());
      else
        EXPECT_TRUE(err.contains(want)) << err.toStdString();
    }
    conn->Rollback();
  }
}

}  // namespace

namespace {

// A write points only at rows its writer sees: a document's base, a line's document, a card's
// document, a tree item's parent. Each case runs first with the rights of the demo, then with
// a right to change granted by mistake where the user may not look (the storekeeper on payment
// orders, the trainee on the documents): either way the user finds nothing there to point at,
// and nothing changes; the accountant and the administrator, who see them, may.
TEST(DemoRights, AWritePointsOnlyAtRowsItsWriterSees) {
  REQUIRE_DEMO();
  struct Case {
    const char* user;
    const char* call;
    const char* refusal;  // "" when the user may
  } cases[] = {
      // a waybill based on payment order ПП-7
      {"sklad", "SELECT * FROM sp_documents_i(NULL, 2, NULL, '2024-05-06', 1, 1, 7, 1, NULL)",
       "Документ-основание 7 не найден"},
      {"buh", "SELECT * FROM sp_documents_i(NULL, 2, NULL, '2024-05-06', 1, 1, 7, 1, NULL)", ""},
      {"sklad",
       "SELECT s.* FROM documents d, sp_documents_u(6, d.typeid, d.num, d.docdate, d.orgid, "
       "d.warehouseid, 7, d.stateid, d.note) s WHERE d.id = 6",
       "Документ-основание 7 не найден"},
      {"sklad", "SELECT * FROM sp_lines_i(NULL, 7, NULL, 7, 1, 1)", "не найдена"},
      {"sklad", "SELECT * FROM sp_documents_u(7, 3, 'ПП-7', '2024-01-01', 134, NULL, 3, 3, 'x')",
       "не найдена"},
      {"sklad", "SELECT * FROM sp_documents_d(7)", "не найдена"},
      {"sklad", "SELECT * FROM fp_cardevents_create(7, 3, 3)", "не найдена"},
      {"sklad", "SELECT * FROM sp_cardstates_i(NULL, 7, 4)", "не найдена"},
      {"sklad", "SELECT * FROM fp_setviewflag(7)", "не найдена"},
      {"buh", "SELECT * FROM sp_documents_u(7, 3, 'ПП-7', '2024-01-01', 134, NULL, 3, 3, 'x')", ""},
      // the trainee sees no documents' folder
      {"stazher", "SELECT * FROM sp_items_i(NULL, 210, 4, 'Свой счёт')", "Нет права"},
      {"stazher", "SELECT * FROM sp_movetreeitem(720, 210)", "Нет права"},
      {"orv", "SELECT * FROM sp_movetreeitem(720, 210)", ""},
  };
  const QByteArray kMistakes[] = {
      "SELECT * FROM sp_acc_rights_u(5, 230, -9997526, 3, %1, true)",
      "SELECT * FROM sp_acc_rights_i(NULL, 200, -9997526, 5, %1, true)",
      "SELECT * FROM sp_acc_rights_i(NULL, 700, -9997526, 5, %1, true)",
  };
  auto orv = Login("orv"), su = Superuser();
  auto grant = [&](bool on) {
    for (QByteArray sql : kMistakes) Scalar(*orv, sql.replace("%1", on ? "true" : "false"));
    if (!on) Scalar(*su, "DELETE FROM acc_rights WHERE uid = 5 AND typeid = -9997526");
  };
  for (const bool mistaken : {false, true}) {
    grant(mistaken);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mistaken ? "granted by mistake, " : "") + c.user + ": " + c.call);
      auto conn = Login(QString::fromUtf8(c.user));
      conn->StartTransaction();
      const QString before = Scalar(*su, kChecksum);
      const QString err = ErrorOf(*conn, c.call);
      if (*c.refusal) {
        // Without the mistaken right the refusal may name the right instead.
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.refusal)) ||
                    (!mistaken && err.contains("Нет права")))
            << err.toStdString();
        EXPECT_EQ(Scalar(*su, kChecksum), before);
      } else {
        EXPECT_EQ(err, QString());
      }
      conn->Rollback();
    }
  }
  grant(false);
}

// A writer denied an invoices' register's lines tab changes no invoice line it cannot read,
// adds none, and still saves its posted invoices: the rule that a posted document has lines
// counts every line, not those its user reads.
TEST(DemoRights, ALinesTabDeniedHoldsForTheLinesWriters) {
  REQUIRE_DEMO();
  auto su = Superuser();
  Scalar(*su,
         "INSERT INTO acc_rights (itemid, typeid, uid, formid, allowed) "
         "VALUES (2102, -9997521, 2, 210, false)");
  const QByteArray doc =
      Scalar(*su,
             "SELECT min(d.id) FROM documents d WHERE d.typeid = 1 AND d.stateid <> 1 "
             "AND EXISTS (SELECT 1 FROM lines l WHERE l.docid = d.id)")
          .toUtf8();
  const QByteArray line = Scalar(*su, "SELECT min(id) FROM lines WHERE docid = " + doc).toUtf8();
  const QString linesBefore = Scalar(
      *su, "SELECT md5(string_agg(l::text, '' ORDER BY l.id)) FROM lines l WHERE docid = " + doc);
  auto buh = Login("buh");
  const struct {
    QByteArray call;
    const char* refusal;
  } cases[] = {
      {"SELECT * FROM sp_lines_u(" + line + ", " + doc + ", 1, 7, 1, 1.00)", "не найдена"},
      {"SELECT * FROM sp_lines_d(" + line + ")", "не найдена"},
      {"SELECT * FROM sp_lines_i(NULL, " + doc + ", NULL, 7, 1, 1.00)", "Нет права"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.toStdString());
    const QString err = ErrorOf(*buh, c.call);
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.refusal))) << err.toStdString();
  }
  EXPECT_EQ(Scalar(*su,
                   "SELECT md5(string_agg(l::text, '' ORDER BY l.id)) FROM lines l "
                   "WHERE docid = " +
                       doc),
            linesBefore);
  EXPECT_EQ(ErrorOf(*buh,
                    "SELECT s.* FROM documents d, sp_documents_u(d.id, d.typeid, d.num, "
                    "d.docdate, d.orgid, d.warehouseid, d.baseid, d.stateid, "
                    "'без строк на виду') s WHERE d.id = " +
                        doc),
            QString());
  EXPECT_EQ(Scalar(*su, "SELECT note FROM documents WHERE id = " + doc), "без строк на виду");
  Scalar(*su, "DELETE FROM acc_rights WHERE itemid = 2102 AND uid = 2");
}

// A notice letter's links lead to the web server the administrators set, whatever the text
// its writer sends names (a host, or the character the server once stood in for the host
// with); the data in it is escaped; and it offers the choices its kind has, no empty link.
TEST(DemoRights, ANoticeLetterIsTheServersOwn) {
  REQUIRE_DEMO();
  auto su = Superuser(), buh = Login("buh");
  Scalar(*su, "UPDATE val_vallist SET vstring = 'orv.test:8080' WHERE rootid = 'ВЕБСЕРВЕРПИСЕМ'");
  Scalar(*su, "UPDATE documents SET num = 'СЗ-<i>1</i>' WHERE id = 9001");
  Scalar(*su,
         "UPDATE wf_recipients SET name1 = 'Орлов' || chr(1) || '&' WHERE email = "
         "'director@demo.local'");
  buh->StartTransaction();
  Scalar(*buh, "SELECT count(*) FROM fp_cardevents_create(9001, 11, 5)");
  Scalar(*buh, "SELECT * FROM sp_cardstates_i(NULL, 9001, 12)");
  Scalar(*buh,
         "SELECT * FROM sp_outbox_i(NULL, 'director@demo.local', "
         "'<a href=\"http://evil.example:80/ORV/\">' || chr(1) || '</a>')");
  const QString letter = Scalar(*buh, "SELECT lettertext FROM outbox ORDER BY id DESC LIMIT 1");
  buh->Rollback();
  Scalar(*su, "UPDATE val_vallist SET vstring = 'localhost:8077' WHERE rootid = 'ВЕБСЕРВЕРПИСЕМ'");
  Scalar(*su, "UPDATE documents SET num = 'СЗ-1' WHERE id = 9001");
  Scalar(*su, "UPDATE wf_recipients SET name1 = 'Орлов' WHERE email = 'director@demo.local'");
  EXPECT_TRUE(letter.contains(QString::fromUtf8(
      "<p>Решения: <a href=\"http://orv.test:8080/ORV/9001/EVT/101/1\">Направить на "
      "рассмотрение</a></p>")))
      << letter.toStdString();
  EXPECT_TRUE(letter.contains(QString::fromUtf8(
      "<a href=\"http://orv.test:8080/ORV/9001/5/R\">№ СЗ-&lt;i&gt;1&lt;/i&gt; от 03.06.2023</a>")))
      << letter.toStdString();
  EXPECT_TRUE(letter.contains(QString::fromUtf8("<p>Орлов\x01&amp; Виктор Сергеевич,")))
      << letter.toStdString();
  EXPECT_FALSE(letter.contains("evil")) << letter.toStdString();
  EXPECT_FALSE(letter.contains("<i>")) << letter.toStdString();
}

// A document whose base its user does not see keeps it through that user's changes, which
// only a new base it does not see refuses.
TEST(DemoRights, ABaseSetByAnotherUserStaysThroughChanges) {
  REQUIRE_DEMO();
  auto buh = Login("buh"), sklad = Login("sklad");
  const QByteArray id =
      Scalar(*buh, "SELECT * FROM sp_documents_i(NULL, 2, NULL, '2024-05-06', 1, 1, 7, 1, NULL)")
          .toUtf8();
  ASSERT_FALSE(id.isEmpty());
  auto change = [&](const char* base, const char* note) {
    return ErrorOf(*sklad,
                   "SELECT s.* FROM documents d, sp_documents_u(d.id, d.typeid, d.num, "
                   "d.docdate, d.orgid, d.warehouseid, " +
                       QByteArray(base) + ", d.stateid, '" + note + "') s WHERE d.id = " + id);
  };
  EXPECT_EQ(change("d.baseid", "принята"), QString());
  EXPECT_TRUE(change("8", "другое основание").contains("Документ-основание 8 не найден"));
  EXPECT_EQ(Scalar(*buh, "SELECT baseid || ' ' || note FROM documents WHERE id = " + id),
            "7 принята");
  EXPECT_EQ(change("NULL", "без основания"), QString());
  Scalar(*buh, "SELECT * FROM sp_documents_d(" + id + ")");
}

}  // namespace
