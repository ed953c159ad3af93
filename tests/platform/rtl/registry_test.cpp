/*
 * Tests the registry store that keeps a tree of keys and values in one text file: TRegistry is the
 * class programs call, regstore the store beneath it. The Registry fixture points
 * ORV_REGISTRY_FILE at a file in a temporary folder before each test and points the store back at
 * the program's file after it. UseFile switches files mid-test, and switching to a byte copy is
 * how a test reads what was written as a fresh process would. Key and value names ignore case,
 * values keep creation order, and a damaged file is read as far as it goes and kept aside before
 * it is rewritten.
 */
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <random>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A relative path, so OpenKey resolves it below the current root. Tests that need it from the root
// put '\' in front.
const char* const kProfile = "Software\\Kestrand\\Kestrand\\DEFAULT";

// Points the store at a fresh file for one test.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::TempFolder();
    // The cfg/orv folders are not created here. Either the store creates them on its first write,
    // or the test creates them itself.
    UseFile(folder_ + "/cfg/orv/registry");
  }
  // Puts the store back on the program's file, so later tests do not use this test's folder.
  void TearDown() override { testsupport::UseProgramRegistry(); }
  // Only the environment variable changes. The store picks up the new name on its next access, as
  // the tests that switch to a copy show.
  void UseFile(const QString& name) {
    file_ = name;
    qputenv("ORV_REGISTRY_FILE", QFile::encodeName(name));
  }
  QString folder_, file_;
};

// Every key and value under a path, as text, for comparing two stores.
void Dump(const regstore::Path& path, QStringList& out) {
  out << "key " + path.join('\\');
  for (const QString& name : regstore::ValueNames(path)) {
    regstore::Value v;
    regstore::GetValue(path, name, v);
    out << QString("value %1 %2 %3 %4 %5")
               .arg(name)
               .arg(v.type)
               .arg(v.text)
               .arg(v.number)
               .arg(QString(v.bytes.toHex()));
  }
  for (const QString& sub : regstore::KeyNames(path)) Dump(path + QStringList{sub}, out);
}

int Mode(const QString& name) {
  struct stat st;
  return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace

TEST_F(Registry, ValuesKeepCreationOrderAndPersist) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProfile, true));
    reg.WriteString("Zeta", "последний");
    reg.WriteInteger("alpha", -5);
    reg.WriteExpandString("Path", "%TEMP%\\x");
    reg.WriteString("ZETA", "replaced");  // same value: keeps its place and spelling
    reg.WriteBinaryData("Bytes", QByteArray("\x00\x01\xFF", 3));
    // Quotes, percent signs, line breaks and tabs in names and values must survive the file's
    // escaping.
    reg.WriteString("Odd \"name\" %41", "line1\nline2\t\"q\"");
    reg.WriteFloat("Pi", 3.5);
  }
  const QStringList order{"Zeta", "alpha", "Path", "Bytes", "Odd \"name\" %41", "Pi"};
  // A copy of the file, read afresh, holds the same.
  const QString copy = folder_ + "/copy";
  // The store reads the copy afresh and cannot answer from what it holds in memory.
  WriteFileAtomically(copy, ReadFileBytes(file_));
  UseFile(copy);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QString("\\") + kProfile, false));
  EXPECT_EQ(reg.ValueNames(), order);
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(names.ToStringList(), order);
  EXPECT_EQ(reg.ReadString("zeta"), "replaced");
  EXPECT_EQ(reg.ReadInteger("ALPHA"), -5);
  EXPECT_EQ(reg.ReadString("path"), "%TEMP%\\x");
  EXPECT_EQ(reg.ReadBinaryData("bytes"), QByteArray("\x00\x01\xFF", 3));
  EXPECT_EQ(reg.ReadString("odd \"NAME\" %41"), "line1\nline2\t\"q\"");
  // 3.5 is exact in binary, so equality holds.
  EXPECT_EQ(reg.ReadFloat("pi"), 3.5);
  struct Case {
    const char* name;
    TRegDataType type;
  };
  // WriteFloat stores its value as binary data, so Pi reports rdBinary. A missing value reports
  // rdUnknown.
  const Case types[] = {{"Zeta", rdString},  {"alpha", rdInteger}, {"Path", rdExpandString},
                        {"Bytes", rdBinary}, {"Pi", rdBinary},     {"missing", rdUnknown}};
  for (const Case& c : types) EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
  // An integer takes 4 bytes; a missing value reports -1.
  EXPECT_EQ(reg.GetDataSize("alpha"), 4);
  EXPECT_EQ(reg.GetDataSize("missing"), -1);
}

TEST_F(Registry, KeysIgnoreCaseAndListByName) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Kestrand\\Kestrand\\Search Keys", true));
  // Digit names like timestamps, Cyrillic names with and without Ё, and a Latin one.
  for (const char* sub : {"20240307101502123", "20231231235959999", "Ёлка", "ель", "Alpha"}) {
    EXPECT_TRUE(reg.CreateKey(QString::fromUtf8(sub)));
  }
  ASSERT_TRUE(reg.OpenKey("20240307101502123", false));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\Kestrand\\Kestrand\\Search Keys\\20240307101502123");
  reg.WriteString("ListId", "дерево_элемент");
  // Every component folds case, Cyrillic ones too.
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\kestrand\\KESTRAND\\search keys", false));
  EXPECT_TRUE(reg.HasSubKeys());
  // Names sort after folding. 'Ёлка' folds to 'ёлка', whose first letter comes after 'е', so 'ель'
  // comes first although capital Ё precedes е in raw code.
  EXPECT_EQ(reg.KeyNames(),
            (QStringList{"20231231235959999", "20240307101502123", "Alpha", "ель", "Ёлка"}));
  EXPECT_TRUE(reg.KeyExists("ЁЛКА"));
  // KeyExists takes absolute paths as well. A path that skips a level is not found.
  EXPECT_TRUE(reg.KeyExists("\\Software\\Kestrand"));
  EXPECT_FALSE(reg.KeyExists("\\Kestrand"));

  // Deleting takes the subkeys along; an open key inside the deleted one is closed.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kestrand\\Kestrand\\Search Keys\\20240307101502123", false));
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Kestrand\\Kestrand\\Search Keys"));
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.KeyExists("\\Software\\Kestrand\\Kestrand\\Search Keys\\Alpha"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Kestrand\\Kestrand"));
  // The key is already gone, so a second delete returns false.
  EXPECT_FALSE(reg.DeleteKey("\\Software\\Kestrand\\Kestrand\\Search Keys"));
}

TEST_F(Registry, OpeningRulesAndErrors) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("Software\\Missing", false));
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Missing"));
  EXPECT_FALSE(reg.KeyExists("Software\\Missing"));  // asking creates nothing
  // An empty component, from a doubled backslash anywhere in the path, makes OpenKey return false
  // and CreateKey throw.
  for (const char* bad : {"a\\\\b", "\\\\a", "a\\\\"}) EXPECT_FALSE(reg.OpenKey(bad, true)) << bad;
  EXPECT_THROW(reg.CreateKey("x\\\\y"), ERegistryException);
  EXPECT_FALSE(reg.DeleteKey(""));  // roots stay

  ASSERT_TRUE(reg.OpenKey("Software\\Orv\\", true));  // a trailing "\" is allowed
  reg.WriteString("s", "text");
  reg.WriteInteger("i", 7);
  struct Case {
    const char* what;
    std::function<void()> call;
    QString message;
  };
  // Typed reads refuse a value of another type and do not convert it. A missing integer or float
  // throws, and each message quotes the value name.
  const std::vector<Case> cases = {
      {"string as integer", [&] { reg.ReadInteger("s"); }, "Invalid data type for 's'"},
      {"integer as string", [&] { reg.ReadString("i"); }, "Invalid data type for 'i'"},
      {"missing integer", [&] { reg.ReadInteger("none"); }, "Failed to get data for 'none'"},
      {"missing float", [&] { reg.ReadFloat("none"); }, "Failed to get data for 'none'"},
      {"integer as float", [&] { reg.ReadFloat("i"); }, "Invalid data type for 'i'"},
      {"string as bytes", [&] { reg.ReadBinaryData("s"); }, "Invalid data type for 's'"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
  EXPECT_EQ(reg.ReadString("none"), "");  // a missing string reads empty
  EXPECT_TRUE(reg.ReadBinaryData("none").isEmpty());
  char small[2];
  reg.WriteBinaryData("b", "abc");
  // The buffer form throws when the 3 stored bytes do not fit 2, and returns 0 for a missing
  // value.
  EXPECT_THROW(reg.ReadBinaryData("b", small, 2), ERegistryException);
  EXPECT_EQ(reg.ReadBinaryData("none", small, 2), 0);

  // A read-only open lets reads through, ReadBool taking 7 as true, but writes throw and deletes
  // return false.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orv"));
  EXPECT_TRUE(reg.ReadBool("i"));
  EXPECT_THROW(reg.WriteString("s", "x"), ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("s"));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Orv", false));
  // Value names fold case: 'S' deletes 's'.
  EXPECT_TRUE(reg.DeleteValue("S"));
  EXPECT_FALSE(reg.DeleteValue("S"));
  // The remaining values keep their creation order.
  EXPECT_EQ(reg.ValueNames(), (QStringList{"i", "b"}));

  // The machine root is a tree of its own in the same store.
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Changing the root closes the open key. The machine root holds no Software\Orv, though the user
  // root does.
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.KeyExists("\\Software\\Orv"));
  HKEY root = 0;
  // Root names match without regard to case.
  ASSERT_TRUE(RootKeyFromName("hkey_local_machine", root));
  EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(RootKeyFromName("HKEY_NOWHERE", root));
  // A handle that is not a known root is rejected.
  EXPECT_THROW(reg.SetRootKey(42), ERegistryException);
}

TEST_F(Registry, FileIsPrivateAndChangesOfOthersAreSeen) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kProfile, true));
  reg.WriteString("a", "1");
  // The store creates the file with mode 0600 and its folder with 0700.
  EXPECT_EQ(Mode(file_), 0600);
  EXPECT_EQ(Mode(ExtractFileDir(file_)), 0700);
  // Another process rewrites the file: the next read sees it.
  WriteFileAtomically(file_,
                      "key \"HKEY_CURRENT_USER\\Software\\Kestrand\\Kestrand\\DEFAULT\"\n"
                      "value \"a\" sz \"2\"\nvalue \"n\" dword 4294967295\n");
  // The store notices the replaced file and reads it again. dword 4294967295 comes back from
  // ReadInteger as -1.
  EXPECT_EQ(reg.ReadString("a"), "2");
  EXPECT_EQ(reg.ReadInteger("n"), -1);
  // The value order now follows the new file.
  EXPECT_EQ(reg.ValueNames(), (QStringList{"a", "n"}));
}

TEST_F(Registry, DamagedFileIsReadAsFarAsPossibleAndKeptAside) {
  // Readable lines around damaged ones, values of types the program does not use, a value
  // before any key, a bad escape, a broken multi-string, invalid UTF-8 and binary garbage.
  const char raw[] =
      "# orv registry 1\n"
      "value \"orphan\" sz \"x\"\n"
      "key \"HKEY_CURRENT_USER\\Software\\Kestrand\\Kestrand\\DEFAULT\"\n"
      "value \"First\" sz \"one\"\n"
      "value \"Big\" qword -7\n"
      "value \"Lines\" multi \"a\" \"b\"\n"
      "value \"Bad\" sz \"%4\"\n"
      "value \"Broken\" multi \"a\" \"b\n"
      "value \"Raw\" type5 hex:0a0b\n"
      "garbage \xFF\xFE\x00\x01\n"
      "value \"Second\" dword 12\n"
      "key \"HKEY_CURRENT_USER\\\\Broken\"\n"
      "value \"Lost\" sz \"x\"\n"
      "key \"HKEY_CURRENT_USER\\Software\\Other\"\n"
      "value \"Third\" binary hex:01\n"
      "value \"Cut\" sz \"no end";
  // The literal holds zero bytes, so its length comes from sizeof minus the closing zero and not
  // from a string scan.
  const QByteArray damaged(raw, sizeof raw - 1);
  // Nothing has been written through the store yet, so the test makes the folder itself.
  ForceDirectories(ExtractFileDir(file_));
  WriteFileAtomically(file_, damaged);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kProfile, false));
  // Damaged lines are dropped while readable ones around them stay. The orphan value before any
  // key, the bad escape "%4", the broken multi-string, the garbage line, and the value under the
  // key with an empty component are all gone.
  EXPECT_EQ(reg.ValueNames(), (QStringList{"First", "Big", "Lines", "Raw", "Second"}));
  // qword and multi values are kept but report rdUnknown. The type5 value's hex bytes read through
  // ReadBinaryData.
  EXPECT_EQ(reg.GetDataType("Big"), rdUnknown);
  EXPECT_EQ(reg.GetDataType("Lines"), rdUnknown);
  EXPECT_EQ(reg.ReadBinaryData("Raw"), QByteArray("\x0a\x0b"));
  EXPECT_EQ(reg.ReadInteger("second"), 12);
  EXPECT_TRUE(reg.KeyExists("\\Software\\Other"));
  EXPECT_EQ(ReadFileBytes(file_), damaged);  // reading changes nothing

  // The first write saves the file. Because the file held damage, its old bytes are copied to
  // ".damaged" first, with mode 0600.
  reg.WriteString("New", "value");
  EXPECT_EQ(ReadFileBytes(file_ + ".damaged"), damaged);  // the old bytes, kept aside
  EXPECT_EQ(Mode(file_ + ".damaged"), 0600);

  // The rewritten file holds everything that was readable, types it does not use included.
  const QString original = file_;
  // The copy shows what the rewrite kept: the qword with its 8 bytes, and the multi-string as
  // UTF-16 strings, each closed by a zero and the list by one more.
  const QString copy = folder_ + "/copy";
  WriteFileAtomically(copy, ReadFileBytes(file_));
  UseFile(copy);
  TRegistry again;
  ASSERT_TRUE(again.OpenKey(kProfile, false));
  EXPECT_EQ(again.ValueNames(), (QStringList{"First", "Big", "Lines", "Raw", "Second", "New"}));
  EXPECT_EQ(again.GetDataSize("Big"), 8);
  EXPECT_EQ(again.ReadBinaryData("Lines"), QByteArray("a\0\0\0b\0\0\0\0\0", 10));
  ASSERT_TRUE(again.OpenKey("\\Software\\Other", false));
  EXPECT_EQ(again.ReadBinaryData("Third"), QByteArray("\x01"));

  // A second damaged file does not replace the first one kept aside.
  UseFile(original);
  // The original file is damaged again. CloseKey drops the open path, so the write goes to the
  // root.
  WriteFileAtomically(file_, "nonsense\n");
  reg.CloseKey();
  reg.WriteString("x", "y");
  // The first saved copy stays, and the new damage goes to the next free name, ".damaged.2".
  EXPECT_EQ(ReadFileBytes(file_ + ".damaged"), damaged);
  EXPECT_EQ(ReadFileBytes(file_ + ".damaged.2"), QByteArray("nonsense\n"));
}

TEST_F(Registry, UnreadableFileIsNeverWritten) {
  // A folder stands where the file should be. Opening fails even with create, the write throws,
  // and the folder is left in place.
  ForceDirectories(file_);  // a folder where the file should be: it cannot be read
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kProfile, true));
  EXPECT_THROW(reg.WriteString("a", "b"), ERegistryException);
  EXPECT_TRUE(DirectoryExists(file_));
}

TEST_F(Registry, DamagedFilesOfAnyShapeRoundTripWhatTheyHold) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Kestrand\\Данные", true));
    reg.WriteString("Текст", "a \"b\" %c\n");
    reg.WriteExpandString("E", "%TEMP%");
    reg.WriteInteger("I", 123456);
    reg.WriteBinaryData("B", QByteArray("\x00\xFF\x10", 3));
    // A relative two-level path creates both levels.
    reg.CreateKey("Sub\\Deeper");
  }
  const QByteArray good = ReadFileBytes(file_);
  // A fixed seed makes the 300 rounds the same on every run.
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    QByteArray bytes = good;
    // One to six edits per round: a byte overwritten, up to 8 bytes removed, or one of the
    // format's special characters inserted.
    const int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits; ++e) {
      const int at = int(random() % bytes.size());
      switch (random() % 3) {
        case 0: bytes[at] = char(random() % 256); break;
        case 1: bytes.remove(at, 1 + int(random() % 8)); break;
        default: bytes.insert(at, char(" \"%\\\n:x"[random() % 7])); break;
      }
    }
    const QString damagedFile = folder_ + QString("/round%1").arg(round);
    UseFile(damagedFile);
    WriteFileAtomically(damagedFile, bytes);
    QStringList before;
    // What the store reads from the damaged bytes, taken before any write.
    Dump({"HKEY_CURRENT_USER"}, before);
    TRegistry reg;
    reg.WriteString("touch", "1");  // a write at the root saves what was read
    QStringList after;
    // The store loads the rewritten bytes afresh from the copy.
    const QString copy = damagedFile + ".copy";
    WriteFileAtomically(copy, ReadFileBytes(damagedFile));
    UseFile(copy);
    Dump({"HKEY_CURRENT_USER"}, after);
    // After the write, the dump must equal the earlier one plus the touch value under the root, so
    // nothing readable was lost or changed.
    before.insert(1, "value touch 1 1 0 ");
    ASSERT_EQ(after, before) << bytes.toStdString();
  }
}

TEST_F(Registry, DeepKeyPathsAreWrittenReadAndFreed) {
  // A path far deeper than any program makes: one line in the file, read back whole.
  regstore::Path path{"HKEY_CURRENT_USER"};
  // 20000 components, cycling through k0 to k6.
  for (int i = 0; i < 20000; ++i) path << QStringLiteral("k%1").arg(i % 7);
  ASSERT_TRUE(regstore::CreateKey(path));
  regstore::Value v;
  v.name = "Deep";
  v.type = regstore::kDWord;
  v.number = 5;
  ASSERT_TRUE(regstore::SetValue(path, v));
  const QByteArray bytes = ReadFileBytes(file_);
  // The whole path is a single key line, and the file stays under twice the length of the joined
  // path.
  EXPECT_EQ(bytes.count("\nkey "), 1);
  EXPECT_LT(bytes.size(), 2 * path.join('\\').size());

  // Another process writes a still deeper key: the old tree is freed and the new one read.
  QByteArray deeper = "key \"HKEY_CURRENT_USER";
  // 100000 levels, each named 'd'.
  for (int i = 0; i < 100000; ++i) deeper += "\\d";
  WriteFileAtomically(file_, deeper + "\"\nvalue \"x\" sz \"y\"\n");
  regstore::Path deepPath{"HKEY_CURRENT_USER"};
  // Lookups fold case: 'D' finds 'd' and 'X' finds 'x'.
  for (int i = 0; i < 100000; ++i) deepPath << "D";
  ASSERT_TRUE(regstore::GetValue(deepPath, "X", v));
  EXPECT_EQ(v.text, "y");
  // The earlier deep tree is gone, since the new file does not hold it.
  EXPECT_FALSE(regstore::KeyExists(path));
  // Deleting the top 'd' removes all 100000 levels below it, leaving the root without subkeys.
  EXPECT_TRUE(regstore::DeleteKey({"HKEY_CURRENT_USER", "d"}));
  EXPECT_FALSE(regstore::HasSubKeys({"HKEY_CURRENT_USER"}));
}

TEST_F(Registry, KeysWithSubkeysOnlyAreImpliedByTheirSubkeys) {
  ASSERT_TRUE(regstore::CreateKey({"HKEY_CURRENT_USER", "A", "B", "C"}));
  ASSERT_TRUE(regstore::CreateKey({"HKEY_CURRENT_USER", "A", "Empty"}));
  ASSERT_TRUE(regstore::CreateKey({"HKEY_CURRENT_USER", "Z"}));
  regstore::Value v;
  v.name = "n";
  v.type = regstore::kString;
  v.text = "t";
  ASSERT_TRUE(regstore::SetValue({"HKEY_CURRENT_USER", "A"}, v));
  // Keys are written in path order, and a key gets a line only if it has values or no subkeys. A
  // has a value, and C, Empty and Z are leaves, but B, which only holds C, has no line.
  EXPECT_EQ(ReadFileBytes(file_), QByteArray("# orv registry 1\n"
                                             "key \"HKEY_CURRENT_USER\\A\"\nvalue \"n\" sz \"t\"\n"
                                             "key \"HKEY_CURRENT_USER\\A\\B\\C\"\n"
                                             "key \"HKEY_CURRENT_USER\\A\\Empty\"\n"
                                             "key \"HKEY_CURRENT_USER\\Z\"\n"));
  QStringList before;
  Dump({"HKEY_CURRENT_USER"}, before);
  // The appended newline changes the file, so the store reads it again, and the implied B must
  // come back.
  WriteFileAtomically(file_, ReadFileBytes(file_) + "\n");  // read again from the file
  QStringList after;
  Dump({"HKEY_CURRENT_USER"}, after);
  EXPECT_EQ(after, before);
  // Subkeys implied only by deeper keys are listed like any other.
  EXPECT_EQ(regstore::KeyNames({"HKEY_CURRENT_USER", "A"}), (QStringList{"B", "Empty"}));
}

// Where the store lives when no file is named: the user's own folder, found even without HOME
// (Qt would answer "/", and every such user would share /.config).
TEST(RegistryPlace, FollowsXdgThenHomeThenThePasswordDatabase) {
  // These variables belong to the whole process, so they are saved here and restored after the
  // cases.
  const QByteArray saved[] = {qgetenv("ORV_REGISTRY_FILE"), qgetenv("XDG_CONFIG_HOME"),
                              qgetenv("HOME")};
  // The home folder that the password database gives for the current user is the expected
  // fallback.
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const QString own = QFile::decodeName(pw->pw_dir);
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    QString file;
  } cases[] = {
      {"/x/cfg", "/h", "/x/cfg/orv/registry"},
      {nullptr, "/h", "/h/.config/orv/registry"},
      {"relative/cfg", "/h", "/h/.config/orv/registry"},
      {nullptr, nullptr, own + "/.config/orv/registry"},
      {"", "", own + "/.config/orv/registry"},
  };
  // With ORV_REGISTRY_FILE unset, FileName works out the place. An absolute XDG_CONFIG_HOME wins,
  // a relative one gives way to HOME/.config, and when HOME is unset or empty the password
  // database's folder is used.
  qunsetenv("ORV_REGISTRY_FILE");
  for (const Case& c : cases) {
    c.xdg ? qputenv("XDG_CONFIG_HOME", c.xdg) : qunsetenv("XDG_CONFIG_HOME");
    c.home ? qputenv("HOME", c.home) : qunsetenv("HOME");
    EXPECT_EQ(regstore::FileName(), c.file) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  qputenv("XDG_CONFIG_HOME", saved[1]);
  // A variable that was unset before is removed again, so it is not left set to an empty value.
  if (saved[1].isNull()) qunsetenv("XDG_CONFIG_HOME");
  qputenv("HOME", saved[2]);
  if (saved[2].isNull()) qunsetenv("HOME");
  // ORV_REGISTRY_FILE was removed above, and this points the store back at the program's file.
  testsupport::UseProgramRegistry();
}
