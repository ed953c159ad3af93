// Kept apart from start_list.cpp: a program links whole object files, and the full list names
// every form and control class.
#include "app/script_boxes.h"
#include "app/start_list.h"
#include "core/root_environment.h"
#include "core/parameters.h"
#include "db/connections.h"
#include "db/lookups.h"
#include "db/aliases_reader.h"
#include "reports/run/runner.h"
#include "script/lib/components_arithmetic.h"
#include "script/lib/components_dataset.h"
#include "script/lib/components_field.h"
#include "script/lib/components_typed_value.h"
#include "script/lib/runtime_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"

namespace orvapp {

namespace {

// A step that only registers names (with the script registry or the class registry): held
// back until either is first used, so that a program that runs no script never pays for it
// (orvcodeh::DeferRegistration).
template <const char* Name, void (*Step)()>
void Held() {
  orvcodeh::DeferRegistration(Name, Step);
}

// The parameters are read at once; their constants join the registry's held start-up.
void StartParams() {
  orvparam::InitializeHoldingConstants();
  orvcodeh::DeferRegistration("orvparam", &orvparam::RegisterHeldConstants);
}

constexpr char kOrvzeossetup[] = "orvzeossetup";
constexpr char kOrvopf[] = "orvopf";
constexpr char kOrvlib95[] = "orvlib95";
constexpr char kOrvlib96[] = "orvlib96";
constexpr char kOrvlib97[] = "orvlib97";
constexpr char kOrvlib98[] = "orvlib98";
constexpr char kOrvRepsRun[] = "orvReps_Run";

}  // namespace

std::vector<orvenv::TStartEntry> StartEntriesBeforeForms() {
  return {
      {"orvmsg", &InitializeMessages, nullptr},
      {"orvcls", &orvcls::Initialize, &orvcls::Finalize},
      {"orvcodeh", &orvcodeh::Initialize, &orvcodeh::Finalize},
      {"orvcode2", &orvcode2::Initialize, nullptr},
      {"orvparam", &StartParams, &orvparam::Finalize},
      {kOrvzeossetup, &Held<kOrvzeossetup, &orvzeossetup::RegisterClasses>, &orvdb::ResetState},
      {"orvlookup", &orvlookup::Initialize, &orvlookup::Finalize},
  };
}

std::vector<orvenv::TStartEntry> StartEntriesAfterRuntimeLibrary() {
  return {
      {kOrvlib95, &Held<kOrvlib95, &orvlib95::Initialize>, nullptr},
      {kOrvlib96, &Held<kOrvlib96, &orvlib96::Initialize>, nullptr},
      {kOrvlib97, &Held<kOrvlib97, &orvlib97::Initialize>, nullptr},
      {kOrvlib98, &Held<kOrvlib98, &orvlib98::Initialize>, nullptr},
      {kOrvRepsRun, &Held<kOrvRepsRun, &orvReps_Run::Initialize>, nullptr},
  };
}

const std::vector<orvenv::TStartEntry>& WindowlessStartList() {
  static const std::vector<orvenv::TStartEntry> list = [] {
    std::vector<orvenv::TStartEntry> l = StartEntriesBeforeForms();
    l.push_back({kOrvopf, &Held<kOrvopf, &orvopf::RegisterWindowlessRuntimeLibrary>, nullptr});
    for (const orvenv::TStartEntry& e : StartEntriesAfterRuntimeLibrary()) l.push_back(e);
    return l;
  }();
  return list;
}

void StartupWindowless() { orvenv::Startup(WindowlessStartList()); }

}  // namespace orvapp
