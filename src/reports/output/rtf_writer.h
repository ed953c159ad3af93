#pragma once
// The RTF writer: FRAME definitions (colours and fonts renumbered into the run's tables), cell
// pieces, rows (rtf_document.h) and the page and file breaks.
#include "reports/output/format_writer.h"

class TRtfWriter : public TFormatWriter {
 public:
  void WriteRow(TVirRow& row, QString& text) const override;
  void WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result,
                      const QString& definition, const QString& text, TFormatCommands* cmds,
                      int upTo, TRepStyles& styles) const override;
  TBreakProc BreakProc(qint32 kind, bool hasSheetName) const override;
};
