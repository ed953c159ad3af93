// The list frames on the demo's panels: tabs that open their lists when shown, the grid
// frame's menu (hide and show columns, copy and paste, rounding, the system user's jumps),
// a list the user may not see, and the column commands as tables.
#include "controls/db_tree_nodes.h"
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "core/root_environment.h"
#include "db/access_registry.h"
#include "db/access_controls.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/labels.h"
#include "platform/ui/menus.h"
#include "platform/ui/pagecontrols.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/parameter_link_frames.h"
#include "screens/main_window_login.h"
#include "screens/record_tree_frames.h"
#include "screens/setup_panel.h"
#include "screens/wizard.h"
#include "platform/ui/application.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "panel_fixture.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QAbstractScrollArea>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

// A dataset in memory that names its key fields, as list datasets do.
class TKeyedMemDataSet : public TMemDataSet {
  ORV_CLASS(TKeyedMemDataSet, TMemDataSet)
  using TMemDataSet::TMemDataSet;
  QString KeyFields;
};

ORV_DESCRIBE(TKeyedMemDataSet) {
  c.Prop(
      "UniqueKeyFields", [](const TKeyedMemDataSet* d) { return d->KeyFields; },
      [](TKeyedMemDataSet* d, const QString& v) { d->KeyFields = v; });
}

class ListFrames : public DemoPanels {
 protected:
  int ColumnOf(TOrvDBGrid* grid, const QString& field) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Column(i)->FieldName() == field) return i;
    return -1;
  }
  // The menu prepared over a data cell of the field's column.
  void PopupOver(TGridFrame* f, const QString& field) {
    const int column = ColumnOf(f->DBGrid, field);
    ASSERT_GE(column, 0) << field.toStdString();
    f->PreparePopup(f->DBGrid->VectorToGrid(column), f->DBGrid->FixedRows());
  }
};

TEST_F(ListFrames, TabsOpenTheirListsOnlyWhenShown) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* pages = Panel<TPageControl>("Pages");
  ASSERT_NE(pages, nullptr);
  QStringList captions;
  for (int i = 0; i < pages->PageCount(); ++i) captions << pages->Pages(i)->Caption();
  EXPECT_EQ(captions, (QStringList{"Организации", "Параметры", "Ссылки", "Элемент"}));
  auto* orgs = Panel<TGridFrame>("OrgsFrame");
  auto* params = Panel<TParamFrame>("ParamsFrame");
  auto* links = Panel<TBasedFrame>("LinksFrame");
  ASSERT_TRUE(orgs && params && links);
  EXPECT_EQ(orgs->TabSheet(), pages->Pages(0));
  EXPECT_EQ(orgs->GroupBox->PlainCaption(), "&") << "the caption is on the tab";
  TDataSet* orgList = orgs->DBGrid->DataSet();
  ASSERT_NE(orgList, nullptr);
  EXPECT_TRUE(orgList->Active()) << "the page shown first";
  EXPECT_FALSE(params->ParamTable()->Active());
  EXPECT_FALSE(links->BasedTable()->Active());

  pages->ChangeActivePage(pages->Pages(1));
  client.Drain();
  EXPECT_TRUE(params->ParamTable()->Active());
  EXPECT_EQ(params->ParamTable()->RecordCount(), 4) << "the item's own parameters";
  EXPECT_FALSE(orgList->Active()) << "the organisations frame closes what it leaves";
  EXPECT_FALSE(links->BasedTable()->Active());
  pages->ChangeActivePage(pages->Pages(0));
  client.Drain();
  EXPECT_TRUE(orgList->Active());
  EXPECT_TRUE(params->ParamTable()->Active()) << "no CloseDataSets: it stays open";
  Shot("list-frames.png");
}

TEST_F(ListFrames, TheTreeFrameMovesTheTreeModuleBesideTheItemCard) {
  ASSERT_TRUE(LogIn("buh"));
  Open(720);
  auto* tree = Panel<TTreeFrame>("TreeFrame");
  auto* card = Panel<TRecGridFrame>("CardFrame");
  ASSERT_TRUE(tree && card);
  ASSERT_NE(card->DBGrid->DataSet(), nullptr) << "bound to the tree item";
  EXPECT_EQ(card->DBGrid->DataSet()->FieldByName("ID")->AsInteger(), 720);
  Shot("tree-card.png");
  ASSERT_NE(tree->DBTreeView->Items()->Count(), 0);
  EXPECT_EQ(frame->GetItemID(), 720) << "loading the frame's tree moved nothing";
  TTreeNode* root = tree->DBTreeView->Items()->Item(0);
  const int id = VarToStr(GetTreeNodeId(root)).toInt();
  tree->DBTreeViewChange(tree->DBTreeView, root);
  EXPECT_NE(tree->TreeDM(), nullptr);
  client.Drain();  // the item's panel, this frame with it, gives way to the root's
  EXPECT_EQ(frame->GetItemID(), id)
      << "the browser follows the module";
}

TEST_F(ListFrames, HideAndShowAColumnFromTheMenu) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* f = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(f, nullptr);
  TOrvDBGrid* grid = f->DBGrid;
  const int before = grid->Columns()->Count();
  const QString title = grid->Column(ColumnOf(grid, "INN"))->Title()->Caption();
  PopupOver(f, "INN");
  EXPECT_TRUE(f->HideGridColumnMI->Enabled());
  EXPECT_EQ(f->HideGridColumnMI->Caption(), QStringLiteral("Скрыть \"%1\"").arg(title));
  EXPECT_FALSE(f->GoSetup->Visible()) << "not the system user";
  EXPECT_FALSE(f->GoScript->Visible());
  EXPECT_TRUE(f->RestoreDefaultSetupMI->Visible());
  EXPECT_EQ(f->SaveSetupMI->Caption(), "Сохранить настройки");
  EXPECT_FALSE(f->OkruglDataMI->Visible()) << "a text column";
  f->HideGridColumnMI->Click();
  EXPECT_EQ(grid->Columns()->Count(), before - 1);
  EXPECT_EQ(ColumnOf(grid, "INN"), -1);

  f->ShowGridColumnsMI->Click();
  ASSERT_EQ(f->ShowGridColumnsMI->Count(), 1) << "one hidden field: just that field";
  EXPECT_EQ(f->ShowGridColumnsMI->Items(0)->Caption(), title);
  f->ShowGridColumnsMI->Items(0)->Click();
  EXPECT_EQ(grid->Columns()->Count(), before);
  EXPECT_GE(ColumnOf(grid, "INN"), 0);
  f->ShowGridColumnsMI->Click();
  ASSERT_EQ(f->ShowGridColumnsMI->Count(), 1);
  EXPECT_EQ(f->ShowGridColumnsMI->Items(0)->Caption(), "Отменить") << "nothing hidden";

  // Over the indicator column there is nothing to hide.
  f->PreparePopup(0, grid->FixedRows());
  EXPECT_FALSE(f->HideGridColumnMI->Enabled());
  EXPECT_EQ(f->HideGridColumnMI->Caption(), "Скрыть");
}

TEST_F(ListFrames, SavedSettingsComeBackAndTheDefaultDropsThem) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* f = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(f, nullptr);
  PopupOver(f, "INN");
  f->HideGridColumnMI->Click();
  f->SaveSetupMI->Click();
  Open(131099);
  Open(710);
  f = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ColumnOf(f->DBGrid, "INN"), -1) << "the saved setup, in a new grid of the list";
  f->RestoreDefaultSetupMI->Click();
  EXPECT_GE(ColumnOf(f->DBGrid, "INN"), 0);
  Open(131099);
  Open(710);
  EXPECT_GE(ColumnOf(Panel<TGridFrame>("OrgsFrame")->DBGrid, "INN"), 0);
}

TEST_F(ListFrames, TheLinksFrameOpensItsListWithItsView) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* links = Panel<TBasedFrame>("LinksFrame");
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->OpenItemMi->MenuIndex(), 0) << "the link commands come first";
  EXPECT_EQ(links->DBGridPopupMenu->Items()->Items(6), links->CancelN1);
  EXPECT_FALSE(links->BasedTable()->Active()) << "its page is not shown";
  links->ViewRefsActionExecute(nullptr);  // shows the frame's parent, the list with it
  ASSERT_TRUE(links->BasedTable()->Active());
  EXPECT_TRUE(links->ViewRefsAction->Checked());
  ASSERT_GT(links->BasedTable()->RecordCount(), 0) << "the organisation's documents";
  // The demo's links have no "TreeEnabled": the item itself cannot be opened.
  EXPECT_FALSE(links->OpenItemMi->Enabled());
  EXPECT_FALSE(links->OpenItemWinMi->Enabled());
  EXPECT_TRUE(links->OpenParentItemMi->Enabled());
  EXPECT_TRUE(links->OpenParentItemWinMi->Enabled());
  links->ViewRefsActionExecute(nullptr);
  EXPECT_FALSE(links->BasedTable()->Active()) << "hidden, the list closes";
  EXPECT_FALSE(links->ViewRefsAction->Checked());
}

// "Открыть папку в новом окне" on a link: a second tree window opens as a tab of the main
// window and is shown; the first stays where it was. (The demo's link folders are document
// kinds, not tree items, so the new tree stands on its root.)
TEST_F(ListFrames, TheLinksFolderOpensInANewTreeWindow) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* links = Panel<TBasedFrame>("LinksFrame");
  ASSERT_NE(links, nullptr);
  links->ViewRefsActionExecute(nullptr);
  ASSERT_GT(links->BasedTable()->RecordCount(), 0);
  const int windows = client.Window()->ClientWindowCount();
  ASSERT_TRUE(links->OpenParentItemWinMi->Enabled());
  links->OpenParentItemWinMi->Click();
  client.Drain();
  EXPECT_EQ(client.BoxTexts(), QStringList());
  ASSERT_EQ(client.Window()->ClientWindowCount(), windows + 1);
  auto* opened = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(windows));
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->Showing());
  ASSERT_NE(opened->DBTreeView->Selected(), nullptr) << "its tree is loaded";
  EXPECT_EQ(frame->GetItemID(), 710);
}

// A wizard page with a tree shows the tree of the installation, as the tree frame does, and
// the wizard ends with its first root selected.
TEST_F(ListFrames, AWizardTreePageShowsTheTree) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* wiz = new TWiz(nullptr);
  auto* page = static_cast<TWizTreeForm*>(CreateComponentOfClass(TWizTreeForm::StaticClass(), wiz));
  EXPECT_EQ(frame->GetItemID(), 710) << "building the page moved nothing";
  QStringList shown;
  Application->SetModalDriver([&](TCustomForm* f) {
    TDBTreeView* tree = static_cast<TWizTreeForm*>(f)->DBTreeView;
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n != nullptr; n = n->GetNextSibling())
      shown << n->Text();
    static_cast<TWizForm*>(f)->SetModalResult(mrCancel);
  });
  wiz->Run(nullptr);
  Application->SetModalDriver(nullptr);
  QStringList roots;
  for (TTreeNode* n = frame->DBTreeView->Items()->GetFirstNode(); n != nullptr; n = n->GetNextSibling())
    roots << n->Text();
  ASSERT_FALSE(roots.isEmpty());
  EXPECT_EQ(shown, roots);
  ASSERT_NE(page->DBTreeView->Selected(), nullptr);
  EXPECT_EQ(page->DBTreeView->Selected(), page->DBTreeView->Items()->GetFirstNode());
  wiz->Free();
}

TEST_F(ListFrames, CopyAndPasteRoundTrip) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  auto* f = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(f, nullptr);
  TDataSet* ds = f->DBGrid->DataSet();
  ds->First();
  const QString phone = ds->FieldByName("PHONE")->AsString();
  ASSERT_FALSE(phone.isEmpty());
  f->DBGrid->SelectField(ds->FieldByName("PHONE"));
  f->CopyCellMI->Click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), phone);
  ds->Next();
  ASSERT_NE(ds->FieldByName("PHONE")->AsString(), phone);
  EXPECT_TRUE(f->DBGrid->CanEdit());
  EXPECT_EQ(f->DBGrid->SelectedField(), ds->FieldByName("PHONE"));
  f->PasteMI->Click();
  EXPECT_EQ(ds->FieldByName("PHONE")->AsString().toStdString(), phone.toStdString());
  ds->Cancel();

  f->CopyTGridMI->Click();
  const QStringList withTitles = QGuiApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
  f->CopyGridMI->Click();
  const QStringList rows = QGuiApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
  EXPECT_EQ(rows.size(), ds->RecordCount());
  EXPECT_EQ(withTitles.size(), rows.size() + 1);
  EXPECT_EQ(withTitles.value(0), "Наименование\tИНН\tКПП\tАдрес\tТелефон\tПримечание\t");
  for (int i = 0; i < rows.size(); ++i)
    ASSERT_EQ(withTitles.value(i + 1).toStdString(), rows[i].toStdString()) << i;
}

TEST_F(ListFrames, GoodsRoundTheirPricesAndHideWholeTitleGroups) {
  ASSERT_TRUE(LogIn("buh"));
  Open(710);
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  auto* f = static_cast<TGridFrame*>(CreateComponentOfClass(TGridFrame::StaticClass(), host));
  f->SetParent(static_cast<TWinControl*>(host));
  auto* source = new TDataSource(f);
  TDataSet* goods = orvdbutils::CreateListDataSetFor(source, "Goods", "справочник_товары", "", "", nullptr);
  ASSERT_NE(goods, nullptr);
  f->SetDataSource(source);
  goods->Open();
  PopupOver(f, "NAME");
  EXPECT_FALSE(f->OkruglDataMI->Visible());
  PopupOver(f, "PRICE");
  ASSERT_TRUE(f->OkruglDataMI->Visible());
  TField* price = goods->FieldByName("PRICE");
  auto* whole = dynamic_cast<TMenuItem*>(f->FindComponent("OkruglDataMI1"));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->Caption(), "до целого");
  whole->Click();
  EXPECT_EQ(price->DisplayFormat(), ",0");
  EXPECT_FALSE(price->DisplayText().contains('.')) << price->DisplayText().toStdString();
  dynamic_cast<TMenuItem*>(f->FindComponent("OkruglDataMI1000"))->Click();
  EXPECT_EQ(price->DisplayFormat(), ",0.000");

  // The goods stand under two levels of title groups: the top row hides a whole group.
  ASSERT_EQ(f->DBGrid->FixedRows(), 3);
  const int name = ColumnOf(f->DBGrid, "NAME");
  f->PreparePopup(f->DBGrid->VectorToGrid(name), 0);
  EXPECT_EQ(f->HideGridColumnMI->Caption(), "Скрыть \"Номенклатура\"");
  f->HideGridColumnMI->Click();
  // (The unit shows by its name alone, a lookup on its hidden id.)
  for (const char* field : {"NAME", "ARTICLE", "UNIT"})
    EXPECT_EQ(ColumnOf(f->DBGrid, field), -1) << field;
  EXPECT_GE(ColumnOf(f->DBGrid, "PRICE"), 0);
  f->ShowGridColumnsMI->Click();
  QStringList top;
  for (int i = 0; i < f->ShowGridColumnsMI->Count(); ++i) top << f->ShowGridColumnsMI->Items(i)->Caption();
  // Without those columns one group level is left: the groups stand side by side.
  ASSERT_EQ(top, (QStringList{"Показать все", "-", "Товар", "Единица измерения"}));
  TMenuItem* product = f->ShowGridColumnsMI->Items(2);
  QStringList inGoods;
  for (int i = 0; i < product->Count(); ++i) inGoods << product->Items(i)->Caption();
  EXPECT_EQ(inGoods, (QStringList{"Показать все", "-", "Артикул", "Наименование"}));
  product->Items(0)->Click();
  EXPECT_GE(ColumnOf(f->DBGrid, "NAME"), 0);
  EXPECT_GE(ColumnOf(f->DBGrid, "ARTICLE"), 0);
  EXPECT_EQ(ColumnOf(f->DBGrid, "UNIT"), -1) << "another group";
  // The one group left hidden is the menu's only entry.
  f->ShowGridColumnsMI->Click();
  ASSERT_EQ(f->ShowGridColumnsMI->Count(), 1);
  TMenuItem* units = f->ShowGridColumnsMI->Items(0);
  EXPECT_EQ(units->Caption(), "Единица измерения");
  // Its one column is its one entry: no "Показать все" heads a sub-menu of one.
  ASSERT_EQ(units->Count(), 1);
  EXPECT_EQ(units->Items(0)->Caption(), "Ед. изм.");
  units->Items(0)->Click();
  for (const char* field : {"NAME", "ARTICLE", "UNIT"})
    EXPECT_GE(ColumnOf(f->DBGrid, field), 0) << field;
  f->Free();
}

// The accountant's invoices show the four columns of the accountant's setup; "Показать"
// offers the others, and one picked there is shown.
TEST_F(ListFrames, ShowBringsBackAFieldTheUsersSetupHides) {
  ASSERT_TRUE(LogIn("buh"));
  Open(210);
  auto* f = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(f, nullptr);
  TOrvDBGrid* grid = f->DBGrid;
  ASSERT_NE(grid->View(), nullptr) << "the accountant's setup of the documents";
  ASSERT_EQ(ColumnOf(grid, "NOTE"), -1);
  const int before = grid->Columns()->Count();
  PopupOver(f, "NUM");
  f->ShowGridColumnsMI->Click();
  TMenuItem* note = nullptr;
  for (int i = 0; i < f->ShowGridColumnsMI->Count(); ++i)
    if (TMenuItem* item = f->ShowGridColumnsMI->Items(i);
        item->Caption().trimmed() == S("Примечание"))
      note = item;
  ASSERT_NE(note, nullptr);
  note->Click();
  EXPECT_GE(ColumnOf(grid, "NOTE"), 0);
  EXPECT_EQ(grid->Columns()->Count(), before + 1);
}

// "Все поля" from the frame's own menu (a right click on its frame, beside the grid): the
// administrator's grid shows every field of its list, and its own set again the second time.
TEST_F(ListFrames, AllFieldsShowsEveryFieldAndThenTheGridsOwnAgain) {
  ASSERT_TRUE(LogIn("orv"));
  client.Window()->Show();
  Open(120);  // the goods
  auto* f = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(f, nullptr);
  TOrvDBGrid* grid = f->DBGrid;
  client.Drain();
  const int own = grid->Columns()->Count();
  ASSERT_EQ(ColumnOf(grid, "ID"), -1);  // the goods' setup leaves their id out
  auto allFields = [&] {
    QWidget* box = f->GroupBox->Widget();
    const QPoint at(box->width() / 2, 2);  // on the frame's caption strip
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &e);
    return client.PickShown(S("Все поля"));
  };
  ASSERT_TRUE(allFields());
  EXPECT_GE(ColumnOf(grid, "ID"), 0);
  EXPECT_GT(grid->Columns()->Count(), own);
  EXPECT_TRUE(f->ViewAllAction->Checked());
  ASSERT_TRUE(allFields());
  EXPECT_EQ(ColumnOf(grid, "ID"), -1);
  EXPECT_EQ(grid->Columns()->Count(), own);
  EXPECT_FALSE(f->ViewAllAction->Checked());
}

TEST_F(ListFrames, TheSystemUserJumpsToTheListSetup) {
  ASSERT_TRUE(LogIn("orv"));
  Open(710);
  auto* f = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(f, nullptr);
  PopupOver(f, "NAME");
  EXPECT_TRUE(f->GoSetup->Visible());
  // The list has no name of its own apart from its id.
  EXPECT_EQ(f->GoSetup->Caption(), "Перейти на справочник_организации");
  EXPECT_TRUE(f->GoScript->Visible());
  EXPECT_EQ(f->GoScript->Caption(), "Перейти на ..ВкладкиСписков");
  EXPECT_EQ(f->SaveSetupMI->Caption(), "Редактировать настройки");
  EXPECT_FALSE(f->RestoreDefaultSetupMI->Visible());
  f->GoSetup->Click();
  client.Drain();
  auto* panel = dynamic_cast<TSetupPanel*>(orvmainf::MainForm()->GetSetupPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Title(), "Список: справочник_организации");
  const QStringList setup = panel->Text().split(QRegularExpression("\r?\n"));
  EXPECT_EQ(setup.value(0), "Идентификатор: справочник_организации");
  EXPECT_EQ(setup.value(2), "Параметры: :ID, :FILTER, :ORDER");
  EXPECT_TRUE(setup.filter(QRegularExpression("^INN +")).size() == 1) << panel->Text().toStdString();
  f->GoScript->Click();
  client.Drain();
  EXPECT_EQ(panel->Title(), "Сценарий ..ВкладкиСписков");
  EXPECT_TRUE(panel->Text().contains("TParamFrame"));
}

// Opened from its own tree item, before anything was sent to it, the setup panel says how it
// is filled rather than standing blank.
TEST_F(ListFrames, TheSetupItemSaysHowItsPanelIsFilled) {
  ASSERT_TRUE(LogIn("orv"));
  Open(-1609);
  auto* panel = dynamic_cast<TSetupPanel*>(orvmainf::MainForm()->GetSetupPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Title(), "Настройка");
  EXPECT_TRUE(panel->Text().contains("«Перейти на»")) << panel->Text().toStdString();
}

// A client form's access entries, in place of the ones the login loads.
class TDenyingChecker : public IAccessChecker {
 public:
  TDenyingChecker() : previous_(orvaccessutils::AccessChecker()) {
    orvaccessutils::SetAccessChecker(this);
  }
  ~TDenyingChecker() override { orvaccessutils::SetAccessChecker(previous_); }
  IAccessObjects* GetAccessObjects() override { return &access; }
  TOrvAccessObjects access;

 private:
  IAccessChecker* previous_;
};

TEST_F(ListFrames, AListTheUserMayNotSeeLeavesTheFrameEmpty) {
  ASSERT_TRUE(LogIn("buh"));
  TDenyingChecker checker;
  checker.access.AddEntry(710, TOrvCustomDBGrid::OpViewAccess, false, 1, 0,
                          TOrvCustomDBGrid::AccessID, "Организации");
  Open(710);
  auto* f = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->ViewDenied());
  EXPECT_FALSE(f->DBGrid->Visible());
  ASSERT_NE(f->DBGrid->DataSet(), nullptr);
  EXPECT_FALSE(f->DBGrid->DataSet()->Active()) << "nothing of the list read";
  auto* label = dynamic_cast<TLabel*>(f->GroupBox->Controls(f->GroupBox->ControlCount() - 1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), "Нет права на просмотр списка");
  // The other pages still work.
  auto* pages = Panel<TPageControl>("Pages");
  pages->ChangeActivePage(pages->Pages(1));
  client.Drain();
  EXPECT_TRUE(Panel<TParamFrame>("ParamsFrame")->ParamTable()->Active());
}

TEST_F(ListFrames, ADroppedTreeNodeIsStoredAndTheRecordStaysCurrent) {
  ASSERT_TRUE(LogIn("buh"));
  Open(120);
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  auto* f = static_cast<TGridFrame*>(CreateComponentOfClass(TGridFrame::StaticClass(), host));
  auto* ds = new TKeyedMemDataSet(f);
  ds->KeyFields = "ID";
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NODEID", ftInteger);
  ds->CreateDataSet();
  for (int id : {1, 2, 3}) ds->AppendRecord({Variant(id), id == 1 ? Variant(120) : Variant(0)});
  auto* source = new TDataSource(f);
  source->SetDataSet(ds);
  f->SetDataSource(source);
  bool accept = true;
  f->DBGridDragOver(f->DBGrid, frame->DBTreeView, 0, 0, 0, accept);
  EXPECT_FALSE(accept) << "no DropFieldName: drops refused";
  f->DropFieldName = "NODEID";
  f->DBGridDragOver(f->DBGrid, frame->DBTreeView, 0, 0, 0, accept);
  ASSERT_TRUE(accept);
  ds->Locate("ID", Variant(3), {});
  f->DBGridDragDrop(f->DBGrid, frame->DBTreeView, 0, 0);
  EXPECT_EQ(ds->FieldByName("NODEID")->AsInteger(), 120);
  // Record 1 holds the same node: the key, not the dropped id, finds the record again.
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
  f->Free();
}

// The administrator right-drags a tree item that is not the open one onto a record: the
// dragged item's id is stored, not the open item's.
TEST_F(ListFrames, ARightDraggedTreeItemIsTheOneStored) {
  ASSERT_TRUE(LogIn("orv"));
  client.Window()->Show();
  Open(120);
  frame->DBTreeView->FindNodeById(Variant(100))->Expand(false);
  client.Drain();
  auto* host = static_cast<TWinControl*>(frame->TreeListViewPanel->FindComponent("PanelHost"));
  auto* f = static_cast<TGridFrame*>(CreateComponentOfClass(TGridFrame::StaticClass(), host));
  f->SetParent(host);
  f->SetAlign(alTop);
  f->SetHeight(200);
  auto* ds = new TKeyedMemDataSet(f);
  ds->KeyFields = "ID";
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NODEID", ftInteger);
  ds->CreateDataSet();
  for (int id : {1, 2}) ds->AppendRecord({Variant(id), Variant(0)});
  auto* source = new TDataSource(f);
  source->SetDataSet(ds);
  f->SetDataSource(source);
  f->DropFieldName = "NODEID";
  ds->First();
  client.Drain();
  auto* view = static_cast<QTreeView*>(frame->DBTreeView->Widget());
  const QModelIndexList rows = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                    S("Организации"), 1, Qt::MatchRecursive);
  ASSERT_EQ(rows.size(), 1);
  const QPoint from = view->visualRect(rows.first()).center();
  QWidget* grid = static_cast<QAbstractScrollArea*>(f->DBGrid->Widget())->viewport();
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, from);
  QTest::mouseMove(view->viewport(), from + QPoint(5, 5));
  QTest::mouseMove(grid, QPoint(60, 40));
  QTest::mouseRelease(grid, Qt::RightButton, {}, QPoint(60, 40));
  client.Drain();
  EXPECT_EQ(frame->GetItemID(), 120);  // the open item stays open
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(ds->FieldByName("NODEID")->AsInteger(), 110);
  f->Free();
}

TEST(GridFrameMenu, RoundingFormats) {
  const std::vector<std::pair<int, QString>> cases{
      {1, "0"}, {10, "0.0"}, {100, "0.00"}, {1000, "0.000"}, {1000000, "0.000000"}, {0, "0"}};
  for (const auto& [tag, format] : cases) EXPECT_EQ(orvgridfr::RoundingFormat(tag), format) << tag;
}

// A, B titled by G1; C by G2; both under TOP: three title rows.
const std::vector<orvgridfr::TPropEntry> kGroups{{"A", "Поле A"}, {"B", "Поле B"}, {"-G", "Группа 1"},
                                                 {"C", "Поле\r\nC"}, {"-H", "Группа 2"}, {"-TOP", "Верх"}};

TEST(GridFrameMenu, HideNamesTheFieldOrTheGroupUnderTheMouse) {
  struct Case {
    int position, row;
    QString text;
    int tag;
  };
  const std::vector<Case> cases{
      {0, 3, "Верх / Группа 1 / Поле A", 0},  // a data row: the field, with its groups
      {0, 2, "Верх / Группа 1 / Поле A", 0},  // the field's own title row
      {0, 1, "Верх / Группа 1", 1 * 1024 + 2},  // the group row: the group
      {0, 0, "Верх", 2 * 1024 + 5},             // the top row: the outer group
      {3, 2, "Верх / Группа 2 / Поле C", 3},    // line breaks of a caption become blanks
  };
  for (const Case& c : cases) {
    const auto target = orvgridfr::HideTarget(kGroups, kGroups[size_t(c.position)].Caption,
                                              c.position, 3, c.row);
    EXPECT_EQ(target.Text, c.text) << c.position << "," << c.row;
    EXPECT_EQ(target.Level * 1024 + target.Position, c.tag) << c.position << "," << c.row;
  }
  // A single title row names only the field.
  EXPECT_EQ(orvgridfr::HideTarget(kGroups, "Поле A", 0, 1, 1).Text, "Поле A");
  // Breaks that pad a caption to its neighbours' height name nothing; inner ones read as blanks.
  EXPECT_EQ(orvgridfr::HideTarget(kGroups, "Поле A\r\r", 0, 1, 1).Text, "Поле A");
  EXPECT_EQ(orvgridfr::HideTarget(kGroups, "Сумма\rс НДС\r", 0, 1, 1).Text, "Сумма с НДС");
  EXPECT_EQ(orvgridfr::GroupFields(kGroups, 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(orvgridfr::GroupFields(kGroups, 4), (std::vector<int>{3}));
  EXPECT_EQ(orvgridfr::GroupFields(kGroups, 5), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(orvgridfr::GroupFields(kGroups, 3), (std::vector<int>{3}));
}

QStringList Captions(const std::vector<orvgridfr::TShowEntry>& items) {
  QStringList out;
  for (const auto& e : items) out << e.Caption;
  return out;
}

TEST(GridFrameMenu, ShowListsHiddenFieldsUnderTheirGroups) {
  const std::vector<orvgridfr::TPropEntry> flat{{"A", "A"}, {"B", "B"}, {"C", "C"}};
  // Two hidden fields with one title row: "Показать все", a line, then backwards.
  auto menu = orvgridfr::ShowColumnsMenu(flat, {true, true, false}, 1);
  EXPECT_EQ(Captions(menu), (QStringList{"Показать все", "-", "B", "A"}));
  EXPECT_EQ(menu[0].Tag, -1);
  EXPECT_TRUE(menu[0].IsDefault);
  EXPECT_EQ(Captions(orvgridfr::ShowColumnsMenu(flat, {false, true, false}, 1)), QStringList{"B"});
  menu = orvgridfr::ShowColumnsMenu(flat, {false, false, false}, 1);
  EXPECT_EQ(Captions(menu), QStringList{"Отменить"});
  EXPECT_TRUE(menu[0].IsDefault);

  // With titles on two rows the hidden fields stand under their group's sub-menu.
  menu = orvgridfr::ShowColumnsMenu(kGroups, {true, true, false, true, false, false}, 2);
  ASSERT_EQ(Captions(menu), (QStringList{"Показать все", "-", "Группа 1", "Группа 2"}));
  EXPECT_EQ(Captions(menu[2].Items), (QStringList{"Показать все", "-", "Поле B", "Поле A"}));
  EXPECT_EQ(menu[2].Tag, 1024 + 2);
  EXPECT_EQ(Captions(menu[3].Items), QStringList{"Поле C"});
}

}  // namespace
