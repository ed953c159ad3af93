// The program parameters' start-up publishes them as items of the script registry.
#include "core/messages.h"
#include "core/parameters.h"
#include "core/root_environment.h"
#include "fixture.h"
#include "platform/rtl/fileutils.h"
#include "support/test_support.h"

#include <QtCore/QFile>

namespace {

// The file is truncated and rewritten. ASSERT_TRUE in a void helper returns only from the helper,
// so the test continues after a failed open.
void WriteIni(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(TrParams, StartUpPublishesTheProcessParameters) {
  // The registry file is pointed into the temporary folder before Initialize runs.
  qputenv("ORV_REGISTRY_FILE", (testsupport::TempFolder() + "/registry").toLocal8Bit());
  const QString oldDir = GetCurrentDir();
  const QString current = testsupport::TempFolder();
  WriteIni(current + "/ORV.INI", "[HELP]\r\nFile=help.html\r\n");
  ASSERT_TRUE(SetCurrentDir(current));
  // DEBUG=Y turns debug tracing on and is published as the item orvDEBUG, captioned with its
  // ParamStr. FASTSCROLL=N is read back through Params under a lowercase name.
  SetCommandLine({"/opt/orv/orv", "DEBUG=Y", "FASTSCROLL=N"});
  {
    TRootEnvScope env;
    TRootCls* registry = orvcodeh::CreateRegistry();
    orvmsg::SetDebugTraceHook(nullptr);
    orvparam::Initialize();
    ASSERT_NE(env.Env().Params, nullptr);
    EXPECT_TRUE(orvmsg::DebugTraceEnabled());
    TCompItem* debug = registry->FindItem("orvDEBUG");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetCaption(), "ParamStr(1) = 'DEBUG=Y'");
    EXPECT_NE(registry->FindItem("orvREG"), nullptr);
    EXPECT_EQ(env.Env().Params->Value("fastscroll"), "N");
    EXPECT_EQ(env.Env().Params->ReadString("help", "FILE", "ORV.CHM"), "help.html");
    // Finalize leaves Params null. The trace hook is cleared both before Initialize and after
    // Finalize.
    orvparam::Finalize();
    orvmsg::SetDebugTraceHook(nullptr);
    EXPECT_EQ(env.Env().Params, nullptr);
    registry->Free();
  }
  SetCurrentDir(oldDir);
  // The previous current folder and the program's registry are restored for later tests.
  testsupport::UseProgramRegistry();
}

}  // namespace
