#pragma once
// PostgreSQL types of result columns mapped to the dataset model's field types.
#include "platform/data/rowset.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>

namespace pgtypes {

// Sets type, size, precision and binary of a column from its typeOid and typeMod.
void Describe(RowsetColumn& column);

// Size given to string columns whose length the server does not state (text, varchar
// without a limit, results of functions).
constexpr int UnboundedStringSize = 255;

constexpr unsigned TimeTzOid = 1266;  // time with time zone

// Seconds east of UTC at `when` of a zone as the server names its session zone: a zone of
// the tz database ("Europe/Moscow"), or a fixed offset in POSIX form ("<+03>-03", "UTC+3",
// whose offsets count west). A name not understood gives the client's own offset, the
// session's zone unless a connection property named another.
int ZoneOffsetSeconds(QByteArrayView zoneName, const QDateTime& when);

}  // namespace pgtypes
