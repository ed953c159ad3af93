/*
 * Keeps one status window, found through a stored handle, whose memo lists time-stamped lines with
 * the newest on top.
 */
#include "status_form.h"

#include "fields.h"
#include "core/toolbox.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"

namespace {
// Handle of the form NeedStatusForm created; 0 before that.
qint64 gStatusForm = 0;
}

ORV_DESCRIBE(TStatusForm) { c.Field("Memo", &TStatusForm::Memo); }

void TStatusForm::AddLine(const QString& text) {
  if (Memo == nullptr) return;
  TStrings* lines = Memo->Lines();
  // New lines go on top; beyond kMaxLines the oldest ones at the bottom are dropped.
  lines->Insert(0, orvsys::FormatDateTimeLocal(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), Now()) +
                       QStringLiteral(" : ") + text);
  while (lines->Count() > kMaxLines) lines->Delete(lines->Count() - 1);
}

namespace orvstatusf {
TStatusForm* StatusForm() { return dynamic_cast<TStatusForm*>(TObject::FromHandle(gStatusForm)); }
TStatusForm* NeedStatusForm() {
  if (TStatusForm* f = StatusForm()) return f;
  // Created owned by Application and remembered by handle, so later calls reuse it while it
  // exists.
  auto* f = static_cast<TStatusForm*>(CreateComponentOfClass(TStatusForm::StaticClass(), Application));
  gStatusForm = f->ObjectHandle();
  return f;
}
}  // namespace orvstatusf

void TStatusForm::Loaded() {
  TForm::Loaded();
  screens::BindFields(this);
}
