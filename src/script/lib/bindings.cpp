/*
 * Builds the full script library, control groups included, by calling each group's registration in
 * turn. System and SysUtils come after StdCtrls and skip a second run themselves.
 */
#include "script/lib/bindings.h"

namespace orvbindings {

void RegisterClassLibrary() {
  RegisterClassesBindings();
  RegisterControlsBindings();
  RegisterDBBindings();
  RegisterDBCtrlsBindings();
  RegisterDialogsBindings();
  RegisterExtCtrlsBindings();
  RegisterFormsBindings();
  RegisterMathBindings();
  RegisterStdCtrlsBindings();
  RegisterSystemBindings();
  RegisterSysUtilsBindings();
  RegisterRoundSumBindings();
  RegisterUtilityBindings();
}

}  // namespace orvbindings
