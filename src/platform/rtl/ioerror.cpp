#include "ioerror.h"

#include <QtCore/QIODevice>

#include <cstring>

QString OsErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString IoErrorText(const QIODevice& device, int error) {
  const QString qt = device.errorString();
  // QIODevice answers this when no cause was set.
  const bool unknown = qt.isEmpty() || qt == QIODevice::tr("Unknown error");
  if (unknown && error != 0) return OsErrorText(error);
  return qt;
}
