/*
 * Connects a dataset to its links: a TDataSource adds itself to the dataset's dataSources_ list,
 * holds the links attached to it, and passes each DataEvent on to them and to its own
 * OnStateChange, OnDataChange and OnUpdateData events. Each TDataLink works out its active and
 * editing flags from the source's State, which is dsInactive without a dataset or while disabled.
 * Each link also keeps a window of bufferCount_ records, starting at firstRecord_, around the
 * dataset's cursor. Changing the dataset or Enabled makes every link recompute its state.
 */
#include "platform/data/datasource.h"

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"

#include <algorithm>

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  // Iterates over a copy because UpdateState calls virtual hooks that could change links_. Each
  // link is cleared first, so it turns inactive and no longer refers to this source.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    link->dataSource_ = nullptr;
    link->UpdateState();
  }
  if (dataSet_) {
    auto& list = dataSet_->dataSources_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Dropping a dataset that is being removed keeps dataSet_ from pointing at a freed object.
  if (operation == opRemove && component == dataSet_) SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // Checked before any state changes, so a refused dataset leaves the old link intact.
  if (dataSet && dataSet->IsLinkedTo(this))
    throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
  if (dataSet_) {
    auto& list = dataSet_->dataSources_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    dataSet_->RemoveFreeNotification(this);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->dataSources_.push_back(this);
    dataSet_->FreeNotification(this);
  }
  NotifyActive();
}

void TDataSource::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  NotifyActive();
}

// Links follow a change of dataset or of Enabled as if the dataset had opened or closed.
void TDataSource::NotifyActive() {
  // A copy again, since link hooks may add or remove links. OnStateChange fires only when State
  // differs from lastState_.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->UpdateState();
  const TDataSetState state = State();
  if (state != lastState_) {
    lastState_ = state;
    OnStateChange(this);
  }
}

TDataSetState TDataSource::State() const {
  return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit() {
  if (autoEdit_ && dataSet_ && State() == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  return dataSet && dataSet->IsLinkedTo(const_cast<TDataSource*>(this));
}

void TDataSource::AddLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::DataEvent(TDataEvent event, qintptr info) {
  // A disabled source passes nothing on, not even state changes; lastState_ is then brought up to
  // date by NotifyActive when it is enabled again.
  if (!enabled_) return;
  if (event == deUpdateState) {
    const TDataSetState state = State();
    if (state != lastState_) {
      lastState_ = state;
      OnStateChange(this);
    }
  }
  for (TDataLink* link : std::vector<TDataLink*>(links_))
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, info);
  switch (event) {
    case deFieldChange:
    // For field and record changes, info carries the TField pointer; the other data events report
    // no field.
    case deRecordChange: OnDataChange(this, reinterpret_cast<TField*>(info)); break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: OnDataChange(this, nullptr); break;
    case deUpdateRecord: OnUpdateData(this); break;
    default: break;
  }
}

// ---- TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  if (dataSource_) dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == dataSource_) return;
  // A fixed source can only be set again to itself, which returns early above.
  if (dataSourceFixed_)
    throw EDatabaseError(QStringLiteral("Operation not allowed in a DBCtrlGrid"));
  if (dataSource_) dataSource_->RemoveLink(this);
  dataSource_ = source;
  if (dataSource_) dataSource_->AddLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool on) {
  if (readOnly_ == on) return;
  readOnly_ = on;
  UpdateState();
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  // The request may do nothing (read-only, AutoEdit off, not browsing). The answer is editing_,
  // which only UpdateState changes.
  return editing_;
}

void TDataLink::UpdateRecord() {
  updating_ = true;
  // While updating_ is set, field and record changes caused by UpdateData do not reach
  // RecordChanged; ScopeExit clears the flag even when UpdateData throws.
  ScopeExit done([this] { updating_ = false; });
  UpdateData();
}

void TDataLink::SetBufferCount(int count) {
  // Values below 1 become 1, so the window always holds at least one record.
  if (count < 1) count = 1;
  if (count == bufferCount_) return;
  bufferCount_ = count;
  AdjustWindow();
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!active_ || !ds) return 0;
  // Counts records from firstRecord_ to the end of the view, capped at bufferCount_: with 10
  // records in view, FirstRecord 8 and BufferCount 5, it gives 2.
  return std::max(0, std::min(bufferCount_, ds->ViewCount() - firstRecord_));
}

int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  if (!active_ || !ds) return 0;
  return ds->ActiveRecordPos() - firstRecord_;
}

void TDataLink::SetActiveRecord(int value) {
  TDataSet* ds = DataSet();
  if (active_ && ds) ds->SetActiveRecordPos(firstRecord_ + value);
}

int TDataLink::MoveBy(int distance) {
  TDataSet* ds = DataSet();
  return active_ && ds ? ds->MoveBy(distance) : 0;
}

// Moves the window the least needed to contain the cursor. With BufferCount 5, FirstRecord 0,
// cursor 7 and 20 records, the first record becomes 3 and the call returns 3; if the cursor then
// goes to 1, it becomes 1 and returns -2.
int TDataLink::AdjustWindow() {
  TDataSet* ds = DataSet();
  const int old = firstRecord_;
  if (!ds || !ds->Active()) {
    firstRecord_ = 0;
    return 0;
  }
  // A negative cursor position counts as 0.
  const int cursor = std::max(0, ds->CursorPos());
  // The window never reaches further than a buffer past the cursor: records read on demand
  // are read that far, so that the window is the same as over a result read whole.
  ds->ReadTo(cursor + bufferCount_ - 1);
  const int n = ds->ViewCount();
  firstRecord_ = std::clamp(firstRecord_, 0, std::max(0, n - bufferCount_));
  if (cursor < firstRecord_) firstRecord_ = cursor;
  if (cursor >= firstRecord_ + bufferCount_) firstRecord_ = cursor - bufferCount_ + 1;
  return firstRecord_ - old;
}

void TDataLink::UpdateState() {
  TDataSet* ds = DataSet();
  const bool active = dataSource_ && dataSource_->State() != dsInactive;
  if (active != active_) {
    active_ = active;
    if (active) {
      // On becoming active the window starts again from record 0 before it follows the cursor.
      firstRecord_ = 0;
      AdjustWindow();
    }
    ActiveChanged();
  }
  const TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
  // Editing needs an active link that is not read-only, a dataset, and edit or insert state.
  const bool editing = active_ && !readOnly_ && ds && InEditOrInsert(state);
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, qintptr info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // An event reaching an inactive link first rechecks the state and is dropped if the link is
  // still inactive.
  if (!active_) {
    UpdateState();
    if (!active_) return;
  }
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
      AdjustWindow();
      UpdateState();
      DataSetChanged();
      break;
    case deLayoutChange:
      AdjustWindow();
      LayoutChanged();
      break;
    case deDataSetScroll: DataSetScrolled(AdjustWindow()); break;
    case deRecordCountChange: RecordCountChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: {
      // FocusControl gets a reference to this local, so a change it makes to the pointer stays
      // inside this case.
      auto* field = reinterpret_cast<TField*>(info);
      FocusControl(field);
      break;
    }
    default: break;
  }
}
