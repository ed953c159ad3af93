#pragma once
// What the page keys (PAGE, CONSTRAINT, CHARWIDTH) and the spreadsheet options (OPTIONS)
// record for the page driver and the document writers. The run's page settings and sheet
// options live in TRF; the part's own sheet options in TReportPart.
#include "reports/model/orvReps_Types.h"
#include "reports/output/orvReps_SheetOptions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <climits>
#include <vector>

struct TTogetherCols {
  QString First, Last;
};

struct TRepsPageSettings {
  TRepsPageSettings() { Paper.PaperWidth = Paper.PaperHeight = -1; }

  // Paper size, margins, header and footer texts and spaces, all in twips (negative = not
  // set); PaperSizeIndex is the paper code of the paper table (-1 also for LETTER).
  TPaperListProp Paper;
  // Usable page width in the run's measure unit.
  qint32 UsableWidth = INT_MAX;
  // Limits of one horizontal page: width in the run's measure unit (-2 = the usable page
  // width), columns, spreadsheet columns; -1 = no limit.
  qint32 MaxWidth = -1, MaxCols = -1, MaxMaskCols = -1;
  // Column references repeated on every page (THROUGH) and ranges kept on one page.
  QStringList ThroughCols;
  std::vector<TTogetherCols> TogetherCols;
  // Empty-row rules: field lists and their value lists, in step.
  QStringList EmptyFields, EmptyValues;
  bool MirrorMargins = false;

  // HEADER or FOOTER being built: the output type it is for (0 all), its space (-1 not
  // given) and its text.
  qint32 PendingFilter = 0;
  qint32 PendingSpace = -1;
  QString PendingText;
  // MARG of PAGE, in twips, until its side words are read.
  qint16 PendingMargin = 0;
};
