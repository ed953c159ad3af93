#pragma once
// The reports a run produces and how it builds them: the list of produced reports and what the
// next is listed with (its title, whether it is shown), the program that opens their files,
// whether a report is built in pieces (REPBUILD NOLAST continues it; the previous build did),
// a level that continues in the next part, whether REPNEW keeps the data objects, the first
// report, and the milliseconds the builds took.
#include "reports/run/run_lists.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

struct TRunProducedReports {
  std::unique_ptr<TReports> Reports;
  QString Title;
  bool RepShowing = true;
  QString AuthorText = QStringLiteral("ORV");
  // The program that opens produced files; empty in a non-interactive run opens nothing.
  QString Opener;
  std::function<void(const QString& file, bool& mayOpen)> OpenHook;
  bool Continued = false, PrevContinued = false;
  bool CyclicPart = false;
  bool RepNewNoClose = false;
  bool FirstReport = true;
  qint64 BuildTime = 0;
};
