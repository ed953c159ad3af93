// The component layer's forms behind the script host, apart from form_services.cpp: a program
// without a window never links them, and so never loads Qt Widgets.
#include "script/form_services.h"

#include "platform/ui/forms.h"
#include "platform/ui/messages.h"

// Checks real class inheritance, unlike the headless name match, so a class not descended from
// TCustomForm is not a form here.
bool TUIFormServices::IsForm(const TComponent* component) {
  return component != nullptr && component->InheritsFrom(TCustomForm::StaticClass());
}

bool TUIFormServices::IsMDIChild(const TComponent* form) {
  auto* f = dynamic_cast<const TCustomForm*>(form);
  return f != nullptr && f->FormStyle() == fsMDIChild;
}

bool TUIFormServices::IsFrameClass(TClass cls) {
  return cls != nullptr && cls->InheritsFrom(TCustomFrame::StaticClass());
}

TClass TUIFormServices::ApplicationClass() { return TApplication::StaticClass(); }

TComponent* TUIFormServices::Application() { return ::Application; }

// With no application object there is no main form, and then PostToMainForm posts nothing.
TComponent* TUIFormServices::MainForm() {
  return ::Application != nullptr ? ::Application->MainForm() : nullptr;
}

void TUIFormServices::Show(TComponent* form) {
  if (auto* f = dynamic_cast<TCustomForm*>(form)) f->Show();
}

// Components that are not forms are ignored; the window state is set before Show is called.
void TUIFormServices::ShowMaximized(TComponent* form) {
  if (auto* f = dynamic_cast<TCustomForm*>(form)) {
    f->SetWindowState(wsMaximized);
    f->Show();
  }
}

int TUIFormServices::ShowModal(TComponent* form) {
  auto* f = dynamic_cast<TCustomForm*>(form);
  // Components that are not forms answer 0, whereas the headless services answer 2 for any
  // component.
  return f != nullptr ? int(f->ShowModal()) : 0;
}

void TUIFormServices::PostToMainForm(int message, qint64 wParam, qint64 lParam) {
  if (TComponent* main = MainForm()) PostMessageTo(main, quint32(message), wParam, lParam);
}

// A function-local static, constructed on the first call and shared by every caller.
IScriptFormServices& orvformsvc::UIForms() {
  static TUIFormServices ui;
  return ui;
}
