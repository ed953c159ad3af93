/*
 * Shows forms modally around the active form, makes forms on demand through a TFormVar that holds
 * only a handle, and draws cell text of several lines. ShowModalForm disables the form that was
 * active and, whether ShowModal returns or throws, enables it again and restores its focus.
 * ExecuteForm builds on ShowModalForm, while ExecuteFormOnce calls ShowModal directly and frees
 * the form it made. After a modal run, forms and controls are looked up again by handle, so one
 * that was freed meanwhile is skipped rather than touched.
 */
#include "core/routines_forms.h"

#include "platform/ui/qtdialogs.h"
#include "platform/ui/uiclasses.h"

namespace orvlib {

int ShowModalForm(TCustomForm* form) {
  if (form == nullptr) throw EInvalidOperation(QStringLiteral("No form to show"));
  TCustomForm* active = Screen()->ActiveForm();
  // A handle of 0 means there is nothing to disable: there is no active form, or the form to show
  // is itself the active one.
  const qint64 activeHandle = active != nullptr && active != form ? active->ObjectHandle() : 0;
  qint64 controlHandle = 0;
  if (activeHandle != 0) {
    if (TWinControl* c = active->ActiveControl()) controlHandle = c->ObjectHandle();
    active->SetEnabled(false);
  }
  // Both objects are looked up again by handle because either may have been freed during the modal
  // run. A control that now belongs to another form is dropped.
  auto restore = [&] {
    auto* a = dynamic_cast<TCustomForm*>(TObject::FromHandle(activeHandle));
    if (a == nullptr) return;
    a->SetEnabled(true);
    auto* c = dynamic_cast<TWinControl*>(TObject::FromHandle(controlHandle));
    if (c != nullptr && c->ParentForm() != a) c = nullptr;
    // A form that can take focus gets it, then the saved control if that control can focus;
    // otherwise its active control is cleared.
    if (a->Visible() && a->CanFocus()) {
      a->SetFocus();
      if (c != nullptr && c->CanFocus())
        a->FocusControl(c);
      else
        a->SetActiveControl(nullptr);
    } else {
      // An invisible or unfocusable form only has the control recorded as active, without
      // focusing.
      a->SetActiveControl(c);
    }
  };
  int result = mrNone;
  try {
    result = form->ShowModal();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

// The variable keeps the form after the run, so later calls reuse it. A form that freed itself
// reads as null, and a new one is made.
int ExecuteForm(TClass formClass, TFormVar& var) {
  TCustomForm* form = var.Get();
  if (form == nullptr) {
    if (Application == nullptr) throw EInvalidOperation(QStringLiteral("No application"));
    form = Application->CreateForm(formClass);
    var.Set(form);
  }
  return ShowModalForm(form);
}

int ExecuteFormOnce(TClass formClass, TFormVar& var) {
  // A form the variable already holds is shown with plain ShowModal: no form is disabled and this
  // form is not freed.
  if (TCustomForm* kept = var.Get()) return kept->ShowModal();
  if (Application == nullptr) throw EInvalidOperation(QStringLiteral("No application"));
  TCustomForm* form = Application->CreateForm(formClass);
  var.Set(form);
  // The handle is taken before the run because the form pointer may dangle afterwards.
  const qint64 handle = form->ObjectHandle();
  auto done = [&] {
    // The form may have freed itself meanwhile: free it only while it lives.
    if (auto* f = dynamic_cast<TCustomForm*>(TObject::FromHandle(handle))) f->Free();
    var.Clear();
  };
  int result = mrNone;
  try {
    result = form->ShowModal();
  } catch (...) {
    done();
    throw;
  }
  done();
  return result;
}

qint64 PerformMessage(TControl* control, quint32 msg, qint64 wParam, qint64 lParam) {
  if (control == nullptr) return 0;
  return control->Perform(msg, wParam, lParam);
}

namespace {
// Text with no CR or LF is one line. CRLF is collapsed first so that it counts as one break:
// "a\r\nb" gives "a" and "b".
QStringList CellTextLines(const QString& text) {
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return {text};
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}
}  // namespace

void DrawCellText(TCanvas* canvas, const ::TRect& cell, const QString& text, ::TAlignment alignment,
                  ::TTextLayout layout) {
  if (canvas == nullptr) return;
  // Maps the global alignment and layout values onto the orvlib ones taken by CellTextRect.
  const TAlignment a = alignment == ::taRightJustify ? taRightJustify
                       : alignment == ::taCenter     ? taCenter
                                                     : taLeftJustify;
  const TTextLayout l = layout == ::tlBottom ? tlBottom : layout == ::tlCenter ? tlCenter : tlTop;
  const TRect box{cell.Left, cell.Top, cell.Right, cell.Bottom};
  // A caption of several lines (a break is CR, LF or both) is a block of lines laid out as one
  // text, each line aligned on its own.
  const QStringList lines = CellTextLines(text);
  // One line's height is measured on the whole text. The block height is the line height times the
  // line count, so a vertical layout places all lines together: three 14-pixel lines lay out as
  // one 42-pixel block.
  const int lineHeight = canvas->TextHeight(text);
  const int height = lineHeight * int(lines.size());
  // Each line starts at the block's top plus its index times the line height.
  for (int i = 0; i < lines.size(); ++i) {
    // A left-aligned line needs no width: measuring it would lay it out once more.
    const TRect r =
        CellTextRect(box, a == taLeftJustify ? 0 : canvas->TextWidth(lines[i]), height, a, l);
    const ::TRect out{r.Left, r.Top + i * lineHeight, r.Right, r.Bottom};
    // Lines pushed below the cell's bottom give an empty rectangle and are not drawn.
    if (out.Right <= out.Left || out.Bottom <= out.Top) continue;
    canvas->TextRect(out, out.Left, out.Top, lines[i]);
  }
}

// Installs the TBitmap factory that AcquireSharedBitmap uses to make the shared bitmap on first
// use.
void InitializeForms() {
  RegisterUIClasses();
  SetSharedBitmapFactory([]() -> TObject* { return new TBitmap; });
  InstallQtDialogsWhenShown();
}

}  // namespace orvlib
