/*
 * Decides from the dataset's FILTER parameter whether a list's filter travels with its call or is
 * the dataset's own, and applies, drops and reports the text on that side. Apply rereads the rows
 * only for a server-side change. During an open, BeginOpen remembers the parameter sent and
 * TakeSearch then replaces it with the saved search.
 */
#include "db/list_filter.h"

#include "db/dataset_routines.h"
#include "db/interfaces.h"
#include "db/list_controls.h"
#include "platform/classes/intf.h"
#include "platform/data/dataset.h"
#include "platform/data/params.h"

namespace {
// Null and unassigned both mean no filter, so ServerText gives empty text for either.
bool Unset(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
}  // namespace

std::shared_ptr<IDataParam> TListFilter::Param() const {
  return orvdbintf::FindParam(dataSet_, QStringLiteral("FILTER"));
}

TFilterPlace TListFilter::Place() const {
  return Param() != nullptr ? TFilterPlace::Server : TFilterPlace::Local;
}

QString TListFilter::ServerText() const {
  IDataParamRef param = Param();
  if (param == nullptr) return {};
  const Variant v = param->GetValue();
  return Unset(v) ? QString() : v.ToString();
}

QString TListFilter::Text() const {
  QString text = ServerText();
  if (text.isEmpty() && dataSet_->Filtered()) text = dataSet_->Filter();
  return text;
}

bool TListFilter::Apply(QString filter) {
  if (IDataParamRef param = Param()) {
    const Variant old = param->GetValue();
    const bool wasNull = Unset(old);
    // "" and " " count as empty; a request to make the filter empty nulls FILTER.
    const bool empty = filter <= QLatin1String(" ");
    // Returns false without a reread when the state is already in force: empty against a null
    // FILTER, or the same text again.
    if (empty ? wasNull : (!wasNull && old.ToString() == filter)) return false;
    if (empty) {
      param->SetValue(Variant::Null());
    } else {
      param->SetValue(Variant(filter));
      param->SetDataType(ftString);
    }
    // Caches are cleared before the refresh so the rows come from the call again.
    orvdbutils::ClearDataSetCaches(dataSet_);
    orvdbutils::RefreshDataSet(dataSet_);
    orvdbutils::ResetFieldViews(dataSet_);
    return true;
  }
  filter.replace(QLatin1Char('%'), QLatin1Char('*'));
  // Unchanged when both the text and the filtering flag already match.
  if (filter == dataSet_->Filter() && !filter.isEmpty() == dataSet_->Filtered()) return false;
  dataSet_->SetFilter(filter);
  dataSet_->SetFiltered(!filter.isEmpty());
  return true;
}

void TListFilter::Drop() {
  if (IDataParamRef param = Param()) {
    // Unassigned and without a refresh, unlike Apply's null; ServerText reads both as empty.
    param->SetValue(Variant());
    return;
  }
  dataSet_->SetFiltered(false);
}

QString TListFilter::Caption() const {
  if (Param() != nullptr && ServerText().isEmpty()) return {};
  return caption_;
}

void TListFilter::BeginOpen(TParam* sent) {
  sent_ = sent;
  openText_ = sent != nullptr && !sent->IsNull() ? sent->AsString() : QString();
}

void TListFilter::TakeSearch(const QString& search) {
  caption_ = search;
  openText_ = search;
  if (sent_ != nullptr) {
    // With FILTER still sent, the dataset stops filtering itself so the rows are not filtered
    // twice.
    if (sent_->AsString() != openText_ || sent_->IsNull()) sent_->SetAsString(openText_);
    dataSet_->SetFiltered(false);
    return;
  }
  dataSet_->SetFiltered(true);
  if (dataSet_->Filter() != openText_) dataSet_->SetFilter(openText_);
  openText_ = dataSet_->Filter();
}

namespace orvdblists {

TListFilter* ListFilterOf(TDataSet* dataSet) {
  auto* list = Supports<IListDataSet>(dataSet);
  IDBControl* control = list != nullptr ? list->GetListControl() : nullptr;
  auto* owner = control != nullptr ? dynamic_cast<TListControl*>(control->GetControl()) : nullptr;
  return owner != nullptr ? &owner->Filter() : nullptr;
}

}  // namespace orvdblists
