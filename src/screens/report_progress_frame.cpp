#include "report_progress_frame.h"

#include "fields.h"

ORV_DESCRIBE(TRepsProgressFrame) {
  c.Field("lbState", &TRepsProgressFrame::lbState);
  c.Field("lbProcCap", &TRepsProgressFrame::lbProcCap);
  c.Field("lbProc", &TRepsProgressFrame::lbProc);
  c.Field("lbAlreadyCap", &TRepsProgressFrame::lbAlreadyCap);
  c.Field("lbAlready", &TRepsProgressFrame::lbAlready);
  c.Field("lbRestCap", &TRepsProgressFrame::lbRestCap);
  c.Field("lbRest", &TRepsProgressFrame::lbRest);
  c.Field("prgReps", &TRepsProgressFrame::prgReps);
  c.Field("butBreak", &TRepsProgressFrame::butBreak);
  c.Method("butBreakClick", &TRepsProgressFrame::butBreakClick);
}

void TRepsProgressFrame::Loaded() {
  TFrame::Loaded();
  screens::BindFields(this);
}

namespace {
// A value follows its caption and stops short of the button: fonts here may be wider than
// the layout's.
void Follow(TControl* value, TControl* caption, int right) {
  if (value == nullptr || caption == nullptr) return;
  const int left = qMax(value->Left(), caption->Left() + caption->Width() + 4);
  value->SetBounds(left, value->Top(), qMax(0, qMin(value->Width(), right - left)),
                   value->Height());
}
}  // namespace

void TRepsProgressFrame::ShowView(const TProgressView& view) {
  const int right = butBreak ? butBreak->Left() - 4 : Width();
  Follow(lbProc, lbProcCap, right);
  Follow(lbAlready, lbAlreadyCap, lbRestCap ? lbRestCap->Left() - 4 : right);
  Follow(lbRest, lbRestCap, right);
  if (lbState) lbState->SetCaption(view.Stage);
  // No share to show (a wait for the server, a part whose count comes at its end): the
  // records done, if any.
  if (lbProc && !view.Measured)
    lbProc->SetCaption(view.RecordsDone > 0
                           ? QStringLiteral("%1 записей").arg(view.RecordsDone)
                           : QString());
  if (lbProc && view.Measured) {
    QString text = QString::number(view.Percent) + QLatin1Char('%');
    if (view.RecordsTotal > 0)
      text += QStringLiteral(" (%1 из %2 записей)").arg(view.RecordsDone).arg(view.RecordsTotal);
    else if (view.RecordsDone > 0)
      text += QStringLiteral(" (%1 записей)").arg(view.RecordsDone);
    lbProc->SetCaption(text);
  }
  if (lbAlready) lbAlready->SetCaption(view.Elapsed);
  if (lbRest) lbRest->SetCaption(view.Remaining);
  if (prgReps) {
    // An empty range makes the bar a busy indicator.
    const int max = view.Measured ? 100 : 0;
    if (prgReps->Max() != max) prgReps->SetMax(max);
    prgReps->SetPosition(view.Percent);
  }
}

void TRepsProgressFrame::butBreakClick(TObject*) {
  if (butBreak) {
    if (!butBreak->Enabled()) return;
    butBreak->SetEnabled(false);
  }
  if (OnBreak) OnBreak();
}
