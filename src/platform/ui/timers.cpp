/*
 * Backs a component timer with a Qt timer that is created on first need. Every setter and Loaded
 * call Restart. Restart runs the Qt timer only while the component is enabled, has a positive
 * interval and a handler, and is not loading, and stops it otherwise.
 */
#include "timers.h"

#include "platform/data/dbdriver.h"
#include "uientry.h"

#include <QtCore/QTimer>

namespace {

void Fire(qint64 handle) {
  // The timer is looked up by handle on each tick rather than captured as a pointer.
  if (auto* t = dynamic_cast<TTimer*>(TObject::FromHandle(handle)))
    SafeEntry(t, [t] { t->Timer(); });
}

}  // namespace

// ---- TTimer ------------------------------------------------------------------------------------

ORV_DESCRIBE(TTimer) {
  c.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(1);
  c.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  c.Prop("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  if (timer_) timer_->deleteLater();
}

void TTimer::Restart() {
  const bool run =
      enabled_ && interval_ > 0 && OnTimer.Assigned() && !ComponentState().Contains(csLoading);
  if (!run) {
    if (timer_) timer_->stop();
    return;
  }
  if (!timer_) {
    timer_ = new QTimer();
    const qint64 h = ObjectHandle();
    QObject::connect(timer_.data(), &QTimer::timeout, [h] {
      // A statement waiting for the server lets events run; the handler may need its
      // connection, so the tick waits for the statement (the ticks meanwhile make one).
      const auto* t = dynamic_cast<TTimer*>(TObject::FromHandle(h));
      // Fires at once for timers that tick during waits, or when DbPutOffWhileWaiting does not
      // take the tick.
      if ((t != nullptr && t->TicksDuringWaits()) || !DbPutOffWhileWaiting(h, [h] { Fire(h); }))
        Fire(h);
    });
  }
  timer_->start(interval_);
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Restart();
}

void TTimer::SetInterval(int v) {
  if (v == interval_) return;
  interval_ = v;
  Restart();
}

void TTimer::SetOnTimer(const TNotifyEvent& e) {
  OnTimer = e;
  Restart();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  Restart();
}

void TTimer::Timer() {
  // A disabled timer drops a tick that was already queued or called directly.
  if (enabled_) OnTimer(this);
}
