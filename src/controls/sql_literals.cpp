/*
 * Turns what a user typed into SQL literals and checks it. QuoteText is the one place that wraps a
 * literal, and both date converters pass their reformatted text through it with an apostrophe. The
 * number test retries with the other decimal separator, and only CheckNumberText reports a failure
 * to the user.
 */
#include "sql_literals.h"

#include "core/messages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringfuncs.h"
#include "platform/rtl/sysutils.h"

QString QuoteText(const QString& s, QChar quote, bool backquoteToApostrophe) {
  QString body = s;
  // Backquotes are replaced before quotes are doubled, so the new apostrophes are doubled as well:
  // it`s with an apostrophe quote becomes 'it''s'.
  if (backquoteToApostrophe) body.replace(QLatin1Char('`'), QLatin1Char('\''));
  body.replace(quote, QString(2, quote));
  return quote + body + quote;
}

bool IsValidDateText(const QString& s) {
  TDateTime d;
  return TryStrToDate(s, d);
}

bool IsValidDateTimeText(const QString& s) {
  const QString t = Trim(s);
  TDateTime d;
  return t.contains(QLatin1Char(' ')) ? TryStrToDateTime(t, d) : TryStrToDate(t, d);
}

QString DateToSQL(const QString& s, bool quote) {
  const QString text = FormatDateTime(QStringLiteral("yyyy-mm-dd"), StrToDate(s));
  return quote ? QuoteText(text, QLatin1Char('\''), true) : text;
}

QString DateTimeToSQL(const QString& s) {
  const QString t = Trim(s);
  // A text with no blank after trimming holds no time part and goes through the date-only path,
  // quoted.
  if (!t.contains(QLatin1Char(' '))) return DateToSQL(t, true);
  const QString text = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), StrToDateTime(t));
  return QuoteText(text, QLatin1Char('\''), true);
}

bool IsNumberValueText(const QString& s) {
  double v = 0;
  if (TryStrToFloat(s, v)) return true;
  QString other = s;
  // Only the first separator is swapped. For example, "1.5" that fails under a comma locale is
  // retried as "1,5", and "1,5" is retried as "1.5".
  const int comma = int(other.indexOf(QLatin1Char(',')));
  if (comma >= 0) {
    other[comma] = QLatin1Char('.');
  } else {
    const int point = int(other.indexOf(QLatin1Char('.')));
    if (point >= 0) other[point] = QLatin1Char(',');
  }
  return TryStrToFloat(other, v);
}

bool CheckNumberText(const QString& s) {
  if (IsNumberValueText(s)) return true;
  orvmsg::ShowAttention(QString::fromUtf8("Неверное числовое значение \"") + s + QLatin1Char('"'));
  return false;
}
