#pragma once
// The standard list frame: a data-aware group-box frame holding one data grid and the grid's
// context menu. It binds itself to "ObjDM.ObjDS" of the newest script root when nothing else
// was bound; copies and pastes through the clipboard; hides and shows columns (whole title
// groups too); shows floating-point columns rounded; drives the grid's multi-select keys;
// stores a dropped tree node's id in DropFieldName; and offers the system user jumps to the
// list's setup and to the client form's script.
#include "group_box_frames.h"

#include "controls/custom_grid.h"

#include <vector>

class TField;
class TListDesc;
class TMenuItem;
class TOrvDBGrid;
class TPopupMenu;

class TGridFrame : public TDBGroupBoxFrame {
  ORV_CLASS(TGridFrame, TDBGroupBoxFrame)
  explicit TGridFrame(TComponent* owner) : TDBGroupBoxFrame(owner) {}
  void AfterConstruction() override;
  void Loaded() override;
  void SetDataSource(TDataSource* value) override;

  TOrvDBGridOptions Options() const;
  void SetOptions(TOrvDBGridOptions value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);

  // The menu prepared for the grid cell (column, row) the mouse is on.
  void DBGridPopupMenuPopup(TObject* sender);
  void PreparePopup(int col, int row);
  void CopyCellMIClick(TObject*);
  void CopyTGridMIClick(TObject*);
  void CopyGridMIClick(TObject*);
  void PasteMIClick(TObject*);
  void PasteAllMIClick(TObject*);
  void RefreshGridMIClick(TObject*);
  void GridCreateItemMIClick(TObject*) {}
  // Hides the column the menu was prepared for, or every column of its title group.
  void HideGridColumnMIClick(TObject*);
  // Rebuilds the "Показать" sub-menu from the fields the grid does not show.
  void ShowGridColumnsMIClick(TObject*);
  // A "Показать" entry: that field, or every hidden field of its title group ("Показать все").
  void ShowColumnItemClick(TObject* sender);
  // The columns as they stand become the user's own setup of the list; the default drops it.
  void SaveSetupMIClick(TObject*);
  void RestoreDefaultSetupMIClick(TObject*);
  void OkruglDataMI1Click(TObject* sender);
  void MIMSAllClick(TObject* sender);
  void GoSetupClick(TObject*);
  void GoScriptClick(TObject*);
  void DBGridDblClick(TObject*) {}
  void DBGridDragOver(TObject* sender, TObject* source, int x, int y, int state, bool& accept);
  void DBGridDragDrop(TObject* sender, TObject* source, int x, int y);
  // The list frame's grid is denied to the user: the frame shows why, and reads nothing.
  bool ViewDenied() const { return viewDenied_; }

  TOrvDBGrid* DBGrid = nullptr;
  TPopupMenu* DBGridPopupMenu = nullptr;
  TMenuItem* CancelN1 = nullptr;
  TMenuItem* GridCreateItemMI = nullptr;
  TMenuItem* RefreshGridMI = nullptr;
  TMenuItem* CopyCellMI = nullptr;
  TMenuItem* CopyTGridMI = nullptr;
  TMenuItem* CopyGridMI = nullptr;
  TMenuItem* PasteMI = nullptr;
  TMenuItem* PasteAllMI = nullptr;
  TMenuItem* HideGridColumnMI = nullptr;
  TMenuItem* ShowGridColumnsMI = nullptr;
  TMenuItem* SaveSetupMI = nullptr;
  TMenuItem* RestoreDefaultSetupMI = nullptr;
  TMenuItem* SumColumnMI = nullptr;
  TMenuItem* OkruglDataMI = nullptr;
  TMenuItem* MIMSAll = nullptr;
  TMenuItem* MIMSClear = nullptr;
  TMenuItem* MIMSInv = nullptr;
  TMenuItem* GoSetup = nullptr;
  TMenuItem* GoScript = nullptr;
  TMenuItem* ActionsGridMI = nullptr;
  QString DropFieldName;
  QString ActionsScript;

 protected:
  bool DataSetAllowed() override;
  TListDesc* ListDesc() const;
  // The "Перейти на" items for the system user (shared with the record-grid frame).
  friend class TRecGridFrame;
  static void PrepareGoItems(TComponent* frame, TDataSet* dataSet, TMenuItem* goSetup,
                             TMenuItem* goScript);
  static void GoToSetup(TDataSet* dataSet);
  static void GoToScript(TComponent* frame);

 private:
  void SetFieldsVisible(int position, bool visible);
  void ShowDenied(bool denied);
  int popupColumn_ = -1;
  qint64 dragNode_ = 0;
  bool viewDenied_ = false;
  class TLabel* deniedLabel_ = nullptr;
};

namespace orvgridfr {

// The format a rounding item's tag gives: 1 "0", 10 "0.0", ... 1000000 "0.000000".
QString RoundingFormat(int tag);
// Rounding is offered for fields that hold fractions: floating-point, currency and decimals.
bool IsFractionalField(const TField* field);
// A caption as menu items show it: carriage returns become blanks, line feeds go.
QString CleanCaption(QString text);

// A property description as the column commands see it.
struct TPropEntry {
  QString Name;     // "-..." for a title group
  QString Caption;  // its display label
};
// What "Скрыть" names for the field at description position p (props.size() when it has no
// description), with F title rows and the mouse on title row r: the text, and the position
// and title level the command hides.
struct THideTarget {
  QString Text;
  int Position = 0;
  int Level = 0;
};
THideTarget HideTarget(const std::vector<TPropEntry>& props, const QString& columnTitle, int p,
                       int titleRows, int mouseRow);
// The description positions a hide or show of position p covers: p itself for a field; for
// a title group, the fields it titles (back to the previous group run at least as deep).
std::vector<int> GroupFields(const std::vector<TPropEntry>& props, int p);

// The hidden-fields menu: the placed entries in the order the sub-menu shows them.
struct TShowEntry {
  QString Caption;
  int Tag = 0;
  std::vector<TShowEntry> Items;  // a sub-menu when not empty
  bool IsLine = false;
  bool IsDefault = false;
};
// hidden(i): description i's field exists, is not shown by the grid, is visible in its
// default view and is not marked hidden.
std::vector<TShowEntry> ShowColumnsMenu(const std::vector<TPropEntry>& props,
                                        const std::vector<bool>& hidden, int titleRows);

}  // namespace orvgridfr
