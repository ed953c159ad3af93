#pragma once
// Forms, frames and data modules. The application and the screen have headers of their own,
// included here for the callers of forms.
//
// Creation: a form, frame or data module made through its class (TClass::Create, or
// CreateComponentOfClass) reads the component text of its class chain top down, the
// resource of the oldest ancestor first ("inherited" blocks of the descendants read into what
// the ancestors made), then runs OnCreate. CreateNew reads nothing. A text that fails to read
// frees the half-made object and raises.
//
// Modal run (ShowModal): the other enabled forms are disabled, the form shows, the modal
// driver (tests) is called once, and the loop runs until ModalResult is non-zero. A non-zero
// ModalResult runs CloseQuery and OnClose; caNone resumes the loop. Close (or the window's
// close button) on a modal form runs CloseQuery and OnClose with ModalResult still 0 and,
// accepted, ends the run with mrCancel. After the run the other forms are enabled again.
#include "application.h"
#include "controls.h"
#include "screen.h"

#include <QtCore/QStringList>

#include <functional>

class TMenu;
class TCustomActionList;
class TStrings;

ORV_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
ORV_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
ORV_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
ORV_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
ORV_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
ORV_SET(TBorderIcons, TBorderIcon)

ORV_EVENT(TCloseEvent, void(TObject*, TCloseAction&),
          "procedure(Sender: TObject; var Action: TCloseAction)")
ORV_EVENT(TCloseQueryEvent, void(TObject*, bool&),
          "procedure(Sender: TObject; var CanClose: Boolean)")
ORV_EVENT(TShortCutEvent, void(TObject*, quint16, TShiftState, bool&),
          "procedure(var Msg: TWMKey; var Handled: Boolean)")

using TModalResult = int;
enum : TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
};

// ShortCut values: the key with scShift, scCtrl, scAlt.
enum : quint16 { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
quint16 ShortCut(quint16 key, TShiftState shift);
void ShortCutToKey(quint16 shortCut, quint16& key, TShiftState& shift);
QString ShortCutToText(quint16 shortCut);
// "Ctrl+B", "Alt+Home", "F11", "" (none); an unknown text gives 0.
quint16 TextToShortCut(const QString& text);

// ---- Component-text resources --------------------------------------------------------------

// Registers the component text of a class (compiled-in resources call this at start-up).
void RegisterComponentResource(const QString& className, const QString& text);
// Registers a text under the class its root block names; raises EParserError for a text
// without one.
void RegisterComponentResourceText(const QString& text);
// The text registered for the class name, or an empty string.
QString FindComponentResource(const QString& className);
QStringList ComponentResourceNames();
// Reads the resources of root's class chain, oldest first; false when none was found.
// Errors of the text raise EReadError naming the line.
bool InitInheritedComponent(TComponent* root, TClass stopAt);
// The hook component text uses to bind event names ("OnClick = ButtonClick"): the script
// host resolves script routines; nullptr restores the published-method lookup.
using TFindMethodHook = std::function<TMethod(TComponent* root, const QString& name)>;
void SetFindMethodHook(TFindMethodHook hook);

// Makes a component of the class with the owner; forms and data modules read their resources.
TComponent* CreateComponentOfClass(TClass cls, TComponent* owner);
// The same without resources (CreateNew).
TComponent* CreateNewOfClass(TClass cls, TComponent* owner);

// ---- Forms ---------------------------------------------------------------------------

class TCustomForm : public TWinControl {
  ORV_CLASS(TCustomForm, TWinControl)
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // ---- Showing
  void Show();
  void Hide() override;
  void Close();
  bool CloseQuery();
  TModalResult ShowModal();
  // Frees the form once the current event handler has returned.
  void Release();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool Active() const;
  bool Showing() const override { return Visible(); }

  // ---- Focus
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* control);
  TWinControl* FocusedControl() const;
  void FocusControl(TWinControl* control);
  // Moves focus, running OnExit of what leaves and OnEnter of what gains it.
  void SetFocusedControl(TWinControl* control);
  void SetFocus() override;
  void ControlDestroying(TControl* control);
  void ControlHidden(TControl* control);
  void Next() { SelectNext(FocusedControl(), true, true); }
  void Previous() { SelectNext(FocusedControl(), false, true); }

  // ---- Keys
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  // OnShortCut, the menu, then the action lists of the form and its frames.
  virtual bool IsShortCut(quint16 key, TShiftState shift);
  // Enter clicks the default button, Escape the cancel button.
  virtual bool DialogKey(quint16 key);
  // F10: the menu bar takes the keys at its first menu; false without a menu bar.
  bool ActivateMenuBar();
  // The action lists the form dispatches shortcuts to (kept through Notification).
  const std::vector<TCustomActionList*>& ActionLists() const { return actionLists_; }
  void AddActionList(TCustomActionList* list);
  void RemoveActionList(TCustomActionList* list);
  // Explicit lists, the form's own lists and those of its frames, in that order.
  std::vector<TCustomActionList*> CollectActionLists() const;
  // The idle update: every action of the form's lists updates itself.
  virtual void UpdateActions();

  // ---- Window
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  TMenu* Menu() const { return menu_; }
  void SetMenu(TMenu* menu);
  bool ShowInTaskBar() const { return true; }
  int MDIChildCount() const;
  TCustomForm* MDIChildren(int index) const;
  TCustomForm* ActiveMDIChild() const;
  void Cascade() {}
  void Tile() {}
  int FormIndex() const;  // position in Screen.Forms

  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void SetClientWidth(int v) override;
  void SetClientHeight(int v) override;
  // Frame sizes around the client area for the border style.
  int NonClientWidth() const;
  int NonClientHeight() const;

  // The form rendered offscreen to a PNG file (made and laid out first).
  void RenderToPng(const QString& path);

  void Notification(TComponent* component, TOperation operation) override;
  void DefaultHandler(TMessage& message) override;
  void Loaded() override;
  // Called by the window when its close button is pressed.
  void CloseFromWindow();
  // The window moved or was resized by the user.
  void WindowGeometryChanged(int left, int top, int width, int height);
  void WindowActivated();

  TNotifyEvent OnActivate;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnHide;
  TNotifyEvent OnShow;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidgetGeometry() override;
  void TextChanged() override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  void CloseModal();
  void PlaceOnScreen();

 private:
  friend class TApplication;
  friend TComponent* CreateNewOfClass(TClass cls, TComponent* owner);
  void ShowWindow();
  void HideWindow();
  int MenuHeight() const;

  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool closedByClose_ = false;
  bool keyPreview_ = false;
  bool createNew_ = false;
  bool created_ = false;
  bool placed_ = false;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDefaultPosOnly;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  TMenu* menu_ = nullptr;
  qint64 activeControl_ = 0;
  qint64 focusedControl_ = 0;
  std::vector<TCustomActionList*> actionLists_;
};

class TForm : public TCustomForm {
  ORV_CLASS(TForm, TCustomForm)
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A form part placed on other forms; its action lists serve the form's shortcuts unless
// KeepActionListsOut is set.
class TCustomFrame : public TWinControl {
  ORV_CLASS(TCustomFrame, TWinControl)
  explicit TCustomFrame(TComponent* owner);
  void AfterConstruction() override;
  void SetParent(TWinControl* parent) override;
  void Notification(TComponent* component, TOperation operation) override;
  bool KeepActionListsOut = false;

 private:
  friend TComponent* CreateNewOfClass(TClass cls, TComponent* owner);
  void ForEachActionList(const std::function<void(TCustomActionList*)>& f) const;
  bool createNew_ = false;
};

class TFrame : public TCustomFrame {
  ORV_CLASS(TFrame, TCustomFrame)
  explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

// A container of non-visual components, made from its resource.
class TDataModule : public TComponent {
  ORV_CLASS(TDataModule, TComponent)
  explicit TDataModule(TComponent* owner);
  ~TDataModule() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void DefineProperties(TFiler* filer) override;
  // The control that shows what the module holds: while it is out of sight (on a page behind
  // the one in front) the module's action lists take no keys. nullptr when it serves none.
  virtual TControl* HostControl() const { return nullptr; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

 private:
  friend TComponent* CreateNewOfClass(TClass cls, TComponent* owner);
  bool createNew_ = false;
  bool created_ = false;
};

// The form a component belongs to: itself, or the nearest owner that is a form.
TCustomForm* GetParentForm(TControl* control);
