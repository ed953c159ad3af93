// The browse frame's list-view styles and the client frame's find in the tree.
#include "controls/db_tree_list_view.h"
#include "controls/db_tree_view.h"
#include "controls/search_grid.h"
#include "core/messages.h"
#include "db/app_server_mode.h"
#include "db/dataset_routines.h"
#include "db/list_filter.h"
#include "fields.h"
#include "tree_browser_frame.h"
#include "search_form.h"
#include "tree_data.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/groupboxes.h"

// Publishes the list view, its group box and the style actions, so the resource and scripts can
// reach them by name.
ORV_DESCRIBE(TBrowFrame) {
  c.Field("TreeListViewGroupBox", &TBrowFrame::TreeListViewGroupBox);
  c.Field("DBTreeListView", &TBrowFrame::DBTreeListView);
  c.Field("IconListAction", &TBrowFrame::IconListAction);
  c.Field("SmallIconAction", &TBrowFrame::SmallIconAction);
  c.Field("SimpleListAction", &TBrowFrame::SimpleListAction);
  c.Field("ListViewAction", &TBrowFrame::ListViewAction);
  c.Method("IconListActionExecute", &TBrowFrame::IconListActionExecute);
  c.Method("SmallIconListActionExecute", &TBrowFrame::SmallIconListActionExecute);
  c.Method("SimpleListActionExecute", &TBrowFrame::SimpleListActionExecute);
  c.Method("ListViewActionExecute", &TBrowFrame::ListViewActionExecute);
  c.Method("DBTreeListViewCustomDrawItem", &TBrowFrame::DBTreeListViewCustomDrawItem);
}

ORV_DESCRIBE(TClientFrame) {
  // IrRunner is registered explicitly with a cast through TClientFrame, so callers get the
  // object's IrRunner base.
  c.Info().AddInterface(TInterfaceEntry{IID_IrRunner, [](TObject* o) -> IInterface* {
                                          return static_cast<IrRunner*>(
                                              static_cast<TClientFrame*>(o));
                                        }});
  c.Method("FindFirstActionExecute", &TClientFrame::FindFirstActionExecute);
  c.Method("FindNextActionExecute", &TClientFrame::FindNextActionExecute);
  c.Method("FindPrevActionExecute", &TClientFrame::FindPrevActionExecute);
  c.Method("CopyActionExecute", &TClientFrame::CopyActionExecute);
  c.Method("CutActionExecute", &TClientFrame::CutActionExecute);
  c.Method("PasteActionExecute", &TClientFrame::PasteActionExecute);
  c.Method("PrintSetupActionExecute", &TClientFrame::PrintSetupActionExecute);
  c.Method("SearchAllActionExecute", &TClientFrame::SearchAllActionExecute);
  c.Method("XActionExecute", &TClientFrame::XActionExecute);
}

ORV_DESCRIBE(TClientForm) {}

// ---- List-view styles --------------------------------------------------------------------

void TBrowFrame::AfterConstruction() {
  TCustomBrowFrame::AfterConstruction();
  // Fields are bound at this level as well, both after construction and after loading.
  screens::BindFields(this);
}

void TBrowFrame::Loaded() {
  TCustomBrowFrame::Loaded();
  screens::BindFields(this);
}

void TBrowFrame::SetListStyle(TViewStyle style, TAction* chosen) {
  if (DBTreeListView != nullptr) DBTreeListView->SetViewStyle(style);
  // ListViewAction takes the chosen style's image, so its button shows the current style. A null
  // chosen leaves the image unchanged.
  if (ListViewAction != nullptr && chosen != nullptr)
    ListViewAction->SetImageIndex(chosen->ImageIndex());
}

void TBrowFrame::IconListActionExecute(TObject*) { SetListStyle(vsIcon, IconListAction); }
void TBrowFrame::SmallIconListActionExecute(TObject*) {
  SetListStyle(vsSmallIcon, SmallIconAction);
}
void TBrowFrame::SimpleListActionExecute(TObject*) { SetListStyle(vsList, SimpleListAction); }

void TBrowFrame::ListViewActionExecute(TObject*) {
  if (DBTreeListView == nullptr) return;
  // Through the other styles and back: the items are laid out afresh.
  const TViewStyle current = DBTreeListView->ViewStyle();
  DBTreeListView->SetViewStyle(vsIcon);
  DBTreeListView->SetViewStyle(vsSmallIcon);
  DBTreeListView->SetViewStyle(current);
}

void TBrowFrame::DBTreeListViewCustomDrawItem(TObject*, TListItem* item, TCustomDrawState state,
                                              bool&) {
  // Each item's text style is left to the list view itself.
  if (DBTreeListView != nullptr) DBTreeListView->ApplyItemTextStyle(item, state);
}

// ---- Client frame ------------------------------------------------------------------------

void TClientFrame::AfterConstruction() {
  TBrowFrame::AfterConstruction();
  // The script and print items stand before the menu's separator and exit item.
  if (MainToolMenu == nullptr) return;
  TMenuItem* items = MainToolMenu->Items();
  TMenuItem* separator = MenuItem("N1");
  // The order is changed only when N1 sits directly in the top-level items.
  if (separator == nullptr || separator->Parent() != items) return;
  for (const char* name : {"ScriptsDlgMI", "ScriptsMI", "PrintDlgMI", "PrintMI"})
    if (TMenuItem* item = MenuItem(name); item != nullptr && item->Parent() == items) {
      items->Remove(item);
      // Each item is removed and then inserted at N1's current index, which places it just before
      // N1. Because N1 moves down by one each time, the four items end up in their listed order,
      // followed by N1.
      items->Insert(items->IndexOf(separator), item);
    }
}

IInterface* TClientFrame::QueryInterface(const TGUID& iid) {
  // The application data interface comes from the app-server layer, not from the tree module.
  if (iid == IAppData::IID) return orvappserverintf::GetAppData();
  return TBrowFrame::QueryInterface(iid);
}

TCustomAction* TClientFrame::FindNextAction() const {
  return dynamic_cast<TCustomAction*>(FindComponent(QStringLiteral("FindNextAction")));
}
TCustomAction* TClientFrame::FindPrevAction() const {
  return dynamic_cast<TCustomAction*>(FindComponent(QStringLiteral("FindPrevAction")));
}

TDataSet* TClientFrame::FindDataSet() {
  // EnsureTreeDM may first take a tree module. Without one, nothing can be searched.
  TTreeDM* dm = EnsureTreeDM() ? TreeDM() : nullptr;
  return dm != nullptr ? dm->ObjTable() : nullptr;
}

namespace {

Variant CurrentId(TDataSet* ds) {
  TField* id = ds != nullptr && ds->Active() ? ds->FindField(QStringLiteral("ID")) : nullptr;
  // Returns an empty Variant when the dataset is closed, has no ID field, or the ID is null.
  return id != nullptr && !id->IsNull() ? id->Value() : Variant();
}

void Reopen(TDataSet* ds) {
  ds->Close();
  ds->Open();
}

}  // namespace

bool TClientFrame::FindCheck(bool afterSearch) {
  TDataSet* ds = FindDataSet();
  if (ds == nullptr) return false;
  // When afterSearch is true the search has already reopened the list. A step passes false, so the
  // list is reopened here with the Ident and TOP it has just set.
  if (!afterSearch) Reopen(ds);
  const Variant id = CurrentId(ds);
  // No ID, or an ID of 0, counts as not found.
  const bool found = !id.IsEmpty() && id.ToInt() != 0;
  if (found) return true;
  orvmsg::ShowWarning(QStringLiteral("Элемент не найден!"));
  // TOP is cleared so that the next open is no longer a find step.
  orvdbutils::SetParamValueByName(ds, QStringLiteral("TOP"), Variant());
  // Ident still names the item the step started from: the tree module comes back to it
  // rather than staying without a current item. (A search restores its own start.)
  if (!afterSearch) Reopen(ds);
  return false;
}

void TClientFrame::FindFirstActionExecute(TObject*) {
  TDataSet* ds = FindDataSet();
  if (ds == nullptr) return;
  TListFilter* search = orvdblists::ListFilterOf(ds);
  const QString filter = search != nullptr ? search->Text() : QString();
  // When a filter was already set, the cleanup leaves Ident, TOP and the filter alone.
  const bool noFilter = filter.isEmpty();
  // The item the user was on, which is restored if the search finds nothing.
  const Variant start = CurrentId(ds);
  auto* form =
      static_cast<TSearchForm*>(CreateComponentOfClass(TSearchForm::StaticClass(), nullptr));
  bool found = false;
  // Runs on every exit, including an exception, and always frees the search form.
  auto finish = ScopeExit([&] {
    if (form != nullptr) form->Free();
    if (!noFilter) return;
    if (found) {
      // The list moves onto the found item as a plain list: Ident takes its ID, and TOP and the
      // filter are dropped.
      orvdbutils::SetParamValueByName(ds, QStringLiteral("Ident"), CurrentId(ds));
      orvdbutils::SetParamValueByName(ds, QStringLiteral("TOP"), Variant());
      if (search != nullptr) search->Drop();
    } else if (!start.IsEmpty()) {
      // Nothing found: back on the item the user was on, without the search.
      orvdbutils::SetParamValueByName(ds, QStringLiteral("Ident"), start);
      orvdbutils::SetParamValueByName(ds, QStringLiteral("TOP"), Variant());
      if (search != nullptr) search->Drop();
      // The list is reopened only if it is not already on the start item.
      if (!(CurrentId(ds) == start)) Reopen(ds);
    }
  });
  if (form->SearchGrid != nullptr) form->SearchGrid->SetDataSet(ds);
  // Ident 0 and TOP 0 open the list in filter mode for the search form's grid.
  orvdbutils::SetParamValueByName(ds, QStringLiteral("Ident"), Variant(0));
  orvdbutils::SetParamValueByName(ds, QStringLiteral("TOP"), Variant(0));
  if (form->ShowModal() == mrOk) {
    // The search reopens the list only for a new filter; the same one must find afresh.
    if (search == nullptr || search->Text() == filter) Reopen(ds);
  }
  // The list has already been reopened, either by the search or just above, so FindCheck must not
  // reopen it.
  found = FindCheck(true);
  // Find-next and find-prev can be used only after a successful find.
  for (TCustomAction* a : {FindNextAction(), FindPrevAction()})
    if (a != nullptr) a->SetEnabled(found);
  // After a find the status shows the grid's text. Otherwise the status is cleared.
  SetStatusText(found && form->SearchGrid != nullptr ? form->SearchGrid->DisplayText() : QString());
}

void TClientFrame::FindStep(int direction) {
  TDataSet* ds = FindDataSet();
  if (ds == nullptr) return;
  // The step starts from the current item. TOP 1 asks for the next match and -1 for the previous
  // one. With no match, FindCheck warns and reopens the list on this Ident with TOP cleared.
  orvdbutils::SetParamValueByName(ds, QStringLiteral("Ident"), CurrentId(ds));
  orvdbutils::SetParamValueByName(ds, QStringLiteral("TOP"), Variant(direction));
  FindCheck(false);
}

void TClientFrame::FindNextActionExecute(TObject*) { FindStep(1); }
void TClientFrame::FindPrevActionExecute(TObject*) { FindStep(-1); }
