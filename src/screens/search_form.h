#pragma once
// "Поиск": the search dialog of a list. A search grid over the list's dataset (usually the
// data grid the user works in, given as the argument), the combo box of the list's saved
// searches, "Очистить", and a check box that fixes the applied filter as the list's standing
// one. OK (or Enter in the grid) applies the filter and closes; a bad criterion keeps the
// dialog open with the editor on it. F7 opens the calculator on a number cell and the
// calendar on a date cell; the in-cell button and "Выбрать" open "Выбор значения".
#include "tool_windows.h"

class TCheckBox;
class TComboBox;
class TField;
class TLabel;
class TOrvSearchGrid;
class TButton;

class TSearchForm : public TResultForm {
  ORV_CLASS(TSearchForm, TResultForm)
  explicit TSearchForm(TComponent* owner) : TResultForm(owner) {}

  void FormShow(TObject* sender);
  void OkBtnClick(TObject* sender) override;
  void SearchGridEnterKeyDown(TObject* grid, TShiftState shift);
  void ClearBtnClick(TObject*);
  void ConditionComboBoxChange(TObject*);
  void ConditionComboBoxKeyDown(TObject*, quint16& key, TShiftState shift);
  void SaveFilterCheckBoxClick(TObject*);
  void SearchGridSelectCellValue(TObject* grid, int col, int row, TField* field);
  void WizSelectedFieldMIClick(TObject*);
  void FormShortCut(TObject*, quint16, TShiftState, bool&) {}

  // The distinct values of the current row's field, sorted ignoring ASCII letter case, with
  // the property's caption first; the dataset comes back to the record it was on.
  QStringList ValueList();

  TOrvSearchGrid* SearchGrid = nullptr;
  TComboBox* ConditionComboBox = nullptr;
  TLabel* ComboBoxLabel = nullptr;
  TButton* ClearBtn = nullptr;
  TCheckBox* SaveFilterCheckBox = nullptr;
};

namespace orvsearchf {
// Makes the search dialog, its value list, the calculator and the calendar known by class.
void RegisterSearchForms();
}  // namespace orvsearchf
