// The node model of the data-aware tree and the SQL literal helpers.
#include "controls/db_tree_nodes.h"
#include "controls/sql_literals.h"

#include "platform/ui/dialogservice.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// A tree whose nodes are TDBTreeNodes, as the data-aware view makes them.
class TNodeTree : public TCustomDBTreeView {
 public:
  // Built without an owner, so the test's local variable alone decides the tree's lifetime.
  TNodeTree() : TCustomDBTreeView(nullptr) {}
  // Every node the items create is a TDBTreeNode, which makes the static_cast in Add valid for
  // nodes added through Items().
  TTreeNode* CreateNode() override { return new TDBTreeNode(Items()); }
  // Filled by NodeDestroyed in call order, so a test can check which node was reported and how
  // many times.
  std::vector<TTreeNode*> Destroyed;
  void NodeDestroyed(TTreeNode* node) override { Destroyed.push_back(node); }
};

// Adds a child under parent, or a top-level node when parent is nullptr, and gives the node's own
// object the id. The caller gets the typed node back.
TDBTreeNode* Add(TNodeTree& tree, TTreeNode* parent, const char* text, int id) {
  auto* n = static_cast<TDBTreeNode*>(tree.Items()->AddChild(parent, S(text)));
  n->NodeObject()->SetId(id);
  return n;
}

// Moving b onto a's object frees b's former object at once, because no other node linked it.
// Deleting a leaves the shared object alive with one link. Deleting b, the last link, frees it.
TEST(DBTreeNode, SharedObjectDiesWithItsLastNode) {
  TNodeTree tree;
  TDBTreeNode* a = Add(tree, nullptr, "a", 1);
  TDBTreeNode* b = Add(tree, nullptr, "b", 2);
  TDBNodeObject* shared = a->NodeObject();
  const qint64 sharedHandle = shared->ObjectHandle();
  const qint64 bOwnHandle = b->NodeObject()->ObjectHandle();
  b->SetNodeObject(shared);
  // Liveness is checked by handle, because the pointer to a freed object cannot be read.
  EXPECT_FALSE(TObject::IsLiveHandle(bOwnHandle)) << "b's former object had no other node";
  EXPECT_EQ(shared->Links().size(), 2u);
  b->SetNodeObject(shared);  // linking again does not count twice
  EXPECT_EQ(shared->Links().size(), 2u);

  a->Delete();
  ASSERT_TRUE(TObject::IsLiveHandle(sharedHandle));
  EXPECT_EQ(shared->Links().size(), 1u);
  // b now reads the shared object's id 1, not the 2 it was given.
  EXPECT_EQ(GetNodeId(b), Variant(1));
  ASSERT_EQ(tree.Destroyed.size(), 1u);
  EXPECT_EQ(tree.Destroyed[0], static_cast<TTreeNode*>(a));
  b->Delete();
  EXPECT_FALSE(TObject::IsLiveHandle(sharedHandle));
}

// Free on an object that nodes still link raises, and the object and its id stay intact. Deleting
// the node still frees the object.
TEST(DBTreeNode, FreeingALinkedObjectRaisesAndKeepsIt) {
  TNodeTree tree;
  TDBTreeNode* a = Add(tree, nullptr, "a", 7);
  TDBNodeObject* obj = a->NodeObject();
  try {
    obj->Free();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TDBNodeObject.Links.Count > 0");
  }
  EXPECT_EQ(GetNodeId(a), Variant(7));
  const qint64 h = obj->ObjectHandle();
  a->Delete();  // the node still frees it
  EXPECT_FALSE(TObject::IsLiveHandle(h));
}

// A node built with an object and a caption takes that object and is off the path until marked.
// AddNode puts it in the tree. A second AddNode of the same node raises EInvalidOperation.
TEST(DBTreeNode, ConstructorWithObjectAndCaption) {
  TNodeTree tree;
  auto* obj = new TDBNodeObject(Variant(5));
  auto* node = new TDBTreeNode(tree.Items(), obj, S("пять"));
  EXPECT_EQ(node->NodeObject(), obj);
  EXPECT_FALSE(node->OnPath());
  tree.Items()->AddNode(node, nullptr, S("пять"), naAddChild);
  EXPECT_EQ(tree.Items()->Count(), 1);
  EXPECT_EQ(tree.Items()->GetFirstNode()->Text(), S("пять"));
  EXPECT_THROW(tree.Items()->AddNode(node, nullptr, S("x"), naAdd), EInvalidOperation);
}

TEST(DBNodeObject, AssignCopiesAllButTypeIdAndLinks) {
  // The id here is a variant array of two values, and it is compared as one value.
  TDBNodeObject src(VarArrayOf({Variant(1), Variant(QStringLiteral("a"))}));
  src.SetEnabled(true);
  src.SetChildrenLoaded(true);
  src.SetIsRoot(true);
  src.SetTextStyle(3);
  src.SetTypeId(42);
  // CreateCopy copies the flags, the text style and the id, but leaves TypeId at 0 and the links
  // empty.
  std::unique_ptr<TDBNodeObject> copy(TDBNodeObject::CreateCopy(&src));
  EXPECT_TRUE(copy->Enabled());
  EXPECT_TRUE(copy->ChildrenLoaded());
  EXPECT_TRUE(copy->IsRoot());
  EXPECT_EQ(copy->TextStyle(), 3);
  EXPECT_EQ(copy->TypeId(), 0);
  EXPECT_TRUE(copy->Links().empty());
  EXPECT_EQ(GetNodeObjectId(copy.get()), src.Id());
  // A default object has an empty id and is disabled. GetNodeObjectId on nullptr gives an empty
  // id, not an error.
  TDBNodeObject fresh;
  EXPECT_TRUE(fresh.Id().IsEmpty());
  EXPECT_FALSE(fresh.Enabled());
  EXPECT_TRUE(GetNodeObjectId(nullptr).IsEmpty());
}

// Assign copies the caption and the object's values into b's own object, so b ends with id 1 and
// style 4 and keeps a separate object.
TEST(DBTreeNode, AssignCopiesTheObjectValuesNotTheObject) {
  TNodeTree tree;
  TDBTreeNode* a = Add(tree, nullptr, "a", 1);
  TDBTreeNode* b = Add(tree, nullptr, "b", 2);
  a->NodeObject()->SetTextStyle(4);
  b->Assign(a);
  EXPECT_EQ(b->Text(), "a");
  EXPECT_NE(b->NodeObject(), a->NodeObject());
  EXPECT_EQ(GetNodeId(b), Variant(1));
  EXPECT_EQ(b->NodeObject()->TextStyle(), 4);
}

// MarkPath marks the node and all its ancestors. Marking a1 clears b and b1, which are off the new
// path, and r stays marked because both paths share it. MarkPath(a, false) leaves none of the five
// marked, a1 below a included.
TEST(DBTreeNode, MarkPathClearsOtherBranches) {
  TNodeTree tree;
  TDBTreeNode* r = Add(tree, nullptr, "r", 1);
  TDBTreeNode* a = Add(tree, r, "a", 2);
  TDBTreeNode* a1 = Add(tree, a, "a1", 3);
  TDBTreeNode* b = Add(tree, r, "b", 4);
  TDBTreeNode* b1 = Add(tree, b, "b1", 5);
  MarkPath(b1, true);
  EXPECT_TRUE(r->OnPath() && b->OnPath() && b1->OnPath());
  MarkPath(a1, true);
  EXPECT_TRUE(r->OnPath() && a->OnPath() && a1->OnPath());
  EXPECT_FALSE(b->OnPath() || b1->OnPath());
  MarkPath(a, false);
  for (TDBTreeNode* n : {r, a, a1, b, b1}) EXPECT_FALSE(n->OnPath()) << n->Text().toStdString();

  // Only b1's ancestors are expanded. a is not on that chain and stays collapsed.
  ExpandParents(b1);
  EXPECT_TRUE(r->Expanded() && b->Expanded());
  EXPECT_FALSE(a->Expanded());
  TTreeView plain(nullptr);
  // A plain tree's node is not a TDBTreeNode, so GetTreeNodeId returns an empty id for it.
  EXPECT_TRUE(GetTreeNodeId(plain.Items()->Add(nullptr, "x")).IsEmpty());
  EXPECT_EQ(GetTreeNodeId(b1), Variant(5));
}

TEST(SqlLiterals, QuotingAndDates) {
  struct Case {
    QString got, want;
  };
  // QuoteText doubles the quote character inside the text. With the flag true, backquotes first
  // become single quotes, so "a`b" becomes 'a''b' under single quotes and "a'b" under double
  // quotes. "''" becomes six quotes: two doubled, plus the outer pair. DateToSQL turns d.m.yyyy
  // into yyyy-mm-dd with zero padding and quotes it when asked. DateTimeToSQL always quotes, trims
  // spaces and keeps the time.
  const Case cases[] = {
      {QuoteText("O'Neil", '\'', false), "'O''Neil'"},
      {QuoteText("a`b", '\'', true), "'a''b'"},
      {QuoteText("a`b", '"', true), "\"a'b\""},
      {QuoteText("a`b", '\'', false), "'a`b'"},
      {QuoteText("", '\'', true), "''"},
      {QuoteText("''", '\'', false), "''''''"},
      {DateToSQL("31.12.2015", false), "2015-12-31"},
      {DateToSQL("1.2.2015", true), "'2015-02-01'"},
      {DateTimeToSQL("31.12.2015"), "'2015-12-31'"},
      {DateTimeToSQL("  31.12.2015 10:05:00 "), "'2015-12-31 10:05:00'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(IsValidDateText("31.12.2015"));
  EXPECT_FALSE(IsValidDateText("31.13.2015"));
  EXPECT_FALSE(IsValidDateText("abc"));
  // Spaces around the text are accepted, and so is a time without seconds.
  EXPECT_TRUE(IsValidDateTimeText(" 31.12.2015 10:05 "));
  EXPECT_FALSE(IsValidDateTimeText("31.12.2015 25:00"));
  // 31.02 raises EConvertError instead of rolling over into March.
  EXPECT_THROW(DateToSQL("31.02.2015", true), EConvertError);
  EXPECT_THROW(DateTimeToSQL("x y"), EConvertError);
}

TEST(SqlLiterals, NumberCheckAcceptsBothSeparatorsAndWarnsOnce) {
  // The scope routes warnings to the headless service, which records each request instead of
  // showing it.
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  // Both "." and "," are accepted as the decimal separator, and a sign is accepted. Accepted texts
  // raise no dialog.
  for (const char* ok : {"1.5", "1,5", "-3", "12"}) EXPECT_TRUE(CheckNumberText(ok)) << ok;
  EXPECT_TRUE(dialogs.Requests.empty());
  EXPECT_FALSE(CheckNumberText("abc"));
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests[0].Text, S("Неверное числовое значение \"abc\""));
  EXPECT_EQ(dialogs.Requests[0].Caption, S("Внимание!"));
  // Two separators are rejected, and each rejected text adds exactly one warning.
  EXPECT_FALSE(CheckNumberText("1,5,5"));
  EXPECT_EQ(dialogs.Requests.size(), 2u);
}

}  // namespace
