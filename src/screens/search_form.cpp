/*
 * Drives the search dialog over a data grid. FormShow takes the grid from the top argument and
 * copies its dataset and columns into SearchGrid. OK applies the filter and closes only when that
 * succeeds. The other handlers edit the criteria: numeric and date cells open the calculator or
 * calendar picker with the current criterion, and the pick is written back as text. The value list
 * offers the current field's distinct values from the whole dataset. RegisterSearchForms registers
 * the four dialog classes and the pickers for the select and search actions.
 */
#include "search_form.h"

#include "calculator_form.h"
#include "calendar_form.h"
#include "search_value_form.h"

#include "controls/data_grid.h"
#include "controls/search_grid.h"
#include "controls/sql_literals.h"
#include "core/root_environment.h"
#include "core/routines_forms.h"
#include "db/metadata_registry.h"
#include "db/field_classes.h"
#include "db/saved_searches.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/fields.h"
#include "platform/classes/classregistry.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/buttons.h"
#include "platform/ui/labels.h"
#include "platform/ui/listboxes.h"
#include "script/function_components.h"

#include <algorithm>
#include <set>

ORV_DESCRIBE(TSearchForm) {
  c.Field("SearchGrid", &TSearchForm::SearchGrid);
  c.Field("ConditionComboBox", &TSearchForm::ConditionComboBox);
  c.Field("ComboBoxLabel", &TSearchForm::ComboBoxLabel);
  c.Field("ClearBtn", &TSearchForm::ClearBtn);
  c.Field("SaveFilterCheckBox", &TSearchForm::SaveFilterCheckBox);
  c.Method("FormShow", &TSearchForm::FormShow);
  c.Method("OkBtnClick", &TSearchForm::OkBtnClick);
  c.Method("SearchGridEnterKeyDown", &TSearchForm::SearchGridEnterKeyDown);
  c.Method("ClearBtnClick", &TSearchForm::ClearBtnClick);
  c.Method("ConditionComboBoxChange", &TSearchForm::ConditionComboBoxChange);
  c.Method("ConditionComboBoxKeyDown", &TSearchForm::ConditionComboBoxKeyDown);
  c.Method("SaveFilterCheckBoxClick", &TSearchForm::SaveFilterCheckBoxClick);
  c.Method("SearchGridSelectCellValue", &TSearchForm::SearchGridSelectCellValue);
  c.Method("WizSelectedFieldMIClick", &TSearchForm::WizSelectedFieldMIClick);
  c.Method("FormShortCut", &TSearchForm::FormShortCut);
}

namespace {

// Form variables reused by this form's picker calls; the pickers registered for the actions use
// their own.
orvlib::TFormVar gCalcPicker, gCalendarPicker;

// The pending result's top value as a number, when it is one.
bool TakeNumber(TYR* top, double& value) {
  if (top == nullptr) return false;
  top = top->Resolve();
  if (auto* f = dynamic_cast<tyrFloat*>(top)) value = f->Value;
  else if (auto* i = dynamic_cast<tyrInteger*>(top)) value = i->Value;
  else if (auto* v = dynamic_cast<tyrVariant*>(top)) value = v->Value.ToDouble();
  else if (auto* d = dynamic_cast<tyrDateTime*>(top)) value = d->Value;
  else return false;
  return true;
}

// The number a criterion text stands for; either decimal separator is taken.
double CriterionNumber(QString text) {
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  double v = 0;
  if (!TryStrToFloat(text.trimmed(), v)) {
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    TryStrToFloat(text.trimmed(), v);
  }
  return v;
}

// Compares ignoring the letter case of ASCII letters only (other letters by code).
int CompareAsciiText(const QString& a, const QString& b) {
  auto fold = [](QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
  };
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = fold(a[i]);
    const char16_t y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// The grid comes as an object in the top argument; without one, SearchGrid keeps its own dataset.
// The save check box follows the searches' Fixed state.
void TSearchForm::FormShow(TObject* sender) {
  TUtilForm::FormShow(sender);
  if (SearchGrid == nullptr) return;
  TYR* top = Args() != nullptr && Args()->Count() > 0 ? Args()->Top() : nullptr;
  auto* object = top != nullptr ? dynamic_cast<tyrObject*>(top->Resolve()) : nullptr;
  if (auto* grid = object != nullptr ? dynamic_cast<TOrvCustomDBGrid*>(object->Value()) : nullptr) {
    SearchGrid->SetDataSet(grid->DataSet());
    SearchGrid->InitFromGrid(grid);
  }
  if (TOrvSearchObjects* searches = SearchGrid->Searches())
    if (SaveFilterCheckBox != nullptr) SaveFilterCheckBox->SetChecked(searches->Fixed());
}

// The base handler runs first. A filter error keeps the dialog open, focuses the grid and asks for
// its editor mode so the criterion can be corrected.
void TSearchForm::OkBtnClick(TObject* sender) {
  TUtilForm::OkBtnClick(sender);
  if (SearchGrid == nullptr) return;
  SearchGrid->ApplyFilter();
  if (!SearchGrid->ErrorFlag()) {
    if (Modal()) {
      SetModalResult(mrOk);
    } else {
      Close();
    }
    return;
  }
  SetActiveControl(SearchGrid);
  SearchGrid->SetEditorModeWanted(true);
}

// Enter in the grid acts as OK.
void TSearchForm::SearchGridEnterKeyDown(TObject*, TShiftState) { OkBtnClick(this); }

void TSearchForm::ClearBtnClick(TObject*) {
  if (SearchGrid != nullptr) SearchGrid->ClearCriteria();
}

void TSearchForm::ConditionComboBoxChange(TObject*) {
  if (SearchGrid != nullptr && ConditionComboBox != nullptr)
    SearchGrid->SetDisplayText(ConditionComboBox->GetText());
}

void TSearchForm::ConditionComboBoxKeyDown(TObject*, quint16& key, TShiftState) {
  // F2 opens or closes the condition list.
  if (key == VK_F2 && ConditionComboBox != nullptr)
    ConditionComboBox->SetDroppedDown(!ConditionComboBox->DroppedDown());
}

void TSearchForm::SaveFilterCheckBoxClick(TObject*) {
  if (SearchGrid == nullptr || SaveFilterCheckBox == nullptr) return;
  if (TOrvSearchObjects* searches = SearchGrid->Searches())
    searches->SetFixed(SaveFilterCheckBox->Checked());
}

// For numeric fields, a non-empty criterion must pass CheckNumberText or no picker opens. The
// calculator receives this form, the grid and the starting value, and only a numeric result
// replaces the criterion.
void TSearchForm::SearchGridSelectCellValue(TObject* grid, int col, int row, TField* field) {
  if (SearchGrid == nullptr || field == nullptr) return;
  const QString text = SearchGrid->SearchVector(row) != nullptr
                           ? SearchGrid->SearchVector(row)->Criterion(col)
                           : QString();
  if (dynamic_cast<TNumericField*>(field) != nullptr) {
    double v = 0;
    if (!text.isEmpty()) {
      if (!CheckNumberText(text)) return;
      v = CriterionNumber(text);
    }
    std::unique_ptr<TYA> result = orvutilf::ExecuteWithArgs(
        TCalculatorForm::StaticClass(), gCalcPicker,
        new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                  TVarRec(static_cast<const TObject*>(grid)), TVarRec(v)}));
    double picked = 0;
    if (result != nullptr && TakeNumber(result->Top(), picked))
      SearchGrid->SetCriterion(col, row, FloatToStr(picked));
    return;
  }
  // Fields that are neither numeric nor date-time open no picker.
  if (dynamic_cast<TDateTimeField*>(field) == nullptr) return;
  // An empty criterion starts the calendar at Now(). "A..B" is a range, and invalid text on either
  // side opens nothing.
  double lo = Now();
  double hi = lo;
  if (!text.isEmpty()) {
    const qsizetype range = text.indexOf(QLatin1String(".."));
    const QString first = range >= 0 ? text.left(range) : text;
    if (!IsValidDateText(first)) return;
    lo = hi = StrToDate(first);
    if (range >= 0) {
      // At most 100 characters after the ".." are read.
      const QString second = text.mid(range + 2, 100);
      if (!IsValidDateText(second)) return;
      hi = StrToDate(second);
    }
  }
  std::unique_ptr<TYA> result = orvutilf::ExecuteWithArgs(
      TCalendarForm::StaticClass(), gCalendarPicker,
      new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                TVarRec(static_cast<const TObject*>(grid)), TVarRec(lo),
                                TVarRec(hi), TVarRec(2)}));
  if (result == nullptr) return;
  // Result values of other types leave the date as it was.
  auto dateOf = [](TYR* r, double& value) {
    r = r->Resolve();
    if (auto* f = dynamic_cast<tyrFloat*>(r)) value = f->Value;
    else if (auto* d = dynamic_cast<tyrDateTime*>(r)) value = d->Value;
  };
  // The top item is the start, and the item below it the end. With a single item, hi keeps its
  // earlier value, the criterion's end or Now().
  dateOf(result->Top(), lo);
  if (result->Count() >= 2) dateOf(result->GetItem(result->Count() - 2), hi);
  const QString loText = DateToStr(lo);
  const QString hiText = DateToStr(hi);
  // Equal ends are written as a single date; different ends use the "lo..hi" range form.
  SearchGrid->SetCriterion(col, row, loText != hiText ? loText + QStringLiteral("..") + hiText
                                                      : loText);
}

// The first entry is the vector's display name, or an empty string, so the list is never empty.
// The values after it are sorted with ASCII case folding.
QStringList TSearchForm::ValueList() {
  QStringList values;
  TOrvSearchVector* vector = SearchGrid != nullptr ? SearchGrid->SearchVector(SearchGrid->CurrentRow()) : nullptr;
  TDataSet* ds = SearchGrid != nullptr ? SearchGrid->DataSet() : nullptr;
  TField* field = vector != nullptr ? SearchGrid->FieldOfRow(SearchGrid->CurrentRow()) : nullptr;
  if (ds != nullptr && field != nullptr && ds->Active()) {
    const QString keyFields = orvfields::GetKeyFields(ds);
    // The key values are read before the scan moves the cursor, so the user's record can be found
    // again.
    const Variant keys = keyFields.isEmpty() ? Variant() : orvfields::GetKeyValues(ds);
    const TBookmark mark = ds->GetBookmark();
    std::set<QString> distinct;
    ds->DisableControls();
    // Controls stay disabled for the scan and are enabled again when the block ends, even on an
    // exception.
    auto enable = ScopeExit([&] { ds->EnableControls(); });
    {
      // The user's record comes back in every case: by key, else by bookmark.
      auto back = ScopeExit([&] {
        bool found = false;
        if (!keyFields.isEmpty()) {
          // A failing Locate is swallowed; the bookmark is the fallback.
          try {
            found = ds->Locate(keyFields, keys, {});
          } catch (const Exception&) {
          }
        }
        if (!found && !mark.isEmpty() && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
      });
      // The set drops duplicates and orders by QString's own comparison. The stable sort below
      // then reorders with ASCII folding, and ties keep the set's order.
      for (ds->First(); !ds->Eof(); ds->Next()) distinct.insert(field->AsString());
    }
    for (const QString& v : distinct) values << v;
  }
  std::stable_sort(values.begin(), values.end(),
                   [](const QString& a, const QString& b) { return CompareAsciiText(a, b) < 0; });
  values.prepend(vector != nullptr && vector->PropDesc != nullptr ? vector->PropDesc->GetDisplayName()
                                                                 : QString());
  return values;
}

void TSearchForm::WizSelectedFieldMIClick(TObject*) {
  if (SearchGrid == nullptr) return;
  // unique_ptr owns the select dialog and frees it on return. OK writes the chosen text into the
  // current criterion.
  std::unique_ptr<TSearchSelectForm> select(static_cast<TSearchSelectForm*>(
      CreateComponentOfClass(TSearchSelectForm::StaticClass(), nullptr)));
  select->SetItems(ValueList());
  if (TOrvSearchVector* v = SearchGrid->SearchVector(SearchGrid->CurrentRow()))
    select->SelectText(v->GetDisplayText());
  if (select->ShowModal() == mrOk) SearchGrid->SetCurrentCriterion(select->GetSelectedText());
}

namespace orvsearchf {

void RegisterSearchForms() {
  // The search grid is registered before the forms that hold it.
  orvsearchgrid::RegisterSearchGrid();
  const std::initializer_list<TClass> forms = {
      TSearchForm::StaticClass(), TSearchSelectForm::StaticClass(),
      TCalculatorForm::StaticClass(), TCalendarForm::StaticClass()};
  RegisterClasses(forms);
  orvcls::RegisterClasses(forms);
  // The select action's and the search action's dialogs.
  static orvlib::TFormVar calculator, calendar, search;
  orvdm::RegisterPicker(orvdm::TPickerKind::Calculator, TCalculatorForm::StaticClass(), &calculator);
  orvdm::RegisterPicker(orvdm::TPickerKind::Calendar, TCalendarForm::StaticClass(), &calendar);
  orvdm::RegisterPicker(orvdm::TPickerKind::Search, TSearchForm::StaticClass(), &search);
}

}  // namespace orvsearchf
