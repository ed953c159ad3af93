/*
 * Builds the host through which the spreadsheet sheet writers reach the run: its output, pages,
 * settings and pending sheet name, with the result file and companion folder created only when
 * first asked for.
 */
#include "reports/run/sheet_files.h"

#include "reports/run/run.h"

namespace orvReps_SheetFiles {

orvReps_DocWriters::TSheetFileHost Host(TRF& rf, THRepsPages& pages, THtmlDocSettings& settings,
                                        QString& pending, std::function<void()> closeTable) {
  orvReps_DocWriters::TSheetFileHost h;
  h.Out = &rf.Out();
  h.Pages = &pages;
  h.Settings = &settings;
  h.PendingSheetName = &pending;
  h.ResultFile = [&rf] {
    rf.EnsureResultFile();
    return rf.Output.ResultFile;
  };
  h.FilesDir = [&rf] {
    if (rf.Output.FilesDir.isEmpty()) rf.CreateFilesDir();
    return rf.Output.FilesDir;
  };
  // Clearing the name makes the next FilesDir call create a new folder; every lambda holds rf by
  // reference, so the host must not outlive the run.
  h.ForgetFilesDir = [&rf] { rf.Output.FilesDir.clear(); };
  h.AddFileToLast = [&rf](const QString& file) {
    if (rf.Produced.Reports) rf.Produced.Reports->AddFileToLast(file);
  };
  h.CloseTable = std::move(closeTable);
  return h;
}

}  // namespace orvReps_SheetFiles
