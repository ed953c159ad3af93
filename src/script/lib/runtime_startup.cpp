/*
 * Runs the windowed start-up registration: the full class library, progress, global and dataset
 * bindings, control classes, then setup.
 */
#include "script/lib/runtime_startup.h"

#include "script/lib/bind_datasets.h"
#include "script/lib/bindings.h"


namespace orvopf {

void RegisterRuntimeLibrary() {
  orvbindings::RegisterClassLibrary();
  orvbindings::RegisterProgressBindings();
  orvbindings::RegisterGlobalBindings();
  h_orvdsproc::RegisterDataSetBindings();
  h_orvdsproc::RegisterControlClasses();
  orvsetup::InitSetup();
}

}  // namespace orvopf
