#pragma once
// The system's words for a failed read or write. Qt knows no cause for a write cut short
// part-way (a disk that fills up while a file is written) and says "Unknown error"; the
// system said "No space left on device".
#include <QtCore/QString>

class QIODevice;

// strerror of the error number.
QString OsErrorText(int error);
// Why an operation on the device failed: Qt's text where it knows the cause (in the
// system's words, in the user's language, where Qt's own are English), else the
// system's for error (errno as the failing call left it; 0 when none is known).
QString IoErrorText(const QIODevice& device, int error);
