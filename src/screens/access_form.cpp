/*
 * Builds the six lists of the access-settings window on its data sources, wires the tree to three
 * of them and the operation grid to its handlers, and keeps the operation lists in step with the
 * tree node and the user chosen. A tree change reaches SelectNode, which posts any pending detail
 * edit, sets the operation and detail parameters from the node and its owning form, and reopens
 * the operations. A user scroll on Oracle hands the user's id to the operations the same way. Grid
 * clicks go through orvaccessf::ToggleRight, which edits and posts the current operation. A
 * right-drag between tree nodes records both nodes as handles, and the popup menu's link command
 * appends the link row.
 */
#include "access_form.h"

#include "form_access_data.h"
#include "form_access_frame.h"

#include "controls/db_tree_nodes.h"
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "core/root_environment.h"
#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/tlist.h"
#include "platform/ui/buttons.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <QtWidgets/QWidget>

#include <algorithm>

// Publishes the dataset accessors as unstored properties and the controls, sources and handlers by
// name, so component text can bind them.
ORV_DESCRIBE(TAccessForm) {
  c.Prop("NodesQ", &TAccessForm::NodesQ).Stored(false);
  c.Prop("PathQ", &TAccessForm::PathQ).Stored(false);
  c.Prop("RootQ", &TAccessForm::RootQ).Stored(false);
  c.Prop("UserTable", &TAccessForm::UserTable).Stored(false);
  c.Prop("OperTable", &TAccessForm::OperTable).Stored(false);
  c.Prop("OneOperTable", &TAccessForm::OneOperTable).Stored(false);
  c.Field("DBTreeView", &TAccessForm::DBTreeView);
  c.Field("GridFrameUsers", &TAccessForm::GridFrameUsers);
  c.Field("GridFrameTypeAccess", &TAccessForm::GridFrameTypeAccess);
  c.Field("GridFrameAccessUsers", &TAccessForm::GridFrameAccessUsers);
  c.Field("UsersDBGrid", &TAccessForm::UsersDBGrid);
  c.Field("TypeAccessDBGrid", &TAccessForm::TypeAccessDBGrid);
  c.Field("AccessUsersDBGrid", &TAccessForm::AccessUsersDBGrid);
  c.Field("ChildPanel", &TAccessForm::ChildPanel);
  c.Field("ChildCheckBox", &TAccessForm::ChildCheckBox);
  c.Field("TreeDragDropMenu", &TAccessForm::TreeDragDropMenu);
  c.Field("NodesDS", &TAccessForm::NodesDS);
  c.Field("PathDS", &TAccessForm::PathDS);
  c.Field("RootDS", &TAccessForm::RootDS);
  c.Field("UserDS", &TAccessForm::UserDS);
  c.Field("OperDS", &TAccessForm::OperDS);
  c.Field("OneOperDS", &TAccessForm::OneOperDS);
  c.Method("FormShow", &TAccessForm::FormShow);
  c.Method("DBTreeViewAfterChange", &TAccessForm::DBTreeViewAfterChange);
  c.Method("UserTableADOAfterScroll", &TAccessForm::UserTableADOAfterScroll);
  c.Method("OperTableADOAfterScroll", &TAccessForm::OperTableADOAfterScroll);
  c.Method("OperTableClientAfterScroll", &TAccessForm::OperTableClientAfterScroll);
  c.Method("GridFrameTypeAccessDBGridCellClick", &TAccessForm::GridFrameTypeAccessDBGridCellClick);
  c.Method("DBTreeViewMouseMove", &TAccessForm::DBTreeViewMouseMove);
  c.Method("DBTreeViewDragOver", &TAccessForm::DBTreeViewDragOver);
  c.Method("DBTreeViewDragDrop", &TAccessForm::DBTreeViewDragDrop);
  c.Method("DBTreeViewEndDrag", &TAccessForm::DBTreeViewEndDrag);
  c.Method("TreeLinkMIClick", &TAccessForm::TreeLinkMIClick);
  c.Method("TreeReCreateMIClick", &TAccessForm::TreeReCreateMIClick);
}

namespace {

// Only TDBTreeNode items carry a node object; any other item gives null, and NodeId and NodeType
// then fall back to an empty Variant and 0.
TDBNodeObject* NodeObjectOf(TTreeNode* node) {
  auto* db = dynamic_cast<TDBTreeNode*>(node);
  return db != nullptr ? db->NodeObject() : nullptr;
}

Variant NodeId(TTreeNode* node) {
  TDBNodeObject* o = NodeObjectOf(node);
  return o != nullptr ? o->Id() : Variant();
}

int NodeType(TTreeNode* node) {
  TDBNodeObject* o = NodeObjectOf(node);
  return o != nullptr ? o->TypeId() : 0;
}

// Only a dataset that is already open is reopened, so parameters set just before take effect; a
// closed or missing one is left as it is.
void Reopen(TDataSet* ds) {
  if (ds == nullptr || !ds->Active()) return;
  ds->Close();
  ds->Open();
}

}  // namespace

// At design time it returns before any list is made or opened. OperDS's list names UserDS as its
// master, while OneOperTable is linked to OperDS only after the other lists are opened, and is
// opened after its master.
void TAccessForm::AfterConstruction() {
  TBaseForm::AfterConstruction();
  if (ComponentState().Contains(csDesigning)) return;
  orvaccessf::CreateLists(
      {{NodesDS, "NodesQ", "дерево_потомки_дост", ":Ident", "", nullptr},
       {PathDS, "PathQ", "дерево_путь", ":Root, :Ident", "", nullptr},
       {RootDS, "RootQ", "дерево_корни_доступ", ":Root", "", nullptr},
       {UserDS, "UserTable", "доступ_пользователи", ":ID, :FILTER, :ORDER", "UID", nullptr},
       {OperDS, "OperTable", "доступ_операции_н", ":TRID, :UID, :FORMID, :FILTER", "TYPEID",
        UserDS},
       {OneOperDS, "OneOperTable", "доступ_операция_н",
        ":PARENTID, :TYPEID, :FORMID, :FILTER, :ORDER", "PARENTID;TYPEID;SENDER", nullptr}});
  if (DBTreeView != nullptr) {
    DBTreeView->SetRootSource(RootDS);
    DBTreeView->SetNodeDataSource(NodesDS);
    DBTreeView->SetDataSetSource(PathDS);
    DBTreeView->OnAfterChange.Bind<&TAccessForm::DBTreeViewAfterChange>(this);
  }
  for (TDataSet* ds : {RootQ(), PathQ(), NodesQ(), UserTable(), OperTable()})
    if (ds != nullptr) ds->Open();
  if (TDataSet* one = OneOperTable()) {
    orvfields::SetMasterSource(one, OperDS, false);
    one->Open();
  }
  if (TDataSet* users = UserTable())
    users->AfterScroll.Bind<&TAccessForm::UserTableADOAfterScroll>(this);
  if (TDataSet* opers = OperTable())
    opers->AfterScroll.Bind<&TAccessForm::OperTableADOAfterScroll>(this);
  if (TypeAccessDBGrid != nullptr)
    TypeAccessDBGrid->OnCellClick.Bind<&TAccessForm::GridFrameTypeAccessDBGridCellClick>(this);
}

// Escape closes the window only when the base form has not used the key; any other key is reported
// as not taken.
bool TAccessForm::DialogKey(quint16 key) {
  if (TBaseForm::DialogKey(key)) return true;
  if (key != VK_ESCAPE) return false;
  Close();
  return true;
}

TDataSet* TAccessForm::NodesQ() const { return orvdbutils::DataSetOf(NodesDS); }
TDataSet* TAccessForm::PathQ() const { return orvdbutils::DataSetOf(PathDS); }
TDataSet* TAccessForm::RootQ() const { return orvdbutils::DataSetOf(RootDS); }
TDataSet* TAccessForm::UserTable() const { return orvdbutils::DataSetOf(UserDS); }
TDataSet* TAccessForm::OperTable() const { return orvdbutils::DataSetOf(OperDS); }
TDataSet* TAccessForm::OneOperTable() const { return orvdbutils::DataSetOf(OneOperDS); }

namespace {

// The window keeps to the screen's free area, its frame included: its own width (1100) is wider
// than a small desktop's.
void FitIntoWorkArea(TCustomForm* form) {
  // Decoration is how much larger the frame is than the client widget. Example: work area 0..1024
  // wide, frame 16 wider than the widget, form 1100 wide: width = min(1100, 1008) = 1008 and left
  // is clamped to 0..1024-1008-16 = 0. A form that already fits returns before anything moves.
  const TRect area = Screen()->WorkAreaRect();
  QWidget* w = form->Widget();
  const QRect frame = w->frameGeometry();
  const int decorationW = frame.width() - w->width();
  const int decorationH = frame.height() - w->height();
  const int width = std::min(form->Width(), area.Width() - decorationW);
  const int height = std::min(form->Height(), area.Height() - decorationH);
  if (width == form->Width() && height == form->Height()) return;
  const int left = std::clamp(form->Left(), area.Left, area.Right - width - decorationW);
  const int top = std::clamp(form->Top(), area.Top, area.Bottom - height - decorationH);
  form->SetBounds(left, top, width, height);
}

}  // namespace

void TAccessForm::FormShow(TObject* sender) {
  TBaseForm::FormShow(sender);
  FitIntoWorkArea(this);
  if (DBTreeView != nullptr) DBTreeView->SelectById(Variant(-1));
}

void TAccessForm::DBTreeViewAfterChange(TObject*, const Variant&) {
  if (DBTreeView != nullptr) SelectNode(DBTreeView->Selected());
}

// A pending edit of the detail row is posted first, so it is written before the parameters change
// under it. Example, a control node whose parent is a form: the loop climbs to the form, so TRID
// gets the form's id and FORMID the control's. A node that is no control stays its own form, and
// FORMID is 0. When every ancestor is a control, the loop runs off the top and TRID and FORMID
// both take the node's id. Only the operations are reopened here.
void TAccessForm::SelectNode(TTreeNode* node) {
  TDataSet* one = OneOperTable();
  if (one != nullptr && (one->State() == dsEdit || one->State() == dsInsert)) one->Post();
  if (node == nullptr) return;
  const int type = NodeType(node);
  if (ChildCheckBox != nullptr) ChildCheckBox->SetChecked(false);
  // The child option panel is hidden for the types KeepsRights covers, and the checkbox is cleared
  // for every new node.
  if (ChildPanel != nullptr) ChildPanel->SetVisible(!KeepsRights(type));
  // A control's rights belong to its form: the first ancestor that is no control.
  TTreeNode* form = node;
  while (form != nullptr && IsControlType(NodeType(form))) form = form->Parent();
  const Variant selected = NodeId(node);
  const Variant owner = form != nullptr ? NodeId(form) : selected;
  const Variant control = form == node ? Variant(0) : selected;
  TDataSet* opers = OperTable();
  if (opers != nullptr) {
    orvdbutils::SetParamValueByName(opers, QStringLiteral("TRID"), owner);
    orvdbutils::SetParamValueByName(opers, QStringLiteral("FORMID"), control);
  }
  if (one != nullptr) {
    orvdbutils::SetParamValueByName(one, QStringLiteral("FORMID"), control);
    orvdbutils::SetParamValueByName(one, QStringLiteral("PARENTID"), selected);
  }
  Reopen(opers);
}

void TAccessForm::UserTableADOAfterScroll(TDataSet*) {
  // Other servers follow the master link; Oracle needs the user's id handed over.
  if (orvcls::DBKind != orvcls::dbkOracle) return;
  TDataSet* users = UserTable();
  TDataSet* opers = OperTable();
  if (users == nullptr || opers == nullptr) return;
  // The current user's UIDT value becomes the operations' UID parameter before they are reopened.
  orvdbutils::SetParamValueByName(opers, QStringLiteral("UID"),
                                  users->FieldByName(QStringLiteral("UIDT"))->Value());
  Reopen(opers);
}

// The checkbox shows the row's CHILD flag, unchecked when that field is missing or null. It is
// visible only for operation types that spread to children; a missing or null TYPEID counts as 0,
// which hides it.
void TAccessForm::OperTableADOAfterScroll(TDataSet*) {
  TDataSet* opers = OperTable();
  if (opers == nullptr || ChildCheckBox == nullptr) return;
  TField* child = opers->FindField(QStringLiteral("CHILD"));
  TField* type = opers->FindField(QStringLiteral("TYPEID"));
  ChildCheckBox->SetChecked(child != nullptr && !child->IsNull() && child->AsBoolean());
  const int t = type != nullptr && !type->IsNull() ? type->AsInteger() : 0;
  ChildCheckBox->SetVisible(SpreadsToChildren(t));
}

// Besides the checkbox update, the detail list is reopened for the new operation row.
void TAccessForm::OperTableClientAfterScroll(TDataSet* ds) {
  OperTableADOAfterScroll(ds);
  Reopen(OneOperTable());
}

// The argument is the clicked grid column; only TOrvDBVector columns carry a field name, and any
// other is ignored.
void TAccessForm::GridFrameTypeAccessDBGridCellClick(TObject* column) {
  if (auto* c = dynamic_cast<TOrvDBVector*>(column)) ToggleRight(c->FieldName());
}

// Without a checkbox the CHILD value passed is false, so CHILD is still written. A column other
// than GRANTED or DENIED only posts or cancels a pending edit of the row.
void TAccessForm::ToggleRight(const QString& column) {
  TDataSet* opers = OperTable();
  const std::optional<bool> child =
      ChildCheckBox != nullptr ? ChildCheckBox->Checked() : std::optional<bool>(false);
  if (!orvaccessf::ToggleRight(opers, column, child)) orvaccessf::PostOrCancel(opers);
}

// Turns a stored handle back into a node; anything that is not a tree node gives null, which every
// caller checks.
TTreeNode* TAccessForm::Node(qint64 handle) const {
  return dynamic_cast<TTreeNode*>(TObject::FromHandle(handle));
}

// A pending drop needs both nodes; TreeLinkMIClick acts only while it is set.
void TAccessForm::SetDragDrop(TTreeNode* drag, TTreeNode* drop) {
  dragNode_ = drag != nullptr ? drag->ObjectHandle() : 0;
  dropNode_ = drop != nullptr ? drop->ObjectHandle() : 0;
  dropPending_ = drag != nullptr && drop != nullptr;
}

// A drag starts only on a move with the right button down and no drag in progress. The node at the
// popup point is remembered and highlighted, and the drag begins at once; with no node there, the
// highlight is set to none and nothing starts.
void TAccessForm::DBTreeViewMouseMove(TObject* sender, TShiftState shift, int, int) {
  auto* tree = dynamic_cast<TDBTreeView*>(sender);
  if (tree == nullptr || !shift.Contains(ssRight) || dragging_) return;
  TTreeNode* node = tree->PopupNode();
  dragNode_ = node != nullptr ? node->ObjectHandle() : 0;
  tree->SetHighlightNode(node);
  if (node == nullptr) return;
  tree->BeginDrag(true);
  dragging_ = true;
}

// Accepts only a drag that started in this same tree and is over a node other than the dragged
// one; that target is marked in the tree.
void TAccessForm::DBTreeViewDragOver(TObject* sender, TObject* source, int x, int y, int,
                                     bool& accept) {
  auto* tree = dynamic_cast<TDBTreeView*>(sender);
  accept = false;
  if (tree == nullptr || source != sender) return;
  TTreeNode* drop = tree->GetNodeAt(x, y);
  TTreeNode* drag = Node(dragNode_);
  accept = drag != nullptr && drop != nullptr && drag != drop;
  if (accept) tree->SetDropTargetNode(drop);
}

// Marks are cleared, the tree repainted and dragging_ reset before anything is checked, so a
// refused drop leaves nothing behind. The link is only recorded here; the menu, shown at the drop
// point in screen coordinates, carries it out.
void TAccessForm::DBTreeViewDragDrop(TObject* sender, TObject*, int x, int y) {
  auto* tree = dynamic_cast<TDBTreeView*>(sender);
  if (tree == nullptr) return;
  tree->SetHighlightNode(nullptr);
  tree->SetDropTargetNode(nullptr);
  tree->Repaint();
  TTreeNode* drop = tree->GetNodeAt(x, y);
  TTreeNode* drag = Node(dragNode_);
  dragging_ = false;
  if (drag == nullptr || drop == nullptr || drag == drop || TreeDragDropMenu == nullptr) return;
  SetDragDrop(drag, drop);
  const TPoint at = tree->ClientToScreen(TPoint{x, y});
  TreeDragDropMenu->Popup(at.X, at.Y);
}

// This also runs for a cancelled drag, so the next right-button move can start a new one.
void TAccessForm::DBTreeViewEndDrag(TObject* sender, TObject*, int, int) {
  if (auto* tree = dynamic_cast<TDBTreeView*>(sender)) {
    tree->SetHighlightNode(nullptr);
    tree->SetDropTargetNode(nullptr);
    tree->Repaint();
  }
  dragging_ = false;
}

// The pending drop is used once, so a second click does nothing. The new row puts the dragged
// node's id (BASEID) under the drop node's id (PARENTID) in the tree's item dataset, and then only
// the target node is refreshed.
void TAccessForm::TreeLinkMIClick(TObject*) {
  TTreeNode* drag = Node(dragNode_);
  TTreeNode* drop = Node(dropNode_);
  TDataSet* ds = DBTreeView != nullptr ? DBTreeView->GetItemDataSet() : nullptr;
  if (!dropPending_ || drag == nullptr || drop == nullptr || ds == nullptr) return;
  dropPending_ = false;
  ds->DisableControls();
  ds->EnableControls();
  const Variant target = NodeId(drop);
  ds->Append();
  ds->FieldByName(QStringLiteral("BASEID"))->SetValue(NodeId(drag));
  ds->FieldByName(QStringLiteral("PARENTID"))->SetValue(target);
  ds->Post();
  DBTreeView->RefreshItem(target, false);
}

// The tree stays hidden while it rebuilds, and ScopeExit shows it again even when a step throws.
// The expanded ids under the first top item and the selection are saved. The top item's children
// are dropped and marked unloaded, so expanding loads them anew. Each saved id that still exists
// is then selected and expanded, and the saved selection is restored last.
void TAccessForm::TreeReCreateMIClick(TObject*) {
  TDBTreeView* tree = DBTreeView;
  if (tree == nullptr) return;
  tree->SetVisible(false);
  auto show = ScopeExit([tree] { tree->SetVisible(true); });
  TObjList saved;
  TTreeNode* root = tree->Items()->Count() > 0 ? tree->Items()->Item(0) : nullptr;
  if (root != nullptr) tree->SaveExpandedIds(root, &saved);
  const Variant selected = tree->ValidateSelected();
  if (root != nullptr) {
    root->DeleteChildren();
    if (TDBNodeObject* o = NodeObjectOf(root)) o->SetChildrenLoaded(false);
    root->SetHasChildren(true);
    root->Expand(false);
  }
  tree->SelectById(Variant(-131));
  for (int i = 0; i < saved.Count(); ++i) {
    auto* v = dynamic_cast<TVarObject*>(saved.GetItem(i));
    if (v == nullptr || !tree->ItemExists(v->Value)) continue;
    tree->SelectById(v->Value);
    if (TTreeNode* n = tree->Selected()) n->Expand(false);
  }
  tree->SelectById(selected);
}

namespace orvaccessf {

// Example: GRANTED on a null grant sets it true and clears DENIED; a second click sets it false.
// DENIED on a spreading type leaves DENIED as it is and only clears GRANTED. An inactive or empty
// list still returns true, so the caller does not post again.
bool ToggleRight(TDataSet* opers, const QString& column, std::optional<bool> child) {
  const bool granted = column.compare(QLatin1String("GRANTED"), Qt::CaseInsensitive) == 0;
  const bool denied = column.compare(QLatin1String("DENIED"), Qt::CaseInsensitive) == 0;
  if (!granted && !denied) return false;
  if (opers == nullptr || !opers->Active() || opers->IsEmpty()) return true;
  const int type = opers->FieldByName(QStringLiteral("TYPEID"))->AsInteger();
  const bool spreads = TAccessForm::SpreadsToChildren(type);
  TField* grant = opers->FieldByName(QStringLiteral("GRANTED"));
  TField* deny = opers->FieldByName(QStringLiteral("DENIED"));
  TField* flip = granted ? grant : deny;
  TField* other = granted ? deny : grant;
  opers->Edit();
  if (child.has_value()) opers->FieldByName(QStringLiteral("CHILD"))->SetAsBoolean(*child);
  // The operations that always spread cannot be denied: a click there only clears a grant.
  if (granted || !spreads) flip->SetAsBoolean(flip->IsNull() || !flip->AsBoolean());
  other->SetAsBoolean(false);
  PostOrCancel(opers);
  return true;
}

void PostOrCancel(TDataSet* ds) {
  if (ds == nullptr || (ds->State() != dsEdit && ds->State() != dsInsert)) return;
  try {
    ds->Post();
  } catch (...) {
    // Nothing was written: the row shows what is stored, not the click that was refused.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
    throw;
  }
}

// Specs with a null source are skipped, and a null result from the factory is left untagged.
void CreateLists(std::initializer_list<TListSpec> lists) {
  for (const TListSpec& l : lists) {
    if (l.Source == nullptr) continue;
    TDataSet* ds = orvdbutils::CreateListDataSetFor(
        l.Source, QString::fromUtf8(l.Name), QString::fromUtf8(l.ListID),
        QString::fromUtf8(l.Params), QString::fromUtf8(l.KeyFields), l.Master);
    if (ds != nullptr) ds->SetTag(-1);
  }
}

// The same three classes go both to the platform registry and to orvcls's.
void RegisterAccessForms() {
  const std::initializer_list<TClass> classes = {
      TAccessForm::StaticClass(), TCompAccessDM::StaticClass(), TCompAccessFrame::StaticClass()};
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
}

}  // namespace orvaccessf
