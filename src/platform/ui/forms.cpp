/*
 * This file keeps a registry of component texts under upper-cased class names. When a form, frame
 * or data module is constructed, InitInheritedComponent reads the texts for each class from the
 * root's class up to the stopAt class. A one-shot flag set by CreateNewOfClass skips that reading,
 * and AfterConstruction consumes the flag. TCustomForm holds the form's geometry and state and
 * mirrors them into a TFormWidget; that widget's close, move, resize and activation events come
 * back to the form through SafeEntry. Showing and hiding go through CM_VISIBLECHANGED. ShowModal
 * runs its own loop on Application->HandleMessage until a modal result stays set. Focus and other
 * links are stored as object handles, so a freed control reads as null. Frames lend their action
 * lists to the form that holds them, and data modules register themselves with the Screen.
 */
#include "forms.h"

#include "coords.h"
#include "dialogservice.h"
#include "menus.h"
#include "uientry.h"
#include "widgetbridge.h"

#include "platform/classes/filer.h"
#include "platform/classes/insertnotices.h"
#include "platform/classes/reader.h"
#include "platform/classes/classregistry.h"
#include "platform/rtl/stringlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

#include <algorithm>

// ---- Resources ---------------------------------------------------------------------------

namespace {

// The window kind and frame of a border style.
Qt::WindowFlags WindowFlagsOf(TFormBorderStyle style) {
  // Every style is a window. bsNone drops the frame, bsDialog makes a dialog, the two tool styles
  // make a tool window, and any other style is a plain window.
  Qt::WindowFlags flags = Qt::Window;
  if (style == bsNone) flags |= Qt::FramelessWindowHint;
  if (style == bsDialog) flags |= Qt::Dialog;
  if (style == bsToolWindow || style == bsSizeToolWin) flags |= Qt::Tool;
  return flags;
}

// Because this is a function-local static, it exists on first use, including when the first use is
// a registration made during static initialization in another file.
QHash<QString, QString>& Resources() {
  static QHash<QString, QString> resources;
  return resources;
}
TFindMethodHook& FindMethodHook() {
  static TFindMethodHook hook;
  return hook;
}
// Set by CreateNewOfClass for the one object being made.
int gSkipResources = 0;

// Reading the flag also clears it, so only the first AfterConstruction after CreateNewOfClass
// skips its resources.
bool TakeSkipResources() {
  if (gSkipResources == 0) return false;
  gSkipResources = 0;
  return true;
}

// A name not taken among the owner's other components ("Form1", "Form1_1", ...).
QString UniqueName(TComponent* root, const QString& name) {
  // With no owner or an empty name, the name is kept. Otherwise numbered names are tried in turn:
  // if "Form1" belongs to another component, "Form1_1" is tried, then "Form1_2", until one is free
  // or belongs to root itself.
  TComponent* owner = root->Owner();
  if (owner == nullptr || name.isEmpty()) return name;
  TComponent* same = owner->FindComponent(name);
  if (same == nullptr || same == root) return name;
  for (int i = 1;; ++i) {
    const QString candidate = QStringLiteral("%1_%2").arg(name).arg(i);
    TComponent* c = owner->FindComponent(candidate);
    if (c == nullptr || c == root) return candidate;
  }
}
}  // namespace

void RegisterComponentResource(const QString& className, const QString& text) {
  // Keys are upper-cased, so lookups ignore case; registering the same class again replaces the
  // earlier text.
  Resources().insert(className.toUpper(), text);
}

void RegisterComponentResourceText(const QString& text) {
  // The pattern captures the class after the colon: "object Form1: TForm1" is registered under
  // TFORM1.
  static const QRegularExpression header(
      QStringLiteral("^\\s*(?:object|inherited|inline)\\s+[A-Za-z_][A-Za-z0-9_]*\\s*:\\s*([A-Za-z_]"
                     "[A-Za-z0-9_]*)"),
      QRegularExpression::CaseInsensitiveOption);
  QString t = text;
  // A leading byte order mark would stop the header from matching at the start of the text, so it
  // is removed first.
  if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
  const QRegularExpressionMatch m = header.match(t);
  if (!m.hasMatch())
    throw EParserError(QStringLiteral("Component text without an object header at line 1"));
  RegisterComponentResource(m.captured(1), t);
}

QString FindComponentResource(const QString& className) {
  // An unregistered class gives an empty string, and InitInheritedComponent skips empty texts.
  return Resources().value(className.toUpper());
}

QStringList ComponentResourceNames() {
  QStringList names = Resources().keys();
  names.sort();
  return names;
}

void SetFindMethodHook(TFindMethodHook hook) { FindMethodHook() = std::move(hook); }

// The chain runs from the root's own class up to, but not including, stopAt. It is read in reverse
// so that ancestor texts are applied before descendant texts. For a TForm2 derived from TForm1
// derived from TForm, TForm1's text is read first, then TForm2's. The result is true if at least
// one text was read.
bool InitInheritedComponent(TComponent* root, TClass stopAt) {
  std::vector<TClass> chain;
  for (TClass c = root->ClassType(); c != nullptr && c != stopAt; c = c->ClassParent()) {
    chain.push_back(c);
  }
  bool found = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const QString text = FindComponentResource((*it)->ClassName());
    if (text.isEmpty()) continue;
    TTextObject parsed = ParseComponentText(text);
    // The name in the text is made unique among the owner's components before reading, so two
    // instances of one form class do not collide.
    parsed.Name = UniqueName(root, parsed.Name);
    TReader reader;
    if (FindMethodHook()) reader.OnFindMethod = FindMethodHook();
    reader.ReadRootComponent(parsed, root);
    found = true;
  }
  return found;
}

TComponent* CreateComponentOfClass(TClass cls, TComponent* owner) {
  // An object that is not a component is freed before the throw, so nothing is left behind.
  TObject* o = cls->Create(owner);
  auto* c = dynamic_cast<TComponent*>(o);
  if (c == nullptr) {
    o->Free();
    throw EInvalidCast(QStringLiteral("%1 is not a component class").arg(cls->ClassName()));
  }
  return c;
}

TComponent* CreateNewOfClass(TClass cls, TComponent* owner) {
  // The flag is cleared on both success and failure, so a failed creation cannot make a later,
  // unrelated construction skip its resources.
  gSkipResources = 1;
  try {
    TComponent* c = CreateComponentOfClass(cls, owner);
    gSkipResources = 0;
    return c;
  } catch (...) {
    gSkipResources = 0;
    throw;
  }
}

// ---- The form's window -----------------------------------------------------------------

namespace {

class TFormWidget : public TBridge<QWidget> {
 public:
  using TBridge<QWidget>::TBridge;
  // Syncing is raised while the form moves, resizes or shows the widget itself, so Sync does not
  // report those changes back.
  bool Syncing = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The event is ignored so Qt does not hide the window on its own; Close decides whether to
    // hide, minimize, free or do nothing.
    e->ignore();  // the form decides
    if (auto* form = dynamic_cast<TCustomForm*>(ControlOfWidget(this)))
      SafeEntry(form, [form] { form->CloseFromWindow(); });
  }
  void resizeEvent(QResizeEvent* e) override {
    TBridge<QWidget>::resizeEvent(e);
    Sync();
  }
  void moveEvent(QMoveEvent* e) override {
    TBridge<QWidget>::moveEvent(e);
    Sync();
  }
  void changeEvent(QEvent* e) override {
    TBridge<QWidget>::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
      if (auto* form = dynamic_cast<TCustomForm*>(ControlOfWidget(this)))
        SafeEntry(form, [form] { form->WindowActivated(); });
    }
  }

 private:
  // Reports go out only for a visible window outside the form's own changes. The position sent is
  // the frame position, pos(), and the size is the client size from geometry().
  void Sync() {
    if (Syncing || !isVisible()) return;
    auto* form = dynamic_cast<TCustomForm*>(ControlOfWidget(this));
    if (form == nullptr) return;
    const QRect g = geometry();
    const QPoint frame = pos();
    SafeEntry(form,
              [&] { form->WindowGeometryChanged(frame.x(), frame.y(), g.width(), g.height()); });
  }
};

}  // namespace

// ---- TCustomForm ---------------------------------------------------------------------------

namespace {
// Forms, frames and data modules hear what their owner gets and pass it on to what they
// hold (frames bind the grids a form gets, modules the action lists).
const bool kContainersHearInserts = (HearInsertsIntoOwner(TCustomForm::StaticClass()),
                                     HearInsertsIntoOwner(TCustomFrame::StaticClass()),
                                     HearInsertsIntoOwner(TDataModule::StaticClass()), true);
}  // namespace

// ModalResult is not stored; it only matters while the program runs.
ORV_DESCRIBE(TCustomForm) {
  c.Prop("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  c.Prop("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons);
  c.Prop("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
      .Default(bsSizeable);
  c.Prop("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  c.Prop("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(0);
  c.Prop("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  c.Prop("ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult).Stored(false);
  c.Prop("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
  c.Prop("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  c.Prop("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
      .Type(TCoordType());
  c.Prop("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Type(TCoordType());
  c.Prop("OnActivate", &TCustomForm::OnActivate);
  c.Prop("OnClose", &TCustomForm::OnClose);
  c.Prop("OnCloseQuery", &TCustomForm::OnCloseQuery);
  c.Prop("OnCreate", &TCustomForm::OnCreate);
  c.Prop("OnDeactivate", &TCustomForm::OnDeactivate);
  c.Prop("OnDestroy", &TCustomForm::OnDestroy);
  c.Prop("OnHide", &TCustomForm::OnHide);
  c.Prop("OnPaint", &TCustomForm::OnPaint);
  c.Prop("OnShortCut", &TCustomForm::OnShortCut);
  c.Prop("OnShow", &TCustomForm::OnShow);
}

ORV_DESCRIBE(TForm) {}

// New forms start hidden and join the Screen's list. The order of that list decides which form
// becomes active after a hide, and the order of MDI children.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  Screen()->AddForm(this);
}

// The Screen is checked because it may already be gone when forms are destroyed late.
TCustomForm::~TCustomForm() {
  if (Screen() != nullptr) Screen()->RemoveForm(this);
}

// created_ is set before DoCreate, so if OnCreate throws, the Free below still runs OnDestroy
// through BeforeDestruction. The caller never gets a pointer to a form that failed.
void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  createNew_ = TakeSkipResources();
  try {
    if (!createNew_) InitInheritedComponent(this, TForm::StaticClass());
    created_ = true;
    DoCreate();
  } catch (...) {
    Free();  // nothing half-made stays behind
    throw;
  }
}

// An exception from OnDestroy goes to the entry handler so destruction still finishes. The
// application's main-form handle is cleared if it points at this form.
void TCustomForm::BeforeDestruction() {
  if (created_) {
    try {
      DoDestroy();
    } catch (...) {
      HandleEntryException(this);
    }
  }
  if (Application != nullptr && Application->mainForm_ == ObjectHandle())
    Application->mainForm_ = 0;
  TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate() { OnCreate(this); }
void TCustomForm::DoDestroy() { OnDestroy(this); }
void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  Realign();
}

// For a form that is already visible, Show only brings its window to the front. Otherwise
// SetVisible sends CM_VISIBLECHANGED, which reaches ShowWindow.
void TCustomForm::Show() {
  if (Visible()) {
    if (QWidget* w = WidgetIfMade()) {
      w->raise();
      w->activateWindow();
    }
    return;
  }
  SetVisible(true);
}

void TCustomForm::Hide() { SetVisible(false); }

// CM_RELEASE frees the form only once the posted message arrives, after the handler that called
// Release has returned.
void TCustomForm::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case CM_VISIBLECHANGED:
      if (message.WParam != 0)
        ShowWindow();
      else
        HideWindow();
      return;
    case CM_RELEASE: Free(); return;
    case WM_CLOSE: Close(); return;
    default: TWinControl::DefaultHandler(message);
  }
}

// The form is placed on screen only at its first show. Modality is set before showing. Syncing
// stops the show from being reported back as a user move. After OnShow, a form with no focus
// focuses its ActiveControl, or, if that cannot take focus, the first control that FindNextControl
// finds.
void TCustomForm::ShowWindow() {
  QWidget* w = Widget();
  if (!placed_) {
    placed_ = true;
    PlaceOnScreen();
  }
  if (modal_) w->setWindowModality(Qt::ApplicationModal);
  auto* fw = static_cast<TFormWidget*>(w);
  fw->Syncing = true;
  if (windowState_ == wsMaximized)
    w->showMaximized();
  else if (windowState_ == wsMinimized)
    w->showMinimized();
  else
    w->show();
  fw->Syncing = false;
  Screen()->SetActiveForm(this);
  DoShow();
  if (FocusedControl() == nullptr) {
    TWinControl* first = ActiveControl();
    if (first == nullptr || !first->CanFocus()) first = FindNextControl(nullptr, true, true, false);
    if (first != nullptr && first->CanFocus()) SetFocusedControl(first);
  }
}

// When the hidden form was the active one, the last other visible form in the Screen's list
// becomes active, or no form if there is none.
void TCustomForm::HideWindow() {
  if (QWidget* w = WidgetIfMade()) {
    w->hide();
    w->setWindowModality(Qt::NonModal);
  }
  DoHide();
  if (Screen()->ActiveForm() == this) {
    TCustomForm* next = nullptr;
    for (TCustomForm* f : Screen()->forms_) {
      if (f != this && f->Visible()) next = f;
    }
    Screen()->SetActiveForm(next);
  }
}

// anchorMove_ is raised around the form's own SetBounds calls. For poScreenCenter on a 1920x1080
// screen, a 320x240 form goes to Left 800, Top 420.
void TCustomForm::PlaceOnScreen() {
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  auto centreIn = [&](int x, int y, int w, int h) {
    anchorMove_ = true;
    SetBounds(x + (w - Width()) / 2, y + (h - Height()) / 2, Width(), Height());
    anchorMove_ = false;
  };
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: centreIn(0, 0, Screen()->Width(), Screen()->Height()); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      auto* owner = dynamic_cast<TCustomForm*>(Owner());
      // The owner form is used only for poOwnerFormCenter when the owner is a form; otherwise the
      // main form is used. If that is missing or is this form, the screen is used.
      TCustomForm* ref = position_ == poOwnerFormCenter && owner != nullptr ? owner : main;
      if (ref != nullptr && ref != this)
        centreIn(ref->Left(), ref->Top(), ref->Width(), ref->Height());
      else
        centreIn(0, 0, Screen()->Width(), Screen()->Height());
      break;
    }
    default: break;
  }
  // Wholly on the screen, title bar included: a window larger than the work area is cut to it.
  // A form placed inside another control is no window of its own.
  if (Parent() != nullptr) return;
  const TRect area = Screen()->WorkAreaRect();
  const int w = std::min(Width(), area.Width()), h = std::min(Height(), area.Height());
  // Because w is at most the work-area width, area.Right - w is never below area.Left, which
  // std::clamp requires. In a 1920-wide work area, a 2000-wide form becomes 1920 wide at x 0.
  const int x = std::clamp(Left(), area.Left, area.Right - w);
  const int y = std::clamp(Top(), area.Top, area.Bottom - h);
  if (x != Left() || y != Top() || w != Width() || h != Height()) {
    anchorMove_ = true;
    SetBounds(x, y, w, h);
    anchorMove_ = false;
  }
}

// OnCloseQuery can set canClose to false to veto the close.
bool TCustomForm::CloseQuery() {
  bool canClose = true;
  OnCloseQuery(this, canClose);
  return canClose;
}

// In a modal form, Close does not hide anything itself: closedByClose_ tells the ShowModal loop
// the queries have already run, and mrCancel ends that loop, which then hides the form.
void TCustomForm::Close() {
  if (modal_) {
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    closedByClose_ = true;
    modalResult_ = mrCancel;
    if (action == caFree) Release();
    return;
  }
  if (!CloseQuery()) return;
  // An MDI child is minimized by default and other forms are hidden. The handle is checked after
  // OnClose because the handler may free the form.
  TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
  const qint64 self = ObjectHandle();
  DoClose(action);
  if (!TObject::IsLiveHandle(self)) return;
  if (action == caNone) return;
  // isMain is worked out before the action runs. Any action other than caNone on the main form
  // ends the application.
  const bool isMain = Application != nullptr && Application->MainForm() == this;
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize:
      if (QWidget* w = WidgetIfMade()) w->showMinimized();
      break;
    case caFree: Release(); break;
    default: break;
  }
  if (isMain) Application->Terminate();
}

void TCustomForm::CloseFromWindow() { Close(); }

// CloseModal runs when ModalResult was set by something other than Close. A veto, caNone or an
// exception puts modalResult_ back to mrNone, and the modal loop carries on.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone)
      modalResult_ = mrNone;
    else if (action == caFree)
      Release();
  } catch (...) {
    modalResult_ = mrNone;
    HandleEntryException(this);
  }
}

// Freeing is posted, so code that is still running on this form's behalf can finish first.
void TCustomForm::Release() { PostMessageTo(this, CM_RELEASE); }

TModalResult TCustomForm::ShowModal() {
  // Only a hidden, enabled form that is not already modal can be shown modally.
  if (Visible() || !Enabled() || modal_)
    throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
  if (Application == nullptr)
    throw EInvalidOperation(QStringLiteral("No application runs the modal loop"));
  TApplication* app = Application;
  const qint64 self = ObjectHandle();
  auto alive = [self] { return TObject::IsLiveHandle(self); };
  std::vector<qint64> disabled;
  // Disabling the other windows takes the focus from their controls: the control the user was
  // in gets it back when the modal form closes, as the owner window's active control.
  TCustomForm* owner = Screen()->ActiveForm() != this ? Screen()->ActiveForm() : nullptr;
  const qint64 ownerHandle = owner != nullptr ? owner->ObjectHandle() : 0;
  TWinControl* ownerActive = owner != nullptr ? owner->ActiveControl() : nullptr;
  const qint64 ownerControl = ownerActive != nullptr ? ownerActive->ObjectHandle() : 0;
  // Only forms that this call disabled are enabled again afterwards. They are kept as handles
  // because any of them may be freed while the dialog is open.
  for (TCustomForm* f : Screen()->forms_) {
    if (f != this && f->Visible() && f->Enabled()) {
      f->SetEnabled(false);
      disabled.push_back(f->ObjectHandle());
    }
  }
  auto restore = [&] {
    for (qint64 h : disabled) {
      if (auto* f = dynamic_cast<TCustomForm*>(TObject::FromHandle(h))) f->SetEnabled(true);
    }
    --app->modalLevel_;
    // After the messages the modal form left: a list it requeried enables its controls then.
    QTimer::singleShot(0, qApp, [ownerHandle, ownerControl] {
      auto* back = dynamic_cast<TCustomForm*>(TObject::FromHandle(ownerHandle));
      auto* control = dynamic_cast<TWinControl*>(TObject::FromHandle(ownerControl));
      // Focus is not restored unless the owner is still visible and enabled and the control still
      // belongs to it and can take focus.
      if (back == nullptr || control == nullptr || !back->Visible() || !back->Enabled() ||
          control->ParentForm() != back || !control->CanFocus())
        return;
      // Left alone: a control of its own (a cell's editor) or another window took it meanwhile.
      QWidget* w = control->WidgetIfMade();
      QWidget* now = QApplication::focusWidget();
      // Focus is also left where it is when it is already in the control, in a child of the
      // control, or in another window.
      if (w == nullptr ||
          (now != nullptr && (now == w || w->isAncestorOf(now) || now->window() != w->window())))
        return;
      back->SetFocusedControl(control);
      w->setFocus(Qt::ActiveWindowFocusReason);
    });
  };
  ++app->modalLevel_;
  modal_ = true;
  modalResult_ = mrNone;
  closedByClose_ = false;
  TModalResult result = mrNone;
  // The 20 ms timer keeps HandleMessage returning, so the checks below run even when no input
  // arrives.
  QTimer wake;  // the loop looks at ModalResult and the driver's time-out regularly
  wake.start(20);
  try {
    Show();
    const TApplication::TModalDriver driver = app->ModalDriver();
    // The driver is called once, after the form is shown, and only while the form is still alive.
    if (driver && alive()) driver(this);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      if (!alive()) break;
      // The loop ends when the form is gone or a result stays set. CloseModal may reset the result
      // to mrNone and keep the dialog open.
      if (modalResult_ != mrNone) {
        if (!closedByClose_) CloseModal();
        if (!alive() || modalResult_ != mrNone) break;
      }
      if (app->Terminated()) {
        modalResult_ = mrCancel;
        break;
      }
      // Only a driven dialog has a time limit; measuring starts after the driver call returns.
      if (driver && clock.elapsed() > app->ModalTimeoutMs) {
        throw EInvalidOperation(
            QStringLiteral("Modal form %1 was left open by the modal driver").arg(Name()));
      }
      app->HandleMessage();
    }
    if (alive()) result = modalResult_;
  } catch (...) {
    // On an exception the form is hidden if it still exists, the other forms are enabled again,
    // and the exception is rethrown.
    if (alive()) {
      modal_ = false;
      Hide();
    }
    restore();
    throw;
  }
  if (alive()) {
    modal_ = false;
    Hide();
  } else if (result == mrNone) {
    result = mrCancel;
  }
  restore();
  return result;
}

bool TCustomForm::Active() const { return Screen()->ActiveForm() == this; }

// A handle that no longer refers to a live object gives null.
TWinControl* TCustomForm::ActiveControl() const {
  return dynamic_cast<TWinControl*>(TObject::FromHandle(activeControl_));
}

// While loading, only the handle is stored, because the control may not have its parent yet.
// Otherwise the control must belong to this form. A visible form focuses it at once; a hidden form
// remembers it for its next show.
void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == nullptr) {
    activeControl_ = 0;
    return;
  }
  if (ComponentState().Contains(csLoading)) {
    activeControl_ = control->ObjectHandle();
    return;
  }
  if (control == this || control->ParentForm() != this)
    throw EInvalidOperation(QStringLiteral("Invalid ActiveControl value"));
  if (Visible()) {
    if (!control->CanFocus())
      throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    SetFocusedControl(control);
  } else {
    activeControl_ = control->ObjectHandle();
  }
}

TWinControl* TCustomForm::FocusedControl() const {
  return dynamic_cast<TWinControl*>(TObject::FromHandle(focusedControl_));
}

// A hidden form only remembers the control. A visible form focuses it and becomes the active form.
void TCustomForm::FocusControl(TWinControl* control) {
  if (control == nullptr) return;
  if (!Visible()) {
    activeControl_ = control->ObjectHandle();
    return;
  }
  SetFocusedControl(control);
  if (!Active()) Screen()->SetActiveForm(this);
}

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled())
    throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
  Screen()->SetActiveForm(this);
  if (QWidget* w = WidgetIfMade()) w->activateWindow();
}

// Setting the same control again only refreshes activeControl_ and fires no events.
void TCustomForm::SetFocusedControl(TWinControl* control) {
  TWinControl* old = FocusedControl();
  if (old == control) {
    if (control != nullptr) activeControl_ = control->ObjectHandle();
    return;
  }
  // Exits run from the old control up to the common parent, enters from there down.
  std::vector<qint64> oldChain, newChain;
  for (TWinControl* c = old; c != nullptr && c != this; c = c->Parent())
    oldChain.push_back(c->ObjectHandle());
  for (TWinControl* c = control; c != nullptr && c != this; c = c->Parent())
    newChain.push_back(c->ObjectHandle());
  // Parents shared by both chains are removed from the top down. For Edit1 and Edit2 both on
  // Panel1, the chains [Edit1, Panel1] and [Edit2, Panel1] lose Panel1, so only Edit1 exits and
  // Edit2 enters.
  while (!oldChain.empty() && !newChain.empty() && oldChain.back() == newChain.back()) {
    oldChain.pop_back();
    newChain.pop_back();
  }
  // The fields are updated before the events run, so OnExit and OnEnter handlers see the new
  // focus. Controls are looked up by handle because a handler may free them.
  focusedControl_ = control != nullptr ? control->ObjectHandle() : 0;
  if (control != nullptr) activeControl_ = focusedControl_;
  for (qint64 h : oldChain) {
    if (auto* c = dynamic_cast<TWinControl*>(TObject::FromHandle(h))) c->DoExit();
  }
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    if (auto* c = dynamic_cast<TWinControl*>(TObject::FromHandle(*it))) c->DoEnter();
  }
  // Qt focus moves only if the control survived its OnEnter handlers.
  if (control != nullptr && TObject::IsLiveHandle(control->ObjectHandle())) {
    if (QWidget* w = control->WidgetIfMade()) {
      if (!w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
    }
  }
  if (Active()) Screen()->SetActiveControl(control);
}

void TCustomForm::ControlDestroying(TControl* control) { ControlHidden(control); }

// The focused and active controls are cleared when they are the hidden control itself or lie
// inside it.
void TCustomForm::ControlHidden(TControl* control) {
  auto* focused = FocusedControl();
  if (focused != nullptr &&
      (focused == control || (dynamic_cast<TWinControl*>(control) != nullptr &&
                              static_cast<TWinControl*>(control)->ContainsControl(focused)))) {
    focusedControl_ = 0;
  }
  auto* active = ActiveControl();
  if (active != nullptr &&
      (active == control || (dynamic_cast<TWinControl*>(control) != nullptr &&
                             static_cast<TWinControl*>(control)->ContainsControl(active)))) {
    activeControl_ = 0;
  }
}

bool TCustomForm::IsShortCut(quint16 key, TShiftState shift) {
  bool handled = false;
  OnShortCut(this, key, shift, handled);
  if (handled) return true;
  const quint16 sc = ShortCut(key, shift);
  // The range VK_SHIFT to VK_MENU covers Shift, Ctrl and Alt; a modifier key pressed on its own is
  // never a shortcut. The menu is checked before the action lists.
  if (sc == 0 || (key >= VK_SHIFT && key <= VK_MENU)) return false;
  if (menu_ != nullptr && menu_->IsShortCut(sc)) return true;
  for (TCustomActionList* list : CollectActionLists()) {
    // A frame or module out of sight (on a page behind the one in front) takes no keys.
    auto* owner = dynamic_cast<TControl*>(list->Owner());
    // A data module's list counts as showing when the module's host control is showing.
    if (auto* module = dynamic_cast<TDataModule*>(list->Owner())) owner = module->HostControl();
    if (owner != nullptr && !owner->Showing()) continue;
    for (int i = 0; i < list->ActionCount(); ++i) {
      auto* action = dynamic_cast<TCustomAction*>(list->Actions(i));
      if (action != nullptr && action->ShortCut() == sc) {
        action->Execute();
        return true;
      }
    }
  }
  return false;
}

bool TCustomForm::ActivateMenuBar() {
  auto* main = dynamic_cast<TMainMenu*>(menu_);
  return main != nullptr && main->ActivateBar();
}

// The walk goes depth first through visible, enabled controls and stops at the first one that
// answers CM_DIALOGKEY with a nonzero value.
bool TCustomForm::DialogKey(quint16 key) {
  // Buttons answer through their Default and Cancel flags (see stdctrls).
  std::function<bool(TWinControl*, qint64)> walk = [&](TWinControl* parent, qint64 closing) {
    for (TControl* c : parent->ControlList()) {
      if (!c->Visible() || !c->Enabled()) continue;
      if (c->Perform(CM_DIALOGKEY, key, closing) != 0) return true;
      if (auto* wc = dynamic_cast<TWinControl*>(c)) {
        if (walk(wc, closing)) return true;
      }
    }
    return false;
  };
  if (walk(this, 0)) return true;
  if (key != VK_ESCAPE || !modal_) return false;
  // A dialog closes on Escape: through its button that cancels, else as its close button.
  const qint64 self = ObjectHandle();
  // Escape in a modal form is always reported as handled, even when Close frees the form.
  if (walk(this, kDialogKeyClosing)) return true;
  if (TObject::IsLiveHandle(self)) Close();
  return true;
}

// A list is added only once. FreeNotification makes Notification remove it when it is freed.
void TCustomForm::AddActionList(TCustomActionList* list) {
  if (std::find(actionLists_.begin(), actionLists_.end(), list) == actionLists_.end()) {
    actionLists_.push_back(list);
    list->FreeNotification(this);
  }
}

void TCustomForm::RemoveActionList(TCustomActionList* list) {
  actionLists_.erase(std::remove(actionLists_.begin(), actionLists_.end(), list),
                     actionLists_.end());
}

// The result has the registered lists first, then lists the form owns, then lists of frames at any
// depth that do not set KeepActionListsOut. Each list appears once.
std::vector<TCustomActionList*> TCustomForm::CollectActionLists() const {
  std::vector<TCustomActionList*> lists = actionLists_;
  auto add = [&](TCustomActionList* l) {
    if (std::find(lists.begin(), lists.end(), l) == lists.end()) lists.push_back(l);
  };
  for (TComponent* c : ComponentList()) {
    if (auto* l = dynamic_cast<TCustomActionList*>(c)) add(l);
  }
  // Frames on the form lend their lists unless they keep them out.
  std::function<void(const TWinControl*)> walk = [&](const TWinControl* parent) {
    for (TControl* c : parent->ControlList()) {
      auto* frame = dynamic_cast<TCustomFrame*>(c);
      if (frame != nullptr && !frame->KeepActionListsOut) {
        for (TComponent* owned : frame->ComponentList()) {
          if (auto* l = dynamic_cast<TCustomActionList*>(owned)) add(l);
        }
      }
      if (auto* wc = dynamic_cast<TWinControl*>(c)) walk(wc);
    }
  };
  walk(this);
  return lists;
}

void TCustomForm::UpdateActions() {
  for (TCustomActionList* list : CollectActionLists()) {
    for (int i = 0; i < list->ActionCount(); ++i) list->Actions(i)->Update();
  }
}

// An insert registers only lists this form owns; a removal unregisters any list. A removed menu or
// active control is dropped as well.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (auto* list = dynamic_cast<TCustomActionList*>(component)) {
    if (operation == opInsert) {
      if (list->Owner() == this) AddActionList(list);
    } else {
      RemoveActionList(list);
    }
  }
  if (operation == opRemove && component == menu_) {
    menu_ = nullptr;
    Realign();
  }
  if (operation == opRemove && component != nullptr && component->ObjectHandle() == activeControl_)
    activeControl_ = 0;
}

// A sizeable 320x240 form has a 312x213 client area; switching to bsDialog keeps that client area
// and gives bounds of 318x238.
void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  borderStyle_ = v;
  // The client area keeps its size, as a window whose frame changes.
  anchorMove_ = true;
  SetBounds(Left(), Top(), cw + NonClientWidth(), ch + NonClientHeight() + MenuHeight());
  anchorMove_ = false;
  if (QWidget* w = WidgetIfMade()) {
    const bool shown = w->isVisible();
    const bool active = shown && w->isActiveWindow();
    // setWindowFlags hides the widget, so a window that was shown is shown again.
    w->setWindowFlags(WindowFlagsOf(v));
    if (shown) w->show();
    // New flags give the window a new native window; the old one's focus comes back to the
    // same QWindow, which Qt takes as no change, so the widgets would stay without focus.
    if (active) QApplication::setActiveWindow(w);
  }
}

// A hidden form only stores the state; ShowWindow applies it at the next show.
void TCustomForm::SetWindowState(TWindowState v) {
  windowState_ = v;
  if (QWidget* w = WidgetIfMade(); w != nullptr && w->isVisible()) {
    if (v == wsMaximized)
      w->showMaximized();
    else if (v == wsMinimized)
      w->showMinimized();
    else
      w->showNormal();
  }
}

void TCustomForm::SetFormStyle(TFormStyle v) { formStyle_ = v; }

// The QMenuBar that was in place is deleted, and a new one is built only for a main menu.
void TCustomForm::SetMenu(TMenu* menu) {
  if (menu == menu_) return;
  if (menu_ != nullptr) menu_->RemoveFreeNotification(this);
  const int cw = ClientWidth(), ch = ClientHeight();
  menu_ = menu;
  if (menu != nullptr) menu->FreeNotification(this);
  // The client area keeps its size: the stored ClientHeight is the area under the menu bar.
  anchorMove_ = true;
  SetBounds(Left(), Top(), cw + NonClientWidth(), ch + NonClientHeight() + MenuHeight());
  anchorMove_ = false;
  if (QWidget* w = WidgetIfMade()) {
    if (auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) delete bar;
    if (auto* main = dynamic_cast<TMainMenu*>(menu_)) main->BuildMenuBar(w, ClientWidth());
  }
  UpdateWidget();
}

// The bar takes height only for a main menu that has visible items.
int TCustomForm::MenuHeight() const {
  auto* main = dynamic_cast<TMainMenu*>(menu_);
  return main != nullptr && main->HasVisibleItems() ? TMainMenu::BarHeight : 0;
}

// This counts every fsMDIChild form the Screen knows, and gives 0 unless this form is an
// fsMDIForm.
int TCustomForm::MDIChildCount() const {
  int n = 0;
  for (TCustomForm* f : Screen()->forms_) {
    if (f->FormStyle() == fsMDIChild) ++n;
  }
  return formStyle_ == fsMDIForm ? n : 0;
}

// Indexes count MDI children in the Screen's order, and an index past the last one throws.
TCustomForm* TCustomForm::MDIChildren(int index) const {
  int n = 0;
  for (TCustomForm* f : Screen()->forms_) {
    if (f->FormStyle() == fsMDIChild && n++ == index) return f;
  }
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (formStyle_ != fsMDIForm) return nullptr;
  TCustomForm* active = Screen()->ActiveForm();
  return active != nullptr && active->FormStyle() == fsMDIChild ? active : nullptr;
}

int TCustomForm::FormIndex() const {
  const auto& forms = Screen()->forms_;
  auto it = std::find(forms.begin(), forms.end(), this);
  return it == forms.end() ? -1 : int(it - forms.begin());
}

// The frame sizes are fixed; the heights include the caption. A sizeable frame takes 8 by 27 and a
// tool window 6 by 21.
int TCustomForm::NonClientWidth() const {
  switch (borderStyle_) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 8;
    default: return 6;
  }
}

int TCustomForm::NonClientHeight() const {
  switch (borderStyle_) {
    case bsNone: return 0;
    case bsSizeable: return 8 + 19;
    case bsSizeToolWin: return 8 + 15;
    case bsToolWindow: return 6 + 15;
    default: return 6 + 19;
  }
}

// The client area is never negative: a 320x240 sizeable form with no menu has 312x213.
TRect TCustomForm::ClientRect() const {
  return Rect(0, 0, std::max(0, Width() - NonClientWidth()),
              std::max(0, Height() - NonClientHeight() - MenuHeight()));
}

TPoint TCustomForm::ClientOrigin() const { return TPoint{0, MenuHeight()}; }

// The sum is done in 64 bits and clamped to 0..kMaxCoord, so a very large v cannot overflow an
// int.
void TCustomForm::SetClientWidth(int v) {
  SetWidth(int(std::clamp<qint64>(qint64(v) + NonClientWidth(), 0, kMaxCoord)));
}
void TCustomForm::SetClientHeight(int v) {
  SetHeight(int(std::clamp<qint64>(qint64(v) + NonClientHeight() + MenuHeight(), 0, kMaxCoord)));
}

// WA_DeleteOnClose is turned off, so closing never deletes the widget. Whether the window hides,
// frees or stays is left to Close.
QWidget* TCustomForm::CreateWidget(QWidget* parentWidget) {
  auto* w = new TFormWidget(parentWidget);
  // A border style given before the window was made shapes it too.
  if (parentWidget == nullptr && borderStyle_ != bsSizeable)
    w->setWindowFlags(WindowFlagsOf(borderStyle_));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->setAutoFillBackground(true);
  w->setWindowTitle(Caption());
  if (auto* main = dynamic_cast<TMainMenu*>(menu_)) main->BuildMenuBar(w, ClientWidth());
  return w;
}

// An embedded form takes ordinary control geometry. A top-level widget is sized to the client area
// plus the menu bar.
void TCustomForm::UpdateWidgetGeometry() {
  QWidget* w = WidgetIfMade();
  if (w == nullptr) return;
  if (Parent() != nullptr) {
    TWinControl::UpdateWidgetGeometry();
    return;
  }
  auto* fw = static_cast<TFormWidget*>(w);
  fw->Syncing = true;
  const TRect client = ClientRect();
  // Left and Top place the window's frame, as on the system the forms were laid out for: a
  // form at 0, 0 keeps its title bar on the screen.
  w->resize(client.Width(), client.Height() + MenuHeight());
  w->move(Left(), Top());
  if (auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
    bar->setGeometry(0, 0, client.Width(), MenuHeight());
  fw->Syncing = false;
}

void TCustomForm::TextChanged() {
  if (QWidget* w = WidgetIfMade()) w->setWindowTitle(Caption());
}

// This is the inverse of UpdateWidgetGeometry: the widget's height includes the menu bar, so the
// client height is height minus the menu, and the frame and the menu are then added back. A
// 312x213 widget on a sizeable form with no menu gives 320x240.
void TCustomForm::WindowGeometryChanged(int left, int top, int width, int height) {
  SetBounds(left, top, width + NonClientWidth(),
            height - MenuHeight() + NonClientHeight() + MenuHeight());
}

void TCustomForm::WindowActivated() {
  if (Screen()->ActiveForm() != this) Screen()->SetActiveForm(this);
}

// A hidden form is shown off screen just long enough to be grabbed. processEvents lets layout and
// painting finish before the grab. If the file cannot be saved, this throws.
void TCustomForm::RenderToPng(const QString& path) {
  QWidget* w = Widget();
  const bool shown = w->isVisible();
  if (!shown) {
    w->setAttribute(Qt::WA_DontShowOnScreen, true);
    w->show();
  }
  QCoreApplication::processEvents();
  const bool ok = w->grab().save(path, "PNG");
  if (!shown) {
    w->hide();
    w->setAttribute(Qt::WA_DontShowOnScreen, false);
  }
  if (!ok) throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(path));
}

// ---- Frames and data modules -------------------------------------------------------------

ORV_DESCRIBE(TCustomFrame) {}
ORV_DESCRIBE(TFrame) {}

TCustomFrame::TCustomFrame(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 320, 240);
  SetTabStop(true);
}

// Frames have no OnCreate. When reading the component text fails, the frame frees itself and
// rethrows.
void TCustomFrame::AfterConstruction() {
  TWinControl::AfterConstruction();
  createNew_ = TakeSkipResources();
  if (createNew_) return;
  try {
    InitInheritedComponent(this, TFrame::StaticClass());
  } catch (...) {
    Free();
    throw;
  }
}

void TCustomFrame::ForEachActionList(const std::function<void(TCustomActionList*)>& f) const {
  for (TComponent* c : ComponentList()) {
    if (auto* list = dynamic_cast<TCustomActionList*>(c)) f(list);
  }
}

// When a frame moves to another form, its lists are unregistered from the old form and registered
// with the new one.
void TCustomFrame::SetParent(TWinControl* parent) {
  TCustomForm* oldForm = ParentForm();
  TWinControl::SetParent(parent);
  TCustomForm* newForm = ParentForm();
  if (oldForm == newForm) return;
  ForEachActionList([&](TCustomActionList* list) {
    if (oldForm != nullptr) oldForm->RemoveActionList(list);
    if (newForm != nullptr && !KeepActionListsOut) newForm->AddActionList(list);
  });
}

// This covers lists inserted into or removed from the frame after it has been placed on a form.
void TCustomFrame::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  auto* list = dynamic_cast<TCustomActionList*>(component);
  if (list == nullptr || list->Owner() != this) return;
  if (TCustomForm* form = ParentForm()) {
    if (operation == opInsert && !KeepActionListsOut)
      form->AddActionList(list);
    else if (operation == opRemove)
      form->RemoveActionList(list);
  }
}

ORV_DESCRIBE(TDataModule) {
  c.Prop("OnCreate", &TDataModule::OnCreate);
  c.Prop("OnDestroy", &TDataModule::OnDestroy);
}

// A data module stays in the Screen's list until it is destroyed.
TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {
  Screen()->dataModules_.push_back(this);
}

TDataModule::~TDataModule() {
  auto& list = Screen()->dataModules_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// This works like the form's AfterConstruction: if OnCreate throws, OnDestroy still runs through
// Free.
void TDataModule::AfterConstruction() {
  TComponent::AfterConstruction();
  createNew_ = TakeSkipResources();
  try {
    if (!createNew_) InitInheritedComponent(this, TDataModule::StaticClass());
    created_ = true;
    OnCreate(this);
  } catch (...) {
    Free();
    throw;
  }
}

void TDataModule::BeforeDestruction() {
  if (created_) {
    try {
      OnDestroy(this);
    } catch (...) {
      HandleEntryException(this);
    }
  }
  TComponent::BeforeDestruction();
}

// When reading, these properties are accepted and thrown away, so data-module texts that carry
// them still load; writing defines none of them.
void TDataModule::DefineProperties(TFiler* filer) {
  static const char* const kIgnored[] = {"Left",
                                         "Top",
                                         "Width",
                                         "Height",
                                         "HorizontalOffset",
                                         "VerticalOffset",
                                         "OldCreateOrder",
                                         "PixelsPerInch",
                                         "TextHeight"};
  if (!filer->IsReader()) return;
  for (const char* name : kIgnored)
    filer->DefineProperty(
        QLatin1String(name), [](const TTextValue&) {}, nullptr, false);
}

// A null control gives a null form.
TCustomForm* GetParentForm(TControl* control) {
  return control != nullptr ? control->ParentForm() : nullptr;
}
