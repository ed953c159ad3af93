#pragma once
// The run-time designer ("Дизайнер"): a tree of live components, their owned components,
// collection properties and collection items, and for the selected object three grids of its
// published properties (simple ones editable, events, objects). It works through the
// published-property tables only; nothing here knows the program's own classes.
//
// Tree building spends an expansion budget: every recursive step takes one unit and gives it
// back, so a budget of 1 builds one level. Expanding a node fills its children one level
// down, so that their expand buttons are right; collapsing empties them again.
//
// Objects are kept by handle: an object freed while a designer is open (the non-modal one
// lives on its own) shows nothing instead of being read.
#include "core/model_containers.h"
#include "platform/ui/forms.h"

class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TSplitter;
class TStringGrid;
class TTabSheet;
class TTreeNode;
class TTreeView;
struct TPropInfo;

// One listed property of the selected object.
class TPropValue : public TNamedCollectionItem {
  ORV_CLASS(TPropValue, TNamedCollectionItem)
  explicit TPropValue(TCollection* collection) : TNamedCollectionItem(collection) {}

  TObject* Object() const { return TObject::FromHandle(object_); }
  void SetObject(TObject* object) { object_ = object != nullptr ? object->ObjectHandle() : 0; }
  const TPropInfo* PropInfo = nullptr;
  QString Value;

 private:
  qint64 object_ = 0;
};

class TOrvSysDesignerForm : public TForm {
  ORV_CLASS(TOrvSysDesignerForm, TForm)
  explicit TOrvSysDesignerForm(TComponent* owner);
  ~TOrvSysDesignerForm() override;

  TObject* RootObject() const { return TObject::FromHandle(root_); }
  void SetRootObject(TObject* root) { root_ = root != nullptr ? root->ObjectHandle() : 0; }
  // Clears the tree and builds it anew from the root object, or from FillRoots without one.
  void FillTree();
  // The properties of the object of the node in the three grids.
  void SelectNode(TTreeNode* node);
  // The object a node stands for (nullptr when it is gone).
  static TObject* NodeObject(const TTreeNode* node);
  TCollection* PropValues() const { return values_; }

  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void OrvAppTreeViewChange(TObject* sender, TTreeNode* node);
  void OrvAppTreeViewExpanding(TObject* sender, TTreeNode* node, bool& allow);
  void OrvAppTreeViewCollapsing(TObject* sender, TTreeNode* node, bool& allow);
  void PropGridGetEditText(TObject* sender, int col, int row, QString& value);
  void PropGridSetEditText(TObject* sender, int col, int row, const QString& value);
  void PropGridKeyDown(TObject* sender, quint16& key, TShiftState shift);
  void UnknownGridDblClick(TObject* sender);
  void UnknownGridKeyDown(TObject* sender, quint16& key, TShiftState shift);

  TTreeView* OrvAppTreeView = nullptr;
  TSplitter* Splitter1 = nullptr;
  TPanel* Panel2 = nullptr;
  TLabel* OrvAppPath = nullptr;
  TPageControl* PageControl3 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TStringGrid* PropGrid = nullptr;
  TTabSheet* TabSheet4 = nullptr;
  TStringGrid* MethodGrid = nullptr;
  TTabSheet* TabSheet5 = nullptr;
  TStringGrid* UnknownGrid = nullptr;
  TTabSheet* TabSheet6 = nullptr;
  TMemo* ScriptMemo = nullptr;

 protected:
  void Loaded() override;
  // The top-level nodes when there is no root object: the application.
  virtual void FillRoots();

  TTreeNode* AddObjectNode(TTreeNode* parent, const QString& name, const QString& caption,
                           TObject* object);
  void AddCollectionProperties(TTreeNode* node, TObject* object);
  void AddCollectionItems(TTreeNode* node, TCollection* collection);
  TTreeNode* AddComponentNode(TTreeNode* parent, TComponent* component);
  void AddChildren(TTreeNode* node, TObject* object);

 private:
  // Takes one unit of the budget for a step of tree building, and gives it back.
  class TBudgetStep;
  TPropValue* RowEntry(const TStringGrid* grid, int row) const;
  void ResetGrid(TStringGrid* grid, TObject* object);
  void AddRow(TStringGrid* grid, TPropValue* entry);
  void WriteEditText(int row);
  void OpenRowObject(int row);

  qint64 root_ = 0;
  int budget_ = 0;
  TCollection* values_ = nullptr;
  QString editText_;
};

namespace orvdsgnf {

// The text a property shows in the grids ("'text'", "(TFont)", "(TNotifyEvent) = nil", ...).
QString PropValueText(const TObject* object, const TPropInfo* prop);
// The text the editor opens with: the raw value; empty for kinds that are not edited.
QString PropEditText(const TObject* object, const TPropInfo* prop);
// Writes typed text into a simple property. A property without write access, or of a kind
// that is not edited, is left alone. A malformed number, or an ordinal outside its type
// (an enumeration, Boolean, set or integer range), raises EConvertError.
void WritePropText(TObject* object, const TPropInfo* prop, const QString& text);

// The class both operations make: TOrvSysDesignerForm until a richer one is set.
TClass DesignerFormClass();
void SetDesignerFormClass(TClass cls);
// A maximized modal designer over the object (the whole application without one); the form is
// freed when it closes. An empty caption keeps the form's own.
void ShowDesigner(TObject* object, const QString& caption = QString());
// A designer at the top left corner of the screen that lives until the user closes it;
// answers it at once.
TOrvSysDesignerForm* OpenDesigner(TObject* object, const QString& caption = QString());
// Routes the forms' designer popup items here.
void InstallDesigner();

}  // namespace orvdsgnf
