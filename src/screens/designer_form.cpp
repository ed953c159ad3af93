/*
 * Builds the run-time designer: a tree view filled from a root object, or from FillRoots without
 * one, and three grids that list the selected object's published properties through the property
 * tables. Tree nodes and grid entries hold object handles, and NodeObject or Object() resolves
 * them on each use. The shared budget_ counter, taken and returned by TBudgetStep, limits each
 * fill to one level, and expanding or collapsing a node grows or trims the tree. Selecting a node
 * rebuilds values_ with one TPropValue per property, each grid row points at its entry, and
 * PropGrid edits are written back through the orvdsgnf text helpers. ShowDesigner and OpenDesigner
 * create the form from DesignerFormClass, set its root before showing it, and differ in modality
 * and in who frees the form.
 */
#include "designer_form.h"

#include "core/routines.h"
#include "core/routines_forms.h"
#include "core/toolbox.h"
#include "fields.h"
#include "root_form.h"
#include "platform/classes/collection.h"
#include "platform/classes/stringkinds.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/grids.h"
#include "platform/ui/labels.h"
#include "platform/ui/memos.h"
#include "platform/ui/pagecontrols.h"
#include "platform/ui/panels.h"
#include "platform/ui/splitters.h"
#include "platform/ui/treeviews.h"

ORV_DESCRIBE(TPropValue) {}

// Field and method names must match the component and handler names of the streamed form, because
// Loaded binds each field by looking its name up with FindComponent.
ORV_DESCRIBE(TOrvSysDesignerForm) {
  c.Field("OrvAppTreeView", &TOrvSysDesignerForm::OrvAppTreeView);
  c.Field("Splitter1", &TOrvSysDesignerForm::Splitter1);
  c.Field("Panel2", &TOrvSysDesignerForm::Panel2);
  c.Field("OrvAppPath", &TOrvSysDesignerForm::OrvAppPath);
  c.Field("PageControl3", &TOrvSysDesignerForm::PageControl3);
  c.Field("TabSheet2", &TOrvSysDesignerForm::TabSheet2);
  c.Field("PropGrid", &TOrvSysDesignerForm::PropGrid);
  c.Field("TabSheet4", &TOrvSysDesignerForm::TabSheet4);
  c.Field("MethodGrid", &TOrvSysDesignerForm::MethodGrid);
  c.Field("TabSheet5", &TOrvSysDesignerForm::TabSheet5);
  c.Field("UnknownGrid", &TOrvSysDesignerForm::UnknownGrid);
  c.Field("TabSheet6", &TOrvSysDesignerForm::TabSheet6);
  c.Field("ScriptMemo", &TOrvSysDesignerForm::ScriptMemo);
  c.Method("FormShow", &TOrvSysDesignerForm::FormShow);
  c.Method("FormClose", &TOrvSysDesignerForm::FormClose);
  c.Method("OrvAppTreeViewChange", &TOrvSysDesignerForm::OrvAppTreeViewChange);
  c.Method("OrvAppTreeViewExpanding", &TOrvSysDesignerForm::OrvAppTreeViewExpanding);
  c.Method("OrvAppTreeViewCollapsing", &TOrvSysDesignerForm::OrvAppTreeViewCollapsing);
  c.Method("PropGridGetEditText", &TOrvSysDesignerForm::PropGridGetEditText);
  c.Method("PropGridSetEditText", &TOrvSysDesignerForm::PropGridSetEditText);
  c.Method("PropGridKeyDown", &TOrvSysDesignerForm::PropGridKeyDown);
  c.Method("UnknownGridDblClick", &TOrvSysDesignerForm::UnknownGridDblClick);
  c.Method("UnknownGridKeyDown", &TOrvSysDesignerForm::UnknownGridKeyDown);
}

// ---- Property texts ---------------------------------------------------------------------

namespace orvdsgnf {

namespace {

bool IsCharKind(TTypeKind kind) { return kind == tkChar || kind == tkWChar || kind == tkUChar; }

QString Parenthesized(const TPropInfo* prop) {
  return QLatin1Char('(') + prop->PropType->Name + QLatin1Char(')');
}

// An out-of-range ordinal raises the same exception type as malformed text, so callers handle both
// alike.
[[noreturn]] void OutOfRange(const QString& text) {
  throw EConvertError(QStringLiteral("\"%1\" is an invalid integer").arg(text));
}

// The ordinal typed for a property, refused outside what its type can hold: an enumeration
// or Boolean beyond its values would be undefined behaviour once stored in the C++ field.
qint64 CheckedOrdinal(const TPropInfo* prop, const QString& text) {
  const qint64 value = StrToInt64(text);
  const TTypeInfo* type = prop->PropType;
  switch (type->Kind) {
    case tkEnumeration:
      if (value < type->MinValue || value > type->MaxValue) OutOfRange(text);
      break;
    case tkBool:
      if (value < 0 || value > 1) OutOfRange(text);
      break;
    case tkSet: {
      // A set's limit comes from its element type: with element MaxValue 3 there are 4 bits, so
      // 0..15 pass and 16 is refused. With no element type 64 bits are assumed, and from 63 bits
      // up only negatives are refused.
      const TTypeInfo* element = type->CompType != nullptr ? type->CompType() : nullptr;
      const qint64 count = element != nullptr ? element->MaxValue + 1 : 64;
      if (value < 0 || (count < 63 && value >= (qint64(1) << count))) OutOfRange(text);
      break;
    }
    case tkInteger:
      // An integer type whose MinValue is not below its MaxValue is taken as having no usable
      // range, so any parsed value passes.
      if (type->MinValue < type->MaxValue && (value < type->MinValue || value > type->MaxValue))
        OutOfRange(text);
      break;
    default: break;
  }
  return value;
}

}  // namespace

QString PropValueText(const TObject* object, const TPropInfo* prop) {
  // The marker text begins with 'W', not '(', so SelectNode puts write-only properties on
  // PropGrid.
  if (!prop->CanRead()) return QStringLiteral("Write Only !!! ") + Parenthesized(prop);
  const TTypeKind kind = prop->Kind();
  switch (kind) {
    case tkInteger:
    case tkBool:
    case tkInt64:
    case tkQWord: return QString::number(GetInt64Prop(object, prop));
    // Enumerations show their value name here, while PropEditText gives the ordinal, so the editor
    // expects a number.
    case tkEnumeration: return GetEnumProp(object, prop);
    // Sets, methods, classes and unhandled kinds return text starting with '(', which is what
    // moves them off PropGrid in SelectNode.
    case tkSet: return Parenthesized(prop);
    // The ",0.00" format groups thousands and keeps two decimals, so 1234.5 shows as 1,234.50 with
    // the locale's separators.
    case tkFloat: return FormatFloat(QStringLiteral(",0.00"), GetFloatProp(object, prop));
    case tkMethod: {
      const TMethod m = GetMethodProp(object, prop);
      const bool code = m.Code != nullptr, data = m.Data != nullptr;
      // Reports which half of the method pointer is set: for example, Code set and Data nil gives
      // "(TNotifyEvent).Data = nil".
      const char* tail = !code && !data ? " = nil" : !code ? ".Code = nil" : !data ? ".Data = nil"
                                                                              : " <> nil";
      return Parenthesized(prop) + QLatin1String(tail);
    }
    case tkClass:
      return Parenthesized(prop) +
             (GetObjectProp(object, prop) == nullptr ? QStringLiteral(" = nil") : QString());
    default: break;
  }
  if (IsCharKind(kind)) return QString(QChar(char16_t(GetOrdProp(object, prop))));
  // The quotes are for display only; PropEditText gives the raw text.
  if (IsStringKind(kind)) return QLatin1Char('\'') + GetStrProp(object, prop) + QLatin1Char('\'');
  return Parenthesized(prop);
}

QString PropEditText(const TObject* object, const TPropInfo* prop) {
  if (!prop->CanRead()) return QString();
  const TTypeKind kind = prop->Kind();
  switch (kind) {
    case tkInteger:
    case tkEnumeration:
    case tkBool:
    case tkInt64:
    case tkQWord: return QString::number(GetInt64Prop(object, prop));
    // FloatToStr keeps full precision, unlike the two-decimal display text.
    case tkFloat: return FloatToStr(GetFloatProp(object, prop));
    default: break;
  }
  if (IsCharKind(kind)) return QString(QChar(char16_t(GetOrdProp(object, prop))));
  if (IsStringKind(kind)) return GetStrProp(object, prop);
  return QString();
}

void WritePropText(TObject* object, const TPropInfo* prop, const QString& text) {
  if (!prop->CanWrite()) return;
  const TTypeKind kind = prop->Kind();
  switch (kind) {
    case tkFloat: SetFloatProp(object, prop, StrToFloat(text)); return;
    case tkInteger:
    case tkEnumeration:
    case tkSet:
    // Ordinals go through CheckedOrdinal, so out-of-range text throws before SetOrdProp runs and
    // the property keeps its old value.
    case tkBool: SetOrdProp(object, prop, CheckedOrdinal(prop, text)); return;
    case tkInt64:
    // 64-bit kinds are parsed without a range check.
    case tkQWord: SetInt64Prop(object, prop, StrToInt64(text)); return;
    default: break;
  }
  if (IsStringKind(kind)) {
    SetStrProp(object, prop, text);
  } else if (IsCharKind(kind) && !text.isEmpty()) {
    SetOrdProp(object, prop, text.at(0).unicode());
  }
}

}  // namespace orvdsgnf

// ---- The form ---------------------------------------------------------------------------

class TOrvSysDesignerForm::TBudgetStep {
 public:
  // Only a positive budget is taken, and the destructor returns exactly what was taken, so an
  // early return still restores it. With budget 1 the outer step takes it to 0 and every nested
  // step is refused.
  explicit TBudgetStep(int& budget) : budget_(budget), taken_(budget > 0) {
    if (taken_) --budget_;
  }
  ~TBudgetStep() {
    if (taken_) ++budget_;
  }
  explicit operator bool() const { return taken_; }

 private:
  int& budget_;
  bool taken_;
};

// values_ owns the TPropValue entries that grid rows point at; the destructor frees it.
TOrvSysDesignerForm::TOrvSysDesignerForm(TComponent* owner)
    : TForm(owner), values_(new TNamedCollection(TPropValue::StaticClass())) {}

TOrvSysDesignerForm::~TOrvSysDesignerForm() { values_->Free(); }

void TOrvSysDesignerForm::Loaded() {
  TForm::Loaded();
  // Fields are bound after the stream has created the components, so they are set before the event
  // handlers use them.
  screens::BindFields(this);
}

TObject* TOrvSysDesignerForm::NodeObject(const TTreeNode* node) {
  return node != nullptr ? TObject::FromHandle(node->DataValue()) : nullptr;
}

TTreeNode* TOrvSysDesignerForm::AddObjectNode(TTreeNode* parent, const QString& name,
                                              const QString& caption, TObject* object) {
  TTreeNode* node = OrvAppTreeView->Items()->AddChildObject(
      parent, orvsys::ObjectCaption(name, caption, object), nullptr);
  node->SetDataValue(object != nullptr ? object->ObjectHandle() : 0);
  // The selected image follows the image index, so a node keeps its icon when selected.
  node->SetSelectedIndex(node->ImageIndex());
  AddCollectionProperties(node, object);
  return node;
}

void TOrvSysDesignerForm::AddCollectionProperties(TTreeNode* node, TObject* object) {
  // Objects without published properties skip the budget step entirely.
  if (object == nullptr || GetPropList(object->ClassType()).empty()) return;
  TBudgetStep step(budget_);
  if (!step) return;
  for (const TPropInfo* prop : GetPropList(object->ClassType())) {
    if (prop->Kind() != tkClass || !prop->CanRead()) continue;
    const TClass cls = prop->PropType->ClassType();
    // Only readable class properties whose declared type derives from TCollection and whose
    // current value is a non-empty collection get a node, named after the property.
    if (cls == nullptr || !cls->InheritsFrom(TCollection::StaticClass())) continue;
    auto* collection = dynamic_cast<TCollection*>(GetObjectProp(object, prop));
    if (collection == nullptr || collection->Count() == 0) continue;
    TTreeNode* child = OrvAppTreeView->Items()->AddChildObject(node, prop->Name, nullptr);
    child->SetDataValue(collection->ObjectHandle());
    // Under FillTree's budget of 1 the collection node is added empty; expanding its parent fills
    // it through AddChildren.
    AddCollectionItems(child, collection);
  }
}

void TOrvSysDesignerForm::AddCollectionItems(TTreeNode* node, TCollection* collection) {
  TBudgetStep step(budget_);
  if (!step) return;
  for (int i = 0; i < collection->Count(); ++i) {
    TCollectionItem* item = collection->Items(i);
    AddObjectNode(node, QString(), item->DisplayName(), item);
  }
}

TTreeNode* TOrvSysDesignerForm::AddComponentNode(TTreeNode* parent, TComponent* component) {
  TTreeNode* node = AddObjectNode(parent, component->Name(), QString(), component);
  AddChildren(node, component);
  return node;
}

void TOrvSysDesignerForm::AddChildren(TTreeNode* node, TObject* object) {
  TBudgetStep step(budget_);
  if (!step) return;
  // For a form owning a panel and a button placed on the panel, the form's node lists only the
  // panel, because the button's parent is neither null nor the form. The panel's node then finds
  // the button among its owner's components.
  if (auto* component = dynamic_cast<TComponent*>(object)) {
    // Controls sit under their parent control; other components under their owner.
    if (TComponent* owner = component->Owner()) {
      for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (c != component && c->GetParentComponent() == component) AddComponentNode(node, c);
      }
    }
    for (int i = 0; i < component->ComponentCount(); ++i) {
      TComponent* c = component->Components(i);
      const TComponent* parent = c->GetParentComponent();
      if (parent == nullptr || parent == component) AddComponentNode(node, c);
    }
  } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
    for (int i = 0; i < collection->Count(); ++i) {
      TCollectionItem* item = collection->Items(i);
      AddObjectNode(node, QString(), item->DisplayName(), item);
    }
  }
}

void TOrvSysDesignerForm::FillRoots() {
  if (Application != nullptr) AddComponentNode(nullptr, Application);
}

void TOrvSysDesignerForm::FillTree() {
  OrvAppTreeView->Items()->Clear();
  // A budget of 1 builds the root, its direct children and empty collection-property nodes; deeper
  // levels come from expansion.
  budget_ = 1;
  // A root that is not a component gets a node with no name or caption, plus its items if it is a
  // collection.
  if (TObject* root = RootObject()) {
    if (auto* component = dynamic_cast<TComponent*>(root))
      AddComponentNode(nullptr, component);
    else
      AddChildren(AddObjectNode(nullptr, QString(), QString(), root), root);
  } else {
    FillRoots();
  }
}

void TOrvSysDesignerForm::FormShow(TObject*) { FillTree(); }

// caFree releases the form on close, which is why ShowDesigner frees the form only through its
// handle.
void TOrvSysDesignerForm::FormClose(TObject*, TCloseAction& action) { action = caFree; }

void TOrvSysDesignerForm::OrvAppTreeViewExpanding(TObject*, TTreeNode* node, bool&) {
  // Each child is filled one level down, so its expand button is right before it is shown; each
  // call gets its own budget step.
  budget_ = 1;
  for (int i = 0; i < node->Count(); ++i) {
    TTreeNode* child = node->Item(i);
    if (child->Count() > 0) continue;  // filled by an earlier expansion
    TObject* object = NodeObject(child);
    if (object == nullptr) continue;
    AddCollectionProperties(child, object);
    AddChildren(child, object);
  }
}

void TOrvSysDesignerForm::OrvAppTreeViewCollapsing(TObject*, TTreeNode* node, bool&) {
  // Only grandchildren are removed; the children stay and are refilled on the next expansion,
  // because their count is 0 again.
  for (int i = 0; i < node->Count(); ++i) node->Item(i)->DeleteChildren();
}

void TOrvSysDesignerForm::OrvAppTreeViewChange(TObject*, TTreeNode* node) { SelectNode(node); }

void TOrvSysDesignerForm::ResetGrid(TStringGrid* grid, TObject* object) {
  // Rows past the count keep their old cells until a row is added over them.
  grid->SetFixedRows(0);
  // Fixed rows are dropped first so the grid can shrink to the header row; AddRow restores one
  // fixed row once a second row exists.
  grid->SetRowCount(1);
  grid->SetObjects(0, 0, nullptr);
  grid->SetColWidths(1, grid->ColWidths(0) * 2);
  auto* component = dynamic_cast<TComponent*>(object);
  grid->SetCells(0, 0, component != nullptr ? component->Name() : QString());
  grid->SetCells(1, 0, object != nullptr ? QLatin1Char('(') + object->ClassName() + QLatin1Char(')')
                                         : QString());
}

void TOrvSysDesignerForm::AddRow(TStringGrid* grid, TPropValue* entry) {
  const int row = grid->RowCount();
  grid->SetRowCount(row + 1);
  grid->SetFixedRows(1);
  grid->SetCells(0, row, entry->GetName());
  // Column 0 carries the entry so RowEntry can find the property from a row; column 1 carries
  // nothing.
  grid->SetObjects(0, row, entry);
  grid->SetCells(1, row, entry->Value);
  grid->SetObjects(1, row, nullptr);
}

void TOrvSysDesignerForm::SelectNode(TTreeNode* node) {
  if (PropGrid->EditorMode()) PropGrid->HideEditor();
  // Clearing frees the entries the old rows point at; ResetGrid then cuts each grid back to its
  // header, so RowEntry can no longer reach them.
  values_->Clear();
  OrvAppPath->SetCaption(node != nullptr ? orvlib::NodePath(node, QStringLiteral(" ... "))
                                         : QString());
  TObject* object = NodeObject(node);
  for (TStringGrid* grid : {PropGrid, MethodGrid, UnknownGrid}) ResetGrid(grid, object);
  if (object == nullptr) return;
  for (const TPropInfo* prop : GetPropList(object->ClassType())) {
    auto* entry = static_cast<TPropValue*>(values_->Add());
    entry->SetName(prop->Name);
    entry->SetObject(object);
    entry->PropInfo = prop;
    entry->Value = orvdsgnf::PropValueText(object, prop);
    // Text not starting with '(' goes to PropGrid; of the rest, events go to MethodGrid, and sets,
    // objects and other kinds go to UnknownGrid.
    TStringGrid* grid = !entry->Value.startsWith(QLatin1Char('(')) ? PropGrid
                        : prop->Kind() == tkMethod                ? MethodGrid
                                                                  : UnknownGrid;
    AddRow(grid, entry);
  }
}

TPropValue* TOrvSysDesignerForm::RowEntry(const TStringGrid* grid, int row) const {
  // Row 0 is the header, and rows at or past RowCount may hold stale objects, so both are refused.
  if (row < 1 || row >= grid->RowCount()) return nullptr;
  return dynamic_cast<TPropValue*>(grid->Objects(0, row));
}

void TOrvSysDesignerForm::PropGridGetEditText(TObject*, int, int row, QString& value) {
  TPropValue* entry = RowEntry(PropGrid, row);
  TObject* object = entry != nullptr ? entry->Object() : nullptr;
  value = object != nullptr ? orvdsgnf::PropEditText(object, entry->PropInfo) : QString();
  // Stored so that Enter writes the opening text even when no keystroke called
  // PropGridSetEditText.
  editText_ = value;
}

void TOrvSysDesignerForm::PropGridSetEditText(TObject*, int, int, const QString& value) {
  editText_ = value;
}

// Reads the property back after writing, so typing 1234.5 into a float shows 1,234.50; a
// conversion error propagates before the cell changes.
void TOrvSysDesignerForm::WriteEditText(int row) {
  TPropValue* entry = RowEntry(PropGrid, row);
  TObject* object = entry != nullptr ? entry->Object() : nullptr;
  if (object == nullptr) return;
  orvdsgnf::WritePropText(object, entry->PropInfo, editText_);
  entry->Value = orvdsgnf::PropValueText(object, entry->PropInfo);
  PropGrid->SetCells(1, row, entry->Value);
  PropGrid->Invalidate();
}

void TOrvSysDesignerForm::PropGridKeyDown(TObject*, quint16& key, TShiftState) {
  if (!PropGrid->EditorMode()) return;
  const int row = PropGrid->Row();
  if (key == VK_RETURN) {
    WriteEditText(row);
  } else if (key == VK_ESCAPE) {
    // The editor leaves what was typed in the cell; the row shows the property again.
    if (TPropValue* entry = RowEntry(PropGrid, row)) PropGrid->SetCells(1, row, entry->Value);
  }
}

void TOrvSysDesignerForm::OpenRowObject(int row) {
  TPropValue* entry = RowEntry(UnknownGrid, row);
  TObject* owner = entry != nullptr ? entry->Object() : nullptr;
  // Only readable class-typed rows open a designer; double-click and Enter do nothing on the other
  // rows.
  if (owner == nullptr || entry->PropInfo->Kind() != tkClass || !entry->PropInfo->CanRead()) return;
  // Read again: the property may point elsewhere since the row was filled.
  TObject* object = GetObjectProp(owner, entry->PropInfo);
  if (object == nullptr) return;
  // The caption joins the property name and its shown text: Font and "(TFont)" give "Font(TFont)".
  orvdsgnf::ShowDesigner(object, entry->GetName() + entry->Value);
}

void TOrvSysDesignerForm::UnknownGridDblClick(TObject*) { OpenRowObject(UnknownGrid->Row()); }

void TOrvSysDesignerForm::UnknownGridKeyDown(TObject*, quint16& key, TShiftState) {
  if (key == VK_RETURN) OpenRowObject(UnknownGrid->Row());
}

// ---- Opening ----------------------------------------------------------------------------

namespace orvdsgnf {

namespace {

TClass& FormClassVar() {
  // A function-local static is initialized at its first call, so setting the class does not depend
  // on static initialization order.
  static TClass cls = nullptr;
  return cls;
}

orvlib::TFormVar& FormVar() {
  static orvlib::TFormVar var;
  return var;
}

TOrvSysDesignerForm* MakeDesigner(TObject* object, const QString& caption) {
  // Throws when there is no application to create the form, or when the configured class does not
  // produce a designer form.
  if (Application == nullptr) throw EInvalidOperation(QStringLiteral("No application"));
  auto* form = dynamic_cast<TOrvSysDesignerForm*>(Application->CreateForm(DesignerFormClass()));
  if (form == nullptr) throw EInvalidOperation(QStringLiteral("Not a designer form"));
  // The root must be set before showing, since FormShow builds the tree from it; a null object
  // leaves the tree to FillRoots.
  form->SetRootObject(object);
  if (!caption.isEmpty()) form->SetCaption(caption);
  FormVar().Set(form);
  return form;
}

}  // namespace

TClass DesignerFormClass() {
  return FormClassVar() != nullptr ? FormClassVar() : TOrvSysDesignerForm::StaticClass();
}

void SetDesignerFormClass(TClass cls) { FormClassVar() = cls; }

void ShowDesigner(TObject* object, const QString& caption) {
  TOrvSysDesignerForm* form = MakeDesigner(object, caption);
  // Keeps the handle because caFree may already have freed the form when ShowModal returns; done
  // frees it only if the handle still resolves to a form.
  const qint64 handle = form->ObjectHandle();
  form->SetWindowState(wsMaximized);
  auto done = [handle] {
    if (auto* f = dynamic_cast<TCustomForm*>(TObject::FromHandle(handle))) f->Free();
  };
  try {
    form->ShowModal();
  } catch (...) {
    done();
    throw;
  }
  done();
}

TOrvSysDesignerForm* OpenDesigner(TObject* object, const QString& caption) {
  TOrvSysDesignerForm* form = MakeDesigner(object, caption);
  // The form is shown without waiting; its own caFree frees it on close.
  form->Show();
  form->BringToFront();
  form->SetLeft(0);
  form->SetTop(0);
  return form;
}

void InstallDesigner() {
  // The modal flag picks between the blocking ShowDesigner and the free-standing OpenDesigner,
  // both with the form's own caption.
  orvrootf::SetDesignerHook([](TComponent* target, bool modal) {
    if (modal)
      ShowDesigner(target);
    else
      OpenDesigner(target);
  });
}

}  // namespace orvdsgnf
