// Notice letters from a template, as a table of templates and the letters they give.
#include "screens/letter_template.h"

#include "platform/rtl/datetime.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace orvletters;

TEST(NoticeLetters, MarkersBecomeTextsAndLinks) {
  TLetterDocument doc;
  doc.Id = 42;
  doc.DocTypeId = 7;
  doc.RootId = QStringLiteral("СЧ-283");
  doc.DocDate = EncodeDate(2024, 3, 5);
  const std::vector<TLetterChoice> choices = {{101, QString::fromUtf8("Согласовать")},
                                              {102, QString::fromUtf8("Отклонить")}};
  TLetterRecipient who;
  who.TypeId = 3;
  who.Name1 = QString::fromUtf8("Иван");
  who.Name2 = QString::fromUtf8("Петрович");
  who.Name3 = QString::fromUtf8("Сидоров");
  const TLetterServer server{QStringLiteral("orv.local"), 8077};
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Дата: ~D.", "Дата: 05.03.2024."},
      {"~X и ~~N", "X и СЧ-283"},
      {"~F ~O", "Иван Петрович Сидоров"},
      {"~<b>N!", "<b>СЧ-283!"},  // a tag between "~" and the letter stays
      {"<a href=\"old\">~1</a>",
       "<a href=\"http://orv.local:8077/ORV/42/EVT/101/3\">Согласовать</a>"},
      {"<a href=\"x\">~H</a>",
       "<a href=\"http://orv.local:8077/ORV/42/7/R\">№ СЧ-283 от 05.03.2024</a>"},
      {"<a href=\"x\">~3</a>", ""},  // no third choice: no link
      {"<p><a href=\"#\">~1</a> | <a href=\"#\">~3</a></p>",
       "<p><a href=\"http://orv.local:8077/ORV/42/EVT/101/3\">Согласовать</a></p>"},
      {"~2 без ссылки", "Отклонить без ссылки"},          // no href before the marker
      {"хвост ~<b без конца N", "хвост <b без конца N"},  // an unclosed tag: the rest as it is
      {"без меток", "без меток"},
      {"в конце ~", "в конце "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExpandLetter(QString::fromUtf8(c.in), doc, choices, who, server),
              QString::fromUtf8(c.out));
    // The demo's server fills the letters it queues the same way.
    if (!testsupport::PgHost().isEmpty()) {
      EXPECT_EQ(testsupport::Observe(
                    QString::fromUtf8("SELECT orv_expand_letter($t$%1$t$, 42, 7, 'СЧ-283', "
                                      "'2024-03-05', ARRAY[101, 102], ARRAY['Согласовать', "
                                      "'Отклонить'], 3, 'Иван', 'Петрович', 'Сидоров', "
                                      "'orv.local:8077')")
                        .arg(QString::fromUtf8(c.in))),
                QString::fromUtf8(c.out));
    }
  }
}

// Data in a letter is text, never markup: names, numbers and choices that hold HTML's own
// characters come out escaped, in the text and in the links alike.
TEST(NoticeLetters, DataIsEscaped) {
  TLetterDocument doc;
  doc.Id = 42;
  doc.DocTypeId = 7;
  doc.RootId = QString::fromUtf8("<b>1</b>&\"'");
  doc.DocDate = EncodeDate(2024, 3, 5);
  const std::vector<TLetterChoice> choices = {{101, QString::fromUtf8("<script>x</script>")}};
  TLetterRecipient who;
  who.TypeId = 3;
  who.Name1 = QString::fromUtf8("О'Брайен");
  const TLetterServer server{QStringLiteral("orv.local\"><i"), 8077};
  const QString in = QString::fromUtf8("~F: <a href=\"#\">~1</a> ~N");
  const QString out = QString::fromUtf8(
      "О&#39;Брайен: <a href=\"http://orv.local&quot;&gt;&lt;i:8077/ORV/42/EVT/101/3\">"
      "&lt;script&gt;x&lt;/script&gt;</a> &lt;b&gt;1&lt;/b&gt;&amp;&quot;&#39;");
  EXPECT_EQ(ExpandLetter(in, doc, choices, who, server), out);
  if (!testsupport::PgHost().isEmpty()) {
    EXPECT_EQ(testsupport::Observe(
                  QString::fromUtf8(
                      "SELECT orv_expand_letter($t$%1$t$, 42, 7, $v$<b>1</b>&\"'$v$, '2024-03-05', "
                      "ARRAY[101], ARRAY['<script>x</script>'], 3, 'О''Брайен', NULL, NULL, "
                      "$v$orv.local\"><i:8077$v$)")
                      .arg(in)),
              out);
  }
}

}  // namespace
