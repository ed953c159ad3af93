#pragma once
// Timers: a Qt timer behind the component.
#include "platform/classes/component.h"
#include "platform/classes/events.h"

#include <QtCore/QPointer>

class QTimer;

class TTimer : public TComponent {
  ORV_CLASS(TTimer, TComponent)
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  int Interval() const { return interval_; }
  void SetInterval(int v);
  void Loaded() override;
  // The timer's tick (Qt calls it; tests may too).
  void Timer();
  void SetOnTimer(const TNotifyEvent& e);
  // A timer whose handler never touches a connection (a clock) keeps ticking while a
  // statement waits for the server; the others wait for the statement.
  bool TicksDuringWaits() const { return ticksDuringWaits_; }
  void SetTicksDuringWaits(bool v) { ticksDuringWaits_ = v; }

  TNotifyEvent OnTimer;

 private:
  void Restart();
  bool enabled_ = true;
  bool ticksDuringWaits_ = false;
  int interval_ = 1000;
  QPointer<QTimer> timer_;
};
