/*
 * Completes a partly typed date-time. The text is cut at the program's date separator into day and
 * month, then a year up to a blank or the time separator, then hours, minutes and seconds at the
 * time separator. Each part is read as digits with blanks dropped. Missing parts come from today
 * or are zero, and encoding checks the result.
 */
#include "controls/data_grid_dates.h"

#include "platform/rtl/formatsettings.h"

namespace orvdbgrid {

namespace {

// A part without its blanks: -1 when empty, -2 when it holds anything but digits.
int PartValue(QString part) {
  part.remove(QLatin1Char(' '));
  if (part.isEmpty()) return -1;
  // More than nine digits counts as invalid, which keeps toInt within int range.
  if (part.size() > 9) return -2;
  for (QChar c : part)
    if (!c.isDigit()) return -2;
  return part.toInt();
}

// The text before the separator, removed from text together with the separator.
QString TakeUntil(QString& text, QChar separator) {
  const int at = text.indexOf(separator);
  QString part = at < 0 ? text : text.left(at);
  text = at < 0 ? QString() : text.mid(at + 1);
  return part;
}

}  // namespace

bool CompleteDateText(const QString& input, TDateTime today, QString& completed) {
  const QChar dateSep = FormatSettings().DateSeparator;
  const QChar timeSep = FormatSettings().TimeSeparator;
  QString text = input;
  const QString dayText = TakeUntil(text, dateSep);
  const QString monthText = TakeUntil(text, dateSep);
  while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
  QString yearText;
  // A third date separator, or nothing after the month, leaves the year empty.
  if (!text.isEmpty() && !text.startsWith(dateSep)) {
    const int blank = text.indexOf(QLatin1Char(' '));
    const int colon = text.indexOf(timeSep);
    if (blank < 0 && colon < 0) {
      yearText = text;
      text.clear();
    } else if (colon >= 0 && (blank < 0 || colon < blank)) {
      // A time without a year.
    } else {
      yearText = text.left(blank);
      text = text.mid(blank + 1);
    }
  }
  const QString hourText = TakeUntil(text, timeSep);
  const QString minuteText = TakeUntil(text, timeSep);
  const QString secondText = text;

  int ty = 0, tm = 0, td = 0;
  DecodeDate(today, ty, tm, td);
  int day = PartValue(dayText), month = PartValue(monthText), year = PartValue(yearText);
  int hour = PartValue(hourText), minute = PartValue(minuteText), second = PartValue(secondText);
  for (int v : {day, month, year, hour, minute, second})
    if (v == -2) return false;
  if (day < 0) day = td;
  if (month < 0) month = tm;
  if (year < 0) year = ty;
  // A two-digit year takes today's century: 7 becomes the century's hundreds plus 7.
  if (year < 100) year += ty / 100 * 100;
  if (hour < 0) hour = 0;
  if (minute < 0) minute = 0;
  if (second < 0) second = 0;
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
    return false;
  // Always written with dots and colons, whatever the program's separators.
  completed = QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour, minute,
                                second);
  return true;
}

}  // namespace orvdbgrid
