#pragma once
// The text writer: rows as lines of characters (cells side by side with their separators,
// several lines a row when cells wrap), form feeds between pages.
#include "reports/output/format_writer.h"

class TTextWriter : public TFormatWriter {
 public:
  void WriteRow(TVirRow& row, QString& text) const override;
  TBreakProc BreakProc(qint32 kind, bool hasSheetName) const override;
};
