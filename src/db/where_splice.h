#pragma once
// The FILTER text spliced into a statement as its where clause, the one way every dataset
// does it.
#include <QtCore/QString>

namespace orvdb {

// What happens to a where clause the statement already has.
enum class TWhereTail {
  Replace,  // cut at the first " where " (lower case, a blank on both sides), rest dropped
  Keep,     // the statement is a bare select that has none: append only
};

// The statement with " where " + filter appended; an empty filter appends nothing (with
// Replace the old tail is still dropped).
QString SpliceWhere(const QString& statement, const QString& filter,
                    TWhereTail tail = TWhereTail::Replace);

}  // namespace orvdb
