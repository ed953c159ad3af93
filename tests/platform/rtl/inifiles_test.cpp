/*
 * Checks the INI file classes against files written the way Windows editors leave them: each test
 * writes exact bytes through WriteIni, opens them with TIniFile or TMemIniFile, and compares
 * either what is read or the bytes left on disk. TIniFile reads the file again on each call and
 * writes each change at once. TMemIniFile keeps what it read when built and writes only on
 * UpdateFile. Section and key names fold case, Cyrillic included, and a write keeps the encoding,
 * line ends and untouched lines of the existing file.
 */
#include "platform/rtl/codepage.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An INI file as a Windows editor leaves it: 1251, CR LF, comments, odd lines.
const char* const kOrvIni =
    "; settings of the client\r\n"
    "[HELP]\r\n"
    "File = ORV.CHM \r\n"
    "\r\n"
    "[Connection]\r\n"
    "IgnoreCmdLine=0\r\n"
    "ConnectionString=\"Provider=X;Data Source=db\"\r\n"
    "NOCOUNT=0x1F\r\n"
    "garbage line without equals\r\n"
    "[Отчёты]\r\n"
    "Путь=C:\\Отчёты\r\n"
    "[connection]\r\n"
    "IgnoreCmdLine=1\r\n";

// The bytes go to disk as given, so each test decides the encoding, the byte order mark and the
// line ends exactly.
QString WriteIni(const QByteArray& bytes) {
  const QString name = testsupport::TempFolder() + "/ORV.INI";
  WriteFileAtomically(name, bytes);
  return name;
}

// Gives whole lists as a QStringList, so they compare with EXPECT_EQ and print on failure.
QStringList SectionLines(TStrings& list) { return list.ToStringList(); }

}  // namespace

TEST(IniFile, ReadsWindowsFilesIgnoringCase) {
  // ToAnsi turns the literal into its 1251 bytes, so the reader has to recognise a file that
  // carries no byte order mark.
  TIniFile ini(WriteIni(ToAnsi(kOrvIni)));
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // The last case shows that a line without '=' is skipped and not read as a key, so asking for
  // its whole text gives the default.
  const Case cases[] = {
      {"help", "FILE", "ORV.CHM"},           // blanks around names and values go
      {"CONNECTION", "ignorecmdline", "0"},  // the first section of a name wins
      {"Connection", "ConnectionString", "Provider=X;Data Source=db"},  // quotes go
      {"ОТЧЁТЫ", "путь", "C:\\Отчёты"},                                 // Cyrillic folds too
      {"HELP", "missing", "<def>"},
      {"nosection", "File", "<def>"},
      {"Connection", "garbage line without equals", "<def>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<def>"),
              QString::fromUtf8(c.value))
        << c.section << "/" << c.key;
  }
  // NOCOUNT holds 0x1F, which ReadInteger reads as 31. A value that is not a number, such as File,
  // gives the default 7 and does not throw.
  EXPECT_EQ(ini.ReadInteger("CONNECTION", "NOCOUNT", 0), 31);
  EXPECT_EQ(ini.ReadInteger("HELP", "File", 7), 7);
  // ReadBool reads the nonzero 31 as true and 0 as false, whatever default is passed.
  EXPECT_TRUE(ini.ReadBool("connection", "NoCount", false));
  EXPECT_FALSE(ini.ReadBool("connection", "IgnoreCmdLine", true));
  EXPECT_TRUE(ini.SectionExists("отчёты"));
  EXPECT_TRUE(ini.ValueExists("help", "file"));
  EXPECT_FALSE(ini.ValueExists("help", "none"));

  // One list serves all three reads, and each read replaces its contents: the later comparisons
  // see only the new lines.
  TStringList list;
  ini.ReadSections(&list);
  // The duplicate [connection] section is listed once, in the spelling of its first occurrence,
  // and sections keep file order.
  EXPECT_EQ(SectionLines(list), (QStringList{"HELP", "Connection", "Отчёты"}));
  ini.ReadSection("connection", &list);
  // The garbage line is not a key. Keys keep the spelling and order they have in the file.
  EXPECT_EQ(SectionLines(list), (QStringList{"IgnoreCmdLine", "ConnectionString", "NOCOUNT"}));
  ini.ReadSectionValues("HELP", &list);
  // Values are trimmed as ReadString trims them: "File = ORV.CHM " becomes File=ORV.CHM.
  EXPECT_EQ(SectionLines(list), (QStringList{"File=ORV.CHM"}));
}

TEST(IniFile, EncodingsAreRecognised) {
  const QByteArray utf8 = QString("[Раздел]\nКлюч=Значение\n").toUtf8();
  // The same text in four forms: 1251 with CR LF, UTF-8 with a byte order mark, bare UTF-8, and
  // little-endian UTF-16 with its mark.
  const std::vector<QByteArray> files = {
      ToAnsi("[Раздел]\r\nКлюч=Значение\r\n"),
      "\xEF\xBB\xBF" + utf8,
      utf8,  // no mark: recognised as valid UTF-8
      [] {
        // After the FF FE mark, each UTF-16 code unit is appended low byte first.
        QByteArray b("\xFF\xFE");
        for (QChar c : QString("[Раздел]\r\nКлюч=Значение"))
          b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return b;
      }(),
  };
  for (const QByteArray& bytes : files) {
    // The lookups fold case across the Cyrillic names in every encoding.
    TMemIniFile ini(WriteIni(bytes));
    EXPECT_EQ(ini.ReadString("раздел", "ключ", ""), "Значение") << bytes.toHex().toStdString();
  }
}

TEST(IniFile, WritesKeepOtherLinesEncodingAndLineEnds) {
  const QString name = WriteIni(ToAnsi(kOrvIni));
  {
    TIniFile ini(name);
    ini.WriteString("CONNECTION", "ignorecmdline", "1");  // the key keeps its spelling
    ini.WriteInteger("help", "Size", 12);  // goes after the last key, before the blank
    // A value with blanks at either end is written in quotes, so the reader's trimming keeps them;
    // the round trip below checks this.
    ini.WriteString("Новый", "Ключ", " padded ");
    ini.DeleteKey("connection", "NOCOUNT");
    ini.WriteBool("Отчёты", "Флаг", true);
  }
  // CR LF and 1251 are kept. Unchanged lines stay byte for byte, "File = ORV.CHM " and the garbage
  // line included. The second [connection] section is left alone. A new section is appended at the
  // end, and WriteBool writes 1.
  const QString expected =
      "; settings of the client\r\n"
      "[HELP]\r\n"
      "File = ORV.CHM \r\n"
      "Size=12\r\n"
      "\r\n"
      "[Connection]\r\n"
      "IgnoreCmdLine=1\r\n"
      "ConnectionString=\"Provider=X;Data Source=db\"\r\n"
      "garbage line without equals\r\n"
      "[Отчёты]\r\n"
      "Путь=C:\\Отчёты\r\n"
      "Флаг=1\r\n"
      "[connection]\r\n"
      "IgnoreCmdLine=1\r\n"
      "[Новый]\r\n"
      "Ключ=\" padded \"\r\n";
  EXPECT_EQ(ReadFileBytes(name), ToAnsi(expected));
  TMemIniFile again(name);
  EXPECT_EQ(again.ReadString("новый", "ключ", ""), " padded ");  // blanks survive the round trip

  // LF files stay LF; a character without a 1251 code turns the file into marked UTF-8.
  const QString lf = WriteIni("[A]\nx=1\n");
  // Each write is checked on disk while the object is still alive, so TIniFile needs no flush
  // call.
  TIniFile ini(lf);
  ini.WriteString("A", "y", "2");
  EXPECT_EQ(ReadFileBytes(lf), QByteArray("[A]\nx=1\ny=2\n"));
  // 日本 has no 1251 code, so the whole file is rewritten as UTF-8 with a byte order mark, older
  // lines included.
  ini.WriteString("A", "z", "日本");
  EXPECT_EQ(ReadFileBytes(lf), "\xEF\xBB\xBF" + QString("[A]\nx=1\ny=2\nz=日本\n").toUtf8());
  // EraseSection folds case as the readers do: 'a' removes [A].
  ini.EraseSection("a");
  EXPECT_FALSE(ini.SectionExists("A"));
}

TEST(IniFile, TIniFileSeesChangesOnDiskMemIniFileWritesOnUpdate) {
  const QString name = WriteIni("[S]\r\nk=1\r\n");
  TIniFile live(name);
  TMemIniFile cached(name);
  // The file is replaced behind both objects. TIniFile reads k=2, while TMemIniFile keeps the k=1
  // it read when it was built.
  WriteFileAtomically(name, "[S]\r\nk=2\r\n");
  EXPECT_EQ(live.ReadString("S", "k", ""), "2");
  EXPECT_EQ(cached.ReadString("S", "k", ""), "1");
  // The write stays in memory until UpdateFile. UpdateFile then writes the whole cached copy,
  // which replaces the k=2 the other writer left.
  cached.WriteString("S", "m", "3");
  EXPECT_EQ(ReadFileBytes(name), QByteArray("[S]\r\nk=2\r\n"));
  cached.UpdateFile();
  EXPECT_EQ(ReadFileBytes(name), QByteArray("[S]\r\nk=1\r\nm=3\r\n"));

  // A file that does not exist yet reads as empty. The first write creates it in 1251 with CR LF.
  TIniFile fresh(testsupport::TempFolder() + "/new.ini");
  EXPECT_EQ(fresh.ReadString("S", "k", "def"), "def");
  fresh.WriteFloat("Числа", "Pi", 3.25);
  EXPECT_EQ(ReadFileBytes(fresh.FileName()), ToAnsi("[Числа]\r\nPi=3.25\r\n"));
  // 3.25 is exact in binary, so the value read back compares equal.
  EXPECT_EQ(fresh.ReadFloat("числа", "pi", 0), 3.25);
}

TEST(IniFile, BadNamesValuesAndUnwritableFilesRaise) {
  const QString name = WriteIni("[S]\r\nk=1\r\n");
  TIniFile ini(name);
  // Names that would change the file's structure: an empty name, ']' or a line break in a section,
  // and '=', a leading '[' or ';', or CR in a key.
  const std::vector<std::pair<QString, QString>> badNames = {
      {"", "k"},    {"S]", "k"}, {"S\n", "k"}, {"S", ""},
      {"S", "a=b"}, {"S", "[x"}, {"S", ";x"},  {"S", "a\r"},
  };
  for (const auto& [section, key] : badNames) {
    EXPECT_THROW(ini.WriteString(section, key, "v"), EIniFileException)
        << section.toStdString() << "/" << key.toStdString();
  }
  // A value with a line break is refused as well, and none of these refusals touches the file.
  EXPECT_THROW(ini.WriteString("S", "k", "two\r\nlines"), EIniFileException);
  EXPECT_EQ(ReadFileBytes(name), QByteArray("[S]\r\nk=1\r\n"));

  // The missing folders are not created, so the write throws.
  TIniFile nowhere(testsupport::TempFolder() + "/no/such/folder/x.ini");
  EXPECT_THROW(nowhere.WriteString("S", "k", "v"), EIniFileException);

  if (::geteuid() != 0) {  // root reads anything
    const QString locked = WriteIni("[S]\r\nk=1\r\n");
    ::chmod(QFile::encodeName(locked).constData(), 0200);
    // Mode 0200 lets the owner write but not read. Reads fall back to the default, and the write
    // throws without changing the file, as the check after restoring 0600 shows.
    TIniFile unreadable(locked);
    EXPECT_EQ(unreadable.ReadString("S", "k", "def"), "def");
    EXPECT_THROW(unreadable.WriteString("S", "k", "2"), EIniFileException);
    ::chmod(QFile::encodeName(locked).constData(), 0600);
    EXPECT_EQ(ReadFileBytes(locked), QByteArray("[S]\r\nk=1\r\n"));
  }
}
