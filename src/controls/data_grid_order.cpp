// The flat data grid: its window of records shown row by row, and the order a click on a
// column title gives the list: in memory, or on the server through the list's "ORDER"
// parameter (the list is read again and the same record made current).
#include "controls/data_grid.h"
#include "controls/grid_input.h"

#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/typedchars.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>

namespace {

// Milliseconds of a process-wide steady clock.
qint64 Now() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

bool HasOrderParam(TDataSet* ds) {
  for (int i = 0; i < orvdbutils::ParamCount(ds); ++i)
    if (orvdbutils::GetParamName(ds, i).compare(QLatin1String("ORDER"), Qt::CaseInsensitive) ==
        0)
      return true;
  return false;
}

}  // namespace

namespace orvdbgrid {

std::vector<std::pair<QString, bool>> OrderItems(const QString& order) {
  std::vector<std::pair<QString, bool>> items;
  for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString item = part.trimmed().toUpper();
    if (item.isEmpty()) continue;
    items.emplace_back(item.section(QLatin1Char(' '), 0, 0), item.contains(QLatin1String(" DESC")));
  }
  return items;
}

QString NextOrder(const QString& current, const QString& clicked, bool ascendingShown, bool ctrl) {
  QString name = clicked.toUpper();
  const QString now = current.toUpper();
  const bool descending = ascendingShown;
  if (!descending && !ctrl && now == QLatin1Char(' ') + name + QLatin1String(" DESC"))
    name.clear();
  if (name.isEmpty()) return QString();
  QStringList kept;
  if (ctrl)
    for (const auto& [item, desc] : OrderItems(now))
      if (item != name)
        kept << QLatin1Char(' ') + item + QLatin1Char(' ') + (desc ? QLatin1String("DESC") : QLatin1String(""));
  kept << QLatin1Char(' ') + name + QLatin1Char(' ') + (descending ? QLatin1String("DESC") : QLatin1String(""));
  return kept.join(QLatin1Char(','));
}

QString OrderToIndexNames(const QString& order) {
  QStringList names;
  for (const auto& [name, desc] : OrderItems(order))
    names << (desc ? name + QLatin1String(" DESC") : name);
  return names.join(QLatin1Char(';'));
}

QString IndexNamesToOrder(const QString& names) {
  QStringList items;
  for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString item = part.trimmed().toUpper();
    const bool desc = item.endsWith(QLatin1String(" DESC"));
    const QString name = item.section(QLatin1Char(' '), 0, 0);
    items << QLatin1Char(' ') + name + QLatin1Char(' ') + (desc ? QLatin1String("DESC") : QLatin1String(""));
  }
  return items.join(QLatin1Char(','));
}

}  // namespace orvdbgrid

TOrvFlatDBGrid::TOrvFlatDBGrid(TComponent* owner) : TOrvCustomDBGrid(owner) {
  SetScrollBars(ssBoth);
}

void TOrvFlatDBGrid::Scroll(int distance) {
  (void)distance;
  if (DataLink()->RecordCount() != GetLogicalRecordCount()) UpdateRowCount();
  SyncCurrentRecord();
  Invalidate();
  UpdateVertScrollBar();
}

void TOrvFlatDBGrid::ApplyColumnWidths() {
  // The indicator column holds one glyph (9 pixels wide) with a margin.
  if (Options().Contains(dgIndicator) && !Flipped()) SetColWidths(0, 14);
  for (int i = 0; i < Columns()->Count(); ++i) {
    const int w = Columns()->GetVector(i)->Width();
    const int cell = VectorToGrid(i);
    if (cell < 0 || cell >= GetVectorCount()) continue;
    if (Flipped())
      SetRowHeights(cell, std::max(w, 0));
    else
      SetColWidths(cell, std::max(w, 0));
  }
}

void TOrvFlatDBGrid::SetFixedDataVecsSetting(int v) {
  fixedDataVecs_ = std::max(0, v);
  ApplyFixedDataVecs();
}

// The first data columns stay at the left beside the indicator while the dataset is open.
void TOrvFlatDBGrid::ApplyFixedDataVecs() {
  TDataSet* ds = DataSet();
  const int indicator = Options().Contains(dgIndicator) ? 1 : 0;
  const bool open = ds != nullptr && ds->Active();
  const int frozen = open ? std::clamp(fixedDataVecs_, 0, std::max(0, Columns()->Count() - 1)) : 0;
  fixedApplied_ = open;
  if (VectorOffset() == frozen && GetFixedVectors() == frozen + indicator) return;
  SetFixedDataVecs(frozen);
  SetVectorOffset(frozen);
  SetFixedVectors(frozen + indicator);
  ApplyColumnWidths();
}

bool TOrvFlatDBGrid::IsSumTitle() {
  TDataSet* ds = DataSet();
  TListDesc* list = ds != nullptr ? orvdblists::ObjListDesc(ds) : nullptr;
  return list != nullptr && list->HasSumTitle();
}

qint64 TOrvFlatDBGrid::SinceLayout() const { return Now() - lastLayout_; }

void TOrvFlatDBGrid::RebuildVectors() {
  TDataSet* ds = DataSet();
  if (TListDesc* list = ds != nullptr ? orvdblists::ObjListDesc(ds) : nullptr)
    if (list->FixedColumnCount() != 0) fixedDataVecs_ = list->FixedColumnCount();
  TOrvCustomDBGrid::RebuildVectors();
  ApplyFixedDataVecs();
  if (!ComponentState().Contains(csLoading)) {
    ApplyRowHeights();
    UpdateRowCount();  // the rows that fit depend on their height
  }
  lastLayout_ = Now();
  auto* keys = Supports<IListKeys>(ds);
  const bool orderable = DataActive() && ds->State() == dsBrowse && keys != nullptr &&
                         !keys->KeyFieldNames().isEmpty();
  for (int i = 0; i < Columns()->Count(); ++i) {
    TOrvDBVector* column = Columns()->GetVector(i);
    column->OrderName = orderable ? ColumnOrderName(column) : QString();
  }
  ShowOrderGlyphs();
  // A form's enter handler looks at the columns: it sees the new ones.
  if (Focused()) OnEnter(this);
}

// A data row is one text line of the grid font (with its line) per line of a record; the
// title row is as high as the tallest column title font needs, per title line.
void TOrvFlatDBGrid::ApplyRowHeights() {
  TCanvas* canvas = MeasureCanvas();
  TFont saved;
  saved.Assign(canvas->Font());
  auto lineHeight = [canvas](TFont* font) {
    canvas->Font()->Assign(font);
    return canvas->TextHeight(QStringLiteral("Fj")) + 5;
  };
  int row = lineHeight(Font());
  if (Options().Contains(dgRowLines)) row += GridLineWidth();
  SetDefaultRowHeight(row * std::max(1, RowLines()));
  // A row that was a title before titles went off is a data row now.
  for (int r = GetFixedRows(); r < RowCount(); ++r)
    if (RowHeights(r) != DefaultRowHeight()) SetRowHeights(r, DefaultRowHeight());
  if (Options().Contains(dgTitles) && !Flipped() && GetFixedRows() > 0) {
    int title = 0;
    for (int i = 0; i < Columns()->Count(); ++i)
      if (TTextTitle* t = Columns()->GetVector(i)->Title())
        title = std::max(title, lineHeight(t->Font()));
    if (title == 0) title = lineHeight(TitleFont());
    SetRowHeights(GetFixedRows() - 1, title * std::max(1, TitleLines()));
  }
  canvas->Font()->Assign(&saved);
  if (ExtendedTitles()->LevelCount() > 0) ApplyHeights();
}

QString TOrvFlatDBGrid::ColumnOrderName(TOrvDBVector* column) {
  TField* field = column->Field();
  if (field == nullptr) return QString();
  if (!field->Lookup()) return field->FieldName();
  TPropDesc* desc = orvdblists::FieldPropDesc(field);
  if (desc == nullptr) return field->FieldName();
  QString name = desc->ParentFieldName();
  if (name.isEmpty()) {
    TDataSet* ds = DataSet();
    for (int i = 0; i < ds->FieldCount() && name.isEmpty(); ++i) {
      TPropDesc* other = orvdblists::FieldPropDesc(ds->Fields()[i]);
      if (other != nullptr && other->ParentFieldName().toUpper() == field->FieldName().toUpper())
        name = ds->Fields()[i]->FieldName();
    }
  }
  if (name.isEmpty()) name = field->FieldName();
  if (name == field->FieldName() && !desc->Search) return QString();
  return name;
}

QString TOrvFlatDBGrid::CurrentOrder() {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return QString();
  if (!ds->IndexFieldNames().isEmpty()) return orvdbgrid::IndexNamesToOrder(ds->IndexFieldNames());
  if (!HasOrderParam(ds)) return QString();
  const Variant v = orvdbutils::GetParamValueByName(ds, QStringLiteral("ORDER"));
  return v.IsNull() || v.IsEmpty() ? QString() : v.ToString();
}

void TOrvFlatDBGrid::ShowOrderGlyphs() {
  for (int i = 0; i < Columns()->Count(); ++i)
    if (TTextTitle* title = Columns()->GetVector(i)->Title()) title->SetIndIndex(-1);
  for (const auto& [name, desc] : orvdbgrid::OrderItems(CurrentOrder())) {
    for (int i = 0; i < Columns()->Count(); ++i) {
      TOrvDBVector* column = Columns()->GetVector(i);
      if (column->OrderName.compare(name, Qt::CaseInsensitive) != 0) continue;
      if (TTextTitle* title = column->Title())
        title->SetIndIndex(desc ? GlyphSortedZA : GlyphSortedAZ);
      break;
    }
  }
}

// Typing on a read-only text column finds the first record whose value begins with what was
// typed; a pause of two seconds starts a new search. Not from a record being changed: the move
// would post it half done.
bool TOrvFlatDBGrid::CharTyped(QChar key) {
  static qint64 lastKey = -100000;
  if (!gridinput::SearchesColumn(this)) return false;
  TField* field = SelectedField();
  TDataSet* ds = DataSet();
  if (key == QChar(8) || key == QChar(27)) {
    searchText_.clear();
    return false;
  }
  if (!IsTypedChar(key)) return false;
  if (Now() - lastKey > 2000) searchText_.clear();
  lastKey = Now();
  if (searchText_.size() >= 32) return false;
  const QString text = searchText_ + key;
  EndFastScroll();
  const bool disable = !ds->ControlsDisabled();
  if (disable) ds->DisableControls();
  bool found = false;
  {
    ScopeExit enable([ds, disable] {
      if (disable) ds->EnableControls();
    });
    found = ds->Locate(field->FieldName(), Variant(text),
                       TLocateOptions(loCaseInsensitive | loPartialKey));
  }
  if (found) searchText_ = text;
  return found;
}

void TOrvFlatDBGrid::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  clickShift_ = shift;
  TOrvCustomDBGrid::DoMouseUp(button, shift, x, y);
  clickShift_ = {};
}

void TOrvFlatDBGrid::DoTitleClick(TGridVector* vector) {
  TOrvCustomDBGrid::DoTitleClick(vector);
  TDataSet* ds = DataSet();
  auto* keys = Supports<IListKeys>(ds);
  auto* column = dynamic_cast<TOrvDBVector*>(vector);
  // A click right after the columns were rebuilt is the end of a column drag, not an order.
  if (column == nullptr || SinceLayout() < 100 || ds == nullptr || ds->State() != dsBrowse ||
      keys == nullptr || keys->KeyFieldNames().isEmpty())
    return;
  const QString name = column->OrderName.toUpper();
  if (name.isEmpty()) return;
  const bool useParam = HasOrderParam(ds);
  TField* field = column->Field();
  if (field != nullptr && field->Lookup() && name == field->FieldName().toUpper() && !useParam)
    return;
  const bool ctrl = clickShift_.Contains(ssCtrl);
  const bool ascendingShown = column->Title() != nullptr &&
                              column->Title()->IndIndex() == GlyphSortedAZ;
  const QString order = orvdbgrid::NextOrder(CurrentOrder(), name, ascendingShown, ctrl);

  EndFastScroll();
  const QString keyNames = keys->KeyFieldNames();
  const Variant keyValues = ds->FieldValues(keyNames);
  if (!useParam) {
    ds->SetIndexFieldNames(orvdbgrid::OrderToIndexNames(order));
  } else {
    ds->SetIndexFieldNames(QString());
    orvdbutils::SetParamValueByName(ds, QStringLiteral("ORDER"),
                                    order.isEmpty() ? Variant::Null() : Variant(order), ftString);
    ds->Close();
    ds->Open();
  }
  if (!keyValues.IsEmpty() && !keyValues.IsNull()) ds->Locate(keyNames, keyValues, {});
  RelayoutColumns();
}
