// The user's own layout of a list: a column moved or resized by the user gives the grid a
// user view of its list (the columns' order and widths kept there), which the user may store
// as their own setup of the list and drop again for the layout the list shows by default.
#include "controls/data_grid.h"
#include "controls/data_grid_setups.h"

#include "db/metadata_registry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"

#include <algorithm>
#include <vector>

namespace {

// Per-user views are used only when the metadata holds the setups list.
bool SetupsOn() {
  TOrvDescList* registry = orvdblists::ExistingDescList();
  return registry != nullptr && registry->HasGridSetups;
}

}  // namespace

int TOrvCustomDBGrid::Characters(int pixels) {
  TCanvas* canvas = MeasureCanvasForColumns();
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(Format()->Font());
  const int charWidth = std::max(1, canvas->TextWidth(QStringLiteral("0")) + 1);
  canvas->Font()->Assign(&saved);
  return std::max(1, (pixels + charWidth / 2) / charWidth);
}

int TOrvCustomDBGrid::ShownWidth(int index) {
  TOrvDBVector* column = Column(index);
  if (column == nullptr) return 0;
  const int cell = VectorToGrid(index);
  if (Flipped() || cell < 0 || cell >= ColCount()) return column->Width();
  return ColWidths(cell);
}

TGridSetup* TOrvCustomDBGrid::UserView(bool moving) {
  if (TGridSetup* view = View()) return view;
  TListDesc* list = orvdblists::ObjListDesc(DataSet());
  TGridSetups* views = list != nullptr ? list->Views() : nullptr;
  if (views == nullptr) return nullptr;
  views->GetItem(1);  // views 0 and 1 are the list's own
  TGridSetup* view = views->Add();
  // Every description gets its place in the new view, in the list's order; the columns then
  // go first, in their order and width, and the fields without a column are hidden.
  TPropDescList* props = list->Props();
  for (int i = 0; props != nullptr && i < props->Count(); ++i)
    if (TPropDesc* d = props->GetItem(i)) view->FieldViewByName(d->GetName());
  std::vector<std::pair<QString, int>> widths;
  std::vector<TFieldView*> shown;
  for (int i = 0; i < Columns()->Count(); ++i) {
    TFieldView* fv = view->FieldViewByName(Column(i)->FieldName());
    if (fv == nullptr) continue;
    const int width = moving ? Column(i)->Width() : ShownWidth(i);
    fv->SetIndex(int(shown.size()));
    fv->SetVisible(true);
    fv->SetDisplayWidth(Characters(width));
    shown.push_back(fv);
    widths.emplace_back(Column(i)->FieldName(), width);
  }
  TViewFields* all = view->ViewFields();
  for (int i = 0; i < all->Count(); ++i) {
    TFieldView* fv = all->Item(i);
    const bool descriptor =
        fv->Field() != nullptr && fv->Field()->GetName().startsWith(QLatin1Char('-'));
    if (!descriptor && std::find(shown.begin(), shown.end(), fv) == shown.end())
      fv->SetVisible(false);
  }
  SetView(view);
  // The columns keep the widths the user gave them, not those measured from characters.
  for (const auto& [name, width] : widths)
    for (int i = 0; i < Columns()->Count(); ++i)
      if (Column(i)->FieldName() == name) Column(i)->SetWidth(width);
  ApplyColumnWidths();
  return view;
}

bool TOrvCustomDBGrid::SaveSetup() {
  TListDesc* list = orvdblists::ObjListDesc(DataSet());
  if (list == nullptr || !SetupsOn()) return false;
  TGridSetup* view = UserView();
  if (view == nullptr) return false;
  // The widths as shown now, in characters as setups keep them.
  for (int i = 0; i < Columns()->Count(); ++i)
    if (TFieldView* fv = view->FieldViewByName(Column(i)->FieldName()))
      fv->SetDisplayWidth(ColumnCharacters(i));
  // A column hidden from the grid's menu is kept apart from the view: stored, it is hidden.
  for (const QString& name : HiddenFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (TFieldView* fv = view->FieldViewByName(name.trimmed())) fv->SetVisible(false);
  // A view the user made applies to every data grid of the list (the setup tag is 0 in
  // each); one stored for every user keeps the conditions it was chosen by.
  if (view->ItemCount() == 0) view->SetItem(orvgridsetups::ctSetupTag, QStringLiteral("0"));
  const int id = orvgridsetups::StoreSetup(list, view);
  if (id == 0) return false;
  view->SetupID = id;
  view->UserFlag = true;
  return true;
}

void TOrvCustomDBGrid::RestoreDefaultSetup() {
  TListDesc* list = orvdblists::ObjListDesc(DataSet());
  if (list == nullptr) return;
  TGridSetup* view = View();
  if (view != nullptr && view->UserFlag && view->SetupID != 0)
    orvgridsetups::DropSetup(view->SetupID);
  // The setups are read again: what applies now is what the next login would show, the
  // columns hidden from the grid's menu shown again with the rest.
  orvgridsetups::ForgetLoaded(list);
  SetHiddenFields(QString());
  SetView(nullptr);
  ChooseView();
  RelayoutColumns();
}

void TOrvCustomDBGrid::VectorMoved(int from, int to) {
  TField* moved = Column(from) != nullptr ? Column(from)->Field() : nullptr;
  TField* target = Column(to) != nullptr ? Column(to)->Field() : nullptr;
  const bool keep = LayoutCount() == 0 && SetupsOn() && DataActive() && from != to &&
                    moved != nullptr && target != nullptr;
  const bool described = keep && orvdblists::FieldPropDesc(moved) != nullptr;
  if (keep && !described) moved->SetIndex(target->Index());
  // The columns are laid out in their view's order, so the new places go into the grid's
  // view (made for the user when it has none) before the layout runs again. A column under
  // a group title moves with its group: every column's place is kept, not only the dragged
  // one's.
  TGridSetup* view = described ? UserView(true) : nullptr;
  if (view == nullptr) {
    TOrvCustomGrid::VectorMoved(from, to);
    return;
  }
  BeginLayout();
  ScopeExit end([this] { EndLayout(); });
  TOrvCustomGrid::VectorMoved(from, to);
  int place = 0;
  for (int i = 0; i < Columns()->Count(); ++i)
    if (TFieldView* fv = view->FieldViewByName(Column(i)->FieldName())) fv->SetIndex(place++);
}

void TOrvFlatDBGrid::ColWidthsChanged() {
  TOrvCustomDBGrid::ColWidthsChanged();
  if (!DataActive() && !Columns()->Customized()) return;
  // A grid without a view gets the user's own, which keeps the widths from now on.
  if (View() == nullptr && SetupsOn()) UserView();
  if (!TryBeginLayout()) return;
  ScopeExit end([this] { EndLayout(); });
  for (int i = 0; i < Columns()->Count(); ++i) Column(i)->SetWidth(ShownWidth(i));
  if (ExtendedTitles()->LevelCount() > 0) AdjustHeights();
}
