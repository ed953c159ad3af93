// COLORDER: the order of the columns in the written table, "*", ADDCOLS, numbering columns
// first, and the errors of its items.
#include "run_fixture.h"

namespace {

const QString kColumns = QStringLiteral(R"(-REPQ "" FIELDS "A1, B2, C3, D4" VALS "a,b,c,d" )");

class ColOrderTest : public ReportFileTest {
 protected:
  // The values of the one row in the order of the text table (A1 is a, B2 b ...; a number,
  // the numbering column, is #).
  QStringList Order(const QString& keys) {
    const QString text = QString::fromLatin1(BuildReport(QStringLiteral("TEXT"), kColumns + keys));
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words)
      if (!w.isEmpty() && w.at(0).isDigit()) w = QStringLiteral("#");
    return words;
  }
  void ExpectRefused(const QString& keys, const QString& error) {
    SCOPED_TRACE(keys.toStdString());
    const QString file = dir.filePath(QStringLiteral("order.txt"));
    EXPECT_FALSE(Run(
        QStringLiteral("-REPFORMAT TEXT -FILE \"%1\" %2%3 -REPBUILD").arg(file, kColumns, keys)));
    EXPECT_TRUE(messages.join('|').contains(error)) << messages.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
  }
};

}  // namespace

TEST_F(ColOrderTest, OrdersStarAndAddCols) {
  const std::pair<const char*, QStringList> rows[] = {
      {"", {"a", "b", "c", "d"}},
      {"-COLORDER C3,A1", {"c", "a", "b", "d"}},
      {"-COLORDER C3,A1 ADDCOLS On", {"c", "a", "b", "d"}},
      {"-COLORDER C3,A1 ADDCOLS Off", {"c", "a"}},
      {"-COLORDER C3,*,A1", {"c", "b", "d", "a"}},
      {"-COLORDER C3,*,A1 ADDCOLS Off", {"c", "b", "d", "a"}},
      {"-COLORDER *,A1", {"b", "c", "d", "a"}},
      {"-COLORDER C3,C3,A1", {"c", "a", "b", "d"}},
      // A name that is no column has no effect without head rows.
      {"-COLORDER C3,NONE,A1", {"c", "a", "b", "d"}},
      // A numbering column not named leads; named, it goes where it is named.
      {"-PP 1 -COLORDER C3,A1", {"#", "c", "a", "b", "d"}},
      {"-PP 1", {"#", "a", "b", "c", "d"}},
      {"-PP 1 -COLORDER C3,@.PP1", {"c", "#", "a", "b", "d"}},
  };
  for (const auto& [keys, order] : rows) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(Order(QString::fromLatin1(keys)), order);
  }
}

// The same order written two ways gives the same file.
TEST_F(ColOrderTest, SpellingsOfOneOrderAgree) {
  const QByteArray a = BuildReport(QStringLiteral("HTML"), kColumns + "-COLORDER C3,*,A1");
  const QByteArray b =
      BuildReport(QStringLiteral("HTML"), kColumns + R"(-COLORDER "a.c3 , * ,A.A1" ADDCOLS Yes)");
  EXPECT_FALSE(a.isEmpty());
  EXPECT_EQ(a, b);
}

TEST_F(ColOrderTest, BadItemsStopTheBuild) {
  ExpectRefused(QStringLiteral("-COLORDER Cross:1:A1"),
                QStringLiteral("Некорректный номер Cross:1 в -ColOrder. Должен быть от 1 до 0"));
  ExpectRefused(QStringLiteral("-CROSS A1 B2 -CROSS A1 C3 -COLORDER Cross:3"),
                QStringLiteral("Некорректный номер Cross:3 в -ColOrder. Должен быть от 1 до 2"));
  ExpectRefused(QStringLiteral("-CROSS A1 B2 -COLORDER Cross:1:D4"),
                QStringLiteral("В -ColOrder в Cross:1 указано не верное Body-поле \"D4\""));
  ExpectRefused(QStringLiteral("-COLORDER \"A1;B2,NONE\""),
                QStringLiteral("Неизвестное поле \"NONE\" в -ColOrder"));
  ExpectRefused(QStringLiteral("-COLORDER \"A1,*;B2,*\""),
                QStringLiteral("Неизвестное поле \"*\" в -ColOrder"));
}
