#pragma once
// The RTF writer. Its FRAME definitions (colours and fonts renumbered into the run's tables)
// and cell pieces are here; its rows, tables and breaks are still to come (a row writes
// nothing yet, and the format has no break).
#include "reports/output/orvReps_FormatWriter.h"

class TRtfWriter : public TFormatWriter {
 public:
  void WriteRow(TVirRow& row, QString& text) const override;
  void WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result,
                      const QString& definition, const QString& text, TFormatCommands* cmds,
                      int upTo, TRepStyles& styles) const override;
};
