#pragma once
// The build progress frame of a report run: the stage, the share of records done, the time
// spent and left, and the button that stops the build.
#include "platform/ui/comctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "reports/run/progress.h"

#include <functional>

class TRepsProgressFrame : public TFrame {
  ORV_CLASS(TRepsProgressFrame, TFrame)
  explicit TRepsProgressFrame(TComponent* owner) : TFrame(owner) {}
  void Loaded() override;

  // The labels and the bar say what the view says.
  void ShowView(const TProgressView& view);
  // Stops the build: asks OnBreak once; the button stays disabled from then on.
  void butBreakClick(TObject* sender);
  std::function<void()> OnBreak;

  TLabel* lbState = nullptr;
  TLabel* lbProcCap = nullptr;
  TLabel* lbProc = nullptr;
  TLabel* lbAlreadyCap = nullptr;
  TLabel* lbAlready = nullptr;
  TLabel* lbRestCap = nullptr;
  TLabel* lbRest = nullptr;
  TProgressBar* prgReps = nullptr;
  TButton* butBreak = nullptr;
};
