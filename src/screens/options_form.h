#pragma once
// The options form: automatic saving (with or without confirmation), refreshing trees and
// lookups on save and at intervals. Options are not stored: every start and every Cancel
// returns to the defaults. Applying them sets the commit mode and the three timers, whose
// ticks post to the main window (0x2B38 refresh trees, 0x2B39 lookups, 0x2B3A autosave).
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

#include <functional>

class TOpForm : public TForm {
  ORV_CLASS(TOpForm, TForm)
  explicit TOpForm(TComponent* owner);
  ~TOpForm() override;
  void Loaded() override;

  void FormCreate(TObject*);
  void OkBtnClick(TObject*);
  void CancelBtnClick(TObject*);
  void RefreshTreeTimerTimer(TObject*);
  void RefreshLookupsTimerTimer(TObject*);
  void AutosaveTimerTimer(TObject*);

  void LoadOptions();
  void SaveOptions();
  void ApplyOptions();

  // What the main data module reads.
  bool Autosave() const;
  bool ConfirmAutosave() const;  // checked or grayed
  bool RefreshTreeOnSave() const;
  bool RefreshLookupsOnSave() const;

  // Radio item index (0 "Вручную", 1..5) → timer interval in ms; 0 means no timer.
  static int IntervalMs(int itemIndex);

  TCheckBox* AutosaveCB = nullptr;
  TCheckBox* AutosaveConfirmCB = nullptr;
  TRadioGroup* AutosaveRG = nullptr;
  TCheckBox* RefreshTreeCB = nullptr;
  TRadioGroup* RefreshTreeRG = nullptr;
  TCheckBox* RefreshLookupsCB = nullptr;
  TRadioGroup* RefreshLookupsRG = nullptr;
  TTimer* AutosaveTimer = nullptr;
  TTimer* RefreshTreeTimer = nullptr;
  TTimer* RefreshLookupsTimer = nullptr;

 private:
  void SetTimer(TTimer* timer, TRadioGroup* group);
};

namespace orvopf {
// The options form of the process (nullptr until the main window makes it).
TOpForm* OpForm();
// Where the timers post: the main form of the application (tests replace it).
using TPoster = std::function<void(quint32 message)>;
void SetPoster(TPoster poster);
}  // namespace orvopf
