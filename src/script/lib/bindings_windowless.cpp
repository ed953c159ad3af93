// The class library of programs without a window, in a file of its own: the full list
// (bindings.cpp) names the control groups, and linking it brings in Qt Widgets.
#include "script/lib/bindings.h"

namespace orvbindings {

void RegisterWindowlessClassLibrary() {
  RegisterClassesBindings();
  RegisterDBBindings();
  RegisterMathBindings();
  RegisterSystemBindings();
  RegisterSysUtilsBindings();
  RegisterRoundSumBindings();
  RegisterUtilityBindings();
}

}  // namespace orvbindings
