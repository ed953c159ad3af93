/*
 * Keeps the links between list descriptions. Each linked field makes its own link at construction
 * and gets a fresh one whenever its collection frees it. Setting a link's list id moves it into
 * the TLinkList of its target list and stamps a join order. TLinkList holds those links and
 * creates the list's lookup dataset on first request. KeyFields walks back through prior links,
 * tracking visited links. Each linked field is also a Variant script property on its list's class,
 * read and written through the field of the same name on the dataset or field passed in.
 */
#include "db/list_links.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/routines_fields.h"
#include "platform/data/dataset.h"
#include "platform/data/fields.h"

#include <algorithm>

namespace {
// "*" matches every chain; otherwise a case-insensitive prefix test, so "ab" matches the chain
// "ABC;X".
bool ChainMatches(const QString& chain, const QString& prefix) {
  return prefix == QLatin1String("*") || chain.startsWith(prefix, Qt::CaseInsensitive);
}

// Skips an empty side: ("", "ID") gives "ID"; ("A;B", "ID") gives "A;B;ID".
QString JoinKeys(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QLatin1Char(';') + b;
}
}  // namespace

// ---- TLinkList ---------------------------------------------------------------------------

TLinkList::TLinkList(TLinkedListDesc* owner)
    : TCoCollection(TLinkDesc::StaticClass(), owner), owner_(owner) {}

TLinkList::~TLinkList() {
  if (lookupDataSet_ != nullptr) {
    // The pointer is cleared before Close and Free, so a remove notification sent while freeing
    // finds nothing to clear.
    TDataSet* ds = lookupDataSet_;
    lookupDataSet_ = nullptr;
    ds->Close();
    ds->Free();
  }
}

qint64& TLinkList::JoinClock() {
  // Process-wide, shared by every link list.
  static qint64 clock = 0;
  return clock;
}

qint64& TLinkList::DeferredJoin() {
  static qint64 deferred = 0;
  return deferred;
}

void TLinkList::SortByJoinOrder() {
  std::vector<TLinkDesc*> links;
  for (int i = 0; i < Count(); ++i) links.push_back(GetItem(i));
  // Already in order: no items are moved.
  if (std::is_sorted(links.begin(), links.end(),
                     [](TLinkDesc* a, TLinkDesc* b) { return a->JoinOrder() < b->JoinOrder(); }))
    return;
  // Stable, so links sharing a number, such as those stamped with one deferred value, keep their
  // current relative order.
  std::stable_sort(links.begin(), links.end(),
                   [](TLinkDesc* a, TLinkDesc* b) { return a->JoinOrder() < b->JoinOrder(); });
  // Placing items at 0, 1, 2 in turn leaves the positions below each index already final, so each
  // move lands the item where it belongs.
  for (int i = 0; i < int(links.size()); ++i) links[size_t(i)]->SetIndex(i);
}

TLinkDesc* TLinkList::GetItem(int index) const {
  return index >= 0 && index < Count() ? static_cast<TLinkDesc*>(Items(index)) : nullptr;
}

TDataSet* TLinkList::LookupDataSet() {
  if (lookupDataSet_ != nullptr) return lookupDataSet_;
  TRootEnv* env = orvenv::GetRootEnv();
  if (env == nullptr || env->DataSets == nullptr || owner_ == nullptr) return nullptr;
  // Owned by the list's component; FreeNotification lets Notification clear the cached pointer if
  // the dataset is freed elsewhere.
  lookupDataSet_ = env->DataSets->CreateDataSet(5, owner_->GetComponent());
  if (lookupDataSet_ != nullptr) lookupDataSet_->FreeNotification(GetComponent());
  return lookupDataSet_;
}

void TLinkList::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == lookupDataSet_) lookupDataSet_ = nullptr;
}

TLinkedPropDesc* TLinkList::SourcePropByChain(const QString& prefix, int index) const {
  for (int i = 0; i < Count(); ++i) {
    TLinkDesc* link = GetItem(i);
    if (!ChainMatches(link->LinkIDChain(), prefix)) continue;
    // Only matching links are counted: index 1 returns the source field of the second match.
    if (index-- == 0) return link->SourcePropDesc();
  }
  return nullptr;
}

// ---- TLinkDesc ---------------------------------------------------------------------------

TLinkDesc::TLinkDesc(TLinkedPropDesc* source) : TCoCollectionItem(nullptr), source_(source) {}

TLinkDesc::~TLinkDesc() {
  // A field always has a link: when its collection frees it, the field gets a new one.
  if (source_ != nullptr && source_->link_ == this) {
    source_->link_ = nullptr;
    // destroying_ tells a field that is going away apart from a collection freeing only the link;
    // a replacement gets the same ROOTID lookup key as the constructor gives.
    if (!source_->destroying_) {
      auto* fresh = new TLinkDesc(source_);
      fresh->AfterConstruction();
      fresh->SetLookupKeyFields(QStringLiteral("ROOTID"));
      source_->link_ = fresh;
    }
  }
}

void TLinkDesc::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TLinkDesc*>(source);
  if (other == nullptr) {
    TCoCollectionItem::Assign(source);
    return;
  }
  // Through the setters, so this link moves into the other's target collection and the key texts
  // are split again.
  SetListID(other->ListIDChain());
  linkID_ = other->linkID_;
  linkIDChain_ = other->linkIDChain_;
  SetLookupKeyFields(other->lookupKeyFields_);
  nextFieldName_ = other->nextFieldName_;
  // An empty name is derived from this link's own source field, not the other's.
  SetListIDFieldName(other->listIDFieldName_);
}

void TLinkDesc::Setup(const QString& listID, const QString& lookupKeyFields,
                      const QString& keyFields, const QString& listIDFieldName,
                      const QString& nextFieldName, const QString& linkID) {
  SetListID(listID);
  // Key and field names are taken only when the list id found a target list; the link id is always
  // stored.
  if (ListDesc() != nullptr) {
    SetLookupKeyFields(lookupKeyFields);
    SetKeyFields(keyFields);
    if (lookupKeyField_.isEmpty()) SetLookupKeyFields(QStringLiteral("ROOTID"));
    SetListIDFieldName(listIDFieldName);
    nextFieldName_ = nextFieldName;
  }
  linkID_ = linkID;
}

void TLinkDesc::SetNextPropDesc(TLinkedPropDesc* next) {
  // A next field that is already this link's prior is not given this source as its prior, so the
  // two fields do not become each other's prior.
  if (next != nullptr && next != prior_ && next->link_ != nullptr) {
    next->link_->prior_ = source_;
    next->link_->priorFieldName_ = SourceFieldName();
  }
  next_ = next;
}

QString TLinkDesc::KeyFields() const {
  std::vector<const TLinkDesc*> visited;
  return KeyFieldsVisiting(visited);
}

QString TLinkDesc::KeyFieldsVisiting(std::vector<const TLinkDesc*>& visited) const {
  visited.push_back(this);
  QString keys = keyFields_;
  // The visited set ends a cycle. With C empty, prior B holding "X": B gives "X;B", C gives
  // "X;B;C".
  if (keys.isEmpty() && prior_ != nullptr && prior_->link_ != nullptr &&
      std::find(visited.begin(), visited.end(), prior_->link_) == visited.end())
    keys = prior_->link_->KeyFieldsVisiting(visited);
  return JoinKeys(keys, SourceFieldName());
}

namespace {
// Stores the upper-cased text; the list and its last element come from the text as given.
void SplitKeys(const QString& value, QString& text, QStringList& list, QString& last,
               QString& joined) {
  // "a;b" gives text "A;B", list [a, b], last "b" and joined "a;b".
  text = value.toUpper();
  list = value.isEmpty() ? QStringList() : value.split(QLatin1Char(';'));
  if (value.isEmpty()) {
    last.clear();
    return;
  }
  last = list.last();
  joined = list.join(QLatin1Char(';'));
}
}  // namespace

void TLinkDesc::SetKeyFields(const QString& value) {
  SplitKeys(value, keyFields_, keyList_, keyField_, keyParam_);
}

void TLinkDesc::SetLookupKeyFields(const QString& value) {
  SplitKeys(value, lookupKeyFields_, listFields_, lookupKeyField_, lookupKeyParam_);
}

QString TLinkDesc::ListID() const {
  TLinkedListDesc* list = ListDesc();
  return list != nullptr ? list->GetName() : QString();
}

void TLinkDesc::SetListID(const QString& text) {
  listIDChain_ = text;
  if (text.isEmpty()) {
    // An empty text takes the link out of every collection.
    SetCollection(nullptr);
    return;
  }
  // The first element names the target: "ORDERS;LINES" looks up "ORDERS".
  const QString first = text.section(QLatin1Char(';'), 0, 0);
  TDBDescList* lists = TDBDescList::Default();
  auto* target =
      lists != nullptr ? dynamic_cast<TLinkedListDesc*>(lists->FindOrAdd(first)) : nullptr;
  // A join order is stamped only when the link moves into a different collection; a deferred
  // number is used without advancing the clock.
  if (target != nullptr && Collection() != target->LinksAsTheyStand()) {
    SetCollection(target->LinksAsTheyStand());
    const qint64 deferred = TLinkList::DeferredJoin();
    joinOrder_ = deferred != 0 ? deferred : ++TLinkList::JoinClock();
  }
}

void TLinkDesc::SetListIDFieldName(const QString& value) {
  if (value.isEmpty()) {
    const QString source = SourceFieldName();
    // The first "ID" must end the name: "CLIENTID" gives "CLIENTLISTID", "CLIENT" gives
    // "CLIENTLISTID" too, and "IDXID" gives "IDXIDLISTID" because its first "ID" is at 0.
    if (source.size() >= 2 && source.indexOf(QLatin1String("ID")) == source.size() - 2)
      listIDFieldName_ = source.left(source.size() - 2) + QStringLiteral("LISTID");
    else
      listIDFieldName_ = source + QStringLiteral("LISTID");
    return;
  }
  const qsizetype dot = value.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    listIDFieldName_ = value;
    return;
  }
  displayFieldNames_ = value.mid(dot + 1);
  // "F.NAME" gives the list-id field "F" and the display fields "NAM".
  displayFieldNames_.chop(1);
  listIDFieldName_ = value.left(dot);
}

QString TLinkDesc::SourceFieldName() const {
  return source_ != nullptr ? source_->GetName() : QString();
}

TLinkedListDesc* TLinkDesc::SourceListDesc() const {
  return source_ != nullptr ? source_->ListDesc() : nullptr;
}

TLinkedListDesc* TLinkDesc::ListDesc() const {
  auto* links = dynamic_cast<TLinkList*>(Collection());
  return links != nullptr ? links->ListDesc() : nullptr;
}

TDataSet* TLinkDesc::LookupDataSet() const {
  auto* links = dynamic_cast<TLinkList*>(Collection());
  return links != nullptr ? links->LookupDataSet() : nullptr;
}

QString TLinkDesc::GetDisplayFieldNames() {
  // The link's own display fields come before those of the collection it lives in.
  if (!displayFieldNames_.isEmpty()) return displayFieldNames_;
  auto* links = dynamic_cast<TLinkList*>(Collection());
  return links != nullptr ? links->DisplayFieldNames : QString();
}

QString TLinkDesc::GetDisplayName() const {
  const QString source = SourceFieldName();
  return linkID_ + QLatin1Char(':') + linkIDChain_ + QStringLiteral(". ") + source +
         QStringLiteral(" -> ") + source;
}

// ---- TLinkedListDesc ---------------------------------------------------------------------

TLinkedListDesc::TLinkedListDesc(TCollection* collection) : TDBListDesc(collection) {}

void TLinkedListDesc::AfterConstruction() {
  links_ = new TLinkList(this);
  TDBListDesc::AfterConstruction();
}

TLinkedListDesc::~TLinkedListDesc() {
  // The cache and the links collection belong to this description.
  delete lookupCache_;
  if (links_ != nullptr) links_->Free();
}

TLinkedPropDescList* TLinkedListDesc::LinkedProps() const {
  return dynamic_cast<TLinkedPropDescList*>(Props());
}

void TLinkedListDesc::ReadyPendingLinks() {
  // Cleared before MakeLinks, so a Links call made from within MakeLinks does not start this
  // again.
  linksPending_ = false;
  MakeLinks();
}

void TLinkedListDesc::BindCls(const QString& parentClassName, const QString& className) {
  // An empty class name binds nothing; an unknown parent is first registered as a type without a
  // parent.
  if (className.isEmpty()) return;
  ICls* parent = orvcls::FindCls(parentClassName);
  if (parent == nullptr) parent = orvcls::RegisterTypeName(nullptr, parentClassName);
  cls_ = orvcls::RegisterTypeName(parent, className);
}

TLinkedPropDesc* TLinkedListDesc::FindLinkedProp(const QString& prefix) const {
  TLinkedPropDescList* props = LinkedProps();
  // props is null when Props is not a linked field list.
  for (int i = 0; props != nullptr && i < props->Count(); ++i) {
    TLinkedPropDesc* p = props->GetItem(i);
    TLinkDesc* link = p != nullptr ? p->Link() : nullptr;
    if (link != nullptr && link->ListDesc() != nullptr && ChainMatches(link->LinkIDChain(), prefix))
      return p;
  }
  return nullptr;
}

TOrvLookupList* TLinkedListDesc::LookupCache(const QString& keyFields) {
  // keyFields counts only on the first call; later calls return the same cache whatever keys they
  // pass.
  if (lookupCache_ == nullptr) lookupCache_ = new TOrvLookupList(keyFields);
  return lookupCache_;
}

TFieldDescList* TLinkedListDesc::CreateProps() {
  return new TLinkedPropDescList(TLinkedPropDesc::StaticClass(), this);
}

// ---- TLinkedPropDesc ---------------------------------------------------------------------

TLinkedPropDesc::TLinkedPropDesc(TCollection* collection) : TDBPropDesc(collection) {
  // Each field starts with a link outside any collection, with ROOTID as its lookup key.
  link_ = new TLinkDesc(this);
  link_->AfterConstruction();
  link_->SetLookupKeyFields(QStringLiteral("ROOTID"));
}

void TLinkedPropDesc::BeforeDestruction() {
  // Also marks the field before the link is freed, so the link's destructor makes no replacement.
  destroying_ = true;
  // Links of the list's other fields forget this one as their next or prior field.
  if (auto* props = dynamic_cast<TLinkedPropDescList*>(Collection())) {
    for (int i = 0; i < props->Count(); ++i) {
      TLinkedPropDesc* p = props->GetItem(i);
      if (p == nullptr || p == this || p->link_ == nullptr) continue;
      if (p->link_->next_ == this) p->link_->next_ = nullptr;
      if (p->link_->prior_ == this) p->link_->prior_ = nullptr;
    }
  }
  TDBPropDesc::BeforeDestruction();
}

TLinkedPropDesc::~TLinkedPropDesc() {
  destroying_ = true;
  if (link_ != nullptr) {
    TLinkDesc* link = link_;
    // Cleared before Free, so the link's destructor no longer sees itself as this field's link.
    link_ = nullptr;
    link->Free();
  }
}

TLinkedListDesc* TLinkedPropDesc::ListDesc() const {
  auto* props = dynamic_cast<TFieldDescList*>(Collection());
  return props != nullptr ? dynamic_cast<TLinkedListDesc*>(props->OwnerDesc()) : nullptr;
}

void TLinkedPropDesc::Rename(const QString& newName) {
  const QString oldName = GetName();
  // The name is set first because RegisterProperty captures GetName() in its accessors; a slot
  // already filled keeps its earlier registration.
  TDBPropDesc::SetName(newName);
  if (TComponent* companion = Companion()) orvco::ForceComponentName(companion, newName);
  RegisterProperty(newName, nameProperty_);
  // PropertyName follows the rename only while it equalled the old name; a distinct alias stays.
  if (!oldName.isEmpty() && propertyName_ == oldName) SetPropertyName(newName);
  if (link_ != nullptr && !oldName.isEmpty() && link_->linkID_ == oldName) link_->linkID_ = newName;
}

void TLinkedPropDesc::SetParentFieldName(const QString& value) {
  int level = 1;
  qsizetype i = 0;
  // "..PARENT" gives level 3 and name "PARENT"; no leading dot gives level 1.
  while (i < value.size() && value[i] == QLatin1Char('.')) {
    ++level;
    ++i;
  }
  parentFieldLevel_ = level;
  parentFieldName_ = value.mid(i).toUpper();
}

void TLinkedPropDesc::SetPropertyName(const QString& value) {
  propertyName_ = value;
  if (value == GetName())
    aliasProperty_ = nullptr;  // the registry keeps what it registered
  else
    RegisterProperty(value, aliasProperty_);
}

void TLinkedPropDesc::RegisterProperty(const QString& name, ICompItem*& slot) {
  TLinkedListDesc* list = ListDesc();
  ICls* cls = list != nullptr ? list->Cls() : nullptr;
  // Nothing is registered without a class, with a filled slot, for an empty name, or when the
  // class already owns that name.
  if (cls == nullptr || slot != nullptr || name.isEmpty() || cls->HasOwnItem(name)) return;
  const QString fieldName = GetName();
  // The accessors capture the field name by value, so the property reaches that field on whatever
  // object the script passes.
  slot = cls->AddNotifyProp(
      name + QStringLiteral(":Variant"),
      [fieldName](TObject* slf) { return orvlinkdesc::ReadFieldProperty(slf, fieldName); },
      [fieldName](TObject* slf, const Variant& v) {
        orvlinkdesc::WriteFieldProperty(slf, fieldName, v);
      });
}

// ---- Script properties -------------------------------------------------------------------

namespace orvlinkdesc {

namespace {
TField* FieldOf(TObject* object, const QString& fieldName) {
  TDataSet* ds = dynamic_cast<TDataSet*>(object);
  // A field object leads to its dataset; anything else finds no field.
  if (ds == nullptr)
    if (auto* f = dynamic_cast<TField*>(object)) ds = f->DataSet();
  return ds != nullptr ? ds->FindField(fieldName) : nullptr;
}
}  // namespace

Variant ReadFieldProperty(TObject* object, const QString& fieldName) {
  TField* f = FieldOf(object, fieldName);
  // A missing field reads as Null; otherwise the first matching field type decides the Variant's
  // type, date-times as Variant dates.
  if (f == nullptr) return Variant::Null();
  if (dynamic_cast<TStringField*>(f) != nullptr) return Variant(f->AsString());
  if (dynamic_cast<TLargeintField*>(f) != nullptr) return Variant(f->AsLargeInt());
  if (dynamic_cast<TIntegerField*>(f) != nullptr) return Variant(f->AsInteger());
  if (dynamic_cast<TBCDField*>(f) != nullptr) return Variant(f->AsCurrency());
  if (dynamic_cast<TFloatField*>(f) != nullptr) return Variant(f->AsFloat());
  if (dynamic_cast<TBooleanField*>(f) != nullptr) return Variant(f->AsBoolean());
  if (dynamic_cast<TDateTimeField*>(f) != nullptr) return Variant::FromDate(f->AsDateTime());
  return f->Value();
}

void WriteFieldProperty(TObject* object, const QString& fieldName, const Variant& value) {
  TField* f = FieldOf(object, fieldName);
  if (f == nullptr) return;
  // Numeric fields are written as the value converted to double; other fields take the Variant
  // itself.
  if (dynamic_cast<TNumericField*>(f) != nullptr)
    orvlib::SetFieldFloat(f, value.ToDouble());
  else
    f->SetValue(value);
}

}  // namespace orvlinkdesc

// ---- Reflection --------------------------------------------------------------------------

ORV_DESCRIBE(TLinkList) {
  // Reading this property creates the lookup dataset when it does not exist yet.
  c.Prop("LookupDataSet",
         [](const TLinkList* l) { return const_cast<TLinkList*>(l)->LookupDataSet(); });
  c.Prop("DisplayFieldNames", [](const TLinkList* l) { return l->DisplayFieldNames; });
}

ORV_DESCRIBE(TLinkDesc) {
  c.Prop("KeyParam", &TLinkDesc::KeyParam);
  c.Prop("KeyField", &TLinkDesc::KeyField);
  c.Prop("KeyFields", &TLinkDesc::KeyFields, &TLinkDesc::SetKeyFields);
  // Stored only without a source field or when it differs from the source's PropertyName.
  c.Prop("LinkID", &TLinkDesc::LinkID, &TLinkDesc::SetLinkID).StoredWhen([](const TObject* o) {
    auto* l = static_cast<const TLinkDesc*>(o);
    return l->SourcePropDesc() == nullptr || l->LinkID() != l->SourcePropDesc()->PropertyName();
  });
  c.Prop("LinkIDChain", &TLinkDesc::LinkIDChain, &TLinkDesc::SetLinkIDChain);
  // An alias of ListID that is never stored, so loading sets the target once.
  c.Prop("LinkListID", &TLinkDesc::ListID, &TLinkDesc::SetListID).Stored(false);
  c.Prop("ListDesc", &TLinkDesc::ListDesc);
  c.Prop("LookupKeyFields", &TLinkDesc::LookupKeyFields, &TLinkDesc::SetLookupKeyFields)
      .StoredWhen([](const TObject* o) {
        // ROOTID, the default each field starts with, is not stored.
        return static_cast<const TLinkDesc*>(o)->LookupKeyFields() != QLatin1String("ROOTID");
      });
  // Shown as the list's elements, one per line.
  c.Prop("ListFields", [](const TLinkDesc* l) { return l->ListFields().join(QLatin1Char('\n')); });
  c.Prop("ListID", &TLinkDesc::ListID, &TLinkDesc::SetListID);
  c.Prop("ListIDChain", &TLinkDesc::ListIDChain);
  c.Prop("ListIDFieldName", &TLinkDesc::ListIDFieldName, &TLinkDesc::SetListIDFieldName);
  c.Prop("LookupDataSet", &TLinkDesc::LookupDataSet);
  c.Prop("LookupKeyParam", &TLinkDesc::LookupKeyParam);
  c.Prop("LookupKeyField", &TLinkDesc::LookupKeyField);
  c.Prop("NextFieldName", &TLinkDesc::NextFieldName, &TLinkDesc::SetNextFieldName);
  c.Prop("NextPropDesc", &TLinkDesc::NextPropDesc);
  c.Prop("PriorFieldName", &TLinkDesc::PriorFieldName);
  c.Prop("PriorPropDesc", &TLinkDesc::PriorPropDesc);
  c.Prop("SourceFieldName", &TLinkDesc::SourceFieldName);
  c.Prop("SourceListDesc", &TLinkDesc::SourceListDesc);
  c.Prop("SourcePropDesc", &TLinkDesc::SourcePropDesc);
  c.Prop("DisplayFieldNames", &TLinkDesc::DisplayFieldNames);
  c.Implements<ILinkInfo>();
}

ORV_DESCRIBE(TLinkedListDesc) {
  c.Prop("ClsName", [](const TLinkedListDesc* d) { return d->ClsName; });
  c.Prop("ClsParentName", [](const TLinkedListDesc* d) { return d->ClsParentName; });
  c.Prop("Links", &TLinkedListDesc::Links);
  c.Prop("Props", &TLinkedListDesc::LinkedProps);
}

ORV_DESCRIBE(TLinkedPropDesc) {
  c.Prop("ParentFieldLevel", &TLinkedPropDesc::ParentFieldLevel).Default(1);
  c.Prop("ParentFieldName", &TLinkedPropDesc::ParentFieldName,
         &TLinkedPropDesc::SetParentFieldName);
  // Stored only when it differs from the field's own name.
  c.Prop("PropertyName", &TLinkedPropDesc::PropertyName, &TLinkedPropDesc::SetPropertyName)
      .StoredWhen([](const TObject* o) {
        auto* p = static_cast<const TLinkedPropDesc*>(o);
        return p->PropertyName() != p->TFieldDesc::GetName();
      });
  c.Prop("SelfFieldName", &TLinkedPropDesc::SelfFieldName);
}

ORV_DESCRIBE(TLinkedDescList) {}
ORV_DESCRIBE(TLinkedPropDescList) {}
