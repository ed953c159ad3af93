// Packed fields written end to end: the records of a row glued into one cell, summed or
// averaged; packed variables shown in the heads of the groups they describe.
#include "platform/rtl/codepage.h"
#include "run_fixture.h"

namespace {

class PackReport : public ReportFileTest {};

// Orders of clients: a row per client (the key field), several records each.
const char* const kOrders =
    "-REPQ \"\" FIELDS \"CLIENT, NO i, ITEM, SUM f\" "
    "VALS \"Альфа,1,болт,10\" VALS \"Альфа,2,болт,5.5\" VALS \"Альфа,3,гайка,1\" "
    "VALS \"Альфа,5,болт,\" VALS \"Бета,7,шуруп,2\" VALS \"Бета,9,<винт>,3\" "
    "VALS \"Гамма,4,болт,8\" ";

const char* const kPacks =
    "-KEYFIELDS CLIENT -PACK NO BETWEEN 1 \", \" RANGE 1 "
    "-PACK ITEM BETWEEN 1 \"; \" EQUALHIDE All START \"(\" FINAL \")\" -PACK SUM SUM "
    "-WIDTH CLIENT 8 -WIDTH NO 12 -WIDTH ITEM 20 -WIDTH SUM 8 ";

// Text lines without the rules between them.
QStringList Lines(const QByteArray& bytes) {
  QStringList lines;
  for (const QString& l : FromAnsi(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    if (!l.startsWith(QLatin1Char('-'))) lines << l.simplified();
  return lines;
}

}  // namespace

TEST_F(PackReport, PacksMatchTheirGoldenFiles) {
  const QString keys = QString::fromUtf8(kOrders) + QString::fromUtf8(kPacks);
  const std::pair<const char*, const char*> formats[] = {
      {"HTML", ".htm"}, {"HEXCEL", ".xls"}, {"TEXT", ".txt"}};
  for (const auto& [format, ext] : formats) {
    SCOPED_TRACE(format);
    const QString name = QStringLiteral("packs") + QString::fromLatin1(ext);
    const QByteArray got = BuildWellFormed(QString::fromLatin1(format), keys, name);
    ASSERT_FALSE(got.isEmpty());
    ExpectGolden(name, got);
  }
  const QStringList lines = Lines(BuildReport(QStringLiteral("TEXT"), keys));
  EXPECT_TRUE(lines.contains(QStringLiteral("Альфа 1-3, 5 (болт; гайка) 16.5"))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Бета 7, 9 (шуруп; <винт>) 5")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Гамма 4 (болт) 8")));
}

// The same packs written two ways: a variable for a separator, sub-keys in another order.
TEST_F(PackReport, EquivalentScriptsPackAlike) {
  const QString data =
      QString::fromUtf8(kOrders) + QStringLiteral("-KEYFIELDS CLIENT -WIDTH NO 12 -WIDTH ITEM 10 ");
  const QByteArray one = BuildReport(
      QStringLiteral("TEXT"), data + QStringLiteral("-PACK NO BETWEEN 1 \", \" RANGE 1 INRANGEBETWEEN \"..\""));
  const QByteArray two = BuildReport(
      QStringLiteral("TEXT"),
      data + QStringLiteral("-DEF \"SEP,, \" -PACK NO INRANGEBETWEEN \"..\" RANGE 1.0 BETWEEN 1 \"[=SEP]\""));
  EXPECT_EQ(one, two);
  EXPECT_TRUE(Lines(one).join('|').contains(QStringLiteral("1..3, 5"))) << Lines(one).join('|').toStdString();
}

TEST_F(PackReport, AveragesDivideByTheRowsRecords) {
  const QStringList lines = Lines(BuildReport(
      QStringLiteral("TEXT"), QString::fromUtf8(kOrders) +
                                  QStringLiteral("-KEYFIELDS CLIENT -HIDE \"NO,ITEM\" -WIDTH SUM 8 -PACK SUM AVERAGE")));
  // Альфа: 16.5 over its four records (the empty sum counts as a record).
  EXPECT_TRUE(lines.contains(QStringLiteral("Альфа 4.125"))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Бета 2.5")));
}

// A packed variable of a group shows in the group's head what the group will hold when it
// closes, and starts empty for the next group.
TEST_F(PackReport, PackedVariablesReachTheirGroupsHeads) {
  const QStringList lines = Lines(BuildReport(
      QStringLiteral("TEXT"),
      QString::fromUtf8(kOrders) +
          QStringLiteral("-PACKVAR NOS COL NO BETWEEN 1 \",\" CLEARBY 1 "
                         "-PACKVAR ALL COL SUM SUM "
                         "-GROUPBY CLIENT HEAD TEXTS \"[*CLIENT]: [=NOS] из [=ALL]\" \"\" "
                         "-HIDE \"ITEM,SUM\"")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Альфа: 1,2,3,5 из 29.5"))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Бета: 7,9 из 29.5")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Гамма: 4 из 29.5")));
}

// INVERSE, FIRSTANDLAST and EMPTYHIDE through the keys, on packed variables and packed
// columns alike: the heads and rows against one golden text.
TEST_F(PackReport, InverseFirstAndLastAndEmptyHideThroughTheKeys) {
  const QString data = QString::fromUtf8(kOrders) + QStringLiteral("-NULL SUM \"\" ");
  QByteArray all;
  for (const char* keys :
       {"-PACKVAR NOS COL NO BETWEEN 1 \",\" CLEARBY 1 INVERSE "
        "-PACKVAR SUMS COL SUM BETWEEN 1 \"+\" CLEARBY 1 EMPTYHIDE "
        "-GROUPBY CLIENT HEAD TEXTS \"[*CLIENT]: [=NOS] / [=SUMS]\" \"\" -HIDE \"ITEM,SUM\"",
        "-PACKVAR NOS COL NO BETWEEN 1 \",\" CLEARBY 1 FIRSTANDLAST RANGE 1 "
        "-GROUPBY CLIENT HEAD TEXTS \"[*CLIENT]: [=NOS]\" \"\" -HIDE \"ITEM,SUM\"",
        "-KEYFIELDS CLIENT -PACK NO BETWEEN 1 \", \" INVERSE FIRSTANDLAST "
        "-PACK SUM BETWEEN 1 \"; \" EMPTYHIDE -PACK ITEM BETWEEN 1 \"; \" "
        "-WIDTH NO 12 -WIDTH ITEM 20 -WIDTH SUM 16"}) {
    all += BuildReport(QStringLiteral("TEXT"), data + QString::fromUtf8(keys)) + "\r\n";
  }
  ExpectGolden(QStringLiteral("packs_subkeys.txt"), all);
}

TEST_F(PackReport, BadPacksStopTheRunWithTheirLine) {
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {
      {"-PACK NOSUCH BETWEEN 1 \",\"", "-Pack: не найдено поле \"NOSUCH\" (строка 2)"},
      {"-PACKVAR V COL NOSUCH", "-PackVar: не найдено поле \"NOSUCH\" в Col (строка 2)"},
      {"-PACKVAR V CLEARBY 7", "-PackVar: нет группировки 7 в ClearBy (строка 2)"},
      {"-PACK NO BETWEEN x \",\"", "is an invalid integer"},
      {"-PACK NO BETWEEN 1 a BETWEEN 2 b BETWEEN 3 c BETWEEN 4 d", "не более 3 правил"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const QString out = dir.filePath(QStringLiteral("bad.txt"));
    EXPECT_FALSE(Run(QStringLiteral("-REPFORMAT TEXT -FILE \"%1\" %2\n%3\n-REPBUILD")
                         .arg(out, QString::fromUtf8(kOrders), QString::fromUtf8(c.keys))));
    EXPECT_TRUE(messages.join('|').contains(QString::fromUtf8(c.message)))
        << messages.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Cross-tab case columns pack by PACK like any column, each case its own records; numeric
// ones that no PACK names are summed per case.
TEST_F(PackReport, CaseColumnsPackPerCase) {
  const QStringList lines = Lines(BuildReport(
      QStringLiteral("TEXT"),
      QString::fromUtf8(kOrders) +
          QStringLiteral("-KEYFIELDS CLIENT -WIDTH NO 6 -WIDTH SUM 6 -CROSS A.ITEM \"A.NO,A.SUM\" "
                         "-PACK NO BETWEEN 1 \",\"")));
  // Cases in order of their values: <винт>, болт, гайка, шуруп.
  EXPECT_TRUE(lines.contains(QStringLiteral("Альфа Null Null 1,2,5 15.5 3 1 Null Null")))
      << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Бета 9 3 Null Null Null Null 7 2")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Гамма Null Null 4 8 Null Null Null Null")));
}
