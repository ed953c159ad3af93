#pragma once
// Every call from Qt into components goes through SafeEntry (platform/rtl/safeentry.h): an
// exception never unwinds through Qt's event handling; it reaches Application.HandleException
// instead.
#include "platform/rtl/safeentry.h"

// Runs f on the control behind a widget's signal, if it still lives.
template <class C, class F>
void OnControl(qint64 handle, F&& f) {
  if (auto* c = dynamic_cast<C*>(TObject::FromHandle(handle))) SafeEntry(c, [&] { f(c); });
}
