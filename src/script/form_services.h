#pragma once
// What the script host needs of forms, frames and the application object. Programs with
// windows make the component layer's own forms the default (TUIFormServices, when the full
// runtime library registers); without them the headless services answer, which show
// nothing. A test or a tool installs services of its own over either.
#include "core/root_environment.h"  // IXOrvClientForm, which the host asks created components for
#include "platform/classes/component.h"
#include "platform/classes/intf.h"

class IScriptFormServices {
 public:
  virtual ~IScriptFormServices() = default;
  // A form: shown, modal or not; an MDI child stops a run and lives on.
  virtual bool IsForm(const TComponent* component) = 0;
  virtual bool IsMDIChild(const TComponent* form) = 0;
  // Frames are created inline.
  virtual bool IsFrameClass(TClass cls) = 0;
  // The component library's application class and object (nullptr headless).
  virtual TClass ApplicationClass() = 0;
  virtual TComponent* Application() = 0;
  virtual TComponent* MainForm() = 0;
  virtual void Show(TComponent* form) = 0;
  virtual void ShowMaximized(TComponent* form) = 0;
  virtual int ShowModal(TComponent* form) = 0;
  // Posts a message of the program to the main form; nothing without one.
  virtual void PostToMainForm(int message, qint64 wParam, qint64 lParam) = 0;
};

// Headless: a form is a component whose class chain has "TCustomForm" or "TForm"; an MDI
// child one whose published FormStyle reads "fsMDIChild"; a frame class one whose chain has
// "TCustomFrame" or "TFrame". Nothing is shown: a modal show answers mrCancel (2). With
// Record on, each request is kept in Log.
class THeadlessFormServices : public IScriptFormServices {
 public:
  bool IsForm(const TComponent* component) override;
  bool IsMDIChild(const TComponent* form) override;
  bool IsFrameClass(TClass cls) override;
  TClass ApplicationClass() override { return nullptr; }
  TComponent* Application() override { return nullptr; }
  TComponent* MainForm() override { return nullptr; }
  void Show(TComponent* form) override;
  void ShowMaximized(TComponent* form) override;
  int ShowModal(TComponent* form) override;
  void PostToMainForm(int message, qint64 wParam, qint64 lParam) override;

  // "show Name", "maximized Name", "modal Name", "post $5770", oldest first.
  QStringList Log;
  bool Record = false;
};

// The component layer's forms (form_services_ui.cpp): TCustomForm, its FormStyle and WindowState, TCustomFrame,
// the Application object and its MainForm, and the message bus for posts.
class TUIFormServices : public IScriptFormServices {
 public:
  bool IsForm(const TComponent* component) override;
  bool IsMDIChild(const TComponent* form) override;
  bool IsFrameClass(TClass cls) override;
  TClass ApplicationClass() override;
  TComponent* Application() override;
  TComponent* MainForm() override;
  void Show(TComponent* form) override;
  void ShowMaximized(TComponent* form) override;
  int ShowModal(TComponent* form) override;
  void PostToMainForm(int message, qint64 wParam, qint64 lParam) override;
};

namespace orvformsvc {
// The installed services; the default until others are installed (nullptr restores it).
// The caller keeps ownership.
IScriptFormServices& Forms();
void SetForms(IScriptFormServices* services);
// The services that answer when none are installed: headless until a program with windows
// sets the component layer's (UIForms()); nullptr goes back to headless.
void SetDefaultForms(IScriptFormServices* services);
IScriptFormServices& UIForms();
// True when the class or one of its ancestors is named like that (letter case ignored).
bool ClassChainHas(TClass cls, const QString& name);
}  // namespace orvformsvc
