#pragma once
// Tree views.
//
// The tree's nodes are a model of their own (texts, images, data, expansion, order); the Qt
// view over them is made with the widget and reset after each change of the tree's shape.
// A node's expansion asks CanExpand (OnExpanding) first, whoever asks for it: code, the user
// clicking the button, or Expand(recurse).
#include "controls.h"

class QTreeView;
class TTreeModel;

class TTreeNodes;
class TCustomTreeView;

ORV_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)

class TTreeNode : public TPersistent {
  ORV_CLASS(TTreeNode, TPersistent)
  using TCreateArg = TTreeNodes;
  explicit TTreeNode(TTreeNodes* owner);
  ~TTreeNode() override;

  TTreeNodes* Owner() const { return owner_; }
  TCustomTreeView* TreeView() const;
  const QString& Text() const { return text_; }
  void SetText(const QString& v);
  TObject* Data() const { return data_; }
  void SetData(TObject* v) { data_ = v; }
  // Any value a caller keeps with the node (scripts store a number or an object here).
  qint64 DataValue() const { return dataValue_; }
  void SetDataValue(qint64 v) { dataValue_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int v);
  int StateIndex() const { return stateIndex_; }
  void SetStateIndex(int v);
  bool HasChildren() const { return hasChildren_ || !children_.empty(); }
  void SetHasChildren(bool v);
  bool Expanded() const { return expanded_; }
  // Expanding asks the view's CanExpand first; a veto leaves the node collapsed.
  void SetExpanded(bool v);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool v);
  bool Focused() const { return Selected(); }
  bool DropTarget() const { return dropTarget_; }
  void SetDropTarget(bool v);
  bool Cut() const { return cut_; }
  void SetCut(bool v) { cut_ = v; }

  TTreeNode* Parent() const { return parent_; }
  int Level() const;
  int Count() const { return int(children_.size()); }
  TTreeNode* Item(int index) const;
  int Index() const;
  // The place in display order among all nodes.
  int AbsoluteIndex() const;
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in display order (children first), nullptr at the end.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  bool HasAsParent(const TTreeNode* node) const;
  bool IsVisible() const;
  // Moves the node (with its children) relative to destination; moving a node under itself
  // raises.
  void MoveTo(TTreeNode* destination, TNodeAttachMode mode);
  void Delete();
  void DeleteChildren();
  void Assign(TPersistent* source) override;
  void MakeVisible();
  // The rectangle of the node's row in the view (empty without a widget).
  TRect DisplayRect(bool textOnly) const;
  // True while the node is being destroyed.
  bool Deleting() const { return deleting_; }

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  void Detach();
  void Attach(TTreeNode* parent, int index);

  TTreeNodes* owner_;
  TTreeNode* parent_ = nullptr;
  std::vector<TTreeNode*> children_;
  QString text_;
  TObject* data_ = nullptr;
  qint64 dataValue_ = 0;
  int imageIndex_ = -1;
  int selectedIndex_ = -1;
  int stateIndex_ = -1;
  bool hasChildren_ = false;
  bool expanded_ = false;
  bool dropTarget_ = false;
  bool cut_ = false;
  bool deleting_ = false;
};

class TTreeNodes : public TPersistent {
  ORV_CLASS(TTreeNodes, TPersistent)
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  TCustomTreeView* Owner() const { return owner_; }
  // All nodes in display order.
  int Count() const;
  TTreeNode* Item(int index) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  const std::vector<TTreeNode*>& Roots() const { return roots_; }
  // Adds after the last sibling of `sibling` (at the top level for nullptr).
  TTreeNode* Add(TTreeNode* sibling, const QString& text);
  TTreeNode* AddFirst(TTreeNode* sibling, const QString& text);
  TTreeNode* AddChild(TTreeNode* parent, const QString& text);
  TTreeNode* AddChildFirst(TTreeNode* parent, const QString& text);
  TTreeNode* Insert(TTreeNode* sibling, const QString& text);
  TTreeNode* AddObject(TTreeNode* sibling, const QString& text, TObject* data);
  TTreeNode* AddChildObject(TTreeNode* parent, const QString& text, TObject* data);
  // Places a node made by the caller (of this collection, not yet placed) relative to
  // `relative` as mode says, with the caption; nullptr makes one through CreateNode.
  TTreeNode* AddNode(TTreeNode* node, TTreeNode* relative, const QString& text,
                     TNodeAttachMode mode);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

 private:
  friend class TTreeNode;
  friend class TTreeModel;
  friend class TCustomTreeView;
  TTreeNode* NewNode(TTreeNode* parent, int index, const QString& text, TTreeNode* node = nullptr);
  void Changed();
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent);

  TCustomTreeView* owner_;
  std::vector<TTreeNode*> roots_;
  int updateCount_ = 0;
  bool changedWhileUpdating_ = false;
};

ORV_EVENT(TTVChangedEvent, void(TObject*, TTreeNode*),
          "procedure(Sender: TObject; Node: TTreeNode)")
ORV_EVENT(TTVChangingEvent, void(TObject*, TTreeNode*, bool&),
          "procedure(Sender: TObject; Node: TTreeNode; var AllowChange: Boolean)")
ORV_EVENT(TTVExpandingEvent, void(TObject*, TTreeNode*, bool&),
          "procedure(Sender: TObject; Node: TTreeNode; var AllowExpansion: Boolean)")
ORV_EVENT(TTVCollapsingEvent, void(TObject*, TTreeNode*, bool&),
          "procedure(Sender: TObject; Node: TTreeNode; var AllowCollapse: Boolean)")
ORV_EVENT(TTVExpandedEvent, void(TObject*, TTreeNode*),
          "procedure(Sender: TObject; Node: TTreeNode)")
ORV_EVENT(TTVCustomDrawItemEvent, void(TObject*, TTreeNode*, TCustomDrawState, bool&),
          "procedure(Sender: TCustomTreeView; Node: TTreeNode; State: TCustomDrawState; var "
          "DefaultDraw: Boolean)")
ORV_EVENT(TTVEditingEvent, void(TObject*, TTreeNode*, bool&),
          "procedure(Sender: TObject; Node: TTreeNode; var AllowEdit: Boolean)")

// The class of the nodes a tree makes; OnCreateNodeClass (or the virtual) may give another.
using TTreeNodeFactory = std::function<TTreeNode*(TTreeNodes*)>;

class TCustomTreeView : public TWinControl {
  ORV_CLASS(TCustomTreeView, TWinControl)
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return items_.get(); }
  void SetItems(TTreeNodes* v) { items_->Assign(v); }
  // While a right click's context menu pops up with RightClickSelect, the clicked node (the
  // selection itself does not move).
  TTreeNode* Selected() const { return rightClickNode_ != nullptr ? rightClickNode_ : selected_; }
  // Asks OnChanging; a refusal keeps the old selection.
  void SetSelected(TTreeNode* node);
  TTreeNode* DropTarget() const;
  void SetDropTarget(TTreeNode* node);
  TTreeNode* TopItem() const;
  // The node at a client point (nullptr: none). The client area is the view's viewport, where
  // the mouse events land.
  TTreeNode* GetNodeAt(int x, int y) const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool ShowButtons() const { return showButtons_; }
  void SetShowButtons(bool v);
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool v);
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool v);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; }
  bool RightClickSelect() const { return rightClickSelect_; }
  void SetRightClickSelect(bool v) { rightClickSelect_ = v; }
  bool AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(bool v) { autoExpand_ = v; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v) { rowSelect_ = v; }
  bool ToolTips() const { return toolTips_; }
  void SetToolTips(bool v) { toolTips_ = v; }
  int Indent() const { return indent_; }
  void SetIndent(int v);
  TComponent* Images() const { return images_; }
  void SetImages(TComponent* v);
  TComponent* StateImages() const { return stateImages_; }
  void SetStateImages(TComponent* v);
  TCanvas* Canvas() const { return canvas_.get(); }
  // Rows in display order that are shown (all ancestors expanded).
  std::vector<TTreeNode*> VisibleNodes() const;
  static constexpr int RowHeight = 18;
  void FullExpand();
  void FullCollapse();
  bool IsEditing() const { return false; }
  // Paints the visible rows on a canvas through OnCustomDrawItem (tests use a recording one).
  void PaintNodes(TCanvas& canvas);
  // The hook for a custom node class (OnCreateNodeClass, which stored forms set).
  TTreeNodeFactory NodeFactory;

  // ---- Virtuals the screens override
  virtual bool CanExpand(TTreeNode* node);
  virtual void Expand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Collapse(TTreeNode* node);
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  virtual void Delete(TTreeNode* node);
  virtual TTreeNode* CreateNode();
  // Custom drawing of one item; DefaultDraw false means the handler painted it all.
  virtual bool CustomDrawItem(TTreeNode* node, TCustomDrawState state);

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  TTVEditingEvent OnEditing;

 protected:
  friend class TTreeNodes;
  friend class TTreeNode;
  friend class TTreeModel;
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void WidgetDestroyed() override;
  void UpdateWidget() override;
  void KeyDown(quint16& key, TShiftState shift) override;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // A right press only notes where it was: the node is neither selected nor opened by it. The
  // context menu comes with the release unless the press became a drag.
  bool DoContextPopup(TPoint mousePos, TPoint screenPos) override;
  void DoStartDrag(TObject*& dragObject) override;
  TPoint ClientOrigin() const override;
  void NodesChanged();
  void NodeChanged(TTreeNode* node);
  void NodeDeleting(TTreeNode* node);
  void SyncView();

 private:
  std::unique_ptr<TTreeNodes> items_;
  std::unique_ptr<TCanvas> canvas_;
  TTreeNode* selected_ = nullptr;
  bool readOnly_ = false;
  bool showButtons_ = true;
  bool showLines_ = true;
  bool showRoot_ = true;
  bool hideSelection_ = true;
  bool rightClickSelect_ = false;
  bool autoExpand_ = false;
  bool rowSelect_ = false;
  bool toolTips_ = true;
  int indent_ = 19;
  TComponent* images_ = nullptr;
  TComponent* stateImages_ = nullptr;
  TTreeModel* model_ = nullptr;
  bool syncing_ = false;
  // A right press under way, and the context menu the platform asked for during it.
  bool rightDown_ = false;
  bool contextWaiting_ = false;
  TTreeNode* rightClickNode_ = nullptr;
};

class TTreeView : public TCustomTreeView {
  ORV_CLASS(TTreeView, TCustomTreeView)
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};
