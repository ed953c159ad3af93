// What the document keys put into the head of an HTML file: the window title of TAG and
// OPTIONS, the HEAD text and BODY attributes, and where each report starts them afresh.
#include "platform/rtl/codepage.h"
#include "run_fixture.h"

namespace {

const char* const kOneRow = "-REPQ \"\" FIELDS \"G, NAME\" VALS \"a,x\" ";

class DocumentTags : public ReportFileTest {
 protected:
  QString Text(const QString& name) {
    return FromCodePage(ReadBytes(dir.filePath(name)), TCodePage::Cp1251);
  }
  // The document head of the file, up to the table.
  QString Head(const QString& name) {
    const QString text = Text(name);
    return text.left(text.indexOf(QLatin1String("<table")));
  }
};

}  // namespace

TEST_F(DocumentTags, TheWindowTitleIsTheDocumentsTitle) {
  for (const char* keys : {"-OPTIONS TITLE \"Отчёт 1\"", "-TAG Title = \"Отчёт 1\""}) {
    SCOPED_TRACE(keys);
    BuildWellFormed(QStringLiteral("HTML"), QString::fromUtf8(kOneRow) + QString::fromUtf8(keys),
                    QStringLiteral("t.htm"));
    EXPECT_TRUE(Head(QStringLiteral("t.htm")).contains(QStringLiteral("<TITLE>Отчёт 1</TITLE>")))
        << Head(QStringLiteral("t.htm")).toStdString();
  }
}

// REPFORMAT and the start of a report that does not continue the one before drop the title,
// the HEAD text and the extra BODY attributes; a continued report keeps them.
TEST_F(DocumentTags, EachReportStartsFromTheDocumentDefaults) {
  const QString tags = QStringLiteral(
      "-TAG Title = Старый -TAG Head = \"<meta name=old>\" -TAG Body + \"bgcolor=red\" ");
  const QString build = QString::fromUtf8(kOneRow) + QStringLiteral("-REPBUILD ");
  ASSERT_TRUE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" ").arg(dir.filePath("a.htm")) +
                  tags + build + QStringLiteral("-REPNEW -FILE \"%1\" ").arg(dir.filePath("b.htm")) +
                  build + QStringLiteral("-REPNEW ") + tags +
                  QStringLiteral("-REPFORMAT HTML -FILE \"%1\" ").arg(dir.filePath("c.htm")) +
                  build))
      << messages.join('|').toStdString();
  EXPECT_TRUE(Head(QStringLiteral("a.htm")).contains(QStringLiteral("<TITLE>Старый</TITLE>")));
  EXPECT_TRUE(Head(QStringLiteral("a.htm")).contains(QStringLiteral("<meta name=old>")));
  EXPECT_TRUE(Head(QStringLiteral("a.htm")).contains(QStringLiteral("bgcolor=red")));
  for (const char* file : {"b.htm", "c.htm"}) {
    SCOPED_TRACE(file);
    const QString head = Head(QString::fromLatin1(file));
    EXPECT_FALSE(head.contains(QStringLiteral("TITLE"))) << head.toStdString();
    EXPECT_FALSE(head.contains(QStringLiteral("old"))) << head.toStdString();
    EXPECT_TRUE(head.contains(QStringLiteral("<BODY LeftMargin=0 TopMargin=0>\r\n")))
        << head.toStdString();
  }

  // Pieces of one composite report share its head.
  ASSERT_TRUE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" ").arg(dir.filePath("d.htm")) + tags +
                  QString::fromUtf8(kOneRow) + QStringLiteral("-REPBUILD NOLAST -REPNEW ") + build))
      << messages.join('|').toStdString();
  EXPECT_TRUE(Head(QStringLiteral("d.htm")).contains(QStringLiteral("<TITLE>Старый</TITLE>")));
  EXPECT_EQ(Text(QStringLiteral("d.htm")).count(QStringLiteral("<TITLE>")), 1);
}
