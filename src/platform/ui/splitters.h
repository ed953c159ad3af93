#pragma once
// Splitters.
#include "controls.h"

ORV_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)

// Resizes the neighbour it is aligned against when dragged; SetPosition does the same in code.
class TSplitter : public TGraphicControl {
  ORV_CLASS(TSplitter, TGraphicControl)
  explicit TSplitter(TComponent* owner);
  int MinSize() const { return minSize_; }
  void SetMinSize(int v) { minSize_ = v; }
  TResizeStyle ResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
  bool AutoSnap() const { return autoSnap_; }
  void SetAutoSnap(bool v) { autoSnap_ = v; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool v);
  // The neighbour control on the side the splitter is aligned to (nullptr: none).
  TControl* FindNeighbour() const;
  // Moves the splitter to a coordinate (left for a vertical bar, top for a horizontal one)
  // by resizing the neighbour, within MinSize on both sides.
  void SetPosition(int position);
  int Position() const;
  void Paint() override;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseMove(TShiftState shift, int x, int y) override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  TNotifyEvent OnMoved;
  TNotifyEvent OnPaint;

 private:
  int minSize_ = 30;
  TResizeStyle resizeStyle_ = rsPattern;
  bool autoSnap_ = true;
  bool beveled_ = false;
  bool dragging_ = false;
  int dragStart_ = 0;
  int dragOrigin_ = 0;
};
