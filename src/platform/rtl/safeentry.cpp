#include "platform/rtl/safeentry.h"

#include <QtCore/QtGlobal>

#include <exception>

namespace {
TEntryExceptionHandler& Handler() {
  static TEntryExceptionHandler handler;
  return handler;
}
}  // namespace

void SetEntryExceptionHandler(TEntryExceptionHandler handler) { Handler() = std::move(handler); }

void HandleEntryException(TObject* sender) {
  if (!std::current_exception()) return;  // called outside a handler: nothing to handle
  if (const TEntryExceptionHandler& handler = Handler()) {
    try {
      handler(sender);
      return;
    } catch (...) {
      // A failing handler must not take the caller down with it: the warning below says why.
    }
  }
  try {
    throw;
  } catch (const std::exception& e) {
    qWarning("Unhandled exception: %s", e.what());
  } catch (...) {
    qWarning("Unhandled exception");
  }
}
