/*
 * Drives the document card wizard pages. On show, the form turns the data sources behind its grids
 * into handle-based links: the states list is the master of the resolutions, and the document is
 * the master of the states. It then registers itself as a user of those lists and binds its
 * handlers to the resolution list. Posting a resolution whose type carries a next state, or
 * pressing the next-state button, leads to Transition. Transition runs MoveDocument, or only a
 * document refresh when handing over to the administrator, in its own transaction level; it then
 * closes the page and commits, or reloads the lists and shows the refusal. The operations panel
 * folds to its tab strip and unfolds on tab clicks, registering the shown tab's lists; the two
 * larger variants add tabs through GridTabs, and their lists are released when the form closes.
 */
#include "wizard_card.h"

#include "controls/data_grid.h"
#include "controls/collapsible_splitter.h"
#include "core/root_environment.h"
#include "core/messages.h"
#include "db/data_source.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/list_links.h"
#include "db/list_dataset.h"
#include "base_form.h"
#include "card_fields.h"
#include "card_letters.h"
#include "form_references.h"
#include "platform/classes/actions.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/pagecontrols.h"
#include "platform/ui/stdctrls.h"

#include <memory>

// Lists the card form's components, the DocAdminForm property with default 0 and its handlers
// under these names, so each can be found by its string name.
ORV_DESCRIBE(TWizCardForm) {
  c.Field("EventsSplitter", &TWizCardForm::EventsSplitter);
  c.Field("OperPanel", &TWizCardForm::OperPanel);
  c.Field("AllGridsPanel", &TWizCardForm::AllGridsPanel);
  c.Field("CardPageControl", &TWizCardForm::CardPageControl);
  c.Field("EventsTabSheet", &TWizCardForm::EventsTabSheet);
  c.Field("BasedTabSheet", &TWizCardForm::BasedTabSheet);
  c.Field("NextStateBtn", &TWizCardForm::NextStateBtn);
  c.Field("NextStatePanel", &TWizCardForm::NextStatePanel);
  c.Field("EventsPanel", &TWizCardForm::EventsPanel);
  c.Field("EventsGroupBox", &TWizCardForm::EventsGroupBox);
  c.Field("EventsDBGrid", &TWizCardForm::EventsDBGrid);
  c.Field("NextEventsDBGrid", &TWizCardForm::NextEventsDBGrid);
  c.Field("BasedPanel", &TWizCardForm::BasedPanel);
  c.Field("ChildDBGrid", &TWizCardForm::ChildDBGrid);
  c.Field("AddSendersMI", &TWizCardForm::AddSendersMI);
  c.Prop("DocAdminForm", &TWizCardForm::DocAdminForm).Default(0);
  c.Method("FormShow", &TWizCardForm::FormShow);
  c.Method("FormClose", &TWizCardForm::FormClose);
  c.Method("NextStateBtnClick", &TWizCardForm::NextStateBtnClick);
  c.Method("NextEventsDBGridDblClick", &TWizCardForm::NextEventsDBGridDblClick);
  c.Method("AddSendersMIClick", &TWizCardForm::AddSendersMIClick);
  c.Method("PopupMenuPopup", &TWizCardForm::PopupMenuPopup);
  c.Method("WizCopyRecMIClick", &TWizCardForm::WizCopyRecMIClick);
  c.Method("CardPageControlMouseDown", &TWizCardForm::CardPageControlMouseDown);
  c.Method("CardPageControlMouseUp", &TWizCardForm::CardPageControlMouseUp);
  c.Method("CardPageControlChange", &TWizCardForm::CardPageControlChange);
  c.Method("CardPageControlChanging", &TWizCardForm::CardPageControlChanging);
  c.Method("EventsSplitterDblClick", &TWizCardForm::EventsSplitterDblClick);
}

// Adds the links tab's components and its own FormShow to what the base card form lists.
ORV_DESCRIBE(TWizLCardForm) {
  c.Field("LinksTabSheet", &TWizLCardForm::LinksTabSheet);
  c.Field("LinksPanel", &TWizLCardForm::LinksPanel);
  c.Field("LinksGroupBox", &TWizLCardForm::LinksGroupBox);
  c.Field("LinksDBGrid", &TWizLCardForm::LinksDBGrid);
  c.Method("FormShow", &TWizLCardForm::FormShow);
}

// Adds the deadline tab's components, the calculation's data source and its FormShow;
// WizNextMIClick is not listed here.
ORV_DESCRIBE(TWizMCardForm) {
  c.Field("StateDatesTabSheet", &TWizMCardForm::StateDatesTabSheet);
  c.Field("StateDatesPanel", &TWizMCardForm::StateDatesPanel);
  c.Field("StateDatesDBGrid", &TWizMCardForm::StateDatesDBGrid);
  c.Field("SPCalcReglDS", &TWizMCardForm::SPCalcReglDS);
  c.Method("FormShow", &TWizMCardForm::FormShow);
}

namespace {

// The folded operations panel keeps its tab strip.
constexpr int kTabStripHeight = 28;

using orvcardfields::Field;
using orvcardfields::FieldText;
using orvcardfields::Int;
using orvcardfields::Value;

// A null set, an inactive set or one in browse state all count as not editing.
bool Editing(TDataSet* ds) {
  return ds != nullptr && (ds->State() == dsEdit || ds->State() == dsInsert);
}
// The text "T" of a flag field.
bool Flag(TDataSet* ds, const char* name) { return FieldText(ds, name) == QLatin1String("T"); }

// Only dgEditing is added or removed; the grid's other options are kept. A null grid is ignored.
void SetReadOnly(TOrvCustomDBGrid* grid, bool readOnly) {
  if (grid == nullptr) return;
  const TOrvDBGridOptions options = grid->Options();
  grid->SetOptions(readOnly ? options - TOrvDBGridOptions{dgEditing}
                            : options + TOrvDBGridOptions{dgEditing});
}

// Lets std::unique_ptr release a data set through its Free; a null pointer is skipped.
struct TFreeDataSet {
  void operator()(TDataSet* ds) const {
    if (ds != nullptr) ds->Free();
  }
};
using TOwnedDataSet = std::unique_ptr<TDataSet, TFreeDataSet>;

// A call of a server procedure on the installation's connection with its parameters bound by
// name: values never become part of the statement text.
TOwnedDataSet ProcCall(const QString& exec, const std::vector<std::pair<QString, Variant>>& params,
                       bool select) {
  // With select set, the text becomes the row-returning call form for the installation's DBKind so
  // it can be opened; otherwise it is executed as given.
  TOwnedDataSet q(orvdbutils::CreateOrvQuery(
      nullptr, select ? orvdbutils::ToSelectCall(exec, orvcls::DBKind) : exec));
  // Each parameter is bound as ftInteger, whatever the Variant holds.
  for (const auto& [name, value] : params)
    orvdbutils::SetParamValueByName(q.get(), name, value, ftInteger);
  return q;
}

// Runs the procedure as a transaction of its own.
void ExecProc(const QString& exec, const std::vector<std::pair<QString, Variant>>& params) {
  // together is declared after q, so it is destroyed first: the transaction scope ends before the
  // query is freed.
  TOwnedDataSet q = ProcCall(exec, params, false);
  auto together = orvdbintf::AutoSaveTransaction(q.get());
  orvdbutils::ExecTranSQL(q.get());
}

// Only a TOrvZeosSPList exposes its transaction control; any other set, or null, gives nullptr.
ITransactionControl* TransactionsOf(TDataSet* ds) {
  auto* list = dynamic_cast<TOrvZeosSPList*>(ds);
  return list != nullptr ? list->Transactions() : nullptr;
}

// A pending edit is cancelled, not posted, so the refresh shows only what the server holds.
void Reload(TDataSet* ds) {
  if (ds == nullptr || !ds->Active()) return;
  if (Editing(ds)) ds->Cancel();
  orvdbutils::RefreshDataSet(ds);
}

// The text up to its first blank.
QString FirstWord(const QString& text) { return text.section(QLatin1Char(' '), 0, 0); }

// The question that goes with a move, with the next state's name on its own line.
QString MoveQuestion(bool toAdmin, const QString& stateName) {
  // toAdmin picks the hand-over question; otherwise the user is asked to save and move.
  const char* q = toAdmin
                      ? "Передать администратору документооборота для перевода в следующее состояние?"
                      : "Сохранить изменения и перейти в следующее состояние?";
  // For a state named "Approval" the result ends in "?\r(Approval)".
  return QString::fromUtf8(q) + QLatin1Char('\r') + QStringLiteral("(%1)").arg(stateName);
}

// What a move did, in a sentence: the document by its number, and where it went.
QString MovedText(TDataSet* doc, bool handOver, const QString& stateName) {
  QString num = FieldText(doc, "NUM");
  // The number falls back to ROOTID; when both are empty the sentence names the document without a
  // number.
  if (num.isEmpty()) num = FieldText(doc, "ROOTID");
  const QString what =
      num.isEmpty() ? QStringLiteral("Документ") : QStringLiteral("Документ %1").arg(num);
  // handOver picks the sentence saying the document went to the workflow administrator rather than
  // into the state itself.
  return handOver ? QStringLiteral(
                        "%1 передан администратору документооборота для перевода в "
                        "состояние \"%2\".")
                        .arg(what, stateName)
                  : QStringLiteral("%1 переведён в состояние \"%2\".").arg(what, stateName);
}

}  // namespace

// ---- links to the page's lists ----------------------------------------------------------

TOrvDataSource* TWizCardForm::TLink::Source() const {
  // The handle is looked up on every call instead of keeping a pointer; the cast gives nullptr
  // when the object found is not a TOrvDataSource.
  return dynamic_cast<TOrvDataSource*>(TObject::FromHandle(source));
}

TDataSet* TWizCardForm::TLink::DataSet() const {
  TOrvDataSource* s = Source();
  return s != nullptr ? s->DataSet() : nullptr;
}

// The data source a list takes its parameters from.
TWizCardForm::TLink TWizCardForm::MasterOf(TDataSet* ds) {
  TLink link;
  TDataSource* master = ds != nullptr ? ds->GetDataSource() : nullptr;
  // GetDataSource is tried first and MasterSource only when it gives none; a master that is not a
  // TOrvDataSource leaves the link empty (source 0).
  if (master == nullptr && ds != nullptr) master = ds->MasterSource();
  if (auto* s = dynamic_cast<TOrvDataSource*>(master)) link.source = s->ObjectHandle();
  return link;
}

// A null grid, or one whose source is not a TOrvDataSource, gives an empty link.
TWizCardForm::TLink TWizCardForm::LinkOf(TFDBGrid* grid) {
  TLink link;
  if (grid != nullptr)
    if (auto* s = dynamic_cast<TOrvDataSource*>(grid->GetDataSource())) link.source = s->ObjectHandle();
  return link;
}

void TWizCardForm::SetUser(const TLink& link, bool add) {
  // add registers this form as a user of the data source and false removes it; an empty or stale
  // link does nothing.
  if (TOrvDataSource* s = link.Source()) s->SetUser(this, add);
}

// ---- creation and show ------------------------------------------------------------------

void TWizCardForm::AfterConstruction() {
  // The base wizard builds first, so the grids declared on the form are already there.
  TWizForm::AfterConstruction();
  // Only the resolution type and the sender's name are the user's to pick.
  const QString readOnly = QStringLiteral("*;EVENT_NAME;SENDER_NAME");
  for (TFDBGrid* grid : {EventsDBGrid, NextEventsDBGrid})
    if (grid != nullptr) grid->SetReadOnlyFields(readOnly);
  if (EventsDBGrid != nullptr) {
    EventsDBGrid->SetHiddenFields(QStringLiteral("SENDER_NAME"));
    EventsDBGrid->SetTabOnReturn(true);
  }
  // No page is active after construction, so RegisterTabUsers does nothing until a tab is chosen.
  if (CardPageControl != nullptr) CardPageControl->SetActivePage(nullptr);
}

void TWizCardForm::CacheLinks() {
  // Every link is reset first, so a lookup that fails leaves an empty link rather than one from an
  // earlier show.
  states_ = TLink();
  events_ = LinkOf(EventsDBGrid);
  next_ = LinkOf(NextEventsDBGrid);
  child_ = LinkOf(ChildDBGrid);
  document_ = TLink();
  // The states are the master of the resolutions the page shows, the document theirs.
  states_ = MasterOf(events_.DataSet());
  document_ = MasterOf(states_.DataSet());
  // Each extra tab's link is written through its pointer into the subclass's field (links_,
  // dates_).
  for (const TGridTab& t : GridTabs()) *t.Link = LinkOf(t.Grid);
}

void TWizCardForm::FormShow(TObject* sender) {
  // The base show can end with the form gone, so its handle is kept and tested before any member
  // is used.
  const qint64 self = ObjectHandle();
  TWizForm::FormShow(sender);
  if (!TObject::IsLiveHandle(self)) return;
  // Clears a busy_ left set, so the scroll and post handlers act again.
  busy_ = false;
  FitEventsGrid();
  if (EventsPanel != nullptr) EventsPanel->SetAlign(alClient);
  if (BasedPanel != nullptr) BasedPanel->SetAlign(alClient);
  if (EventsSplitter != nullptr) {
    EventsSplitter->OnDblClick.Bind<&TWizCardForm::EventsSplitterDblClick>(this);
    // savedHeight_ is 0 only before the first fold, so the first show starts with the panel
    // folded.
    if (savedHeight_ == 0) Collapse();
  }
  CacheLinks();
  TDataSet* states = states_.DataSet();
  // While the states list is closed, the resolution and recipient lists are closed as well rather
  // than left open under a closed master.
  if (states != nullptr && !states->Active()) {
    if (TDataSet* events = events_.DataSet()) events->Close();
    if (TDataSet* next = next_.DataSet()) next->Close();
  }
  SetUser(states_, true);
  // Registering as a user can open the states list, so its data set is read again.
  states = states_.DataSet();
  if (states != nullptr && states->Active()) {
    const Variant base = Value(states, "BASEID");
    // Moves the states list to the row whose ID equals the current row's BASEID.
    if (!base.IsEmpty()) states->Locate(QStringLiteral("ID"), base, {});
  }
  // Only the text "T" in SELRECEIV makes the recipients grid editable; any other value, a missing
  // field or no states list leaves it read-only.
  recipientsAllowed_ = Flag(states, "SELRECEIV");
  SetReadOnly(NextEventsDBGrid, !recipientsAllowed_);
  if (TDataSet* events = events_.DataSet()) {
    // From here on, each post of a resolution runs ResolutionCheck.
    events->AfterScroll.Bind<&TWizCardForm::EventsAfterScroll>(this);
    events->AfterPost.Bind<&TWizCardForm::ResolutionCheck>(this);
    events->BeforeScroll.Bind<&TWizCardForm::EventsBeforeScroll>(this);
  }
  // The active tab's lists are registered only when the splitter is enabled, that is when the
  // panel is unfolded.
  if (EventsSplitter != nullptr && EventsSplitter->Enabled())
    RegisterTabUsers(CardPageControl != nullptr ? CardPageControl->ActivePage() : nullptr);
  SetUser(events_, true);
  SetUser(next_, true);
  // ConfirmReading can show dialogs, during which the form may be destroyed; hence the second
  // handle test.
  ConfirmReading();
  if (!TObject::IsLiveHandle(self)) return;
  FitEventsGrid();
  // On the administrator's form the resolutions are read-only, and the move is made through the
  // button whose panel shows the current resolution's next state name.
  if (DocAdminForm) {
    SetReadOnly(EventsDBGrid, true);
    if (NextStateBtn != nullptr) NextStateBtn->SetVisible(true);
    if (NextStatePanel != nullptr) NextStatePanel->SetCaption(FieldText(events_.DataSet(), "NEXTSTATENAME"));
  }
}

// A group box 500 pixels wide gives the grid 500 * 3 / 5 = 300.
void TWizCardForm::FitEventsGrid() {
  if (EventsDBGrid != nullptr && EventsGroupBox != nullptr)
    EventsDBGrid->SetWidth(EventsGroupBox->Width() * 3 / 5);
}

// The user confirms having read the document when the installation asks for it
// (ORV.INI [Confirm] OpenCardEvent other than "0").
void TWizCardForm::ConfirmReading() {
  // With no parameters object the setting is taken as "0" and nothing is asked.
  IrParams* params = orvcls::RootEnv().Params;
  const QString on = params != nullptr ? params->ReadString(QStringLiteral("Confirm"),
                                                            QStringLiteral("OpenCardEvent"),
                                                            QStringLiteral("0"))
                                       : QStringLiteral("0");
  if (on == QLatin1String("0")) return;
  const Variant baseId = Value(states_.DataSet(), "BASEID");
  if (baseId.IsEmpty()) return;  // no document, nothing to confirm
  try {
    bool read = true;
    {
      // The inner block frees the test query before any question is asked.
      TOwnedDataSet test =
          ProcCall(QStringLiteral("EXEC FP_TESTVIEWDOC :BASEID"), {{QStringLiteral("BASEID"), baseId}}, true);
      test->Open();
      // No rows counts as read; otherwise only a VIEWFLAG that exists, is not null and is true
      // does. A missing field or a null flag counts as unread.
      read = test->IsEmpty() || (Field(test.get(), "VIEWFLAG") != nullptr &&
                                 !Field(test.get(), "VIEWFLAG")->IsNull() &&
                                 Field(test.get(), "VIEWFLAG")->AsBoolean());
    }
    // The flag is written only when the user answers yes.
    if (read || orvmsg::AskYesNo(QString::fromUtf8("Известить об ознакомлении с документом?")) != mrYes)
      return;
    ExecProc(QStringLiteral("EXEC FP_SETVIEWFLAG :BASEID"), {{QStringLiteral("BASEID"), baseId}});
    // The resolution list is read again after the flag is written.
    Reload(events_.DataSet());
  } catch (const std::exception& e) {
    // A failed test or write is shown to the user and not raised further; the card stays open.
    orvmsg::ShowException(QString::fromUtf8("Ознакомление с документом не отмечено:"), &e);
  }
}

void TWizCardForm::FormClose(TObject* sender, TCloseAction& action) {
  TWizForm::FormClose(sender, action);
  // caNone means the close was called off, so the lists stay registered.
  if (action == caNone) return;
  UnregisterUsers();
}

void TWizCardForm::UnregisterUsers() {
  // Every cached link is released, including those never registered; SetUser on an empty link does
  // nothing.
  for (const TLink* link : {&next_, &events_, &states_, &child_}) SetUser(*link, false);
  for (const TGridTab& t : GridTabs()) SetUser(*t.Link, false);
}

// ---- the operations panel ---------------------------------------------------------------

bool TWizCardForm::AllGridsPanelShown() const {
  return AllGridsPanel != nullptr && AllGridsPanel->Visible();
}

void TWizCardForm::PlaceBelowSplitter() {
  if (EventsSplitter == nullptr || OperPanel == nullptr) return;
  // With the splitter at top 400 and height 5, the panel goes to 405, and the bottom panel goes
  // right below the panel's new height.
  OperPanel->SetTop(EventsSplitter->Top() + EventsSplitter->Height());
  if (ButtomPanel != nullptr) ButtomPanel->SetTop(OperPanel->Top() + OperPanel->Height());
  DeliverPendingMessages();
}

void TWizCardForm::Collapse() {
  // A disabled splitter marks a panel already folded. Returning then keeps savedHeight_ from being
  // overwritten with the strip height.
  if (EventsSplitter == nullptr || !EventsSplitter->Enabled() || OperPanel == nullptr) return;
  EventsSplitter->SetEnabled(false);
  if (AllGridsPanel != nullptr) AllGridsPanel->SetVisible(false);
  savedHeight_ = OperPanel->Height();
  OperPanel->SetHeight(kTabStripHeight);
  PlaceBelowSplitter();
}

void TWizCardForm::Expand() {
  if (OperPanel == nullptr) return;
  // With no height saved, the panel keeps the height it has.
  if (savedHeight_ > 0) OperPanel->SetHeight(savedHeight_);
  if (EventsSplitter != nullptr) EventsSplitter->SetEnabled(true);
  if (AllGridsPanel != nullptr) AllGridsPanel->SetVisible(true);
  PlaceBelowSplitter();
}

TPanel* TWizCardForm::TabPanel(TTabSheet* tab) {
  if (tab == nullptr) return nullptr;
  // A tab that is neither built in nor in GridTabs has no panel, so every panel is hidden for it.
  if (tab == EventsTabSheet) return EventsPanel;
  if (tab == BasedTabSheet) return BasedPanel;
  for (const TGridTab& t : GridTabs())
    if (tab == t.Tab) return t.Panel;
  return nullptr;
}

void TWizCardForm::RegisterTabUsers(TTabSheet* tab) {
  if (tab == nullptr) return;
  if (tab == EventsTabSheet) {
    // On the resolutions tab only a list that is missing or not yet active is registered again.
    for (const TLink* link : {&events_, &next_}) {
      TDataSet* ds = link->DataSet();
      if (ds == nullptr || !ds->Active()) SetUser(*link, true);
    }
  } else if (tab == BasedTabSheet) {
    SetUser(child_, true);
  } else {
    for (const TGridTab& t : GridTabs())
      if (tab == t.Tab) SetUser(*t.Link, true);
  }
}

void TWizCardForm::CardPageControlMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  // Acts only when the press began on the tab strip; each release toggles the panel.
  if (!tabMouseDown_) return;
  tabMouseDown_ = false;
  if (AllGridsPanelShown()) {
    Collapse();
  } else {
    Expand();
    // Unfolding registers the lists of the tab now shown, since folded tabs register none.
    RegisterTabUsers(CardPageControl != nullptr ? CardPageControl->ActivePage() : nullptr);
  }
}

void TWizCardForm::CardPageControlChange(TObject*) {
  TTabSheet* active = CardPageControl != nullptr ? CardPageControl->ActivePage() : nullptr;
  TPanel* shown = TabPanel(active);
  if (AllGridsPanel != nullptr)
    for (int i = 0; i < AllGridsPanel->ControlCount(); ++i)
      if (auto* panel = dynamic_cast<TPanel*>(AllGridsPanel->Controls(i)))
        panel->SetVisible(panel == shown);
  RegisterTabUsers(active);
  if (!AllGridsPanelShown()) Expand();
  // Clearing the flag means the release that completes this click does not fold the panel just
  // opened. Only a click on the tab already active reaches the toggle in CardPageControlMouseUp.
  tabMouseDown_ = false;
}

// ---- resolutions and the move into the next state ---------------------------------------

bool TWizCardForm::ListsOpen() const {
  // All four lists must exist and be open; otherwise the handlers below do nothing.
  for (const TLink* link : {&events_, &next_, &states_, &document_}) {
    TDataSet* ds = link->DataSet();
    if (ds == nullptr || !ds->Active()) return false;
  }
  return true;
}

void TWizCardForm::EventsAfterScroll(TDataSet*) {
  if (busy_ || !ListsOpen() || !Visible()) return;
  // busy_ blocks re-entry from scrolls caused inside; ScopeExit clears it even when an exception
  // leaves.
  busy_ = true;
  ScopeExit done([this] { busy_ = false; });
  FitEventsGrid();
}

void TWizCardForm::ResolutionCheck(TDataSet*) {
  if (!ListsOpen() || busy_) return;
  TDataSet* next = next_.DataSet();
  // A recipient still being edited is posted first, so it is saved before any move.
  if (Editing(next)) next->Post();
  TDataSet* events = events_.DataSet();
  // A resolution type with no next state (0) moves nothing.
  if (Int(events, "NEXTSTATE") == 0) return;
  const QString question =
      MoveQuestion(Flag(states_.DataSet(), "GOTOADMIN"), FieldText(events, "NEXTSTATENAME"));
  if (orvmsg::AskYesNo(question) == mrYes) {
    Transition();
    return;
  }
  // Declined: the resolution goes back to the type it had.
  busy_ = true;
  ScopeExit done([this] { busy_ = false; });
  events->Edit();
  // ETYPEID goes back to EVTID and ADATE is emptied.
  events->FieldByName(QStringLiteral("ETYPEID"))->SetValue(events->FieldByName(QStringLiteral("EVTID"))->Value());
  events->FieldByName(QStringLiteral("ADATE"))->Clear();
  events->Post();
}

void TWizCardForm::NextStateBtnClick(TObject*) {
  const QString caption = NextStatePanel != nullptr ? NextStatePanel->Caption() : QString();
  // The button always asks the plain move question, naming the state shown on its panel.
  if (orvmsg::AskYesNo(MoveQuestion(false, caption)) == mrYes) Transition();
}

bool TWizCardForm::Transition() {
  if (!ListsOpen()) return false;
  TDataSet* events = events_.DataSet();
  // Only a non-administrator form hands over; the administrator's form moves the document itself.
  const bool handOver = Flag(states_.DataSet(), "GOTOADMIN") && !DocAdminForm;
  const qint64 newState = Int(events, "NEXTSTATE");
  // A hand-over proceeds even when the resolution names no next state.
  if (!handOver && newState == 0) return false;
  const qint64 self = ObjectHandle();
  // The message is built before the move, while the document and resolution rows still show the
  // old state.
  const QString done = MovedText(document_.DataSet(), handOver, FieldText(events, "NEXTSTATENAME"));
  ITransactionControl* transactions = TransactionsOf(states_.DataSet());
  try {
    // The move runs in a level of its own that the saves inside it cannot commit: any
    // refusal (a check at COMMIT among them) undoes the whole move and nothing else.
    TTrnAutoSave together = orvdb::OwnTransaction(transactions);
    // A hand-over writes nothing here; it only reads the document row again.
    if (handOver)
      orvdbutils::RefreshDataSet(document_.DataSet());
    else
      MoveDocument(newState);
  } catch (const std::exception& e) {
    // After the form is destroyed nothing of it may be touched, so the refusal is not shown.
    if (!TObject::IsLiveHandle(self)) return false;
    // The lists are read again before the message, so the card matches the server while the user
    // reads it.
    ReloadAfterRefusal();
    orvmsg::ShowException(QString::fromUtf8("Документ не переведён в следующее состояние:"), &e);
    return false;
  }
  // The move went through even if the form is gone, so true is returned.
  if (!TObject::IsLiveHandle(self)) return true;
  // The page is closed, then the root transaction is committed, then the user is told.
  ClosePage();
  if (IrTrnCtrl* trn = orvcls::RootEnv().TrnCtrl) trn->Commit();
  // The page closes at once: the user is told where the document went.
  ShowMessage(done);
  return true;
}

void TWizCardForm::MoveDocument(qint64 newState) {
  TDataSet* states = states_.DataSet();
  TDataSet* doc = document_.DataSet();
  states->DisableControls();
  states->EnableControls();
  // The current state row's ID is kept, so the list can return to it after the append.
  const Variant oldId = states->FieldByName(QStringLiteral("ID"))->Value();
  // The letters are made before anything is written: a template that cannot be read stops
  // the move while the document is still where it was.
  const std::vector<orvcardletters::TNoticeLetter> letters =
      Flag(states, "NOTIFYMAIL")
          ? orvcardletters::MakeNoticeLetters(doc, states_.Source(), newState)
          : std::vector<orvcardletters::TNoticeLetter>();
  // Appending a state row with the new TYPEID is what moves the document.
  states->Append();
  states->FieldByName(QStringLiteral("TYPEID"))->SetAsLargeInt(newState);
  // The new row belongs to the document shown.
  if (TField* base = states->FindField(QStringLiteral("BASEID")); base != nullptr && base->IsNull())
    base->SetValue(doc->FieldByName(QStringLiteral("ID"))->Value());
  states->Post();
  states->First();
  // First, then Locate, returns the list to the row that was current before the append.
  states->Locate(QStringLiteral("ID"), oldId, {});
  // The letters are queued only after the new state row has posted.
  orvcardletters::QueueLetters(letters);
  doc->DisableControls();
  doc->EnableControls();
  // Written even when the row read earlier shows none: the resolution just posted set it on
  // the server.
  if (TField* next = doc->FindField(QStringLiteral("NEXTSTATE"))) {
    // The document is put into edit only if it is not in edit already.
    if (!Editing(doc)) doc->Edit();
    next->Clear();
  }
  // A document already in edit is posted even when it has no NEXTSTATE field.
  if (Editing(doc)) doc->Post();
}

void TWizCardForm::ReloadAfterRefusal() {
  // The document stays where it is (the card follows its row); its lists are read again.
  if (TDataSet* doc = document_.DataSet(); Editing(doc)) doc->Cancel();
  for (const TLink* link : {&states_, &events_, &next_}) {
    // Each list is reloaded in its own try, so one that fails does not keep the others from being
    // read.
    try {
      Reload(link->DataSet());
    } catch (const std::exception&) {
      // The refusal is what the user must see; the list shows its rows again on the next read.
    }
  }
}

void TWizCardForm::ClosePage() {
  SetModalResult(mrOk);
  // When the form is not visible, its lists are released here at once.
  if (!Visible()) UnregisterUsers();
}

// ---- recipients -------------------------------------------------------------------------

void TWizCardForm::NextEventsDBGridDblClick(TObject*) {
  TDataSet* next = next_.DataSet();
  TDataSet* events = events_.DataSet();
  // Acts only on a recipient row not yet saved (ID 0).
  if (next == nullptr || events == nullptr || !next->Active() || next->IsEmpty() ||
      Int(next, "ID") != 0)
    return;
  // "Head of finance" gives "Head"; the job's first word is what the event types are matched on.
  const QString job = FirstWord(FieldText(next, "JOBNAME"));
  TField* eventName = events->FindField(QStringLiteral("EVENT_NAME"));
  TPropDesc* desc = eventName != nullptr ? orvdblists::FieldPropDesc(eventName) : nullptr;
  TLinkDesc* link = desc != nullptr ? desc->Link() : nullptr;
  // Without a job, or without a list link on EVENT_NAME, there is nothing to look the types up in.
  if (job.isEmpty() || link == nullptr || link->ListID().isEmpty()) return;
  TOwnedDataSet types(orvdbutils::CreateListDataSet(events, QStringLiteral("EventTypes"),
                                                    link->ListID(), QString(), QString(), nullptr));
  if (!types) return;
  try {
    busy_ = true;
    ScopeExit done([this] { busy_ = false; });
    // For every resolution, the types list is opened with that row's parameters. The first type
    // whose name begins with the same word as the job is stored as its ETYPEID.
    for (events->First(); !events->Eof(); events->Next()) {
      const std::pair<const char*, const char*> params[] = {{"CEVTID", "ETYPEID"},
                                                            {"DOCTYPEID", "DOCTYPEID"},
                                                            {"STATETYPEID", "STATETYPEID"},
                                                            {"SENDER", "SENDER"}};
      for (const auto& [param, field] : params)
        orvdbutils::SetParamValueByName(types.get(), QString::fromLatin1(param), Value(events, field),
                                        ftInteger);
      if (types->Active()) types->Close();
      types->Open();
      for (types->First(); !types->Eof(); types->Next()) {
        if (FirstWord(FieldText(types.get(), "EVENTNAME")) != job) continue;
        events->Edit();
        events->FieldByName(QStringLiteral("ETYPEID"))->SetValue(Value(types.get(), "EVTID"));
        events->Post();
        break;
      }
    }
  } catch (...) {
    // A refused resolution is not left half-edited: the list would stop following the
    // document chosen above it.
    if (Editing(events)) events->Cancel();
    // Any error, not only std::exception, is raised again after the cancel.
    throw;
  }
  // busy_ kept AfterPost from checking during the loop. The list now stands on its last row, and
  // that row is checked once here.
  ResolutionCheck(events);
}

void TWizCardForm::AddSendersMIClick(TObject*) {
  TDataSet* next = next_.DataSet();
  const Variant baseId = Value(states_.DataSet(), "BASEID");
  const Variant stateType = Value(next, "STATETYPEID");
  const Variant docType = Value(next, "DOCTYPEID");
  // A missing value would make a call about no document at all.
  if (baseId.IsEmpty() || stateType.IsEmpty() || docType.IsEmpty()) return;
  try {
    ExecProc(QStringLiteral("EXEC FP_CARDEVENTS_CREATE :BASEID, :STATETYPEID, :DOCTYPEID"),
             {{QStringLiteral("BASEID"), baseId},
              {QStringLiteral("STATETYPEID"), stateType},
              {QStringLiteral("DOCTYPEID"), docType}});
  } catch (const std::exception& e) {
    orvmsg::ShowException(QString::fromUtf8("Получатели по умолчанию не добавлены:"), &e);
    return;
  }
  // The recipient list is read again only after the procedure succeeded.
  Reload(next);
}

void TWizCardForm::PopupMenuPopup(TObject*) {
  TDataSet* next = next_.DataSet();
  const bool onNext = NextEventsDBGrid != nullptr && FocusedControl() == NextEventsDBGrid &&
                      next != nullptr && next->Active() && !next->IsEmpty();
  // -1 stands for "not on the recipients grid", so neither test below passes for it.
  const qint64 id = onNext ? Int(next, "ID") : -1;
  if (auto* copy = dynamic_cast<TCustomAction*>(FindComponent(QStringLiteral("CopyRecAction"))))
    copy->SetEnabled(onNext && id != 0);
  if (AddSendersMI != nullptr) AddSendersMI->SetVisible(onNext && id == 0 && !next->Eof());
}

void TWizCardForm::WizCopyRecMIClick(TObject* sender) {
  TDataSet* next = next_.DataSet();
  // The same conditions as the copy action's enabling are checked again, since the handler can
  // also be reached without the menu.
  if (NextEventsDBGrid == nullptr || FocusedControl() != NextEventsDBGrid || next == nullptr ||
      !next->Active() || next->IsEmpty() || Int(next, "ID") == 0)
    return;
  TWizForm::WizCopyRecMIClick(sender);
}

// ---- the links tab ----------------------------------------------------------------------

void TWizLCardForm::AfterConstruction() {
  TWizCardForm::AfterConstruction();
  if (LinksDBGrid != nullptr) LinksDBGrid->SetReadOnlyFields(QStringLiteral("INCDATE;INDOCNAME"));
}

void TWizLCardForm::FormShow(TObject* sender) {
  if (LinksPanel != nullptr) LinksPanel->SetAlign(alClient);
  // The grid's link is taken before the base show; CacheLinks resolves it again through GridTabs.
  links_ = LinkOf(LinksDBGrid);
  TWizCardForm::FormShow(sender);
}

std::vector<TWizCardForm::TGridTab> TWizLCardForm::GridTabs() {
  std::vector<TGridTab> tabs = TWizCardForm::GridTabs();
  // The links tab is added after the base tabs; the deadlines variant appends its own after this
  // one.
  tabs.push_back({LinksTabSheet, LinksPanel, LinksDBGrid, &links_});
  return tabs;
}

// ---- the deadlines tab ------------------------------------------------------------------

void TWizMCardForm::AfterConstruction() {
  TWizLCardForm::AfterConstruction();
  if (StateDatesDBGrid != nullptr) StateDatesDBGrid->SetReadOnlyFields(QStringLiteral("STATENAME"));
}

void TWizMCardForm::FormShow(TObject* sender) {
  if (StateDatesPanel != nullptr) StateDatesPanel->SetAlign(alClient);
  dates_ = LinkOf(StateDatesDBGrid);
  TWizLCardForm::FormShow(sender);
  // The handler runs once after show; it returns at once unless every list is open and the form is
  // visible.
  EventsAfterScroll(events_.DataSet());
}

std::vector<TWizCardForm::TGridTab> TWizMCardForm::GridTabs() {
  std::vector<TGridTab> tabs = TWizLCardForm::GridTabs();
  tabs.push_back({StateDatesTabSheet, StateDatesPanel, StateDatesDBGrid, &dates_});
  return tabs;
}

void TWizMCardForm::WizNextMIClick(TObject* sender) {
  // The base Next may destroy the form, so its handle is tested before any member is used.
  const qint64 self = ObjectHandle();
  TWizLCardForm::WizNextMIClick(sender);
  if (!TObject::IsLiveHandle(self)) return;
  TDataSet* dates = dates_.DataSet();
  TDataSet* calc = SPCalcReglDS != nullptr ? SPCalcReglDS->DataSet() : nullptr;
  // No calculation is run without the deadline list, the calculation's data source or a BASEID
  // field.
  if (dates == nullptr || calc == nullptr || Field(dates, "BASEID") == nullptr) return;
  orvdbutils::SetParamValueByName(calc, QStringLiteral("BASEID"), Variant(Int(dates, "BASEID")),
                                  ftInteger);
  // The calculation is a call that answers rows: running it is reading it, as one transaction.
  auto together = orvdbintf::AutoSaveTransaction(calc);
  // Closing before opening makes the calculation run again, even when it is already open.
  if (calc->Active()) calc->Close();
  calc->Open();
}

namespace orvwizcard {

void RegisterCardWizards() {
  // The three classes are registered with both the platform registry and the orvcls registry.
  const std::initializer_list<TClass> classes = {
      TWizCardForm::StaticClass(), TWizLCardForm::StaticClass(), TWizMCardForm::StaticClass()};
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
}

}  // namespace orvwizcard
