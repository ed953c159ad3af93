#pragma once
// The start-up registration of the runtime library, run by the options unit before the
// registry is told that registration is over.
namespace orvopf {
void RegisterRuntimeLibrary();
// The same without the window, control and dialog classes, for programs without a window.
void RegisterWindowlessRuntimeLibrary();
}  // namespace orvopf

namespace orvsetup {
// An empty step of the start-up sequence.
void InitSetup();
}  // namespace orvsetup
