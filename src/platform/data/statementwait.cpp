#include "platform/data/statementwait_p.h"

#include "platform/data/dbdriver.h"
#include "platform/rtl/safeentry.h"

#include <QtCore/QTimer>

#include <map>
#include <utility>

namespace {

thread_local int tWaiting = 0;
thread_local std::map<qint64, std::function<void()>> tPutOff;

}  // namespace

StatementWaitScope::StatementWaitScope() { ++tWaiting; }

StatementWaitScope::~StatementWaitScope() {
  if (--tWaiting > 0 || tPutOff.empty()) return;
  // Queued, not run here: the statement has not handed over its result yet and its
  // connection is still busy.
  for (auto& [key, action] : std::exchange(tPutOff, {}))
    QTimer::singleShot(0, [key = key, action = std::move(action)] {
      if (!DbPutOffWhileWaiting(key, action)) SafeEntry(nullptr, action);
    });
}

bool DbStatementWaiting() { return tWaiting > 0; }

bool DbPutOffWhileWaiting(qint64 key, std::function<void()> action) {
  if (tWaiting == 0) return false;
  tPutOff.try_emplace(key, std::move(action));
  return true;
}
