// Tree view: nodes in display order, expansion through the may-expand veto (from code and
// from the Qt view), moves, custom drawing with item state, the node-class hook; list view
// items owning their data.
#include "ui_test.h"

#include "platform/ui/comctrls.h"

#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

namespace {

class TTreeProbe : public TProbe {
 public:
  bool AllowExpand = true;
  QStringList DrawLog;
  void Expanding(TObject*, TTreeNode* node, bool& allow) {
    Log << QStringLiteral("expanding %1").arg(node->Text());
    allow = AllowExpand;
    // A lazy tree loads children when asked.
    if (allow && node->Count() == 0 && node->Text() == "lazy")
      node->Owner()->AddChild(node, "loaded");
  }
  void Changing(TObject*, TTreeNode* node, bool& allow) {
    Log << QStringLiteral("changing %1").arg(node != nullptr ? node->Text() : "nil");
    allow = node == nullptr || node->Text() != "locked";
  }
  void Changed(TObject*, TTreeNode* node) {
    Log << QStringLiteral("change %1").arg(node != nullptr ? node->Text() : "nil");
  }
  void Draw(TObject* sender, TTreeNode* node, TCustomDrawState state, bool& defaultDraw) {
    auto* tv = static_cast<TCustomTreeView*>(sender);
    if (state.Contains(cdsSelected)) tv->Canvas()->Font()->SetStyle(TFontStyles{fsBold});
    DrawLog << QStringLiteral("%1%2").arg(node->Text(), state.Contains(cdsSelected) ? "*" : "");
    defaultDraw = node->Text() != "hidden";
  }
};

QString Order(TTreeNodes* nodes) {
  QStringList out;
  for (TTreeNode* n = nodes->GetFirstNode(); n != nullptr; n = n->GetNext())
    out << QString(n->Level(), QLatin1Char('-')) + n->Text();
  return out.join(' ');
}

class TMyNode : public TTreeNode {
 public:
  using TTreeNode::TTreeNode;
  int Extra = 42;
};

}  // namespace

class TreeTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    form_ = NewForm("F");
    tree_ = new TTreeView(form_);
    tree_->SetName("Tree");
    tree_->SetParent(form_);
    tree_->SetBounds(0, 0, 200, 200);
    tree_->OnExpanding.Bind<&TTreeProbe::Expanding>(&probe_);
    tree_->OnChanging.Bind<&TTreeProbe::Changing>(&probe_);
    tree_->OnChange.Bind<&TTreeProbe::Changed>(&probe_);
    TTreeNodes* n = tree_->Items();
    a_ = n->Add(nullptr, "a");
    n->AddChild(a_, "a1");
    n->AddChild(a_, "a2");
    b_ = n->Add(nullptr, "b");
    lazy_ = n->AddChild(b_, "lazy");
    lazy_->SetHasChildren(true);
  }
  TTreeProbe probe_;
  TForm* form_ = nullptr;
  TTreeView* tree_ = nullptr;
  TTreeNode* a_ = nullptr;
  TTreeNode* b_ = nullptr;
  TTreeNode* lazy_ = nullptr;
};

TEST_F(TreeTest, DisplayOrderAndMoves) {
  EXPECT_EQ(Order(tree_->Items()), "a -a1 -a2 b -lazy");
  EXPECT_EQ(tree_->Items()->Count(), 5);
  EXPECT_EQ(tree_->Items()->Item(3), b_);
  EXPECT_EQ(lazy_->AbsoluteIndex(), 4);
  a_->Item(0)->MoveTo(b_, naAddChild);  // the last child of b
  EXPECT_EQ(Order(tree_->Items()), "a -a2 b -lazy -a1");
  b_->MoveTo(a_, naInsert);
  EXPECT_EQ(Order(tree_->Items()), "b -lazy -a1 a -a2");
  EXPECT_THROW(b_->MoveTo(lazy_, naAddChild), EInvalidOperation);
  a_->Item(0)->MoveTo(nullptr, naAddChildFirst);
  EXPECT_EQ(Order(tree_->Items()), "a2 b -lazy -a1 a");
  EXPECT_THROW(a_->Item(0), EListError);
  b_->Delete();
  EXPECT_EQ(Order(tree_->Items()), "a2 a");
}

TEST_F(TreeTest, ExpansionAsksAndLazyChildrenArrive) {
  probe_.AllowExpand = false;
  a_->Expand(false);
  EXPECT_FALSE(a_->Expanded());
  probe_.AllowExpand = true;
  b_->Expand(true);  // b, then lazy, which loads its child
  EXPECT_TRUE(b_->Expanded());
  EXPECT_TRUE(lazy_->Expanded());
  EXPECT_EQ(lazy_->Item(0)->Text(), "loaded");
  EXPECT_EQ(probe_.Log.join('|'), "expanding a|expanding b|expanding lazy");
  // A node whose handler finds nothing loses its button.
  TTreeNode* empty = tree_->Items()->AddChild(a_, "empty");
  empty->SetHasChildren(true);
  empty->Expand(false);
  EXPECT_FALSE(empty->HasChildren());
  // Collapsing a parent of the selection moves the selection up.
  tree_->SetSelected(lazy_->Item(0));
  b_->Collapse(false);
  EXPECT_EQ(tree_->Selected(), b_);
}

TEST_F(TreeTest, TheQtViewGoesThroughTheVeto) {
  form_->Show();
  auto* view = static_cast<QTreeView*>(tree_->Widget());
  auto* model = view->model();
  const QModelIndex aIndex = model->index(0, 0);
  probe_.AllowExpand = false;
  view->expand(aIndex);
  EXPECT_FALSE(view->isExpanded(aIndex));
  EXPECT_FALSE(a_->Expanded());
  probe_.AllowExpand = true;
  view->expand(aIndex);
  EXPECT_TRUE(a_->Expanded());
  view->setCurrentIndex(model->index(1, 0));
  EXPECT_EQ(tree_->Selected(), b_);
  EXPECT_EQ(tree_->GetNodeAt(10, 5), a_);
}

TEST_F(TreeTest, SelectionChangeCanBeRefused) {
  TTreeNode* locked = tree_->Items()->Add(nullptr, "locked");
  tree_->SetSelected(a_);
  tree_->SetSelected(locked);
  EXPECT_EQ(tree_->Selected(), a_);
  EXPECT_EQ(probe_.Log.join('|'), "changing a|change a|changing locked");
}

TEST_F(TreeTest, CustomDrawSeesStateAndCanSkip) {
  tree_->OnCustomDrawItem.Bind<&TTreeProbe::Draw>(&probe_);
  tree_->Items()->Add(nullptr, "hidden");
  a_->Expand(false);
  tree_->SetSelected(a_->Item(1));
  TRecordingCanvas canvas;
  tree_->PaintNodes(canvas);
  EXPECT_EQ(probe_.DrawLog.join(' '), "a a1 a2* b hidden");
  EXPECT_EQ(canvas.Calls.filter("TextOut").size(), 4);
  EXPECT_TRUE(canvas.Calls.join('|').contains("FillRect 19,36,200,54 brush=$8000000D"));
}

TEST_F(TreeTest, NodeClassHook) {
  tree_->NodeFactory = [](TTreeNodes* owner) { return new TMyNode(owner); };
  auto* n = dynamic_cast<TMyNode*>(tree_->Items()->Add(nullptr, "mine"));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Extra, 42);
}

TEST_F(UiTest, ListViewItemsOwnTheirData) {
  TForm* f = NewForm("F");
  auto* lv = new TListView(f);
  lv->SetParent(f);
  auto* data = new TProbe;
  const qint64 h = data->ObjectHandle();
  TListItem* item = lv->Items()->Add();
  item->SetCaption("one");
  item->SetData(data);
  lv->Items()->Add()->SetCaption("two");
  lv->SetViewStyle(vsList);
  f->Show();
  lv->SetSelected(lv->Items()->Item(1));
  EXPECT_TRUE(lv->Items()->Item(1)->Selected());
  lv->Items()->Delete(0);
  EXPECT_FALSE(TObject::IsLiveHandle(h));
  EXPECT_EQ(lv->Items()->Count(), 1);
}

// Qt deletes the view some time after its tree; a layout still pending then must not read the
// freed nodes.
TEST_F(TreeTest, AViewOutlivingItsTreeAsksNothingOfIt) {
  form_->Show();
  a_->Expand(false);
  QPointer<QWidget> view = tree_->Widget();
  tree_->Items()->AddChild(a_, "late");  // schedules a layout
  tree_->Free();
  tree_ = nullptr;
  ASSERT_FALSE(view.isNull());
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
}

// A right press selects nothing and opens nothing: it notes its node for the mouse handlers,
// and the context menu the platform asks for comes with the release; a press that became a
// drag pops no menu. With RightClickSelect the clicked node stands for the selection while the
// menu pops up, without a change of the selection.
TEST_F(TreeTest, ARightPressSelectsNothingAndTheClickPopsTheMenu) {
  struct TMenuProbe : TObject {
    TTreeView* Tree = nullptr;
    QStringList Log;
    void Popup(TObject*) {
      Log << QStringLiteral("popup %1")
                 .arg(Tree->Selected() != nullptr ? Tree->Selected()->Text() : "nil");
    }
    void Down(TObject*, TMouseButton, TShiftState, int x, int y) {
      TTreeNode* n = Tree->GetNodeAt(x, y);
      Log << QStringLiteral("down %1").arg(n != nullptr ? n->Text() : "nil");
    }
    void Move(TObject*, TShiftState shift, int, int) {
      if (shift.Contains(ssRight) && !Tree->Dragging()) Tree->BeginDrag(true);
    }
  } menuProbe;
  menuProbe.Tree = tree_;
  auto* menu = new TPopupMenu(form_);
  menu->Items()->Add(new TMenuItem(menu));
  menu->Items()->Items(0)->SetCaption("Пункт");
  menu->OnPopup.Bind<&TMenuProbe::Popup>(&menuProbe);
  tree_->SetPopupMenu(menu);
  tree_->OnMouseDown.Bind<&TMenuProbe::Down>(&menuProbe);
  form_->Show();
  a_->Expand(false);
  tree_->SetSelected(a_);
  probe_.Log.clear();
  auto* view = static_cast<QTreeView*>(tree_->Widget());
  QWidget* vp = view->viewport();
  const auto rowOf = [&](int row) { return view->visualRect(view->model()->index(row, 0)); };
  // b is the fourth row (a, a1, a2, b); the press lands on its top pixel.
  const QPoint atB(rowOf(1).center().x(), view->visualRect(view->model()->index(1, 0)).top());
  ASSERT_EQ(tree_->GetNodeAt(atB.x(), atB.y()), b_);
  const auto rightClick = [&](QPoint at) {
    QTest::mousePress(vp, Qt::RightButton, {}, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &e);
    const bool shownAtPress = menu->LastMenu() != nullptr && menu->LastMenu()->isVisible();
    QTest::mouseRelease(vp, Qt::RightButton, {}, at);
    return shownAtPress;
  };
  for (bool rightClickSelect : {false, true}) {
    SCOPED_TRACE(rightClickSelect);
    tree_->SetRightClickSelect(rightClickSelect);
    menuProbe.Log.clear();
    EXPECT_FALSE(rightClick(atB));
    ASSERT_NE(menu->LastMenu(), nullptr);
    EXPECT_TRUE(menu->LastMenu()->isVisible());
    menu->LastMenu()->hide();
    EXPECT_EQ(menuProbe.Log.join('|'), rightClickSelect ? "down b|popup b" : "down b|popup a");
    EXPECT_EQ(tree_->Selected(), a_);
    EXPECT_EQ(view->currentIndex(), view->model()->index(0, 0));
  }
  EXPECT_EQ(probe_.Log.join('|'), "");  // no change asked or made
  // A right press that becomes a drag is no click.
  tree_->OnMouseMove.Bind<&TMenuProbe::Move>(&menuProbe);
  menuProbe.Log.clear();
  const QPoint atA1 = rowOf(0).center() + QPoint(0, rowOf(0).height());
  QTest::mousePress(vp, Qt::RightButton, {}, atB);
  QContextMenuEvent e(QContextMenuEvent::Mouse, atB, vp->mapToGlobal(atB));
  QApplication::sendEvent(vp, &e);
  QTest::mouseMove(vp, atA1);
  QTest::mouseRelease(vp, Qt::RightButton, {}, atA1);
  EXPECT_EQ(menuProbe.Log.join('|'), "down b");
  EXPECT_FALSE(menu->LastMenu()->isVisible());
  EXPECT_EQ(tree_->Selected(), a_);
}
