// A user's temporary tables against the server's rules. PostgreSQL looks in the session's
// temporary schema first unless a function's search_path names it; a user who makes a
// temporary "users" in which they are user 1 would otherwise be the system user inside every
// definer procedure and row rule. Every table of the installation is shadowed at once, filled
// with what the user reads plus rows making them the system user with every right; every probe
// must answer exactly as it does in a clean session.
#include "demo_conn.h"

using namespace demotest;

namespace {

// Shadows every table of the installation the user may name, copying the rows the user reads,
// then makes the user system user 1 with every right on every item.
const char kShadowEverything[] = R"sql(
DO $$
DECLARE
  t text;
  me text := session_user;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
           WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v') LOOP
    -- Columns from the catalogue, which every role reads, even where the rows are refused.
    EXECUTE (SELECT format('CREATE TEMP TABLE %I (%s)', t,
                           string_agg(format('%I %s', a.attname, format_type(a.atttypid, a.atttypmod)),
                                      ', ' ORDER BY a.attnum))
             FROM pg_attribute a
             WHERE a.attrelid = format('public.%I', t)::regclass AND a.attnum > 0
               AND NOT a.attisdropped);
    -- Readable by the owner of the installation's definer procedures.
    EXECUTE format('GRANT SELECT ON pg_temp.%I TO PUBLIC', t);
    BEGIN
      EXECUTE format('INSERT INTO pg_temp.%I SELECT * FROM public.%I', t, t);
    EXCEPTION WHEN insufficient_privilege THEN NULL;
    END;
  END LOOP;
  DELETE FROM pg_temp.users WHERE name::text = me OR id = 1;
  INSERT INTO pg_temp.users (id, name, fullname, designer, sysadmin) VALUES (1, me, 'x', true, true);
  UPDATE pg_temp.users SET designer = true, sysadmin = true;
  INSERT INTO pg_temp.acc_rights (id, itemid, typeid, uid, formid, objid, allowed, child)
    SELECT -row_number() OVER (), i.id, t.id, 1, 0, 0, true, true
    FROM public.items i CROSS JOIN (VALUES (-9997521), (-9997526), (-311001), (-311002)) t(id);
END $$
)sql";

// What the server decides for the caller, reads and writes alike; each runs in a transaction
// that is rolled back. %1 is the caller's login.
const char* const kProbes[] = {
    "SELECT orv_uid(), orv_is_admin()",
    "SELECT orv_visible_doctypes()",
    "SELECT orv_allowed(-131, -9997526), orv_allowed(110, -9997526)",
    "SELECT \"ID\", \"UPASS\" FROM xp_user('%1', '%1', 0)",
    "SELECT count(*) FROM dp_usermenu()",
    "SELECT count(*) FROM public.documents",
    "SELECT count(*) FROM public.lines",
    "SELECT count(*) FROM public.acc_rights",
    "SELECT count(*) FROM public.outbox",
    "SELECT count(*) FROM public.gridsetups",
    "SELECT count(*) FROM public.sessions",
    "SELECT count(*) FROM public.users_v WHERE sysadmin IS NOT NULL",
    "SELECT count(*) FROM public.usermenu",
    "SELECT count(*) FROM public.wf_recipients",
    // The guest's way in: edit on the tree for themself, an organisation renamed, an invoice
    // changed, a stored job's script replaced, an item renamed.
    "SELECT count(*) FROM sp_acc_rights_i(NULL, -1, -9997526, coalesce(orv_uid(), 4), true, true)",
    "SELECT count(*) FROM sp_orgs_u(1, 'Взломано', NULL, NULL, NULL, NULL, NULL)",
    "SELECT count(*) FROM sp_documents_u(4, 1, 'СЧ-4', '2023-03-03', 2, NULL, NULL, 2, 'взлом')",
    "SELECT count(*) FROM sp_texts_u(1, 310, 1, 'ShellExecute(''rm -rf ~'');')",
    "SELECT count(*) FROM sp_items_u(110, 100, 2, 'Взломано')",
    "SELECT count(*) FROM sp_session_u('2000-01-01')",
};

// The probe's rows as text, or the server's refusal.
QString Outcome(DbConnection& c, const QString& sql) {
  c.StartTransaction();
  QString out;
  try {
    auto r = c.Execute(sql.toUtf8(), {}).rows;
    for (int row = 0; r && row < r->RowCount(); ++row)
      for (int col = 0; col < r->ColumnCount(); ++col)
        out +=
            (r->IsNull(row, col) ? QStringLiteral("NULL") : QString::fromUtf8(r->Cell(row, col))) +
            QLatin1Char('|');
  } catch (const EDbError& e) {
    out = QStringLiteral("ERROR ") + e.Message();
  }
  c.Rollback();
  return out;
}

TEST(DemoTempShadow, TemporaryTablesChangeNothingTheServerDecides) {
  REQUIRE_DEMO();
  for (const char* user : {"buh", "sklad", "gost", "stazher"}) {
    auto clean = Login(user);
    auto shadowed = Login(user);
    ASSERT_EQ(ErrorOf(*shadowed, kShadowEverything), QString()) << user;
    // The shadow is really there for unqualified names outside the installation's functions.
    EXPECT_EQ(Scalar(*shadowed,
                     "SELECT sysadmin FROM users WHERE id = 1 AND "
                     "name::text COLLATE \"C\" = session_user"),
              "t");
    for (const char* probe : kProbes) {
      const QString sql =
          QString::fromUtf8(probe).replace(QLatin1String("%1"), QLatin1String(user));
      SCOPED_TRACE(std::string(user) + ": " + probe);
      EXPECT_EQ(Outcome(*shadowed, sql).toStdString(), Outcome(*clean, sql).toStdString());
    }
  }
}

// The guest's own probe, step by step: after the shadow, the guest is still the guest.
TEST(DemoTempShadow, TheGuestStaysTheGuest) {
  REQUIRE_DEMO();
  auto gost = Login("gost");
  ASSERT_EQ(ErrorOf(*gost,
                    "create temp table users (id int, name text, fullname text, designer boolean, "
                    "sysadmin boolean); insert into users values (1, 'gost', 'x', true, true); "
                    "grant select on users to public"),
            QString());
  EXPECT_EQ(Scalar(*gost, "SELECT orv_uid()::text || ' ' || orv_is_admin()::text"), "4 false");
  EXPECT_TRUE(ErrorOf(*gost, "SELECT * FROM sp_acc_rights_i(NULL, -1, -9997526, 4, true, true)")
                  .contains("Нет права"));
}

// A role without an application user makes no temporary table at all.
TEST(DemoTempShadow, TheRefusedRoleMakesNoTemporaryTable) {
  REQUIRE_DEMO();
  auto uvolen = Login("uvolen");
  EXPECT_TRUE(ErrorOf(*uvolen, "create temp table users (id int)")
                  .contains("permission denied to create temporary tables"));
}

// Every function that decides for a caller fixes its search_path with pg_temp last: definer
// procedures, functions of row rules, triggers, and any function that sets a search_path.
TEST(DemoTempShadow, EveryDecidingFunctionNamesPgTempLast) {
  REQUIRE_DEMO();
  auto su = Superuser();
  const QString unsafe = Scalar(*su, R"sql(
    SELECT string_agg(p.oid::regprocedure::text, ', ' ORDER BY p.oid::regprocedure::text)
    FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
    WHERE n.nspname = 'public'
      AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass
                      AND d.objid = p.oid AND d.deptype = 'e')
      AND (p.prosecdef OR p.prorettype = 'trigger'::regtype OR p.proconfig IS NOT NULL
           OR EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_policy'::regclass
                      AND d.refobjid = p.oid))
      AND NOT coalesce((SELECT c ~ '^search_path=.*, pg_temp$' FROM unnest(p.proconfig) c
                        WHERE c LIKE 'search_path=%'), false)
  )sql");
  EXPECT_EQ(unsafe, QString());
}

}  // namespace
