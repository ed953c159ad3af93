#pragma once
// The frames of a document card. TCardFrame shows the states a document has passed through
// beside the resolutions of the current state ("CardDM"); its view action hides the frame's
// parent and closes both lists, or shows it and opens them again. TRegCardFrame is the list of
// registration cards ("RegCardDM") grouped by registers: a register panel to the left of the
// list, and the list reads only the cards of the register chosen there (its "REGID").
#include "grid_frame.h"

#include "platform/data/dataset.h"

class TOrvDBGrid;
class TOrvFilterGroupBox;
class TPanel;
class TSplitter;

class TCardFrame : public TGroupBoxFrame {
  ORV_CLASS(TCardFrame, TGroupBoxFrame)
  explicit TCardFrame(TComponent* owner) : TGroupBoxFrame(owner) {}
  void AfterConstruction() override;
  void ViewCardActionExecute(TObject* sender);

  TOrvDBGrid* StatesDBGrid = nullptr;
  TSplitter* EventsSplitter = nullptr;
  TPanel* OperPanel = nullptr;
  TOrvFilterGroupBox* EventsGroupBox = nullptr;
  TOrvDBGrid* EventsDBGrid = nullptr;
  TAction* ViewCardAction = nullptr;
};

class TRegCardFrame : public TGridFrame {
  ORV_CLASS(TRegCardFrame, TGridFrame)
  explicit TRegCardFrame(TComponent* owner) : TGridFrame(owner) {}
  ~TRegCardFrame() override;
  void Loaded() override;

  // After-scroll of the register list (the handler it had runs first), and the view action.
  void RegTableAfterScroll(TDataSet* dataSet);
  void RegViewActionExecute(TObject* sender);
  // Message 0x2B4C: the register panel follows the registers, the cards follow the register.
  void RegisterChanged();
  // The register list behind the register panel; nullptr without one.
  TDataSet* RegTable() const;

  enum : quint32 { AM_REGCHANGED = 0x2B4C };
  static void RegisterMessages();

  TOrvFilterGroupBox* RegGroupBox = nullptr;
  TOrvDBGrid* RegDBGrid = nullptr;
  TSplitter* RegSplitter = nullptr;
  TAction* RegViewAction = nullptr;

 private:
  TDataSetNotifyEvent savedRegScroll_;
  qint64 regTable_ = 0;  // the list whose after-scroll the frame took over
};

namespace orvcardfr {
void RegisterCardFrames();
}  // namespace orvcardfr
