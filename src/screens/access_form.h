#pragma once
// "Настройка доступа": the tree of objects, forms and controls on the left; the users; the
// operations of the selected object for the selected user, where a click on "GRANTED" or
// "DENIED" grants or denies the operation (the two exclude each other, and the operations
// that always spread to descendants cannot be denied); below them, where each setting of the
// operation comes from. Selecting a control of a form asks for the form's operations
// restricted to that control. Right-dragging one tree node onto another offers a shortcut.
#include "base_form.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>

class TCheckBox;
class TDataSet;
class TDataSource;
class TDBTreeView;
class TFDBGrid;
class TGridVector;
class TMenuItem;
class TOrvDataSource;
class TOrvGroupBox;
class TPanel;
class TPopupMenu;
class TTreeNode;

class TAccessForm : public TBaseForm {
  ORV_CLASS(TAccessForm, TBaseForm)
  explicit TAccessForm(TComponent* owner) : TBaseForm(owner) {}
  void AfterConstruction() override;
  // Escape that no control takes closes the window, as a dialog's does.
  bool DialogKey(quint16 key) override;

  // Operation types that always spread to descendants; they cannot be denied.
  static constexpr int kChildOperations[2] = {-311001, -311002};
  static bool SpreadsToChildren(int type) {
    return std::find(std::begin(kChildOperations), std::end(kChildOperations), type) !=
           std::end(kChildOperations);
  }
  static bool IsControlType(int type) { return type >= -300999 && type <= -300000; }
  // Types whose rights stay on the node itself.
  static bool KeepsRights(int type) { return type >= -399999 && type <= -300000; }

  TDataSet* NodesQ() const;
  TDataSet* PathQ() const;
  TDataSet* RootQ() const;
  TDataSet* UserTable() const;
  TDataSet* OperTable() const;
  TDataSet* OneOperTable() const;

  void FormShow(TObject* sender);
  void DBTreeViewAfterChange(TObject* sender, const Variant& id);
  // The tree's selection as the after-change step sees it (the node and its ancestors).
  void SelectNode(TTreeNode* node);
  void UserTableADOAfterScroll(TDataSet*);
  void OperTableADOAfterScroll(TDataSet*);
  void OperTableClientAfterScroll(TDataSet*);
  void GridFrameTypeAccessDBGridCellClick(TObject* column);
  // Grants or denies on the current operation as a click on that column does.
  void ToggleRight(const QString& column);

  // Dragging inside the tree: a move with the right button held drags the node under it at
  // once; only another node of the tree is a target; the drop offers the menu.
  void DBTreeViewMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void DBTreeViewDragOver(TObject* sender, TObject* source, int x, int y, int state, bool& accept);
  void DBTreeViewDragDrop(TObject* sender, TObject* source, int x, int y);
  void DBTreeViewEndDrag(TObject* sender, TObject* target, int x, int y);
  // The nodes a drop would link (the menu's commands work on them).
  void SetDragDrop(TTreeNode* drag, TTreeNode* drop);
  void TreeLinkMIClick(TObject*);
  void TreeReCreateMIClick(TObject*);

  TDBTreeView* DBTreeView = nullptr;
  TOrvGroupBox* GridFrameUsers = nullptr;
  TOrvGroupBox* GridFrameTypeAccess = nullptr;
  TOrvGroupBox* GridFrameAccessUsers = nullptr;
  TFDBGrid* UsersDBGrid = nullptr;
  TFDBGrid* TypeAccessDBGrid = nullptr;
  TFDBGrid* AccessUsersDBGrid = nullptr;
  TPanel* ChildPanel = nullptr;
  TCheckBox* ChildCheckBox = nullptr;
  TPopupMenu* TreeDragDropMenu = nullptr;
  TOrvDataSource* NodesDS = nullptr;
  TOrvDataSource* PathDS = nullptr;
  TOrvDataSource* RootDS = nullptr;
  TOrvDataSource* UserDS = nullptr;
  TOrvDataSource* OperDS = nullptr;
  TOrvDataSource* OneOperDS = nullptr;

 private:
  TTreeNode* Node(qint64 handle) const;
  qint64 dragNode_ = 0;
  qint64 dropNode_ = 0;
  bool dropPending_ = false;
  bool dragging_ = false;
};

namespace orvaccessf {
// One list of a screen's data source: made by the dataset factory on the source (tag -1).
struct TListSpec {
  TDataSource* Source;
  const char* Name;
  const char* ListID;
  const char* Params;
  const char* KeyFields;
  TDataSource* Master;
};
void CreateLists(std::initializer_list<TListSpec> lists);
// A click on the column "GRANTED" or "DENIED" of the current operation: the right is flipped
// and the other one cleared (the two exclude each other), "CHILD" set when child is given,
// and the record posted, which writes the right. The operations that always spread cannot be
// denied. False for any other column.
bool ToggleRight(TDataSet* opers, const QString& column, std::optional<bool> child);
// Posts a pending change of the row; when the write is refused or fails, the change is given
// up (the row shows what is stored again) and the error goes on to the caller.
void PostOrCancel(TDataSet* ds);
// Makes the access window, the access data module and frame known by class, to component text and
// scripts.
void RegisterAccessForms();
}  // namespace orvaccessf
