#include "db/where_splice.h"

namespace orvdb {

QString SpliceWhere(const QString& statement, const QString& filter, TWhereTail tail) {
  static const QLatin1String kWhere(" where ");
  QString s = statement;
  if (tail == TWhereTail::Replace) {
    const qsizetype at = s.indexOf(kWhere);
    if (at >= 0) s.truncate(at);
  }
  if (!filter.isEmpty()) {
    s += kWhere;
    s += filter;
  }
  return s;
}

}  // namespace orvdb
