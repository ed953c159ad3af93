/*
 * Registers the members of the two tool windows that forms and scripts reach by name, and passes
 * argument stacks through the single slot orvlib99::PendingArgs(). ExecuteWithArgs puts a stack in
 * the slot, runs the form, then takes whatever the slot holds as the result. FormShow moves the
 * pending stack into the form's Args and empties the slot, and OkBtnClick empties it again.
 * TResultForm keeps the point where the mouse was pressed in dragX_/dragY_, with -1 meaning no
 * drag, so that its top panel can drag or maximise the window.
 */
#include "tool_windows.h"

#include "core/root_environment.h"
#include "core/routines_forms.h"
#include "script/application.h"
#include "script/function_components.h"

ORV_DESCRIBE(TUtilForm) {
  c.Field("ButtomPanel", &TUtilForm::ButtomPanel);
  c.Field("ClientPanel", &TUtilForm::ClientPanel);
  c.Method("FormShow", &TUtilForm::FormShow);
  c.Method("OkBtnClick", &TUtilForm::OkBtnClick);
}

ORV_DESCRIBE(TResultForm) {
  c.Prop("Caption", &TResultForm::ResultCaption, &TResultForm::SetResultCaption);
  c.Field("TopPanel", &TResultForm::TopPanel);
  c.Field("OkBtn", &TResultForm::OkBtn);
  c.Field("CancelBtn", &TResultForm::CancelBtn);
  c.Method("FormCreate", &TResultForm::FormCreate);
  c.Method("ResultPanelDblClick", &TResultForm::ResultPanelDblClick);
  c.Method("ResultPanelMouseDown", &TResultForm::ResultPanelMouseDown);
  c.Method("ResultPanelMouseMove", &TResultForm::ResultPanelMouseMove);
  c.Method("ResultPanelMouseUp", &TResultForm::ResultPanelMouseUp);
}

TUtilForm::TUtilForm(TComponent* owner) : TBaseForm(owner) {}
TUtilForm::~TUtilForm() = default;

void TUtilForm::FormShow(TObject* sender) {
  TBaseForm::FormShow(sender);
  TYA*& pending = orvlib99::PendingArgs();
  // The form takes ownership of the pending stack. When nothing is pending it makes a new empty
  // TYA, so Args() is never null once the form has been shown.
  args_.reset(pending != nullptr ? pending : new TYA(nullptr));
  // The slot must be cleared here because args_ now owns the stack; if the slot still pointed at
  // it, a later delete through the slot would free it a second time.
  pending = nullptr;
}

void TUtilForm::OkBtnClick(TObject*) {
  TYA*& pending = orvlib99::PendingArgs();
  // Whatever is still pending is dropped, so the slot is empty before the dialog's own OK handling
  // stores its result there.
  delete pending;
  pending = nullptr;
}

void TResultForm::SetResultCaption(const QString& text) {
  SetCaption(text);
  if (TopPanel != nullptr && !TopPanel->ParentFont()) TopPanel->SetCaption(text);
}

void TResultForm::ResultPanelDblClick(TObject*) {
  // Resetting the drag point makes a double-click that comes between press and release toggle the
  // window state without also dragging it.
  dragX_ = dragY_ = -1;
  SetWindowState(WindowState() == wsNormal ? wsMaximized : wsNormal);
}

void TResultForm::ResultPanelMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  dragX_ = x;
  dragY_ = y;
}

void TResultForm::ResultPanelMouseMove(TObject*, TShiftState, int x, int y) {
  if (dragX_ == -1 && dragY_ == -1) return;
  // Moves the window by the pointer's offset from the press point. For example, pressed at x=10
  // and moved to x=25 gives Left+15. Width and height stay the same.
  SetBounds(Left() + x - dragX_, Top() + y - dragY_, Width(), Height());
}

namespace orvutilf {

void SetPendingArgs(TYA* args) {
  TYA*& pending = orvlib99::PendingArgs();
  delete pending;
  pending = args;
}

std::unique_ptr<TYA> TakePendingResult() {
  TYA*& pending = orvlib99::PendingArgs();
  std::unique_ptr<TYA> result(pending);
  pending = nullptr;
  // An empty stack counts as no result, so callers only need to check for nullptr.
  if (result != nullptr && result->Count() == 0) result.reset();
  return result;
}

std::unique_ptr<TYA> ExecuteWithArgs(TClass formClass, orvlib::TFormVar& var, TYA* args) {
  SetPendingArgs(args);
  try {
    orvlib::ExecuteForm(formClass, var);
  } catch (...) {
    // Any error clears the slot before the exception is rethrown, so the caller's arguments are
    // freed.
    SetPendingArgs(nullptr);
    throw;
  }
  return TakePendingResult();
}

}  // namespace orvutilf
