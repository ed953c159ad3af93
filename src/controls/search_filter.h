#pragma once
// The criteria grammar of the search grid, without widgets: the criteria of a list's
// searchable properties become two texts at once, the filter text (an SQL condition that the
// list's server procedures receive in FILTER, with level markers "(n=n)") and the display
// text (the same condition worded for the user).
//
// Per criterion, by the first non-blank character and the field's value class:
//   NULL / IS NULL (any case)  N IS NULL              \text   text passed through unchanged
//   #  <>   <  <=  <>  =  >  >=  operators in front of the value
//   a..b    range (text quoted, dates as literals, numbers with "," turned into ".")
//   a;b;c   list IN (...)       ab*   text like 'ab%'   31.01.2024  date literal
// Criteria of one row are joined by "or", rows by "and"; rows of a search level above 0 are
// built as a level of their own, followed by its marker.
//
// A value that is not a date or number stops the build: the result names the row and
// criterion, and no filter text is given (a bad number also shows the number message).
// Text values reach the filter as SQL literals with the apostrophe doubled, so a criterion
// can never end its literal; the display text quotes them by QuoteValue. A leading backslash is the deliberate way to write
// SQL by hand; the server refuses what would end its query.
#include "platform/data/fieldtypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

namespace searchfilter {

enum class TValueClass { Text, Date, Number };
TValueClass ValueClassOf(TFieldType type);

// How the "whole day" comparison of a date field and a text's pattern are written: Standard is
// the text stored filters and other servers expect; PostgreSQL has no datetime type to cast
// to, and its LIKE minds letter case (ILIKE does not).
enum class TSqlDialect { Standard, Postgres };
QString DayCast(const QString& name, TSqlDialect dialect);

struct TCriteriaRow {
  QString name;     // the field name written into the filter text
  QString caption;  // the property's display name, for the display text
  int role = 0;     // the search level; 0 is the main level
  QString displayFormat;
  TFieldType fieldType = ftString;
  QStringList criteria;  // criterion k of the row; missing entries count as empty
};

// A state check box: Tag is the state number (0..63), Caption its name.
struct TStateCheck {
  int tag = 0;
  QString caption;
  bool checked = false;
};

struct TFilterOptions {
  QChar separator = QLatin1Char(';');
  bool appServerMode = false;
  TSqlDialect dialect = TSqlDialect::Standard;
  bool hasStates = false;  // a state container is set
  bool allStates = false;  // "all states" checked: no state condition
  QVector<TStateCheck> states;
  bool showMessages = true;  // the number message of a bad number
};

struct TBuiltFilter {
  bool ok = true;
  QString filter;
  QString display;
  QString statesText;  // "0"/"1" per state number; empty without a state condition
  int errorRow = -1;        // the row of the value that failed
  int errorCriterion = -1;  // its criterion index
};

// "'" + s + "'", every apostrophe of s written as a double-quote character.
QString QuoteValue(const QString& s);
// The condition of the rows of one level (-1: every row).
TBuiltFilter BuildLevel(const QVector<TCriteriaRow>& rows, const TFilterOptions& options,
                        int level);
// Levels 1 to the highest with their markers, then level 0; the display text covers every
// row. With no rows the result is empty.
TBuiltFilter BuildFilter(const QVector<TCriteriaRow>& rows, const TFilterOptions& options);

}  // namespace searchfilter
