#include "app/start_list.h"

#include "controls/control_registration.h"
#include "controls/access_aware_controls.h"
#include "core/routines_forms.h"
#include "db/access_controls.h"
#include "db/list_menus.h"
#include "platform/data/dbdriver.h"
#include "platform/ui/graphics.h"
#include "screens/report_dialog_window.h"
#include "screens/report_run_window.h"
#include "script/lib/runtime_startup.h"

namespace orvapp {

namespace {

// The component layer and the controls' own pictures.
void InitializeForms() {
  orvlib::InitializeForms();
  RegisterControlResources();
}

// What the login window and the login wait for, read on a thread of their own while the forms
// are registered and made: the fonts first (the first window measures its texts), then the
// database library and its cryptography (the login's connection). One thread after the other
// rather than two at once: the library's load holds the dynamic loader's lock, which the
// window's making also takes now and then.
void ReadAhead() { ReadFontsAhead(&DbLoadDriver); }

}  // namespace

// Each step does what later steps rely on ("ahead", reading the fonts and the database library
// on a thread of its own, only saves time):
//  1. orvenv      the getter and setter of the environment (installed statically)
//  2. orvmsg      the debug-trace hook's do-nothing target, the script registry's boxes
//  3. orvsys
//  4. orvcls      the top root environment
//  5. orvlib
//  6. orvcodeh    the script class registry in the environment, the built-in type names
//                 and script functions, the program parameters in the Params slot
//  7. the scanner, compiler and database-layer tables
//  8. orvlookup   the dataset factory (TRootEnv::SetDataSets)
//  9. forms, frames, data modules and controls register their classes with the registry
// 10. orvmainf    DEBUG and the program's format settings
// 11. orvopf      the registration of the script runtime library, then EndRegistration
// 12. orvrepdlgf the report dialog window, made for the dialog model from now on
// 13. later units (built-in function components, reports) still register after that
// 14. orvrepsrunf  the client's run windows, the host of report runs started from scripts
// Every step is an explicit call: the subsystems are static libraries, and a registration
// left to a static initialiser would be dropped with an object file nothing else references.
const std::vector<orvenv::TStartEntry>& StartList() {
  static const std::vector<orvenv::TStartEntry> list = [] {
    std::vector<orvenv::TStartEntry> l = StartEntriesBeforeForms();
    // Right after the trace hook, so that the reads overlap all the rest.
    l.insert(l.begin() + 1, {"ahead", &ReadAhead, nullptr});
    const orvenv::TStartEntry windowSteps[] = {
        {"forms", &InitializeForms, nullptr},
        {"orvmenus", &orvmenus::RegisterClasses, nullptr},
        {"orvdbnavigator", &orvdbnavigator::Initialize, nullptr},
        {"orvdbgrid", &orvdbgrid::RegisterGridClasses, nullptr},
        {"orvaccessutils", &orvaccessutils::Initialize, &orvaccessutils::Finalize},
        {"orvaccessctrls", &orvaccessctrls::Initialize, nullptr},
        {"orvopf", &orvopf::RegisterRuntimeLibrary, nullptr},
        {"orvrepdlgf", &orvrepdlgf::RegisterReportDialogs, &orvrepdlgf::UnregisterReportDialogs},
    };
    l.insert(l.end(), std::begin(windowSteps), std::end(windowSteps));
    for (const orvenv::TStartEntry& e : StartEntriesAfterRuntimeLibrary()) l.push_back(e);
    // Report runs started from the client show their log and progress in windows.
    l.push_back({"orvrepsrunf", &orvrepsrunf::Initialize, &orvrepsrunf::Finalize});
    return l;
  }();
  return list;
}

void Startup() { orvenv::Startup(StartList()); }

}  // namespace orvapp
