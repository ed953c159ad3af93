#pragma once
// Values of the dataset model in their stored form: the server's text form of each type
// (what PostgreSQL sends and accepts), raw bytes for binary types.
#include "platform/data/fieldtypes.h"
#include "platform/rtl/variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

struct RowsetColumn;

namespace valuecodec {

// A stored cell as the Variant of its field type: Smallint, Integer, Int64, Double, Currency
// (Currency and BCD), Date, Boolean, String (OLE string for wide strings); binary cells as a
// string of one character per byte.
Variant Decode(TFieldType type, QByteArrayView cell);

// A value in the stored form of the type. Raises EConvertError / EVariantError when the
// value does not convert to the type.
QByteArray Encode(TFieldType type, const Variant& value);

// The same for a cell of a result column: times of day with a zone are moved into the
// column's zone, and written with it.
Variant Decode(const RowsetColumn& column, QByteArrayView cell);
QByteArray Encode(const RowsetColumn& column, const Variant& value);

// Whether a stored text says more than its decoded value, so that a parameter should send
// the text: numerics (with more digits than a Currency or a double holds), times of day
// with their zone, times with microseconds, dates beyond the range of the type.
bool StoredTextIsExact(TFieldType type, QByteArrayView cell);

// A parameter's text for the server, which infers its type: the value's own kind decides,
// unless the given type asks for a date, a time or a Boolean.
QByteArray ParamText(const Variant& value, TFieldType type);

// Binary cells and parameters: bytes as a string of one character per byte, and back.
QString BytesToString(QByteArrayView bytes);
QByteArray StringToBytes(const QString& text);

// Texts of the server's forms, for the field classes' own use.
bool ParseDateTime(QByteArrayView text, TDateTime& value);  // date, time or timestamp
// A date or timestamp the type cannot hold ("infinity", "-infinity", a year BC or past 9999)
// as the nearest value it can: the first or last moment of its range.
bool ParseDateBeyondRange(QByteArrayView text, TDateTime& value);
inline constexpr TDateTime kFirstMoment = -693593.0;  // 0001-01-01 00:00
inline constexpr TDateTime kLastMoment =
    2958465.0 + 86399999.0 / 86400000.0;  // 9999-12-31 23:59:59.999
QByteArray FormatDateTimeIso(TDateTime value, TFieldType type);
QByteArray FormatDouble(double value);  // shortest text that reads back the same value
QByteArray FormatCurrency(Currency value);
bool ParseCurrency(QByteArrayView text, Currency& value);

}  // namespace valuecodec
