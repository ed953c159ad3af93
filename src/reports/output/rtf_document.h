#pragma once
// The frame of an RTF document: the head (code page, colour and font tables, window caption),
// the section setup of a part (paper, view, orientation, header, footer, margins), the tail,
// and the RTF table row: cell contents followed by the row's definitions.
#include "reports/model/layout_types.h"

#include <QtCore/QString>

class TRepsOutput;
class TVirRow;

// What a section setup reads of the run besides the paper.
struct TRtfSectionView {
  qint32 Zoom = -1, ViewKind = -1;
  bool BlackAndWhite = false, MirrorMargins = false;
};

namespace orvReps_DocWriters {

// "{\rtf1\ansi\ansicpg1251 " (866 with dos), the colour and font tables, the caption.
QString RtfHead(TRepsOutput& out, const QString& title, bool dos);
QString RtfTail();
QString RtfSectionSetup(const TRtfSectionView& view, const TPaperListProp& paper);
// Two page setups that need no new section between them (the paper size index aside).
bool SameRtfPaper(const TPaperListProp& a, const TPaperListProp& b);

}  // namespace orvReps_DocWriters

namespace orvReps_VirRows {
// One RTF table row per sub-row of the row: "{...\cell}" contents, then "{\trowd " and the
// cell definitions (merges, rotation, vertical alignment, background, borders, right edges)
// and "\row}".
void WriteRtfRow(TVirRow& row, QString& text, TRepsOutput& out);
}  // namespace orvReps_VirRows
