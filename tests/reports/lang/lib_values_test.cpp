// The report library's values, files, data-file fields and typed dates.
#include "reports/lang/routines.h"

#include "platform/data/fieldtypes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace orvReps_Lib;

namespace {

// Each call reads one script literal into a fresh Variant, so one check cannot leave a value
// behind for the next.
Variant Literal(const char* text) {
  Variant v;
  LiteralToVariant(v, S(text));
  return v;
}

// The trim flag is passed through unchanged; the TypedTexts cases show that with trim false the
// spaces and quotes around a string stay in its value.
Variant Typed(const char* text, int type, bool trim = true) {
  Variant v;
  TypedTextToVariant(v, S(text), type, trim);
  return v;
}

}  // namespace

TEST(LibValues, Literals) {
  // Spaces around a null literal are dropped, but a word that is not a literal, such as it's,
  // keeps its spaces and its single quote.
  EXPECT_TRUE(Literal(" null ").IsNull());
  EXPECT_EQ(Literal("TRUE").VType(), varBoolean);
  EXPECT_FALSE(Literal("false").ToBool());
  Variant i = Literal("12");
  EXPECT_EQ(i.VType(), varInteger);
  EXPECT_EQ(i.ToInt(), 12);
  Variant f = Literal("1.5");
  EXPECT_EQ(f.VType(), varDouble);
  EXPECT_DOUBLE_EQ(f.ToDouble(), 1.5);
  // The exponent form is expected back as the same text, 1e5, when converted to a string.
  EXPECT_EQ(Literal("1e5").ToString(), S("1e5"));
  EXPECT_EQ(Literal("'abc'").ToString(), S("abc"));
  EXPECT_EQ(Literal(" it's ").ToString(), S(" it's "));
  // A DATE: prefix followed by day.month.year gives a varDate; a prefix with no readable date
  // after it leaves the whole text as a string.
  Variant d = Literal("DATE:31.12.2020");
  EXPECT_EQ(d.VType(), varDate);
  EXPECT_DOUBLE_EQ(d.ToDateTime(), EncodeDate(2020, 12, 31));
  EXPECT_EQ(Literal("DATE:xx").ToString(), S("DATE:xx"));
  // Text that starts like a number but is malformed throws EConvertError, while a malformed DATE:
  // text only falls back to a string.
  EXPECT_THROW(Literal("1.x"), EConvertError);

  std::vector<Variant> values;
  // With a limit of 3, the call returns 3 and stops before 2.5; 'a' loses its quotes and null
  // becomes a null Variant.
  EXPECT_EQ(SplitListN(S("1;'a';null;2.5"), values, 3, QLatin1Char(';')), 3);
  EXPECT_EQ(values[0].ToInt(), 1);
  EXPECT_EQ(values[1].ToString(), S("a"));
  EXPECT_TRUE(values[2].IsNull());
}

TEST(LibValues, TypedTexts) {
  // Only the word true sets a boolean field; yes gives false rather than an error.
  EXPECT_FALSE(Typed("yes", ftBoolean).ToBool());
  EXPECT_TRUE(Typed("true", ftBoolean).ToBool());
  // Empty text is null for an integer field but an empty string for a string field.
  EXPECT_TRUE(Typed("", ftInteger).IsNull());
  EXPECT_TRUE(Typed(" NuLL ", ftString).IsNull());
  EXPECT_EQ(Typed("", ftString).ToString(), S(""));
  EXPECT_EQ(Typed(" 'Ab' ", ftString).ToString(), S("Ab"));
  EXPECT_EQ(Typed(" 'Ab' ", ftString, false).ToString(), S(" 'Ab' "));
  EXPECT_EQ(Typed("42", ftLargeint).ToInt(), 42);
  EXPECT_DOUBLE_EQ(Typed("2.25", ftCurrency).ToDouble(), 2.25);
  // Unreadable date text becomes 0.0, while unreadable integer text throws.
  EXPECT_DOUBLE_EQ(Typed("garbage", ftDateTime).ToDateTime(), 0.0);
  EXPECT_THROW(Typed("4x", ftInteger), EConvertError);
  Variant v;
  // A lower-case i: or f: prefix overrides the field type ftString; the upper-case I:42 is not a
  // prefix, so the text is kept whole.
  PrefixedTextToVariant(v, S("i:42"), ftString, true);
  EXPECT_EQ(v.VType(), varInteger);
  PrefixedTextToVariant(v, S("I:42"), ftString, true);
  EXPECT_EQ(v.ToString(), S("I:42"));
  PrefixedTextToVariant(v, S("f:0.5"), ftString, true);
  EXPECT_DOUBLE_EQ(v.ToDouble(), 0.5);
  EXPECT_EQ(VarToStrDef(Variant::Null()), S(""));
  EXPECT_EQ(VarToStrDef(Variant(7)), S("7"));
}

TEST(LibValues, DotNumbersLeaveTheSettingsAlone) {
  // The settings are copied so they can be put back at the end and later tests are not left with a
  // comma separator.
  TFormatSettings saved = FormatSettings();
  // With a comma as the decimal separator, the Dot routines must still read and write a dot and
  // leave the setting as they found it.
  FormatSettings().DecimalSeparator = QLatin1Char(',');
  EXPECT_DOUBLE_EQ(StrToFloatDot(S("3.25")), 3.25);
  EXPECT_EQ(FloatToStrDot(3.25), S("3.25"));
  QString t = S("x=");
  AddFloatDot(t, -0.5);
  EXPECT_EQ(t, S("x=-0.5"));
  EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
  EXPECT_THROW(StrToFloatDot(S("abc")), EConvertError);
  FormatSettings() = saved;
}

TEST(LibValues, DurationsAndWeekdays) {
  // Durations under one second give empty text. 90061000 ms = 86400000 + 3600000 + 60000 + 1000,
  // which is 1 day, 1 hour, 1 minute and 1 second.
  EXPECT_EQ(DurationText(999), S(""));
  EXPECT_EQ(DurationText(90061000), S("1 дн 1 ч 1 мин 1 сек"));
  // Parts that are zero, here the minutes, are left out of the text.
  EXPECT_EQ(DurationText(86400000 + 2 * 3600000 + 5000), S("1 дн 2 ч 5 сек"));
  // 15 March 2021 is a Monday and 14 March 2021 a Sunday; the second argument chooses the full
  // name or the short one.
  EXPECT_EQ(WeekDayName(EncodeDate(2021, 3, 15), true), S("понедельник"));
  EXPECT_EQ(WeekDayName(EncodeDate(2021, 3, 14), false), S("вс"));
}

TEST(LibValues, DataFileFields) {
  QByteArray buf;
  // Each value is written little-endian, so the buffer has the same layout on any host; positions
  // in the comments below count from 1.
  auto put = [&](auto v) {
    v = qToLittleEndian(v);
    buf.append(reinterpret_cast<const char*>(&v), sizeof v);
  };
  put(qint32(-5));       // 1..4
  put(qint64(1) << 40);  // 5..12
  double d = 2.5;
  quint64 bits;
  memcpy(&bits, &d, 8);
  put(bits);              // 13..20
  put(qint32(3));         // 21..24 days
  // A day has 86400 × 300 = 25920000 three-hundredths of a second, so 12960000 is half a day.
  put(qint32(12960000));  // 25..28 half a day in 1/300 s
  put(quint16(u'Ж'));     // 29..30
  put(quint16(u'x'));     // 31..32
  buf.append('\0');       // 33
  EXPECT_EQ(BufInt32(buf, 1), -5);
  EXPECT_EQ(BufInt64(buf, 5), qint64(1) << 40);
  // The third argument is added to the stored value: 2.5 + 1.0 = 3.5.
  EXPECT_DOUBLE_EQ(BufDouble(buf, 13, 1.0), 3.5);
  // 3 days plus half a day plus the 10.0 offset gives 13.5.
  EXPECT_DOUBLE_EQ(BufDaySec300(buf, 21, 10.0), 13.5);
  EXPECT_EQ(BufWideStr(buf, 29, 32), S("Жx"));
  // The arguments are the first and last position. -5 is stored as FB FF FF FF, so bytes 1..2 read
  // as 0xFFFB; the reversed range 2..1 reads as 0.
  EXPECT_EQ(BufUIntLE(buf, 1, 2), 0xFFFBu);
  EXPECT_EQ(BufUIntLE(buf, 2, 1), 0u);
  // Byte 1 (FB) is nonzero and reads as true; byte 33 is the appended zero and reads as false.
  EXPECT_TRUE(BufBool(buf, 1));
  EXPECT_FALSE(BufBool(buf, 33));
  EXPECT_EQ(BufInt32(buf, 32), 0);  // past the end reads nothing

  TDateTime d2 = 0;
  // Data files write dates as year.month.day; these settings read exactly that order.
  ASSERT_TRUE(TryStrToDateTime(S("2021.03.05 10:20:30"), d2, DataFileDateTimeSettings()));
  EXPECT_DOUBLE_EQ(d2, EncodeDateTime(2021, 3, 5, 10, 20, 30, 0));
  ASSERT_TRUE(TryStrToDate(S("2021.03.05"), d2, DataFileDateSettings()));
  EXPECT_DOUBLE_EQ(d2, EncodeDate(2021, 3, 5));
}

TEST(LibValues, DateInput) {
  // Parts left out of the input come from this base date, 15 March 2021. With withDay false the
  // day is always 1.
  const TDateTime base = EncodeDate(2021, 3, 15);
  struct Case {
    const char* text;
    bool withDay;
    int y, m, d;          // y 0: refused
    const char* message;  // start of the message when refused
  };
  // Without a day, "0321" reads as MMYY and "05032019" as DDMMYYYY with the day dropped. In "1..2"
  // the empty month is 0 and year 2 becomes 2002. 2100 is not a leap year.
  const Case cases[] = {
      {"5", true, 2021, 3, 5, ""},
      {"0321", false, 2021, 3, 1, ""},
      {"0503", true, 2021, 3, 5, ""},
      {"050321", true, 2021, 3, 5, ""},
      {"032022", false, 2022, 3, 1, ""},
      {"05032019", false, 2019, 3, 1, ""},
      {" 5 3 19 ", true, 2019, 3, 5, ""},
      {"5/3", true, 2021, 3, 5, ""},
      {"3-2020.", false, 2020, 3, 1, ""},
      {"29.02.2024", true, 2024, 2, 29, ""},
      {"31.02", true, 0, 0, 0, "Неправильная дата: \"31.02\"\r\nДаты 31.2.2021 не существует\r\n"},
      {"1..2", true, 0, 0, 0, "Неправильная дата: \"1..2\"\r\nДаты 1.0.2002 не существует"},
      {"29.02.2100", true, 0, 0, 0,
       "Неправильная дата: \"29.02.2100\"\r\nДаты 29.2.2100 не существует"},
      {"12a", true, 0, 0, 0, "Неправильный формат даты: \"12a\"\r\n\r\nНаберите дату"},
      {".5", true, 0, 0, 0, "Неправильный формат даты"},
      {"5..", true, 0, 0, 0, "Неправильный формат даты"},
      {"1.2.3.4", true, 0, 0, 0, "Неправильный формат даты"},
      {"123", true, 0, 0, 0, "Неправильный формат даты"},
      {"", true, 0, 0, 0, "Неправильный формат даты"},
  };
  for (const Case& c : cases) {
    TDateTime date = -1;
    QString message;
    // The fourth argument true asks for a message on refusal; the result date is compared only
    // when the case is accepted.
    const bool ok = ParseDateInput(S(c.text), base, c.withDay, true, date, &message);
    EXPECT_EQ(ok, c.y != 0) << c.text;
    if (c.y) {
      EXPECT_DOUBLE_EQ(date, EncodeDate(c.y, c.m, c.d)) << c.text;
    } else {
      EXPECT_TRUE(message.startsWith(S(c.message))) << c.text << ": " << message.toStdString();
    }
  }
  QString quiet;
  TDateTime date = 0;
  // With the fourth argument false the input is still refused, but the message is left empty.
  EXPECT_FALSE(ParseDateInput(S("x"), base, true, false, date, &quiet));
  EXPECT_TRUE(quiet.isEmpty());
  EXPECT_EQ(DateFormatsHelp(false),
            S("\r\nНаберите дату в одном из следующих форматов:\r\n        М\r\n        ММГГ"
              "\r\n        ММГГГГ\r\n        ДДММГГГГ\r\nили через любые разделители "
              "(пробел . , / \\ * - +):\r\n        М.Г\r\n        Д.М.Г"));
  // 2100 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
  // and does.
  EXPECT_FALSE(ValidYMD(2100, 2, 29));
  EXPECT_TRUE(ValidYMD(2000, 2, 29));
}

TEST(LibFiles, LoadSaveAndHelpers) {
  const QString dir = testsupport::TempFolder();
  const QString name = dir + S("/t.txt");
  EXPECT_TRUE(SaveStrToFile(name, S("Привет\r\nмир")));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The saved bytes are compared one for one, so the test catches a change in the file encoding,
  // not only in the text.
  EXPECT_EQ(f.readAll(), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0"));
  f.close();
  QString text;
  EXPECT_TRUE(LoadFileToStr(text, name));
  EXPECT_EQ(text, S("Привет\r\nмир"));
  // Loading reports a missing or empty name by returning false, while saving into a folder that
  // does not exist throws EFCreateError.
  EXPECT_FALSE(LoadFileToStr(text, S("")));
  EXPECT_FALSE(LoadFileToStr(text, dir + S("/none")));
  EXPECT_THROW(SaveStrToFile(dir + S("/no/such/dir/x"), S("x")), EFCreateError);

  // A trailing slash is added after a nonempty part and never doubled; an empty part returns the
  // base unchanged.
  EXPECT_EQ(JoinDirPath(S("/a"), S("b")), S("/a/b/"));
  EXPECT_EQ(JoinDirPath(S("/a/"), S("b/")), S("/a/b/"));
  EXPECT_EQ(JoinDirPath(S("/a"), S("")), S("/a"));
  int first = -1, last = -1;
  EXPECT_EQ(QuestionMarks(S("a?b??"), first, last), 3);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(QuestionMarks(S("ab"), first, last), 0);
  EXPECT_EQ(first, 0);
  // 255 is FF in hex, padded to three digits as 0FF; with a width of 1 only the last digit F is
  // kept; with width 0, 10 is written as A in the first mark and the remaining marks stay.
  EXPECT_EQ(FillQuestionMarks(S("r???"), 255, 3), S("r0FF"));
  EXPECT_EQ(FillQuestionMarks(S("r?"), 255, 1), S("rF"));
  EXPECT_EQ(FillQuestionMarks(S("r????"), 10, 0), S("rA???"));
  qputenv("ORV_REPS_TEST_VAR", "val");
  // Only defined variables are replaced, each time they appear; an undefined %NAME% is left as
  // written.
  QString env = S("%ORV_REPS_TEST_VAR%/x %NO_SUCH_ORV_VAR% %ORV_REPS_TEST_VAR%");
  ExpandEnvVars(env);
  EXPECT_EQ(env, S("val/x %NO_SUCH_ORV_VAR% val"));
}

TEST(LibFiles, UniqueFilesAreCreatedAndNeverShared) {
  const QString dir = testsupport::TempFolder();
  QSet<QString> names;
  // Each of the 50 calls must create an existing file with a new name under dir/sub, starting with
  // the prefix and ending with the extension.
  for (int i = 0; i < 50; ++i) {
    const QString n = CreateUniqueFile(dir, S("sub"), S("reps"), S(".txt"));
    EXPECT_TRUE(QFile::exists(n)) << n.toStdString();
    EXPECT_TRUE(n.startsWith(dir + S("/sub/reps")));
    EXPECT_TRUE(n.endsWith(S(".txt")));
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 50);
  // A plain file where a folder is expected makes creation fail with EFCreateError instead of
  // returning a name.
  QFile blocker(dir + S("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(CreateUniqueFile(dir + S("/file"), S("sub"), S("r"), S(".x")), EFCreateError);
}

// Report files go to a folder that only their user may write or read: under XDG_RUNTIME_DIR
// when that is the user's own, else one named by the uid under the temporary folder. A folder
// that another user made, that others may write to, or that is a link is refused, saying why.
TEST(LibFiles, ReportFilesGoToAFolderOnlyTheirUserMayUse) {
  // The scope guard restores both variables, or unsets those that were not set, even if an
  // assertion ends the test early.
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTemp = qgetenv("TEMP");
  const auto restore = qScopeGuard([&] {
    oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
    oldTemp.isNull() ? qunsetenv("TEMP") : qputenv("TEMP", oldTemp);
  });
  // lstat does not follow links, so a link reports its own mode; -1 means the path does not exist.
  const auto mode = [](const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  const QString dir = testsupport::TempFolder();
  const QString own = S("/OrvReps-") + QString::number(::geteuid());
  const QString runtime = dir + S("/run"), temp = dir + S("/tmp");
  ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(temp));
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  qputenv("TEMP", temp.toUtf8());
  // The runtime folder has mode 0700, so the report folder is made inside it, also with mode 0700.
  EXPECT_EQ(ReportFolder(), runtime + S("/OrvReps"));
  EXPECT_EQ(mode(runtime + S("/OrvReps")), 0700);
  // A runtime folder others may enter is not the user's alone.
  ::chmod(QFile::encodeName(runtime).constData(), 0755);
  // The fallback folder is named OrvReps- followed by the effective uid, under TEMP.
  EXPECT_EQ(ReportFolder(), temp + own);
  EXPECT_EQ(mode(temp + own), 0700);
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(ReportFolder(), temp + own);
  // The user's own folder that others could read is closed.
  ::chmod(QFile::encodeName(temp + own).constData(), 0755);
  // An existing own folder with mode 0755 is tightened back to 0700 and still used.
  EXPECT_EQ(ReportFolder(), temp + own);
  EXPECT_EQ(mode(temp + own), 0700);

  // Each folder is made with mkdir and then chmod, so the final mode is the one wanted whatever
  // the umask takes from mkdir.
  const struct {
    const char* what;
    bool needsRoot;  // another user's folder can only be made by root
    std::function<void(const QByteArray&)> make;
    const char* told;
  } refusals[] = {
      {"open to every user", false, [](const QByteArray& f) { ::mkdir(f, 0700), ::chmod(f, 0777); },
       "могут писать другие пользователи"},
      {"open to the group", false, [](const QByteArray& f) { ::mkdir(f, 0700), ::chmod(f, 0770); },
       "могут писать другие пользователи"},
      {"another user's", true, [](const QByteArray& f) { ::mkdir(f, 0700), ::chown(f, 65534, 65534); },
       "принадлежит другому пользователю"},
      {"a link to another folder", false,
       [&](const QByteArray& f) { ::symlink(QFile::encodeName(runtime).constData(), f); }, "не папка"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    // Changing a folder's owner needs root, so that case runs only as root.
    if (r.needsRoot && ::geteuid() != 0) continue;
    const QString base = testsupport::TempFolder();
    // Each case gets a fresh TEMP, so a folder left by one case cannot affect the next.
    qputenv("TEMP", base.toUtf8());
    r.make(QFile::encodeName(base + own));
    try {
      ReportFolder();
      ADD_FAILURE() << "the folder was taken";
    } catch (const EFCreateError& e) {
      // The message must name both the refused path and the reason for that case.
      EXPECT_TRUE(e.Message().contains(base + own)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(S(r.told))) << e.Message().toStdString();
    }
  }
}

TEST(LibFiles, DeleteFilesAndFileCanOpen) {
  const QString dir = testsupport::TempFolder();
  QDir().mkpath(dir + S("/keep"));
  QDir().mkpath(dir + S("/tmp1/tmp2"));
  for (const char* n :
       {"/a.txt", "/B.TXT", "/c.log", "/tmp1/x.txt", "/tmp1/tmp2/y.txt", "/keep/z.txt"}) {
    QFile f(dir + S(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The mask matches names without regard to case (B.TXT goes); folders matching tmp* are removed
  // with everything in them, while keep and c.log stay.
  EXPECT_TRUE(DeleteFiles(dir, S("*.txt"), S("tmp*"), false));
  EXPECT_FALSE(QFile::exists(dir + S("/a.txt")));
  EXPECT_FALSE(QFile::exists(dir + S("/B.TXT")));
  EXPECT_TRUE(QFile::exists(dir + S("/c.log")));
  EXPECT_FALSE(QDir(dir + S("/tmp1")).exists());
  EXPECT_TRUE(QFile::exists(dir + S("/keep/z.txt")));
  // A folder that still holds files cannot be removed: reported, the rest goes on.
  EXPECT_FALSE(DeleteFiles(dir + S("/keep"), S("*.log"), S(""), true));

  // Links inside the folder go as entries; what they point at, outside it, stays.
  const QString outside = testsupport::TempFolder();
  QDir().mkpath(outside + S("/deep"));
  for (const char* n : {"/o.txt", "/deep/p.txt"}) {
    QFile f(outside + S(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QDir().mkpath(dir + S("/links"));
  ASSERT_TRUE(QFile::link(outside, dir + S("/links/tmpdir")));
  ASSERT_TRUE(QFile::link(outside + S("/o.txt"), dir + S("/links/o.txt")));
  // With the last argument true the folder itself is removed too; links are deleted as entries and
  // never followed.
  EXPECT_TRUE(DeleteFiles(dir + S("/links"), S("*"), S("*"), true));
  EXPECT_FALSE(QFileInfo::exists(dir + S("/links")));
  EXPECT_TRUE(QFile::exists(outside + S("/o.txt")));
  EXPECT_TRUE(QFile::exists(outside + S("/deep/p.txt")));

  const QString name = dir + S("/c.log");
  // The second argument 4 is refused on an existing file, while 0 and 3 are accepted.
  EXPECT_TRUE(FileCanOpen(name, 0));
  EXPECT_TRUE(FileCanOpen(name, 3));
  EXPECT_FALSE(FileCanOpen(name, 4));
  EXPECT_FALSE(FileCanOpen(dir + S("/none"), 1));
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // An exclusive flock on another descriptor makes FileCanOpen report false until that descriptor
  // is closed.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_FALSE(FileCanOpen(name, 1));  // held by another program
  ::close(fd);
  EXPECT_TRUE(FileCanOpen(name, 1));
}
