#pragma once
// What the page keys (PAGE, CONSTRAINT, CHARWIDTH) and the spreadsheet options (OPTIONS)
// record for the page driver and the document writers. The run's page settings and sheet
// options live in the run's output stage; the part's own sheet options in TReportPart.
#include "reports/model/layout_types.h"
#include "reports/output/page_limits.h"
#include "reports/output/sheet_options.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <climits>
#include <vector>

struct TTogetherCols {
  QString First, Last;
};

// The limits as the keys give them: paper size, margins, header and footer texts and spaces
// in twips (negative = not set; PaperSizeIndex is the paper code of the paper table, -1 also
// for LETTER); a MaxWidth of -2 (CONSTRAINT On) is the usable page width.
struct TRepsPageSettings : THPageLimits {
  TRepsPageSettings() { Paper.PaperWidth = Paper.PaperHeight = -1; }

  // Usable page width in the run's measure unit.
  qint32 UsableWidth = INT_MAX;
  // Ranges of columns kept on one page.
  std::vector<TTogetherCols> TogetherCols;
  bool MirrorMargins = false;

  // The limits the page driver works with: the usable width put in for CONSTRAINT On.
  THPageLimits ForPages() const {
    THPageLimits l = *this;
    if (MaxWidth == -2) l.MaxWidth = UsableWidth == INT_MAX ? -1 : UsableWidth;
    return l;
  }

  // HEADER or FOOTER being built: the output type it is for (0 all), its space (-1 not
  // given) and its text.
  qint32 PendingFilter = 0;
  qint32 PendingSpace = -1;
  QString PendingText;
  // MARG of PAGE, in twips, until its side words are read.
  qint16 PendingMargin = 0;
};

// What PAGE fills in that its sub-keys left unset: A4 (on its side for LANDSCAPE) and the
// margins 30, 20, 15 and 20 mm. RTF documents of reports without PAGE take the same.
void DefaultPaper(TPaperListProp& paper);
