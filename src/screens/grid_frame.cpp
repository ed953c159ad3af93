/*
 * Backs a frame around a data-aware grid with its popup menu. It covers copying, pasting and
 * refreshing, hiding and re-showing columns or column groups through the grid's hidden-field list,
 * and rounding a fractional column. It can hide the grid behind a label when view access is
 * denied. Jumps to the setup panel for the list or the form's script are offered to system users
 * only. A tree node dropped on a record writes its id into DropFieldName. The popup handler
 * records the clicked column in popupColumn_, and the later menu clicks act on that column. Column
 * positions come from the list's property descriptions through PropEntries.
 */
#include "grid_frame.h"

#include "controls/db_tree_view.h"
#include "controls/db_tree_nodes.h"
#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "core/root_environment.h"
#include "core/setup_panel_operations.h"
#include "core/toolbox.h"
#include "db/access_registry.h"
#include "db/access_controls.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "main_window_login.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/ui/clipbrd.h"
#include "platform/ui/labels.h"
#include "platform/ui/menus.h"
#include "platform/ui/pagecontrols.h"
#include "platform/ui/treeviews.h"
#include "script/application.h"

#include <QtWidgets/QWidget>

// Options and ReadOnly live on the grid, so they are published unstored. MemoryDataSource reads as
// nullptr and ignores writes.
ORV_DESCRIBE(TGridFrame) {
  c.Field("DBGrid", &TGridFrame::DBGrid);
  c.Field("DBGridPopupMenu", &TGridFrame::DBGridPopupMenu);
  c.Field("CancelN1", &TGridFrame::CancelN1);
  c.Field("GridCreateItemMI", &TGridFrame::GridCreateItemMI);
  c.Field("RefreshGridMI", &TGridFrame::RefreshGridMI);
  c.Field("CopyCellMI", &TGridFrame::CopyCellMI);
  c.Field("CopyTGridMI", &TGridFrame::CopyTGridMI);
  c.Field("CopyGridMI", &TGridFrame::CopyGridMI);
  c.Field("PasteMI", &TGridFrame::PasteMI);
  c.Field("PasteAllMI", &TGridFrame::PasteAllMI);
  c.Field("HideGridColumnMI", &TGridFrame::HideGridColumnMI);
  c.Field("ShowGridColumnsMI", &TGridFrame::ShowGridColumnsMI);
  c.Field("SaveSetupMI", &TGridFrame::SaveSetupMI);
  c.Field("RestoreDefaultSetupMI", &TGridFrame::RestoreDefaultSetupMI);
  c.Field("SumColumnMI", &TGridFrame::SumColumnMI);
  c.Field("OkruglDataMI", &TGridFrame::OkruglDataMI);
  c.Field("MIMSAll", &TGridFrame::MIMSAll);
  c.Field("MIMSClear", &TGridFrame::MIMSClear);
  c.Field("MIMSInv", &TGridFrame::MIMSInv);
  c.Field("GoSetup", &TGridFrame::GoSetup);
  c.Field("GoScript", &TGridFrame::GoScript);
  c.Field("ActionsGridMI", &TGridFrame::ActionsGridMI);
  c.Prop(
      "DropFieldName", [](const TGridFrame* f) { return f->DropFieldName; },
      [](TGridFrame* f, const QString& v) { f->DropFieldName = v; });
  c.Prop(
      "ActionsScript", [](const TGridFrame* f) { return f->ActionsScript; },
      [](TGridFrame* f, const QString& v) { f->ActionsScript = v; });
  c.Prop(
       "MemoryDataSource", [](const TGridFrame*) -> TDataSource* { return nullptr; },
       [](TGridFrame*, TDataSource*) {})
      .Stored(false);
  c.Prop("Options", &TGridFrame::Options, &TGridFrame::SetOptions).Stored(false);
  c.Prop("ReadOnly", &TGridFrame::ReadOnly, &TGridFrame::SetReadOnly).Stored(false);
  c.Method("DBGridPopupMenuPopup", &TGridFrame::DBGridPopupMenuPopup);
  c.Method("CopyCellMIClick", &TGridFrame::CopyCellMIClick);
  c.Method("CopyTGridMIClick", &TGridFrame::CopyTGridMIClick);
  c.Method("CopyGridMIClick", &TGridFrame::CopyGridMIClick);
  c.Method("PasteMIClick", &TGridFrame::PasteMIClick);
  c.Method("PasteAllMIClick", &TGridFrame::PasteAllMIClick);
  c.Method("RefreshGridMIClick", &TGridFrame::RefreshGridMIClick);
  c.Method("GridCreateItemMIClick", &TGridFrame::GridCreateItemMIClick);
  c.Method("HideGridColumnMIClick", &TGridFrame::HideGridColumnMIClick);
  c.Method("ShowGridColumnsMIClick", &TGridFrame::ShowGridColumnsMIClick);
  c.Method("ShowColumnItemClick", &TGridFrame::ShowColumnItemClick);
  c.Method("SaveSetupMIClick", &TGridFrame::SaveSetupMIClick);
  c.Method("RestoreDefaultSetupMIClick", &TGridFrame::RestoreDefaultSetupMIClick);
  c.Method("OkruglDataMI1Click", &TGridFrame::OkruglDataMI1Click);
  c.Method("MIMSAllClick", &TGridFrame::MIMSAllClick);
  c.Method("GoSetupClick", &TGridFrame::GoSetupClick);
  c.Method("GoScriptClick", &TGridFrame::GoScriptClick);
  c.Method("DBGridDblClick", &TGridFrame::DBGridDblClick);
  c.Method("DBGridDragOver", &TGridFrame::DBGridDragOver);
  c.Method("DBGridDragDrop", &TGridFrame::DBGridDragDrop);
}

namespace orvgridfr {
// Only float, currency and the two BCD types count as fractional, so only they offer rounding.
bool IsFractionalField(const TField* field) {
  if (field == nullptr) return false;
  switch (field->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
    default: return false;
  }
}
}  // namespace orvgridfr

namespace {

// A missing description still adds an empty entry, so entry i always matches description i of the
// list.
std::vector<orvgridfr::TPropEntry> PropEntries(TListDesc* list) {
  std::vector<orvgridfr::TPropEntry> props;
  TPropDescList* descs = list != nullptr ? list->Props() : nullptr;
  for (int i = 0; descs != nullptr && i < descs->Count(); ++i) {
    TPropDesc* d = descs->GetItem(i);
    props.push_back(d != nullptr ? orvgridfr::TPropEntry{d->GetName(), d->DisplayLabel()}
                                 : orvgridfr::TPropEntry{});
  }
  return props;
}

// The search is case-insensitive. A name not found gives props.size(), a position past every
// entry.
int DescPosition(const std::vector<orvgridfr::TPropEntry>& props, const QString& name) {
  for (int i = 0; i < int(props.size()); ++i)
    if (props[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return int(props.size());
}

// The menu is built recursively. Only leaves, meaning entries with no sub-items that are not
// lines, get the show handler, so submenus and separators do nothing when clicked.
TMenuItem* NewItem(TMenuItem* parent, const orvgridfr::TShowEntry& e, TGridFrame* frame) {
  auto* item = new TMenuItem(parent);
  item->SetCaption(e.Caption);
  item->SetTag(e.Tag);
  item->SetDefault(e.IsDefault);
  if (!e.IsLine && e.Items.empty()) item->OnClick.Bind<&TGridFrame::ShowColumnItemClick>(frame);
  for (const orvgridfr::TShowEntry& sub : e.Items) item->Add(NewItem(item, sub, frame));
  return item;
}

// The owner chain is searched first, and the parent chain of a control only when no owner is a
// client form.
IXOrvClientForm* ClientFormOf(TComponent* component) {
  for (TComponent* c = component; c != nullptr; c = c->Owner())
    if (auto* form = Supports<IXOrvClientForm>(c)) return form;
  if (auto* control = dynamic_cast<TControl*>(component))
    for (TWinControl* p = control->Parent(); p != nullptr; p = p->Parent())
      if (auto* form = Supports<IXOrvClientForm>(p)) return form;
  return nullptr;
}

// A missing main form raises an exception. A setup panel that is not SetupPanelOps gives nullptr,
// which the callers check.
SetupPanelOps* NeedSetupOps() {
  TMainForm* main = orvmainf::MainForm();
  if (main == nullptr) throw Exception(QStringLiteral("Панель настроек не найдена"));
  return dynamic_cast<SetupPanelOps*>(main->NeedSetupPanel());
}

// "Перейти на" goes there: the tab the panel stands on comes to the front, as it does when the
// panel is first made.
void BringForward(SetupPanelOps* panel) {
  // Only the nearest tab sheet above the panel is activated.
  for (TControl* c = dynamic_cast<TControl*>(panel); c != nullptr; c = c->Parent())
    if (auto* tab = dynamic_cast<TTabSheet*>(c)) {
      if (tab->PageControl() != nullptr) tab->PageControl()->SetActivePage(tab);
      return;
    }
}

// A list without a caption is named by its ID, which lets PrepareGoItems notice that the two are
// equal.
QString ListCaption(TDataSet* ds) {
  const QString caption = orvdbutils::GetListCaption(ds);
  return caption.isEmpty() ? orvdbutils::GetListID(ds) : caption;
}

}  // namespace

// The popup menu is attached in code, after the layout has set the fields.
void TGridFrame::AfterConstruction() {
  TDBGroupBoxFrame::AfterConstruction();
  if (DBGrid != nullptr && DBGridPopupMenu != nullptr) DBGrid->SetPopupMenu(DBGridPopupMenu);
}

// A grid the layout left without a source is pointed at the root's "ObjDM.ObjDS", when that
// exists.
void TGridFrame::Loaded() {
  TDBGroupBoxFrame::Loaded();
  if (DBGrid == nullptr || DBGrid->GetDataSource() != nullptr) return;
  if (TDataSource* source = RootSourceAt(QStringLiteral("ObjDM.ObjDS"))) SetDataSource(source);
}

void TGridFrame::SetDataSource(TDataSource* value) {
  TDBGroupBoxFrame::SetDataSource(value);
  if (DBGrid != nullptr) DBGrid->SetDataSource(value);
}

TOrvDBGridOptions TGridFrame::Options() const {
  return DBGrid != nullptr ? DBGrid->Options() : TOrvDBGridOptions{};
}
void TGridFrame::SetOptions(TOrvDBGridOptions value) {
  if (DBGrid != nullptr) DBGrid->SetOptions(value);
}
bool TGridFrame::ReadOnly() const { return DBGrid != nullptr && DBGrid->GetReadOnly(); }
void TGridFrame::SetReadOnly(bool value) {
  if (DBGrid != nullptr) DBGrid->SetGridReadOnly(value);
}

TListDesc* TGridFrame::ListDesc() const {
  TDataSet* ds = DBGrid != nullptr ? DBGrid->DataSet() : nullptr;
  return ds != nullptr ? orvdblists::ObjListDesc(ds) : nullptr;
}

// ---- The denied list --------------------------------------------------------------------

bool TGridFrame::DataSetAllowed() {
  bool denied = false;
  // Without an access registry or a grid, the list is allowed. It is denied only when an entry for
  // the grid's view access exists and is not allowed. The identity falls back to the grid's
  // caption when it has no access identity.
  if (IAccessObjects* access = orvaccessutils::AccessObjects(); access != nullptr && DBGrid) {
    DBGrid->ApplyAccess();
    QString name = DBGrid->AccessIdent();
    if (name.isEmpty()) name = orvaccessutils::GetControlCaption(DBGrid);
    TOrvAccessEntry* entry = access->FindEntry(DBGrid, name, TOrvCustomDBGrid::OpViewAccess);
    denied = entry != nullptr && !entry->Allowed;
  }
  ShowDenied(denied);
  return !denied;
}

// A denied list is also closed, so nothing is read behind the label. The label is made once, on
// the first denial, inside the group box when there is one, and is only hidden and shown after
// that.
void TGridFrame::ShowDenied(bool denied) {
  viewDenied_ = denied;
  if (DBGrid != nullptr) DBGrid->SetVisible(!denied);
  if (!denied) {
    if (deniedLabel_ != nullptr) deniedLabel_->SetVisible(false);
    return;
  }
  if (TDataSet* ds = DBGrid != nullptr ? DBGrid->DataSet() : nullptr) ds->Close();
  if (deniedLabel_ == nullptr) {
    deniedLabel_ = new TLabel(this);
    deniedLabel_->SetParent(GroupBox != nullptr ? static_cast<TWinControl*>(GroupBox) : this);
    deniedLabel_->SetAlign(alTop);
    deniedLabel_->SetCaption(QStringLiteral("Нет права на просмотр списка"));
  }
  deniedLabel_->SetVisible(true);
}

// ---- Popup ------------------------------------------------------------------------------

void TGridFrame::DBGridPopupMenuPopup(TObject*) {
  // The popup point is converted with the widget's own mapping when the widget exists, which
  // replaces the grid's conversion.
  if (DBGrid == nullptr) return;
  // The cell under the click that popped the menu up.
  const TPoint screen = DBGridPopupMenu != nullptr ? DBGridPopupMenu->PopupPoint() : TPoint{};
  TPoint at = DBGrid->ScreenToClient(screen);
  if (QWidget* w = DBGrid->WidgetIfMade()) {
    const QPoint p = w->mapFromGlobal(QPoint(screen.X, screen.Y));
    at = TPoint{p.x(), p.y()};
  }
  const TGridCoord cell = DBGrid->MouseCoord(at.X, at.Y);
  PreparePopup(cell.X, cell.Y);
}

void TGridFrame::PrepareGoItems(TComponent* frame, TDataSet* ds, TMenuItem* goSetup,
                                TMenuItem* goScript) {
  // With caption "Клиенты" and ID "CLIENTS" the item reads "Перейти на Клиенты(CLIENTS)". A list
  // with no caption shows only its ID. The script item appears only when a client form reports a
  // panel script.
  const bool system = orvcls::SystemUser && ds != nullptr;
  if (goSetup != nullptr) {
    goSetup->SetVisible(system);
    if (system) {
      const QString caption = ListCaption(ds), id = orvdbutils::GetListID(ds);
      goSetup->SetCaption(caption == id ? QStringLiteral("Перейти на ") + id
                                        : QStringLiteral("Перейти на %1(%2)").arg(caption, id));
    }
  }
  if (goScript == nullptr) return;
  IXOrvClientForm* form = system ? ClientFormOf(frame->Owner()) : nullptr;
  const QString script = form != nullptr ? form->GetPanelScriptId() : QString();
  goScript->SetVisible(!script.isEmpty());
  if (!script.isEmpty()) goScript->SetCaption(QStringLiteral("Перейти на ") + script);
}

void TGridFrame::PreparePopup(int col, int row) {
  TDataSet* ds = DBGrid->DataSet();
  PrepareGoItems(this, ds, GoSetup, GoScript);
  const int index = DBGrid->GridToVector(col);
  OkruglDataMI->SetVisible(false);
  TOrvDBVector* column = DBGrid->Column(index);
  // With fewer than two columns nothing can be hidden, so the last column always stays.
  // popupColumn_ set to -1 makes the later hide and rounding clicks do nothing.
  if (DBGrid->Columns()->Count() < 2 || index < 0 || column == nullptr) {
    popupColumn_ = -1;
    HideGridColumnMI->SetCaption(QStringLiteral("Скрыть"));
    HideGridColumnMI->SetEnabled(false);
  } else {
    popupColumn_ = index;
    TField* field = column->Field();
    OkruglDataMI->SetVisible(orvgridfr::IsFractionalField(field));
    const std::vector<orvgridfr::TPropEntry> props = PropEntries(ListDesc());
    const orvgridfr::THideTarget target =
        orvgridfr::HideTarget(props, column->Title()->Caption(), DescPosition(props, column->FieldName()),
                              DBGrid->FixedRows(), row);
    HideGridColumnMI->SetCaption(QStringLiteral("Скрыть \"%1\"").arg(target.Text));
    // The tag packs the level and the position, for example level 2 and position 5 give 2053. The
    // click handlers recover the position as 2053 % 1024 = 5.
    HideGridColumnMI->SetTag(target.Level * 1024 + target.Position);
    HideGridColumnMI->SetEnabled(true);
  }
  SaveSetupMI->SetCaption(orvcls::SystemUser ? QStringLiteral("Редактировать настройки")
                                             : QStringLiteral("Сохранить настройки"));
  RestoreDefaultSetupMI->SetVisible(!orvcls::SystemUser);
}

// ---- Columns ----------------------------------------------------------------------------

void TGridFrame::SetFieldsVisible(int position, bool visible) {
  TDataSet* ds = DBGrid->DataSet();
  if (ds == nullptr) return;
  const std::vector<orvgridfr::TPropEntry> props = PropEntries(ListDesc());
  std::vector<int> positions;
  // A negative position means every field of the list. Otherwise the fields orvgridfr::GroupFields
  // gives for that position are used.
  if (position < 0) {
    for (int i = 0; i < int(props.size()); ++i) positions.push_back(i);
  } else {
    positions = orvgridfr::GroupFields(props, position);
  }
  // The grid's own hidden-field list: the other grids of the list keep their columns.
  QStringList hidden = DBGrid->HiddenFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // A field the user's setup hides is shown through the setup, which "Сохранить настройки"
  // then keeps.
  TGridSetup* view = visible ? DBGrid->View() : nullptr;
  TPropDescList* descs = view != nullptr && ListDesc() != nullptr ? ListDesc()->Props() : nullptr;
  bool shownBySetup = false;
  for (int i : positions) {
    const QString& name = props[size_t(i)].Name;
    if (ds->FindField(name) == nullptr) continue;
    // Each name is removed first, ignoring case and blanks, and added back only when hiding, so
    // the list never holds the same field twice.
    hidden.removeIf([&](const QString& h) { return h.trimmed().compare(name, Qt::CaseInsensitive) == 0; });
    if (!visible) hidden << name;
    if (TPropDesc* d = descs != nullptr ? descs->GetItem(i) : nullptr) {
      TFieldView* fv = d->GetView(view);
      if (fv != nullptr && !fv->Visible()) {
        fv->SetVisible(true);
        shownBySetup = true;
      }
    }
  }
  DBGrid->SetHiddenFields(hidden.join(QLatin1Char(';')));
  // The grid lays its columns out again only when the setup, and not the hidden list alone, was
  // changed.
  if (shownBySetup) DBGrid->RelayoutColumns();
}

void TGridFrame::HideGridColumnMIClick(TObject*) {
  if (popupColumn_ < 0 || !HideGridColumnMI->Enabled()) return;
  // A disabled item, or a popup that found no column, hides nothing.
  SetFieldsVisible(int(HideGridColumnMI->Tag() % 1024), false);
}

void TGridFrame::ShowColumnItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr || DBGrid == nullptr) return;
  // An item with a negative tag shows every field, and any other tag shows the field at its
  // position.
  SetFieldsVisible(item->Tag() < 0 ? -1 : int(item->Tag() % 1024), true);
}

void TGridFrame::ShowGridColumnsMIClick(TObject*) {
  ShowGridColumnsMI->SetTag(-1);
  ShowGridColumnsMI->Clear();
  std::vector<orvgridfr::TPropEntry> props;
  std::vector<bool> hidden;
  TDataSet* ds = DBGrid->DataSet();
  TListDesc* list = ListDesc();
  // A grid whose visible fields are "*" shows everything, so the menu gets no fields. A field
  // counts as hidden only when it exists, has no column, is visible by default and has no
  // ControlFlag.
  if (ds != nullptr && list != nullptr && DBGrid->VisibleFields() != QLatin1String("*")) {
    props = PropEntries(list);
    TPropDescList* descs = list->Props();
    for (int i = 0; i < int(props.size()); ++i) {
      TPropDesc* d = descs->GetItem(i);
      TField* field = ds->FindField(props[size_t(i)].Name);
      TFieldView* view = d != nullptr ? d->GetDefaultView() : nullptr;
      hidden.push_back(field != nullptr && DBGrid->Columns()->FieldOfColumn(field->FieldName()) == nullptr &&
                       view != nullptr && view->Visible() && !d->ControlFlag);
    }
  }
  for (const orvgridfr::TShowEntry& e :
       orvgridfr::ShowColumnsMenu(props, hidden, DBGrid->FixedRows()))
    ShowGridColumnsMI->Add(NewItem(ShowGridColumnsMI, e, this));
}

void TGridFrame::OkruglDataMI1Click(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  TOrvDBVector* column = DBGrid != nullptr ? DBGrid->Column(popupColumn_) : nullptr;
  TField* field = column != nullptr ? column->Field() : nullptr;
  if (item == nullptr || field == nullptr) return;
  // The menu item's tag picks the format. It goes to the edit format and, prefixed with a comma,
  // to the display formats of both the description and the field, so later grids keep it too.
  // Invalidate redraws the cells with it.
  const QString format = orvgridfr::RoundingFormat(int(item->Tag()));
  if (TListDesc* list = ListDesc())
    if (TPropDesc* desc = list->Props()->FindDesc(field->FieldName())) {
      desc->SetEditFormat(format);
      desc->DisplayFormat = QLatin1Char(',') + format;
    }
  field->SetDisplayFormat(QLatin1Char(',') + format);
  DBGrid->Invalidate();
}

// ---- Clipboard, selection, refresh ------------------------------------------------------

void TGridFrame::CopyCellMIClick(TObject*) { DBGrid->CopyToClipboard(false, false, QLatin1Char('.'), false); }
void TGridFrame::CopyTGridMIClick(TObject*) { DBGrid->CopyToClipboard(true, true, QLatin1Char('.'), false); }
void TGridFrame::CopyGridMIClick(TObject*) { DBGrid->CopyToClipboard(true, false, QLatin1Char('.'), false); }
void TGridFrame::PasteMIClick(TObject*) {
  // A multi-line text is left to the paste alone. A single line goes into the open editor and is
  // committed at once.
  DBGrid->PasteFromClipboard(TShiftState{});
  // One cell: the grid opens its editor; the text goes into it as a paste there would.
  const QString text = Clipboard()->AsText();
  if (!DBGrid->EditorMode() || text.contains(QLatin1Char('\n'))) return;
  DBGrid->EditorTextChanged(text);
  DBGrid->CommitEditor();
}
void TGridFrame::PasteAllMIClick(TObject*) { DBGrid->PasteFromClipboard(TShiftState{ssAlt, ssCtrl}); }
void TGridFrame::RefreshGridMIClick(TObject*) {
  if (DBGrid != nullptr && DBGrid->DataSet() != nullptr && DBGrid->DataSet()->Active())
    DBGrid->Reread(false);
}

void TGridFrame::SaveSetupMIClick(TObject*) {
  if (DBGrid != nullptr) DBGrid->SaveSetup();
}
void TGridFrame::RestoreDefaultSetupMIClick(TObject*) {
  if (DBGrid != nullptr) DBGrid->RestoreDefaultSetup();
}

void TGridFrame::MIMSAllClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr || DBGrid == nullptr) return;
  // The item's tag is the key sent to the grid with Ctrl held.
  quint16 key = quint16(item->Tag());
  DBGrid->SendKeyDown(key, TShiftState{ssCtrl});
}

// ---- Setup and script -------------------------------------------------------------------

void TGridFrame::GoToSetup(TDataSet* ds) {
  // NeedSetupOps throws when there is no main form, before the dataset is checked.
  SetupPanelOps* panel = NeedSetupOps();
  if (panel == nullptr || ds == nullptr) return;
  panel->SetSetupKey(ListCaption(ds));
  BringForward(panel);
}

void TGridFrame::GoToScript(TComponent* frame) {
  SetupPanelOps* panel = NeedSetupOps();
  IXOrvClientForm* form = ClientFormOf(frame->Owner());
  if (panel == nullptr || form == nullptr) return;
  panel->ShowScript(form->GetPanelScriptId(), 0, nullptr);
  BringForward(panel);
}

void TGridFrame::GoSetupClick(TObject*) { GoToSetup(DBGrid != nullptr ? DBGrid->DataSet() : nullptr); }
void TGridFrame::GoScriptClick(TObject*) { GoToScript(this); }

// ---- A tree node dropped on a record ----------------------------------------------------

void TGridFrame::DBGridDragOver(TObject* sender, TObject* source, int, int, int, bool& accept) {
  auto* tree = dynamic_cast<TCustomDBTreeView*>(source);
  // A right-drag leaves the tree's selection where it was: the node carried is the one the
  // tree marks as dragged.
  auto* dbTree = dynamic_cast<TDBTreeView*>(tree);
  TTreeNode* node = dbTree != nullptr && dbTree->HighlightNode() != nullptr
                        ? dbTree->HighlightNode()
                        : tree != nullptr ? tree->Selected() : nullptr;
  // A drop is accepted only onto this grid, with a DropFieldName set and a node to carry. The node
  // is kept by handle, so a node freed before the drop is dropped silently.
  accept = !DropFieldName.isEmpty() && sender == DBGrid && node != nullptr;
  dragNode_ = accept ? node->ObjectHandle() : 0;
}

void TGridFrame::DBGridDragDrop(TObject*, TObject*, int, int) {
  auto* node = dynamic_cast<TTreeNode*>(TObject::FromHandle(dragNode_));
  TDataSet* ds = DBGrid != nullptr ? DBGrid->DataSet() : nullptr;
  if (node == nullptr || ds == nullptr || DropFieldName.isEmpty()) return;
  // The key values are taken before posting, because closing and reopening loses the current
  // record.
  const Variant id = GetTreeNodeId(node);
  // The record is found again by its own key, which several records cannot share.
  const QString keyFields = orvsys::GetStrPropByName(QStringLiteral("UniqueKeyFields"), ds);
  VariantArgs keyValues;
  for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (TField* f = ds->FindField(name.trimmed())) keyValues.push_back(f->Value());
  ds->Edit();
  ds->FieldByName(DropFieldName)->SetValue(id);
  ds->Post();
  ds->Close();
  ds->Open();
  // The record is found again by its unique keys only when every key field was found. One value is
  // passed alone and several as a variant array. Otherwise the first record with the dropped id in
  // DropFieldName is located.
  if (!keyValues.empty() && int(keyValues.size()) == int(keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts).size()))
    ds->Locate(keyFields, keyValues.size() == 1 ? keyValues[0] : VarArrayOf(keyValues), {});
  else
    ds->Locate(DropFieldName, id, {});
}
