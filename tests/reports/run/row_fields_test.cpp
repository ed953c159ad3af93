// What formulas of a row read from the row's data sources while the pass has already moved
// them on to the record after the row.
#include "platform/rtl/codepage.h"
#include "run_fixture.h"

namespace {

class RowFields : public ReportFileTest {
 protected:
  // The text report's lines, blanks squeezed, without rules and empty lines.
  QStringList Lines(const QString& keys) {
    QStringList lines;
    const QString text = FromCodePage(BuildReport(QStringLiteral("TEXT"), keys), TCodePage::Cp1251);
    for (QString line : text.split(QStringLiteral("\r\n"))) {
      line = line.simplified();
      if (!line.isEmpty() && !line.startsWith(QLatin1Char('-'))) lines << line;
    }
    return lines;
  }
};

const char* const kShops =
    "-REPQ \"\" FIELDS \"KIND, SHOP, QTY i\" VALS \"a,s1,1\" VALS \"a,s2,2\" VALS \"b,s3,3\" ";

}  // namespace

// Every stage reads the row's own record, named with or without its alias, the last row
// as well as the others.
TEST_F(RowFields, FieldValReadsTheRowsRecordAtEveryStage) {
  const QStringList lines =
      Lines(QString::fromUtf8(kShops) +
            QStringLiteral(
                "-HIDE QTY -CALCFIELD F2 String \"Result := FieldVal('SHOP')\" "
                "-CALCFIELD F4 String \"Result := FieldVal('A.SHOP')\" FOREACHREC "
                "-CALCFIELD F3 String \"Result := FieldVal('a.shop')\" FORALLROW "
                "-CALCFIELD F1 String \"Result := FieldVal('SHOP') + IntToStr(FieldVal('QTY'))\" "
                "AFTERALL -WIDTH \"@.F1,@.F2,@.F3,@.F4\" 5"));
  EXPECT_EQ(lines, (QStringList{"a s1 s1 s1 s1 s11", "a s2 s2 s2 s2 s22", "b s3 s3 s3 s3 s33"}));
}

// A skip formula tests the record the source meets, not the row read before it.
TEST_F(RowFields, SkipFormulasReadTheRecordTheyTest) {
  const QStringList lines = Lines(QStringLiteral(
      "-REPQ \"\" FIELDS \"KIND, SHOP, QTY i\" VALS \"a,s1,1\" VALS \"a,s2,2\" VALS \"b,s3,3\" "
      "VALS \"b,s4,4\" SKIPRECORDS \"FieldVal('QTY') = 2\" "
      "-CALCFIELD F String \"Result := FieldVal('SHOP')\" -WIDTH @.F 3"));
  EXPECT_EQ(lines, (QStringList{"a s1 1 s1", "b s3 3 s3", "b s4 4 s4"}));
}

// A linked source re-queried for each main record reads that record, which the pass moves
// to after the row before.
TEST_F(RowFields, RequeriesReadTheRecordTheyServe) {
  if (!UseDb()) return;
  const QStringList lines = Lines(QStringLiteral(
      "-REPQ \"select g, 'm'||n as v from (values ('a',1),('b',2),('c',3)) m(g, n) order by n\" "
      "-LINK g g -REPQ \"select g, 'l'||g as v from (values ('a'),('c')) s(g) "
      "where g = '[?FieldVal('A.G')]'\" REFRESHBY EachRec -NULL * \"\""));
  EXPECT_EQ(lines, (QStringList{"a m1", "a la", "b m2", "c m3", "c lc"}));
}

// Group heads and tails read the group's own records, as a field reference does.
TEST_F(RowFields, FieldValInHeadsAndTailsAgreesWithFieldReferences) {
  const QStringList lines =
      Lines(QString::fromUtf8(kShops) +
            QStringLiteral("-GROUPBY KIND HEAD TEXTS \"h [*A.SHOP] [?FieldVal('SHOP')]\" \"\" "
                           "TAIL TEXTS \"t [*A.SHOP] [?FieldVal('SHOP')]\" \"\""));
  QStringList texts;
  for (const QString& l : lines)
    if (l.startsWith(QLatin1String("h ")) || l.startsWith(QLatin1String("t "))) texts << l;
  EXPECT_EQ(texts, (QStringList{"h s1 s1", "t s2 s2", "h s3 s3", "t s3 s3"}));
}

// A row of a linked source reads its own record and the main record it follows, though
// both sources have moved on; a main row reads the linked record that follows it.
TEST_F(RowFields, LinkedRowsReadTheirOwnAndTheirMainRecord) {
  const QStringList lines = Lines(
      QStringLiteral("-REPQ \"\" FIELDS \"K, M\" VALS \"1,m1\" VALS \"2,m2\" -LINK K K "
                     "-REPQ \"\" FIELDS \"K, L\" VALS \"1,l1a\" VALS \"1,l1b\" VALS \"2,l2\" "
                     "-CALCFIELD F String \"Result := FieldVal('A.M') + '/' + FieldVal('B.L')\" "
                     "-WIDTH \"A.M,B.L\" 4 -WIDTH @.F 7 -NULL * \"\""));
  EXPECT_EQ(lines, (QStringList{"1 m1 m1/l1a", "1 l1a m1/l1a", "1 l1b m1/l1b", "2 m2 m2/l2",
                                "2 l2 m2/l2"}));
}
