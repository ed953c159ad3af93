/*
 * Keeps the root environment behind a replaceable getter and setter pair, and runs a list of start
 * entries once. Shutdown finishes the entries that started, in reverse order, and clears the
 * once-only flag so Startup can run again.
 */
#include "environment_startup.h"

#include "platform/rtl/exceptions.h"

namespace orvenv {

namespace {

TRootEnv* gEnv = nullptr;
TGetRootEnv gGetter = &DefaultGetRootEnv;
TSetRootEnv gSetter = &DefaultSetRootEnv;

std::vector<TStartEntry> gStarted;
bool gStartupRan = false;

}  // namespace

TRootEnv* GetRootEnv() { return gGetter(); }
void SetRootEnv(TRootEnv* env) { gSetter(env); }
TRootEnv* DefaultGetRootEnv() { return gEnv; }
void DefaultSetRootEnv(TRootEnv* env) { gEnv = env; }

void InstallRootEnvAccess(TGetRootEnv getter, TSetRootEnv setter) {
  // A null pointer restores the default, so GetRootEnv and SetRootEnv never call through null.
  gGetter = getter != nullptr ? getter : &DefaultGetRootEnv;
  gSetter = setter != nullptr ? setter : &DefaultSetRootEnv;
}

void Startup(const std::vector<TStartEntry>& list) {
  if (gStartupRan) return;
  gStartupRan = true;
  for (const TStartEntry& entry : list) {
    try {
      if (entry.Init != nullptr) entry.Init();
    } catch (Exception& e) {
      e.AppendMessage(QStringLiteral("\r\n") + QString::fromLatin1(entry.Name) +
                      QStringLiteral(": initialization"));
      throw;
    }
    // An entry is recorded only after its Init returns, so a failing entry's Fini is never run.
    gStarted.push_back(entry);
  }
}

void Shutdown() {
  while (!gStarted.empty()) {
    const TStartEntry entry = gStarted.back();
    gStarted.pop_back();
    if (entry.Fini != nullptr) entry.Fini();
  }
  gStartupRan = false;
}

}  // namespace orvenv
