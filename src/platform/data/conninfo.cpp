/*
 * Parses a libpq connection string with libpq's own parser and copies the keywords it recognises
 * onto a TZConnection. It fails with a message when the string does not parse or carries a bad
 * port.
 */
#include "platform/data/conninfo.h"

#include "platform/data/pqapi.h"
#include "platform/data/zconnection.h"
#include "platform/rtl/stringlist.h"

bool ApplyConninfo(TZConnection& c, const QString& conninfo, QString& error, bool* passwordGiven) {
  if (passwordGiven != nullptr) *passwordGiven = false;
  // An empty string changes nothing and counts as success.
  if (conninfo.isEmpty()) return true;
  const PqApi& pq = Pq();
  char* err = nullptr;
  PQconninfoOption* opts = pq.PQconninfoParse(conninfo.toUtf8().constData(), &err);
  if (opts == nullptr) {
    error = err != nullptr ? QString::fromUtf8(err).trimmed()
                           : QStringLiteral("not a connection string");
    // The parser's error text is allocated by libpq, so it is copied first and then released with
    // PQfreemem.
    if (err != nullptr) pq.PQfreemem(err);
    return false;
  }
  for (PQconninfoOption* o = opts; o->keyword != nullptr; ++o) {
    // Options the string did not set come back with a null value and are skipped, so the
    // connection keeps its own setting for them.
    if (o->val == nullptr) continue;
    const QString k = QString::fromLatin1(o->keyword), v = QString::fromUtf8(o->val);
    if (k == QLatin1String("host") || k == QLatin1String("hostaddr")) {
      c.SetHostName(v);
    } else if (k == QLatin1String("port")) {
      bool ok = false;
      const int port = v.toInt(&ok);
      // For example "port=0", "port=70000" or "port=abc" fail here, and the option array is freed
      // before returning.
      if (!ok || port <= 0 || port > 65535) {
        error = QStringLiteral("invalid port number: \"%1\"").arg(v);
        pq.PQconninfoFree(opts);
        return false;
      }
      c.SetPort(port);
    } else if (k == QLatin1String("dbname")) {
      c.SetDatabase(v);
    } else if (k == QLatin1String("user")) {
      c.SetUser(v);
    } else if (k == QLatin1String("password")) {
      c.SetPassword(v);
      if (passwordGiven != nullptr) *passwordGiven = true;
    } else if (k == QLatin1String("connect_timeout") || k == QLatin1String("sslmode") ||
               k == QLatin1String("options")) {
      // Stored as "key=value" properties, for example "sslmode=require".
      c.Properties()->Add(k + QLatin1Char('=') + v);
    }
  }
  pq.PQconninfoFree(opts);
  return true;
}
