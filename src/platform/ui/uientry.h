#pragma once
// Every call from Qt into components goes through SafeEntry (platform/rtl/safeentry.h): an
// exception never unwinds through Qt's event handling; it reaches Application.HandleException
// instead.
#include "platform/rtl/safeentry.h"

#include <QtCore/QObject>

#include <exception>

// Runs f on the control behind a widget's signal, if it still lives.
template <class C, class F>
void OnControl(qint64 handle, F&& f) {
  if (auto* c = dynamic_cast<C*>(TObject::FromHandle(handle))) SafeEntry(c, [&] { f(c); });
}

// A paint that fails reports its error once the paint is over: the message box's own loop,
// run inside a paint event, would paint the window again from within the paint.
template <class F>
void PaintEntry(QObject* context, TObject* sender, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    const qint64 handle = sender != nullptr ? sender->ObjectHandle() : 0;
    QMetaObject::invokeMethod(
        context,
        [error, handle] {
          try {
            std::rethrow_exception(error);
          } catch (...) {
            HandleEntryException(TObject::FromHandle(handle));
          }
        },
        Qt::QueuedConnection);
  }
}
