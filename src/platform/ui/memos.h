/*
 * Declares the memo, which reroutes Text through Lines and keeps its own wrap, scroll-bar and
 * key-handling settings for the widget it builds. TMemo adds nothing to TCustomMemo.
 */
#pragma once
// Memos: an edit of several lines, its text kept as Lines.
#include "controlstrings.h"
#include "edits.h"

class TCustomMemo : public TCustomEdit {
  ORV_CLASS(TCustomMemo, TCustomEdit)
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return lines_.get(); }
  // Copies into the existing lines_, which keeps its OnChanged hook to the memo.
  void SetLines(TStrings* v) { lines_->Assign(v); }
  QString GetText() const override;
  void SetText(const QString& v) override;
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  bool WantsKey(quint16 key, TShiftState shift) const override;
  void UserChanged(const QString& text) override;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;
  // Refuses auto-sizing, in step with SetAutoSize(false) in the constructor.
  bool CanAutoSize(int&, int&) override { return false; }

 private:
  void LinesChanged();
  std::unique_ptr<TControlStrings> lines_;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  TAlignment alignment_ = taLeftJustify;
  // True while the memo itself is pushing text between lines_ and the widget.
  bool syncing_ = false;
};

class TMemo : public TCustomMemo {
  ORV_CLASS(TMemo, TCustomMemo)
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};
