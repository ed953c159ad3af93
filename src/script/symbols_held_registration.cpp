// Start-up registration held back until the registry is first used.
#include "symbols.h"

#include "core/environment_startup.h"
#include "platform/classes/classregistry.h"
#include "platform/rtl/exceptions.h"
#include "script/symbols_p.h"

namespace {

struct THeldStep {
  const char* Name;
  void (*Step)();
};

// The steps wait for one registry, in the environment that published it.
struct THeldSteps {
  const TRootCls* Root = nullptr;
  TRootEnv* Env = nullptr;
  std::vector<THeldStep> Steps;
};

THeldSteps& Held() {
  static THeldSteps held;
  return held;
}

// Publishes an environment for a while and the previous one again afterwards.
class TPublished {
 public:
  explicit TPublished(TRootEnv* env) : previous_(orvenv::GetRootEnv()) {
    if (env != previous_) orvenv::SetRootEnv(env);
  }
  ~TPublished() {
    if (orvenv::GetRootEnv() != previous_) orvenv::SetRootEnv(previous_);
  }
  TPublished(const TPublished&) = delete;
  TPublished& operator=(const TPublished&) = delete;

 private:
  TRootEnv* previous_;
};

}  // namespace

namespace orvcodeh {

bool gRegistrationHeld = false;

void DeferRegistration(const char* name, void (*step)()) {
  const TRootCls* root = Registry();
  if (root == nullptr) {
    step();  // nothing to hold it for: it runs as it would have
    return;
  }
  THeldSteps& held = Held();
  if (gRegistrationHeld && held.Root != root) RunPendingRegistration();
  held.Root = root;
  held.Env = orvenv::GetRootEnv();
  held.Steps.push_back({name, step});
  gRegistrationHeld = true;
  SetClassRegistryHook(&RunPendingRegistration);
}

void RunPendingRegistration() {
  if (!gRegistrationHeld) return;
  // Taken first: every lookup the steps make comes back here and finds nothing to run.
  gRegistrationHeld = false;
  const THeldSteps held = std::exchange(Held(), THeldSteps{});
  const TPublished published(held.Env);
  for (const THeldStep& s : held.Steps) {
    try {
      s.Step();
    } catch (Exception& e) {
      e.AppendMessage(QStringLiteral("\r\n") + QString::fromLatin1(s.Name) +
                      QStringLiteral(": initialization"));
      throw;
    }
  }
}

void DropPendingRegistration(const TRootCls* root) {
  if (!gRegistrationHeld || (root != nullptr && Held().Root != root)) return;
  gRegistrationHeld = false;
  Held() = THeldSteps{};
}

}  // namespace orvcodeh
