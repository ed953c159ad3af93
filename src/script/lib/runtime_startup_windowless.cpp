// The runtime library of programs without a window, apart from runtime_startup.cpp for the same
// reason as bindings_windowless.cpp.
#include "script/lib/bind_datasets.h"
#include "script/lib/bindings.h"
#include "script/lib/runtime_startup.h"

namespace orvsetup {
void InitSetup() {}
}  // namespace orvsetup

namespace orvopf {

void RegisterWindowlessRuntimeLibrary() {
  orvbindings::RegisterWindowlessClassLibrary();
  orvbindings::RegisterProgressBindings();
  orvbindings::RegisterGlobalBindings();
  h_orvdsproc::RegisterDataSetBindings();
  orvsetup::InitSetup();
}

}  // namespace orvopf
