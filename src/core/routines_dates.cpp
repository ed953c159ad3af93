// Calendar arithmetic, Russian date texts and the default working date.
#include "core/routines.h"

#include "platform/rtl/datetime.h"

namespace orvlib {

namespace {

// Derives month and year bounds by splitting a date into year, month and day and building a new
// date from them, and writes Russian month texts through one shared name table. The working date
// is kept here as a single value, with 0 meaning unset.
TDateTime gDefaultDate = 0;

// Months outside 1..12 give a static empty text, since the result is a reference and must outlive
// the call.
const QString& MonthName(int month, bool genitive) {
  static const std::array<QString, 12> nominative = {"январь",   "февраль", "март",   "апрель",
                                                     "май",      "июнь",    "июль",   "август",
                                                     "сентябрь", "октябрь", "ноябрь", "декабрь"};
  static const std::array<QString, 12> genitiveNames = {"января",   "февраля", "марта",  "апреля",
                                                        "мая",      "июня",    "июля",   "августа",
                                                        "сентября", "октября", "ноября", "декабря"};
  static const QString none;
  if (month < 1 || month > 12) return none;
  return (genitive ? genitiveNames : nominative)[size_t(month - 1)];
}

}  // namespace

TDateTime BeginOfYear(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return EncodeDate(y, 1, 1);
}

TDateTime BeginOfMonth(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfPrevMonth(TDateTime date) { return BeginOfMonth(date) - 1; }

// Any month has at most 31 days, so first + 31 always falls in the next month; subtracting that
// day number lands on this month's last day. For February 2024: 1 Feb + 31 = 3 Mar, so 3 Mar − 3 =
// 29 Feb.
TDateTime EndOfMonth(TDateTime date) {
  const TDateTime first = BeginOfMonth(date);
  int y, m, d;
  DecodeDate(first + 31, y, m, d);
  return first + 31 - d;
}

TDateTime BeginOfNextMonth(TDateTime date) { return EndOfMonth(date) + 1; }

QString GetMonthStr(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return MonthName(m, false) + QLatin1Char(' ') + QString::number(y);
}

QString BuildDateString(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return QString::number(d) + QLatin1Char(' ') + MonthName(m, true) + QLatin1Char(' ') +
         QString::number(y) + QStringLiteral(" г.");
}

// Today's date is read on each call and never stored.
TDateTime OrvDefaultDate() { return gDefaultDate != 0 ? gDefaultDate : Date(); }

void SetOrvDefaultDate(TDateTime date) { gDefaultDate = date; }

}  // namespace orvlib
