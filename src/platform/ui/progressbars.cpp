/*
 * Progress bars keep min, max and position on the object and copy them to a QProgressBar once its
 * widget exists. Each setter clamps the position into range. SetPosition pushes only the value,
 * while the range setters push the range and value through UpdateWidget.
 */
#include "progressbars.h"

#include "widgetbridge.h"

#include <QtWidgets/QProgressBar>

// ---- TProgressBar --------------------------------------------------------------------------------

ORV_DESCRIBE(TProgressBar) {
  c.Prop("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  c.Prop("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  c.Prop("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  c.Prop("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }
void TProgressBar::SetMin(int v) {
  min_ = v;
  // Raising Min pulls the position up; lowering it leaves the position where it is.
  position_ = std::max(position_, min_);
  UpdateWidget();
}
void TProgressBar::SetMax(int v) {
  max_ = v;
  position_ = std::min(position_, max_);
  UpdateWidget();
}
void TProgressBar::SetPosition(int v) {
  // The upper bound never drops below min_, so std::clamp always gets lo <= hi. For example, with
  // Min 10, Max 5 and v 7, the position becomes 10.
  position_ = std::clamp(v, min_, std::max(min_, max_));
  if (auto* p = qobject_cast<QProgressBar*>(WidgetIfMade())) p->setValue(position_);
}
QWidget* TProgressBar::CreateWidget(QWidget* parentWidget) {
  auto* p = new TBridge<QProgressBar>(parentWidget);
  p->setTextVisible(false);
  return p;
}
void TProgressBar::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (auto* p = qobject_cast<QProgressBar*>(WidgetIfMade())) {
    p->setRange(min_, max_);
    p->setValue(position_);
  }
}
