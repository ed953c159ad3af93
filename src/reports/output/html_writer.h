#pragma once
// The HTML writer: table rows of "<td>" cells that carry their style class, the CSS block of
// the run's styles and the CSS rules of FRAME definitions. Its cell pieces (escaping, cells,
// font runs, alignment tags, CSS declarations) are declared with the other formats' in
// cell_writers.h and styles.h.
#include "reports/output/format_writer.h"

class THtmlWriter : public TFormatWriter {
 public:
  void WriteRow(TVirRow& row, QString& text) const override;
  void WriteStyleSheet(const TRepStyles& list, QString& text, TRepsOutput& out,
                       const TMaskSubCols* page, const TRepStyles* textList,
                       const TRepStyles* dataList) const override;
  void WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result,
                      const QString& definition, const QString& text, TFormatCommands* cmds,
                      int upTo, TRepStyles& styles) const override;
  TBreakProc BreakProc(qint32 kind, bool hasSheetName) const override;
};

namespace orvReps_CellWriters {
// "<td" with the class of the properties' style and the attributes, ">".
void CellOpen(QString& out, const QString& attrs, const TCellProp& props, TRepStyles& styles);
}  // namespace orvReps_CellWriters
