#pragma once
// The pages-and-output stage of a run: the output state and its document, the horizontal
// pages, the result file, the page and sheet settings the keys record, the ROWHEIGHT rules
// and the output stage rows are written for, and what the page driver lends the run.
#include "reports/output/horizontal_pages.h"
#include "reports/output/output_state.h"
#include "reports/run/page_settings.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class TCompileCode;
class TFormatCommands;

// A ROWHEIGHT target: an area (-1 every area, 0..10 the style areas, 11 a sheet row number)
// with a number (row within the area from 1, 0 every row; or the sheet row).
struct TRowSizeTarget {
  qint32 Area = -1, Number = 0;
  bool Excluded = false;
};

// A ROWHEIGHT rule: the height applies to rows its targets select when the condition holds
// (a number from the condition scales the height).
struct TRowSizeRule {
  std::vector<TRowSizeTarget> Targets;
  std::shared_ptr<TCompileCode> Condition;
  double Height = 0;  // millimetres: 12.5 stays 12.5
};

struct TRunOutputStage {
  TRunOutputStage(TRepsRun& run, std::unique_ptr<ITextMetrics> canvas);
  ~TRunOutputStage();
  TRunOutputStage(const TRunOutputStage&) = delete;
  TRunOutputStage& operator=(const TRunOutputStage&) = delete;

  // No result file: FILE's format goes, and with it the file and its folder.
  void ForgetResultFile();

  std::unique_ptr<TRepsOutput> OutPtr;
  // The horizontal pages the run's output is laid on, made on first use.
  std::unique_ptr<THRepsPages> HPagesPtr;
  // The output stage rows are being written for (-2 before the first).
  qint32 OutputStage = -2;

  // Result file: FILE's format and length limit, the file and its companion folder, whether
  // the report is appended to it.
  std::unique_ptr<TFormatCommands> FileFormat;
  qint32 FileNameLimit = 0;
  QString ResultFile, FilesDir;
  bool AppendMode = false;

  // Text reports' column separator; the document's view mode (1 print, 2 master, 4 normal,
  // 5 web; 0 not given).
  QString SepStr;
  qint32 ViewMode = 0;

  // Page keys and spreadsheet options for the page driver and the writers; the run's sheet
  // options are its view and rows (the columns are the parts').
  TRepsPageSettings PageSettings;
  TSheetOptions SheetOptions;

  // ROWHEIGHT rules, the row at which the current output stage began, and the first page's
  // row count that the output stage reads (the page driver keeps it).
  std::vector<TRowSizeRule> RowSizeRules;
  bool RowSizeRulesPresent = false;
  qint32 StageStartRow = 0;
  std::function<qint32()> FirstPageRowCount;
  // ROWHEIGHT being read: its codes, condition and height texts and the output type FOR
  // names (-1 every type); some rule numbers rows.
  QString PendingRowHeight[3];
  qint32 PendingRowHeightType = -1;
  bool RowSizeRulesNumbered = false;
  // What lays the columns over the horizontal pages when a pass restores them; the page
  // driver installs it.
  std::function<void()> LayOutPages;
};
