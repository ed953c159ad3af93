// The script application and its roots as scripts see them.
#include "script/lib/bind_app.h"

#include "script/lib/bind_kit.h"
#include "script/application.h"

namespace {

using bindkit::Arg;
using bindkit::ArgObj;
using bindkit::ArgStr;

// Wraps the application object as a Variant for scripts.
const bindkit::TRow kAppRows[] = {
    {bindkit::TRow::Func, "OrvApp:TOrvApp", ORV_BIND(r = orvcls::ObjToVar(orvlib99::OrvApp()))},
};

// RunScript checks, through CheckClass, that its first argument is a TComponent before the cast.
// GetScriptText compares the Running list's count before and after the call and deletes only the
// last entry, and only when the list grew.
const bindkit::TRow kRunRows[] = {
    {bindkit::TRow::Func, "TOrvApp.RunScript:TComponent", ORV_BIND({
       auto* app = bindkit::Self<TOrvApp>(s);
       auto* owner =
           static_cast<TComponent*>(bindkit::CheckClass(ArgObj(a, 0), TComponent::StaticClass()));
       r = orvcls::ObjToVar(app->RunScript(owner, ArgStr(a, 1)));
     }),
     "00"},
    {bindkit::TRow::Func, "TOrvApp.GetScriptText:string", ORV_BIND({
       auto* app = bindkit::Self<TOrvApp>(s);
       TStringList* running = app->Running();
       const int before = running->Count();
       r = app->GetScriptText(ArgStr(a, 0));
       // The ID pushed for an editor is not wanted by a script.
       if (running->Count() > before) running->Delete(running->Count() - 1);
     }),
     "0"},
    {bindkit::TRow::Proc, "RunObjScript",
     ORV_BIND(orvlib99::RunObjScript(ArgObj(a, 0), ArgStr(a, 1), ArgStr(a, 2), ArgObj(a, 3))),
     "0000", nullptr, "Запуск SCRIPT'а"},
};

}  // namespace

// Registers the rows before the TOrvApp and TOrvRoot classes.
void orvlib99bind::RegisterAppBindings() {
  bindkit::Register(kAppRows);
  orvcls::RegisterClasses({TOrvApp::StaticClass(), TOrvRoot::StaticClass()});
}

// The run rows are registered on their own, apart from the application root.
void orvlib99bind::RegisterRunBindings() { bindkit::Register(kRunRows); }
