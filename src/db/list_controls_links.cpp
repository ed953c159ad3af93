// TDBListControl: the list of the current row through "-LISTID-" fields and links, and the
// default values of new records.
#include "core/root_environment.h"
#include "core/routines.h"
#include "core/routines_fields.h"
#include "db/counters.h"
#include "db/metadata_registry.h"
#include "db/default_keywords.h"
#include "db/list_controls.h"
#include "db/value_store.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"

#include <set>

namespace {

// RootListLink looks up a root link only when LinkID equals this exact text.
const QString kSourceLinkID = QStringLiteral("Источник");

// Empty parts are dropped: ("A","") gives "A" and ("A","B") gives "A;B".
QString JoinList(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QLatin1Char(';') + b;
}

TDataSet* MasterOf(TDataSet* dataSet) {
  TDataSource* source = orvdbintf::GetMasterDataSource(dataSet);
  return source != nullptr ? source->DataSet() : nullptr;
}

// Level 1 (or less) is the master's field; each further level goes one master up.
TField* MasterFieldAtLevel(TDataSet* dataSet, const QString& name, int level) {
  TDataSet* ds = dataSet;
  // Levels 0 and 1 both take a single step up to the master; level 3 takes three steps. A missing
  // master at any step gives null.
  for (int i = 0; i < std::max(level, 1); ++i) {
    ds = MasterOf(ds);
    if (ds == nullptr) return nullptr;
  }
  return ds->FindField(name);
}

// Null when the list is null or has no linked property for the chain.
TLinkDesc* LinkByChain(TListDesc* list, const QString& chain) {
  TLinkedPropDesc* prop = list != nullptr ? list->FindLinkedProp(chain) : nullptr;
  return prop != nullptr ? prop->Link() : nullptr;
}

// The field as a target of the default keywords.
class TFieldTarget : public orvdefaults::TDefaultTarget {
 public:
  explicit TFieldTarget(TField* field) : field_(field) {}
  TFieldType DataType() const override { return field_->DataType(); }
  void SetValue(const Variant& value) override { orvlib::SetFieldVariant(field_, value); }
  void ClearValue() override {
    // A null or unmodifiable field is left alone; otherwise the dataset is put into edit mode
    // before the clear.
    if (field_->IsNull() || !field_->CanModify()) return;
    orvlib::EditIfBrowsing(field_->DataSet());
    field_->Clear();
  }
  bool AssignCounter(TOrvCounter* counter, int counterId) override {
    // A counter fills only an empty field; a field that already has a value returns false and
    // keeps it.
    if (!field_->IsNull()) return false;
    orvlib::EditIfBrowsing(field_->DataSet());
    return counter->AssignToField(counterId, field_);
  }

 private:
  TField* field_;
};

bool IsDateField(TField* field) {
  return field->DataType() == ftDate || field->DataType() == ftDateTime;
}

}  // namespace

TOrvLinkBase TDBListControl::LinkBase() {
  // The handler runs on every read, so it can change linkBase_ just before the value is returned.
  if (OnGetLinkBase.Assigned()) OnGetLinkBase(this);
  return linkBase_;
}

void TDBListControl::SetLinkID(const QString& id) {
  const QString t = id.trimmed();
  // Compared after trimming, so " X " against a stored "X" raises no event.
  if (t == linkID_) return;
  linkID_ = t;
  orvdbintf::DataSetEvent(DataSet(), dePropertyChange, qintptr(static_cast<TObject*>(this)));
}

void TDBListControl::SetLinkIDTail(const QString& tail) {
  const QString t = tail.trimmed();
  if (t == linkIDTail_) return;
  linkIDTail_ = t;
  orvdbintf::DataSetEvent(DataSet(), dePropertyChange, qintptr(static_cast<TObject*>(this)));
}

void TDBListControl::Assign(TPersistent* source) {
  // Any list control source copies only AssignTitles and stops there; other sources go to the base
  // class.
  if (auto* other = dynamic_cast<TClsListControl*>(source)) {
    AssignTitles = other->AssignTitles;
    return;
  }
  TClsListControl::Assign(source);
}

void TDBListControl::DataSetEvent(TDataEvent event, qintptr info) {
  TClsListControl::DataSetEvent(event, info);
  if (event != deRecordChange && event != deDataSetChange && event != deDataSetScroll) return;
  // Under a scroll event, info carries the scroll distance.
  if (event == deDataSetScroll) ScrolledBy(int(info));
  SwitchListForRow();
}

// ---- links

TListDesc* TDBListControl::SourceList() {
  TDataSet* ds = DataSet();
  // lbLinkID reads the list id from the current row; lbLink takes the master's description; every
  // other base clears the cache and returns null.
  switch (LinkBase()) {
    case lbLinkID: {
      TListDesc* list = ListDesc();
      TLinkDesc* link = nullptr;
      if (ds != nullptr && ds->Active() && !ds->IsEmpty() && list != nullptr)
        link = LinkByChain(list, linkID_);
      TField* field = link != nullptr ? ds->FindField(link->ListIDFieldName()) : nullptr;
      if (field == nullptr) {
        sourceList_ = nullptr;
      } else {
        const QString text = field->AsString().trimmed();
        // The cached list is reused while its name matches the row's text in any case; otherwise
        // the registry is searched again.
        if (sourceList_ == nullptr || sourceList_->GetName().compare(text, Qt::CaseInsensitive))
          sourceList_ = Registry()->FindListDesc(text);
      }
      return sourceList_;
    }
    case lbLink: {
      IListFields* master = Supports<IListFields>(MasterOf(ds));
      sourceList_ = master != nullptr ? master->GetListDesc() : nullptr;
      return sourceList_;
    }
    default: sourceList_ = nullptr; return nullptr;
  }
}

// "Источник": the ROOTID link of the registry list named by the row's ROOTLISTID.
TLinkDesc* TDBListControl::RootListLink() {
  TDataSet* ds = DataSet();
  // Only for the source link id on an open, non-empty dataset that has no master and has a
  // description bound.
  if (linkID_ != kSourceLinkID || ds == nullptr || MasterOf(ds) != nullptr || !ds->Active() ||
      ds->IsEmpty() || ListDesc() == nullptr)
    return nullptr;
  const QString name = QStringLiteral("ROOTLISTID");
  TField* field = ds->FindField(name);
  // A missing ROOTLISTID field raises a database error rather than returning null.
  if (field == nullptr)
    throw EDatabaseError(QStringLiteral("Поле/свойство '%1' не найдено").arg(name));
  const QString text = field->AsString();
  TDescList* lists = Registry()->Lists();
  for (int i = 0; i < lists->Count(); ++i) {
    TListDesc* list = lists->GetItem(i);
    TPropDesc* root = list != nullptr ? list->Props()->FindDesc(QStringLiteral("ROOTID")) : nullptr;
    TLinkDesc* link = root != nullptr ? root->Link() : nullptr;
    if (link != nullptr && link->ListID().compare(text, Qt::CaseInsensitive) == 0) return link;
  }
  return nullptr;
}

TLinkDesc* TDBListControl::FindLink(const QString& tail) {
  // The root link, when one is found, takes precedence over the LinkID chain.
  if (TLinkDesc* link = RootListLink()) return link;
  TListDesc* source = SourceList();
  return source != nullptr ? LinkByChain(source, JoinList(linkID_, tail)) : nullptr;
}

bool TDBListControl::FindLinkDesc(QString& name) {
  const TOrvLinkBase base = LinkBase();
  if (base != lbLinkID && base != lbLink) return false;
  TLinkDesc* link = FindLink(linkIDTail_);
  // A tail that finds nothing is dropped and the search is retried without it. The tail is cleared
  // even when the retry also fails.
  if (link == nullptr && !linkIDTail_.isEmpty()) {
    link = FindLink(QString());
    linkIDTail_.clear();
  }
  if (link == nullptr) return false;
  name = link->ListID();
  return true;
}

bool TDBListControl::Acceptable(TLinkDesc* link) {
  if (link == nullptr) return false;
  // Under lbLink, only a link that points to the master's own description is accepted; under other
  // bases any non-null link passes.
  if (LinkBase() != lbLink) return true;
  IListFields* master = Supports<IListFields>(MasterOf(DataSet()));
  TListDesc* masterList = master != nullptr ? master->GetListDesc() : nullptr;
  return link->ListDesc() == masterList;
}

void TDBListControl::SwitchListForRow() {
  TDataSet* ds = DataSet();
  // Skipped while properties are applied or a field changes, and on re-entry while resolving. The
  // Leave object releases lsResolving on every return.
  if (ds == nullptr || !ds->Active() || ds->IsEmpty() || TestState(lsApplyingProps) ||
      TestState(lsFieldChange) || !EnterState(lsResolving))
    return;
  struct Leave {
    TDBListControl* c;
    ~Leave() { c->LeaveState(lsResolving); }
  } leave{this};

  TListDesc* candidate = ListDesc();
  QString tail;
  TField* subList = GetSubListField();
  const QString text = subList != nullptr ? subList->AsString().trimmed() : QString();
  if (!text.isEmpty()) {
    // The row already names the bound list (in any case), so nothing changes.
    if (text.compare(ListID(), Qt::CaseInsensitive) == 0) return;
    TListDesc* list = Registry()->FindListDesc(text);
    if (list == nullptr) return;
    candidate = list;
    if (!linkID_.isEmpty()) {
      TLinkDesc* link = LinkByChain(list, linkID_);
      // Falls back to the list's link for an empty chain.
      if (link == nullptr) link = LinkByChain(list, QString());
      if (!Acceptable(link)) {
        // A rejected link keeps the current description, so the check at the end returns without
        // switching.
        candidate = ListDesc();
      } else if (TLinkedPropDesc* next = link->NextPropDesc()) {
        tail = next->Link() != nullptr ? next->Link()->LinkID() : QString();
      }
    }
  } else {
    TListDesc* source = SourceList();
    if (source == nullptr) return;
    // The row's fields along the chain name the link; a cycle in the chain ends the walk.
    TLinkDesc* link = LinkByChain(source, linkID_);
    // Values along the chain are joined into the tail; e.g. fields holding A then B give tail
    // "A;B" and the lookup chain "LinkID;A;B".
    std::set<const TLinkedPropDesc*> visited;
    for (TLinkedPropDesc* next = link != nullptr ? link->NextPropDesc() : nullptr;
         next != nullptr && visited.insert(next).second;
         next = next->Link() != nullptr ? next->Link()->NextPropDesc() : nullptr) {
      TField* field = ds->FindField(next->GetName());
      tail = JoinList(tail, field != nullptr ? field->AsString() : QString());
    }
    TLinkDesc* found = LinkByChain(source, JoinList(linkID_, tail));
    if (!Acceptable(found)) return;
    candidate = dynamic_cast<TListDesc*>(found->ListDesc());
  }
  if (candidate == nullptr || candidate == ListDesc()) return;
  SetDesc(candidate);
  linkIDTail_ = tail;
  // The new description is sent as the property-change info. It now equals Desc(), so
  // TClsListControl::DataSetEvent applies its field properties.
  orvdbintf::DataSetEvent(ds, dePropertyChange, qintptr(static_cast<TObject*>(candidate)));
}

// ---- defaults

void TDBListControl::SetDefaultValues(const QString& fieldNames) {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  // With "*", the sub-list field is set to the list id and only null fields receive defaults.
  // Otherwise, listed fields are overwritten even when they hold a value.
  const bool all = fieldNames == QLatin1String("*");
  if (all)
    if (TField* subList = GetSubListField()) orvlib::SetFieldString(subList, ListID());
  TListDesc* list = ListDesc();
  if (list == nullptr) return;
  TPropDescList* props = list->Props();
  for (int i = 0; i < props->Count(); ++i) {
    TPropDesc* d = props->GetItem(i);
    TField* field = d != nullptr ? ds->FindField(d->GetName()) : nullptr;
    if (field == nullptr) continue;
    if (all ? field->IsNull() : orvlib::NameInList(field->FieldName(), fieldNames))
      SetFieldDefault(field, d);
  }
}

void TDBListControl::SetFieldDefault(TField* field, TPropDesc* d) {
  TDataSet* ds = DataSet();
  // A parent field found at its master level wins; if none is found, the steps below run.
  if (!d->ParentFieldName().isEmpty()) {
    if (TField* parent = MasterFieldAtLevel(ds, d->ParentFieldName(), d->ParentFieldLevel())) {
      orvlib::SetFieldVariant(field, parent->Value());
      return;
    }
  }
  const QString& param = d->ParamName();
  if (param.startsWith(QLatin1Char('@'))) {
    // A values dataset of a script root among the owners is searched first.
    TDataSet* values = nullptr;
    for (TComponent* o = ds != nullptr ? ds->Owner() : nullptr; o != nullptr && values == nullptr;
         o = o->Owner())
      if (auto* root = Supports<IrRoot>(o)) values = root->ValuesDataSet();
    // E.g. a parameter named @RATE looks up RATE, with the description's default as the fallback;
    // values may be null when no root is found.
    orvlib::SetFieldString(field, orvvalues::GetValueText(values, param.mid(1), d->DefaultValue));
  } else if (!param.isEmpty()) {
    ApplyDefaultKeyword(field, param);
    // A literal default is written after the keyword, so it overrides the keyword's value.
    if (!d->DefaultValue.isEmpty()) orvlib::SetFieldString(field, d->DefaultValue);
  } else if (d->DefaultValue.isEmpty() || field->ReadOnly()) {
    const QString name = d->GetName().toUpper();
    if (name == QLatin1String("DATE") || name == QLatin1String("ADATE"))
      orvlib::SetFieldDateTime(field, orvlib::OrvDefaultDate());
    else if (name == QLatin1String("PRICEMUL") || name == QLatin1String("PRICEDIV"))
      orvlib::SetFieldVariant(field, Variant(1));
  } else {
    orvlib::SetFieldString(field, d->DefaultValue);
  }
}

void TDBListControl::ApplyDefaultKeyword(TField* field, const QString& keyword) {
  using orvdefaults::TKeywordKind;
  const orvdefaults::TKeyword k = orvdefaults::ParseKeyword(keyword, true);
  TFieldTarget target(field);
  // Kinds handled generically stop here; only the two kinds below are handled locally.
  if (orvdefaults::ApplyKeyword(k, target)) return;
  TDataSet* ds = DataSet();
  if (k.Kind == TKeywordKind::ParentDate) {
    if (!IsDateField(field)) return;
    TDateTime date = orvlib::OrvDefaultDate();
    if (TDataSet* master = MasterOf(ds)) {
      // The first of these fields that the master has decides the date: its value if non-null,
      // else the default date. Later names are not consulted.
      for (const char* name : {"DATE", "ADATE", "DOCDATE"}) {
        TField* f = master->FindField(QLatin1String(name));
        if (f == nullptr) continue;
        if (!f->IsNull()) date = f->AsDateTime();
        break;
      }
    }
    orvlib::SetFieldDateTime(field, date);
  } else if (k.Kind == TKeywordKind::ParamRef) {
    // An unknown parameter name leaves the field unchanged.
    if (IDataParamRef p = orvdbintf::FindParam(ds, k.Name))
      orvlib::SetFieldVariant(field, p->GetValue());
  }
}
