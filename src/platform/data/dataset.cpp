/*
 * Implements the dataset over a Rowset (rows_) whose rows can be read on demand, block by block.
 * live_ holds the natural order of Rowset row indices, and view_ holds the visible order after the
 * master link, the filter and the index order. Cursor positions index view_, while bookmarks name
 * Rowset rows, and posOfRow_ is a lazily rebuilt inverse of view_. readPos_ is the position that
 * field reads come from: usually cursor_, but moved for a while when filtering, ordering or
 * calculating fields. Edits stay in per-column buffers until Post writes cells into the Rowset.
 * Changes reach data sources through DataEvent, which DisableControls/EnableControls can hold back
 * and collapse into one event.
 */
#include "platform/data/dataset.h"

#include "platform/data/datasource.h"
#include "platform/data/dbdriver.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/required_field.h"
#include "platform/data/filterexpr.h"
#include "platform/data/valuecodec.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <numeric>

// Splits a ';'-separated list, trimming each name and dropping empty ones: " a; ;b " gives
// ["a","b"].
QStringList SplitFieldNames(const QString& names) {
  QStringList out;
  for (const QString& part : names.split(QLatin1Char(';'))) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) out << name;
  }
  return out;
}

// Follows the master's record: the detail shows only the records linked to it.
class TMasterFieldsLink : public TDataLink {
 public:
  // detail_ is not owned; the link itself is held by the detail's masterLink_.
  explicit TMasterFieldsLink(TDataSet* detail) : detail_(detail) {}

 protected:
  void ActiveChanged() override { Changed(); }
  void DataSetChanged() override { Changed(); }
  void DataSetScrolled(int) override { Changed(); }
  void RecordChanged(TField* field) override {
    if (field) return;  // an edit of the master's fields waits for its post
    Changed();
  }

 private:
  void Changed() {
    // A closed detail, or one holding an unposted edit, is left alone. Otherwise its view is
    // rebuilt for the master's current record and it goes to its first record.
    if (!detail_->Active() || InEditOrInsert(detail_->State())) return;
    detail_->RebuildView();
    detail_->First();
  }
  TDataSet* detail_;
};

namespace {

[[noreturn]] void DbError(const QString& text) { throw EDatabaseError(text); }

// A bookmark is the Rowset row index stored as 4 raw qint32 bytes in native byte order.
TBookmark RowBookmark(int row) {
  TBookmark b(4, Qt::Uninitialized);
  const qint32 v = row;
  std::memcpy(b.data(), &v, 4);
  return b;
}

int BookmarkRow(const TBookmark& b) {
  // Any size other than 4, an empty bookmark included, yields -1, which PosOfRow rejects.
  if (b.size() != 4) return -1;
  qint32 v;
  std::memcpy(&v, b.constData(), 4);
  return v;
}

// Room for n items, grown by half again at least: rows read block by block would otherwise
// copy the whole array at every block.
void GrowFor(std::vector<int>& v, size_t n) {
  // For example, capacity 100 and n 101 reserves 150, while n 200 reserves exactly 200.
  if (v.capacity() < n) v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
}

}  // namespace

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner),
      fields_(std::make_unique<TFields>(this)),
      fieldDefs_(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet() {
  // Sources and fields are detached rather than freed, so none keeps a pointer back to this
  // dataset.
  for (TDataSource* src : std::vector<TDataSource*>(dataSources_)) src->dataSet_ = nullptr;
  for (TField* f : fields_->list_) f->dataSet_ = nullptr;
  fields_->list_.clear();
}

void TDataSet::BeforeDestruction() {
  try {
    // Closing comes first, while fields and sources are still attached, so the close events can
    // reach them.
    if (Active()) Close();
  } catch (...) {
    // Destruction goes on whatever Close raised: no caller is left to tell.
  }
  masterLink_.reset();
  // Iterates over a copy so the loop stays valid if SetDataSet changes dataSources_.
  for (TDataSource* src : std::vector<TDataSource*>(dataSources_)) src->SetDataSet(nullptr);
  for (TField* f : fields_->list_) f->dataSet_ = nullptr;
  fields_->list_.clear();
  TComponent::BeforeDestruction();
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // When a component this dataset refers to is freed, as master source or as a field's lookup
  // dataset, the reference is cleared so it cannot dangle.
  if (masterLink_ && masterLink_->DataSource() == component) masterLink_->SetDataSource(nullptr);
  for (TField* f : fields_->list_)
    if (f->LookupDataSet() == component)
      f->lookupDataSet_ = nullptr;  // its cache is dropped when another is set
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  // An Active set while streaming was only recorded; it is applied once loading has ended.
  if (streamedActive_) {
    streamedActive_ = false;
    SetActive(true);
  }
}

void TDataSet::CheckActive() const {
  if (!Active())
    DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name()));
}

void TDataSet::CheckInactive() const {
  if (Active())
    DbError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(Name()));
}

// ---- opening and closing

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  // During loading only the wanted value is kept, and Loaded applies it.
  if (ComponentState().Contains(csLoading)) {
    streamedActive_ = active;
    return;
  }
  if (active) {
    DoBeforeOpen();
    // If opening or building the view throws, the cursor is closed again and the original
    // exception propagates. DoAfterOpen and the scroll event do not run.
    try {
      OpenCursor(false);
      RebuildView();
    } catch (...) {
      try {
        CloseCursor();
      } catch (...) {
        // The failed open's own error is the one to report.
      }
      throw;
    }
    // openGeneration_ changes on every open and close. Post and Delete compare it to tell whether
    // their Internal step reopened the dataset.
    ++openGeneration_;
    // An empty result leaves the cursor at -1 with both bof and eof true.
    cursor_ = view_.empty() ? -1 : 0;
    readPos_ = cursor_;
    bof_ = true;
    eof_ = view_.empty();
    SetState(dsBrowse);
    DoAfterOpen();
    DoAfterScroll();
  } else {
    DoBeforeClose();
    // State goes inactive before the cursor closes. DoAfterClose runs even when CloseCursor
    // throws, and that error is rethrown afterwards.
    SetState(dsInactive);
    std::exception_ptr failed;
    try {
      CloseCursor();
    } catch (...) {
      failed = std::current_exception();
    }
    DoAfterClose();
    if (failed) std::rethrow_exception(failed);
  }
}

void TDataSet::OpenCursor(bool infoQuery) {
  // An info query only fills the field defs; fields and rows are left as they are.
  if (infoQuery) {
    InternalInitFieldDefs();
    return;
  }
  // Fields are created by the dataset, and destroyed again at close, only when none existed before
  // opening.
  defaultFields_ = fields_->Count() == 0;
  InternalOpen();
}

void TDataSet::OpenFields() {
  // The order matters: defs first, then default fields made from them, then every field bound to
  // its def by name, then listeners told the field list changed.
  InternalInitFieldDefs();
  if (defaultFields_) CreateFields();
  BindFields(true);
  DataEvent(deFieldListChange, 0);
}

void TDataSet::CloseCursor() {
  // Both counters change, so anything keyed on them treats the data as gone.
  ++openGeneration_;
  ++dataStamp_;
  // A failure the closing reports (the rest of a result that failed) leaves it closed all the
  // same, and is raised after.
  std::exception_ptr failed;
  try {
    InternalClose();
  } catch (...) {
    failed = std::current_exception();
  }
  // Unbinding only renumbers the non-data fields; data fields keep their fieldNo_.
  BindFields(false);
  if (defaultFields_) DestroyFields();
  rows_.reset();
  unreadRows_ = 0;
  live_.clear();
  view_.clear();
  posOfRow_.clear();
  filter_.reset();
  cursor_ = readPos_ = -1;
  bof_ = eof_ = true;
  ClearEditBuffer();
  InvalidateCalc();
  if (failed) std::rethrow_exception(failed);
}

void TDataSet::InternalInitFieldDefs() {
  fieldDefs_->Clear();
  // Without rows no defs are made, so a dataset with no result gets an empty def list.
  if (!rows_) return;
  const auto& cols = rows_->Columns();
  for (size_t i = 0; i < cols.size(); ++i) {
    QString name = cols[i].name;
    // A result may repeat a column name ("select a.id, b.id"): later ones get a suffix.
    if (fieldDefs_->IndexOf(name) >= 0) {
      // Columns "id", "id" become id and id_1; with "id", "id_1", "id" the third one becomes id_2,
      // since id_1 is taken.
      int n = 1;
      while (fieldDefs_->IndexOf(name + QLatin1Char('_') + QString::number(n)) >= 0) ++n;
      name += QLatin1Char('_') + QString::number(n);
    }
    TFieldDef* def = fieldDefs_->Add(name, cols[i].type, cols[i].size, false);
    def->Precision = cols[i].precision;
    // FieldNo is 1-based; readers subtract 1 to reach the Rowset column.
    def->FieldNo = int(i) + 1;
  }
}

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* def = fieldDefs_->Items(i);
    // Columns of unknown type get a def but no field.
    if (def->DataType != ftUnknown) def->CreateField(this);
  }
}

void TDataSet::BindFields(bool binding) {
  // Every non-data field (calculated or lookup) gets a slot in calcValues_ in list order. While
  // binding, a data field whose name has no def raises an error.
  calcFieldCount_ = 0;
  for (TField* f : fields_->list_) {
    if (f->FieldKind() == fkData) {
      if (!binding) continue;
      const int i = fieldDefs_->IndexOf(f->FieldName());
      if (i < 0) DbError(QStringLiteral("%1: Field '%2' not found").arg(Name(), f->FieldName()));
      f->fieldNo_ = fieldDefs_->Items(i)->FieldNo;
    } else {
      f->calcIndex_ = calcFieldCount_++;
    }
  }
  calcValues_.assign(size_t(calcFieldCount_), Variant::Null());
  InvalidateCalc();
}

void TDataSet::DestroyFields() {
  while (!fields_->list_.empty()) {
    TField* f = fields_->list_.back();
    fields_->list_.pop_back();
    f->dataSet_ = nullptr;
    f->Free();
  }
}

TClass TDataSet::GetFieldClass(TFieldType type) const { return DefaultFieldClass(type); }

void TDataSet::SetRows(std::unique_ptr<Rowset> rows) {
  // Replacing the rows resets both the natural order and the view to 0..n-1 and forgets any unread
  // rows; no filter or order is applied here.
  ++dataStamp_;
  rows_ = std::move(rows);
  unreadRows_ = 0;
  live_.resize(rows_ ? size_t(rows_->RowCount()) : 0);
  // For example, a result of 3 rows gives live_ = view_ = {0,1,2}.
  std::iota(live_.begin(), live_.end(), 0);
  view_ = live_;
  posOfRow_.clear();
  InvalidateCalc();
}

bool TDataSet::ReplaceCurrentRow(const Rowset& source, int sourceRow) {
  // Copies a row of another Rowset over the current record's row. It does so only when the column
  // counts match and each column has the same type oid and binary flag.
  const int row = RowOfPos(cursor_);
  const int n = rows_ ? rows_->ColumnCount() : 0;
  if (row < 0 || source.ColumnCount() != n) return false;
  std::vector<RowsetCell> cells(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    const RowsetColumn& mine = rows_->Columns()[size_t(c)];
    const RowsetColumn& theirs = source.Columns()[size_t(c)];
    // A mismatch is found before Replace, so a refused copy leaves the row untouched.
    if (mine.typeOid != theirs.typeOid || mine.binary != theirs.binary) return false;
    // Null source cells stay as default-constructed cells.
    if (source.IsNull(sourceRow, c)) continue;
    const QByteArrayView cell = source.Cell(sourceRow, c);
    cells[size_t(c)] = RowsetCell{cell.data(), cell.size(), false};
  }
  rows_->Replace(row, cells.data());
  ++dataStamp_;
  InvalidateCalc();
  return true;
}

std::unique_ptr<Rowset> TDataSet::TakeRows() {
  // Hands the Rowset to the caller and empties both orders; the cursor fields are not reset here.
  unreadRows_ = 0;
  live_.clear();
  view_.clear();
  posOfRow_.clear();
  return std::move(rows_);
}

// ---- reading on demand

namespace {
// Per thread: a hook set on one thread runs only for reads made on that thread.
thread_local std::function<void()> tDemandReadHook;
}  // namespace

void SetDemandReadHook(std::function<void()> hook) { tDemandReadHook = std::move(hook); }

std::unique_ptr<Rowset> TDataSet::ReadRows(int) {
  // The base class has nothing more to read: it marks the result complete and returns no rows,
  // which ends ReadTo's loop.
  unreadRows_ = 0;
  return nullptr;
}

// The rows read join the natural order and the view after the records read before (the view
// of a result read in part is the natural order; an inserted record keeps its place).
void TDataSet::ReadTo(int pos) {
  // The count the links show: a reading that stops short of it, or takes the server's count on
  // its way, changes it, and they hear of it.
  const auto total = [this] {
    // An uncounted total stays uncounted; otherwise it is the rows in the view plus the rows known
    // to remain.
    return unreadRows_ == kUncounted ? kUncounted : int(view_.size()) + unreadRows_;
  };
  // before is taken on entry. On any exit, an exception from ReadRows included, listeners hear of
  // a changed count.
  const ScopeExit heard([this, total, before = total()] {
    if (Active() && total() != before) DataEvent(deRecordCountChange, 0);
  });
  // Reads until pos lies inside the view or nothing remains, and stops if the hook or a read
  // leaves the dataset closed.
  while (Active() && rows_ && unreadRows_ != 0 && pos >= int(view_.size())) {
    // INT_MAX means everything, asked for as -1. Otherwise it asks for just enough: pos 120 with
    // 100 rows in the view wants 21.
    const int want = pos == std::numeric_limits<int>::max() ? -1 : pos - int(view_.size()) + 1;
    if (tDemandReadHook) tDemandReadHook();
    std::unique_ptr<Rowset> more = ReadRows(want);
    // A missing or empty block ends the result, so unreadRows_ drops to 0 even if a count said
    // more remained.
    if (!more || more->RowCount() == 0) {
      unreadRows_ = 0;
      break;
    }
    const int first = rows_->RowCount();
    rows_->Absorb(*more);
    const int last = rows_->RowCount();
    // New row indices continue from the Rowset's old count: a 50-row block after 100 rows adds
    // rows 100..149 to both orders.
    GrowFor(live_, size_t(last));
    GrowFor(view_, view_.size() + size_t(last - first));
    for (int row = first; row < last; ++row) {
      live_.push_back(row);
      view_.push_back(row);
    }
    // The inverse map no longer matches the view, so PosOfRow rebuilds it when next asked.
    posOfRow_.clear();
    ++dataStamp_;
  }
}

bool TDataSet::HasPos(int pos) {
  if (pos >= int(view_.size())) ReadTo(pos);
  return pos < int(view_.size());
}

void TDataSet::UnreadRowsCounted(int rows) {
  // A count is accepted only while none is known, so a count RecordCount already took stands.
  if (!Active() || unreadRows_ != kUncounted) return;
  unreadRows_ = rows;
  DataEvent(deRecordCountChange, 0);
}

void TDataSet::SetFieldDefs(TFieldDefs* defs) {
  CheckInactive();
  if (defs)
    fieldDefs_->Assign(defs);
  else
    fieldDefs_->Clear();
}

int TDataSet::FieldCount() const { return fields_->Count(); }
TField* TDataSet::FindField(const QString& name) const { return fields_->FindField(name); }
TField* TDataSet::FieldByName(const QString& name) const { return fields_->FieldByName(name); }
TField* TDataSet::FieldByNumber(int fieldNo) const { return fields_->FieldByNumber(fieldNo); }
void TDataSet::GetFieldNames(QStringList& names) const { fields_->GetFieldNames(names); }

// ---- state and notifications

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  // Every state change, even between two editing states, clears the modified flag.
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::DisableControls() {
  // Calls nest: only the outermost one records the state and resets the pending event.
  if (disableCount_++ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
    enablePending_ = false;
  }
}

void TDataSet::EnableControls() {
  // An EnableControls with no matching DisableControls does nothing.
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  // A state passed in the span (an insert posted by a move) is told first: a listener that
  // still believed the old state would hear no change at the next insert.
  if (state_ != disableState_) DataEvent(deUpdateState, 0);
  // At most one deferred event is sent: deLayoutChange if any layout change came while disabled,
  // otherwise deDataSetChange.
  if (enablePending_) {
    enablePending_ = false;
    DataEvent(enableEvent_, 0);
  }
}

void TDataSet::DataEvent(TDataEvent event, qintptr info) {
  switch (event) {
    case deFieldChange: {
      auto* f = reinterpret_cast<TField*>(info);
      // Only edits of data fields set modified_, which CheckBrowseMode uses to choose between Post
      // and Cancel.
      if (f && f->FieldKind() == fkData) modified_ = true;
      InvalidateCalc();
      break;
    }
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
    case deRecordChange: InvalidateCalc(); break;
    default: break;
  }
  if (disableCount_ > 0) {
    if (event == deLayoutChange) {
      enableEvent_ = deLayoutChange;
      enablePending_ = true;
    } else if (event != deCheckBrowseMode && event != deUpdateRecord) {
      enablePending_ = true;
    }
    return;
  }
  NotifySources(event, info);
}

void TDataSet::NotifySources(TDataEvent event, qintptr info) {
  // Iterates over a copy and checks membership again, so a source removed by an earlier source's
  // handler is skipped.
  for (TDataSource* src : std::vector<TDataSource*>(dataSources_))
    if (std::find(dataSources_.begin(), dataSources_.end(), src) != dataSources_.end())
      src->DataEvent(event, info);
}

bool TDataSet::IsLinkedTo(TDataSource* source) const {
  // Walks up the master chain from the source's dataset; SetMasterSource uses this to refuse a
  // cycle.
  for (TDataSet* ds = source ? source->DataSet() : nullptr; ds;) {
    if (ds == this) return true;
    TDataSource* master = ds->GetDataSource();
    ds = master ? master->DataSet() : nullptr;
  }
  return false;
}

void TDataSet::SetActiveRecordPos(int pos) {
  // A position outside the view falls back to the cursor.
  if (pos < 0 || pos >= int(view_.size())) pos = cursor_;
  if (pos != readPos_) {
    readPos_ = pos;
    InvalidateCalc();
  }
}

void TDataSet::UpdateCursorPos() { SetActiveRecordPos(cursor_); }

// ---- navigation

bool TDataSet::IsEmpty() const {
  // An empty view with rows still unread reads a first block before answering.
  if (view_.empty() && unreadRows_ != 0) const_cast<TDataSet*>(this)->ReadTo(0);
  return view_.empty();
}

int TDataSet::RecordCount() const {
  if (!Active()) return 0;
  if (unreadRows_ == kUncounted) {
    auto* self = const_cast<TDataSet*>(this);
    // A negative answer from CountUnreadRows counts as 0.
    self->unreadRows_ = std::max(0, self->CountUnreadRows());
    // The server's count, arriving later, finds it counted and stays silent: the links (a
    // caption's count) hear of it now.
    if (self->Active()) self->DataEvent(deRecordCountChange, 0);
  }
  // An unposted inserted record sits in view_ but is not counted: 10 rows read, 5 unread and an
  // insert give 10 + 1 - 1 + 5 = 15.
  return int(view_.size()) - (state_ == dsInsert ? 1 : 0) + unreadRows_;
}

int TDataSet::RecNo() const {
  // Record numbers are 1-based view positions.
  if (!Active() || view_.empty() || cursor_ < 0) return -1;
  return cursor_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  // Reading first lets a number past the rows read so far be reached. Numbers out of range, or the
  // current one, are ignored silently.
  ReadTo(recNo - 1);
  if (recNo < 1 || recNo > int(view_.size()) || recNo == cursor_ + 1) return;
  DoBeforeScroll();
  MoveTo(recNo - 1, false);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::MoveTo(int pos, bool sendScroll) {
  // The distance goes out as the scroll event's info, so listeners can scroll by it.
  const int distance = pos - cursor_;
  cursor_ = pos;
  readPos_ = pos;
  InvalidateCalc();
  if (sendScroll && distance != 0) DataEvent(deDataSetScroll, distance);
}

void TDataSet::First() {
  CheckBrowseMode();
  ReadTo(0);
  DoBeforeScroll();
  // An empty view puts the cursor at -1.
  MoveTo(view_.empty() ? -1 : 0, false);
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  ReadAll();
  DoBeforeScroll();
  MoveTo(int(view_.size()) - 1, false);
  eof_ = true;
  bof_ = view_.empty();
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (distance == 0) return 0;
  if (unreadRows_ != 0) CheckUnreadRows();
  DoBeforeScroll();
  if (distance > 0)
    ReadTo(int(std::min<qint64>(qint64(cursor_) + distance, std::numeric_limits<int>::max())));
  const int n = int(view_.size());
  int target = cursor_ + distance;
  if (distance > 0) {
    // With 10 records and the cursor at 8, MoveBy(5) stops at 9, sets eof and returns 1.
    if (target > n - 1) {
      target = n - 1;
      eof_ = true;
    }
    if (target != cursor_ || n > 0) bof_ = false;
    if (n == 0) bof_ = true;
  } else {
    // Moving back past the start pins the cursor to 0, or -1 when the view is empty, and sets bof.
    if (target < 0) {
      target = n > 0 ? 0 : -1;
      bof_ = true;
    }
    if (n > 0) eof_ = false;
  }
  const int moved = target - cursor_;
  if (moved != 0) {
    // A move that lands short of the end clears an eof set before; likewise for bof at the start.
    if (moved > 0 && target < n - 1) eof_ = false;
    if (moved < 0 && target > 0) bof_ = false;
    MoveTo(target, true);
  }
  DoAfterScroll();
  return moved;
}

bool TDataSet::FindFirst() {
  First();
  found_ = !IsEmpty();
  return found_;
}

bool TDataSet::FindLast() {
  Last();
  found_ = !IsEmpty();
  return found_;
}

bool TDataSet::FindNext() {
  // The Find methods report whether the cursor actually moved, so they return false at either end.
  found_ = MoveBy(1) != 0;
  return found_;
}

bool TDataSet::FindPrior() {
  found_ = MoveBy(-1) != 0;
  return found_;
}

// ---- bookmarks

// The record the fields read: a grid drawing its rows asks for the bookmark of each row it
// draws (is it selected?), as it asks for its field texts.
TBookmark TDataSet::GetBookmark() const {
  const int row = RowOfPos(readPos_);
  // An unposted inserted record, with no Rowset row yet, gives an empty bookmark.
  return row < 0 || !Active() ? TBookmark() : RowBookmark(row);
}

int TDataSet::PosOfRow(int row) const {
  // Returns the view position of a Rowset row. It is -1 when the row is filtered out, deleted or
  // past the end of the result.
  if (row < 0 || !rows_) return -1;
  // A row not read yet (a bookmark names rows by their place in the result): read so far.
  while (row >= rows_->RowCount() && unreadRows_ != 0)
    const_cast<TDataSet*>(this)->ReadTo(int(view_.size()));
  if (row >= rows_->RowCount()) return -1;
  // posOfRow_ is cleared whenever the view changes and rebuilt here on demand; the -1 slot of an
  // unposted insert is skipped.
  if (posOfRow_.size() != size_t(rows_->RowCount())) {
    posOfRow_.assign(size_t(rows_->RowCount()), -1);
    for (size_t p = 0; p < view_.size(); ++p)
      if (view_[p] >= 0) posOfRow_[size_t(view_[p])] = int(p);
  }
  return posOfRow_[size_t(row)];
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return Active() && PosOfRow(BookmarkRow(bookmark)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  const int pos = PosOfRow(BookmarkRow(bookmark));
  if (pos < 0) DbError(QStringLiteral("%1: Record not found").arg(Name()));
  DoBeforeScroll();
  MoveTo(pos, false);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  // Compares Rowset row indices, which is the result's natural order, not the view order; an
  // invalid bookmark (-1) comes before every valid one.
  const int ra = BookmarkRow(a), rb = BookmarkRow(b);
  if (ra == rb) return 0;
  return ra < rb ? -1 : 1;
}

// ---- values

Variant TDataSet::FieldValue(const TField* field) const {
  // In dsSetKey the cursor's field values are the key buffer's.
  if (state_ == dsSetKey && readPos_ == cursor_) return KeyValue(field);
  if (field->FieldKind() != fkData) {
    const int i = field->calcIndex_;
    if (i < 0 || i >= calcFieldCount_) return Variant::Null();
    // Calculated values are cached for one position (calcPos_), and reading another position
    // recalculates them all.
    if (!calculating_ && calcPos_ != readPos_) CalculateFields(readPos_);
    return calcValues_[size_t(i)];
  }
  const int col = field->FieldNo() - 1;
  if (col < 0 || !rows_ || col >= rows_->ColumnCount()) return Variant::Null();
  // At the cursor while editing, a value set in the buffer wins. Unset columns of an inserted
  // record read null, while an edited record falls back to its stored row.
  if (readPos_ == cursor_ && InEditOrInsert(state_) && size_t(col) < editSet_.size()) {
    if (editSet_[size_t(col)]) return editValues_[size_t(col)];
    if (state_ == dsInsert) return Variant::Null();
  }
  const int row = RowOfPos(readPos_);
  if (row < 0 || rows_->IsNull(row, col)) return Variant::Null();
  // Values are decoded from the stored cell bytes on every read.
  return valuecodec::Decode(rows_->Columns()[size_t(col)], rows_->Cell(row, col));
}

bool TDataSet::FieldIsNull(const TField* field) const {
  if (field->FieldKind() == fkData) {
    const int col = field->FieldNo() - 1;
    // The stored-cell test avoids decoding; edit and key paths go through FieldValue.
    const bool editing = readPos_ == cursor_ && (InEditOrInsert(state_) || state_ == dsSetKey);
    if (!editing && rows_ && col >= 0 && col < rows_->ColumnCount()) {
      const int row = RowOfPos(readPos_);
      return row < 0 || rows_->IsNull(row, col);
    }
  }
  return FieldValue(field).IsNull();
}

Variant TDataSet::ColumnOldValue(int col) const {
  // An inserted record has no stored row, so its old values are all null.
  const int row = state_ == dsInsert ? -1 : RowOfPos(cursor_);
  if (row < 0 || !rows_ || rows_->IsNull(row, col)) return Variant::Null();
  return valuecodec::Decode(rows_->Columns()[size_t(col)], rows_->Cell(row, col));
}

Variant TDataSet::ColumnNewValue(int col) const {
  if (size_t(col) < editSet_.size() && editSet_[size_t(col)]) return editValues_[size_t(col)];
  return ColumnOldValue(col);
}

void TDataSet::SetColumnNewValue(int col, const Variant& value, const QByteArray* exact) {
  if (size_t(col) >= editSet_.size()) return;
  editValues_[size_t(col)] = value;
  editSet_[size_t(col)] = 1;
  // exact is the value's exact cell text, kept only for non-null values, so that ColumnNewCell can
  // write it instead of encoding again.
  editText_[size_t(col)] = exact && !value.IsNull() ? *exact : QByteArray();
}

bool TDataSet::ColumnOldCell(int col, QByteArray& out) const {
  const int row = state_ == dsInsert ? -1 : RowOfPos(cursor_);
  if (row < 0 || !rows_ || rows_->IsNull(row, col)) return false;
  out = rows_->Cell(row, col).toByteArray();
  return true;
}

bool TDataSet::CurrentRowCell(int col, QByteArray& out) const {
  const int row = RowOfPos(cursor_);
  if (row < 0 || !rows_ || rows_->IsNull(row, col)) return false;
  out = rows_->Cell(row, col).toByteArray();
  return true;
}

bool TDataSet::ColumnNewCell(int col, QByteArray& out) const {
  if (size_t(col) < editSet_.size() && editSet_[size_t(col)]) {
    const Variant& v = editValues_[size_t(col)];
    // A column set to null or empty gives a null cell.
    if (v.IsNull() || v.IsEmpty()) return false;
    out = editText_[size_t(col)].isNull() ? valuecodec::Encode(rows_->Columns()[size_t(col)], v)
                                          : editText_[size_t(col)];
    return true;
  }
  return ColumnOldCell(col, out);
}

bool TDataSet::FieldCellText(const TField* field, bool old, QByteArray& out) const {
  // Gives the raw cell bytes of a data field at readPos_, old or new. It returns false for null,
  // for an out-of-range field, or for an edited value that has no exact text.
  if (field->FieldKind() != fkData || !rows_) return false;
  const int col = field->FieldNo() - 1;
  if (col < 0 || col >= rows_->ColumnCount()) return false;
  const bool editing = readPos_ == cursor_ && InEditOrInsert(state_);
  if (editing) {
    if (old) return ColumnOldCell(col, out);
    if (size_t(col) < editSet_.size() && editSet_[size_t(col)]) {
      if (editText_[size_t(col)].isNull()) return false;
      out = editText_[size_t(col)];
      return true;
    }
    if (state_ == dsInsert) return false;
  }
  const int row = RowOfPos(readPos_);
  if (row < 0 || rows_->IsNull(row, col)) return false;
  out = rows_->Cell(row, col).toByteArray();
  return true;
}

bool TDataSet::ColumnModified(int col) const {
  return size_t(col) < editSet_.size() && editSet_[size_t(col)];
}

Variant TDataSet::FieldOldValue(const TField* field) const {
  if (field->FieldKind() != fkData) return FieldValue(field);
  const int col = field->FieldNo() - 1;
  if (col < 0 || !rows_ || col >= rows_->ColumnCount()) return Variant::Null();
  // Away from the cursor there is no edit buffer, so the old value is simply the stored one.
  if (readPos_ != cursor_) return FieldValue(field);
  return ColumnOldValue(col);
}

void TDataSet::SetFieldValue(TField* field, const Variant& value, const QByteArray* exact) {
  // In dsSetKey writes go to the key buffer.
  if (state_ == dsSetKey) return SetKeyValue(field, value);
  if (field->FieldKind() != fkData) {
    // Non-data fields can be written only while CalculateFields runs, for example from
    // OnCalcFields.
    if (!calculating_)
      DbError(QStringLiteral("Поле \"%1\" нельзя изменить").arg(field->DisplayName()));
    calcValues_[size_t(field->calcIndex_)] = value;
    return;
  }
  if (!InEditOrInsert(state_))
    DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
  if (field->ReadOnly())
    DbError(QStringLiteral("Поле \"%1\" нельзя изменить").arg(field->DisplayName()));
  const int col = field->FieldNo() - 1;
  if (col < 0 || size_t(col) >= editSet_.size())
    DbError(QStringLiteral("Field '%1' is not bound to the dataset").arg(field->DisplayName()));
  // Reads snap back to the cursor so OnValidate and OnChange see the record being edited.
  readPos_ = cursor_;
  const Variant old = editValues_[size_t(col)];
  const bool wasSet = editSet_[size_t(col)];
  const QByteArray oldText = editText_[size_t(col)];
  editValues_[size_t(col)] = value;
  editSet_[size_t(col)] = 1;
  editText_[size_t(col)] = exact && !value.IsNull() ? *exact : QByteArray();
  // OnValidate may throw to reject the value. The column's earlier buffer state is then restored
  // before rethrowing, and no change event is sent.
  if (field->OnValidate.Assigned()) {
    try {
      field->OnValidate(field);
    } catch (...) {
      editValues_[size_t(col)] = old;
      editSet_[size_t(col)] = wasSet;
      editText_[size_t(col)] = oldText;
      throw;
    }
  }
  DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
  field->OnChange(field);
}

void TDataSet::CalculateFields(int pos) const {
  calcPos_ = pos;
  // Values are reset to null first, so a position with no record yields null for every calculated
  // field.
  std::fill(calcValues_.begin(), calcValues_.end(), Variant::Null());
  if (calcFieldCount_ == 0 || pos < 0) return;
  auto* self = const_cast<TDataSet*>(this);
  const int savedRead = readPos_;
  const TDataSetState savedState = state_;
  calculating_ = true;
  self->readPos_ = pos;
  // Restores the state and readPos_ even when a lookup or OnCalcFields throws.
  ScopeExit restore([&] {
    self->state_ = savedState;
    self->readPos_ = savedRead;
    calculating_ = false;
    // Lookups answered while a statement waits may be short of what the server would say.
    if (DbStatementWaiting()) InvalidateCalc();
  });
  for (TField* f : fields_->list_) {
    if (f->FieldKind() != fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active())
      continue;
    const Variant keys = ValuesAt(pos, f->KeyFields());
    // With several key fields keys is an array; the lookup is skipped, giving null, only when
    // every key is null.
    bool allNull = keys.IsNull();
    if (keys.IsArray()) {
      allNull = true;
      for (int i = keys.ArrayLowBound(); i <= keys.ArrayHighBound(); ++i)
        if (!keys.ArrayGet(i).IsNull()) allNull = false;
    }
    // The lookup dataset answers through its own (virtual) Lookup.
    calcValues_[size_t(f->calcIndex_)] = allNull ? Variant::Null() : f->LookupValue(keys);
  }
  // OnCalcFields runs in state dsCalcFields, and only when autoCalcFields_ is set or the record is
  // being edited or inserted.
  if (autoCalcFields_ || InEditOrInsert(savedState)) {
    self->state_ = dsCalcFields;
    self->DoOnCalcFields();
  }
}

// ---- editing

void TDataSet::SetReadOnly(bool on) {
  if (readOnly_ == on) return;
  readOnly_ = on;
  DataEvent(dePropertyChange, 0);
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DbError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
}

void TDataSet::ResetEditBuffer() {
  // One buffer slot per result column, indexed by FieldNo() - 1.
  const size_t n = rows_ ? size_t(rows_->ColumnCount()) : 0;
  editValues_.assign(n, Variant::Null());
  editSet_.assign(n, 0);
  editText_.assign(n, QByteArray());
  InvalidateCalc();
}

void TDataSet::ClearEditBuffer() {
  editValues_.clear();
  editSet_.clear();
  editText_.clear();
}

void TDataSet::Edit() {
  // Editing twice is a no-op, and an empty view starts an insert instead.
  if (InEditOrInsert(state_)) return;
  CheckActive();
  if (view_.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  DoBeforeEdit();
  UpdateCursorPos();
  InternalEdit();
  ResetEditBuffer();
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::Insert() { BeginInsertAppend(false); }
void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  if (append) ReadAll();  // the new record goes after the last one
  // An insert goes before the current record, or at the end when there is no current record.
  const int pos = append || cursor_ < 0 ? int(view_.size()) : cursor_;
  InternalInsert();
  // -1 marks the new record in the view: it has no Rowset row until posted.
  view_.insert(view_.begin() + pos, -1);
  posOfRow_.clear();
  cursor_ = readPos_ = pos;
  bof_ = eof_ = false;
  ResetEditBuffer();
  SetState(dsInsert);
  // If OnNewRecord throws, the placeholder goes and the dataset returns to browse. Inserting into
  // an empty view and failing leaves the cursor at min(0, -1) = -1.
  try {
    DoOnNewRecord();
  } catch (...) {
    view_.erase(view_.begin() + pos);
    cursor_ = readPos_ = std::min(pos, int(view_.size()) - 1);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // Values set by OnNewRecord do not count as modifications, so CheckBrowseMode cancels an
  // untouched new record.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::UpdateRecord() {
  if (!InEditOrInsert(state_) && state_ != dsSetKey)
    DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
  // Sources hear deUpdateRecord before the record is acted on.
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : fields_->list_)
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull())
      RequiredFieldMissing(f);
}

void RequiredFieldMissing(TField* field) {
  field->FocusControl();
  DbError(QStringLiteral("Поле \"%1\" должно быть заполнено").arg(field->DisplayName()));
}

void TDataSet::Post() {
  UpdateRecord();
  if (state_ == dsSetKey) {  // the key is kept for EditKey
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    return;
  }
  if (!InEditOrInsert(state_)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  if (!InEditOrInsert(state_)) return;  // a handler cancelled or posted
  CheckRequiredFields();
  UpdateCursorPos();
  // If InternalPost closes and reopens the dataset, the generation differs and the new cursor is
  // not resynced.
  const int generation = openGeneration_;
  InternalPost();
  ++dataStamp_;
  // InternalPost may have closed and reopened the dataset: the new cursor then stands.
  if (generation == openGeneration_ && InEditOrInsert(state_)) {
    ClearEditBuffer();
    SetState(dsBrowse);
    Resync();
  } else if (InEditOrInsert(state_)) {
    SetState(dsBrowse);
  }
  DoAfterPost();
}

void TDataSet::InternalPost() {
  const int n = rows_->ColumnCount();
  // bytes must outlive Replace and Append, since cells point into it; null columns stay as
  // default-constructed cells.
  std::vector<QByteArray> bytes(static_cast<size_t>(n));
  std::vector<RowsetCell> cells(static_cast<size_t>(n));
  // Unchanged cells are copied as stored: decoding and encoding again could change them
  // (numerics with more digits than a double holds).
  for (int c = 0; c < n; ++c)
    if (ColumnNewCell(c, bytes[size_t(c)]))
      cells[size_t(c)] = RowsetCell{bytes[size_t(c)].constData(), bytes[size_t(c)].size(), false};
  if (state_ == dsEdit) {
    rows_->Replace(view_[size_t(cursor_)], cells.data());
  } else {
    rows_->Append(cells.data());
    const int row = rows_->RowCount() - 1;
    // In natural order the new record goes where it was inserted; under a filter or an
    // order it joins the end of the natural order.
    const bool natural = view_.size() == live_.size() + 1 && !filtered_ && !masterLink_ &&
                         indexFieldNames_.trimmed().isEmpty();
    if (natural) {
      // With live {0,1,2} and an insert at cursor 1, the new row 3 gives live {0,3,1,2}.
      live_.insert(live_.begin() + cursor_, row);
    } else {
      live_.push_back(row);
    }
    // The placeholder becomes the real row, so the new record keeps its place in the view.
    view_[size_t(cursor_)] = row;
    posOfRow_.clear();
  }
  InvalidateCalc();
}

void TDataSet::Cancel() {
  if (state_ == dsSetKey) {
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    return;
  }
  if (!InEditOrInsert(state_)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  if (!InEditOrInsert(state_)) return;
  UpdateCursorPos();
  const bool inserting = state_ == dsInsert;
  InternalCancel();
  // The placeholder is removed only if it is still there. If it was last, the cursor moves back to
  // the new last record.
  if (inserting && cursor_ >= 0 && cursor_ < int(view_.size()) && view_[size_t(cursor_)] == -1) {
    view_.erase(view_.begin() + cursor_);
    posOfRow_.clear();
    if (cursor_ >= int(view_.size())) cursor_ = int(view_.size()) - 1;
    readPos_ = cursor_;
  }
  ClearEditBuffer();
  SetState(dsBrowse);
  Resync();
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting an unposted insert just cancels it.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (view_.empty())
    DbError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name()));
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  UpdateCursorPos();
  const int generation = openGeneration_;
  InternalDelete();
  ++dataStamp_;
  // Resync is skipped when InternalDelete reopened the dataset.
  if (generation == openGeneration_) {
    ClearEditBuffer();
    SetState(dsBrowse);
    Resync();
  }
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::InternalDelete() {
  // The row leaves view_ and live_ but stays in the Rowset, so other rows' indices and bookmarks
  // stay valid while the deleted row's bookmark no longer resolves.
  const int row = view_[size_t(cursor_)];
  view_.erase(view_.begin() + cursor_);
  auto it = std::find(live_.begin(), live_.end(), row);
  if (it != live_.end()) live_.erase(it);
  posOfRow_.clear();
  ReadTo(cursor_);  // the next record, when one is still to be read
  if (cursor_ >= int(view_.size())) cursor_ = int(view_.size()) - 1;
  readPos_ = cursor_;
  bof_ = eof_ = view_.empty();
  InvalidateCalc();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  if (InEditOrInsert(state_)) {
    UpdateRecord();
    // Leaving an edit posts it if a data field changed, and cancels it otherwise.
    if (modified_) {
      Post();
    } else {
      Cancel();
    }
  } else if (state_ == dsSetKey) {
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
  }
}

void TDataSet::ClearFields() {
  if (!InEditOrInsert(state_))
    DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
  for (TField* f : fields_->list_)
    if (f->FieldKind() == fkData && !f->ReadOnly()) f->Clear();
}

void TDataSet::AppendRecord(const VariantArgs& values) {
  Append();
  FillAndPost(values);
}

void TDataSet::InsertRecord(const VariantArgs& values) {
  Insert();
  FillAndPost(values);
}

// Empty values leave their field alone; a failed post cancels the new record.
void TDataSet::FillAndPost(const VariantArgs& values) {
  try {
    // Values match fields by list position; extra values are ignored.
    for (size_t i = 0; i < values.size() && int(i) < FieldCount(); ++i)
      if (!values[i].IsEmpty()) fields_->Fields(int(i))->SetValue(values[i]);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

void TDataSet::Resync() {
  // Clamps the cursor into the view; it stays -1 only when the view is empty.
  if (cursor_ >= int(view_.size())) cursor_ = int(view_.size()) - 1;
  if (cursor_ < 0 && !view_.empty()) cursor_ = 0;
  readPos_ = cursor_;
  InvalidateCalc();
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  UpdateCursorPos();
  InternalRefresh();
  Resync();
  DoAfterRefresh();
}

void TDataSet::InternalRefresh() { RebuildView(); }

// ---- filter, order and master link

void TDataSet::SetFilter(const QString& text) {
  if (text == filterText_) return;
  filterText_ = text;
  filter_.reset();
  // The filter is compiled lazily by RebuildFilter; new text takes effect at once only while
  // filtering is on.
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

void TDataSet::SetFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  if (Active()) {
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

void TDataSet::SetFilterOptions(int options) {
  if (options == filterOptions_) return;
  filterOptions_ = options;
  filter_.reset();
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

void TDataSet::SetIndexFieldNames(const QString& names) {
  if (names == indexFieldNames_) return;
  indexFieldNames_ = names;
  // Reordering keeps the current record, since RebuildView finds it again, and does not move to
  // First.
  if (Active()) {
    CheckBrowseMode();
    RebuildView();
    DataEvent(deDataSetChange, 0);
  }
}

TDataSource* TDataSet::MasterSource() const {
  return masterLink_ ? masterLink_->DataSource() : nullptr;
}

void TDataSet::SetMasterSource(TDataSource* source) {
  // Refuses this dataset as its own master, as well as any source whose master chain leads back
  // here.
  if (source && source->DataSet() && (source->DataSet() == this || IsLinkedTo(source)))
    DbError(QStringLiteral("Circular datalinks are not allowed"));
  if (!source) {
    if (masterLink_) {
      masterLink_.reset();
      if (Active()) {
        RebuildView();
        First();
      }
    }
    return;
  }
  if (!masterLink_) masterLink_ = std::make_unique<TMasterFieldsLink>(this);
  masterLink_->SetDataSource(source);
  // FreeNotification makes Notification clear the link when the source is freed.
  source->FreeNotification(this);
  if (Active()) {
    RebuildView();
    First();
  }
}

void TDataSet::SetMasterFields(const QString& names) {
  masterFields_ = names;
  if (Active() && masterLink_) {
    RebuildView();
    First();
  }
}

void TDataSet::SetLinkedFields(const QString& names) {
  linkedFields_ = names;
  if (Active() && masterLink_) {
    RebuildView();
    First();
  }
}

void TDataSet::RebuildFilter() {
  // Compiled once per text and options; blank text leaves filter_ null, so only OnFilterRecord
  // filters.
  if (filter_ || filterText_.trimmed().isEmpty()) return;
  FilterExpr::Options options;
  options.caseInsensitive = (filterOptions_ & foCaseInsensitive) != 0;
  // Partial comparison is on unless foNoPartialCompare is set.
  options.partialCompare = (filterOptions_ & foNoPartialCompare) == 0;
  filter_ = std::make_unique<FilterExpr>(
      filterText_,
      [this](const QString& name, TFieldType& type) {
        TField* f = FindField(name);
        if (!f) return -1;
        type = f->DataType();
        // Field names resolve to their index in the field list, and an unknown name gives -1.
        return fields_->IndexOf(f);
      },
      options);
}

bool TDataSet::RecordPasses(int row) const {
  // Reads go to that row: a position past the view holds it for the time of the test.
  auto* self = const_cast<TDataSet*>(this);
  self->view_.push_back(row);
  const int savedRead = readPos_;
  self->readPos_ = int(view_.size()) - 1;
  InvalidateCalc();
  bool pass = true;
  {
    ScopeExit restore([&] {
      self->view_.pop_back();
      self->readPos_ = savedRead;
    });
    // Each master field pairs by position with a detail field. The detail names come from
    // linkedFields_, else the index field names, else the master names themselves. A null on
    // either side rejects the record.
    if (masterLink_ && masterLink_->Active() && !masterFields_.trimmed().isEmpty()) {
      const QStringList masterNames = SplitFieldNames(masterFields_);
      QStringList detailNames = SplitFieldNames(linkedFields_);
      if (detailNames.isEmpty()) detailNames = SplitFieldNames(indexFieldNames_);
      if (detailNames.isEmpty()) detailNames = masterNames;
      TDataSet* master = masterLink_->DataSet();
      for (int i = 0; pass && i < masterNames.size() && i < detailNames.size(); ++i) {
        const Variant mv = master->FieldByName(masterNames[i])->Value();
        // Index names may carry a direction such as " DESC"; only the first word is the field
        // name.
        const Variant dv = FieldByName(detailNames[i].section(QLatin1Char(' '), 0, 0))->Value();
        pass = !mv.IsNull() && !dv.IsNull() &&
               VarCompareValue(mv, dv) == TVariantRelationship::vrEqual;
      }
    }
    if (pass && filtered_) {
      if (filter_)
        pass = filter_->Matches([this](int index) { return fields_->Fields(index)->Value(); });
      if (pass && OnFilterRecord.Assigned()) {
        // OnFilterRecord sees state dsFilter, which is set back to dsBrowse even if the handler
        // throws.
        self->state_ = dsFilter;
        ScopeExit browse([self] { self->state_ = dsBrowse; });
        self->OnFilterRecord(self, pass);
      }
    }
  }
  InvalidateCalc();
  return pass;
}

int CompareIndexValues(const Variant& x, const Variant& y) {
  // Nulls equal each other and sort before any value.
  if (x.IsNull() || y.IsNull()) return x.IsNull() == y.IsNull() ? 0 : x.IsNull() ? -1 : 1;
  const auto r = VarCompareValue(x, y);
  return r == TVariantRelationship::vrLessThan      ? -1
         : r == TVariantRelationship::vrGreaterThan ? 1
                                                    : 0;
}

std::vector<TDataSet::IndexKey> TDataSet::IndexKeys() const {
  std::vector<IndexKey> keys;
  for (const QString& part : SplitFieldNames(indexFieldNames_)) {
    const QString name = part.section(QLatin1Char(' '), 0, 0);
    // "name DESC; id" gives name descending, then id ascending; any direction other than DESC
    // counts as ascending.
    const QString dir = part.section(QLatin1Char(' '), 1).trimmed();
    keys.push_back(
        {FieldByName(name), dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
  }
  return keys;
}

void TDataSet::ApplyOrder(std::vector<int>& rows) const {
  const std::vector<IndexKey> keys = IndexKeys();
  if (keys.empty() || rows.size() < 2) return;
  // Decode each key once, then order positions by the decoded values.
  const size_t n = rows.size();
  // values[k][i] holds key k of row i, read once each, so sorting never decodes again.
  std::vector<std::vector<Variant>> values(keys.size(), std::vector<Variant>(n));
  auto* self = const_cast<TDataSet*>(this);
  const int savedRead = readPos_;
  // A temporary slot past the view lets field reads target each row in turn.
  self->view_.push_back(-1);
  self->readPos_ = int(view_.size()) - 1;
  for (size_t i = 0; i < n; ++i) {
    self->view_.back() = rows[i];
    InvalidateCalc();
    for (size_t k = 0; k < keys.size(); ++k) values[k][i] = keys[k].field->Value();
  }
  self->view_.pop_back();
  self->readPos_ = savedRead;
  InvalidateCalc();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps natural order among records with equal keys.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const int c = CompareIndexValues(values[k][a], values[k][b]);
      if (c != 0) return keys[k].descending ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<int> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = rows[order[i]];
  rows.swap(sorted);
}

void TDataSet::RebuildView() {
  ++dataStamp_;
  // The current record's Rowset row is remembered so the cursor can follow it into the new view.
  const int currentRow = RowOfPos(cursor_);
  const bool filtering =
      (filtered_ && (!filterText_.trimmed().isEmpty() || OnFilterRecord.Assigned())) ||
      (masterLink_ && masterLink_->Active() && !masterFields_.trimmed().isEmpty());
  // Filtering or ordering needs the whole result, so it is read first.
  if (filtering || !indexFieldNames_.trimmed().isEmpty()) ReadAll();
  if (filtered_) RebuildFilter();
  std::vector<int> rows;
  if (filtering) {
    rows.reserve(live_.size());
    for (int row : live_)
      if (RecordPasses(row)) rows.push_back(row);
  } else {
    rows = live_;
  }
  ApplyOrder(rows);
  view_.swap(rows);
  posOfRow_.clear();
  int pos = PosOfRow(currentRow);
  // If the record is gone, the cursor keeps its position clamped into the new view: cursor 7 in a
  // 5-record view becomes 4.
  if (pos < 0) pos = view_.empty() ? -1 : std::clamp(cursor_, 0, int(view_.size()) - 1);
  cursor_ = readPos_ = pos;
  // bof holds at the first record or in an empty view.
  bof_ = pos <= 0;
  eof_ = view_.empty();
  InvalidateCalc();
}
