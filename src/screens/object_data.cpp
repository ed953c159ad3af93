/*
 * Drives an object's rights actions and its client and panel views from the current row of its
 * object list. Construction makes the list data set, hooks its AfterOpen and ties the module to
 * its owner control. Controls, the form and rights fields are held as object handles, which
 * Notification zeroes when they go. When the list opens with ids other than the applied ones, an
 * AM_UPDATECLIENTS request goes to the owner form. RefreshPanels, also reached through the
 * callback InstallUpdateClientsHandler installs, clears what is shown, runs panel scripts into a
 * panel host made on first need and the client script into the object root, then hands script
 * errors to the setup panel.
 */
#include "object_data.h"
#include "controls/collapsible_splitter.h"
#include "core/base_objects.h"
#include "core/admin_mode.h"
#include "core/messages.h"
#include "core/setup_panel_operations.h"
#include "db/access_controls.h"
#include "db/data_source.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "fields.h"
#include "main_window_login.h"
#include "main_data.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/ui/messages.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/screen.h"
#include "script/application.h"

#include <algorithm>
#include <vector>

// ObjTable is registered as a property that is not stored, because AfterConstruction makes it
// rather than loading it.
ORV_DESCRIBE(TObjDM) {
  c.Field("ObjDS", &TObjDM::ObjDS);
  c.Field("ObjDA", &TObjDM::ObjDA);
  c.Field("ObjEA", &TObjDM::ObjEA);
  c.Field("ObjIA", &TObjDM::ObjIA);
  c.Field("ViewClientAction", &TObjDM::ViewClientAction);
  c.Prop("ObjTable", &TObjDM::ObjTable).Stored(false);
  c.Method("ObjTableAfterOpen", &TObjDM::ObjTableAfterOpen);
  c.Method("ObjDAExecute", &TObjDM::ObjDAExecute);
  c.Method("ObjEAExecute", &TObjDM::ObjEAExecute);
  c.Method("ObjIAExecute", &TObjDM::ObjIAExecute);
  c.Method("ObjDAUpdate", &TObjDM::ObjDAUpdate);
  c.Method("ObjEAUpdate", &TObjDM::ObjEAUpdate);
  c.Method("ObjIAUpdate", &TObjDM::ObjIAUpdate);
  c.Method("ViewClientActionExecute", &TObjDM::ViewClientActionExecute);
}

namespace {

// Gives the same empty text for a missing field and a null value, so ReadIds and the hasClient and
// hasPanel checks treat both cases alike.
QString Text(TDataSet* dataSet, const QString& name) {
  TField* f = orvdbintf::FindField(dataSet, name);
  return f == nullptr || f->IsNull() ? QString() : f->AsString();
}

// Restores the screen cursor however the block ends.
class TCursorScope {
 public:
  // The cursor is saved before the new one is set, and copying is deleted so the restore in the
  // destructor runs once.
  explicit TCursorScope(int cursor) : saved_(Screen()->Cursor()) { Screen()->SetCursor(cursor); }
  ~TCursorScope() { Screen()->SetCursor(saved_); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;

 private:
  int saved_;
};

TOrvApp* App() { return orvlib99::FindOrvApp(); }

}  // namespace

TObjDM::TObjDM(TComponent* owner) : TActionDM(owner) {}

// Stops after binding fields when designing or when ObjDS is missing, and also when CreateSPList
// yields no table; otherwise the table becomes ObjDS's data set.
void TObjDM::AfterConstruction() {
  TActionDM::AfterConstruction();
  screens::BindFields(this);
  if (ComponentState().Contains(csDesigning) || ObjDS == nullptr) return;
  TDataSet* table = orvdbutils::CreateSPList(this);
  if (table == nullptr) return;
  table->SetName(QStringLiteral("ObjTable"));
  table->AfterOpen.Bind<&TObjDM::ObjTableAfterOpen>(this);
  ObjDS->SetDataSet(table);
  if (auto* owner = dynamic_cast<TWinControl*>(Owner())) SetParentComponent(owner);
}

// The panel host is owned by the owner control, not by this module, so the module frees it here;
// PanelHost yields null once Notification has zeroed its handle.
TObjDM::~TObjDM() {
  if (TWinControl* host = PanelHost()) host->Free();
}

TDataSet* TObjDM::ObjTable() const { return ObjDS != nullptr ? ObjDS->DataSet() : nullptr; }

// The dynamic_cast gives null when the handle names an object that is not a window control.
TWinControl* TObjDM::OwnerControl() const {
  return dynamic_cast<TWinControl*>(TObject::FromHandle(ownerControl_));
}

TControl* TObjDM::HostControl() const { return OwnerControl(); }

TWinControl* TObjDM::PanelHost() const {
  return dynamic_cast<TWinControl*>(TObject::FromHandle(panelHost_));
}

// Non-window parents are ignored. The cached form is reset so FindOwnerForm looks it up again
// along the new control's owner chain.
void TObjDM::SetParentComponent(TComponent* parent) {
  auto* control = dynamic_cast<TWinControl*>(parent);
  if (control == nullptr) return;
  ownerControl_ = control->ObjectHandle();
  control->FreeNotification(this);
  ownerForm_ = 0;
}

// Zeroes every cached handle equal to the removed component, rights slots included; a zeroed slot
// makes UpdateRight search again on its next call.
void TObjDM::Notification(TComponent* component, TOperation operation) {
  TActionDM::Notification(component, operation);
  if (operation != opRemove || component == nullptr) return;
  const qint64 h = component->ObjectHandle();
  if (h == ownerControl_) ownerControl_ = 0;
  if (h == panelHost_) panelHost_ = 0;
  if (h == ownerForm_) ownerForm_ = 0;
  for (qint64& f : rightFields_)
    if (f == h) f = 0;
}

// While loading or destroying, the panel routines return early, since the owner control and form
// may be incomplete.
bool TObjDM::Busy() const {
  return ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

// Uses the cached form if it still resolves; otherwise walks the owner chain, starting with the
// owner control itself, caching the first form found and asking for its free notification.
TCustomForm* TObjDM::FindOwnerForm() {
  if (auto* form = dynamic_cast<TCustomForm*>(TObject::FromHandle(ownerForm_))) return form;
  for (TComponent* o = OwnerControl(); o != nullptr; o = o->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(o)) {
      ownerForm_ = form->ObjectHandle();
      form->FreeNotification(this);
      return form;
    }
  return nullptr;
}

// ---- Rights actions ----------------------------------------------------------------------

void TObjDM::UpdateRight(TAction* action, int slot, const QString& name, bool fromMaster) {
  if (action == nullptr) return;
  TField* field = nullptr;
  // Slot cache: 0 means not looked up yet, -1 means looked up and absent (never searched again), a
  // positive value is the field's handle.
  if (rightFields_[slot] == 0) {
    TDataSet* ds = ObjTable();
    if (fromMaster) ds = orvdbutils::DataSetOf(orvdbintf::GetMasterDataSource(ds));
    // Walks up the master chain until the field turns up, with at most 64 data sets examined.
    for (int guard = 0; ds != nullptr && guard < 64; ++guard) {
      if ((field = ds->FindField(name)) != nullptr) break;
      ds = orvdbutils::DataSetOf(orvdbintf::GetMasterDataSource(ds));
    }
    rightFields_[slot] = field != nullptr ? field->ObjectHandle() : -1;
    if (field != nullptr) field->FreeNotification(this);
  } else if (rightFields_[slot] > 0) {
    field = dynamic_cast<TField*>(TObject::FromHandle(rightFields_[slot]));
  }
  // Visible unless the field is found, non-null and its data set open: an integer 0 hides the
  // action, 2 shows it; a boolean field uses its own value.
  bool allowed = true;
  if (field != nullptr && !field->IsNull() && field->DataSet() != nullptr &&
      field->DataSet()->Active())
    allowed = field->DataType() == ftBoolean ? field->AsBoolean() : field->AsInteger() != 0;
  action->SetVisible(allowed);
}

// Each action has a fixed slot in rightFields_; the IA search starts at the object list's master
// data set instead of the list.
void TObjDM::ObjDAUpdate(TObject*) { UpdateRight(ObjDA, 0, QStringLiteral("DA"), false); }
void TObjDM::ObjEAUpdate(TObject*) { UpdateRight(ObjEA, 1, QStringLiteral("EA"), false); }
void TObjDM::ObjIAUpdate(TObject*) { UpdateRight(ObjIA, 2, QStringLiteral("IA"), true); }

// ---- Panels ------------------------------------------------------------------------------

bool TObjDM::ListViewed() const {
  // The list id is read only when viewed: the action checked, or at least one RequestClientView
  // not yet released.
  return (ViewClientAction != nullptr && ViewClientAction->Checked()) || clientViewRequests_ > 0;
}

// A null or inactive data set gives all three ids empty; an empty ObjListId makes both hasClient
// and hasPanel false in RefreshPanels.
TClientPanelIdents TObjDM::ReadIds(TDataSet* dataSet, bool withList) {
  TClientPanelIdents ids;
  if (dataSet == nullptr || !dataSet->Active()) return ids;
  if (withList) ids.ObjListId = Text(dataSet, QStringLiteral("OBJLISTID"));
  ids.ScriptId = Text(dataSet, QStringLiteral("SCRIPTID"));
  ids.PanelScriptId = Text(dataSet, QStringLiteral("PANELSCRIPTID"));
  return ids;
}

void TObjDM::ObjTableAfterOpen(TDataSet* dataSet) {
  if (Busy() || OwnerControl() == nullptr || ViewClientAction == nullptr) return;
  TCustomForm* form = FindOwnerForm();
  if (form == nullptr) return;
  // A reopen whose ids equal the applied ones posts nothing, so the same views are not rebuilt.
  if (ReadIds(dataSet, ListViewed()) == applied_) return;
  orvco::RegisterLiveObject(this);
  orvco::RegisterLiveObject(dataSet);
  // One request in the queue is enough: the handler reads the row it finds then.
  if (HasPendingMessage(form, AM_UPDATECLIENTS)) return;
  // The parameters are this module's handle and then the data set's, the order of
  // AMUpdateClients(dataModule, dataSet).
  PostMessageTo(form, AM_UPDATECLIENTS, ObjectHandle(), dataSet->ObjectHandle());
}

void TObjDM::RefreshDataSet(TDataSet* dataSet) {
  if (dataSet == nullptr || !dataSet->ControlsDisabled()) return;
  // A data set with the list id "дерево_элемент" keeps its controls disabled.
  if (orvdbutils::GetListID(dataSet) != QStringLiteral("дерево_элемент")) dataSet->EnableControls();
}

// Frees the last component each time, since freeing removes it from the list.
void TObjDM::ClearContents(TComponent* area) {
  if (area == nullptr) return;
  while (area->ComponentCount() > 0) area->Components(area->ComponentCount() - 1)->Free();
}

TWinControl* TObjDM::EnsurePanelHost() {
  if (TWinControl* host = PanelHost()) return host;
  TWinControl* owner = OwnerControl();
  // Under a client-aligned splitter panel the host docks at the bottom, 300 high, leaving the rest
  // to the owner; otherwise it fills the owner.
  auto* host = new TSplitterPanel(owner);
  host->SetName(QStringLiteral("PanelHost"));
  host->SetVisible(ViewClientAction->Checked());
  host->FreeNotification(this);
  host->SetParent(owner);
  auto* split = dynamic_cast<TSplitterPanel*>(owner);
  if (split != nullptr && split->Align() == alClient) {
    host->SetAlign(alBottom);
    host->SetHeight(300);
  } else {
    host->SetAlign(alClient);
  }
  panelHost_ = host->ObjectHandle();
  return host;
}

// Returns false when nothing applies or the ids are unchanged; with apply false, it returns
// whether a client or panel id is present and a root exists; otherwise true after applying.
bool TObjDM::RefreshPanels(TDataSet* dataSet, bool apply) {
  if (Busy() || OwnerControl() == nullptr || ViewClientAction == nullptr) return false;
  TCustomForm* form = FindOwnerForm();
  if (form == nullptr) return false;
  const TClientPanelIdents ids = ReadIds(dataSet, ListViewed());
  TOrvApp* app = App();

  // A panel id with exactly one leading "." names a client form.
  if (ids.PanelScriptId.startsWith(QLatin1Char('.')) &&
      !ids.PanelScriptId.startsWith(QStringLiteral(".."))) {
    if (apply && app != nullptr) {
      app->RunObjScriptInNewRoot(orvmainf::MainForm(), ids.PanelScriptId, ids.ObjListId, ObjDS);
      SendMessageTo(orvmainf::MainForm(), AM_CLIENTFORM);
    }
    return true;
  }

  // Both views need the list id; ScriptId alone or PanelScriptId alone shows nothing.
  const bool hasClient = !ids.ObjListId.isEmpty() && !ids.ScriptId.isEmpty();
  const bool hasPanel = !ids.ObjListId.isEmpty() && !ids.PanelScriptId.isEmpty();
  RefreshDataSet(dataSet);
  TComponent* dsOwner = dataSet != nullptr ? dataSet->Owner() : nullptr;
  const QString ownerName = dsOwner != nullptr ? dsOwner->Name() : QString();
  // Only data sets of these modules, TreeDM only when a root owns it, drive the panels; other data
  // sets return false before anything is cleared.
  const bool panelsOwner =
      ownerName == QStringLiteral("CardsDM") || ownerName == QStringLiteral("CardAttrsDM") ||
      (ownerName == QStringLiteral("TreeDM") && dynamic_cast<TOrvRoot*>(dsOwner->Owner()) != nullptr);
  if (!panelsOwner || ids == applied_) return false;

  TOrvRoot* root = orvlib99::GetOrvRoot(this);
  if (root != nullptr && app != nullptr) app->SetLastRoot(root);
  // The dry run still records the last root above.
  if (!apply) return (hasClient || hasPanel) && root != nullptr;

  TWinControl* ownerControl = OwnerControl();
  // The root holds its change node for the owner control's owner while panels are rebuilt;
  // TRelease releases it on every return or exception unless NowChangeNode is set by then.
  auto* changer = root != nullptr ? dynamic_cast<TWinControl*>(ownerControl->Owner()) : nullptr;
  if (root != nullptr) root->HoldChangeNode(changer);
  struct TRelease {
    TOrvRoot* root;
    TComponent* changer;
    ~TRelease() {
      if (root != nullptr && !root->NowChangeNode()) root->ReleaseChangeNode(changer);
    }
  } release{root, changer};

  // Outside splitter panels and TreeListViewPanel, the owner's other controls hide when a panel
  // will show and reappear when not; controls owned by this module stay.
  if (dynamic_cast<TSplitterPanel*>(ownerControl) == nullptr &&
      ownerControl->Name() != QStringLiteral("TreeListViewPanel")) {
    for (int i = 0; i < ownerControl->ControlCount(); ++i) {
      TControl* c = ownerControl->Controls(i);
      if (c->Owner() != this) c->SetVisible(!hasPanel);
    }
  }
  ViewClientAction->SetVisible(true);
  // Recorded before any script runs, so later comparisons with applied_ see these ids even if a
  // script fails.
  applied_ = ids;
  if (dataSet != nullptr) {
    TField* parent = orvdbintf::FindField(dataSet, QStringLiteral("PARENTID"));
    // The replacement ids supply the scripts and master list id below, while hasClient and
    // hasPanel stay as computed from the row.
    if (parent != nullptr && !parent->IsNull() && parent->AsInteger() == kAccessElementParent)
      applied_ = {QStringLiteral("фп_справочник"), QStringLiteral("..ЭлементыДоступа"), QString()};
  }

  // Contents may be null even though TreeViewPanel was cleared; only a named contents panel is
  // hidden.
  TWinControl* contents = ClearShown(ownerControl);
  if (!hasClient && contents != nullptr) contents->SetVisible(false);
  if (!hasClient && !hasPanel) {
    if (TWinControl* host = PanelHost()) host->SetVisible(false);
    return true;
  }
  // Without a root or the application no script runs; the host only reflects whether a panel
  // exists and the action is checked.
  if (root == nullptr || app == nullptr) {
    if (TWinControl* host = PanelHost()) host->SetVisible(hasPanel && ViewClientAction->Checked());
    return true;
  }
  root->SetMasterListID(applied_.ObjListId);

  if (hasPanel) {
    TWinControl* host = EnsurePanelHost();
    // -1 means no failure has been seen yet.
    int errorLine = -1;
    {
      TCursorScope cursor(crHourGlass);
      // Cleared so any entries afterwards come from these scripts; HandOverScriptErrors reads the
      // last one.
      app->Running()->Clear();
      try {
        RequireScript(app, applied_.PanelScriptId);
        // The host gets, in order, the before hook, the row's panel script and the after hook.
        for (const QString& id : {QStringLiteral("..ПанельПеред"), applied_.PanelScriptId,
                                  QStringLiteral("..ПанельПосле")}) {
          app->RunScript(host, id);
          // The next script's run sets the line anew: keep the one of the failure.
          if (errorLine < 0 && app->Running()->Count() > 0) errorLine = app->ErrorLine();
        }
        // The host shows only if the scripts made any control and the action is checked.
        host->SetVisible(host->ControlCount() > 0 && ViewClientAction->Checked());
      } catch (const EAbort&) {
      } catch (const std::exception& e) {
        host->SetVisible(host->ControlCount() > 0 && ViewClientAction->Checked());
        orvmsg::ShowException(QStringLiteral("Ошибка загрузки панели:"), &e);
      }
    }
    // Runs after the cursor scope has closed, so the hourglass is gone before the setup panel
    // opens.
    HandOverScriptErrors(app, errorLine);
  }
  if (hasClient) {
    app->Running()->Clear();
    try {
      RequireScript(app, applied_.ScriptId);
      app->RunScript(root, applied_.ScriptId);
      if (contents != nullptr)
        contents->SetVisible(contents->ControlCount() > 0 && ViewClientAction->Checked());
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      orvmsg::ShowException(QStringLiteral("Ошибка загрузки панели:"), &e);
    }
    // Client script errors take the application's current error line directly.
    HandOverScriptErrors(app, app->ErrorLine());
  }
  return true;
}

TWinControl* TObjDM::ContentsArea(TWinControl* ownerControl, TWinControl*& contents) const {
  // The contents area is the first named panel owned by "TreeViewPanel". "TreeViewPanel"
  // itself holds the browser's tree: it is cleared like a contents area but never hidden,
  // or opening a node without a client script would take the tree away from the user.
  TWinControl* area = nullptr;
  // Returns the named first component of TreeViewPanel, else TreeViewPanel itself, else null when
  // the owner control has no owner or no such panel.
  contents = nullptr;
  if (TComponent* top = ownerControl != nullptr ? ownerControl->Owner() : nullptr) {
    area = dynamic_cast<TWinControl*>(top->FindComponent(QStringLiteral("TreeViewPanel")));
    if (area != nullptr && area->ComponentCount() > 0)
      if (auto* first = dynamic_cast<TWinControl*>(area->Components(0));
          first != nullptr && !first->Name().isEmpty())
        contents = first;
  }
  return contents != nullptr ? contents : area;
}

// Returns only the contents panel, so callers can hide it without hiding TreeViewPanel.
TWinControl* TObjDM::ClearShown(TWinControl* ownerControl) {
  TWinControl* contents = nullptr;
  ClearContents(ContentsArea(ownerControl, contents));
  ClearContents(PanelHost());
  return contents;
}

namespace {

// Descends the whole component tree; the find skips a data set already met through another data
// source.
void CollectEdited(TComponent* c, std::vector<TDataSet*>& out) {
  TDataSet* ds = dynamic_cast<TDataSet*>(c);
  if (ds == nullptr)
    if (auto* source = dynamic_cast<TDataSource*>(c)) ds = source->DataSet();
  if (ds != nullptr && ds->Active() && InEditOrInsert(ds->State()) &&
      std::find(out.begin(), out.end(), ds) == out.end())
    out.push_back(ds);
  for (int i = 0; i < c->ComponentCount(); ++i) CollectEdited(c->Components(i), out);
}

}  // namespace

// Stops at the first failure, leaving data sets earlier in the list posted; EAbort returns false
// silently, other exceptions are shown first.
bool PostEditedRows(std::initializer_list<TComponent*> areas) {
  std::vector<TDataSet*> edited;
  for (TComponent* area : areas)
    if (area != nullptr) CollectEdited(area, edited);
  try {
    for (TDataSet* ds : edited) ds->CheckBrowseMode();
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    orvmsg::ShowException(QString(), &e);
    return false;
  }
  return true;
}

// Covers the same two areas ClearShown clears.
bool TObjDM::PostShown() {
  TWinControl* contents = nullptr;
  return PostEditedRows({ContentsArea(OwnerControl(), contents), PanelHost()});
}

void TObjDM::ClearPanels() {
  if (Busy()) return;
  // Resetting applied_ makes the next RefreshPanels rebuild even for the same ids.
  applied_ = {};
  if (TWinControl* contents = ClearShown(OwnerControl())) contents->SetVisible(false);
  if (TWinControl* host = PanelHost()) host->SetVisible(false);
}

void TObjDM::RequireScript(TOrvApp* app, const QString& id) {
  // A missing script would leave the node silently empty.
  if (!app->HasScript(id))
    throw Exception(QStringLiteral("Сценарий \"%1\" не найден").arg(id));
}

// The last Running entry names the script and object of the failure; a line of 4 becomes 5 and -1
// becomes 0.
void TObjDM::HandOverScriptErrors(TOrvApp* app, int line) {
  TStringList* running = app->Running();
  if (running->Count() == 0) return;
  const int last = running->Count() - 1;
  const QString id = running->Strings(last);
  TObject* object = running->Objects(last);
  TMainForm* main = orvmainf::MainForm();
  if (main == nullptr) return;
  // Opening the panel is for those who may edit scripts; an installation without it (or a
  // user without designer rights) has seen the error box already.
  if (!main->HasSetupPanel() && !orvcls::AdminMode) return;
  try {
    // The application counts lines from 0, the panel from 1.
    if (auto* ops = dynamic_cast<SetupPanelOps*>(main->GetSetupPanel()))
      ops->ShowScript(id, line >= 0 ? line + 1 : 0, object);
  } catch (const std::exception& e) {
    orvmsg::ShowException(QString(), &e);
  }
}

// Searches own components from the last down; the first data set that is the table or shares its
// AfterScroll handler is refreshed.
bool TObjDM::RefreshOwnPanels(bool apply) {
  TDataSet* table = ObjTable();
  if (table == nullptr) return false;
  // Two handlers both unassigned are no match: the tree module's path and children lists
  // have none either, and their rows would take the record's contents away.
  const bool bound = table->AfterScroll.Assigned();
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    auto* ds = dynamic_cast<TDataSet*>(Components(i));
    if (ds != nullptr && (ds == table || (bound && ds->AfterScroll == table->AfterScroll)))
      return RefreshPanels(ds, apply);
  }
  return false;
}

// Only the step from 0 to 1 requests refreshes, and only while the action is unchecked.
void TObjDM::RequestClientView() {
  ++clientViewRequests_;
  if (ViewClientAction != nullptr && !ViewClientAction->Checked() && clientViewRequests_ == 1)
    RefreshOwnPanels(true);
}

// Drops every outstanding request at once, not one.
void TObjDM::ReleaseClientView() {
  clientViewRequests_ = 0;
  if (ViewClientAction != nullptr && !ViewClientAction->Checked()) RefreshOwnPanels(true);
}

// The action stays disabled while the panels are rebuilt and TEnable re-enables it on any exit,
// exception included; access rules then apply to the form's controls.
void TObjDM::ViewClientActionExecute(TObject*) {
  ViewClientAction->SetEnabled(false);
  struct TEnable {
    TAction* a;
    ~TEnable() { a->SetEnabled(true); }
  } enable{ViewClientAction};
  RefreshOwnPanels(true);
  if (TCustomForm* form = FindOwnerForm()) orvaccessutils::ApplyAccess(form);
}

void TObjDM::InstallUpdateClientsHandler() {
  // A module that is not a TObjDM is ignored; a data set of another type reaches RefreshPanels as
  // null, which reads empty ids.
  orvmdm::SetRefreshPanels([](TObject* dm, TObject* ds) {
    if (auto* module = dynamic_cast<TObjDM*>(dm)) module->RefreshPanels(dynamic_cast<TDataSet*>(ds), true);
  });
}
