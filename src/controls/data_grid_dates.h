#pragma once
// Date completion of the data grid's date cells: what the user typed into a masked date-time
// cell, with parts left out, becomes a whole date and time.
#include "platform/rtl/datetime.h"

#include <QtCore/QString>

namespace orvdbgrid {
// Day, month, year, hours, minutes and seconds in the program's separators; a missing day,
// month or year is today's, a missing time part 0, a year below 100 gets today's century.
// False when the parts make no valid date and time (or hold anything but digits and blanks).
// The result reads "DD.mm.yyyy hh:NN:ss".
bool CompleteDateText(const QString& text, TDateTime today, QString& completed);
}  // namespace orvdbgrid
