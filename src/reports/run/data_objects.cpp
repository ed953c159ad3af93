/*
 * Report data objects: their fields, a cached record table with key lookup, the data objects
 * themselves and the list that holds them. Each TRepsData forwards its cursor calls through an
 * operation table that BindKind picks: Sql works on a query's dataset, and Hand works on an
 * in-memory record list loaded into value fields. Calls on an unbound object throw, except
 * IsActive and Close. On an SQL source a statement that was put off runs before the first read.
 * Prepare keeps the old query alive until Open rebuilds the fields.
 */
#include "reports/run/data_objects.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/zquery.h"
#include "reports/lang/routines.h"
#include "reports/output/format_strings.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/run/queries.h"

#include <QtCore/QScopedValueRollback>

#include <algorithm>

// Folds dataset types into the five report kinds; any type not listed, strings included, becomes
// ftString.
TFieldType FieldKindMap(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return ftInteger;
    case ftBoolean: return ftBoolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return ftFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return ftDateTime;
    case ftVariant: return ftVariant;
    default: return ftString;
  }
}

namespace {
// Rows per fetch block, given to each query in SetQuery and again in Reopen.
constexpr int kReportFetchBlock = 2000;
}  // namespace

// ---- Fields ---------------------------------------------------------------------------------

void TRepsField::SetKind(TFieldType kind) {
  DataType = kind;
  // Only integer and float count as numbers; a date-time kind does not.
  IsNumber = (kind == ftInteger || kind == ftFloat) ? 1 : 0;
}

QString TRepsHField::GetAsString() const { return orvReps_Lib::VarToStrDef(Value); }
// A null value reads as 0 or false rather than being converted.
qint32 TRepsHField::GetAsInteger() const { return GetIsNull() ? 0 : Value.ToInt(); }
double TRepsHField::GetAsFloat() const { return GetIsNull() ? 0 : Value.ToDouble(); }
double TRepsHField::GetAsDateTime() const { return GetIsNull() ? 0 : Value.ToDateTime(); }
bool TRepsHField::GetAsBoolean() const { return GetIsNull() ? false : Value.ToBool(); }

// A value read before the source's statement has run runs it (staged): the field then reads
// the first record, as after an opening that ran it at once.
const TField& TRepsQField::Field() const {
  if (Source && Source->ReadPending()) Source->StartRead(false);
  return *DataSetField;
}

Variant TRepsQField::GetValue() const { return Field().AsVariant(); }
QString TRepsQField::GetAsString() const { return Field().AsString(); }
qint32 TRepsQField::GetAsInteger() const { return Field().AsInteger(); }
double TRepsQField::GetAsFloat() const { return Field().AsFloat(); }
double TRepsQField::GetAsDateTime() const { return Field().AsDateTime(); }
bool TRepsQField::GetAsBoolean() const { return Field().AsBoolean(); }
bool TRepsQField::GetIsNull() const { return Field().IsNull(); }

TRepsHField& TRepsFields::AddValueField(const QString& name, TFieldType kind, int displayWidth) {
  auto f = std::make_unique<TRepsHField>();
  f->Name = name;
  f->SetKind(kind);
  // Storage size by kind: integer 4, boolean 1, float and date-time 8, every other kind 0.
  f->DataSize = kind == ftInteger    ? 4
                : kind == ftBoolean  ? 1
                : kind == ftFloat    ? 8
                : kind == ftDateTime ? 8
                                     : 0;
  f->DisplayWidth = displayWidth;
  // The reference is taken before the move; the object stays at the same address inside its
  // unique_ptr, so the reference is still valid after push_back.
  TRepsHField& r = *f;
  items_.push_back(std::move(f));
  return r;
}

TRepsQField& TRepsFields::AddQueryField(TField* field) {
  auto f = std::make_unique<TRepsQField>();
  f->DataSetField = field;
  // Source lets Field() start the owner's put-off read before the first value is read.
  f->Source = Owner;
  f->Name = field->FieldName();
  f->SetKind(FieldKindMap(field->DataType()));
  f->DataSize = field->DataSize();
  f->DisplayWidth = field->DisplayWidth();
  TRepsQField& r = *f;
  items_.push_back(std::move(f));
  return r;
}

// ---- The record cache -----------------------------------------------------------------------

int TCashRecs::IndexOfName(const QString& upperName) const {
  // Names are compared exactly, so callers pass upper-case names.
  for (int k = 0; k < FieldCount; ++k)
    if (FieldNames[k] == upperName) return k;
  return -1;
}

bool TCashRecs::Lookup(const QString& keyName, const QString& keyText, const QString& resultName,
                       Variant& value) const {
  // False when either field is not in the cache or when no row matches.
  const int k = IndexOfName(orvReps_Lib::UpperCase(keyName));
  const int res = IndexOfName(orvReps_Lib::UpperCase(resultName));
  if (k < 0 || res < 0) return false;
  // Both the key text and every cell are converted to the key column's compare kind, so the text
  // "5" matches an integer 5.
  const Variant key = VarAsType(Variant(keyText), TVarType(CompareKinds[k]));
  const auto cell = [&](int row) {
    return VarAsType(Values[size_t(row) * FieldCount + k], TVarType(CompareKinds[k]));
  };
  const int rows = RowCount();
  int found = -1;
  // Binary search only when the cache is ordered by the key column. Ascending sets the direction:
  // on ascending [1,3,5] with key 5, mid 1 holds 3 < 5, so lo becomes 2 and row 2 matches.
  if (OrderIndex == k) {
    int lo = 0, hi = rows - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const Variant c = cell(mid);
      if (c == key) {
        found = mid;
        break;
      }
      if ((c < key) == Ascending)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
  } else {
    // Otherwise the first matching row in row order wins.
    for (int r = 0; r < rows && found < 0; ++r)
      if (cell(r) == key) found = r;
  }
  if (found < 0) return false;
  // Values is stored row by row: the cell of row r and column c is at r * FieldCount + c.
  value = Values[size_t(found) * FieldCount + res];
  return true;
}

// ---- Data objects ---------------------------------------------------------------------------

struct TRepsData::Ops {
  // One function per TRepsData operation; Sql and Hand are the only tables, and BindKind chooses
  // between them.
  void (*First)(TRepsData&);
  void (*Next)(TRepsData&);
  bool (*Bof)(const TRepsData&);
  bool (*Eof)(const TRepsData&);
  bool (*IsActive)(const TRepsData&);
  void (*Open)(TRepsData&);
  void (*Close)(TRepsData&);
  int (*FieldIndex)(const TRepsData&, const QString&);
  void (*SavePosition)(TRepsData&);
  void (*RestorePosition)(TRepsData&);
  int (*FieldCount)(const TRepsData&);
  int (*RecordCount)(const TRepsData&);
  void (*Reopen)(TRepsData&);
  void (*ClearRecords)(TRepsData&);

  static const Ops Sql;
  static const Ops Hand;

  // A source without a record list has no rows.
  static int Rows(const TRepsData& d) { return d.Records ? int(d.Records->size()) : 0; }
  static TDataSet& Ds(const TRepsData& d) {
    // Throws when the source has no query or its query has no dataset.
    if (!d.query_ || !d.query_->DataSet())
      throw Exception(QStringLiteral("Нет запроса у источника данных %1").arg(d.Name));
    return *d.query_->DataSet();
  }
  // The query when it reads its result block by block.
  static TZAbstractRODataset* Blocks(const TRepsData& d) {
    auto* q = d.query_ ? dynamic_cast<TZAbstractRODataset*>(d.query_->DataSet()) : nullptr;
    // A null result means the plain dataset calls apply.
    return q && q->Active() && q->ReadsBlocks() ? q : nullptr;
  }
  // A source whose statement was put off runs it before anything reads it: staged, unless
  // the run has started it as a stream.
  static void Ready(const TRepsData& d) {
    if (d.readPending_) const_cast<TRepsData&>(d).StartRead(false);
  }
  // The next row, from the next block past the end of this one.
  static void Step(TRepsData& d) {
    TDataSet& ds = Ds(d);
    ds.Next();
    if (ds.Eof())
      if (TZAbstractRODataset* b = Blocks(d)) b->FetchNextBlock();
  }
};

// A block reader is sent back to row 0 of its whole result, not just the start of its current
// block.
const TRepsData::Ops TRepsData::Ops::Sql = {
    [](TRepsData& d) {
      Ready(d);
      if (TZAbstractRODataset* b = Blocks(d))
        b->SeekRow(0);
      else
        Ds(d).First();
      // A skipped first record is passed over by Next, which loops past every skipped record in
      // turn.
      if (d.SkipCode && !Ds(d).Eof() && d.Skipped()) d.Next();
    },
    [](TRepsData& d) {
      Ready(d);
      TDataSet& ds = Ds(d);
      // Step loads the next block when the current one runs out, so ds.Eof stays true only at the
      // real end of the result.
      Step(d);
      while (d.SkipCode && !ds.Eof() && d.Skipped()) Step(d);
    },
    [](const TRepsData& d) {
      Ready(d);
      const TZAbstractRODataset* b = Blocks(d);
      // With blocks, the start of the current block is the beginning of the data only when that
      // block starts at row 0.
      return Ds(d).Bof() && (!b || b->BlockStart() == 0);
    },
    [](const TRepsData& d) {
      Ready(d);
      return Ds(d).Eof();
    },
    [](const TRepsData& d) { return d.query_ && d.query_->DataSet()->Active(); },
    [](TRepsData& d) {
      TDataSet& ds = Ds(d);
      // The put-off request is used up by every Open, even one that only rewinds an active
      // dataset.
      const bool putOff = std::exchange(d.putOffOpen_, false);
      if (ds.Active()) {
        Ready(d);
        if (TZAbstractRODataset* b = Blocks(d))
          b->SeekRow(0);
        else
          ds.First();
        return;
      }
      auto* q = dynamic_cast<TZAbstractRODataset*>(&ds);
      // Only a block-reading query can put its statement off.
      if (q && putOff) q->SetPutOffBlocks(true);
      ds.Open();
      // The source is pending only if the query really put its blocks off.
      d.readPending_ = q && q->BlocksPutOff();
      d.Fields.Clear();
      d.oldQuery_.reset();  // no field reads the previous opening's dataset any more
      // Fields are rebuilt from the new dataset, one query field per dataset field, in dataset
      // order.
      for (int i = 0; i < ds.Fields().Count(); ++i) d.Fields.AddQueryField(ds.Fields()[i]);
    },
    [](TRepsData& d) {
      d.readPending_ = false;  // the closing runs what was put off
      if (d.query_) d.query_->DataSet()->Close();
    },
    [](const TRepsData& d, const QString& name) {
      TDataSet& ds = Ds(d);
      return ds.Fields().IndexOf(ds.FieldByName(name));
    },
    [](TRepsData& d) {
      Ready(d);
      if (TZAbstractRODataset* b = Blocks(d)) {
        // A block reader's position is saved as an absolute row: block start 2000 with RecNo 5
        // gives row 2004; RecNo 0 is clamped to the block start.
        d.savedRecNo_ = b->BlockStart() + qMax(0, b->RecNo() - 1);
        d.savedEof_ = b->Eof();
      } else {
        d.savedBookmark_ = Ds(d).GetBookmark();
      }
      d.hasSaved_ = true;
      d.savedHasData_ = d.HasData;
    },
    [](TRepsData& d) {
      if (!d.hasSaved_) return;
      Ready(d);
      if (TZAbstractRODataset* b = Blocks(d)) {
        b->SeekRow(d.savedRecNo_);
        // Seeking lands on the saved last row; Next moves it past that row again.
        if (d.savedEof_) b->Next();  // it was past its last row
      } else {
        Ds(d).GotoBookmark(d.savedBookmark_);
      }
      // A saved position is restored only once.
      d.savedBookmark_.clear();
      d.hasSaved_ = false;
      d.HasData = d.savedHasData_;
    },
    [](const TRepsData& d) { return d.query_ ? d.query_->DataSet()->FieldCount() : 0; },
    [](const TRepsData& d) {
      Ready(d);
      if (TZAbstractRODataset* b = Blocks(d)) return b->CountBlockRows();
      return d.query_ ? d.query_->DataSet()->RecordCount() : 0;
    },
    [](TRepsData& d) {
      TDataSet& ds = Ds(d);
      d.readPending_ = false;  // the closing runs what was put off
      // The TRepsQField objects stay; SqlBindFields points them at the reopened dataset's fields
      // by position.
      ds.Close();
      // A re-queried source opens again and again, mostly for a few rows: a table staged per
      // opening would cost more than its sort gains.
      orvReps_Queries::SetFetchBlock(ds, kReportFetchBlock, false);
      ds.Open();
      d.SqlBindFields();
    },
    nullptr,
};

const TRepsData::Ops TRepsData::Ops::Hand = {
    [](TRepsData& d) {
      // The record is reloaded only when RecNo has moved away from 0; Open has already loaded
      // record 0.
      if (d.RecNo > 0) {
        d.RecNo = 0;
        d.LoadRecord();
      }
      d.BofFlag = true;
      // An empty list is at its end as soon as it is opened.
      d.EofFlag = Rows(d) == 0;
      if (d.SkipCode && !d.EofFlag && d.Skipped()) d.Next();
    },
    [](TRepsData& d) {
      // Moves forward, loading each record, until it reaches one that is not skipped. After the
      // last row EofFlag is set while RecNo stays on that row, and BofFlag is set only when the
      // list is empty.
      while (d.RecNo < Rows(d) - 1) {
        ++d.RecNo;
        d.BofFlag = false;
        d.LoadRecord();
        if (!d.SkipCode || !d.Skipped()) return;
      }
      d.EofFlag = true;
      d.BofFlag = Rows(d) == 0;
    },
    [](const TRepsData& d) { return d.BofFlag; },
    [](const TRepsData& d) { return d.EofFlag; },
    [](const TRepsData& d) { return d.Active; },
    [](TRepsData& d) {
      d.RecNo = 0;
      d.Active = true;
      d.BofFlag = true;
      d.EofFlag = Rows(d) == 0;
      // On an empty list this sets every value field to null.
      d.LoadRecord();
    },
    [](TRepsData& d) {
      d.Active = false;
      // Dropping the list closes the table; AppendNull and ClearRecords create a new one.
      d.Records.reset();
    },
    [](const TRepsData& d, const QString& name) {
      for (int i = 0; i < d.Fields.Count(); ++i)
        if (d.Fields.Item(i).Name.compare(name, Qt::CaseInsensitive) == 0) return i;
      return -1;
    },
    [](TRepsData& d) {
      d.savedRecNo_ = d.RecNo;
      d.savedHasData_ = d.HasData;
      d.savedEof_ = d.EofFlag;
      d.savedBof_ = d.BofFlag;
      d.hasSaved_ = true;
    },
    [](TRepsData& d) {
      if (!d.hasSaved_) return;
      if (d.RecNo != d.savedRecNo_) {
        d.RecNo = d.savedRecNo_;
        d.LoadRecord();
      }
      // A source saved past its last record is there again.
      d.BofFlag = d.savedBof_;
      d.EofFlag = d.savedEof_;
      d.HasData = d.savedHasData_;
    },
    [](const TRepsData& d) { return d.Fields.Count(); },
    [](const TRepsData& d) { return Rows(d); },
    [](TRepsData&) {},
    [](TRepsData& d) {
      // Creates the list when Close has dropped it.
      if (d.Records)
        d.Records->clear();
      else
        d.Records = std::make_unique<TRepsRecords>();
    },
};

TRepsData::TRepsData() = default;
TRepsData::~TRepsData() {
  Fields.Clear();
  // RefreshSQL is unregistered from the format strings before it is destroyed with the object.
  if (RefreshSQL) orvReps_FormatString::UnregisterFormat(RefreshSQL.get());
}

void TRepsData::StartRead(bool forward) {
  // The flag is cleared before the read, so Ready does not start the read a second time.
  readPending_ = false;
  auto* q = query_ ? dynamic_cast<TZAbstractRODataset*>(query_->DataSet()) : nullptr;
  if (q) q->ReadPutOff(forward);
}

bool TRepsData::CountWaits() const {
  const TZAbstractRODataset* b = Ops::Blocks(*this);
  // True while a forward block reader does not yet know its row count, which it reports as
  // negative.
  return b && b->ReadsForward() && b->CursorRowCount() < 0;
}

void TRepsData::SetQuery(std::unique_ptr<IRepQuery> query) {
  query_ = std::move(query);
  if (query_ && query_->DataSet())
    orvReps_Queries::SetFetchBlock(*query_->DataSet(), kReportFetchBlock);
}

namespace {
// Formulas look fields up for every record: compare without building upper-case copies.
bool SameName(const QString& a, const QString& b) {
  // The size check fails fast on most names before the case-insensitive compare runs.
  return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

TRepsField* TRepsData::FindField(const QString& name) const {
  for (int i = 0; i < Fields.Count(); ++i)
    if (SameName(Fields.Item(i).Name, name)) return &Fields.Item(i);
  return nullptr;
}

void TRepsData::Prepare(int kind) {
  // The fields may still read the old query's dataset: it lives on until they are rebuilt.
  if (query_) oldQuery_ = std::move(query_);
  if (Records) Records->clear();
  HasCash = false;
  // The cache and any saved position belong to the previous opening and are dropped.
  CashRecs.reset();
  hasSaved_ = false;
  BindKind(kind);
}

void TRepsData::BindKind(int kind) {
  Kind = kind;
  // A hand-made kind always starts with a new empty record list. Any kind other than Hand or SQL
  // leaves ops_ null, so later calls throw through Unbound.
  if (kind == KindHand) {
    Records = std::make_unique<TRepsRecords>();
    ops_ = &Ops::Hand;
  } else if (kind == KindSQL) {
    ops_ = &Ops::Sql;
  } else {
    ops_ = nullptr;
  }
}

namespace {
[[noreturn]] void Unbound(const TRepsData& d) {
  throw Exception(QStringLiteral("Источник данных %1 не подготовлен").arg(d.Name));
}
}  // namespace

// Returns the operation's result; in the void methods it returns a void expression, which C++
// allows.
#define ORV_OP(call)         \
  if (!ops_) Unbound(*this); \
  return ops_->call

void TRepsData::First() { ORV_OP(First(*this)); }
void TRepsData::Next() { ORV_OP(Next(*this)); }
bool TRepsData::Bof() const { ORV_OP(Bof(*this)); }
bool TRepsData::Eof() const { ORV_OP(Eof(*this)); }
// IsActive and Close work on an unbound object: one reports false and the other does nothing.
bool TRepsData::IsActive() const { return ops_ && ops_->IsActive(*this); }
void TRepsData::Open() { ORV_OP(Open(*this)); }
void TRepsData::Close() {
  if (ops_) ops_->Close(*this);
}
int TRepsData::FieldIndex(const QString& name) const { ORV_OP(FieldIndex(*this, name)); }
void TRepsData::SavePosition() { ORV_OP(SavePosition(*this)); }
void TRepsData::RestorePosition() { ORV_OP(RestorePosition(*this)); }
int TRepsData::FieldCount() const { ORV_OP(FieldCount(*this)); }
int TRepsData::RecordCount() const { ORV_OP(RecordCount(*this)); }
void TRepsData::Reopen() { ORV_OP(Reopen(*this)); }
void TRepsData::ClearRecords() {
  if (!ops_ || !ops_->ClearRecords)
    throw Exception(QStringLiteral("Источник данных %1 не хранит записей").arg(Name));
  ops_->ClearRecords(*this);
}
#undef ORV_OP

bool TRepsData::Skipped() {
  // TestingRecord is true only while the skip formula runs, and it is restored even if Execute
  // throws.
  const QScopedValueRollback<bool> testing(TestingRecord, true);
  Variant v;
  SkipCode->Execute(v);
  // A null or empty result means the record is kept.
  return !v.IsNull() && !v.IsEmpty() && v.ToBool();
}

void TRepsData::SqlBindFields() {
  TDataSet& ds = *query_->DataSet();
  // Binds by position up to the shorter of the two field lists; fields that are not query fields
  // are left alone.
  for (int i = 0; i < Fields.Count() && i < ds.Fields().Count(); ++i)
    if (auto* f = dynamic_cast<TRepsQField*>(&Fields.Item(i))) f->DataSetField = ds.Fields()[i];
}

void TRepsData::LoadRecord() {
  const int rows = Records ? int(Records->size()) : 0;
  // A RecNo outside the list loads nulls. A row shorter than the field list leaves the missing
  // fields null.
  const bool inside = RecNo >= 0 && RecNo < rows;
  for (int i = 0; i < Fields.Count(); ++i) {
    auto* f = dynamic_cast<TRepsHField*>(&Fields.Item(i));
    if (!f) continue;
    const auto& values = inside ? (*Records)[RecNo].Values : std::vector<Variant>();
    f->Value = size_t(i) < values.size() ? values[i] : Variant::Null();
  }
}

TRepsRecord& TRepsData::AppendNull() {
  // A table closed earlier gets its record list back rather than losing the row.
  if (!Records) Records = std::make_unique<TRepsRecords>();
  // The new row has one null per current field.
  Records->push_back(TRepsRecord{std::vector<Variant>(size_t(Fields.Count()), Variant::Null())});
  return Records->back();
}

void TRepsData::AppendCurrent() {
  TRepsRecord& r = AppendNull();
  // Copies each field's current value, whatever the field type, into the new last row.
  for (int i = 0; i < Fields.Count(); ++i) r.Values[i] = Fields.Item(i).GetValue();
}

void TRepsData::DeleteLast() {
  if (Records && !Records->empty()) Records->pop_back();
}

// The row is appended even when there are no fields. Items are split on unescaped commas from
// 1-based position 1 and converted to each field's type: "1,abc" over integer and string fields
// gives 1 and "abc", and a third field stays null. Items beyond the field count are not read.
void TRepsData::AppendFromText(const QString& text) {
  AppendNull();
  const int n = Fields.Count();
  if (n == 0) return;
  int pos = 1;
  QString item;
  int i = 0;
  bool more = true;
  while (i < n && more) {
    more = orvReps_Lib::NextUnescapedItem(item, text, pos, QLatin1Char(','));
    Variant v;
    orvReps_Lib::TypedTextToVariant(v, item, Fields.Item(i).DataType, true);
    Records->back().Values[i] = v;  // a conversion error leaves the row appended
    ++i;
  }
}

// ---- Lists ----------------------------------------------------------------------------------

TRepsDatas::~TRepsDatas() { Clear(); }

void TRepsDatas::Clear() {
  // The list deletes only the objects it owns; External ones are only removed.
  for (TRepsData* d : items_)
    if (d && !d->External) delete d;
  items_.clear();
}

// A negative count is treated as 0; new slots are null.
void TRepsDatas::SetCount(int n) { items_.resize(size_t(std::max(n, 0)), nullptr); }

// Expects an upper-case name; each stored name is upper-cased for the compare.
TRepsData* TRepsDatas::FindByName(const QString& upperName) const {
  for (TRepsData* d : items_)
    if (d && orvReps_Lib::UpperCase(d->Name) == upperName) return d;
  return nullptr;
}

TRepsData* TRepsDatas::FindAnyCase(const QString& name) const {
  for (TRepsData* d : items_)
    if (d && SameName(d->Name, name)) return d;
  return nullptr;
}

// Only the first match is removed.
void TRepsDatas::DeleteByName(const QString& name) {
  const QString u = orvReps_Lib::UpperCase(name);
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (*it && orvReps_Lib::UpperCase((*it)->Name) == u) {
      if (!(*it)->External) delete *it;
      items_.erase(it);
      return;
    }
  }
}

TRepsData* TRepsDatas::NewData() { return AddExisting(new TRepsData()); }

TRepsData* TRepsDatas::AddExisting(TRepsData* data) {
  items_.push_back(data);
  // Owner is set for every object added, both new and existing ones.
  data->Owner = this;
  return data;
}

TRepsData* TRepsDatas::AddNamed(const QString& name, int kind, bool external) {
  TRepsData* d = NewData();
  d->BindKind(kind);
  d->External = external;
  d->Name = name;
  return d;
}

// An existing object is returned, closed unless it is External; kind and external are used only
// when a new object is made.
TRepsData* TRepsDatas::FindOrAdd(const QString& name, int kind, bool external) {
  if (TRepsData* d = FindByName(orvReps_Lib::UpperCase(name))) {
    if (!d->External) d->Close();
    return d;
  }
  return AddNamed(name, kind, external);
}
