// The tree and its list view as widgets (offscreen), the text styles per node, and the
// component text of a form holding them.
#include "tree_fixture.h"

#include "controls/db_tree_list_view.h"
#include "controls/text_styles.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/ui/forms.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeView>

namespace {

// The host's custom-draw handler: applies the node's text style and notes what it drew.
class THost : public TObject {
 public:
  // Must be set before painting, because DrawItem dereferences it.
  TDBTreeView* Tree = nullptr;
  QStringList Drawn;
  // ApplyItemTextStyle sets the canvas font from the node's style and draw state. The handler then
  // records "caption:flags" with flags in the fixed order B (bold), I (italic), S (highlight text
  // colour).
  void DrawItem(TObject*, TTreeNode* node, TCustomDrawState, bool&) {
    Tree->ApplyItemTextStyle(node);
    const TFont* f = Tree->Canvas()->Font();
    QString style;
    if (f->Style().Contains(fsBold)) style += 'B';
    if (f->Style().Contains(fsItalic)) style += 'I';
    if (f->Color() == clHighlightText) style += 'S';
    Drawn << node->Text() + ":" + style;
  }
  int Keys = 0;
  // Counts key-down events, so a test can show that Enter in the list bypasses the list's own
  // OnKeyDown.
  void KeyDown(TObject*, quint16&, TShiftState) { ++Keys; }
  QStringList Opened;
  // Records the caption of each item opened from the list, in order.
  void OpenItem(TObject*, TListItem* item) { Opened << item->Caption(); }
};

TEST_F(TreeDb, NodeTextStylesFollowSelectionHighlightAndDropTarget) {
  THost host;
  host.Tree = tree;
  tree->OnCustomDrawItem.Bind<&THost::DrawItem>(&host);
  tree->SetAutoCollapsed(false);
  // Selecting 0 loads the root, and selecting 4 then makes "Договоры" the selected node.
  tree->SelectById(0);
  tree->SelectById(4);
  Node(4)->Expand(false);
  // Style 2 is traced below: it draws "Договор 1" italic.
  Node(7)->NodeObject()->SetTextStyle(2);
  TRecordingCanvas canvas;
  tree->PaintNodes(canvas);
  // "Договоры" is drawn bold and selected. The bold stays when the highlight moves away, so it
  // does not come from the selection.
  EXPECT_TRUE(host.Drawn.contains(S("Договоры:BS"))) << host.Drawn.join("|").toStdString();
  EXPECT_TRUE(host.Drawn.contains(S("Договор 1:I")));
  EXPECT_TRUE(host.Drawn.contains(S("Документы:"))) << "style 0: the tree's own font";
  // While a node is dragged, it is drawn selected and the selected node is not.
  host.Drawn.clear();
  // A highlight node takes the selected look (S), and the selected node loses it while a highlight
  // is set.
  tree->SetHighlightNode(Node(7));
  tree->PaintNodes(canvas);
  EXPECT_TRUE(host.Drawn.contains(S("Договор 1:IS"))) << host.Drawn.join("|").toStdString();
  EXPECT_TRUE(host.Drawn.contains(S("Договоры:B"))) << host.Drawn.join("|").toStdString();
  host.Drawn.clear();
  tree->SetHighlightNode(nullptr);
  // As the drop target, "Договор 1" is drawn with none of the flags, not even its own italic.
  tree->SetDropTargetNode(Node(7));
  tree->PaintNodes(canvas);
  EXPECT_TRUE(host.Drawn.contains(S("Договор 1:"))) << host.Drawn.join("|").toStdString();
  // Deleting the drop target node clears DropTargetNode, so the tree keeps no pointer to the freed
  // node.
  Node(7)->Delete();
  EXPECT_EQ(tree->DropTargetNode(), nullptr);
}

TEST_F(TreeDb, ExpandingInTheWidgetLoadsChildrenAndRenders) {
  TextStyles();
  THost host;
  host.Tree = tree;
  tree->OnCustomDrawItem.Bind<&THost::DrawItem>(&host);
  // The form belongs to the fixture's owner, which frees it with the tree.
  auto* form = new TForm(owner.get());
  form->SetBounds(0, 0, 260, 240);
  tree->SetParent(form);
  tree->SetAlign(alClient);
  tree->SelectById(0);
  form->Show();
  auto* view = qobject_cast<QTreeView*>(tree->Widget());
  ASSERT_NE(view, nullptr);
  // Expanding through the Qt view makes the tree load the root's children lazily. The model then
  // reports the same three rows as Node(1).
  view->expand(view->model()->index(0, 0));
  EXPECT_EQ(Node(1)->Count(), 3);
  EXPECT_TRUE(Node(1)->Expanded());
  EXPECT_EQ(view->model()->rowCount(view->model()->index(0, 0)), 3);
  // Row 0 under the root is "Документы" (node 2), and expanding it loads its two children.
  const QModelIndex docs = view->model()->index(0, 0, view->model()->index(0, 0));
  view->expand(docs);
  EXPECT_EQ(Node(2)->Count(), 2);
  tree->SelectById(4);
  Node(4)->Expand(false);
  // A right-button press marks the node under it for the popup.
  const QModelIndex refs = view->model()->index(1, 0, view->model()->index(0, 0));
  // visualRect is in viewport coordinates. mapTo moves the point into the view's frame before it
  // is passed to DoMouseDown.
  const QPoint p = view->viewport()->mapTo(view, view->visualRect(refs).center());
  // A right-button press sets PopupNode to the node under the point and leaves HighlightNode
  // unset.
  tree->DoMouseDown(mbRight, {}, p.x(), p.y());
  EXPECT_EQ(tree->PopupNode(), Node(3));
  EXPECT_EQ(tree->HighlightNode(), nullptr);
  const QString png = QDir(testsupport::TempFolder()).filePath("tree.png");
  // The rendered tree is saved to the temp folder. A second copy goes to the path in ORV_KEEP_PNG
  // when that variable is set.
  ASSERT_TRUE(view->grab().save(png));
  if (qEnvironmentVariableIsSet("ORV_KEEP_PNG"))
    view->grab().save(qEnvironmentVariable("ORV_KEEP_PNG"));
}

TEST_F(TreeDb, EnterInTheListViewSelectsInTheTree) {
  THost host;
  auto* list = new TDBTreeListView(owner.get());
  list->OnKeyDown.Bind<&THost::KeyDown>(&host);
  list->OnOpenItem.Bind<&THost::OpenItem>(&host);
  // SetListView links both ways, so the list's TreeView points back at the tree.
  tree->SetListView(list);
  EXPECT_EQ(list->TreeView(), tree);
  tree->SelectById(0);
  // Selecting node 2 fills the list with node 2's two children.
  tree->SelectById(2);
  ASSERT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->Items()->Item(0)->Caption(), S("Договоры"));
  // Each list item carries a copy of the node object, not the tree's object. The copy keeps
  // ChildrenLoaded for a child that has children of its own.
  TDBNodeObject* copy = TDBTreeListView::ItemObject(list->Items()->Item(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, Node(4)->NodeObject());
  EXPECT_TRUE(copy->ChildrenLoaded()) << "a child with children";
  list->Items()->Item(0)->SetSelected(true);
  // Enter on the selected item fires OnOpenItem instead of OnKeyDown. The tree selects item 4, and
  // the list refills with 4's children.
  EXPECT_TRUE(list->DispatchKeyDown(VK_RETURN, {}));
  EXPECT_EQ(host.Keys, 0) << "the list's own key-down event never fires";
  EXPECT_EQ(host.Opened, QStringList{S("Договоры")});
  EXPECT_EQ(tree->SelectedId(), Variant(4));
  ASSERT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->Items()->Item(1)->Caption(), S("Договор 2"));
  list->Items()->Item(1)->SetSelected(true);
  // A double click opens "Договор 2" (id 8), and the list ends up empty.
  list->DblClick();
  EXPECT_EQ(tree->SelectedId(), Variant(8));
  EXPECT_EQ(list->Items()->Count(), 0);

  tree->SelectById(4);
  const qint64 treeObject = Node(7)->NodeObject()->ObjectHandle();
  const qint64 listCopy = TDBTreeListView::ItemObject(list->Items()->Item(0))->ObjectHandle();
  // Deleting the list clears the tree's ListView and frees the list's object copies, while the
  // tree's own objects stay live.
  delete list;
  EXPECT_EQ(tree->ListView(), nullptr);
  EXPECT_FALSE(TObject::IsLiveHandle(listCopy));
  EXPECT_TRUE(TObject::IsLiveHandle(treeObject));
}

// The same through the widgets a user touches: a click on a node in the tree fills the list;
// a click and Enter on an item, or a double click on one, opens it in the tree.
TEST_F(TreeDb, ClicksEnterAndDoubleClicksOnTheWidgetsOpenItems) {
  auto* form = new TForm(owner.get());
  form->SetBounds(0, 0, 500, 300);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 250, 300);
  auto* list = new TDBTreeListView(owner.get());
  list->SetParent(form);
  list->SetBounds(250, 0, 250, 300);
  tree->SetListView(list);
  tree->SelectById(0);
  form->Show();
  auto* view = qobject_cast<QTreeView*>(tree->Widget());
  auto* items = qobject_cast<QListWidget*>(list->Widget());
  ASSERT_TRUE(view != nullptr && items != nullptr);
  // Clicks the centre of the item and then processes events, so the handlers have run before the
  // next check.
  const auto click = [](QAbstractItemView* v, const QModelIndex& at) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(at).center());
    QApplication::processEvents();
  };
  view->expand(view->model()->index(0, 0));
  // A left click on "Документы" selects id 2, and the list shows that node's children.
  click(view, view->model()->index(0, 0, view->model()->index(0, 0)));
  EXPECT_EQ(tree->SelectedId(), Variant(2));
  const auto shown = [&] {
    QStringList texts;
    for (int i = 0; i < items->count(); ++i) texts << items->item(i)->text();
    return texts.join('|');
  };
  EXPECT_EQ(shown(), S("Договоры|Счета"));

  // Enter only opens an item after a click has selected it.
  click(items, items->model()->index(0, 0));
  QTest::keyClick(items, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(tree->SelectedId(), Variant(4));
  EXPECT_EQ(shown(), S("Договор 1|Договор 2"));

  // A double click arrives after the press of its first click.
  const QModelIndex second = items->model()->index(1, 0);
  // The single click comes first, so the press order matches a real double click.
  click(items, second);
  QTest::mouseDClick(items->viewport(), Qt::LeftButton, Qt::NoModifier,
                     items->visualRect(second).center());
  QApplication::processEvents();
  EXPECT_EQ(tree->SelectedId(), Variant(8));
  // Item 8 has no children, so the list is empty.
  EXPECT_EQ(shown(), "");
}

}  // namespace

namespace {

TEST(DBTreeText, AFormWithTreeAndListViewSurvivesComponentText) {
  // Both registrations let ReadComponentText create the form, the data source and the tree classes
  // by class name.
  RegisterDBTreeClasses();
  RegisterClasses({TForm::StaticClass(), TDataSource::StaticClass()});
  TForm form(nullptr);
  form.SetName("TreeForm");
  auto* source = new TDataSource(&form);
  source->SetName("RootDS");
  auto* tree = new TDBTreeView(&form);
  tree->SetName("DBTreeView");
  tree->SetParent(&form);
  auto* list = new TDBTreeListView(&form);
  list->SetName("ListView1");
  list->SetParent(&form);
  tree->SetRootSource(source);
  tree->SetFieldNames("N;E;I;S;T;C;A;B;PA;PB");
  tree->SetFieldTextStyle("TEXTSTYLE");
  tree->SetAutoRootMinimized(false);
  tree->SetLevelExpand(2);
  tree->SetListView(list);
  // FieldNames is written as one property, so FieldName does not appear. AutoCollapsed is left at
  // its default and is not written.
  const QString text = WriteComponentText(&form);
  EXPECT_TRUE(text.contains("FieldNames = 'N;E;I;S;T;C;A;B;PA;PB'")) << text.toStdString();
  EXPECT_FALSE(text.contains("FieldName ="));
  EXPECT_FALSE(text.contains("AutoCollapsed"));

  TForm copy(nullptr);
  // Reading restores every property, resolves RootDS and ListView1 by name, and rebuilds the
  // list's link back to the tree. Writing the copy gives the identical text.
  ReadComponentText(text, &copy);
  auto* tree2 = dynamic_cast<TDBTreeView*>(copy.FindComponent("DBTreeView"));
  ASSERT_NE(tree2, nullptr);
  EXPECT_EQ(tree2->FieldNames(), "N;E;I;S;T;C;A;B;PA;PB");
  EXPECT_EQ(tree2->FieldTextStyle(), "TEXTSTYLE");
  EXPECT_FALSE(tree2->AutoRootMinimized());
  // AutoCollapsed and ReadOnly were never set, so they read back as true.
  EXPECT_TRUE(tree2->AutoCollapsed());
  EXPECT_EQ(tree2->LevelExpand(), 2);
  EXPECT_TRUE(tree2->ReadOnly());
  EXPECT_EQ(tree2->RootSource(), copy.FindComponent("RootDS"));
  ASSERT_NE(tree2->ListView(), nullptr);
  EXPECT_EQ(tree2->ListView()->TreeView(), tree2);
  EXPECT_EQ(WriteComponentText(&copy), text);
}

}  // namespace
