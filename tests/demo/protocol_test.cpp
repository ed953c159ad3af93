// The demo database against the manifest of what the client calls, and the manifest against
// the names the client code uses.
#include "demo_conn.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

#include <map>

using namespace demotest;

namespace {

// One manifest row: the object's name, its kind, its parameter text and the columns its answer
// must have; kinds other than table, view, proc and list are skipped by the arity test.
struct Entry {
  QString object, kind, params;
  QStringList columns;
};

// Both the manifest and the client sources (its "../src") are found relative to this directory.
QString SourceDir() { return qEnvironmentVariable("ORV_DEMO_SOURCE"); }

// A file that cannot be opened yields an empty list, which the tests then reject by its size.
// Blank and "#" lines are skipped. A short line is reported without stopping the read, and fields
// after the fifth are ignored.
std::vector<Entry> Manifest() {
  std::vector<Entry> out;
  QFile f(SourceDir() + "/protocol.tsv");
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList c = line.split('\t');
    if (c.size() < 5) {
      ADD_FAILURE() << "manifest line with fewer than 5 columns: " << line.toStdString();
      continue;
    }
    // An empty column field must give an empty list: splitting an empty string yields one empty
    // item, which would demand a column with no name.
    out.push_back({c[0], c[1], c[2], c[3].isEmpty() ? QStringList() : c[3].split(',')});
  }
  return out;
}

// Items of a parameter text, split at commas outside quotes.
QStringList SplitParams(const QString& text) {
  // Quote characters stay in the items. For example, "1, 'a,b', :ID" gives "1", "'a,b'" and ":ID".
  QStringList items;
  QString cur;
  QChar quote;
  for (QChar ch : text) {
    if (!quote.isNull()) {
      // Only the quote that opened the run closes it, so a double quote inside single quotes is
      // text.
      if (ch == quote) quote = QChar();
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == ',') {
      items << cur.trimmed();
      cur.clear();
      continue;
    }
    cur += ch;
  }
  // Blank text gives no items, so a call without parameters counts zero. Once any comma has been
  // seen, the last item is kept even if it is empty: "a," gives "a" and "".
  if (!cur.trimmed().isEmpty() || !items.isEmpty()) items << cur.trimmed();
  return items;
}

// Quoted list ids (Cyrillic words joined by "_") and server procedure names in a text.
QSet<QString> NamesIn(const QString& text) {
  // Ids need at least one underscore, so a single quoted word is not taken. Matches are lowered to
  // compare with the lowered manifest names.
  static const QRegularExpression listId(
      QStringLiteral("\"(\\p{Cyrillic}+(?:_[\\p{Cyrillic}0-9]+)+)\""));
  // The prefix must be followed directly by "_", so "FPX_NO" is not a procedure name.
  static const QRegularExpression proc(
      QStringLiteral("\\b((?:FP|SP|XP|DP)_[A-Z0-9_]+|sf_[a-z0-9_]+)\\b"));
  QSet<QString> out;
  for (const auto& re : {listId, proc}) {
    auto it = re.globalMatch(text);
    while (it.hasNext()) out.insert(it.next().captured(1).toLower());
  }
  return out;
}

// "SP_IDS" matches only in exactly this case; every other name matches regardless of case.
bool SameColumn(const QString& a, const QString& b) {
  if (a == QLatin1String("SP_IDS") || b == QLatin1String("SP_IDS")) return a == b;
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringList ColumnsOf(const Rowset& r) {
  QStringList out;
  for (const auto& c : r.Columns()) out << c.name;
  return out;
}

struct ProcInfo {
  int count = 0, args = 0, defaults = 0;
};

// Overloads in the public schema are counted under the lowered name. With no such function, the
// maxima are NULL, whose text converts to 0, so args and defaults read 0.
ProcInfo Proc(DbConnection& su, const QString& name) {
  auto r = su.Execute(
                 "SELECT count(*), max(pronargs), max(pronargdefaults) FROM pg_proc "
                 "WHERE proname = lower($1) AND pronamespace = 'public'::regnamespace",
                 {T(name)})
               .rows;
  ProcInfo p;
  p.count = QString::fromUtf8(r->Cell(0, 0)).toInt();
  p.args = QString::fromUtf8(r->Cell(0, 1)).toInt();
  p.defaults = QString::fromUtf8(r->Cell(0, 2)).toInt();
  return p;
}

// A value for a master parameter when a list is called with its defaults.
QString Sample(const QString& name) {
  // Values are pasted into the SQL as they stand, so "PROC" carries its own quotes. Any name not
  // listed becomes NULL.
  static const std::map<QString, QString> values = {
      {"BASEID", "2"},        {"DOCID", "2"},          {"PARENTID", "210"},
      {"TYPEID", "-9997526"}, {"FORMID", "0"},         {"TRID", "210"},
      {"UID", "2"},           {"REGID", "1"},          {"TAG", "2"},
      {"NUMBER", "2"},        {"PROC", "'sp_orgs_i'"}, {"IDENT", "-1"},
  };
  auto it = values.find(name.toUpper());
  return it == values.end() ? QStringLiteral("NULL") : it->second;
}

bool IsKeyParam(const QString& item) {
  // The whole item is compared, colon included, after upper-casing.
  static const QStringList keys = {":ID", ":IDENT", ":ROOT", ":ROOTID", ":UID"};
  return keys.contains(item.toUpper());
}

// The call of proc with a parameter text: parameters get key, filter, order or samples.
QByteArray Call(const QString& proc, const QStringList& items, const QString& key,
                const QString& filter, const QString& order) {
  // Key, filter and order arrive as SQL text that the caller has already quoted. A key parameter
  // takes the key only in first place; in any later place it gets a sample value. For example,
  // ":ID, :FILTER, :ORDER, :BASEID" with every argument "NULL" gives "SELECT * FROM p(NULL, NULL,
  // NULL, 2)".
  QStringList args;
  for (int i = 0; i < items.size(); ++i) {
    const QString& it = items[i];
    if (!it.startsWith(':')) {
      args << it;
    } else if (i == 0 && IsKeyParam(it)) {
      args << key;
    } else if (it.compare(":FILTER", Qt::CaseInsensitive) == 0) {
      args << filter;
    } else if (it.compare(":ORDER", Qt::CaseInsensitive) == 0) {
      args << order;
    } else {
      args << Sample(it.mid(1));
    }
  }
  return ("SELECT * FROM " + proc + "(" + args.join(", ") + ")").toUtf8();
}

// Inner quotes are doubled: o'k becomes 'o''k'.
QString Quote(const QString& s) { return "'" + QString(s).replace("'", "''") + "'"; }

TEST(DemoProtocol, EveryManifestEntryExistsWithItsArityAndColumns) {
  REQUIRE_DEMO();
  const auto manifest = Manifest();
  // This guards against a missing or truncated manifest, which would otherwise pass vacuously.
  ASSERT_GT(manifest.size(), 40u);
  auto su = Superuser();
  auto orv = Login("orv");
  for (const Entry& e : manifest) {
    SCOPED_TRACE(e.object.toStdString());
    QString sql;
    if (e.kind == "table" || e.kind == "view") {
      // LIMIT 0 still returns the column descriptions, without fetching any rows.
      sql = "SELECT * FROM " + e.object + " LIMIT 0";
    } else if (e.kind == "proc" || e.kind == "list") {
      QString proc = e.object;
      QString params = e.params;
      if (e.kind == "list") {
        // A list's manifest object is its ROOTID. OBJECTNAME holds the procedure name, a space,
        // then the parameter text.
        auto r = su->Execute("SELECT \"OBJECTNAME\" FROM setup_lists_v WHERE \"ROOTID\" = $1",
                             {T(e.object)})
                     .rows;
        ASSERT_EQ(r->RowCount(), 1) << "no LISTS row";
        const QString text = QString::fromUtf8(r->Cell(0, 0));
        proc = text.section(' ', 0, 0);
        EXPECT_EQ(text.section(' ', 1).trimmed(), params) << "parameter text";
      }
      const ProcInfo p = Proc(*su, proc);
      ASSERT_EQ(p.count, 1) << proc.toStdString() << ": one function per name";
      if (e.kind == "list") {
        // FILTER is SQL: it must run with the caller's rights.
        EXPECT_EQ(Scalar(*su,
                         "SELECT count(*) FROM pg_proc WHERE prosecdef AND proname IN "
                         "(lower($1), lower($1) || '_dyn')",
                         {T(proc)}),
                  "0");
      }
      // The number of parameters passed must lie within the function's arity. For example, 5
      // arguments of which 2 have defaults accept 3 to 5.
      const int n = SplitParams(params).size();
      EXPECT_TRUE(n <= p.args && n >= p.args - p.defaults)
          << proc.toStdString() << " takes " << p.args << ", called with " << n;
      sql = Call(proc, SplitParams(params), "NULL", "NULL", "NULL") + " LIMIT 0";
    } else {
      continue;
    }
    // The query runs as orv rather than the superuser, so the grants that apply to clients apply
    // here too.
    auto rows = orv->Execute(sql.toUtf8(), {}).rows;
    ASSERT_TRUE(rows);
    const QStringList have = ColumnsOf(*rows);
    // Extra columns are allowed; only the listed ones are required.
    for (const QString& want : e.columns) {
      EXPECT_TRUE(std::any_of(have.begin(), have.end(),
                              [&](const QString& h) { return SameColumn(h, want); }))
          << "column " << want.toStdString() << " missing; has " << have.join(',').toStdString();
    }
    if (e.kind == "list" || e.kind == "proc" || e.kind == "view") {
      for (const auto& c : rows->Columns()) {
        // Views and functions answer upper-case quoted names; sizes reach the client.
        EXPECT_NE(c.name, c.name.toLower()) << "lower-case column " << c.name.toStdString();
        // These are PostgreSQL's varchar and numeric type oids. A type modifier of -1 means the
        // column has no declared length or precision.
        if (c.typeOid == 1043 || c.typeOid == 1700) {
          EXPECT_NE(c.typeMod, -1) << "column " << c.name.toStdString() << " without size";
        }
      }
    }
  }
}

TEST(DemoProtocol, EveryListRowIsConsistent) {
  REQUIRE_DEMO();
  auto su = Superuser();
  auto orv = Login("orv");
  auto lists = su->Execute(
                     "SELECT \"ROOTID\", \"OBJECTNAME\", \"ALIASID\", \"PRIMARYFIELDS\", "
                     "\"INSERTSQL\", \"MODIFYSQL\", \"DELETESQL\" FROM setup_lists_v",
                     {})
                   .rows;
  // This guards against an empty setup view.
  ASSERT_GT(lists->RowCount(), 40);
  std::map<QString, QStringList> columnsOf;
  auto cell = [&](int row, int col) { return QString::fromUtf8(lists->Cell(row, col)); };
  // Lists whose key is held by a parameter the call does not have: their first parameter
  // means something else (the users of an object take the object's id).
  QSet<QString> unkeyed;
  // These are lists whose declared key parameter does not appear among their parameters.
  auto rows = su->Execute("SELECT listid FROM list_defs WHERE keyparam IS NOT NULL AND "
                          "strpos(upper(params), ':' || upper(keyparam)) = 0",
                          {})
                  .rows;
  for (int i = 0; i < rows->RowCount(); ++i) unkeyed << QString::fromUtf8(rows->Cell(i, 0)).toLower();
  // First pass: every list's procedure runs with defaults, FILTER, ORDER and by key.
  for (int i = 0; i < lists->RowCount(); ++i) {
    // Column 3 holds PRIMARYFIELDS, which is used as the key column's name.
    const QString id = cell(i, 0), object = cell(i, 1), key = cell(i, 3);
    SCOPED_TRACE(id.toStdString());
    const QString proc = object.section(' ', 0, 0);
    const QStringList items = SplitParams(object.section(' ', 1));
    EXPECT_EQ(Scalar(*su, "SELECT count(*) FROM aliases WHERE rootid = $1", {T(cell(i, 2))}), "1");
    std::unique_ptr<Rowset> all;
    try {
      // A list whose default call fails gets no entry in columnsOf, so its fields are not checked
      // later, and any link to it fails as a missing list.
      all = orv->Execute(Call(proc, items, "NULL", "NULL", "NULL"), {}).rows;
    } catch (const EDbError& e) {
      ADD_FAILURE() << "defaults: " << e.Message().toStdString();
      continue;
    }
    const QStringList cols = ColumnsOf(*all);
    columnsOf[id.toLower()] = cols;
    const QString first = cols.value(0).toLower();
    // The filter and order are built from the first result column. For example, "id" gives 'id IS
    // NOT NULL' and 'id DESC'.
    const QString filter = Quote(first + " IS NOT NULL"), order = Quote(first + " DESC");
    EXPECT_EQ(ErrorOf(*orv, Call(proc, items, "NULL", filter, order)), QString());
    // A FILTER holding a second statement must be refused with an error naming ";". Lists without
    // a :FILTER item never receive the filter, so they pass this check.
    EXPECT_TRUE(
        ErrorOf(*orv, Call(proc, items, "NULL", Quote("1=1; SELECT 1"), "NULL")).contains(";") ||
        !items.join(',').contains(":FILTER", Qt::CaseInsensitive));
    // The lookup is exact and case-sensitive, so a key named in another case gives -1 and skips
    // the keyed call.
    const int keyCol = cols.indexOf(key);
    if (!items.isEmpty() && IsKeyParam(items[0]) && keyCol >= 0 && all->RowCount() > 1 &&
        !unkeyed.contains(id.toLower())) {
      // The key is taken from the last row, quoted as text, and it must come back in the first row
      // of the keyed call.
      const QString v = QString::fromUtf8(all->Cell(all->RowCount() - 1, keyCol));
      auto one = orv->Execute(Call(proc, items, Quote(v), "NULL", "NULL"), {}).rows;
      ASSERT_GE(one->RowCount(), 1) << "by key " << v.toStdString();
      EXPECT_EQ(QString::fromUtf8(one->Cell(0, keyCol)), v);
    }
  }
  // Second pass: fields, links and update statements.
  auto fields = su->Execute(
                      "SELECT \"ROOTID\", \"FIELDNAME\", \"LINKLISTID\", \"LISTFIELDNAME\", "
                      "\"KEYFIELDS\", \"SELFFIELDNAME\" FROM setup_listfld_v",
                      {})
                    .rows;
  std::map<QString, QStringList> fieldsOf;
  std::map<std::pair<QString, QString>, QString> linkOf;  // (list, field) -> linked list
  struct Lookup {
    QString list, key, result;
  };
  std::vector<Lookup> lookups;
  for (int i = 0; i < fields->RowCount(); ++i) {
    const QString list = QString::fromUtf8(fields->Cell(i, 0)).toLower();
    const QString field = QString::fromUtf8(fields->Cell(i, 1));
    fieldsOf[list] << field;
    SCOPED_TRACE((list + "." + field).toStdString());
    // A name beginning with "-" is a title group over the columns before it, not a column; a
    // lookup (KEY.RESULT) shows a column of the list its key links to.
    const QString self = QString::fromUtf8(fields->Cell(i, 5));
    // Lookups are checked only after every field has been read, because their key field may come
    // later in the view.
    if (self.contains(QLatin1Char('.'))) {
      lookups.push_back({list, self.section(QLatin1Char('.'), 0, 0), self.section(QLatin1Char('.'), 1)});
    } else if (columnsOf.count(list) && !field.startsWith(QLatin1Char('-'))) {
      EXPECT_TRUE(columnsOf[list].contains(field)) << "not a result column";
    }
    const QString link = QString::fromUtf8(fields->Cell(i, 2)).toLower();
    if (link.isEmpty()) continue;
    linkOf[{list, field}] = link;
    // This assertion stops the whole test at the first link to a list that is unknown or whose
    // default call failed.
    ASSERT_TRUE(columnsOf.count(link)) << "link to a missing list";
    for (const QString& f : QString::fromUtf8(fields->Cell(i, 3)).split(';', Qt::SkipEmptyParts))
      EXPECT_TRUE(columnsOf[link].contains(f)) << "linked field " << f.toStdString();
    for (const QString& f : QString::fromUtf8(fields->Cell(i, 4)).split(';', Qt::SkipEmptyParts))
      EXPECT_TRUE(columnsOf[list].contains(f)) << "key field " << f.toStdString();
  }
  for (const Lookup& l : lookups) {
    SCOPED_TRACE((l.list + ": " + l.key + "." + l.result).toStdString());
    const auto link = linkOf.find({l.list, l.key});
    ASSERT_NE(link, linkOf.end()) << "the key is no linked field";
    EXPECT_TRUE(columnsOf[link->second].contains(l.result)) << "no such column";
  }
  // Columns 4 to 6 hold the insert, modify and delete statements, each of the form "EXEC proc
  // params".
  static const QRegularExpression exec(QStringLiteral("^EXEC (\\S+)\\s*(.*)$"));
  for (int i = 0; i < lists->RowCount(); ++i) {
    const QString id = cell(i, 0).toLower();
    for (int c = 4; c <= 6; ++c) {
      const QString text = cell(i, c);
      if (text.isEmpty()) continue;
      SCOPED_TRACE((id + ": " + text).toStdString());
      const auto m = exec.match(text);
      ASSERT_TRUE(m.hasMatch());
      const ProcInfo p = Proc(*su, m.captured(1));
      const QStringList items = SplitParams(m.captured(2));
      EXPECT_EQ(p.count, 1);
      // The match must be exact, with no defaults, because the client passes every field.
      EXPECT_EQ(p.args, items.size());
      for (QString item : items) {
        ASSERT_TRUE(item.startsWith(':'));
        item = item.mid(1);
        // An ":OLD_" parameter names a field's prior value; ":OLD_ID" is checked as the field
        // "ID".
        if (item.startsWith("OLD_")) item = item.mid(4);
        EXPECT_TRUE(std::any_of(fieldsOf[id].begin(), fieldsOf[id].end(),
                                [&](const QString& f) { return SameColumn(f, item); }))
            << item.toStdString() << " is not a field";
      }
    }
  }
}

// "одно" has no underscore and "Name_x" is not Cyrillic, so neither is taken. "не_список" is
// taken, because any quoted name of that form counts.
TEST(DemoProtocol, ScanFindsListIdsAndProcedureNames) {
  const QString text = QStringLiteral(
      "Open(\"дерево_элемент\"); auto q = \"SELECT * FROM sf_counter(\" + n; // FP_GRIDSETUPS\n"
      "\"не_список\" \"одно\" \"Name_x\" EXEC SP_CHANGEPASSWORD; FPX_NO");
  const QSet<QString> want = {"дерево_элемент", "sf_counter", "fp_gridsetups", "не_список",
                              "sp_changepassword"};
  EXPECT_EQ(NamesIn(text), want);
}

TEST(DemoProtocol, EveryNameTheClientCodeUsesIsInTheManifest) {
  const auto manifest = Manifest();
  ASSERT_FALSE(manifest.empty());
  QSet<QString> known;
  for (const Entry& e : manifest) known.insert(e.object.toLower());
  // The client sources are expected beside the manifest directory, in its "../src".
  QDirIterator it(SourceDir() + "/../src", {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ++files;
    for (const QString& name : NamesIn(QString::fromUtf8(f.readAll())))
      EXPECT_TRUE(known.contains(name)) << f.fileName().toStdString() << " uses "
                                        << name.toStdString() << ", which demo/protocol.tsv lacks";
  }
  // This guards against a wrong path that finds too few files to mean anything.
  EXPECT_GT(files, 10);
}

}  // namespace
