// The data-file reader over bytes: formats, relations, record completion, encodings, and
// damaged files that must end in a message with the line, never in a crash or a hang.
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "reports/lang/routines.h"
#include "reports/run/data_objects.h"
#include "reports/run/data_file_reader.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

class ReadData : public ::testing::Test {
 protected:
  // "NAME type" items: s string, i integer, f float, d date, b boolean.
  void Fields(std::initializer_list<const char*> items) {
    // Each call replaces the data object, so records from an earlier Read are dropped; tests that
    // reset rules call this again because it also restores the file name and the file format.
    data = std::make_unique<TRepsData>();
    data->BindKind(TRepsData::KindHand);
    for (const char* item : items) {
      const QString t = S(item);
      // Everything before the last blank is the name and the last word is the type, so "A B s"
      // gives the field "A B" of type string.
      const QString name = t.section(' ', 0, -2), type = t.section(' ', -1);
      // Any type letter not listed, including "s", falls through to a string field.
      const TFieldType kind = type == "i"   ? ftInteger
                              : type == "f" ? ftFloat
                              : type == "d" ? ftDateTime
                              : type == "b" ? ftBoolean
                                            : ftString;
      data->Fields.AddValueField(name, kind, 4);
    }
    // The file name only appears in error texts such as "Файл: data.txt, строка 2"; no file is
    // opened by ReadBuffer in these tests.
    rules.FileName = QStringLiteral("data.txt");
    // A file format of DATA alone means the whole buffer is the data area; tests that need a
    // header or trailer replace this text after Fields.
    rules.FileFormatText = QStringLiteral("DATA");
    rules.HasFileFormat = true;
  }
  // FindOrAdd returns the existing rule for the same identity, so repeated Rule("N") calls edit
  // one rule; with several comma-separated names only the last name's rule is returned.
  TReadDataCellProp& Rule(const char* names, int byType = 0) {
    TReadDataCellProp* last = nullptr;
    for (const QString& n : S(names).split(','))
      last = &rules.CellProps.FindOrAdd(byType, n, 0, QString());
    return *last;
  }
  // Sets the cell format on every listed name; "*" is passed as a name like any other, and its
  // rule serves fields that have none of their own.
  void Format(const char* names, const QString& format, int byType = 0) {
    for (const QString& n : S(names).split(',')) {
      TReadDataCellProp& r = rules.CellProps.FindOrAdd(byType, n, 0, QString());
      r.HasFormat = true;
      r.Format = format;
    }
  }
  void Format(const char* names, const char* format) { Format(names, S(format)); }
  TReadFileErrType Read(const QByteArray& bytes) { return rules.ReadBuffer(bytes, *data); }
  // Every stored record, its values joined by "|".
  QStringList Rows() const {
    QStringList out;
    if (!data->Records) return out;
    for (const TRepsRecord& r : *data->Records) {
      QStringList values;
      for (const Variant& v : r.Values) values << orvReps_Lib::VarToStrDef(v);
      out << values.join('|');
    }
    return out;
  }
  std::unique_ptr<TRepsData> data;
  TRulesReadData rules;
};

// The same records written with separators and with fixed widths read the same.
TEST_F(ReadData, DelimitedAndFixedPositionsReadTheSameRecords) {
  Fields({"A s", "N i", "F f"});
  // Both fields end at ';', while F ends at the line break, so "2.5" is taken before "\r\n".
  Format("A,N", "VALUE + ';'");
  Format("F", "VALUE + WHITESPACE");
  ASSERT_EQ(Read("ab;12;2.5\r\ncd;3;10\r\n"), etNone) << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), (QStringList{"ab|12|2.5", "cd|3|10"}));
  const QStringList delimited = Rows();

  rules = TRulesReadData();
  Fields({"A s", "N i", "F f"});
  // With ValueLen set, each value is a fixed number of bytes: "ab", "12 ", "2.5 " on the first
  // line, and the trailing blanks still read as 12 and 2.5.
  Format("A,N", "VALUE");
  Format("F", "VALUE + WHITESPACE");
  Rule("A").ValueLen = 2;
  Rule("N").ValueLen = 3;
  Rule("F").ValueLen = 4;
  ASSERT_EQ(Read("ab12 2.5 \r\ncd3  10  \r\n"), etNone) << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), delimited);
}

TEST_F(ReadData, RecordsCountTopAndIncompleteLastRecord) {
  // Seven cells for three fields: cells 1 to 6 make two records, and the lone seventh forms an
  // incomplete record that is never stored.
  const QByteArray cells = "1;2;3;4;5;6;7;";
  const struct {
    int top;
    QStringList rows;
  } cases[] = {{-1, {"1|2|3", "4|5|6"}}, {0, {}}, {1, {"1|2|3"}}, {2, {"1|2|3", "4|5|6"}}};
  for (const auto& c : cases) {
    rules = TRulesReadData();
    Fields({"A i", "B i", "C i"});
    Format("*", "VALUE + ';'");
    rules.Top = c.top;
    EXPECT_EQ(Read(cells), etNone);
    EXPECT_EQ(Rows(), c.rows) << c.top;
  }
}

TEST_F(ReadData, NullFormatIsTriedFirst) {
  Fields({"A s", "N i"});
  Format("*", "VALUE + ';'");
  Rule("N").HasNullFormat = true;
  // "-;" is matched as the null form before the usual format, so b's 7 is a value but a's "-" is
  // null; the empty "c;;" cell also reads as null.
  Rule("N").NullFormat = S("'-;'");
  ASSERT_EQ(Read("a;-;b;7;c;;"), etNone) << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), (QStringList{"a|", "b|7", "c|"}));  // an empty number reads as no value
  EXPECT_TRUE((*data->Records)[0].Values[1].IsNull());
}

// Name=value cells: a repeated name starts a new record; MUSTFIELDS, THROUGHFIELDS and
// FIELDSORDERED decide what the records keep.
TEST_F(ReadData, ByNameCompletesRecords) {
  const QByteArray file = "A=1;B=x;A=2;C=y;A=3;B=z;C=w;";
  const QByteArray repeatedB = "A=1;B=x;B=y;A=2;";
  const struct {
    QByteArray file;
    const char* must;
    const char* through;
    bool ordered;
    QStringList rows;
  } cases[] = {
      {file, "", "", false, {"1|x|", "2||y", "3|z|w"}},
      {file, "B", "", false, {"1|x|", "3|z|w"}},
      {file, "", "B", false, {"1|x|", "2|x|y", "3|z|w"}},
      {file, "B", "C", false, {"1|x|", "3|z|w"}},
      {repeatedB, "", "", false, {"1|x|", "2|y|"}},
      {repeatedB, "", "", true, {"1|x|", "|y|", "2||"}},
  };
  for (const auto& c : cases) {
    rules = TRulesReadData();
    Fields({"A i", "B s", "C s"});
    // Relation 1 reads name=value cells, with names matched regardless of case.
    rules.Relation = 1;
    Format("*", "NAME + '=' + VALUE + ';'");
    rules.MustFields = S(c.must);
    rules.ThroughFields = S(c.through);
    rules.FieldInfos.FieldsOrdered = c.ordered;
    ASSERT_EQ(Read(c.file), etNone) << rules.ErrText.toStdString();
    EXPECT_EQ(Rows(), c.rows) << c.must << "/" << c.through << "/" << c.ordered;
  }
}

TEST_F(ReadData, NamesFoundByCaseReplacementAndExactly) {
  Fields({"A B s", "N i"});
  rules.Relation = 1;
  Format("*", "NAME + ':' + VALUE + WHITESPACE");
  rules.ReplaceIn = true;
  rules.ReplaceWhat = "_";
  rules.ReplaceWith = " ";
  // "a_b" becomes "a b" after the replacement and matches "A B"; "unknown" is skipped, and the
  // repeated "A_B" opens a second record with no N.
  ASSERT_EQ(Read("a_b:one\nn:5\nunknown:9\nA_B:two\n"), etNone) << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), (QStringList{"one|5", "two|"}));

  rules = TRulesReadData();
  Fields({"A s"});
  // Relation 2 matches names exactly, so "a:x" finds no field and only "A:y" is stored.
  rules.Relation = 2;
  Format("*", "NAME + ':' + VALUE + WHITESPACE");
  ASSERT_EQ(Read("a:x\nA:y\n"), etNone);
  EXPECT_EQ(Rows(), QStringList{"y"});
}

TEST_F(ReadData, FileEndingInsideACell) {
  Fields({"A s", "B s"});
  Format("*", "VALUE + ';'");
  EXPECT_EQ(Read("1;2;\n3;4;5"), etCutCell);
  EXPECT_EQ(rules.ErrText, S("Досрочное окончание ячейки данных"));
  EXPECT_EQ(rules.ErrWhere, S("\r\nФайл: data.txt, строка 2"));

  rules = TRulesReadData();
  Fields({"A s", "B s"});
  Format("*", "VALUE + ';'");
  // With SOMESPACE after DATA the same bytes read cleanly; the line break before "3" is not
  // skipped by the cell format and stays inside the value.
  rules.FileFormatText = "DATA + SOMESPACE";
  EXPECT_EQ(Read("1;2;\n3;4;5"), etNone);
  EXPECT_EQ(Rows(), (QStringList{"1|2", "\n3|4"}));
}

TEST_F(ReadData, FileFormatAroundTheDataArea) {
  Fields({"A s"});
  Format("A", "VALUE + WHITESPACE");
  rules.FileFormatText = "'HEAD' + WHITESPACE + DATA";
  ASSERT_EQ(Read("HEAD\r\none\r\ntwo\r\n"), etNone) << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), (QStringList{"one", "two"}));
  // The file format's constant must match byte for byte, so "HEAP" fails the whole read.
  EXPECT_EQ(Read("HEAP\r\none\r\n"), etOther);  // the constant does not match
}

// Before the data area no field has its rules yet: a name and value in the file format are
// skipped like an unknown field's, and a length prefix there has no length to read.
TEST_F(ReadData, NameAndValueOutsideTheDataArea) {
  const struct {
    const char *fileFormat, *bytes;
    TReadFileErrType result;
    QStringList rows;
  } cases[] = {
      {"NAME + '=' + VALUE", "A=", etNone, {}},
      {"NAME + '=' + VALUE + ';' + DATA", "A=x;one\r\n", etNone, {"one"}},
      {"NAME + ';' + NAME + VALLEN + VALUE", "A;A\x01x", etCutCell, {}},
  };
  for (const auto& c : cases) {
    rules = TRulesReadData();
    Fields({"A s"});
    Format("A", "VALUE + WHITESPACE");
    rules.FileFormatText = S(c.fileFormat);
    EXPECT_EQ(Read(c.bytes), c.result) << c.fileFormat << ": " << rules.ErrText.toStdString();
    EXPECT_EQ(Rows(), c.rows) << c.fileFormat;
  }
}

TEST_F(ReadData, WhiteSpaceStopsAtBlanksAndSymbsSkipsItsCharacters) {
  Fields({"A s", "B s"});
  Format("A", "VALUE + WHITESPACE");
  // SYMBS skips any run of '#', '*' and blank characters, so " #*#b" yields "b".
  Format("B", "SYMBS(#* ) + VALUE + WHITESPACE");
  ASSERT_EQ(Read("a\r\n #*#b\r\n"), etNone) << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), QStringList{"a|b"});
  rules = TRulesReadData();
  Fields({"A s"});
  Format("A", "WHITESPACE + VALUE + WHITESPACE");
  // The leading WHITESPACE takes the line break but stops at the blank, so the value keeps its
  // leading space.
  ASSERT_EQ(Read("\r\n x\r\n"), etNone);
  EXPECT_EQ(Rows(), QStringList{" x"});
}

TEST_F(ReadData, BinaryNumbersAndDates) {
  Fields({"I i", "U i", "D d", "F f"});
  Format("*", "VALUE");
  TReadDataCellProp& all = Rule("*");
  // Encoding 1 is set on the "*" rule; the per-field rules below add only lengths and date
  // settings.
  all.Encoding = 1;
  Rule("I").ValueLen = 4;
  Rule("U").ValueLen = 2;
  Rule("D").ValueLen = 8;
  Rule("F").ValueLen = 8;
  Rule("D").DateBinaryFormat = 2;
  Rule("D").DateZero = EncodeDate(1900, 1, 1);
  QByteArray file(
      "\xfe\xff\xff\xff"
      "\xfe\xff"
      "\x01\0\0\0\x96\0\0\0",
      14);
  const double f = -1.25;
  // The double is appended in the host's byte order and must read back unchanged.
  file.append(reinterpret_cast<const char*>(&f), 8);
  ASSERT_EQ(Read(file), etNone) << rules.ErrText.toStdString();
  const TRepsRecord& r = (*data->Records)[0];
  EXPECT_EQ(r.Values[0].ToInt64(), -2);
  EXPECT_EQ(r.Values[1].ToInt64(), 65534);
  EXPECT_DOUBLE_EQ(r.Values[2].ToDouble(), EncodeDate(1900, 1, 2) + 0.5 / 86400);
  EXPECT_DOUBLE_EQ(r.Values[3].ToDouble(), -1.25);

  // A binary number without its length cannot be read.
  rules = TRulesReadData();
  Fields({"I i"});
  Format("I", "VALUE + ';'");
  Rule("I").Encoding = 1;
  // No ValueLen is set, so the binary integer has no length and the cell format is refused.
  EXPECT_EQ(Read("1234;"), etBadFormat);
}

TEST_F(ReadData, LengthPrefixedValues) {
  Fields({"A s", "B s"});
  Format("*", "VALLEN + VALUE");
  Rule("*").LenBytes = 1;
  // B's length byte is 0, so the first record ends with an empty B; "de" begins a second record
  // that never gets its B and is not stored.
  ASSERT_EQ(Read(QByteArray("\x03"
                            "abc"
                            "\x00"
                            "\x02"
                            "de",
                            8)),
            etNone)
      << rules.ErrText.toStdString();
  EXPECT_EQ(Rows(), QStringList{"abc|"});
}

// The same Russian texts in every code page read to the same values.
TEST_F(ReadData, CodePagesReadTheSameTexts) {
  const QString text = S("Ёлка;Щит 5\n");
  const struct {
    const char* word;
    QByteArray bytes;
  } cases[] = {
      {"ANSI", ToAnsi(text)},
      {"OEM", ToCodePage(text, TCodePage::Cp866)},
      {"KOI8R", ToCodePage(text, TCodePage::Koi8R)},
      {"UTF8", text.toUtf8()},
      {"UNICODE", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
  };
  for (const auto& c : cases) {
    rules = TRulesReadData();
    Fields({"A s", "B s"});
    // In UTF-16 each delimiter is two bytes, so the constants pair ';' and '\n' with a NUL, low
    // byte first.
    const bool wide = QByteArray(c.word) == "UNICODE";
    const QString nul(QChar(0));
    Format("A", wide ? "VALUE + ';" + nul + "'" : S("VALUE + ';'"));
    Format("B", wide ? "VALUE + '\n" + nul + "'" : S("VALUE + WHITESPACE"));
    int page = 0;
    // EncodingByWord also fills the code page used by the single-byte encodings.
    Rule("*").Encoding = orvReps_ReadData::EncodingByWord(S(c.word), page);
    Rule("*").CodePage = page;
    ASSERT_EQ(Read(c.bytes), etNone) << c.word << rules.ErrText.toStdString();
    EXPECT_EQ(Rows(), QStringList{S("Ёлка|Щит 5")}) << c.word;
  }
}

// Damaged files end in the reader's message with the file and the line.
TEST_F(ReadData, DamagedFilesAreReportedWithTheirLine) {
  const QByteArray longLine(TRulesReadData::kMaxLineBytes + 10, 'x');
  const struct {
    const char* what;
    QByteArray bytes;
    const char* encoding;
    TReadFileErrType type;
    const char* text;
  } cases[] = {
      {"NUL", QByteArray("a;1\nb;\0\n", 8), "ANSI", etOther,
       "Ошибка при чтении данных: нулевой байт\r\nФайл: data.txt, строка 2"},
      {"long line", "a;1\n" + longLine + "\n", "ANSI", etOther,
       "Ошибка при чтении данных: строка длиннее 1048576 байт\r\nФайл: data.txt, строка 2"},
      {"bad UTF-8", "a;1\nb;2\n\xff\xfe;3\n", "UTF8", etBadValue,
       "Ошибка при чтении значения поля №0 \"A\", в записи №2, порядковый номер байта: 9"
       "\r\n\r\nС сообщением: байты не в кодировке UTF-8\r\nФайл: data.txt, строка 3"},
      {"bad number", "a;1\nb;2z\n", "ANSI", etBadValue, nullptr},
      {"line cut short", "a;1\nb", "ANSI", etCutCell,
       "Досрочное окончание ячейки данных\r\nФайл: data.txt, строка 2"},
  };
  for (const auto& c : cases) {
    rules = TRulesReadData();
    Fields({"A s", "N i"});
    Format("A", "VALUE + ';'");
    Format("N", "VALUE + '\n'");
    int page = 0;
    Rule("*").Encoding = orvReps_ReadData::EncodingByWord(S(c.encoding), page);
    Rule("*").CodePage = page;
    EXPECT_EQ(Read(c.bytes), c.type) << c.what;
    // The result's own text alone; the log's text goes on with the rest.
    if (c.type != etBadValue) {
      EXPECT_EQ(rules.ErrText, orvReps_ReadData::ErrTypeText(c.type));
    }
    const QString logged = rules.ErrText + rules.ErrWhere;
    if (c.text)
      EXPECT_EQ(logged, S(c.text)) << c.what;
    else
      EXPECT_TRUE(logged.endsWith(S("строка 2"))) << logged.toStdString();
  }
}

TEST_F(ReadData, MissingFileAndMissingFieldsAreErrors) {
  Fields({"A s"});
  rules.FileName = QStringLiteral("/nonexistent/data.txt");
  // A missing file and a null data object both end in etOther.
  EXPECT_EQ(rules.ReadFile(data.get()), etOther);
  EXPECT_EQ(rules.ErrText, S("Не найден файл: /nonexistent/data.txt"));
  EXPECT_EQ(rules.ReadFile(nullptr), etOther);
  rules.FileName = QStringLiteral("data.txt");
  // A field without a cell format, or a malformed one, is a bad format.
  EXPECT_EQ(Read("a"), etBadFormat);
  Format("A", "VALUE(");
  EXPECT_EQ(Read("a"), etBadFormat);
  EXPECT_EQ(rules.ErrText, S("Задан неверный формат ячейки"));
  EXPECT_EQ(rules.ErrWhere, S("\r\nФайл: data.txt"));
}

// A cell format holding the data area would read cells inside cells until the stack ran
// out: in every kind of cell format, by order and by name, it is a bad format.
TEST_F(ReadData, ACellHoldingTheDataAreaIsABadFormat) {
  const struct {
    const char* what;
    int relation;
    bool null;
  } cases[] = {{"format", 0, false}, {"null format", 0, true}, {"by name", 1, false}};
  for (const auto& c : cases) {
    rules = TRulesReadData();
    Fields({"A s"});
    rules.Relation = c.relation;
    const char* names = c.relation ? "*" : "A";
    // Each case places DATA inside a cell format: the plain format, the null format, or the "*"
    // rule when cells are read by name.
    Format(names, c.null ? "VALUE + ';'" : "DATA");
    if (c.null) {
      Rule(names).HasNullFormat = true;
      Rule(names).NullFormat = S("'-' + DATA");
    }
    EXPECT_EQ(Read(c.null ? "-" : " "), etBadFormat) << c.what;
    EXPECT_EQ(rules.ErrText, S("Задан неверный формат ячейки")) << c.what;
    EXPECT_EQ(rules.ErrWhere, S("\r\nФайл: data.txt")) << c.what;
  }
}

TEST(ReadDataRules, OneRulePerIdentity) {
  TReadDataCellProps props;
  TReadDataCellProp& a = props.FindOrAdd(0, "a", 1, {});
  props.FindOrAdd(0, "B", 1, {});
  // Names match regardless of case, but a differing third argument makes a separate rule, giving
  // three rules in all.
  EXPECT_EQ(&props.FindOrAdd(0, "A", 1, {}), &a);
  props.FindOrAdd(0, "A", 0, {});
  EXPECT_EQ(props.Count(), 3);
  // With byType 1 the name is a type word: "Date" gives a date rule, "*" has no kind, and any
  // other word is taken as a string rule.
  EXPECT_EQ(props.FindOrAdd(1, "Date", 0, {}).Kind, int(ftDateTime));
  EXPECT_EQ(props.FindOrAdd(1, "*", 0, {}).Kind, -1);
  EXPECT_EQ(props.FindOrAdd(1, "Word", 0, {}).Kind, int(ftString));

  TCellParts parts;
  // Parts are split on '+', keywords are matched regardless of case, SYMBS keeps its argument
  // bytes, and an unknown word becomes a constant.
  ASSERT_TRUE(parts.Parse(S("'a;b' + value + SymBs(;,) + VALLEN + other")));
  ASSERT_EQ(parts.Parts.size(), 5u);
  EXPECT_EQ(parts.Parts[1].PartKind, pkValue);
  EXPECT_EQ(parts.Parts[2].Args, QByteArray(";,"));
  EXPECT_EQ(parts.Parts[4].PartKind, pkConstant);
  EXPECT_EQ(parts.Parts[4].Constant, QByteArray("other"));
  // A SYMBS argument with no closing parenthesis fails the whole parse.
  EXPECT_FALSE(parts.Parse(S("VALUE + SYMBS(;")));
}

}  // namespace
