#pragma once
// What every benchmark shares with its surroundings: the load average printed beside its
// figures (others share this machine, so a figure without its load means little), and the
// PostgreSQL login taken from the environment as libpq takes it, so no run ever stops at a
// password prompt.
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>

// "load average 1.23 4.56 7.89" (1, 5 and 15 minutes), or "load average unknown".
inline QString BenchLoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("load average unknown");
  const QList<QByteArray> parts = f.readLine().split(' ');
  if (parts.size() < 3) return QStringLiteral("load average unknown");
  return QStringLiteral("load average %1 %2 %3")
      .arg(QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]),
           QString::fromLatin1(parts[2]));
}

inline void PrintBenchLoadAverage() {
  std::printf("%s\n", qPrintable(BenchLoadAverage()));
  std::fflush(stdout);
}

// The role a benchmark logs in as: the test run's (ORV_PG_USER), else libpq's PGUSER, else
// the private cluster's trusted superuser. The password is never asked for: libpq reads
// PGPASSWORD (or ~/.pgpass) itself, and psql runs with -w.
inline QString BenchPgUser() {
  for (const char* name : {"ORV_PG_USER", "PGUSER"}) {
    const QString v = qEnvironmentVariable(name);
    if (!v.isEmpty()) return v;
  }
  return QStringLiteral("postgres");
}

// psql's arguments for one host, database and the environment's role, never prompting.
inline QStringList BenchPsqlArgs(const QString& host, const QString& db) {
  return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-w"),
          QStringLiteral("-h"), host,
          QStringLiteral("-U"), BenchPgUser(),
          QStringLiteral("-d"), db};
}
