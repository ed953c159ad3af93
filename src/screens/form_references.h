#pragma once
// The form-reference object of a base form: the form's selection handler. SetForm finds
// "SearchAction", "CopyRecAction" and "SelectAction" (each must be an action: a form without
// them is a broken resource) and "CopyContAction" (optional).
//
// It follows the data-aware grid that took the focus last (Grid) and the property control of
// that grid's current cell (FieldControl), and gives the select action a picker for the
// cell's field: the list's selection script for a field linked to a list (".Выбор" unless
// the list's first menu entry names a script beginning with a blank), the calculator for a
// number, the calendar for a date, a file-open dialog for a text field named FILEPATH...; the
// action is enabled exactly when a picker fits. A picker that returns nothing (Escape) leaves
// the field as it was. Searching opens the registered search dialog on the focused grid;
// copying a record inserts a copy of the focused grid's current record into its list.
#include "data_modules.h"

#include "platform/classes/component.h"

#include <vector>

class TDataSet;
class TField;
class TOrvCustomDBGrid;
class TPropControl;

class TXOrvFormRefs : public TComponent, public IXOrvSelection {
  ORV_CLASS(TXOrvFormRefs, TComponent)
  explicit TXOrvFormRefs(TComponent* owner) : TComponent(owner) {}
  void SetForm(TComponent* form);
  // 0 search, 1 copy record, 2 select, 3 full copy; nullptr when missing.
  TBasicAction* Action(int index) const;
  // Insertion of a data-aware grid binds its events; removals forget what goes.
  void Notification(TComponent* component, TOperation operation) override;
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }
  // The form's idle update: grids put on the form since get their events bound (on-enter and
  // column-enter tell the selection, the ellipsis runs the select action), search follows the
  // focused grid, and the select action is bound again to its current cell.
  void UpdateActions();
  void BindInserted();

  void SelectionChanged(TObject* sender) override;
  void ExecuteSelect() override { Execute(2); }
  void SearchClick() override;
  // A copy of the focused grid's current record as a new record of its list (the list's
  // insert with the record's values), when the grid may insert.
  void CopyRecClick() override;
  TOrvCustomDBGrid* Grid() const;
  TPropControl* FieldControl() const;

  enum TPicker { pkNone, pkLookup, pkCalculator, pkCalendar, pkFile };
  TPicker Picker() const { return picker_; }

  // The select action's handlers, one per picker.
  void LookupExecute(TObject*);
  void CalculatorExecute(TObject*);
  void CalendarExecute(TObject*);
  void FileExecute(TObject*);
  // The file dialog's filter and the filter index for the current file name.
  static QString FileFilter();
  static int FileFilterIndex(const QString& fileName);

 private:
  void Execute(int index);
  void EllipsisClick(TObject*) { ExecuteSelect(); }
  void SearchExecute(TObject*) { SearchClick(); }
  void Unbind();
  // The focused grid of the form when it has a dataset.
  TOrvCustomDBGrid* ActiveGrid() const;
  // The focused grid when a record of its list may be copied (nullptr otherwise).
  TOrvCustomDBGrid* CopyableGrid() const;
  // The lookup of one control, then of the links' next fields (depth counts the chain).
  void RunLookup(TPropControl* control, int depth);
  // Runs a calculator or calendar on args; the picked value, empty when none.
  Variant RunPicker(orvdm::TPickerKind kind, class TYA* args);
  // Whether the grid's current column may be written (and shows this field).
  bool ColumnWritable() const;
  bool CellWritable(TField* field) const;
  TBasicAction* actions_[4] = {};
  qint64 form_ = 0;
  qint64 grid_ = 0;
  qint64 control_ = 0;
  std::vector<qint64> inserted_;
  TPicker picker_ = pkNone;
};
