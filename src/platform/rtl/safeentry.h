#pragma once
// Where the event loop calls into the program (widgets, timers, posted messages, calls queued
// by the database worker) and where a clean-up runs while the stack unwinds, an exception can
// go no further: SafeEntry hands it to the one handler of such exceptions, which the
// application object installs (it shows the error to the user), so that it never unwinds
// through Qt or out of a destructor and the program goes on.
#include "platform/rtl/tobject.h"

#include <functional>
#include <utility>

// Handles the exception being caught (call only inside a catch block).
void HandleEntryException(TObject* sender);

// The handler HandleEntryException calls; an empty one restores the default, a warning on the
// debug output.
using TEntryExceptionHandler = std::function<void(TObject* sender)>;
void SetEntryExceptionHandler(TEntryExceptionHandler handler);

template <class F>
void SafeEntry(TObject* sender, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
    HandleEntryException(sender);
  }
}
