#pragma once
// The window of a report run started from the client: the run's log as rich text (its marked
// segments coloured), the key that ends a pause, and the close that breaks the run. The host
// below makes one per run, shows it when the run brings its log up, keeps it open after the
// run so that its user can read the log, and shows the build progress in a window of its own.
#include "platform/ui/forms.h"
#include "platform/ui/richedits.h"

#include <functional>

class TRF;
class TRepsProgressFrame;

class TRepsRunForm : public TForm {
  ORV_CLASS(TRepsRunForm, TForm)
  explicit TRepsRunForm(TComponent* owner) : TForm(owner) {}
  void Loaded() override;

  // The first close during a run only breaks it (the run ends as failed at the next key);
  // a second close, a close while STOP waits, or a close after the run closes the window.
  void FormClose(TObject* sender, TCloseAction& action);
  // Any key ends a pause.
  void FormKeyPress(TObject* sender, QChar& key);
  // The log is repainted after every change: messages of long work appear at once.
  void reMesChange(TObject* sender);

  // The run's lines and marked segments into the log.
  void LoadLog(const TRF& rf);

  TRichEdit* reMes = nullptr;
  TRF* Run = nullptr;  // none once the run is over
};

namespace orvrepsrunf {

// Registers the client's run host (run windows, progress windows) with the report run, and
// gives the client's runs the build steps that write documents.
void Initialize();
void Finalize();
// Tests: called once at the start of every wait for a key, with the waiting window.
void SetWaitDriver(std::function<void(TRepsRunForm*)> driver);
// The progress frame of the run in progress; nullptr while none is shown.
TRepsProgressFrame* ProgressFrame();
// The run window of the run in progress, else the window the last run left open.
TRepsRunForm* LastRunForm();

}  // namespace orvrepsrunf
