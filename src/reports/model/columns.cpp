/*
 * Implements the report column model. A TCol keeps one total accumulator per grouping level,
 * derives sums, averages and counts from them, and applies COLSIF visibility from a level's
 * counts. It also keeps a width histogram for automatic widths. TCols owns the columns through
 * unique_ptr, finds them by reference or alias and field, and works out positions on horizontal
 * pages from each column's CurMaskSpan. TCalcCols is a non-owning list of calculated columns kept
 * in CalcOrder.
 */
#include "reports/model/columns.h"

#include "reports/lang/argument_words.h"
#include "reports/model/cross_tabs.h"

#include <algorithm>

namespace {

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

void TCol::Assign(const TCol& source) {
  *this = source;
  // The copy pointed ValueTarget and CurProps into the source, so both are pointed back at this
  // column's own members.
  ValueTarget = &Value;
  AutoWidths.clear();
  AutoWidthCount = 0;
  CurMaskSpan = source.MaskSpan;
  CurProps = &BodyProps;
}

double TCol::GetTotal(int level, int recCount, int kind) const {
  if (level < 0 || level >= static_cast<int>(Totals.size())) return 0;
  const TTtlSum& t = Totals[level];
  const double sum = t.Sum.Value();
  // A zero count returns the sum unchanged. Example: sum 10 over 4 records gives 2.5.
  const auto average = [&](qint32 count) { return count == 0 ? sum : sum / count; };
  // A negative kind selects the column's own TotalKind.
  switch (kind < 0 ? TotalKind : static_cast<TTtlType>(kind)) {
    case ttSum:
    case ttSumExist:
    case ttSumVisible: return sum;
    case ttAverage: return average(recCount);
    case ttAverageExist: return average(t.ExistCount);
    case ttAverageNotNull: return average(t.NotNullCount);
    case ttAverageNotZero: return average(t.NotZeroCount);
    case ttCount: return recCount;
    case ttCountExist: return t.ExistCount;
    case ttCountNotNull: return t.NotNullCount;
    case ttCountNotZero: return t.NotZeroCount;
    default: return 0;
  }
}

Variant TCol::GetTotalValue(int level, int recCount) const {
  const double v = GetTotal(level, recCount);
  const bool counts = TotalKind >= ttCount && TotalKind <= ttCountNotZero;
  // Integer columns and counts stay 64-bit integers; averages may be fractional.
  const bool average = TotalKind >= ttAverage && TotalKind <= ttAverageNotZero;
  // ValueType 3 gives a truncated qint64 for sums. Example: an ttAverage of 2.5 stays the double
  // 2.5, but the sum 7.9 becomes 7.
  if (counts || (ValueType == 3 && !average)) return Variant(static_cast<qint64>(v));
  return Variant(v);
}

void TCol::ClearTotals(int fromLevel) {
  // A negative fromLevel clears every level.
  for (size_t i = qMax(0, fromLevel); i < Totals.size(); ++i) Totals[i] = TTtlSum{};
}

void TCol::AddToTotals(const Variant& value, bool hadRecord) {
  const bool missing = value.IsNull() || value.IsEmpty();
  for (TTtlSum& t : Totals) {
    if (missing) {
      // A null or empty value counts only as existing, and only when the column took a record.
      if (hadRecord) ++t.ExistCount;
      continue;
    }
    if (!IsNumeric) {
      ++t.ExistCount;
      ++t.NotNullCount;
      // For non-numeric columns only an empty string fails to count as non-zero.
      if (!(value.IsString() && value.ToString().isEmpty())) ++t.NotZeroCount;
      continue;
    }
    // A numeric string that does not parse converts to 0, so it counts as existing and not null
    // but is neither summed nor counted as non-zero.
    const double d = value.IsString() ? value.ToString().toDouble() : value.ToDouble();
    ++t.ExistCount;
    ++t.NotNullCount;
    if (d != 0) {
      t.Sum.Add(d);
      ++t.NotZeroCount;
    }
  }
}

void TCol::ClampWidth() {
  // The minimum is checked first, so an unset width of -1 with MinWidth 5 becomes 5, not
  // DefaultWidth.
  if (MinWidth >= 0 && Width < MinWidth)
    Width = MinWidth;
  else if (MaxWidth >= 0 && Width > MaxWidth)
    Width = MaxWidth;
  else if (Width == -1)
    Width = DefaultWidth;
}

void TCol::ApplyHideIfTotals(int level) {
  if (ColsIfCond == 0 || level < 0 || level >= static_cast<int>(Totals.size())) return;
  const TTtlSum& t = Totals[level];
  // Rule codes: 1 AllNull, 2 AllZero, 3 AllNotExist.
  const qint32 count =
      ColsIfCond == 1 ? t.NotNullCount : ColsIfCond == 2 ? t.NotZeroCount : t.ExistCount;
  // Any value of the kind restores the state saved before COLSIF took effect.
  if (count > 0) {
    Visible = SavedVisible;
    Hidden = SavedHidden;
    OutlineLevel = SavedOutlineLevel;
    return;
  }
  // Actions: 1 Hide, 3 Del, 4 Show.
  if (ColsIfAction == 1) {
    // Hide keeps the column visible but marks it hidden.
    Visible = Hidden = true;
  } else if (ColsIfAction == 3) {
    Visible = false;
  } else if (ColsIfAction == 4) {
    Visible = true;
    Hidden = false;
  }
  if (ColsIfLevel >= 0) OutlineLevel = ColsIfLevel;
}

void TCol::AddAutoWidthSample(int width) {
  if (AutoWidthPercent >= 100) {
    // At 100 percent only the largest width is kept, and it is stored in AutoWidthCount.
    AutoWidthCount = qMax(AutoWidthCount, width);
    return;
  }
  // Below 100 percent AutoWidthCount is the number of samples, and the histogram stays sorted by
  // width.
  ++AutoWidthCount;
  auto it = AutoWidths.begin();
  while (it != AutoWidths.end() && it->Width < width) ++it;
  if (it != AutoWidths.end() && it->Width == width)
    ++it->Count;
  else
    AutoWidths.insert(it, TAutoWidth{width, 1});
}

int TCol::GetAutoWidth() const {
  if (AutoWidthPercent >= 100) return AutoWidthCount;
  if (AutoWidthCount <= 0 || AutoWidths.empty()) return 0;
  qint64 running = 0;
  for (const TAutoWidth& a : AutoWidths) {
    running += a.Count;
    // Returns the smallest width that covers the percentage of samples. Example: widths 5×3 and
    // 8×1 at 75 percent give a running share of 3/4 = 75 at width 5.
    if (double(running) * 100 / AutoWidthCount >= AutoWidthPercent) return a.Width;
  }
  return AutoWidths.back().Width;
}

int TCol::GetHPagePos(int page, bool start) const {
  if (!IsOnHPage(page)) return 0;
  const int offset =
      page >= 0 && page < static_cast<int>(HPageOffsets.size()) ? HPageOffsets[page] : 0;
  // Mask columns are 1-based. Example: offset 4 and span 2 give 5 at the start and 6 at the end.
  return start ? offset + 1 : offset + CurMaskSpan;
}

bool TCol::MatchesHeadRef(const QString& ref) const {
  const QString name = FieldName.toUpper();
  const int dot = ref.indexOf(QLatin1Char('.'));
  // Without a dot only the field name is compared, and the column's alias is ignored.
  if (dot < 0) return ref == name;
  return ref.left(dot) == Alias.toUpper() && ref.mid(dot + 1) == name;
}

// ---- TCols ----------------------------------------------------------------------------------

TCol& TCols::Add() {
  items_.push_back(std::make_unique<TCol>());
  return *items_.back();
}

TCol& TCols::Insert(int index) {
  index = std::clamp(index, 0, Count());
  return **items_.insert(items_.begin() + index, std::make_unique<TCol>());
}

int TCols::IndexOf(const TCol* col) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].get() == col) return i;
  return -1;
}

void TCols::Move(int from, int to) {
  // A target past the end means the last index; a negative target or source leaves the order
  // unchanged.
  to = std::min(to, Count() - 1);
  if (from < 0 || from >= Count() || to < 0 || from == to) return;
  auto col = std::move(items_[size_t(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(col));
}

int TCols::IndexOfRefFrom(const QString& ref, int start) const {
  QString alias, name, qualifier, level, param, value;
  orvReps_Values::ParseFieldRef(ref, alias, name, qualifier, level, param, value);
  // An unqualified reference means alias A.
  if (alias.isEmpty()) alias = QStringLiteral("A");
  for (int i = qMax(0, start); i < Count(); ++i)
    if (SameText(items_[i]->Alias, alias) && SameText(items_[i]->FieldName, name)) return i;
  return -1;
}

TCol* TCols::FindCol(const QString& ref) const {
  const int i = IndexOfRefFrom(ref, 0);
  return i < 0 ? nullptr : items_[i].get();
}

TCol* TCols::FindColByFieldAlias(const QString& alias, const QString& fieldName,
                                 const TCol* from) const {
  // A cross case's own body columns are searched before all columns.
  if (from && from->Hor)
    for (TCol* c : from->Hor->Cols)
      if (SameText(c->Alias, alias) && SameText(c->FieldName, fieldName)) return c;
  for (const auto& c : items_)
    if (SameText(c->Alias, alias) && SameText(c->FieldName, fieldName)) return c.get();
  return nullptr;
}

void TCols::ClampWidths(bool all) {
  for (const auto& c : items_)
    if (all || !c->AutoWidth) c->ClampWidth();
}

void TCols::ApplyHideIfTotals(int level) {
  for (const auto& c : items_)
    if ((c->Visible || c->Kind == 0) && c->ColsIfCond != 0 &&
        (c->ColsIfAction != 0 || c->ColsIfLevel >= 0))
      c->ApplyHideIfTotals(level);
}

TCol* TCols::ColOnHPage(int n, int page) const {
  for (const auto& c : items_)
    if (c->IsOnHPage(page) && --n == 0) return c.get();
  return nullptr;
}

int TCols::GetHPageOffset(int n, int page, bool start) const {
  int sum = 0;
  for (const auto& c : items_) {
    if (!c->IsOnHPage(page)) continue;
    // Example: page spans 2, 1 and 3 with n=3 give start 4 and end 6; an n past the last column
    // returns the page's full width.
    if (--n == 0) return start ? sum + 1 : sum + c->CurMaskSpan;
    sum += c->CurMaskSpan;
  }
  return sum;
}

void TCols::SizeTotals(int levels) {
  // Each column gets at least level 0.
  for (const auto& c : items_) c->Totals.assign(qMax(1, levels), TTtlSum{});
}

// ---- TCalcCols ------------------------------------------------------------------------------

void TCalcCols::InsertByOrder(TCol* col) {
  auto it = items_.begin();
  while (it != items_.end() && (*it)->CalcOrder <= col->CalcOrder) ++it;
  items_.insert(it, col);
}

void TCalcCols::Remove(const TCol* col) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (*it == col) {
      items_.erase(it);
      return;
    }
}
