/*
 * Runs script wizards as a chain of modal pages. TWiz keeps its start action, its client module
 * and the components an action bar made for it, mostly through handles. Running the action enters
 * DoBeforeIt, which shows each form modally and moves by its modal result: Yes goes to NextForm
 * and No to PriorForm. A page's Next, Back and Cancel handlers first run the page's script steps
 * and then set that result. The loop re-finds objects by handle after each step because a step may
 * free the wizard or the page. TWizTreeForm feeds its tree view from the tree module, tyButton
 * puts a hidden speed button on its page, and RegisterWizards registers the classes and the page's
 * after-show message.
 */
#include "wizard.h"

#include "controls/db_tree_view.h"
#include "controls/access_aware_controls.h"
#include "controls/data_grid.h"
#include "controls/collapsible_splitter.h"
#include "core/root_environment.h"
#include "core/messages.h"
#include "db/access_registry.h"
#include "db/access_controls.h"
#include "fields.h"
#include "group_box_frames.h"
#include "data_modules.h"
#include "object_data.h"
#include "tree_data.h"
#include "platform/classes/actions.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/buttons.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeviews.h"
#include "script/function_components.h"

// Caption, Hint, ImageIndex, ShortCut and ShowCaption all live on the start action. Once the
// action is gone they read as empty, -1 or false, and writes to them are dropped.
ORV_DESCRIBE(TWiz) {
  c.Prop("ClientModule", &TWiz::ClientModule, &TWiz::SetClientModule);
  c.Prop("OnGetWizEnabled", &TWiz::OnGetWizEnabled);
  c.Prop("OnlyForward", &TWiz::OnlyForward).Default(0);
  c.Prop("Caption", &TWiz::Caption, &TWiz::SetCaption);
  c.Prop("Hint", &TWiz::Hint, &TWiz::SetHint);
  c.Prop("ImageIndex", &TWiz::ImageIndex, &TWiz::SetImageIndex).Default(-1);
  c.Prop("ShortCut", &TWiz::ShortCut, &TWiz::SetShortCut);
  c.Prop("ShowCaption", &TWiz::ShowCaption, &TWiz::SetShowCaption).Default(0);
  // Read-only property; the const_cast is there because WizEnabled fires OnGetWizEnabled and is
  // not const.
  c.Prop("WizEnabled", [](const TWiz* w) { return const_cast<TWiz*>(w)->WizEnabled(); });
  c.Method("StartActionExecute", &TWiz::StartActionExecute);
}

ORV_DESCRIBE(TWizForm) {
  c.Field("CancelSpeedBtn", &TWizForm::CancelSpeedBtn);
  c.Field("OkSpeedBtn", &TWizForm::OkSpeedBtn);
  c.Field("BackBtn", &TWizForm::BackBtn);
  c.Field("SelectBtn", &TWizForm::SelectBtn);
  c.Field("WizBackAction", &TWizForm::WizBackAction);
  c.Field("WizNextAction", &TWizForm::WizNextAction);
  c.Field("WizCancelAction", &TWizForm::WizCancelAction);
  c.Prop("ExitOnDelete", &TWizForm::ExitOnDelete).Default(1);
  c.Prop("ExitOnEscape", &TWizForm::ExitOnEscape).Default(1);
  c.Prop("LinksRequired", &TWizForm::LinksRequired).Default(0);
  // NextForm, PriorForm and Parent are worked out again on every read; Parent is the wizard the
  // page is attached to, not the window parent.
  c.Prop("NextForm", [](const TWizForm* f) { return f->NextForm(); });
  c.Prop("PriorForm", [](const TWizForm* f) { return f->PriorForm(); });
  c.Prop("OnBackMIClick", &TWizForm::OnBackMIClick);
  c.Prop("OnCancelMIClick", &TWizForm::OnCancelMIClick);
  c.Prop("OnFormShow", &TWizForm::OnFormShow);
  c.Prop("OnNextMIClick", &TWizForm::OnNextMIClick);
  c.Prop("OnGetWizEnabled", &TWizForm::OnGetWizEnabled);
  c.Prop("OnlyForward", &TWizForm::OnlyForward).Default(0);
  c.Prop("Parent", [](const TWizForm* f) { return f->Wizard(); });
  c.Prop("SelectRootOnTrees", &TWizForm::SelectRootOnTrees);
  c.Prop("WizCaption", &TWizForm::WizCaption, &TWizForm::SetWizCaption);
  c.Prop("WizEnabled", [](const TWizForm* f) { return const_cast<TWizForm*>(f)->WizEnabled(); });
  c.Method("FormShow", &TWizForm::FormShow);
  c.Method("FormClose", &TWizForm::FormClose);
  c.Method("FormDestroy", &TWizForm::FormDestroy);
  c.Method("WizActionExecute", &TWizForm::WizActionExecute);
  c.Method("WizNextMIClick", &TWizForm::WizNextMIClick);
  c.Method("WizBackMIClick", &TWizForm::WizBackMIClick);
  c.Method("WizCancelMIClick", &TWizForm::WizCancelMIClick);
  c.Method("GridKeyDown", &TWizForm::GridKeyDown);
  c.Method("GridKeyPress", &TWizForm::GridKeyPress);
}

ORV_DESCRIBE(TWizTreeForm) {
  c.Field("DBTreeView", &TWizTreeForm::DBTreeView);
  c.Field("Splitter", &TWizTreeForm::Splitter);
  c.Method("DBTreeViewChange", &TWizTreeForm::DBTreeViewChange);
}

ORV_DESCRIBE(tyButton) {
  c.Prop("RequestText", &tyButton::RequestText);
  c.Prop("Caption", &tyButton::Caption, &tyButton::SetCaption);
  c.Prop("Hint", &tyButton::Hint, &tyButton::SetHint);
  // The button keeps no shortcut: this property reads as empty and ignores writes.
  c.Prop("ShortCut", [](const tyButton*) { return QString(); },
         [](tyButton*, const QString&) {});
  c.Method("ButtonClick", &tyButton::ButtonClick);
}

namespace {

// Whether the user's rights let a component be seen under that name (everything is allowed
// without a registry).
bool Allowed(TComponent* component, const QString& name) {
  IAccessObjects* access = orvaccessutils::AccessObjects();
  // Only the view right is checked.
  return access == nullptr || access->IsAllowed(component, name, orvaccess::opView);
}

bool IsWizPage(TObject* object) { return dynamic_cast<TWizForm*>(object) != nullptr; }

// A page the loop may stop at: a wizard page that is enabled and allowed.
bool PageQualifies(TComponent* form) {
  auto* page = dynamic_cast<TWizForm*>(form);
  return page != nullptr && page->WizEnabled() && Allowed(page, page->Caption());
}

// The stack holds the object alone. RunStep frees its own stack through unique_ptr; the other
// callers pass the stack on.
TYA* StackOf(TObject* object) { return new TYA(nullptr, TVarRecs{TVarRec(object)}); }

// Depth-first, in control order. A grid's own child controls are not searched, and with recursive
// false only direct children are looked at.
void CollectGrids(TWinControl* parent, bool recursive, std::vector<TOrvCustomDBGrid*>& out) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(c)) out.push_back(grid);
    else if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && recursive)
      CollectGrids(w, true, out);
  }
}

// Searches at any depth. A tree view with no nodes keeps its selection, and the search does not go
// into a tree view's children.
void SelectFirstRoots(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* tree = dynamic_cast<TDBTreeView*>(c)) {
      if (TTreeNode* first = tree->Items()->GetFirstNode()) tree->SetSelected(first);
    } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
      SelectFirstRoots(w);
    }
  }
}

}  // namespace

// ---- TWiz -------------------------------------------------------------------------------

TWiz::TWiz(TComponent* owner) : TOrvPack(owner) {
  // The action has no owner, so the destructor frees it until AttachFirstPage moves it into a
  // page. It is kept as a handle so that StartAction yields null once the action has been freed
  // elsewhere.
  auto* action = new TAction(nullptr);
  action->OnExecute.Bind<&TWiz::StartActionExecute>(this);
  action->FreeNotification(this);
  action_ = action->ObjectHandle();
}

TWiz::~TWiz() {
  // Components the action bar made for the action; any handle that no longer resolves is skipped.
  for (qint64 h : made_)
    if (TObject* o = TObject::FromHandle(h)) o->Free();
  // An action no page has taken yet is the wizard's own.
  if (auto* a = StartAction(); a != nullptr && a->Owner() == nullptr) a->Free();
}

TAction* TWiz::StartAction() const { return dynamic_cast<TAction*>(TObject::FromHandle(action_)); }

void TWiz::SetClientModule(TComponent* module) {
  // Moves the free notification to the new module, so that Notification can clear clientModule_
  // before it dangles.
  if (clientModule_ != nullptr) clientModule_->RemoveFreeNotification(this);
  clientModule_ = module;
  if (module != nullptr) module->FreeNotification(this);
}

void TWiz::Notification(TComponent* component, TOperation operation) {
  TOrvPack::Notification(component, operation);
  if (operation == opRemove && component == clientModule_) clientModule_ = nullptr;
}

QString TWiz::Caption() const {
  TAction* a = StartAction();
  return a != nullptr ? a->Caption() : QString();
}

void TWiz::SetCaption(const QString& caption) {
  TAction* a = StartAction();
  if (a == nullptr) return;
  a->SetCaption(caption);
  // The hint follows the caption only while no hint is set. Each page then sets its own caption
  // again, which rebuilds its title as "wizard caption - page caption".
  if (a->Hint().isEmpty()) a->SetHint(caption);
  for (TComponent* form : FormList())
    if (auto* page = dynamic_cast<TWizForm*>(form)) page->SetWizCaption(page->WizCaption());
}

QString TWiz::Hint() const {
  TAction* a = StartAction();
  return a != nullptr ? a->Hint() : QString();
}

void TWiz::SetHint(const QString& hint) {
  if (TAction* a = StartAction()) a->SetHint(hint);
}

int TWiz::ImageIndex() const {
  TAction* a = StartAction();
  return a != nullptr ? a->ImageIndex() : -1;
}

void TWiz::SetImageIndex(int index) {
  if (TAction* a = StartAction()) a->SetImageIndex(index);
}

QString TWiz::ShortCut() const {
  TAction* a = StartAction();
  return a != nullptr ? ShortCutToText(a->ShortCut()) : QString();
}

void TWiz::SetShortCut(const QString& text) {
  if (TAction* a = StartAction()) a->SetShortCut(TextToShortCut(text));
}

bool TWiz::ShowCaption() const {
  TAction* a = StartAction();
  // Tag 1 means shown; any other tag reads as false.
  return a != nullptr && a->Tag() == 1;
}

void TWiz::SetShowCaption(bool show) {
  if (TAction* a = StartAction()) a->SetTag(show ? 1 : 0);
}

bool TWiz::WizEnabled() {
  bool accept = true;
  OnGetWizEnabled(this, accept);
  return accept;
}

void TWiz::ClientView(bool request) {
  TComponent* module = clientModule_;
  TObjDM* dm = nullptr;
  // The search starts at the module itself and climbs through its owners to the first object data
  // module. Without one nothing happens. Each Next click calls this with true, and the loop calls
  // it once with false when it ends.
  for (TComponent* c = module; c != nullptr && dm == nullptr; c = c->Owner())
    dm = dynamic_cast<TObjDM*>(c);
  if (dm == nullptr) return;
  if (request)
    dm->RequestClientView();
  else
    dm->ReleaseClientView();
}

void TWiz::AttachFirstPage(TWizForm* page) {
  TAction* action = StartAction();
  if (action == nullptr) return;
  // The page becomes the action's owner and frees it; from then on ~TWiz skips it because the
  // action has an owner.
  if (TComponent* old = action->Owner()) old->RemoveComponent(action);
  page->InsertComponent(action);
  if (page->ActionList != nullptr) action->SetActionList(page->ActionList);
  // Image index 54, or a caption starting with "Печать ", files the action under print. No image
  // files it under "0\Сценарии", and any other image under "*\Сценарии".
  QString category = action->ImageIndex() == 54 || action->Caption().startsWith(QString::fromUtf8("Печать "))
                         ? QString::fromUtf8("0\\Печать")
                     : action->ImageIndex() == -1 ? QString::fromUtf8("0\\Сценарии")
                                                  : QString::fromUtf8("*\\Сценарии");
  // "Группа@Заголовок": the group joins the category, the title stays the caption.
  QString caption = action->Caption();
  // Each '@' moves the text before it into the category. Example: caption "Отчёты@Месяц@Итоги"
  // with category "0\Сценарии" gives category "0\Сценарии\Отчёты\Месяц" and caption "Итоги".
  for (int at = caption.indexOf(QLatin1Char('@')); at >= 0; at = caption.indexOf(QLatin1Char('@'))) {
    category += QLatin1Char('\\') + caption.left(at);
    caption = caption.mid(at + 1);
  }
  action->SetCaption(caption);
  action->SetCategory(category);
  // Only the nearest owner that is an action bar gets the action, and the components it makes are
  // remembered by handle for the destructor.
  for (TComponent* c = Owner(); c != nullptr; c = c->Owner())
    if (auto* bar = Supports<IXOrvActionBar>(c)) {
      std::vector<TComponent*> made;
      bar->AddAction(action, made);
      for (TComponent* m : made) made_.push_back(m->ObjectHandle());
      break;
    }
  // This runs after the group prefixes are stripped, so the action's access name is its bare
  // title. The page's action list must also be viewable under the scripts caption.
  action->SetEnabled(Allowed(page->ActionList, page->ScriptsCaption()) &&
                     Allowed(action, action->Caption()));
}

int TWiz::DoBeforeIt(TYA*) {
  const std::vector<TComponent*> forms = FormList();
  if (forms.empty()) return 0;
  // The start page is the first form. If that form is a wizard page that does not qualify, its
  // NextForm is used instead. A first form that is not a wizard page is used as it is.
  TComponent* start = forms.front();
  if (auto* page = dynamic_cast<TWizForm*>(start); page != nullptr && !PageQualifies(page))
    start = page->NextForm();
  if (start == nullptr) return 0;
  // A positive WizStart result is returned as the veto, and no page is shown.
  const int vetoed = RunEvent(QStringLiteral("WizStart"), StackOf(this));
  if (vetoed > 0) return vetoed;
  const qint64 self = ObjectHandle();
  qint64 current = start->ObjectHandle();
  // code starts at 0, so the first page shows. The loop goes on only while pages close with Yes or
  // No; Ok, Cancel or any other result ends it.
  for (int code = 0; code == 0 || code == mrYes || code == mrNo;) {
    auto* form = dynamic_cast<TCustomForm*>(TObject::FromHandle(current));
    // A missing form or an MDI child ends the loop without being shown.
    if (form == nullptr || form->FormStyle() == fsMDIChild) break;
    // ShowModal needs a hidden form, and a page coming back from Back or Next may still be
    // visible.
    form->Hide();
    code = form->ShowModal();
    // Returns at once, skipping ClientView(false) and WizFinal, since both belong to the freed
    // wizard.
    if (!TObject::IsLiveHandle(self)) return -1;  // a step freed the wizard
    if (!TObject::IsLiveHandle(current)) break;
    form->SetActiveControl(nullptr);
    TComponent* next = nullptr;
    if (code == mrYes || code == mrNo) {
      if (auto* page = dynamic_cast<TWizForm*>(form)) {
        next = code == mrYes ? page->NextForm() : page->PriorForm();
      } else {
        // A form that is not a wizard page moves by list position, with no qualify check. Example:
        // at index 2, Yes gives list[3]; at index 0, No gives index -1, which yields null.
        const std::vector<TComponent*> list = FormList();
        const int at = IndexOfForm(form) + (code == mrYes ? 1 : -1);
        next = at >= 0 && at < int(list.size()) ? list[size_t(at)] : nullptr;
      }
      // Past either end, or onto a page that no longer qualifies: the loop ends.
      if (next == nullptr) break;
      current = next->ObjectHandle();
    }
  }
  // After any ending other than a freed wizard, the client view is given back and WizFinal runs.
  // Then pages with SelectRootOnTrees select the first root of their trees.
  ClientView(false);
  RunEvent(QStringLiteral("WizFinal"), StackOf(this));
  for (TComponent* c : FormList())
    if (auto* page = dynamic_cast<TWizForm*>(c); page != nullptr && page->SelectRootOnTrees)
      SelectFirstRoots(page);
  return -1;
}

int TWiz::DoScanIt(TYA* args, int code) {
  const int count = ComponentCount();
  // The count is taken once and also checked against the live count, so a child that removes
  // components does not push the index past the end. Each child gets the code passed on by the
  // ones before it.
  for (int i = 0; i < count && i < ComponentCount(); ++i) {
    auto* child = dynamic_cast<TY*>(Components(i));
    if (child == nullptr || child->Name() == QLatin1String("WizStart") ||
        child->Name() == QLatin1String("WizFinal"))
      continue;
    code = RunIfResult(args, code, child);
  }
  // OnScanIt, when assigned, has the last word on the code.
  return OnScanIt.Assigned() ? OnScanIt(this, args, code) : code;
}

void TWiz::StartActionExecute(TObject* sender) {
  TCustomForm* active = Screen()->ActiveForm();
  const qint64 activeForm = active != nullptr ? active->ObjectHandle() : 0;
  qint64 activeControl = 0;
  // A wizard page that is the active form is neither disabled here nor enabled again afterwards.
  if (active != nullptr && !IsWizPage(active)) {
    if (TWinControl* c = active->ActiveControl()) activeControl = c->ObjectHandle();
    active->SetEnabled(false);
    DeliverPendingMessages();
  }
  // The action handle is copied before the run because the run may free the wizard, and action_
  // would then be out of reach.
  const qint64 action = action_;
  // The action is disabled during the run, so the wizard cannot be started again from inside
  // itself.
  if (TAction* a = StartAction()) a->SetEnabled(false);
  RunAndFree(StackOf(sender));
  if (auto* a = dynamic_cast<TAction*>(TObject::FromHandle(action))) a->SetEnabled(true);
  // The form and its focused control are found again through their handles, because the run may
  // have freed either one.
  auto* form = dynamic_cast<TCustomForm*>(TObject::FromHandle(activeForm));
  if (form != nullptr && !IsWizPage(form)) {
    form->SetEnabled(true);
    if (auto* c = dynamic_cast<TWinControl*>(TObject::FromHandle(activeControl))) {
      form->SetActiveControl(c);
      // Focus is set only on a visible form with a focusable control, or setting it would fail.
      if (form->Visible() && c->CanFocus()) c->SetFocus();
    }
  }
  DeliverPendingMessages();
}

// ---- TWizForm ---------------------------------------------------------------------------

TWizForm::TWizForm(TComponent* owner) : TUtilForm(owner) {}

void TWizForm::AfterConstruction() {
  TUtilForm::AfterConstruction();
  // Attached once the layout is read: the start action goes into the page's action list.
  if (auto* wiz = dynamic_cast<TWiz*>(Owner())) SetParentComponent(wiz);
}

TWizForm::~TWizForm() = default;

void TWizForm::Loaded() {
  TUtilForm::Loaded();
  screens::BindFields(this);
}

TWiz* TWizForm::Wizard() const { return dynamic_cast<TWiz*>(TObject::FromHandle(wiz_)); }

// A TWiz parent is not passed to the base. The page records the wizard's form holder by handle, so
// Wizard() yields null when the holder is not a TWiz. Only the holder's first form files the start
// action.
void TWizForm::SetParentComponent(TComponent* parent) {
  auto* wiz = dynamic_cast<TWiz*>(parent);
  if (wiz == nullptr) {
    TUtilForm::SetParentComponent(parent);
    return;
  }
  auto* holder = dynamic_cast<TWiz*>(wiz->GetFormHolder());
  wiz_ = holder != nullptr ? holder->ObjectHandle() : 0;
  if (holder != nullptr && holder->FirstForm() == this) holder->AttachFirstPage(this);
}

void TWizForm::BindGridKeys() {
  // A grid is not yet of its class when its constructor inserts it into the page, so the
  // grids take the page's keys when it shows.
  for (TOrvCustomDBGrid* grid : Grids(true)) {
    grid->OnKeyDown.Bind<&TWizForm::GridKeyDown>(this);
    grid->OnKeyPress.Bind<&TWizForm::GridKeyPress>(this);
  }
}

void TWizForm::SetWizCaption(const QString& caption) {
  wizCaption_ = caption;
  UpdateCaption();
}

// Example: wizard caption "Отчёт" and page caption "Шаг 1" give "Отчёт - Шаг 1". Without a wizard
// the page caption stands alone.
void TWizForm::UpdateCaption() {
  if (TWiz* wiz = Wizard()) {
    SetCaption(wiz->Caption() + QStringLiteral(" - ") + wizCaption_);
    wiz->SetImageIndex(wiz->ImageIndex());
  } else {
    SetCaption(wizCaption_);
  }
}

bool TWizForm::WizEnabled() {
  TWiz* wiz = Wizard();
  // A missing or disabled wizard disables every page before the page's own event is asked.
  if (wiz == nullptr || !wiz->WizEnabled()) return false;
  bool accept = true;
  OnGetWizEnabled(this, accept);
  return accept;
}

TCustomForm* TWizForm::NextForm() const {
  TWiz* wiz = Wizard();
  if (wiz == nullptr) return nullptr;
  const std::vector<TComponent*> list = wiz->FormList();
  // The search starts just past this page. If IndexOfForm gives -1, i starts at 0 and the i > 0
  // test stops the search, so a page that is not in the list has no next page.
  for (int i = wiz->IndexOfForm(this) + 1; i > 0 && i < int(list.size()); ++i)
    if (PageQualifies(list[size_t(i)])) return static_cast<TCustomForm*>(list[size_t(i)]);
  return nullptr;
}

TCustomForm* TWizForm::PriorForm() const {
  TWiz* wiz = Wizard();
  if (wiz == nullptr) return nullptr;
  const std::vector<TComponent*> list = wiz->FormList();
  // Pages that do not qualify are skipped. Example: with pages 0, 1 and 2, and page 1 disabled,
  // PriorForm of page 2 is page 0. A page not in the list gives i = -2 and no prior page.
  for (int i = wiz->IndexOfForm(this) - 1; i >= 0; --i)
    if (PageQualifies(list[size_t(i)])) return static_cast<TCustomForm*>(list[size_t(i)]);
  return nullptr;
}

int TWizForm::RunStep(const QString& name) {
  TY* y = nullptr;
  // The first function component with exactly this name is run. The -1 for none passes the
  // callers' "> 0" veto test, so the default step goes on.
  for (int i = 0; i < ComponentCount() && y == nullptr; ++i)
    if (auto* c = dynamic_cast<TY*>(Components(i)); c != nullptr && c->Name() == name) y = c;
  if (y == nullptr) return -1;
  std::unique_ptr<TYA> args(StackOf(this));
  const int code = y->Run(args.get());
  DeliverPendingMessages();
  return code;
}

std::vector<TOrvCustomDBGrid*> TWizForm::Grids(bool recursive) const {
  std::vector<TOrvCustomDBGrid*> grids;
  CollectGrids(const_cast<TWizForm*>(this), recursive, grids);
  return grids;
}

void TWizForm::FormShow(TObject* sender) {
  TUtilForm::FormShow(sender);
  BindGridKeys();
  // Back is enabled only if neither the page nor the wizard is OnlyForward and a qualifying prior
  // page exists.
  if (TWiz* wiz = Wizard(); wiz != nullptr && WizBackAction != nullptr)
    WizBackAction->SetEnabled(!OnlyForward && !wiz->OnlyForward && PriorForm() != nullptr);
  // The handle is taken first because OnFormShow or the FormShow step may free the page.
  const qint64 self = ObjectHandle();
  OnFormShow(this);
  RunStep(QStringLiteral("FormShow"));
  if (!TObject::IsLiveHandle(self)) return;
  // Posted rather than handled here, so grids leave their editors after the showing has finished;
  // access is applied last, over whatever the steps set.
  PostMessageTo(this, orvwiz::AM_AFTERSHOW);
  orvaccessutils::ApplyAccess(this);
}

void TWizForm::WizNextMIClick(TObject* sender) {
  TUtilForm::WizNextMIClick(sender);
  // Open grid editors are committed first, so the handler and the step see the edited values.
  for (TOrvCustomDBGrid* grid : Grids(true))
    if (grid->EditorMode()) grid->CommitEditor();
  OnNextMIClick(this);
  // A positive step result keeps the page open and requests no client view.
  if (RunStep(QStringLiteral("NextMIClick")) > 0) return;
  if (TWiz* wiz = Wizard()) wiz->ClientView(true);
  // With no later qualifying page the page closes with Ok, which ends the loop in DoBeforeIt;
  // otherwise Yes moves to NextForm.
  SetModalResult(NextForm() == nullptr ? mrOk : mrYes);
}

void TWizForm::WizBackMIClick(TObject* sender) {
  TUtilForm::WizBackMIClick(sender);
  OnBackMIClick(this);
  if (RunStep(QStringLiteral("BackMIClick")) > 0) return;
  // No makes the loop move to PriorForm.
  SetModalResult(mrNo);
}

bool TWizForm::CancelPage(bool ask) {
  if (ask && orvmsg::AskYesNo(QString::fromUtf8("Закрыть окно?")) != mrYes) return false;
  OnCancelMIClick(this);
  if (RunStep(QStringLiteral("CancelMIClick")) > 0) return false;
  // Only grids that are direct children are cancelled, last one first, and only those whose
  // dataset is active.
  std::vector<TOrvCustomDBGrid*> grids = Grids(false);
  for (auto it = grids.rbegin(); it != grids.rend(); ++it)
    if (TDataSet* ds = (*it)->DataSet(); ds != nullptr && ds->Active()) ds->Cancel();
  SetModalResult(mrCancel);
  return true;
}

void TWizForm::WizCancelMIClick(TObject* sender) {
  TUtilForm::WizCancelMIClick(sender);
  CancelPage(true);
}

void TWizForm::FormClose(TObject*, TCloseAction& action) {
  // Editors are committed unless the page is leaving with Cancel.
  if (ModalResult() != mrCancel)
    for (TOrvCustomDBGrid* grid : Grids(true))
      if (grid->EditorMode()) grid->CommitEditor();
  // The window's close button: the cancel command decides.
  if (ModalResult() == mrNone && action != caFree && !(CancelPage(true) && ModalResult() == mrCancel))
    action = caNone;
}

void TWizForm::GridKeyDown(TObject* sender, quint16& key, TShiftState shift) {
  auto* grid = dynamic_cast<TOrvDBRecGrid*>(sender);
  if (grid == nullptr) return;
  TDataSet* ds = grid->DataSet();
  // Escape cancels the page only while the grid's dataset browses or inserts; in other states,
  // such as editing, the key reaches the grid. Zeroing the key keeps the grid from also handling
  // it.
  if (key == VK_ESCAPE && ExitOnEscape && ds != nullptr &&
      (ds->State() == dsBrowse || ds->State() == dsInsert)) {
    key = 0;
    CancelPage(true);
  } else if (key == VK_DELETE && shift.Contains(ssCtrl) && ExitOnDelete) {
    key = 0;
    // The key is already consumed, so Ctrl+Delete on a grid that cannot delete does nothing.
    if (!grid->CanDelete()) return;
    // The page asks in place of the grid. The grid's own question comes back whatever the
    // answer, or a later plain Delete in it would remove a record without asking.
    const TOrvDBGridOptions options = grid->Options();
    grid->SetOptions(options - TOrvDBGridOptions{dgConfirmDelete});
    ScopeExit restore([grid, options] { grid->SetOptions(options); });
    // No leaves the page open. Yes sets Cancel before deleting, so the page closes after the
    // records go.
    if (orvmsg::AskYesNo(QString::fromUtf8("Удалить и выйти?")) == mrNo) return;
    SetModalResult(mrCancel);
    grid->DeleteRecords();
  }
}

void TWizForm::RegisterMessages() {
  // Called from RegisterWizards. Each grid hides its editor, and a grid whose dataset is inserting
  // is repainted.
  RegisterMessageHandler(TWizForm::StaticClass(), orvwiz::AM_AFTERSHOW, [](TObject* self, TMessage&) {
    for (TOrvCustomDBGrid* grid : static_cast<TWizForm*>(self)->Grids(true)) {
      grid->HideEditor();
      if (TDataSet* ds = grid->DataSet(); ds != nullptr && ds->State() == dsInsert) grid->Invalidate();
    }
  });
}

// ---- TWizTreeForm -----------------------------------------------------------------------

TWizTreeForm::TWizTreeForm(TComponent* owner) : TWizForm(owner) { SelectRootOnTrees = true; }

void TWizTreeForm::AfterConstruction() {
  TWizForm::AfterConstruction();
  if (DBTreeView == nullptr) return;
  // The page's tree reads the lists of the script root's tree module, as the tree frame does;
  // the first selection it makes while it loads is its own, not the user's.
  binding_ = true;
  auto done = ScopeExit([this] { binding_ = false; });
  DBTreeView->SetDataSetSource(TDBGroupBoxFrame::RootSourceAt(QStringLiteral("TreeDM.PathDS")));
  DBTreeView->SetNodeDataSource(TDBGroupBoxFrame::RootSourceAt(QStringLiteral("TreeDM.NodesDS")));
  DBTreeView->SetRootSource(TDBGroupBoxFrame::RootSourceAt(QStringLiteral("TreeDM.RootDS")));
  DBTreeView->SetDataSource(TDBGroupBoxFrame::RootSourceAt(QStringLiteral("TreeDM.ObjDS")));
}

void TWizTreeForm::DBTreeViewChange(TObject*, TTreeNode*) {
  if (binding_) return;
  auto* dm = dynamic_cast<TTreeDM*>(TObject::FromHandle(treeDM_));
  // The cached tree module is used while its handle resolves; otherwise the most recent one is
  // taken and cached.
  if (dm == nullptr && (dm = TTreeDM::LastTreeDM()) != nullptr) treeDM_ = dm->ObjectHandle();
  // Not forced, so picking the node of the current item again does not reopen it.
  if (dm != nullptr && DBTreeView != nullptr) dm->LocateId(DBTreeView->SelectedId(), false);
}

// ---- tyButton ---------------------------------------------------------------------------

tyButton::tyButton(TComponent* owner) : TY(owner) {
  // Attaching at once gives the button a page as soon as the component is made with a page owner.
  if (owner != nullptr) SetParentComponent(owner);
}

tyButton::~tyButton() {
  // The page also owns the button, so the handle lookup yields null if the page has already freed
  // it.
  if (TOrvSpeedButton* b = Button()) b->Free();
}

TOrvSpeedButton* tyButton::Button() const {
  return dynamic_cast<TOrvSpeedButton*>(TObject::FromHandle(button_));
}

void tyButton::SetParentComponent(TComponent* parent) {
  TY::SetParentComponent(parent);
  auto* page = dynamic_cast<TWizForm*>(parent);
  // Only the first wizard page parent gets a button; later parents keep the existing one.
  if (page == nullptr || Button() != nullptr) return;
  auto* b = new TOrvSpeedButton(page);
  // The button sits right-aligned on the bottom panel, or on the page itself without a panel. It
  // is 88 wide and hidden until a caption is set.
  b->SetParent(page->ButtomPanel != nullptr ? static_cast<TWinControl*>(page->ButtomPanel) : page);
  b->SetAlign(alRight);
  b->SetWidth(88);
  b->SetVisible(false);
  b->OnClick.Bind<&tyButton::ButtonClick>(this);
  button_ = b->ObjectHandle();
}

QString tyButton::Caption() const {
  TOrvSpeedButton* b = Button();
  return b != nullptr ? b->Caption() : QString();
}

void tyButton::SetCaption(const QString& caption) {
  if (TOrvSpeedButton* b = Button()) {
    b->SetCaption(caption);
    // An empty caption hides the button.
    b->SetVisible(!caption.isEmpty());
  }
}

QString tyButton::Hint() const {
  TOrvSpeedButton* b = Button();
  return b != nullptr ? b->Hint() : QString();
}

void tyButton::SetHint(const QString& hint) {
  if (TOrvSpeedButton* b = Button()) {
    b->SetHint(hint);
    b->SetShowHint(!hint.isEmpty());
  }
}

void tyButton::ButtonClick(TObject*) {
  // Only a No answer stops the run; any other answer goes on.
  if (!RequestText.isEmpty() && orvmsg::AskYesNo(RequestText) == mrNo) return;
  RunAndFree(StackOf(this));
}

namespace orvwiz {

void RegisterWizards() {
  const std::initializer_list<TClass> classes = {TWiz::StaticClass(), TWizForm::StaticClass(),
                                                 TWizTreeForm::StaticClass(),
                                                 tyButton::StaticClass()};
  // Registers the four classes with both class registries, then installs the page's after-show
  // handler.
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
  TWizForm::RegisterMessages();
}

}  // namespace orvwiz
