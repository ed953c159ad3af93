// The program's start list: its order and what a full start leaves behind.
#include "app/start_list.h"
#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "script/form_services.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(Startup, ProgramListKeepsTheUnitOrder) {
  QStringList names;
  for (const orvenv::TStartEntry& e : orvapp::StartList()) names << QString::fromLatin1(e.Name);
  // The trace hook before anything can log, the environment before the registry, the
  // registry before the parameters that become its constants.
  EXPECT_EQ(names.indexOf("orvmsg"), 0);
  EXPECT_LT(names.indexOf("orvcls"), names.indexOf("orvcodeh"));
  EXPECT_LT(names.indexOf("orvcodeh"), names.indexOf("orvparam"));
  EXPECT_LT(names.indexOf("orvparam"), names.indexOf("orvopf"));
}

TEST(Startup, ProgramStartMakesTheEnvironmentAndTheRegistry) {
  qputenv("ORV_REGISTRY_FILE", (testsupport::TempFolder() + "/registry").toUtf8());
  TRootEnv* before = orvenv::GetRootEnv();
  orvenv::SetRootEnv(nullptr);
  orvapp::Startup();
  TRootEnv* made = orvenv::GetRootEnv();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->ClsRoot, nullptr);
  EXPECT_NE(made->Params, nullptr);
  EXPECT_NE(made->ClsRoot->FindCls(QStringLiteral("TGetValueNotify")), nullptr);
  orvenv::Shutdown();
  EXPECT_EQ(orvenv::GetRootEnv(), nullptr);
  orvenv::SetRootEnv(before);
}

// Scripts of the client show real forms; the tools' scripts get the headless services, which
// is what keeps Qt Widgets out of the tools.
TEST(Startup, OnlyTheProgramListGivesScriptsTheComponentLayersForms) {
  qputenv("ORV_REGISTRY_FILE", (testsupport::TempFolder() + "/registry").toUtf8());
  TRootEnv* before = orvenv::GetRootEnv();
  orvformsvc::SetDefaultForms(nullptr);
  orvenv::SetRootEnv(nullptr);
  orvapp::StartupWindowless();
  EXPECT_EQ(orvformsvc::Forms().ApplicationClass(), nullptr);
  orvenv::Shutdown();
  orvenv::SetRootEnv(nullptr);
  orvapp::Startup();
  ASSERT_NE(orvformsvc::Forms().ApplicationClass(), nullptr);
  EXPECT_EQ(orvformsvc::Forms().ApplicationClass()->ClassName(), QStringLiteral("TApplication"));
  orvenv::Shutdown();
  orvenv::SetRootEnv(before);
}

}  // namespace
