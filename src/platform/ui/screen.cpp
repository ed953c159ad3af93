/*
 * Implements the process-wide screen object. It keeps the lists of living forms and data modules,
 * tracks the active form and control by object handle, owns the override cursor and reports the
 * primary screen's size. Forms are added and removed through private methods reserved for friend
 * classes. A change of active form runs the old form's OnDeactivate, then the new form's
 * OnActivate, then updates the active control. The file also installs hooks that show the wait
 * cursor while rows are read and keep windows painting while a statement waits.
 */
#include "screen.h"

#include "forms.h"
#include "uientry.h"
#include "widgetbridge.h"

#include "platform/data/dataset.h"
#include "platform/data/dbdriver.h"
#include "platform/rtl/stringlist.h"

#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

ORV_DESCRIBE(TScreen) {
  c.Prop("Cursor", &TScreen::Cursor, &TScreen::SetCursor).Type(TCursorType());
  c.Prop("OnActiveControlChange", &TScreen::OnActiveControlChange);
  c.Prop("OnActiveFormChange", &TScreen::OnActiveFormChange);
}

namespace {
// Component text names the application's forms and data modules ("MainDM.CalcAction").
TComponent* FindApplicationModule(const QString& name) {
  // Used as a global-component finder: it matches only forms and data modules owned by the
  // application, by name ignoring case, and checks forms first.
  if (Application == nullptr) return nullptr;
  TScreen* s = Screen();
  for (int i = 0; i < s->FormCount(); ++i)
    if (TCustomForm* f = s->Forms(i);
        f->Owner() == Application && f->Name().compare(name, Qt::CaseInsensitive) == 0)
      return f;
  for (int i = 0; i < s->DataModuleCount(); ++i) {
    TComponent* m = s->DataModules(i);
    if (m->Owner() == Application && m->Name().compare(name, Qt::CaseInsensitive) == 0) return m;
  }
  return nullptr;
}
}  // namespace

TScreen::TScreen(TComponent* owner) : TComponent(owner) {
  // The finder is registered for the screen's lifetime and unregistered in the destructor.
  RegisterFindGlobalComponentProc(&FindApplicationModule);
}
TScreen::~TScreen() { UnregisterFindGlobalComponentProc(&FindApplicationModule); }

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);  // process-wide; forms outlive any scope
  return screen;
}

TCustomForm* TScreen::Forms(int index) const {
  // An out-of-range index throws EListError instead of reading past the vector.
  if (index < 0 || index >= FormCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return forms_[size_t(index)];
}

TDataModule* TScreen::DataModules(int index) const {
  if (index < 0 || index >= DataModuleCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return dataModules_[size_t(index)];
}

TCustomForm* TScreen::ActiveForm() const {
  // The active form is kept as an object handle and resolved through TObject::FromHandle on each
  // call; dynamic_cast yields null if the handle resolves to another kind of object.
  return dynamic_cast<TCustomForm*>(TObject::FromHandle(activeForm_));
}

TWinControl* TScreen::ActiveControl() const {
  return dynamic_cast<TWinControl*>(TObject::FromHandle(activeControl_));
}

void TScreen::SetCursor(int v) {
  if (v == cursor_) return;
  if (QGuiApplication::instance() != nullptr) {
    // Each change pops the override pushed for the previous non-default cursor before pushing one
    // for the new cursor, so Qt's override stack holds at most one entry from here. crDefault
    // means no override.
    if (cursor_ != crDefault) QGuiApplication::restoreOverrideCursor();
    if (v != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShape(v)));
  }
  cursor_ = v;
}

namespace {
// True from the moment the wait cursor is set until NotBusyAnyMore runs, so repeated reads do not
// queue more timers.
bool gBusyUntilIdle = false;

void NotBusyAnyMore() {
  gBusyUntilIdle = false;
  // The cursor is reset only if it is still crSQLWait, so a cursor set meanwhile by other code
  // survives.
  if (Screen()->Cursor() == crSQLWait) Screen()->SetCursor(crDefault);
}

void BusyUntilIdle() {
  // A cursor that someone else set stays theirs.
  if (gBusyUntilIdle || QCoreApplication::instance() == nullptr || Screen()->Cursor() != crDefault)
    return;
  gBusyUntilIdle = true;
  Screen()->SetCursor(crSQLWait);
  // A statement's wait lets the events run: the cursor stays until no statement waits.
  QTimer::singleShot(0, [] {
    if (!DbPutOffWhileWaiting(0, &NotBusyAnyMore)) NotBusyAnyMore();
  });
}

// While a statement waits for the server the windows keep painting and the clock keeps
// ticking; the user's keys and clicks wait for the statement, as does what timers and posted
// messages would do with the database. A statement a paint waits for lets nothing run.
void BusyAndPaintedWhileWaiting() {
  BusyUntilIdle();
  // ExcludeUserInputEvents keeps keys and clicks queued while paints and other events run.
  if (QCoreApplication::instance() != nullptr && !PaintInProgress())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

void ShowBusyCursorWhileRowsAreRead() {
  // Reading more rows sets the busy cursor, and waiting on the server also pumps non-input events.
  SetDemandReadHook(&BusyUntilIdle);
  DbSetWaitHook(&BusyAndPaintedWhileWaiting);
}

int TScreen::Width() const {
  QScreen* s = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  // Without an application or a primary screen, the size falls back to 1024 by 768.
  return s != nullptr ? s->geometry().width() : 1024;
}

int TScreen::Height() const {
  QScreen* s = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  return s != nullptr ? s->geometry().height() : 768;
}

TRect TScreen::WorkAreaRect() const {
  QScreen* s = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  if (s == nullptr) return Rect(0, 0, 1024, 768);
  const QRect a = s->availableGeometry();
  // Rect takes right and bottom edges. Example: an available area at 0,0 of 1920×1040 gives
  // Rect(0, 0, 1920, 1040).
  return Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

TStrings* TScreen::Fonts() {
  // The font families are read on the first call and cached; later calls return the same list.
  if (!fonts_) {
    auto list = std::make_unique<TStringList>();
    for (const QString& family : QFontDatabase::families()) list->Add(family);
    fonts_ = std::move(list);
  }
  return fonts_.get();
}

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
  // Removes every occurrence of the form; a form not in the list leaves it unchanged.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
}

void TScreen::SetActiveForm(TCustomForm* f) {
  // The old form is resolved before the handle changes, so OnDeactivate reaches the form losing
  // activation, before the new form's OnActivate runs.
  TCustomForm* old = ActiveForm();
  if (old == f) return;
  activeForm_ = f != nullptr ? f->ObjectHandle() : 0;
  if (old != nullptr) old->OnDeactivate(old);
  if (f != nullptr) {
    f->OnActivate(f);
    // The active control follows the new form's focused control, or becomes none when no form is
    // active; any OnActiveControlChange this fires comes before OnActiveFormChange.
    SetActiveControl(f->FocusedControl());
  } else {
    SetActiveControl(nullptr);
  }
  OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* c) {
  const qint64 h = c != nullptr ? c->ObjectHandle() : 0;
  // Compared by handle, so setting the same control again raises no event.
  if (h == activeControl_) return;
  activeControl_ = h;
  OnActiveControlChange(this);
}
