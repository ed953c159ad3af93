#pragma once
// The dialog side of a report run (DIALOGSHOWING, on by default): what the screens need of
// the run, the memory of the run's screens and the screen being described; values given from
// outside by variable name, those a screen took, and why such a value was refused.
#include "reports/model/dialog.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <utility>
#include <vector>

struct TRunDialogState {
  bool DialogShowing = true;
  std::unique_ptr<IDlgRun> DlgHost;
  std::unique_ptr<TDlgMems> DlgMems;
  std::unique_ptr<TDlgRep> DlgRep;
  std::vector<std::pair<QString, QString>> DialogPresets;
  QStringList DialogPresetsTaken;
  QString DialogInputError;
};
