/*
 * Keeps the application-server mode in a file-level integer, set from the APPSERVER item of a
 * connection text. Beside it sits a TOrvAppData, created on first request, that forwards the mode,
 * the login switches and the database kind from the globals. Reset frees that object and returns
 * the mode to none.
 */
#include "db/app_server_mode.h"

#include "core/root_environment.h"
#include "db/connections.h"

#include <memory>

namespace {
// One of the asm... values; asmNone until SetAppServerModeFrom or InitAppServerMode runs.
int mode = 0;
TOrvAppData* appData = nullptr;
}  // namespace

bool TOrvAppData::IsAppServerMode() { return orvappserverintf::IsAppServerMode(); }
IInterface* TOrvAppData::GetAppServerHost() { return orvappserverintf::GetAppServerHost(); }
bool TOrvAppData::IsSystemUser() { return orvcls::SystemUser; }
bool TOrvAppData::IsDesignerAllowed() { return orvcls::DesignerAllowed; }
quint32 TOrvAppData::GetDBKind() { return quint32(orvcls::DBKind); }

ORV_DESCRIBE(TOrvAppData) { c.Implements<IAppData>(); }

namespace orvappserverintf {

QString ConnectionTextValue(const QString& text, const QString& key, const QString& def) {
  // The key is searched in the upper-cased text but the value is cut from the original, so
  // "appserver=Direct" is found and keeps its letter case.
  const QString upper = text.toUpper();
  const qsizetype at = upper.indexOf(key + QLatin1Char('='));
  if (at < 0) return def;
  const qsizetype start = at + key.size() + 1;
  qsizetype end = text.indexOf(QLatin1Char(';'), start);
  if (end < 0) end = text.size();
  // The value is capped at 10000 characters.
  const QString value = text.mid(start, qMin<qsizetype>(end - start, 10000));
  return value.isEmpty() ? def : value;
}

int AppServerModeOf(const QString& text) {
  const QString v =
      ConnectionTextValue(text.toUpper(), QStringLiteral("APPSERVER"), QStringLiteral(" "));
  switch (v.at(0).unicode()) {
    case 'S': return asmServer;
    case 'D': return asmDirect;
    case 'L': return asmLocal;
    default: return asmNone;
  }
}

int SetAppServerModeFrom(const QString& text) {
  mode = AppServerModeOf(text);
  return mode;
}

void InitAppServerMode() { SetAppServerModeFrom(orvdb::ResolveConnectionText(QString())); }

int AppServerMode() { return mode; }
bool IsAppServerMode() { return mode != asmNone; }
bool IsRemoteAppServer() { return mode == asmServer || mode == asmDirect; }
IInterface* GetAppServerHost() { return nullptr; }

IAppData* GetAppData() {
  // Created on the first call and kept until Reset frees it.
  if (appData == nullptr) appData = new TOrvAppData();
  return appData;
}

void Reset() {
  mode = asmNone;
  if (appData != nullptr) appData->Free();
  appData = nullptr;
}

}  // namespace orvappserverintf
