// Progress items and global variables for scripts.
#include "core/model_containers.h"
#include "db/progress.h"
#include "script/lib/bind_kit.h"
#include "script/lib/bindings.h"
#include "script/lib/global_variables.h"

using namespace bindkit;

namespace orvbindings {

namespace {

// Each global row goes through this one TGlobalVariables instance, so a value set by SetGlobal in
// one script is what GetGlobal reads in another.
TGlobalVariables& Store() { return TGlobalVariables::Instance(); }

// NewProgress wraps the new item as a script object. breakProgress checks that its Self is a
// TProgressItem, but then calls the argument-free BreakProgress, so the item itself is not passed
// on.
const TRow kProgressRows[] = {
    {TRow::Func, "NewProgress:TProgressItem",
     ORV_BIND(r = orvcls::ObjToVar(orvprgs::NewProgress(ArgStr(a, 0), ArgInt(a, 1)))), "00"},
    {TRow::Proc, "TProgressItem.IncProgress", ORV_BIND(Self<TProgressItem>(s)->IncProgress())},
    {TRow::Proc, "TProgressItem.breakProgress", ORV_BIND({
       Self<TProgressItem>(s);
       orvprgs::BreakProgress();
     })},
    {TRow::Proc, "FreeProgress", ORV_BIND(orvprgs::FreeProgress())},
};

// The four routine rows come first and the two TGV property rows last, and the registration below
// depends on that split. A SCOPE value that is not a TComponent reaches SetScope as null through
// the dynamic_cast.
const TRow kGlobalRows[] = {
    {TRow::Func, "GetGlobal", ORV_BIND(r = Store().GetValue(ArgStr(a, 0), ArgObj(a, 1))), "00"},
    {TRow::Proc, "SetGlobal", ORV_BIND(Store().SetValue(ArgStr(a, 0), Arg(a, 1), ArgObj(a, 2))),
     "000"},
    {TRow::Func, "GetGlobalObject",
     ORV_BIND(r = orvcls::ObjToVar(Store().GetObject(ArgStr(a, 0), ArgObj(a, 1)))), "00"},
    {TRow::Proc, "SetGlobalObject",
     ORV_BIND(Store().SetObject(ArgStr(a, 0), ArgObj(a, 1), ArgObj(a, 2))), "000"},
    {TRow::Prop, "TGV.NAME", ORV_BIND(r = Self<TGV>(s)->Name()), "",
     ORV_BIND(Self<TGV>(s)->SetName(ArgStr(a, 0)))},
    {TRow::Prop, "TGV.SCOPE", ORV_BIND(r = orvcls::ObjToVar(Self<TGV>(s)->Scope())), "",
     ORV_BIND(Self<TGV>(s)->SetScope(dynamic_cast<TComponent*>(ArgObj(a, 0))))},
};

}  // namespace

void RegisterProgressBindings() {
  // TObjList is registered with the progress class, although no row here names it.
  orvcls::RegisterClasses({TProgressItem::StaticClass(), TObjList::StaticClass()});
  Register(kProgressRows);
}

void RegisterGlobalBindings() {
  // The TGV.NAME and TGV.SCOPE rows go in only after TGV itself is registered. The count 4 must
  // change if rows are added before them.
  Register(std::span(kGlobalRows, 4));
  orvcls::RegisterClasses({TGV::StaticClass()});
  Register(std::span(kGlobalRows).subspan(4));
}

}  // namespace orvbindings
