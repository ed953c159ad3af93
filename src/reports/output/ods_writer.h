#pragma once
// The flat OpenDocument spreadsheet writer: its style sheet (font faces, automatic and master
// styles), FRAME definitions, cell pieces, rows (through the spreadsheet row layout) and its
// page and sheet breaks. The document frame is in ods_document.h.
#include "reports/output/format_writer.h"

class TOdsWriter : public TFormatWriter {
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

namespace orvReps_Styles {
// The styles section of the document: font faces, automatic styles, master pages.
void WriteOdsStyles(const TRepStyles& list, QString& text, TRepsOutput& out,
                    const TMaskSubCols* page, const TRepStyles* textList,
                    const TRepStyles* dataList);
}  // namespace orvReps_Styles
