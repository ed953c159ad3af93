/*
 * Default behaviour of the format writers, which each format's document supplies through
 * FormatWriter: no style sheet, frame text copied unchanged, a bare table tag and no break
 * procedure. Rewrite applies a text change either to plain text or to a compiled string's
 * literals, and FileBreak finishes the current file unless nothing was written since the last
 * break.
 */
#include "reports/output/format_writer.h"

#include "reports/output/format_strings.h"
#include "reports/output/report_document.h"

void TFormatWriter::WriteStyleSheet(const TRepStyles&, QString&, TRepsOutput&, const TMaskSubCols*,
                                    const TRepStyles*, const TRepStyles*) const {}

void TFormatWriter::WriteFrameText(TRepsOutput&, ITextMetrics*, QString& result, const QString&,
                                   const QString& text, TFormatCommands*, int, TRepStyles&) const {
  result = text;
}

QString TFormatWriter::TableOpen(const QString& tableTag, const TMaskSubCols*) const {
  return QLatin1String("<table ") + tableTag + QLatin1Char('>');
}

TBreakProc TFormatWriter::BreakProc(qint32, bool) const { return nullptr; }

const TFormatWriter* FormatWriter(TRepType type) { return ReportDocument(type).Writer(); }

namespace orvReps_FormatWriters {

// Applies a rewrite to text, or to the literal pieces of a compiled string.
void Rewrite(QString& result, const QString& text, TFormatCommands* cmds, int upTo,
             const std::function<void(QString&)>& f) {
  result = text;
  if (!cmds) {
    f(result);
    return;
  }
  // With a compiled string only its literals change; result keeps text as it was given.
  cmds->RewriteLiterals(upTo, f);
}

}  // namespace orvReps_FormatWriters

namespace orvReps_DocWriters {

bool NothingSinceBreak(const TDocRun& run) {
  const qint32 k = run.Pages->LastOutKind;
  return k == 0 || k == okPageBreak || k == okSection;
}

void FileBreak(TDocRun& run, int, bool) {
  // A break right after another break or a section returns at once, without closing a table or
  // writing a file.
  if (NothingSinceBreak(run)) return;
  TableClose(run, 0);
  run.Pages->WriteFile();
  run.Pages->ForgetResultFile();
  ResetSheetSettings(run);
}

}  // namespace orvReps_DocWriters
