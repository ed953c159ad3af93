/*
 * Reads n from a "NUM:n" reference, ignoring case and surrounding blanks, and gives -1 without the
 * prefix or an integer.
 */
#include "reports/model/joined_cells.h"

namespace orvReps_Span {

qint32 ParseNumRef(const QString& ref) {
  const QString t = ref.trimmed();
  if (!t.startsWith(QLatin1String("NUM:"), Qt::CaseInsensitive)) return -1;
  bool ok = false;
  const int n = t.mid(4).trimmed().toInt(&ok);
  return ok ? n : -1;
}

}  // namespace orvReps_Span
