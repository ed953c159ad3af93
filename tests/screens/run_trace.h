#pragma once
// Why a report run started from the client failed, for a test's message: what the run wrote
// in its window and the boxes shown meanwhile.
#include "screens/report_run_window.h"
#include "support/ui_driver.h"

#include <string>

inline std::string RunTrace(const uidriver::TClient& client) {
  const TRepsRunForm* f = orvrepsrunf::LastRunForm();
  return ((f != nullptr ? f->reMes->Lines()->Text() : QStringLiteral("(no run window)")) +
          QLatin1Char('|') + client.BoxTexts().join(QLatin1Char('|')))
      .toStdString();
}
