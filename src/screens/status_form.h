#pragma once
// The status log window ("Строка состояния"): status texts, newest first, at most 4000.
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TStatusForm : public TForm {
  ORV_CLASS(TStatusForm, TForm)
  explicit TStatusForm(TComponent* owner) : TForm(owner) {}
  void Loaded() override;
  // Inserts "dd.mm.yyyy hh:nn:ss.zzz : text" at the top; the oldest line goes past 4000.
  void AddLine(const QString& text);
  static constexpr int kMaxLines = 4000;
  TMemo* Memo = nullptr;
};

namespace orvstatusf {
// The process's status window, nullptr until the first status text.
TStatusForm* StatusForm();
TStatusForm* NeedStatusForm();
}  // namespace orvstatusf
