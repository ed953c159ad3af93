#pragma once
// One writer per output format: rows, style sheets, FRAME definitions, table openings and
// break procedures. Each format's document (report_document.h) owns its writer.
#include "reports/lang/argument_words.h"
#include "reports/model/layout_types.h"
#include "reports/output/document_blocks.h"

#include <QtCore/QString>

#include <functional>

class ITextMetrics;
class TFormatCommands;
class TRepStyles;
class TRepsOutput;
class TVirRow;

class TFormatWriter {
 public:
  virtual ~TFormatWriter() = default;
  // Appends the row's markup to text.
  virtual void WriteRow(TVirRow& row, QString& text) const = 0;
  // The style sheet of list; page: the mask columns of the horizontal page being written (may
  // be null); textList and dataList: the text and data styles that some formats write too.
  virtual void WriteStyleSheet(const TRepStyles& list, QString& text, TRepsOutput& out,
                               const TMaskSubCols* page, const TRepStyles* textList,
                               const TRepStyles* dataList) const;
  // Text in the styles of a FRAME definition, which go to styles under fresh names; with
  // cmds, the literal texts of a compiled string (upTo: the commands before it, -1 all).
  // Without styles of its own the text stays as it is.
  virtual void WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result,
                              const QString& definition, const QString& text, TFormatCommands* cmds,
                              int upTo, TRepStyles& styles) const;
  // "<table " + tableTag + ">" and what a table starts with in the format.
  virtual QString TableOpen(const QString& tableTag, const TMaskSubCols* page) const;
  // The break of a level's BREAK kind (1 page, 2 sheet, 3 file); nullptr where the format
  // has none.
  virtual TBreakProc BreakProc(qint32 kind, bool hasSheetName) const;
};

// The writer of an output type's document; nullptr for the types that write no document.
const TFormatWriter* FormatWriter(TRepType type);

namespace orvReps_FormatWriters {
// Applies f to text, or with cmds to the literal pieces of a compiled string (commands before
// upTo; -1 all), and leaves the outcome in result.
void Rewrite(QString& result, const QString& text, TFormatCommands* cmds, int upTo,
             const std::function<void(QString&)>& f);
}  // namespace orvReps_FormatWriters

namespace orvReps_DocWriters {
// Nothing was written since the last break or section.
bool NothingSinceBreak(const TDocRun& run);
// The file break of every format: the file is finished and the next output starts another.
void FileBreak(TDocRun& run, int level, bool endOfPart);
}  // namespace orvReps_DocWriters
