#pragma once
// The spreadsheet HTML writer (.xls as HTML): rows whose cells split at line breaks into rows
// of their own, tables that start with the sheet's column elements, the fixed page styles,
// row and sheet breaks. The document frame, sheet options and companion sheet files are in
// orvReps_HtmlDoc.h.
#include "reports/output/orvReps_HtmlWriter.h"

class THExcelWriter : public THtmlWriter {
 public:
  void WriteRow(TVirRow& row, QString& text) const override;
  QString TableOpen(const QString& tableTag, const TMaskSubCols* page) const override;
  TBreakProc BreakProc(qint32 kind, bool hasSheetName) const override;
};
