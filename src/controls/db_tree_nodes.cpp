/*
 * Keeps the shared ownership of node data objects and provides a few whole-tree walks. A
 * TDBTreeNode joins its object's links_ in SetNodeObject and leaves them there or in its
 * destructor; the call that removes the last link frees the object. BeforeDestruction refuses to
 * free an object while links remain. ForEachTreeNode is the traversal the other helpers build on.
 */
#include "db_tree_nodes.h"

#include <algorithm>

namespace {
const char* const kUnusedNodeText = "Неиспользуемый элемент дерева";
}

ORV_DESCRIBE(TCoTreeNode) { c.Implements<ICoObject>(); }
ORV_DESCRIBE(TDBTreeNode) {}
ORV_DESCRIBE(TDBNodeObject) {}
ORV_DESCRIBE(TVarObject) {}
ORV_DESCRIBE(TCustomDBTreeView) {}

// ---- TDBTreeNode ------------------------------------------------------------------------

TDBTreeNode::TDBTreeNode(TTreeNodes* owner) : TCoTreeNode(owner) {
  // The fresh object gets its one link from SetNodeObject, so this node is its only owner.
  SetNodeObject(new TDBNodeObject());
}

TDBTreeNode::TDBTreeNode(TTreeNodes* owner, TDBNodeObject* nodeObject, const QString& text)
    : TCoTreeNode(owner) {
  SetText(text);
  SetNodeObject(nodeObject);
}

TDBTreeNode::~TDBTreeNode() {
  // The view hears of the node first so it can drop any pointers it keeps to it, before the object
  // link is touched.
  if (auto* tv = dynamic_cast<TCustomDBTreeView*>(TreeView())) tv->NodeDestroyed(this);
  if (TDBNodeObject* obj = nodeObject_) {
    // The field is cleared before Free, so the node never points at a freed object.
    nodeObject_ = nullptr;
    auto& links = obj->links_;
    auto it = std::find(links.begin(), links.end(), this);
    // An object that does not list this node is not ours to free (no raising here).
    if (it != links.end()) {
      links.erase(it);
      if (links.empty()) obj->Free();
    }
  }
}

void TDBTreeNode::SetNodeObject(TDBNodeObject* obj) {
  // Setting the same object again returns early, so links_ does not lose this node and take it
  // back.
  if (obj == nodeObject_) return;
  if (TDBNodeObject* old = nodeObject_) {
    auto& links = old->links_;
    auto it = std::find(links.begin(), links.end(), this);
    // The raise happens before anything changes, so a node holding a foreign object keeps it.
    if (it == links.end()) throw Exception(QString::fromUtf8(kUnusedNodeText));
    links.erase(it);
    nodeObject_ = nullptr;
    if (links.empty()) old->Free();
  }
  nodeObject_ = obj;
  // The find lists each node at most once per object.
  if (obj != nullptr &&
      std::find(obj->links_.begin(), obj->links_.end(), this) == obj->links_.end())
    obj->links_.push_back(this);
}

void TDBTreeNode::Assign(TPersistent* source) {
  TTreeNode::Assign(source);
  // A node that is being deleted leaves its data object untouched; only live nodes copy the
  // source's values.
  if (Deleting()) return;
  auto* other = dynamic_cast<TDBTreeNode*>(source);
  // Values are copied into this node's own object, so after Assign the two nodes still hold
  // separate objects.
  if (other != nullptr && nodeObject_ != nullptr && other->nodeObject_ != nullptr)
    nodeObject_->Assign(other->nodeObject_);
}

// ---- TDBNodeObject ----------------------------------------------------------------------

TDBNodeObject* TDBNodeObject::CreateCopy(TDBNodeObject* source) {
  // The copy has no links, so no node destruction frees it; its holder must free it.
  auto* copy = new TDBNodeObject();
  copy->Assign(source);
  return copy;
}

TDBNodeObject::~TDBNodeObject() = default;

void TDBNodeObject::BeforeDestruction() {
  // This runs before the destructor, so raising here stops a Free while any node still lists the
  // object.
  if (!links_.empty()) throw Exception(QStringLiteral("TDBNodeObject.Links.Count > 0"));
  TCoPersistent::BeforeDestruction();
}

void TDBNodeObject::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TDBNodeObject*>(source);
  if (other == nullptr) {
    TCoPersistent::Assign(source);
    return;
  }
  enabled_ = other->enabled_;
  childrenLoaded_ = other->childrenLoaded_;
  isRoot_ = other->isRoot_;
  id_ = other->id_;
  textStyle_ = other->textStyle_;
}

// ---- Unit routines ----------------------------------------------------------------------

Variant GetNodeObjectId(const TDBNodeObject* obj) { return obj != nullptr ? obj->Id() : Variant(); }

Variant GetNodeId(const TDBTreeNode* node) {
  return node != nullptr ? GetNodeObjectId(node->NodeObject()) : Variant();
}

Variant GetTreeNodeId(const TTreeNode* node) {
  return GetNodeId(dynamic_cast<const TDBTreeNode*>(node));
}

void ForEachTreeNode(const TTreeNodes* nodes, const std::function<bool(TTreeNode*)>& proc) {
  if (nodes == nullptr) return;
  // An explicit stack of (node list owner, next index): deep trees do not recurse.
  std::vector<std::pair<TTreeNode*, int>> stack;
  const auto& roots = nodes->Roots();
  for (size_t r = 0; r < roots.size(); ++r) {
    if (!proc(roots[r])) return;
    stack.assign(1, {roots[r], 0});
    while (!stack.empty()) {
      // These references into stack.back() are used only before the next push, which may move the
      // vector's storage.
      auto& [parent, next] = stack.back();
      if (next >= parent->Count()) {
        stack.pop_back();
        continue;
      }
      TTreeNode* child = parent->Item(next++);
      if (!proc(child)) return;
      // The child is pushed right after it is visited, so its subtree comes before its next
      // sibling: for A with children B and C, where B has child D, the order is A, B, D, C.
      if (child->Count() > 0) stack.emplace_back(child, 0);
    }
  }
}

void MarkPath(TTreeNode* node, bool value) {
  if (node == nullptr) return;
  // The whole tree is cleared first, so OnPath is left set on one chain only.
  ForEachTreeNode(node->Owner(), [](TTreeNode* n) {
    if (auto* d = dynamic_cast<TDBTreeNode*>(n)) d->SetOnPath(false);
    return true;
  });
  for (TTreeNode* n = node; n != nullptr; n = n->Parent()) {
    auto* d = dynamic_cast<TDBTreeNode*>(n);
    // The walk stops at the first ancestor that is not a TDBTreeNode; higher ancestors keep the
    // cleared flag.
    if (d == nullptr) break;
    d->SetOnPath(value);
  }
}

void ExpandParents(TTreeNode* node) {
  if (node == nullptr) return;
  std::vector<TTreeNode*> parents;
  // Ancestors are collected from the node upward and expanded in reverse, so each parent is
  // expanded before its child.
  for (TTreeNode* p = node->Parent(); p != nullptr; p = p->Parent()) parents.push_back(p);
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) (*it)->Expand(false);
}
