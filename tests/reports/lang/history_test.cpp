// Value histories in the per-user store: the most recent value first, entries known by their
// text before a separator, deletion, and values that cannot be read as text.
#include "platform/rtl/registry.h"
#include "reports/lang/routines.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

constexpr quint32 kUser = HKEY_CURRENT_USER;
const QString kKey = QStringLiteral("Software\\Test\\History");

class History : public ::testing::Test {
 protected:
  History() { qputenv("ORV_REGISTRY_FILE", QFile::encodeName(dir.filePath("registry"))); }
  ~History() override { testsupport::UseProgramRegistry(); }
  QStringList Load(int n) { return orvReps_Lib::RegLoadHistory(kUser, kKey, "Val", n); }
  void Save(int n, const QString& v, bool caseSensitive = true, const QString& sep = {},
            bool del = false) {
    orvReps_Lib::RegSaveHistory(kUser, kKey, "Val", n, caseSensitive, v, sep, del);
  }
  QTemporaryDir dir;
};

TEST_F(History, RecentFirstKnownByTheTextBeforeTheSeparator) {
  EXPECT_TRUE(Load(3).isEmpty());
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(kKey));  // reading creates the key
  Save(3, "a=1", true, "=");
  Save(3, "b=1", true, "=");
  Save(3, "a=2", true, "=");  // replaces a=1 and goes to the top
  EXPECT_EQ(Load(3), QStringList({"a=2", "b=1"}));
  Save(3, "B=7", false, "=");  // the same entry when case does not count
  EXPECT_EQ(Load(3), QStringList({"B=7", "a=2"}));
  Save(3, "A=0", true, "=", true);  // no such entry with case: nothing changes
  EXPECT_EQ(Load(3), QStringList({"B=7", "a=2"}));
  Save(3, "B=x", true, "=", true);
  EXPECT_EQ(Load(3), QStringList({"a=2"}));
  EXPECT_FALSE(reg.OpenKey(kKey, false) && reg.ValueExists("Val2"));

  // A length of 0 reads nothing and writes the one new value.
  Save(0, "only");
  EXPECT_EQ(Load(1), QStringList({"only"}));
}

TEST_F(History, UnreadableValuesAreSkippedAndNamed) {
  Save(2, "x");
  Save(2, "y");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  reg.WriteInteger("Val1", 5);
  QStringList problems;
  EXPECT_EQ(orvReps_Lib::RegLoadHistory(kUser, kKey, "Val", 2, &problems), QStringList({"x"}));
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].contains("Val1"));
}

TEST_F(History, DeletingTakesTheKeyWithEverythingBelow) {
  Save(1, "v");
  orvReps_Lib::RegSaveHistory(kUser, kKey + "\\Sub", "Val", 1, true, "w", {}, false);
  EXPECT_TRUE(orvReps_Lib::RegDeleteKey(kUser, kKey));
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists(kKey));
  EXPECT_FALSE(orvReps_Lib::RegDeleteKey(kUser, kKey));
}

}  // namespace
