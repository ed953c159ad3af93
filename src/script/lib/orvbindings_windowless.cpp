// The class library of programs without a window, in a file of its own: the full list
// (orvbindings.cpp) names the control groups, and linking it brings in Qt Widgets.
#include "script/lib/orvbindings.h"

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
