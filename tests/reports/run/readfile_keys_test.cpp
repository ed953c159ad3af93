// READFILE in report scripts: a data file as the source of a report, its keys, and the read
// errors that a script finds in LastErrText.
#include "platform/rtl/codepage.h"
#include "run_fixture.h"

namespace {

class ReadFileKeys : public ReportFileTest {
 protected:
  QString DataFile(const QByteArray& bytes) {
    const QString name = dir.filePath(QStringLiteral("data%1.txt").arg(++files));
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return name;
  }
  // The source keys of a report over the file with the given cell keys.
  QString Source(const QString& file, const char* cells) {
    return S("-REPQ \"\" FIELDS \"NAME, QTY i, PRICE f\" READFILE \"%1\" FILEFORMAT DATA CELLS %2 ")
        .arg(file, S(cells));
  }
  int files = 0;
};

// A delimited file in code page 866 and the same records as fixed positions in UTF-8 make
// the same report.
TEST_F(ReadFileKeys, DataFilesAreReportSources) {
  const QString oem = DataFile(ToCodePage(S("Ёлка;2;10,5\r\nЩит;-1;3\r\n"), TCodePage::Cp866));
  const QByteArray a = BuildReport(
      "TEXT", Source(oem,
                     "FORMAT \"NAME,QTY\" \"VALUE+';'\" FORMAT PRICE \"VALUE+WHITESPACE\" "
                     "DATAENCODING * OEM SEPARATORDECIMAL \",\"") +
                  "-HEAD -TAIL LEGEND \"Всего:\"");
  // Widths are bytes: "Ёлка" takes 8 of its 10 in UTF-8, "Щит" 6.
  const QString utf8 = DataFile(S("Ёлка   2 10.5\nЩит    -1 3   \n").toUtf8());
  const QByteArray b =
      BuildReport("TEXT", Source(utf8,
                                 "FORMAT * VALUE VALUELEN NAME 10 VALUELEN QTY 3 FORMAT PRICE "
                                 "\"VALUE+WHITESPACE\" VALUELEN PRICE 4 DATAENCODING * UTF8") +
                              "-HEAD -TAIL LEGEND \"Всего:\"");
  EXPECT_FALSE(a.isEmpty());
  const QString text = FromAnsi(a);
  EXPECT_TRUE(text.contains(S("Ёлка"))) << text.toStdString();
  EXPECT_TRUE(text.contains(S("10.5")));
  EXPECT_TRUE(text.contains(S("13.5")));  // the total
  EXPECT_EQ(FromAnsi(b).remove(' '), QString(text).remove(' '));
  EXPECT_EQ(Var("LastErrText"), QString());
}

// By-name cells with a type rule and FOR: the rule by type reads the dates of every date
// field, DATETYPE and DATEFORMAT decide the text.
TEST_F(ReadFileKeys, RulesByTypeAndDateSettings) {
  const QString file = DataFile("D=31-12-2024;N=x;D=01-02-2025;N=y;");
  const QByteArray out = BuildReport(
      "TEXT",
      S("-REPQ \"\" FIELDS \"D d, N\" READFILE \"%1\" FILEFORMAT DATA CELLS RELATION ByName "
        "FORMAT * \"NAME+'='+VALUE+';'\" DATAENCODINGBYTYPE Date ANSI DATETYPE Date "
        "SEPARATORDATE - DATEFORMAT dd/mm/yyyy -WIDTH D 12 ")
          .arg(file));
  // The report shows dates in the program's short form.
  const QString text = FromAnsi(out);
  EXPECT_TRUE(text.contains(S("31.12.24"))) << text.toStdString();
  EXPECT_TRUE(text.contains(S("1.2.25")));
}

// A read error is the script's to test: LastErrText holds the reader's message as the result's
// own text, which a script may compare, and the script goes on with the records read before
// the error. The run's log adds what was wrong beyond that text, the file and the line.
TEST_F(ReadFileKeys, ReadErrorsReachLastErrTextAndTheScriptGoesOn) {
  const struct {
    const char* what;
    QByteArray bytes;
    const char* said;  // LastErrText, or its start when not whole
    bool whole;
    const char* logged;  // what follows it in the log, %1 the file ("" for nothing)
  } cases[] = {
      {"missing", QByteArray(), "Не найден файл: ", false, ""},
      {"bad number", "a;1;2\nb;x5;3\n",
       "Ошибка при чтении значения поля №1 \"QTY\", в записи №1, порядковый номер байта: 9"
       "\r\n\r\nС сообщением: \"x5\" не является целым числом",
       true, "\r\nФайл: %1, строка 2"},
      {"bad float", "a;1;2,5\n", "Ошибка при чтении значения поля №2", false, ""},
      {"cut cell", "a;1;2\nb;2", "Досрочное окончание ячейки данных", true,
       "\r\nФайл: %1, строка 2"},
      {"NUL", QByteArray("a;1;2\n\0;1;2\n", 12), "Ошибка при чтении данных", true,
       ": нулевой байт\r\nФайл: %1, строка 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file =
        c.bytes.isNull() ? dir.filePath(QStringLiteral("none.txt")) : DataFile(c.bytes);
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    EXPECT_TRUE(Run(S("-REPFORMAT TEXT -FILE \"%1\" ").arg(out) +
                    Source(file,
                           "FORMAT \"NAME,QTY\" \"VALUE+';'\" FORMAT PRICE "
                           "\"VALUE+WHITESPACE\"") +
                    S("-LET After 1 -REPBUILD")))
        << messages.join('|').toStdString();
    const QString said = Var("LastErrText");
    EXPECT_TRUE(said.startsWith(S(c.said))) << said.toStdString();
    if (c.whole) {
      EXPECT_EQ(said, S(c.said));
    }
    EXPECT_FALSE(said.contains(S("Файл: "))) << said.toStdString();
    if (*c.logged) {
      EXPECT_TRUE(messages.contains(said + S(c.logged).arg(file)))
          << messages.join('|').toStdString();
    }
    EXPECT_EQ(Var("After"), "1");
    EXPECT_TRUE(QFile::exists(out));
  }
}

// A cell format that names the data area (each kind of cell key) ends the run before the
// file is read, naming the key and its line, where it once recursed until the stack ran out.
TEST_F(ReadFileKeys, ACellFormatNamingTheDataAreaStopsTheRun) {
  const QString file = DataFile(" ");
  const struct {
    const char* cells;
    const char* said;
  } cases[] = {
      {"FORMAT A DATA", "-ReadFile Cells Format A: "},
      {"FORMAT A VALUE NULLFORMAT A \"'-'+DATA\"", "-ReadFile Cells NullFormat A: "},
      {"FORMATBYTYPE String \"VALUE + data\"", "-ReadFile Cells FormatByType String: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells);
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    EXPECT_FALSE(Run(S("-REPFORMAT TEXT -FILE \"%1\"\n-REPQ \"\" FIELDS A READFILE \"%2\" "
                       "FILEFORMAT DATA\n CELLS %3\n-REPBUILD")
                         .arg(out, file, S(c.cells))));
    const QString said = messages.join('|');
    EXPECT_TRUE(said.contains(S(c.said) + S("формат ячейки не может содержать DATA")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(S("(строка 3)"))) << said.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace

namespace {

class ReadFileSubKeys : public ReadFileKeys {};

// The cell keys by type and by name at once, over a text file and a binary one: null cells
// by their own format, times with their separator, TOP; length prefixes, binary integers and
// day-and-tick dates from their zero day. The two reports against one golden text.
TEST_F(ReadFileSubKeys, CellKeysByTypeAndByNameMatchTheirGolden) {
  const QString text = DataFile(ToCodePage(S("Ёлка;2;10-30-15;1,5\r\nЩит;-;08-00-00;2\r\n"
                                             "Лишнее;1;00-00-01;3\r\n"),
                                           TCodePage::Cp1251));
  const QByteArray a = BuildReport(
      "TEXT", S("-REPQ \"\" FIELDS \"NAME, QTY i, T d, P f\" READFILE \"%1\" FILEFORMAT DATA TOP 2 "
                "CELLS FORMAT \"NAME,QTY\" \"VALUE+';'\" NULLFORMAT QTY \"'-;'\" "
                "FORMATBYTYPE Date \"VALUE+';'\" FORMATBYTYPE Float \"VALUE+WHITESPACE\" "
                "DATAENCODINGBYTYPE Date ANSI DATETYPE Time SEPARATORTIME - "
                "DATAENCODINGBYTYPE Float ANSI SEPARATORDECIMAL \",\" "
                "-DATE T hh:nn:ss -NULL QTY \"нет\" -WIDTH NAME 6 -WIDTH T 8 ")
                  .arg(text));
  QByteArray bytes;
  const auto add32 = [&](qint32 v) {
    for (int i = 0; i < 4; ++i) bytes += char((quint32(v) >> (8 * i)) & 0xFF);
  };
  for (const auto& [name, qty, day, ticks] :
       {std::tuple{S("Болт"), -3, 1, 150}, std::tuple{S("Гайка"), 70000, 366, 25920000 / 2}}) {
    const QByteArray n = ToCodePage(name, TCodePage::Cp1251);
    bytes += char(n.size()) + n;
    add32(qty);
    add32(day);
    add32(ticks);
  }
  const QByteArray b = BuildReport(
      "TEXT", S("-REPQ \"\" FIELDS \"NAME, QTY i, D d\" READFILE \"%1\" FILEFORMAT DATA CELLS "
                "FORMAT * VALUE FORMAT NAME \"VALLEN+VALUE\" LENBYTES NAME 1 "
                "LENBYTESBYTYPE Integer 0 VALUELENBYTYPE Integer 4 VALUELENBYTYPE Date 8 "
                "DATAENCODINGBYTYPE Integer BINARY DATAENCODINGBYTYPE Date BINARY "
                "DATEBINARYFORMAT DaySec300 DATEZERO \"1900.01.01 00:00:00\" "
                "-DATE D \"dd.mm.yyyy hh:nn:ss.zzz\" -WIDTH NAME 6 -WIDTH QTY 6 -WIDTH D 24 ")
                  .arg(DataFile(bytes)));
  EXPECT_EQ(Var("LastErrText"), QString());
  ExpectGolden(QStringLiteral("readfile_subkeys.txt"), a + "\r\n" + b);
}

}  // namespace
