#pragma once
// Every call from Qt into components goes through SafeEntry (platform/rtl/safeentry.h): an
// exception never unwinds through Qt's event handling; it reaches Application.HandleException
// instead.
#include "platform/rtl/safeentry.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <exception>

// Runs f on the control behind a widget's signal, if it still lives.
template <class C, class F>
void OnControl(qint64 handle, F&& f) {
  if (auto* c = dynamic_cast<C*>(TObject::FromHandle(handle))) SafeEntry(c, [&] { f(c); });
}

// Paints of the thread's components in progress. A statement that a paint waits for lets no
// window events run meanwhile: they would paint the window again from within its paint.
inline thread_local int tPaintsInProgress = 0;
inline bool PaintInProgress() { return tPaintsInProgress > 0; }

// A paint that fails reports its error once the paint is over: the message box's own loop,
// run inside a paint event, would paint the window again from within the paint. The widget is
// then painted again, so that what the failed paint left undrawn does not stay blank; should
// that paint fail too (the server still away), its error, just told, is not told again.
template <class F>
void PaintEntry(QWidget* widget, TObject* sender, F&& f) {
  static const char* const kRetry = "orvPaintRetry";
  const bool retry = widget->property(kRetry).toBool();
  if (retry) widget->setProperty(kRetry, QVariant());
  struct InPaint {
    InPaint() { ++tPaintsInProgress; }
    ~InPaint() { --tPaintsInProgress; }
  } inPaint;
  try {
    std::forward<F>(f)();
  } catch (...) {
    if (retry) return;
    const std::exception_ptr error = std::current_exception();
    const qint64 handle = sender != nullptr ? sender->ObjectHandle() : 0;
    QMetaObject::invokeMethod(
        widget,
        [widget, error, handle] {
          try {
            std::rethrow_exception(error);
          } catch (...) {
            HandleEntryException(TObject::FromHandle(handle));
          }
          widget->setProperty(kRetry, true);
          widget->update();
        },
        Qt::QueuedConnection);
  }
}
