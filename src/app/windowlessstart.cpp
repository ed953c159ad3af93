// Kept apart from startlist.cpp: a program links whole object files, and the full list names
// every form and control class.
#include "app/scriptboxes.h"
#include "app/startlist.h"
#include "core/orvcls.h"
#include "core/orvparam.h"
#include "db/orvdb.h"
#include "db/orvlookup.h"
#include "db/orvzeossetup.h"
#include "reports/run/orvReps_Runner.h"
#include "script/lib/orvlib95.h"
#include "script/lib/orvlib96.h"
#include "script/lib/orvlib97.h"
#include "script/lib/orvlib98.h"
#include "script/lib/orvopf.h"
#include "script/orvcode2.h"
#include "script/orvcodeh.h"

namespace orvapp {

// These are the shared steps before the forms: messages first, then the class root, the script
// registry, the compiler, the parameters, the database classes and the lookups. The third member
// of an entry is the step's finish, null where there is none.
std::vector<orvenv::TStartEntry> StartEntriesBeforeForms() {
  return {
      {"orvmsg", &InitializeMessages, nullptr},
      {"orvcls", &orvcls::Initialize, &orvcls::Finalize},
      {"orvcodeh", &orvcodeh::Initialize, &orvcodeh::Finalize},
      {"orvcode2", &orvcode2::Initialize, nullptr},
      {"orvparam", &orvparam::Initialize, &orvparam::Finalize},
      {"orvzeossetup", &orvzeossetup::RegisterClasses, &orvdb::ResetState},
      {"orvlookup", &orvlookup::Initialize, &orvlookup::Finalize},
  };
}

// These are the shared steps that follow the runtime library's registration, in this order.
std::vector<orvenv::TStartEntry> StartEntriesAfterRuntimeLibrary() {
  return {
      {"orvlib95", &orvlib95::Initialize, nullptr},
      {"orvlib96", &orvlib96::Initialize, nullptr},
      {"orvlib97", &orvlib97::Initialize, nullptr},
      {"orvlib98", &orvlib98::Initialize, nullptr},
      {"orvReps_Run", &orvReps_Run::Initialize, nullptr},
  };
}

const std::vector<orvenv::TStartEntry>& WindowlessStartList() {
  // The list is built once, on first call, and the same vector is returned after that.
  static const std::vector<orvenv::TStartEntry> list = [] {
    std::vector<orvenv::TStartEntry> l = StartEntriesBeforeForms();
    // The windowless runtime library stands where the full list has its form and control steps,
    // between the two shared parts.
    l.push_back({"orvopf", &orvopf::RegisterWindowlessRuntimeLibrary, nullptr});
    for (const orvenv::TStartEntry& e : StartEntriesAfterRuntimeLibrary()) l.push_back(e);
    return l;
  }();
  return list;
}

// Runs the windowless list through the same start-up routine as the full list.
void StartupWindowless() { orvenv::Startup(WindowlessStartList()); }

}  // namespace orvapp
