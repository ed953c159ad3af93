// The runtime library of programs without a window, apart from orvopf.cpp for the same
// reason as orvbindings_windowless.cpp.
#include "script/lib/h_orvdsproc.h"
#include "script/lib/orvbindings.h"
#include "script/lib/orvopf.h"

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
