/*
 * Implements the scroll bar control. The component keeps its kind, range, position and steps, and
 * pushes them into a QScrollBar once the widget exists. User scrolling comes back through
 * valueChanged into SetPosition. Writes from this side block the widget's signals, so they do not
 * echo back as a second change.
 */
#include "scrollbars.h"

#include "uientry.h"
#include "widgetbridge.h"

#include <QtWidgets/QScrollBar>

// ---- TScrollBar -------------------------------------------------------------------------------

ORV_DESCRIBE(TScrollBar) {
  c.Prop("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
  c.Prop("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
  c.Prop("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
  c.Prop("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
  c.Prop("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
  c.Prop("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
  c.Prop("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
  c.Prop("OnChange", &TScrollBar::OnChange);
}

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 17);
  SetTabStop(true);
}

void TScrollBar::SetKind(TScrollBarKind v) {
  if (v == kind_) return;
  kind_ = v;
  // Switching kind swaps width and height, so a 121×17 horizontal bar becomes 17×121; this is
  // skipped while the component is loading.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  UpdateWidget();
}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min) throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
  // Example: SetMax(50) with position 80 clamps the position to 50 and fires OnChange; a range
  // change that leaves the position where it was fires nothing.
  position = std::clamp(position, min, max);
  const bool changed = position != position_;
  min_ = min;
  max_ = max;
  position_ = position;
  if (auto* s = qobject_cast<QScrollBar*>(WidgetIfMade())) {
    const QSignalBlocker block(s);
    s->setRange(min_, max_);
    s->setValue(position_);
  }
  if (changed) OnChange(this);
}

QWidget* TScrollBar::CreateWidget(QWidget* parentWidget) {
  auto* s = new TBridge<QScrollBar>(parentWidget);
  const qint64 h = ObjectHandle();
  // The lambda captures the handle and reaches the scroll bar through OnControl, then routes the
  // user's value through SetPosition so clamping and OnChange apply.
  QObject::connect(s, &QScrollBar::valueChanged, [h](int v) {
    OnControl<TScrollBar>(h, [&](TScrollBar* sb) { sb->SetPosition(v); });
  });
  return s;
}

void TScrollBar::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (auto* s = qobject_cast<QScrollBar*>(WidgetIfMade())) {
    const QSignalBlocker block(s);
    s->setOrientation(kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    s->setRange(min_, max_);
    s->setValue(position_);
    s->setSingleStep(smallChange_);
    s->setPageStep(largeChange_);
  }
}
