#pragma once
// What the keys record for the preparation of the parts, over and above each part's own
// settings: the column-property key lookup, KEYFIELDS and NOKEYFIELDS,
// COLORDER and IFMORELINES, the named frames and SAMPLE, the arguments kept for the
// preparation; and what preparing and previewing the parts took.
#include "reports/run/run_lists.h"

#include <QtCore/QString>

struct TRunPrepKeys {
  // Column property keys: the special fields the running key made, the state bits of the key
  // that the last column lookup found.
  qint32 SpecFieldCount = 0;
  qint32 FoundKeyFlags = 0;
  // The arguments of column property keys kept for the preparation; cleared once a part is
  // prepared.
  TprepArgsKeys PrepArgsKeys;
  // KEYFIELDS and NOKEYFIELDS were given; the field list of the IFMORELINES rules.
  bool KeyFieldsGiven = false, NoKeyFieldsGiven = false;
  // COLORDER: the order of the columns, the cross-tabs' places and the rows of the head.
  QString ColOrder;
  QString IfMoreLinesFields;
  // Frames named by FRAME keys; SAMPLE/ONSAMPLE: a frame replaces the report (one report),
  // the script stops after the sample.
  TReportFrames ReportFrames;
  bool ReplacedByFrame = false, StopAfterSample = false;
  // Milliseconds spent preparing parts; records of all prepared parts; milliseconds spent in
  // preview passes.
  qint64 PrepareTime = 0, RecordTotal = 0;
  qint64 PreviewTime = 0;
};
