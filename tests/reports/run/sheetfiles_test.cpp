// Sheet files of a run: the companion folder beside the result file, the files listed in the
// produced report, and a folder that cannot be made.
#include "reports/output/horizontal_pages.h"
#include "reports/run/run.h"
#include "reports/run/sheet_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// A horizontal spreadsheet run with one page. It collects every error passed to OnError so the
// tests can count them.
struct SheetRun {
  SheetRun() : rf(TRepsRunOptions{true}), pages(&rf) {
    rf.OnError = [this](const TRepsErr& e) { errors << e.Message; };
    rf.SetRepType(rtHExcel);
    pages.RepType = rtHExcel;
    // The page must exist before Sheet adds its output to page 0.
    pages.AddPage();
  }
  orvReps_DocWriters::TSheetFileHost Host() {
    // Host ties the run, pages, settings and the pending sheet name together for the writers. A
    // fresh host is made for each write.
    return orvReps_SheetFiles::Host(rf, pages, settings, pending, [] {});
  }
  void Sheet(const QString& name) {
    pages.AddOutput(0, QStringLiteral("<table><tr><td>") + name + "</td></tr></table>", 2);
    // The writer takes the sheet's name from pending, so it is set before the host is built.
    pending = name;
    auto h = Host();
    orvReps_DocWriters::WriteSheetFile(h);
    rf.Out().Styles.KeepFrameStyles();
  }
  TRF rf;
  THRepsPages pages;
  THtmlDocSettings settings;
  QString pending;
  QStringList errors;
};

}  // namespace

TEST(SheetFiles, GoBesideTheResultFileAndIntoItsReport) {
  SheetRun r;
  const QString dir = testsupport::TempFolder();
  r.rf.Output.ResultFile = dir + QStringLiteral("/book.xls");
  // The report is registered before any sheet is written, so each sheet file is appended to this
  // report's Files after the result file.
  orvReps_OutClasses::AddReport(r.rf.Produced.Reports, r.rf.Output.ResultFile, {}, {}, true,
                                rtHExcel);
  r.Sheet(QStringLiteral("A"));
  r.Sheet(QStringLiteral("B"));
  auto h = r.Host();
  // The frameset is written after both sheets; it writes the result file and links it to the
  // companion folder.
  orvReps_DocWriters::WriteFrameset(h);
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
  const QString folder = dir + QStringLiteral("/book.files");
  EXPECT_EQ(r.rf.Produced.Reports->Last()->FilesDir, folder);
  EXPECT_EQ(r.rf.Produced.Reports->Last()->Files,
            (QStringList{r.rf.Output.ResultFile, folder + "/f1.htm", folder + "/f2.htm"}));
  // The folder is cleared after the frameset, so a following result file would not reuse
  // book.files.
  EXPECT_TRUE(r.rf.Output.FilesDir.isEmpty()) << "a next file gets a folder of its own";
  QFile main(r.rf.Output.ResultFile);
  ASSERT_TRUE(main.open(QIODevice::ReadOnly));
  const QByteArray text = main.readAll();
  EXPECT_TRUE(text.contains("<link rel=File-List href=\"book.files/\">"));
  EXPECT_TRUE(text.contains("<x:WorksheetSource HRef=\"book.files/f2.htm\"/>"));
}

TEST(SheetFiles, AFolderThatCannotBeMadeFailsTheRun) {
  SheetRun r;
  const QString dir = testsupport::TempFolder();
  // A plain file where the folder would have to go.
  QFile blocker(dir + QStringLiteral("/plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  r.rf.Output.ResultFile = dir + QStringLiteral("/plain/book.xls");
  orvReps_OutClasses::AddReport(r.rf.Produced.Reports, r.rf.Output.ResultFile, {}, {}, true,
                                rtHExcel);
  // The failure surfaces as ERepsAbort from the sheet write and is reported exactly once through
  // OnError.
  EXPECT_THROW(r.Sheet(QStringLiteral("A")), ERepsAbort);
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_EQ(r.errors[0], S("Не удалось создать каталог: ") + dir + "/plain/book.files");
  EXPECT_EQ(r.rf.Produced.Reports->Last()->Files, QStringList{r.rf.Output.ResultFile})
      << "no sheet listed";
  // Nothing else is left in the temporary folder; neither the result file nor any sheet was
  // written.
  EXPECT_EQ(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain"});
}
