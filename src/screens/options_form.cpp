/*
 * Fills the options controls and applies them when the form is created: the autosave box sets the
 * commit mode and each radio group sets its timer. OK writes the controls to the option store and
 * applies them again; Cancel reloads them, which returns them to the defaults because the store
 * keeps nothing. Timer ticks post a message through the installed poster, or to the application's
 * main form when none is installed. Only the first options form built is registered in gOpForm,
 * and OpForm reads it back.
 */
#include "options_form.h"

#include "fields.h"
#include "core/environment_startup.h"
#include "platform/ui/messages.h"
#include "main_window_login.h"

namespace {

// Handle of the registered options form. Only the first form built takes it, and only that form
// clears it when destroyed, so OpForm answers nullptr afterwards.
qint64 gOpForm = 0;

orvopf::TPoster& Poster() {
  static orvopf::TPoster poster;
  return poster;
}

// An installed poster takes every message. Without one the message goes to the main form, and with
// no application or no main form it is dropped.
void Post(quint32 message) {
  if (Poster()) {
    Poster()(message);
    return;
  }
  if (Application != nullptr && Application->MainForm() != nullptr)
    PostMessageTo(Application->MainForm(), message);
}

// The option store keeps nothing: every read answers the default, every write is dropped.
// The keys stay so that a store can be put behind them.
struct TOptionStore {
  static bool ReadBool(const char*, bool def) { return def; }
  static int ReadInt(const char*, int def) { return def; }
  static void Write(const char*, int) {}
};

void LoadCheck(TCheckBox* box, const char* key, bool def) {
  if (box != nullptr) box->SetChecked(TOptionStore::ReadBool(key, def));
}

// A stored index outside the group's items falls back to 0. For example, 7 in a six-item group
// gives 0, which IntervalMs turns into no timer.
void LoadRadio(TRadioGroup* group, const char* key) {
  if (group == nullptr) return;
  const int i = TOptionStore::ReadInt(key, 0);
  group->SetItemIndex(i >= 0 && i < group->Items()->Count() ? i : 0);
}

}  // namespace

ORV_DESCRIBE(TOpForm) {
  c.Field("AutosaveCB", &TOpForm::AutosaveCB);
  c.Field("AutosaveConfirmCB", &TOpForm::AutosaveConfirmCB);
  c.Field("AutosaveRG", &TOpForm::AutosaveRG);
  c.Field("RefreshTreeCB", &TOpForm::RefreshTreeCB);
  c.Field("RefreshTreeRG", &TOpForm::RefreshTreeRG);
  c.Field("RefreshLookupsCB", &TOpForm::RefreshLookupsCB);
  c.Field("RefreshLookupsRG", &TOpForm::RefreshLookupsRG);
  c.Field("AutosaveTimer", &TOpForm::AutosaveTimer);
  c.Field("RefreshTreeTimer", &TOpForm::RefreshTreeTimer);
  c.Field("RefreshLookupsTimer", &TOpForm::RefreshLookupsTimer);
  c.Method("FormCreate", &TOpForm::FormCreate);
  c.Method("OkBtnClick", &TOpForm::OkBtnClick);
  c.Method("CancelBtnClick", &TOpForm::CancelBtnClick);
  c.Method("RefreshTreeTimerTimer", &TOpForm::RefreshTreeTimerTimer);
  c.Method("RefreshLookupsTimerTimer", &TOpForm::RefreshLookupsTimerTimer);
  c.Method("AutosaveTimerTimer", &TOpForm::AutosaveTimerTimer);
}

TOpForm::TOpForm(TComponent* owner) : TForm(owner) {
  if (gOpForm == 0) gOpForm = ObjectHandle();
}

TOpForm::~TOpForm() {
  if (gOpForm == ObjectHandle()) gOpForm = 0;
}

void TOpForm::FormCreate(TObject*) {
  LoadOptions();
  ApplyOptions();
}

void TOpForm::OkBtnClick(TObject*) {
  SaveOptions();
  ApplyOptions();
}

void TOpForm::CancelBtnClick(TObject*) { LoadOptions(); }

void TOpForm::RefreshTreeTimerTimer(TObject*) { Post(AM_REFRESHTREE); }
void TOpForm::RefreshLookupsTimerTimer(TObject*) { Post(AM_REFRESHLOOKUPS); }
void TOpForm::AutosaveTimerTimer(TObject*) { Post(AM_AUTOSAVE); }

void TOpForm::LoadOptions() {
  LoadCheck(AutosaveCB, "AutosaveTran", true);
  LoadCheck(AutosaveConfirmCB, "AutosaveConfirm", false);
  LoadRadio(AutosaveRG, "AutosaveTemplateTime");
  LoadCheck(RefreshTreeCB, "ASRefreshTree", false);
  LoadRadio(RefreshTreeRG, "RefreshTreeTemplateTime");
  LoadCheck(RefreshLookupsCB, "ASRefreshLookups", false);
  LoadRadio(RefreshLookupsRG, "RefreshLookupsTemplateTime");
}

void TOpForm::SaveOptions() {
  TOptionStore::Write("AutosaveTran", Autosave());
  TOptionStore::Write("AutosaveConfirm", ConfirmAutosave());
  // A missing radio group is written as index 0.
  TOptionStore::Write("AutosaveTemplateTime", AutosaveRG != nullptr ? AutosaveRG->ItemIndex() : 0);
  TOptionStore::Write("ASRefreshTree", RefreshTreeOnSave());
  TOptionStore::Write("RefreshTreeTemplateTime",
                      RefreshTreeRG != nullptr ? RefreshTreeRG->ItemIndex() : 0);
  TOptionStore::Write("ASRefreshLookups", RefreshLookupsOnSave());
  TOptionStore::Write("RefreshLookupsTemplateTime",
                      RefreshLookupsRG != nullptr ? RefreshLookupsRG->ItemIndex() : 0);
}

// The commit mode is the opposite of the autosave box: with the box unchecked, manual commit is
// switched on. The timers are set after it, from whatever the radio groups now show.
void TOpForm::ApplyOptions() {
  if (TRootEnv* env = orvenv::GetRootEnv(); env != nullptr && env->TrnCtrl != nullptr)
    env->TrnCtrl->SetManualCommit(!Autosave());
  SetTimer(RefreshTreeTimer, RefreshTreeRG);
  SetTimer(RefreshLookupsTimer, RefreshLookupsRG);
  SetTimer(AutosaveTimer, AutosaveRG);
}

// Index 3 gives 10 minutes, so 10 * 60000 = 600000 ms. Index 0, and any index outside 1..5, gives
// 0.
int TOpForm::IntervalMs(int itemIndex) {
  static const int minutes[] = {0, 1, 5, 10, 30, 60};
  return itemIndex >= 1 && itemIndex <= 5 ? minutes[itemIndex] * 60000 : 0;
}

// A missing group counts as index 0, which disables the timer. The interval is changed only when
// it is positive, so a disabled timer keeps its last interval.
void TOpForm::SetTimer(TTimer* timer, TRadioGroup* group) {
  if (timer == nullptr) return;
  const int ms = IntervalMs(group != nullptr ? group->ItemIndex() : 0);
  if (ms > 0) timer->SetInterval(ms);
  timer->SetEnabled(ms > 0);
}

bool TOpForm::Autosave() const { return AutosaveCB != nullptr && AutosaveCB->Checked(); }
bool TOpForm::ConfirmAutosave() const {
  return AutosaveConfirmCB != nullptr && AutosaveConfirmCB->State() != cbUnchecked;
}
bool TOpForm::RefreshTreeOnSave() const { return RefreshTreeCB != nullptr && RefreshTreeCB->Checked(); }
bool TOpForm::RefreshLookupsOnSave() const {
  return RefreshLookupsCB != nullptr && RefreshLookupsCB->Checked();
}

namespace orvopf {
// nullptr when no form is registered or the registered handle no longer resolves to a TOpForm.
TOpForm* OpForm() { return dynamic_cast<TOpForm*>(TObject::FromHandle(gOpForm)); }
void SetPoster(TPoster poster) { Poster() = std::move(poster); }
}  // namespace orvopf

// Fields are bound only after the base class has finished loading the form.
void TOpForm::Loaded() {
  TForm::Loaded();
  screens::BindFields(this);
}
