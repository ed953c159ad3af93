#pragma once
// The grid in which a user writes search criteria for a list: one row per searchable
// property, one column per alternative (the grid is flipped: rows are vectors, criterion
// columns are records; column 0 holds the captions). From the cells it builds the filter
// and display texts (search_filter.h), puts the filter in force through the list's filter
// (db/list_filter.h: the FILTER parameter, or the dataset's own filter without one), records
// it among the list's saved searches and keeps the combo box of their display texts.
//
// Keys: Enter applies; Right in the last column adds one when the current column holds a
// criterion; Ctrl+Shift+Del clears all, Ctrl+Del the current column, Shift+Del the current
// row; F2 and Shift+Ins / Ctrl+V open the editor; Ctrl+Ins / Ctrl+C copy the criterion; F7
// and the in-cell button ask the owner for a value (OnSelectCellValue).
#include "custom_grid.h"
#include "search_filter.h"

class TCheckBox;
class TComboBox;
class TDataSet;
class TField;
class TOrvSearchGrid;
class TOrvSearchObject;
class TOrvSearchObjects;
class TPropDesc;
class TWinControl;

ORV_EVENT(TNotifyFilterEnterKeyDownEvent, void(TObject*, TShiftState),
          "procedure(Grid: TOrvSearchGrid; Shift: TShiftState)")
ORV_EVENT(TNotifyFilterUpdateEvent, void(TObject*, QString&),
          "procedure(Grid: TOrvSearchGrid; var Filter: string)")
ORV_EVENT(TNotifySelectCellValueEvent, void(TObject*, int, int, TField*),
          "procedure(Grid: TOrvSearchGrid; Col: Integer; Row: Integer; Field: TField)")

class TOrvSearchVector : public TOrvVector {
  ORV_CLASS(TOrvSearchVector, TOrvVector)
  explicit TOrvSearchVector(TCollection* collection) : TOrvVector(collection) {}

  TPropDesc* PropDesc = nullptr;  // not owned
  QStringList Criteria;           // missing entries count as empty

  QString Criterion(int index) const {
    return index >= 0 && index < Criteria.size() ? Criteria[index] : QString();
  }
  void SetCriterionAt(int index, const QString& text);
  QString PropName() const;
  // The criterion at the grid's current criterion column.
  QString GetDisplayText() const override;
  bool IsNull() const override { return GetDisplayText().isEmpty(); }
  void GetValue(Variant& value) const override;
  TTextTitle* CreateTitle(TCollection* collection) override;
};

class TOrvSearchVectorTitle : public TTextTitle {
  ORV_CLASS(TOrvSearchVectorTitle, TTextTitle)
  using TTextTitle::TTextTitle;
};

class TOrvSearchGridVectors : public TOrvGridVectors {
  ORV_CLASS(TOrvSearchGridVectors, TOrvGridVectors)
  TOrvSearchGridVectors(TTextGrid* grid, TClass itemClass) : TOrvGridVectors(grid, itemClass) {}
  // One row per searchable property that the dataset has a field for, in the list's order.
  void Rebuild() override;
};

class TOrvSearchGrid : public TOrvCustomGrid {
  ORV_CLASS(TOrvSearchGrid, TOrvCustomGrid)
  explicit TOrvSearchGrid(TComponent* owner);
  void AfterConstruction() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* value);
  TComboBox* ComboBox() const { return comboBox_; }
  void SetComboBox(TComboBox* value);
  TWinControl* States() const { return states_; }
  void SetStates(TWinControl* value) { states_ = value; }
  TCheckBox* AllCheckBox() const { return allCheckBox_; }
  void SetAllCheckBox(TCheckBox* value) { allCheckBox_ = value; }
  QString InSeparator() const { return inSeparator_; }
  void SetInSeparator(const QString& value) { inSeparator_ = value; }
  int TitleColumnWidth() const { return titleColumnWidth_; }
  void SetTitleColumnWidth(int value);
  int DataColumnWidth() const { return dataColumnWidth_; }
  void SetDataColumnWidth(int value);
  QString DisplayText() const { return displayText_; }
  void SetDisplayText(const QString& text);

  TNotifyFilterEnterKeyDownEvent OnEnterKeyDown;
  TNotifyFilterUpdateEvent OnFilterUpdate;
  TNotifySelectCellValueEvent OnSelectCellValue;

  int RowCountOfVectors() const { return const_cast<TOrvSearchGrid*>(this)->Vectors()->Count(); }
  TOrvSearchVector* SearchVector(int row) const;
  // The row of the property (name compared ignoring case), -1 when none.
  int RowOfProperty(const QString& name) const;
  // The current criterion column and grid row.
  int CriterionIndex() const { return GetRecordIndex(); }
  int CurrentRow() const { return GetVectorIndex(); }
  void SetCurrentCell(int criterion, int row);

  // The criteria as the grammar takes them, with this grid's options.
  QVector<searchfilter::TCriteriaRow> CriteriaRows() const;
  searchfilter::TFilterOptions FilterOptions() const;

  // Builds the filter and display texts; on a bad value the current cell moves to it and
  // ErrorFlag is set.
  QString BuildFilter();
  QString BuildLevel(int level);
  void ApplyFilter();
  void SelectByFilter(const QString& filter);
  void LoadSearch(TOrvSearchObject* search);
  // A new unowned search of the cells (nullptr after an error).
  std::unique_ptr<TOrvSearchObject> MakeSearchObject() const;
  void FillComboBox();
  // Starts from the data grid's current field: its value becomes the first criterion.
  void InitFromGrid(TObject* dataGrid);
  void SetCriterion(int index, int row, const QString& text);
  void SetCurrentCriterion(const QString& text);
  void ClearCriteria();
  void ClearCurrentAlternative();
  void ClearCurrentField();
  bool CurrentCriterionEmpty() const;
  void SetEditorModeWanted(bool value);
  static QString QuoteValue(const QString& s) { return searchfilter::QuoteValue(s); }

  bool ErrorFlag() const { return error_; }
  const QString& FilterText() const { return filterText_; }
  const QString& StatesText() const { return statesText_; }
  TOrvSearchObject* LoadedSearch() const { return loadedSearch_; }
  TOrvSearchObjects* Searches() const;
  TField* FieldOfRow(int row) const;
  // One row per searchable property that the dataset has a field for.
  void RebuildRows();

  // ---- Overrides of the grid family
  void GetCellText(QString& text, TGridVector* vector, int recordIndex, int vectorIndex) override;
  int GetCurrentRecord() override { return GetRecordIndex(); }
  bool DataActive() override;
  bool HasEditButton(int) override { return true; }
  void MoveToRecord(int) override {}
  void ClearSelection() override {}
  void RebuildVectors() override {}
  void DoEditButtonClick() override;
  void KeyDown(quint16& key, TShiftState shift) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Resize() override;
  // Each criterion column is as wide as its longest criterion, never below DataColumnWidth,
  // and the last one takes the width the grid has left: a period stays in sight.
  void FitCriterionColumns();

 protected:
  TTextVectors* CreateVectors() override;
  bool SelectCell(int col, int row) override;
  QString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const QString& text) override;
  void CommitEditText(int col, int row, const QString& text) override;
  void LayoutChanged() override;

 private:
  // Removes the empty criterion columns after grid column col.
  void TrimColumnsAfter(int col);
  void SelectComboItem(const QString& text);

  TDataSet* dataSet_ = nullptr;
  TComboBox* comboBox_ = nullptr;
  TWinControl* states_ = nullptr;
  TCheckBox* allCheckBox_ = nullptr;
  QString inSeparator_ = QStringLiteral(";");
  int titleColumnWidth_ = 100;
  int dataColumnWidth_ = 100;
  QString displayText_;
  QString filterText_;
  QString statesText_;
  bool error_ = false;
  bool editorWanted_ = false;
  bool fitting_ = false;
  TOrvSearchObject* loadedSearch_ = nullptr;
  TObject* dataGrid_ = nullptr;
};

namespace orvsearchgrid {
// Makes TOrvSearchGrid known to component text and scripts.
void RegisterSearchGrid();
}  // namespace orvsearchgrid
