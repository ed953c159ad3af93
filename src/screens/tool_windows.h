#pragma once
// The small tool windows: TUtilForm (client panel, bottom strip, the arguments it was shown
// with) and TResultForm (OK and Cancel, a top strip that carries the caption and maximises
// or drags the window).
//
// Arguments and results travel through orvlib99::PendingArgs(): a caller stores a stack and
// shows the form; the form's show takes it over as Args (an empty stack when none was
// pending) and clears the slot. OK clears whatever is pending and the dialog's own OK then
// stores its result there; Cancel leaves it empty. The caller owns a result it takes out.
#include "base_form.h"
#include "platform/ui/extctrls.h"

#include <memory>

class TYA;
namespace orvlib {
class TFormVar;
}

class TUtilForm : public TBaseForm {
  ORV_CLASS(TUtilForm, TBaseForm)
  explicit TUtilForm(TComponent* owner);
  ~TUtilForm() override;

  void FormShow(TObject* sender);
  virtual void OkBtnClick(TObject* sender);
  TYA* Args() const { return args_.get(); }

  TPanel* ButtomPanel = nullptr;
  TPanel* ClientPanel = nullptr;

 private:
  std::unique_ptr<TYA> args_;
};

class TResultForm : public TUtilForm {
  ORV_CLASS(TResultForm, TUtilForm)
  explicit TResultForm(TComponent* owner) : TUtilForm(owner) {}

  // The window text; writing it also titles the top strip when the strip has a font of its
  // own (with the parent's font the strip stays blank).
  QString ResultCaption() const { return Caption(); }
  virtual void SetResultCaption(const QString& text);

  void FormCreate(TObject*) { dragX_ = dragY_ = -1; }
  void ResultPanelDblClick(TObject*);
  void ResultPanelMouseDown(TObject*, TMouseButton, TShiftState, int x, int y);
  void ResultPanelMouseMove(TObject*, TShiftState, int x, int y);
  void ResultPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) { dragX_ = dragY_ = -1; }

  TPanel* TopPanel = nullptr;
  TControl* OkBtn = nullptr;
  TControl* CancelBtn = nullptr;

 private:
  int dragX_ = -1, dragY_ = -1;
};

namespace orvutilf {

// Drops what is pending and leaves args (taken over; may be nullptr) there instead.
void SetPendingArgs(TYA* args);
// The pending stack for the caller to own; nullptr when none or empty.
std::unique_ptr<TYA> TakePendingResult();
// Shows the window of var (made from formClass when it has none) modally on args and takes
// its result. An error clears the slot too: no later window may take these arguments, which
// name objects of the caller's, for its own.
std::unique_ptr<TYA> ExecuteWithArgs(TClass formClass, orvlib::TFormVar& var, TYA* args);

}  // namespace orvutilf
