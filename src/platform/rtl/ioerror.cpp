#include "ioerror.h"

#include <QtCore/QIODevice>

#include <cerrno>
#include <cstring>

QString OsErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString IoErrorText(const QIODevice& device, int error) {
  const QString qt = device.errorString();
  // QIODevice answers this when no cause was set.
  const bool unknown = qt.isEmpty() || qt == QIODevice::tr("Unknown error");
  if (unknown && error != 0) return OsErrorText(error);
  // Qt words four causes itself, in English whatever the user's language; the system's words
  // for them are in the user's language, as every other cause's are.
  static const struct {
    int error;
    const char* qt;
  } kQtWorded[] = {{EACCES, "Permission denied"},
                   {EMFILE, "Too many open files"},
                   {ENOENT, "No such file or directory"},
                   {ENOSPC, "No space left on device"}};
  for (const auto& w : kQtWorded)
    if (qt == QLatin1String(w.qt)) return OsErrorText(w.error);
  return qt;
}
