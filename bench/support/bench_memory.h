#pragma once
// The process's own memory figures, read from /proc, for benchmarks that report peak growth.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QIODevice>

// A "kB" figure of /proc/self/status by its key ("VmHWM:", "VmRSS:"); 0 when unreadable.
inline qint64 ProcStatusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
  return 0;
}

// Starts the peak (VmHWM) over from the current resident size.
inline void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}
