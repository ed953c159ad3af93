// The metadata registry: made on first use, filled from the setup tables, links resolved
// and title lines aligned once the fields are read.
#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/messages.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/progress.h"
#include "db/call_texts.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

// Set by GetDescList. Cleared by FreeDescList and by the registry's own destructor.
TOrvDescList* gRegistry = nullptr;

// Adding a list of this id, compared without case, sets HasGridSetups.
const QString kGridSetupsList = QStringLiteral("фп_гриднастройки");

// The progress dots of a load: one " ." for each new leading character of the ids.
class TLoadDots {
 public:
  explicit TLoadDots(QString text) : text_(std::move(text)) {}
  // An empty id reads as a space because of the appended ' '. Example: ids "Aa", "Ab", "Ba", "ac"
  // add dots at "Aa" and "Ba" only. "ac" differs from the previous 'B', but 'A' was already seen
  // in upper case.
  void Row(const QString& id) {
    const QChar c = (id + QLatin1Char(' '))[0];
    if (c != previous_ && !seen_.contains(c.toUpper())) {
      seen_.insert(c.toUpper());
      dots_ += QStringLiteral(" .");
      orvprgs::ProgressText(text_ + dots_);
    }
    previous_ = c;
  }

 private:
  QString text_;
  QString dots_;
  QSet<QChar> seen_;
  // The starting value makes the first id's character differ from previous_.
  QChar previous_ = QChar(0xFFFF);
};

// Title lines are separated by '\r', so a caption with no '\r' counts as zero breaks.
int LineBreaks(const QString& text) { return int(text.count(QLatin1Char('\r'))); }

bool IsGroupEntry(TPropDesc* d) { return d->TFieldDesc::GetName().startsWith(QLatin1Char('-')); }

// Only ever adds breaks. Example: a caption with 1 break padded to 3 gets two '\r' appended; one
// with 4 is left as it is.
void PadTo(TPropDesc* d, int lines) {
  const int have = LineBreaks(d->Caption());
  if (have >= lines) return;
  d->SetDisplayLabel(d->Caption() + QString(lines - have, QLatin1Char('\r')));
}

}  // namespace

// ---- TOrvDescList ------------------------------------------------------------------------

TOrvDescList::TOrvDescList(TComponent* owner) : TComponent(owner), lists_(new TDescList(this)) {}

// The environment and the global pointer are cleared first, so nothing reaches a registry being
// freed through them.
TOrvDescList::~TOrvDescList() {
  if (TRootEnv* env = orvenv::GetRootEnv(); env != nullptr && env->Lists == this)
    env->Lists = nullptr;
  if (gRegistry == this) gRegistry = nullptr;
  TDescList* lists = lists_;
  // lists_ is nulled before Free, so a FindListDesc reached while the lists are freed answers
  // nullptr.
  lists_ = nullptr;
  lists->Free();
}

TListDesc* TOrvDescList::AddListDesc(const QString& name) {
  // The login makes thousands of lists: their trace texts are made only when heard.
  const bool trace = orvmsg::DebugTraceHeard();
  if (trace)
    orvmsg::DebugTrace(QStringLiteral("TOrvDescList.AddListDesc('") + name + QStringLiteral("').1"));
  // An existing list returns before the second trace line, and HasGridSetups is not looked at
  // again.
  if (TListDesc* existing = FindListDesc(name)) return existing;
  auto* d = dynamic_cast<TListDesc*>(lists_->FindOrAdd(name));
  if (name.compare(kGridSetupsList, Qt::CaseInsensitive) == 0) HasGridSetups = true;
  if (trace)
    orvmsg::DebugTrace(QStringLiteral("TOrvDescList.AddListDesc('") + name + QStringLiteral("').2"));
  return d;
}

TListDesc* TOrvDescList::FindListDesc(const QString& name) const {
  return lists_ != nullptr ? lists_->FindDesc(name) : nullptr;
}

IListDescInfo* TOrvDescList::GetListDesc(const QString& name) { return FindListDesc(name); }

void TOrvDescList::LoadListsFrom(TDataSet* dataSet) {
  if (dataSet == nullptr) return;
  // Columns are looked up once for the whole pass, not per row.
  TField* root = dataSet->FieldByName(QStringLiteral("ROOTID"));
  TRowColumns columns(dataSet);
  TLoadDots dots(QStringLiteral("Загружаются списки"));
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    const QString id = root->AsString();
    dots.Row(id);
    TListDesc* d = AddListDesc(id);
    // A description whose companion is not a TOrvDataListDesc is added but reads nothing of its
    // row.
    if (auto* component = dynamic_cast<TOrvDataListDesc*>(d->Companion()))
      component->LoadFromRow(columns);
  }
  orvprgs::ProgressText(QStringLiteral("Списки загружены"));
}

namespace {
// One LISTFLD row into its list: the field found or added by name reads the row.
void LoadPropRow(TListDesc* list, const QString& name, TRowColumns& columns) {
  // A field is found or added by name. Without a description or its component, the row is skipped.
  TPropDesc* prop = list->Props()->FindOrAdd(name);
  if (auto* component = prop != nullptr ? prop->OwnerComponent() : nullptr)
    component->LoadFromRow(columns);
}

// A dataset over rows copied from kept rows, read with the fields a query over the same
// columns would have.
class TKeptRows : public TDataSet {
 public:
  // The rows are handed to the dataset only when it opens; OpenFields then makes its fields from
  // the columns.
  explicit TKeptRows(std::unique_ptr<Rowset> rows) : TDataSet(nullptr), kept_(std::move(rows)) {}

 protected:
  void InternalOpen() override {
    SetRows(std::move(kept_));
    OpenFields();
  }

 private:
  std::unique_ptr<Rowset> kept_;
};

// Matches without case; -1 for an absent column.
int ColumnOf(const Rowset& rows, const QString& name) {
  for (int c = 0; c < rows.ColumnCount(); ++c)
    if (rows.Columns()[size_t(c)].name.compare(name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

const QString kRootID = QStringLiteral("ROOTID");
const QString kFieldName = QStringLiteral("FieldName");
const QString kLinkListID = QStringLiteral("LINKLISTID");
}  // namespace

void TOrvDescList::LoadPropsFrom(TDataSet* dataSet) {
  if (dataSet == nullptr) return;
  orvmsg::DebugTrace(QStringLiteral("TOrvDescList.LoadPropsFrom.1"));
  TField* root = dataSet->FieldByName(kRootID);
  TField* fieldName = dataSet->FieldByName(kFieldName);
  TRowColumns columns(dataSet);
  TLoadDots dots(QStringLiteral("Загружаются поля"));
  // Checked once for the whole loop rather than per row.
  const bool trace = orvmsg::DebugTraceEnabled();
  bool first = true;
  QString previous;
  TListDesc* list = nullptr;
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    const QString id = root->AsString();
    dots.Row(id);
    // The list is looked up only when ROOTID changes. Ids A, A, B make two lookups. Rows of
    // unknown lists are skipped.
    if (first || id != previous) list = FindListDesc(id);
    first = false;
    previous = id;
    if (list == nullptr) continue;
    const QString name = fieldName->AsString();
    if (trace)
      orvmsg::DebugTrace(QStringLiteral("TOrvDescList.LoadPropsFrom.2 ... '") + id +
                         QStringLiteral("', '") + name + QLatin1Char('\''));
    LoadPropRow(list, name, columns);
  }
  orvmsg::DebugTrace(QStringLiteral("TOrvDescList.LoadPropsFrom.3 ... complete"));
  orvprgs::ProgressText(QStringLiteral("Поля загружены"));
}

bool& TOrvDescList::KeepingPropRows() {
  // On by default. Tests or comparisons switch it off to force LoadPropsFrom's immediate reading.
  static bool keeping = true;
  return keeping;
}

bool TOrvDescList::CanKeepPropRows(const Rowset& rows) {
  const int root = ColumnOf(rows, kRootID);
  // ROOTID and FieldName must both be present; LINKLISTID is optional but must be text when
  // present.
  if (root < 0 || ColumnOf(rows, kFieldName) < 0) return false;
  // A text ROOTID reads as its bytes; any other type is left to its field.
  auto text = [&](int column) {
    const RowsetColumn& c = rows.Columns()[size_t(column)];
    // Text means a string, wide string or memo column, neither binary nor carrying a zone offset.
    return !c.binary && !c.zoneOffset &&
           (c.type == ftString || c.type == ftWideString || c.type == ftMemo);
  };
  const int link = ColumnOf(rows, kLinkListID);
  return KeepingPropRows() && text(root) && (link < 0 || text(link));
}

bool TOrvDescList::KeepPropRows(std::shared_ptr<const Rowset> rows,
                                const std::function<bool()>& more) {
  // A refused rowset keeps nothing and leaves the join clock untouched, so the caller can fall
  // back to LoadPropsFrom.
  if (rows == nullptr || !CanKeepPropRows(*rows)) return false;
  orvmsg::DebugTrace(QStringLiteral("TOrvDescList.LoadPropsFrom.1"));
  const int root = ColumnOf(*rows, kRootID);
  const int link = ColumnOf(*rows, kLinkListID);
  TLoadDots dots(QStringLiteral("Загружаются поля"));
  QByteArray previous;  // a copy: rows appended may move the cells
  bool first = true;
  TListDesc* list = nullptr;
  std::vector<TListDesc*> withClass;
  QHash<QByteArray, TListDesc*> targets;  // by link text: the list it names, found or added
  // Each row keeps the place in the links' order that reading it now would give. Rows still
  // to come have theirs set aside in a range wide enough for any table, so that a link joined
  // while they are read (the wait lets events run) comes after them all the same.
  constexpr qint64 kComingRange = qint64(1) << 40;
  // Row r of this table takes join order joinBase + r + 1 in MakeListProps. Example: clock at 100
  // and 50 rows read whole give the rows 101..150 and leave the clock at 150.
  const qint64 joinBase = TLinkList::JoinClock();
  TLinkList::JoinClock() += more ? kComingRange : rows->RowCount();
  // Waits on more() until row r exists. Without more, or once it answers false, the loop ends.
  const auto rowThere = [&](int r) {
    while (r >= rows->RowCount())
      if (!more || !more()) return false;
    return true;
  };
  for (int r = 0; rowThere(r); ++r) {
    const QByteArrayView id = rows->Cell(r, root);
    // Ids are compared as bytes, so a list is looked up and a dot drawn only when ROOTID changes.
    if (first || id != QByteArrayView(previous)) {
      const QString text = QString::fromUtf8(id);
      dots.Row(text);
      list = FindListDesc(text);
      first = false;
      previous = id.toByteArray();
      // A list with a script class has its fields as that class's properties: made now.
      if (list != nullptr && list->Cls() != nullptr &&
          std::find(withClass.begin(), withClass.end(), list) == withClass.end())
        withClass.push_back(list);
    }
    if (list == nullptr) continue;
    // The list keeps a reference to the shared rowset plus this row's number; it reads the row
    // only when its fields are first reached.
    list->AddPendingRows(rows, r, joinBase);
    // The link's target list is found or added now, as the field's own read would do, and
    // learns which list to make when its links are reached.
    const QByteArrayView target = link >= 0 ? rows->Cell(r, link) : QByteArrayView();
    if (target.isEmpty()) continue;
    const QByteArray key = target.toByteArray();
    auto known = targets.constFind(key);
    if (known == targets.cend()) {
      // The cache is keyed by the whole link text, but the list id is only the part before the
      // first ';'. "B;2" names list B. A failed lookup is cached as nullptr too, so it is not
      // retried.
      const QString targetID = QString::fromUtf8(target).section(QLatin1Char(';'), 0, 0);
      TDBDescList* lists = TDBDescList::Default();
      known = targets.insert(
          key, dynamic_cast<TListDesc*>(lists != nullptr ? lists->FindOrAdd(targetID) : nullptr));
    }
    if (*known != nullptr) (*known)->AddLinkSource(list);
  }
  // Nothing joined meanwhile: the clock goes on from the last row, as for rows read whole.
  if (more && TLinkList::JoinClock() == joinBase + kComingRange)
    TLinkList::JoinClock() = joinBase + rows->RowCount();
  // Reaching Props of each list with a script class makes its fields now, after every row is in.
  for (TListDesc* l : withClass) l->Props();
  orvmsg::DebugTrace(QStringLiteral("TOrvDescList.LoadPropsFrom.3 ... complete"));
  orvprgs::ProgressText(QStringLiteral("Поля загружены"));
  return true;
}

void TOrvDescList::MakeListProps(TListDesc* list, std::vector<TPendingPropRows> pending) {
  const bool trace = orvmsg::DebugTraceEnabled();
  // Each part is one read of the table, taken in the order the list received them.
  for (TPendingPropRows& part : pending) {
    const Rowset& source = *part.rows;
    std::unique_ptr<Rowset> rows = orvdblists::CopyRows(source, part.ranges);
    std::vector<qint64> joins;
    for (const auto& [from, to] : part.ranges)
      for (int r = from; r < to; ++r) joins.push_back(part.joinBase + r + 1);
    // Drops this part's hold on the shared rowset; parts of other lists may still hold it.
    part.rows.reset();
    TKeptRows dataSet(std::move(rows));
    dataSet.Open();
    TField* fieldName = dataSet.FieldByName(kFieldName);
    TRowColumns columns(&dataSet);
    struct TJoinScope {
      // Resets DeferredJoin to 0 when the scope ends, also when a row's read throws.
      ~TJoinScope() { TLinkList::DeferredJoin() = 0; }
    } joinScope;
    for (size_t at = 0; !dataSet.Eof(); dataSet.Next(), ++at) {
      TLinkList::DeferredJoin() = joins[at];
      const QString name = fieldName->AsString();
      if (trace)
        orvmsg::DebugTrace(QStringLiteral("TOrvDescList.LoadPropsFrom.2 ... '") +
                           list->GetListID() + QStringLiteral("', '") + name + QLatin1Char('\''));
      LoadPropRow(list, name, columns);
    }
    // What followed the read of the table: its links, then the title lines.
    ResolveListLinks(list);
    if (part.align) AlignTitleLines(list);
  }
}

void TOrvDescList::ResolveLinks() {
  for (int l = 0; l < lists_->Count(); ++l) {
    // A list whose rows wait resolves its links when it reads them.
    TListDesc* list = lists_->GetItem(l);
    // Lists with waiting rows are skipped here; MakeListProps resolves their links after reading
    // them.
    if (!list->PropsPending()) ResolveListLinks(list);
  }
}

void TOrvDescList::ResolveListLinks(TListDesc* list) {
  TPropDescList* props = list->Props();
  const int count = props->Count();
  // The views are taken in the order the first pass reaches them (taking one may make it)
  // and kept: moving a view leaves the fields and their views where they are. A pass
  // that moves nothing leaves the same state to the next, which looks at fewer pairs.
  std::vector<TFieldView*> views(size_t(std::max(count, 0)), nullptr);
  auto view = [&](int p) {
    TFieldView*& v = views[size_t(p)];
    if (v == nullptr) v = props->GetItem(p)->GetDefaultView();
    return v;
  };
  // At most count - 1 passes, each looking at one pair fewer. A pass that moves no view ends the
  // sort.
  for (int pass = 0; pass < count - 1; ++pass) {
    bool moved = false;
    for (int p = 0; p <= count - 2 - pass; ++p) {
      TFieldView* a = view(p);
      TFieldView* b = view(p + 1);
      if (b->GetIndex() < a->GetIndex()) {
        // Moves b to a's position p, ahead of a.
        b->SetIndex(p);
        moved = true;
      }
    }
    if (!moved) break;
  }
  for (int i = 0; i < count; ++i) {
    TPropDesc* d = props->GetItem(i);
    TLinkDesc* link = d->Link();
    // Only links that have a target list and no next field yet are resolved, so a second call
    // passes over the ones already done.
    if (link == nullptr || link->ListDesc() == nullptr || link->NextPropDesc() != nullptr)
      continue;
    QStringList chain;
    std::vector<TPropDesc*> visited;
    // Follows NextFieldName from field to field, collecting non-empty LinkIDs. Example: A with
    // LinkID "x" and next B, and B with LinkID "y" and no next, give A the chain "x;y" and next
    // field B. visited stops at a field seen before.
    for (TPropDesc* p = d; p != nullptr;) {
      if (std::find(visited.begin(), visited.end(), p) != visited.end()) break;
      visited.push_back(p);
      if (!p->Link()->LinkID().isEmpty()) chain << p->Link()->LinkID();
      const QString next = p->Link()->NextFieldName();
      p = next.isEmpty() ? nullptr : props->FindDesc(next);
    }
    link->SetLinkIDChain(chain.join(QLatin1Char(';')));
    const QString next = link->NextFieldName();
    link->SetNextPropDesc(next.isEmpty() ? nullptr : props->FindDesc(next));
  }
}

void TOrvDescList::UpdateLinks() {
  // Links are resolved once per registry; later calls do nothing.
  if (LinksUpdated) return;
  LinksUpdated = true;
  ResolveLinks();
}

void TOrvDescList::AlignTitleLines(TListDesc* list) {
  TPropDescList* props = list != nullptr ? list->Props() : nullptr;
  if (props == nullptr) return;
  const int count = props->Count();
  bool groupBeforeField = false;
  // Looks for a group entry (name starting with '-') directly followed by a field.
  for (int i = 0; i + 1 < count; ++i)
    if (IsGroupEntry(props->GetItem(i)) && !IsGroupEntry(props->GetItem(i + 1)))
      groupBeforeField = true;
  // No group entry sits directly before a field: every entry, group entries included, is padded to
  // the most breaks found among the fields.
  if (!groupBeforeField) {
    int most = 0;
    for (int i = 0; i < count; ++i)
      if (!IsGroupEntry(props->GetItem(i)))
        most = qMax(most, LineBreaks(props->GetItem(i)->Caption()));
    for (int i = 0; i < count; ++i) PadTo(props->GetItem(i), most);
    return;
  }
  // Otherwise each run of fields ended by a group entry is padded to that run's most breaks.
  // Example: F1 (1 break), F2 (0), "-G", F3 pads F2 to 1. F3, after the last group entry, is left
  // as it is.
  int runStart = -1;
  for (int i = 0; i < count; ++i) {
    TPropDesc* d = props->GetItem(i);
    if (!IsGroupEntry(d)) {
      if (runStart < 0) runStart = i;
      continue;
    }
    if (runStart >= 0) {
      int most = 0;
      for (int k = runStart; k < i; ++k)
        most = qMax(most, LineBreaks(props->GetItem(k)->Caption()));
      for (int k = runStart; k < i; ++k) PadTo(props->GetItem(k), most);
      runStart = -1;
    }
  }
}

void TOrvDescList::AlignAllTitleLines() {
  for (int l = 0; l < lists_->Count(); ++l) {
    TListDesc* list = lists_->GetItem(l);
    // A list whose rows wait marks them to be aligned after they are read, rather than making its
    // fields now.
    if (list->PropsPending())
      list->AlignPendingRows();
    else
      AlignTitleLines(list);
  }
}

// ---- Routines ----------------------------------------------------------------------------

namespace orvdblists {

namespace {
TComponent* AppComponent() {
  TRootEnv* env = orvenv::GetRootEnv();
  // nullptr without a root environment, an App, or an ICoObject on it; the registry is then made
  // without an owner.
  auto* co = env != nullptr ? QueryAs<ICoObject>(env->App) : nullptr;
  return co != nullptr ? co->GetComponent() : nullptr;
}

struct TBuiltIn {
  const char* id;
  const char* caption;
  const char* setup;
};
// Four built-in lists, added after the alias lists, all under the alias "ORV", with each one's id
// as its table text.
const TBuiltIn kBuiltIns[] = {
    {"SP_USER", "Аутентификация пользователя", "ORAPROC=(UACCESS.XP_USER/LOGIN)"},
    {"XP_USER", "Аутентификация пользователя", "ORAPROC=(UACCESS.XP_USER/LOGIN)"},
    {"DP_USERMENU", "Пользовательское меню", "ORAPROC=(USERS.MENU)"},
    {"SP_CHANGEPASSWORD", "Смена пароля", "ORAPROC=(UACCESS.SP_CHANGEPASSWORD)"},
};
}  // namespace

TOrvDescList* GetDescList() {
  if (gRegistry == nullptr) {
    auto* registry = new TOrvDescList(AppComponent());
    registry->AfterConstruction();
    // Published before the lists are added, so a GetDescList reached while they are added answers
    // this registry rather than making another.
    gRegistry = registry;
    orvco::ForceComponentName(registry, QStringLiteral("Lists"));
    if (TRootEnv* env = orvenv::GetRootEnv()) env->Lists = registry;
    TOrvAliasList* aliases = orvdb::GetAliasList();
    // One list per alias, named by the alias, with the alias's display name as caption and the
    // alias itself as alias id.
    for (int i = 0; i < aliases->Count(); ++i) {
      TAliasDesc* alias = aliases->Alias(i);
      TListDesc* d = registry->AddListDesc(alias->GetName());
      if (auto* c = dynamic_cast<TOrvDataListDesc*>(d->Companion()))
        c->SetupList(alias->DisplayName(), QString(), QString(), QString(), QString(), QString(), 0,
                     alias->GetName(), QString(), QString(), QString(), QString(), QString(),
                     QString());
    }
    for (const TBuiltIn& b : kBuiltIns) {
      const QString id = QLatin1String(b.id);
      TListDesc* d = registry->AddListDesc(id);
      if (auto* c = dynamic_cast<TOrvDataListDesc*>(d->Companion()))
        c->SetupList(QString::fromUtf8(b.caption), QString(), QString(), QString(), QString(),
                     QString(), 0, QStringLiteral("ORV"), id, QString::fromUtf8(b.setup), QString(),
                     QString(), QString(), QString());
    }
  } else if (gRegistry->Owner() == nullptr) {
    if (TComponent* owner = AppComponent()) owner->InsertComponent(gRegistry);
  }
  return gRegistry;
}

TOrvDescList* ExistingDescList() { return gRegistry; }

std::unique_ptr<Rowset> CopyRows(const Rowset& source,
                                 const std::vector<std::pair<int, int>>& ranges) {
  // Same columns as the source. An empty ranges list gives a rowset with columns and no rows.
  auto rows = std::make_unique<Rowset>(std::vector<RowsetColumn>(source.Columns()));
  std::vector<RowsetCell> cells(size_t(source.ColumnCount()));
  // Ranges are copied in the order given, each [from, to) in ascending row order.
  for (const auto& [from, to] : ranges) {
    for (int r = from; r < to; ++r) {
      for (int c = 0; c < source.ColumnCount(); ++c) {
        const QByteArrayView cell = source.Cell(r, c);
        cells[size_t(c)] = RowsetCell{cell.data(), cell.size(), source.IsNull(r, c)};
      }
      rows->Append(cells.data());
    }
  }
  return rows;
}

void FreeDescList() {
  // The global is cleared before Free, so the destructor finds nothing to clear there.
  TOrvDescList* r = gRegistry;
  gRegistry = nullptr;
  if (r != nullptr) r->Free();
}

TListDesc* ObjListDesc(TObject* object) {
  if (auto* d = dynamic_cast<TListDesc*>(object)) return d;
  // Anything else that offers IListDescObject yields its object; everything else gives nullptr.
  auto* o = Supports<IListDescObject>(object);
  return o != nullptr ? o->GetObject() : nullptr;
}

QString ListCallText(TListDesc* list, int dbKind) {
  if (list == nullptr) return QString();
  TAliasDesc* alias = list->Alias();
  orvspexec::TCallInput in;
  in.Name = list->TableName();
  in.Params = list->Params;
  in.ExecName = list->ExecName;
  in.DBKind = dbKind;
  // The call kind follows the dialect: exec for MS SQL Server, cursor for Oracle, select for
  // PostgreSQL, unknown otherwise.
  switch (dbKind) {
    case orvcls::dbkMSSQL: in.Kind = spkExec; break;
    case orvcls::dbkOracle: in.Kind = spkCursor; break;
    case orvcls::dbkPostgres: in.Kind = spkSelect; break;
    default: in.Kind = spkUnknown; break;
  }
  // Names are wrapped in the alias's object prefix and suffix only when the list has an alias and
  // the name is non-empty.
  in.Qualify = [alias](const QString& n) {
    return alias != nullptr && !n.isEmpty() ? alias->ObjectPrefix() + n + alias->ObjectSuffix() : n;
  };
  in.HasListDesc = true;
  in.FirstTempTable = list->TempTableName(0);
  // A builder that gives no text answers "".
  return orvspexec::BuildCallText(in).value_or(QString());
}

}  // namespace orvdblists

ORV_DESCRIBE(TOrvDescList) {
  // LinksUpdated is exposed read-only, through a getter only.
  c.Prop("LinksUpdated", [](const TOrvDescList* r) { return r->LinksUpdated; });
  c.Prop("Lists", &TOrvDescList::Lists);
  c.Implements<IrLists>();
  c.Implements<IDescListRef>();
}
