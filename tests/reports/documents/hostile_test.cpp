// Values that carry the syntax of every markup format (an organisation's name may hold any
// of it): each document keeps a golden file, parses whole, and LibreOffice reads the values
// back as they were typed.
#include "../run/run_fixture.h"
#include "support/lo_reader.h"

#include <QtCore/QDir>

namespace {

// What a user can type, in the report language's escapes: #034 is a double quote, \\ one
// backslash.
const char* const kHostileData =
    "-REPQ \"\" FIELDS \"GRP, NAME\" "
    "VALS \"]]> <!-- --> <b>,ООО #034Рога & Копыта#034 ]]> 'x' &amp; <a href='y'>\" "
    "VALS \"]]> <!-- --> <b>,{\\\\rtf1 \\\\par} \\\\ }{ ]]&gt;\" "
    "-HEAD -GROUPBY GRP HEAD BREAK AfterAll \"Sheet:[*GRP]\" ";

// The values as a reader must see them.
const char* const kHostileWant[] = {
    "ООО \"Рога & Копыта\" ]]> 'x' &amp; <a href='y'>",
    "{\\rtf1 \\par} \\ }{ ]]&gt;",
};

class Hostile : public ReportFileTest {
 protected:
  QString OutDir(const char* name) {
    const QString d = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(d);
    return d;
  }
};

TEST_F(Hostile, ValuesStayTextInEveryMarkupFormat) {
  const struct {
    const char* format;
    const char* golden;
    const char* filter;  // LibreOffice's plain text of the document
  } cases[] = {
      {"HTML", "hostile.htm", "txt:Text (encoded):UTF8"},
      {"HEXCEL", "hostile.xls", nullptr},
      {"FLATODS", "hostile.fods", nullptr},
      {"RTF", "hostile.rtf", "txt:Text (encoded):UTF8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const QString format = QLatin1String(c.format);
    const QByteArray got = BuildReport(format, S(kHostileData), QLatin1String(c.golden));
    ExpectGolden(QLatin1String(c.golden), got);
    if (format != QLatin1String("RTF")) {
      EXPECT_EQ(testsupport::XmllintComplaints(last, format != QLatin1String("FLATODS")),
                QString());
    }
    QString why, text;
    if (c.filter) {
      const QStringList made =
          lotest::Convert(last, QLatin1String(c.filter), OutDir(c.format), &why);
      ASSERT_EQ(made.size(), 1) << why.toStdString();
      text = QString::fromUtf8(ReadBytes(made[0]));
    } else {
      const QStringList sheets = lotest::SheetsAsCsv(last, OutDir(c.format), &why);
      ASSERT_FALSE(sheets.isEmpty()) << why.toStdString();
      for (const QString& sheet : sheets)
        for (const QStringList& row : lotest::ReadCsv(sheet)) text += row.join('|') + '\n';
    }
    text.replace(QChar(0xA0), QLatin1Char(' '));  // blanks of HTML cells are no-break spaces
    for (const char* want : kHostileWant) EXPECT_TRUE(text.contains(S(want))) << text.toStdString();
  }
}

}  // namespace
