#pragma once
// The spreadsheet HTML writer (.xls as HTML): rows whose cells split at line breaks into rows
// of their own, tables that start with the sheet's column elements, the fixed page styles,
// row and sheet breaks. The document frame, sheet options and companion sheet files are in
// html_document.h.
#include "reports/output/html_writer.h"

struct TOdsSheetState;

class THExcelWriter : public THtmlWriter {
 public:
  void WriteRow(TVirRow& row, QString& text) const override;
  QString TableOpen(const QString& tableTag, const TMaskSubCols* page) const override;
  TBreakProc BreakProc(qint32 kind, bool hasSheetName) const override;
};

namespace orvReps_VirRows {
// The spreadsheet layout of a row: one sheet row per sub-row and per line of a split text,
// with column and row spans. Without ods the rows are HTML rows; with it flat-ODS rows that
// keep the sheet's outline groups, page break and row heights in ods.
void WriteSheetRow(TVirRow& row, QString& text, TOdsSheetState* ods);
}  // namespace orvReps_VirRows
