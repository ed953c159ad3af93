/*
 * Implements the tree view's nodes, their collection, and a Qt item model and view that show them.
 * Each node keeps its children in a vector, while the roots live in TTreeNodes; SiblingsOf picks
 * the right list, so most structure code works the same at every level. Structural changes reach
 * TCustomTreeView::NodesChanged, either directly or through TTreeNodes::Changed, which
 * BeginUpdate/EndUpdate batch into one call. NodesChanged runs SyncView, which resets the Qt model
 * and reapplies each node's expansion and the selection. User actions in Qt (expanding,
 * collapsing, changing the current row) come back through signals into the nodes' Expand, Collapse
 * and the view's SetSelected, so the same veto events run; syncing_ keeps SyncView's own changes
 * from looping back.
 */
#include "treeviews.h"

#include "forms.h"
#include "images.h"
#include "uientry.h"
#include "widgetbridge.h"

#include "platform/classes/filer.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeView>

// ---- Tree nodes ------------------------------------------------------------------------------------

ORV_DESCRIBE(TTreeNode) {
  // Only these four node properties are described; data, expansion and children are reached only
  // through code.
  c.Prop("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex);
  c.Prop("SelectedIndex", &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex);
  c.Prop("StateIndex", &TTreeNode::StateIndex, &TTreeNode::SetStateIndex);
  c.Prop("Text", &TTreeNode::Text, &TTreeNode::SetText);
}

TTreeNode::TTreeNode(TTreeNodes* owner) : owner_(owner) {}

// The view is told first, while the node still sits in its tree, so NodeDeleting can clear a
// selected_ or rightClickNode_ that points at this node or anything under it.
TTreeNode::~TTreeNode() {
  deleting_ = true;
  if (TCustomTreeView* tv = TreeView()) tv->NodeDeleting(this);
  // A node without an owner is in no sibling list, so there is nothing to detach or report.
  if (owner_ == nullptr) return;
  // One change for the whole subtree, once this node has left its siblings.
  owner_->BeginUpdate();
  // Last first: each child then leaves the end of the list, so wide nodes go in linear time.
  while (!children_.empty()) delete children_.back();
  // The search runs from the back because DeleteChildren, Clear and the loop above all delete the
  // last sibling first, so the match is usually found in one step.
  auto& siblings = owner_->SiblingsOf(parent_);
  auto it = std::find(siblings.rbegin(), siblings.rend(), this);
  if (it != siblings.rend()) siblings.erase(std::next(it).base());
  // Set directly so that the EndUpdate below, or the outermost one when nested, calls Changed and
  // the view resyncs once for the whole subtree.
  owner_->changedWhileUpdating_ = true;
  owner_->EndUpdate();
}

// A node without an owner reports no view, and every callback below is then skipped.
TCustomTreeView* TTreeNode::TreeView() const {
  return owner_ != nullptr ? owner_->Owner() : nullptr;
}

// NodeChanged only repaints: the model asks for the text again when it paints, and the rows
// themselves do not change.
void TTreeNode::SetText(const QString& v) {
  text_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->NodeChanged(this);
}
void TTreeNode::SetImageIndex(int v) {
  imageIndex_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->NodeChanged(this);
}
// No repaint here; the new index is read the next time the model's data() is asked for the icon.
void TTreeNode::SetSelectedIndex(int v) { selectedIndex_ = v; }
void TTreeNode::SetStateIndex(int v) {
  stateIndex_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->NodeChanged(this);
}
// A full resync, not a repaint, because whether a row shows an expand button comes from the
// model's hasChildren.
void TTreeNode::SetHasChildren(bool v) {
  hasChildren_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->NodesChanged();
}

void TTreeNode::SetExpanded(bool v) {
  if (v)
    Expand(false);
  else
    Collapse(false);
}

// OnExpanding runs first and may load children. Example: a node flagged HasChildren with no
// children, whose handler allows the expansion but adds nothing, ends with hasChildren_ false and
// stays collapsed, so its button disappears. A veto returns before the recursion, so the
// descendants of a vetoed node stay as they are.
void TTreeNode::Expand(bool recurse) {
  TCustomTreeView* tv = TreeView();
  if (!expanded_ && HasChildren()) {
    if (tv != nullptr && !tv->CanExpand(this)) return;
    // The handler may have loaded children, or found there are none.
    if (!children_.empty()) {
      expanded_ = true;
      if (tv != nullptr) {
        tv->Expand(this);
        tv->NodesChanged();
      }
    } else {
      hasChildren_ = false;
      if (tv != nullptr) tv->NodesChanged();
    }
  }
  if (recurse) {
    // The loop walks a copy because handlers fired deeper down may change this node's child list.
    for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Expand(true);
  }
}

// OnCollapsing may veto, which also skips the recursion into the children.
void TTreeNode::Collapse(bool recurse) {
  TCustomTreeView* tv = TreeView();
  if (expanded_) {
    if (tv != nullptr && !tv->CanCollapse(this)) return;
    expanded_ = false;
    // A selected node inside goes up to this one.
    if (tv != nullptr && tv->selected_ != nullptr && tv->selected_->HasAsParent(this))
      tv->selected_ = this;
    if (tv != nullptr) {
      tv->Collapse(this);
      tv->NodesChanged();
    }
  }
  if (recurse) {
    for (TTreeNode* c : children_) c->Collapse(true);
  }
}

bool TTreeNode::Selected() const {
  TCustomTreeView* tv = TreeView();
  return tv != nullptr && tv->Selected() == this;
}

// Clearing takes effect only when this node is the selected one; otherwise the view's selection
// stays as it is.
void TTreeNode::SetSelected(bool v) {
  TCustomTreeView* tv = TreeView();
  if (tv == nullptr) return;
  if (v)
    tv->SetSelected(this);
  else if (tv->Selected() == this)
    tv->SetSelected(nullptr);
}

// Setting goes through the view, which clears the flag on every other node so at most one node is
// the drop target; clearing, or a node without a view, just sets this node's own flag.
void TTreeNode::SetDropTarget(bool v) {
  TCustomTreeView* tv = TreeView();
  if (tv != nullptr && v) {
    tv->SetDropTarget(this);
    return;
  }
  dropTarget_ = v;
  if (tv != nullptr) tv->NodeChanged(this);
}

// Roots are level 0, their children level 1, and so on.
int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = parent_; p != nullptr; p = p->parent_) ++level;
  return level;
}

// Throws EListError for a negative index or one at or past Count.
TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return children_[size_t(index)];
}

// A linear search of the sibling list; returns -1 for a node without an owner or one that is
// detached.
int TTreeNode::Index() const {
  if (owner_ == nullptr) return -1;
  const auto& siblings = owner_->SiblingsOf(parent_);
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.end() ? -1 : int(it - siblings.begin());
}

// The position in a preorder walk over all nodes, whether collapsed or not; it costs time
// proportional to the node's place in the tree.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (TTreeNode* n = owner_->GetFirstNode(); n != nullptr; n = n->GetNext(), ++i) {
    if (n == this) return i;
  }
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  const int i = Index();
  // The last sibling, or a node not found in its list (index -1), has no next sibling.
  return i >= 0 && i + 1 < int(siblings.size()) ? siblings[size_t(i + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  const int i = Index();
  return i > 0 ? siblings[size_t(i - 1)] : nullptr;
}

// Preorder successor: the first child if there is one, else the nearest next sibling of this node
// or of an ancestor. Example: with roots A (children B, C) and D, the node after C is D.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n != nullptr; n = n->parent_) {
    if (TTreeNode* s = n->GetNextSibling()) return s;
  }
  return nullptr;
}

// Preorder predecessor: the deepest last descendant of the previous sibling, or the parent when
// there is no previous sibling (nullptr for the first root).
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (prev == nullptr) return parent_;
  while (!prev->children_.empty()) prev = prev->children_.back();
  return prev;
}

// Strict ancestry: a node is never its own parent.
bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  for (TTreeNode* p = parent_; p != nullptr; p = p->parent_) {
    if (p == node) return true;
  }
  return false;
}

// True when every ancestor is expanded, so roots always count as visible; scrolling is not
// considered.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p != nullptr; p = p->parent_) {
    if (!p->expanded_) return false;
  }
  return true;
}

// Removes the node from its list without reporting a change; MoveTo reports one once the node is
// attached again.
void TTreeNode::Detach() {
  auto& siblings = owner_->SiblingsOf(parent_);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  TTreeNode* oldParent = parent_;
  parent_ = nullptr;
  // A parent left with no children is marked collapsed, so it does not stay expanded over nothing.
  if (oldParent != nullptr && oldParent->children_.empty()) oldParent->expanded_ = false;
}

void TTreeNode::Attach(TTreeNode* parent, int index) {
  parent_ = parent;
  auto& siblings = owner_->SiblingsOf(parent);
  // Out-of-range positions are clamped. Example: index 7 with 3 siblings appends at 3; -1 inserts
  // at 0.
  index = std::clamp(index, 0, int(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

// The checks come before Detach, so a refused move leaves the tree untouched. Destination
// positions are read after Detach. Example: with siblings [X, this, D], MoveTo(D, naInsert) sees D
// at index 1 and gives [X, this, D].
void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
  if (destination == this) return;
  if (destination != nullptr && destination->HasAsParent(this))
    throw EInvalidOperation(QStringLiteral("A node cannot be moved under itself"));
  if (destination != nullptr && destination->owner_ != owner_)
    throw EInvalidOperation(QStringLiteral("A node moves only within its tree"));
  Detach();
  switch (mode) {
    case naAddChild:
    case naAddChildFirst:
      if (destination == nullptr) {
        Attach(nullptr, mode == naAddChild ? int(owner_->roots_.size()) : 0);
      } else {
        Attach(destination, mode == naAddChild ? destination->Count() : 0);
      }
      break;
    case naAdd:
    case naAddFirst: {
      TTreeNode* parent = destination != nullptr ? destination->parent_ : nullptr;
      Attach(parent, mode == naAdd ? int(owner_->SiblingsOf(parent).size()) : 0);
      break;
    }
    case naInsert: {
      TTreeNode* parent = destination != nullptr ? destination->parent_ : nullptr;
      Attach(parent, destination != nullptr ? destination->Index() : 0);
      break;
    }
  }
  if (TCustomTreeView* tv = TreeView()) tv->NodesChanged();
}

// OnDeletion fires while the node is still whole; the destructor then deletes the subtree and
// unlinks the node. The node must therefore have been allocated with new.
void TTreeNode::Delete() {
  if (TCustomTreeView* tv = TreeView()) tv->Delete(this);
  delete this;
}

void TTreeNode::DeleteChildren() {
  // Last first, so that each child leaves the end of the list.
  const std::vector<TTreeNode*> children(children_);
  if (owner_ != nullptr) owner_->BeginUpdate();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->Delete();
  if (owner_ != nullptr) owner_->EndUpdate();
  expanded_ = false;
  if (TCustomTreeView* tv = TreeView()) tv->NodesChanged();
}

// Copies the node's values but not its children, expansion, position or owner.
void TTreeNode::Assign(TPersistent* source) {
  if (auto* n = dynamic_cast<TTreeNode*>(source)) {
    text_ = n->text_;
    data_ = n->data_;
    dataValue_ = n->dataValue_;
    imageIndex_ = n->imageIndex_;
    selectedIndex_ = n->selectedIndex_;
    stateIndex_ = n->stateIndex_;
    hasChildren_ = n->hasChildren_;
    if (TCustomTreeView* tv = TreeView()) tv->NodeChanged(this);
    return;
  }
  TPersistent::Assign(source);
}

// Expands ancestors from the nearest one upward; any of them may be vetoed, and the node then
// stays hidden.
void TTreeNode::MakeVisible() {
  for (TTreeNode* p = parent_; p != nullptr; p = p->parent_) {
    if (!p->expanded_) p->Expand(false);
  }
}

// The row's place in the simple row layout: row i spans i*RowHeight to (i+1)*RowHeight at full
// client width. Example: the fourth visible row starts at 3*RowHeight. A hidden node gets an empty
// rect; scrolling and textOnly are not taken into account.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  (void)textOnly;
  TCustomTreeView* tv = TreeView();
  if (tv == nullptr) return TRect{};
  const auto rows = tv->VisibleNodes();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == this) {
      const int top = int(i) * TCustomTreeView::RowHeight;
      return Rect(0, top, tv->ClientWidth(), top + TCustomTreeView::RowHeight);
    }
  }
  return TRect{};
}

// ---- TTreeNodes --------------------------------------------------------------------------------

ORV_DESCRIBE(TTreeNodes) {}

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}

// Deletes every node, and each one fires OnDeletion while its view is still reachable.
TTreeNodes::~TTreeNodes() { Clear(); }

// Returns the list itself, which callers change in place; a null parent means the roots.
std::vector<TTreeNode*>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
  return parent != nullptr ? parent->children_ : roots_;
}

// Walks every node, so it costs time proportional to the tree's size.
int TTreeNodes::Count() const {
  int n = 0;
  for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) ++n;
  return n;
}

// Walks to the index in preorder and throws EListError when the walk ends first, which includes
// any negative index.
TTreeNode* TTreeNodes::Item(int index) const {
  int i = 0;
  for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext(), ++i) {
    if (i == index) return node;
  }
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// A given node is reused; otherwise the view's CreateNode (and with it NodeFactory) makes one, and
// a plain node is the last fallback. The owner is set in every case, then the node is attached and
// the change reported, batched if updating.
TTreeNode* TTreeNodes::NewNode(TTreeNode* parent, int index, const QString& text, TTreeNode* node) {
  if (node == nullptr && owner_ != nullptr) node = owner_->CreateNode();
  if (node == nullptr) node = new TTreeNode(this);
  node->owner_ = this;
  node->text_ = text;
  node->Attach(parent, index);
  Changed();
  return node;
}

// A null sibling appends a new root.
TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const QString& text) {
  TTreeNode* parent = sibling != nullptr ? sibling->Parent() : nullptr;
  return NewNode(parent, int(SiblingsOf(parent).size()), text);
}
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const QString& text) {
  return NewNode(sibling != nullptr ? sibling->Parent() : nullptr, 0, text);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text) {
  return NewNode(parent, int(SiblingsOf(parent).size()), text);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const QString& text) {
  return NewNode(parent, 0, text);
}
// Puts the new node before sibling, at the sibling's current index; without a sibling it appends a
// root.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const QString& text) {
  if (sibling == nullptr) return Add(nullptr, text);
  return NewNode(sibling->Parent(), sibling->Index(), text);
}
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const QString& text, TObject* data) {
  TTreeNode* n = Add(sibling, text);
  n->SetData(data);
  return n;
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const QString& text, TObject* data) {
  TTreeNode* n = AddChild(parent, text);
  n->SetData(data);
  return n;
}

// A given node must belong to this collection and not be placed yet: no parent and not among the
// roots. A null relative in the child modes adds a root.
TTreeNode* TTreeNodes::AddNode(TTreeNode* node, TTreeNode* relative, const QString& text,
                               TNodeAttachMode mode) {
  if (node != nullptr && (node->owner_ != this || node->parent_ != nullptr ||
                          std::find(roots_.begin(), roots_.end(), node) != roots_.end()))
    throw EInvalidOperation(QStringLiteral("The node belongs elsewhere"));
  TTreeNode* parent = relative != nullptr ? relative->Parent() : nullptr;
  switch (mode) {
    case naAdd: return NewNode(parent, int(SiblingsOf(parent).size()), text, node);
    case naAddFirst: return NewNode(parent, 0, text, node);
    case naAddChild: return NewNode(relative, int(SiblingsOf(relative).size()), text, node);
    case naAddChildFirst: return NewNode(relative, 0, text, node);
    case naInsert: return NewNode(parent, relative != nullptr ? relative->Index() : 0, text, node);
  }
  return nullptr;
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (node != nullptr) node->Delete();
}

// Deletes the roots last first inside one update, so the view resyncs once.
void TTreeNodes::Clear() {
  BeginUpdate();
  while (!roots_.empty()) roots_.back()->Delete();
  EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++updateCount_; }

// Extra EndUpdate calls never push the count below zero; only the outermost call reports a pending
// change.
void TTreeNodes::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && changedWhileUpdating_) {
    changedWhileUpdating_ = false;
    Changed();
  }
}

// While updating, the change is only recorded; EndUpdate reports it later.
void TTreeNodes::Changed() {
  if (updateCount_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  if (owner_ != nullptr) owner_->NodesChanged();
}

// A deep preorder copy under one update. Each node is added with its text and then assigned its
// values, so expansion is not copied and every copied node starts collapsed.
void TTreeNodes::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TTreeNodes*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  Clear();
  std::function<void(TTreeNode*, TTreeNode*)> copy = [&](TTreeNode* from, TTreeNode* parent) {
    TTreeNode* n = AddChild(parent, from->Text());
    n->Assign(from);
    for (TTreeNode* c : from->children_) copy(c, n);
  };
  for (TTreeNode* r : other->roots_) copy(r, nullptr);
  EndUpdate();
}

// Reading with a no-op handler lets streams that contain Data load without error; writing defines
// nothing.
void TTreeNodes::DefineProperties(TFiler* filer) {
  // Stored node data of designed trees: read and ignored (trees are filled at run time).
  if (filer->IsReader())
    filer->DefineProperty(
        QStringLiteral("Data"), [](const TTextValue&) {}, nullptr, false);
}

// ---- The Qt model over the nodes ------------------------------------------------------------

class TTreeModel : public QAbstractItemModel {
 public:
  // Each index carries its TTreeNode as the internal pointer, and its row is the node's place
  // among its siblings; there is one column.
  explicit TTreeModel(TCustomTreeView* tree) : tree_(tree) {}
  // The tree goes before its widget (which is deleted later and may still lay itself out):
  // from now on the model is empty.
  void Detach() {
    beginResetModel();
    tree_ = nullptr;
    endResetModel();
  }
  // Every index is dropped, and Qt's expansion state with them; SyncView reapplies it afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Index() searches the sibling list, so building an index costs time proportional to the number
  // of siblings.
  QModelIndex IndexOf(TTreeNode* node) const {
    if (node == nullptr) return QModelIndex();
    return createIndex(node->Index(), 0, node);
  }
  TTreeNode* NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
  }
  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (tree_ == nullptr) return QModelIndex();
    const auto& siblings = tree_->Items()->SiblingsOf(NodeOf(parent));
    if (row < 0 || row >= int(siblings.size()) || column != 0) return QModelIndex();
    return createIndex(row, 0, siblings[size_t(row)]);
  }
  QModelIndex parent(const QModelIndex& child) const override {
    TTreeNode* n = NodeOf(child);
    return n != nullptr ? IndexOf(n->Parent()) : QModelIndex();
  }
  int rowCount(const QModelIndex& parent) const override {
    if (parent.column() > 0 || tree_ == nullptr) return 0;
    return int(tree_->Items()->SiblingsOf(NodeOf(parent)).size());
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  // Uses the node's HasChildren so a node flagged as having children but not yet filled still
  // shows a button; expanding it then reaches Expand, whose OnExpanding can fill it.
  bool hasChildren(const QModelIndex& parent) const override {
    if (tree_ == nullptr) return false;
    TTreeNode* n = NodeOf(parent);
    return n == nullptr ? !tree_->Items()->Roots().empty() : n->HasChildren();
  }
  // While selected, a node with SelectedIndex of 0 or more shows that image. Example: ImageIndex 2
  // and SelectedIndex 5 show 5 when selected and 2 otherwise; SelectedIndex -1 keeps 2.
  QVariant data(const QModelIndex& index, int role) const override {
    TTreeNode* n = NodeOf(index);
    if (n == nullptr || tree_ == nullptr) return QVariant();
    if (role == Qt::DisplayRole) return n->Text();
    if (role == Qt::DecorationRole) {
      const int image =
          n->Selected() && n->SelectedIndex() >= 0 ? n->SelectedIndex() : n->ImageIndex();
      QIcon icon = ImageListIcon(tree_->Images(), image);
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return QVariant();
  }

 private:
  TCustomTreeView* tree_;
};

namespace {
// The right button is the layer's alone: Qt's view would select (and so open) the node under
// a right press or release.
class TTreeWidget : public TBridge<QTreeView> {
 public:
  using TBridge<QTreeView>::TBridge;

 protected:
  // A right press goes only to the layer, so Qt never moves the current row on it.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::RightButton) return TBridge<QTreeView>::mousePressEvent(e);
    bridge::MousePress(this, e, false);
    e->accept();
  }
  // A double click opens or closes the branch of the node under the pointer (a leaf stays as
  // it is), after the control's own double-click and mouse-down. Qt's view would take it for
  // a fresh press instead when the first click's node change rebuilt the rows.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Left and right double clicks go to the layer as a double press; other buttons keep Qt's
    // handling.
    if (e->button() != Qt::RightButton && e->button() != Qt::LeftButton)
      return TBridge<QTreeView>::mouseDoubleClickEvent(e);
    bridge::MousePress(this, e, true);
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // The node is looked up after the layer's handlers have run, since they may have rebuilt the
    // rows.
    if (auto* tv = dynamic_cast<TCustomTreeView*>(ControlOfWidget(this)))
      SafeEntry(tv, [&] {
        if (TTreeNode* node = tv->GetNodeAt(at.x(), at.y()))
          node->Expanded() ? node->Collapse(false) : node->Expand(false);
      });
  }
  // Moves with the right button held stay with the layer, matching the press and release above.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::RightButton)) return TBridge<QTreeView>::mouseMoveEvent(e);
    bridge::MouseMove(this, e);
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::RightButton) return TBridge<QTreeView>::mouseReleaseEvent(e);
    bridge::MouseRelease(this, e);
    e->accept();
  }
};

// Keeps the tree's handle instead of a pointer, so a tree that is already gone is found as null
// and the row is painted the default way.
class TTreeDelegate : public QStyledItemDelegate {
 public:
  TTreeDelegate(QObject* parent, qint64 handle) : QStyledItemDelegate(parent), handle_(handle) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    auto* tree = dynamic_cast<TCustomTreeView*>(TObject::FromHandle(handle_));
    auto* node = static_cast<TTreeNode*>(index.internalPointer());
    if (tree == nullptr || node == nullptr || !tree->OnCustomDrawItem.Assigned()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The same state and starting colours that PaintNodes uses, so handlers see identical input on
    // both paths.
    TCustomDrawState state;
    if (option.state & QStyle::State_Selected) state.Include(cdsSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(cdsFocused);
    if (node->DropTarget()) state.Include(cdsHot);
    TCanvas* canvas = tree->Canvas();
    canvas->Font()->Assign(tree->Font());
    if (state.Contains(cdsSelected)) canvas->Font()->SetColor(clHighlightText);
    canvas->Brush()->SetColor(state.Contains(cdsSelected) ? clHighlight : tree->Color());
    // The painter is bound only for the handler's call and released before default drawing.
    canvas->SetPainter(painter);
    bool defaultDraw = true;
    SafeEntry(tree, [&] { defaultDraw = tree->CustomDrawItem(node, state); });
    canvas->SetPainter(nullptr);
    if (!defaultDraw) return;
    // Default drawing uses whatever font and colours the handler left on the canvas, then fills
    // the row with the brush colour.
    QStyleOptionViewItem opt(option);
    opt.font = canvas->Font()->ToQFont();
    opt.palette.setColor(QPalette::Text, ToQColor(canvas->Font()->Color()));
    opt.palette.setColor(QPalette::HighlightedText, ToQColor(canvas->Font()->Color()));
    painter->fillRect(option.rect, ToQColor(canvas->Brush()->Color()));
    // Qt's own selection highlight is turned off so it does not paint over the brush fill; the
    // selected colours already came from the canvas.
    opt.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, opt, index);
  }

 private:
  qint64 handle_;
};
}  // namespace

// ---- TCustomTreeView --------------------------------------------------------------------------

ORV_DESCRIBE(TCustomTreeView) {
  c.Prop("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand).Default(0);
  c.Prop("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection)
      .Default(1);
  c.Prop("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages);
  c.Prop("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent);
  c.Prop("Items", &TCustomTreeView::Items, &TCustomTreeView::SetItems);
  c.Prop("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly).Default(0);
  c.Prop("RightClickSelect", &TCustomTreeView::RightClickSelect,
         &TCustomTreeView::SetRightClickSelect)
      .Default(0);
  c.Prop("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect).Default(0);
  c.Prop("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons).Default(1);
  c.Prop("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines).Default(1);
  c.Prop("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).Default(1);
  c.Prop("StateImages", &TCustomTreeView::StateImages, &TCustomTreeView::SetStateImages);
  c.Prop("ToolTips", &TCustomTreeView::ToolTips, &TCustomTreeView::SetToolTips).Default(1);
  c.Prop("OnChange", &TCustomTreeView::OnChange);
  c.Prop("OnChanging", &TCustomTreeView::OnChanging);
  c.Prop("OnCollapsed", &TCustomTreeView::OnCollapsed);
  c.Prop("OnCollapsing", &TCustomTreeView::OnCollapsing);
  c.Prop("OnCustomDrawItem", &TCustomTreeView::OnCustomDrawItem);
  c.Prop("OnDeletion", &TCustomTreeView::OnDeletion);
  c.Prop("OnEditing", &TCustomTreeView::OnEditing);
  c.Prop("OnExpanded", &TCustomTreeView::OnExpanded);
  c.Prop("OnExpanding", &TCustomTreeView::OnExpanding);
}
ORV_DESCRIBE(TTreeView) {}

// A new view is 121 by 97, takes the tab stop and uses the window colour.
TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TTreeNodes>(this)),
      canvas_(std::make_unique<TCanvas>()) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
}

// The model is emptied before the nodes go, because the widget, deleted later, may still ask it
// for rows. selected_ is cleared and updating turned on so that the nodes being deleted do not
// trigger a resync of this half-destroyed view.
TCustomTreeView::~TCustomTreeView() {
  if (model_ != nullptr) {
    model_->Detach();
    model_ = nullptr;
  }
  selected_ = nullptr;
  items_->BeginUpdate();
  items_.reset();
}

// The allow flag starts true; an OnExpanding handler may set it false. CanCollapse and CanChange
// work the same way.
bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  OnExpanding(this, node, allow);
  return allow;
}
void TCustomTreeView::Expand(TTreeNode* node) { OnExpanded(this, node); }
bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  OnCollapsing(this, node, allow);
  return allow;
}
void TCustomTreeView::Collapse(TTreeNode* node) { OnCollapsed(this, node); }
bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  OnChanging(this, node, allow);
  return allow;
}
void TCustomTreeView::Change(TTreeNode* node) { OnChange(this, node); }
void TCustomTreeView::Delete(TTreeNode* node) { OnDeletion(this, node); }
// Both TTreeNodes::NewNode and the node factory go through here, so NodeFactory decides the class
// of every node made without one given.
TTreeNode* TCustomTreeView::CreateNode() {
  return NodeFactory ? NodeFactory(items_.get()) : new TTreeNode(items_.get());
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* node, TCustomDrawState state) {
  bool defaultDraw = true;
  OnCustomDrawItem(this, node, state, defaultDraw);
  return defaultDraw;
}

// Choosing the same node again fires nothing. After a veto SyncView puts Qt's current row back on
// the old selection. Ancestors are expanded before the sync so the new row exists in the view, and
// OnChange fires last, once the view shows the new selection.
void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_) return;
  if (!CanChange(node)) {
    SyncView();
    return;
  }
  selected_ = node;
  if (node != nullptr) node->MakeVisible();
  SyncView();
  Change(node);
}

// Returns the first flagged node in preorder, or nullptr.
TTreeNode* TCustomTreeView::DropTarget() const {
  for (TTreeNode* n = items_->GetFirstNode(); n != nullptr; n = n->GetNext()) {
    if (n->dropTarget_) return n;
  }
  return nullptr;
}

// Passing nullptr clears the flag on every node.
void TCustomTreeView::SetDropTarget(TTreeNode* node) {
  for (TTreeNode* n = items_->GetFirstNode(); n != nullptr; n = n->GetNext())
    n->dropTarget_ = n == node;
  Invalidate();
}

// The rows in screen order: preorder that descends only into expanded nodes. The fallback hit
// test, DisplayRect and PaintNodes index into it.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> rows;
  std::function<void(const std::vector<TTreeNode*>&)> walk =
      [&](const std::vector<TTreeNode*>& list) {
        for (TTreeNode* n : list) {
          rows.push_back(n);
          if (n->Expanded()) walk(n->children_);
        }
      };
  walk(items_->Roots());
  return rows;
}

TTreeNode* TCustomTreeView::TopItem() const {
  const auto rows = VisibleNodes();
  return rows.empty() ? nullptr : rows.front();
}

// With a widget Qt's indexAt decides. Without one the row is y / RowHeight, so y = 2*RowHeight+1
// falls on row 2; x only has to lie within the width.
TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  if (auto* view = qobject_cast<QTreeView*>(WidgetIfMade()); view != nullptr && model_ != nullptr)
    return model_->NodeOf(view->indexAt(QPoint(x, y)));
  if (x < 0 || y < 0 || x >= Width()) return nullptr;
  const auto rows = VisibleNodes();
  const size_t row = size_t(y / RowHeight);
  return row < rows.size() ? rows[row] : nullptr;
}

// The viewport's offset inside the widget, or (0, 0) before the widget exists.
TPoint TCustomTreeView::ClientOrigin() const {
  if (auto* view = qobject_cast<QTreeView*>(WidgetIfMade())) {
    const QPoint p = view->viewport()->pos();
    return TPoint{p.x(), p.y()};
  }
  return TPoint{};
}

void TCustomTreeView::SetShowButtons(bool v) {
  showButtons_ = v;
  UpdateWidget();
}
void TCustomTreeView::SetShowLines(bool v) {
  showLines_ = v;
  UpdateWidget();
}
void TCustomTreeView::SetShowRoot(bool v) {
  showRoot_ = v;
  UpdateWidget();
}
void TCustomTreeView::SetIndent(int v) {
  indent_ = v;
  UpdateWidget();
}
// Registers for free notification on the new list and drops it from the old one.
void TCustomTreeView::SetImages(TComponent* v) {
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v != nullptr) v->FreeNotification(this);
  Invalidate();
}
void TCustomTreeView::SetStateImages(TComponent* v) {
  if (stateImages_ != nullptr) stateImages_->RemoveFreeNotification(this);
  stateImages_ = v;
  if (v != nullptr) v->FreeNotification(this);
}

void TCustomTreeView::FullExpand() {
  // The roots are copied because expansion handlers may change them.
  for (TTreeNode* r : std::vector<TTreeNode*>(items_->Roots())) r->Expand(true);
}
void TCustomTreeView::FullCollapse() {
  for (TTreeNode* r : items_->Roots()) r->Collapse(true);
}

// The caller's canvas is put into canvas_ for the loop so Canvas() in OnCustomDrawItem draws on
// it. restore releases it without deleting it and installs a fresh canvas, on the exception path
// as well; the canvas held before the call is freed.
void TCustomTreeView::PaintNodes(TCanvas& canvas) {
  const auto rows = VisibleNodes();
  canvas_.reset(&canvas);
  auto restore = [&] {
    (void)canvas_.release();
    canvas_ = std::make_unique<TCanvas>();
  };
  try {
    for (size_t i = 0; i < rows.size(); ++i) {
      TTreeNode* n = rows[i];
      TCustomDrawState state;
      if (n == selected_) state.Include(cdsSelected);
      if (n->DropTarget()) state.Include(cdsHot);
      canvas.Font()->Assign(Font());
      if (state.Contains(cdsSelected)) canvas.Font()->SetColor(clHighlightText);
      canvas.Brush()->SetColor(state.Contains(cdsSelected) ? clHighlight : Color());
      // A handler that returns false has drawn the row itself, and default drawing is skipped.
      if (!CustomDrawItem(n, state)) continue;
      const int top = int(i) * RowHeight;
      // Text is indented Level*indent_ pixels; text starts 2 pixels inside the row.
      const TRect r = Rect(n->Level() * indent_, top, ClientWidth(), top + RowHeight);
      canvas.FillRect(r);
      canvas.TextOut(r.Left + 2, r.Top + 2, n->Text());
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Skipped while the nodes are updating; the final EndUpdate calls Changed, which comes back here.
void TCustomTreeView::NodesChanged() {
  if (items_ == nullptr || items_->Updating()) return;
  SyncView();
}

void TCustomTreeView::NodeChanged(TTreeNode*) { Invalidate(); }

// Clears references to the node or anything under it without firing OnChange, since that node is
// about to disappear.
void TCustomTreeView::NodeDeleting(TTreeNode* node) {
  if (rightClickNode_ == node || (rightClickNode_ != nullptr && rightClickNode_->HasAsParent(node)))
    rightClickNode_ = nullptr;
  if (selected_ == node || (selected_ != nullptr && selected_->HasAsParent(node)))
    selected_ = nullptr;
}

// Runs only once the widget and model exist. syncing_ makes the expanded, collapsed and
// currentChanged handlers ignore the signals that the reset, setExpanded and setCurrentIndex below
// emit, and stops nested syncs.
void TCustomTreeView::SyncView() {
  auto* view = qobject_cast<QTreeView*>(WidgetIfMade());
  if (view == nullptr || model_ == nullptr || syncing_) return;
  syncing_ = true;
  model_->Reset();
  std::function<void(const std::vector<TTreeNode*>&)> expand =
      [&](const std::vector<TTreeNode*>& list) {
        for (TTreeNode* n : list) {
          if (n->Expanded()) {
            view->setExpanded(model_->IndexOf(n), true);
            expand(n->children_);
          }
        }
      };
  expand(items_->Roots());
  if (selected_ != nullptr)
    view->setCurrentIndex(model_->IndexOf(selected_));
  else
    view->clearSelection();
  syncing_ = false;
}

// The model is parented to the view so Qt deletes it together with the widget, and WidgetDestroyed
// then forgets it. The lambdas capture the handle, so OnControl finds nothing once the control is
// gone.
QWidget* TCustomTreeView::CreateWidget(QWidget* parentWidget) {
  auto* view = new TTreeWidget(parentWidget);
  view->setHeaderHidden(true);
  view->setUniformRowHeights(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new TTreeModel(this);
  view->setModel(model_);
  model_->setParent(view);
  view->setItemDelegate(new TTreeDelegate(view, ObjectHandle()));
  view->setProperty(kNativeClickProperty, true);
  const qint64 h = ObjectHandle();
  // A user expansion in Qt goes through Expand so OnExpanding and OnExpanded run; when it is
  // vetoed or no children appear, the row is collapsed again under syncing_.
  QObject::connect(view, &QTreeView::expanded, [h, view](const QModelIndex& index) {
    OnControl<TCustomTreeView>(h, [&](TCustomTreeView* tv) {
      if (tv->syncing_) return;
      TTreeNode* n = tv->model_->NodeOf(index);
      if (n == nullptr || n->Expanded()) return;
      n->Expand(false);
      if (!n->Expanded()) {
        tv->syncing_ = true;
        view->setExpanded(index, false);  // vetoed or nothing came
        tv->syncing_ = false;
      }
    });
  });
  // The same for collapsing: a vetoed collapse re-expands the row.
  QObject::connect(view, &QTreeView::collapsed, [h, view](const QModelIndex& index) {
    OnControl<TCustomTreeView>(h, [&](TCustomTreeView* tv) {
      if (tv->syncing_) return;
      TTreeNode* n = tv->model_->NodeOf(index);
      if (n == nullptr || !n->Expanded()) return;
      n->Collapse(false);
      if (n->Expanded()) {
        tv->syncing_ = true;
        view->setExpanded(index, true);
        tv->syncing_ = false;
      }
    });
  });
  // A new current row becomes the selection through SetSelected, which may veto it.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged,
                   [h](const QModelIndex& current, const QModelIndex&) {
                     OnControl<TCustomTreeView>(h, [&](TCustomTreeView* tv) {
                       if (tv->syncing_) return;
                       TTreeNode* n = tv->model_->NodeOf(current);
                       tv->SetSelected(n);
                       // A refused change: the click that asked for it selects its row
                       // after this signal, so the selected node is shown again later.
                       if (tv->selected_ == n) return;
                       const auto resync = [h] {
                         OnControl<TCustomTreeView>(h, [](TCustomTreeView* t) { t->SyncView(); });
                       };
                       QMetaObject::invokeMethod(tv->Widget(), resync, Qt::QueuedConnection);
                     });
                   });
  return view;
}

void TCustomTreeView::WidgetDestroyed() { model_ = nullptr; }

// The root's expand button shows only when both ShowRoot and ShowButtons are on.
void TCustomTreeView::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (auto* view = qobject_cast<QTreeView*>(WidgetIfMade())) {
    view->setIndentation(indent_);
    view->setRootIsDecorated(showRoot_ && showButtons_);
    SyncView();
  }
}

// Only unmodified keys are handled. Down with nothing selected (i = -1) selects the first row; Up
// then does nothing. A handled key is set to 0 even when nothing changed; other keys return with
// the key untouched.
void TCustomTreeView::KeyDown(quint16& key, TShiftState shift) {
  if (shift.Ord() != 0) return;
  const auto rows = VisibleNodes();
  if (rows.empty()) return;
  auto pos = std::find(rows.begin(), rows.end(), selected_);
  const int i = pos == rows.end() ? -1 : int(pos - rows.begin());
  switch (key) {
    case VK_DOWN:
      if (i + 1 < int(rows.size())) SetSelected(rows[size_t(i + 1)]);
      break;
    case VK_UP:
      if (i > 0) SetSelected(rows[size_t(i - 1)]);
      break;
    case VK_RIGHT:
      if (selected_ != nullptr) selected_->Expand(false);
      break;
    case VK_LEFT:
      if (selected_ != nullptr) {
        if (selected_->Expanded())
          selected_->Collapse(false);
        else if (selected_->Parent() != nullptr)
          SetSelected(selected_->Parent());
      }
      break;
    default: return;
  }
  key = 0;
}

void TCustomTreeView::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A right press starts a possible context click; any earlier pending menu is forgotten.
  if (button == mbRight) {
    rightDown_ = true;
    contextWaiting_ = false;
  }
  TWinControl::DoMouseDown(button, shift, x, y);
}

void TCustomTreeView::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The handle is saved first because the base handlers may free the control, and nothing is
  // touched afterwards unless it is still live.
  const qint64 self = ObjectHandle();
  TWinControl::DoMouseUp(button, shift, x, y);
  if (button != mbRight || !TObject::IsLiveHandle(self) || !rightDown_) return;
  rightDown_ = false;
  if (!contextWaiting_) return;
  contextWaiting_ = false;
  // Shows the menu that DoContextPopup put off during the press, at the release point. rightDown_
  // is already false, so that second call reaches the real popup.
  ContextPopup(TPoint{x, y}, ClientToScreen(TPoint{x, y}));
}

void TCustomTreeView::DoStartDrag(TObject*& dragObject) {
  // A right press that became a drag is no click: no context menu.
  rightDown_ = false;
  contextWaiting_ = false;
  TWinControl::DoStartDrag(dragObject);
}

// (-1, -1) marks a popup asked for from the keyboard. During a right press the menu is only put
// off and reported as taken, so no other control pops one.
bool TCustomTreeView::DoContextPopup(TPoint mousePos, TPoint screenPos) {
  const bool byMouse = !(mousePos.X == -1 && mousePos.Y == -1);
  if (byMouse && rightDown_) {
    contextWaiting_ = true;  // shown at the release, unless a drag starts first
    return true;
  }
  if (!byMouse || !rightClickSelect_) return TWinControl::DoContextPopup(mousePos, screenPos);
  // The clicked node stands for the selection while its menu pops up, for this control and
  // for the parents that pop theirs.
  rightClickNode_ = GetNodeAt(mousePos.X, mousePos.Y);
  const qint64 self = ObjectHandle();
  bool taken = false;
  try {
    // When this control does not take the popup, its parent is offered it at the same screen point
    // in the parent's own coordinates.
    taken = TWinControl::DoContextPopup(mousePos, screenPos);
    if (!taken && TObject::IsLiveHandle(self) && Parent() != nullptr)
      taken = Parent()->ContextPopup(Parent()->ScreenToClient(screenPos), screenPos);
  } catch (...) {
    if (TObject::IsLiveHandle(self)) rightClickNode_ = nullptr;
    throw;
  }
  if (TObject::IsLiveHandle(self)) rightClickNode_ = nullptr;
  // Reports the popup as taken whether or not any menu was shown.
  return true;
}
