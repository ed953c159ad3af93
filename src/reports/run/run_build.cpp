// The build driver (parts, passes, the record loop) and the choice of the result file.
#include "platform/rtl/exceptions.h"
#include "reports/lang/routines.h"
#include "reports/output/format_strings.h"
#include "reports/run/run.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedValueRollback>

// ---- Default steps: walk data object A ------------------------------------------------------

void IRepsBuildSteps::RefreshAtPassStart(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TRepsData* a = p.Datas.Count() > 0 ? p.Datas.GetItem(0) : nullptr;
  if (!a || !a->IsActive()) {
    p.Build.EndOfData = true;
    return;
  }
  a->First();
  p.Build.EndOfData = a->Eof();
  a->HasData = !p.Build.EndOfData;
}

void IRepsBuildSteps::UpdateProgress(TRF& rf) { orvReps_Progress::CountRecord(rf); }

void IRepsBuildSteps::AdvanceRecord(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TRepsData* a = p.Datas.Count() > 0 ? p.Datas.GetItem(0) : nullptr;
  if (!a) {
    p.Build.EndOfData = true;
    return;
  }
  a->Next();
  p.Build.EndOfData = a->Eof();
  a->HasData = !p.Build.EndOfData;
}

// ---- The driver -----------------------------------------------------------------------------

void TRF::BuildReport() {
  QString fileText;
  if (Output.FileFormat) Output.FileFormat->Execute(fileText, 10, 10, 10, false, nullptr, -1);
  const QString shown = Log.FileText.isEmpty() ? fileText : Log.FileText;
  if (!Log.PrepareStartText.isEmpty() && Log.ShowAll)
    WriteMes(Log.PrepareStartText + shown + Log.PrepareEndText, true, true);
  // A report whose build fails was not produced: the caller must not be offered its file.
  const int listed = Produced.Reports ? Produced.Reports->Count() : 0;
  try {
    BuildLoop();
  } catch (...) {
    if (Produced.Reports) Produced.Reports->Truncate(listed);
    throw;
  }
}

void TRF::BuildLoop() {
  const bool lastPiece = CurPart->Build.LastPart;
  // The progress window goes away with the build, also when the build fails.
  struct Done {
    TRF& rf;
    ~Done() {
      try {
        if (rf.Log.ProgressStage < 3) orvReps_Progress::SetProgressStage(rf, 3);
      } catch (...) {
        // The build's own failure is on its way up.
      }
    }
  } done{*this};
  PrepareParts();
  orvReps_Progress::SetProgressStage(*this, 2);
  QElapsedTimer t;
  t.start();
  bool first = true;
  for (;;) {
    CurPart->Build.LastPart = lastPiece ? NextPendingPart(2) == nullptr : false;
    OutputPass(first);
    TReportPart* next = NextPendingPart(2);
    if (!next) break;
    SelectPart(next);
    first = false;
  }
  orvReps_Progress::SetProgressStage(*this, 3);
  Produced.BuildTime += t.elapsed();
}

void TRF::PrepareParts() {
  const int n = Parts.Count();
  if (n == 1) {
    Steps().PreparePart(*this);
    Steps().PreviewPart(*this);
    return;
  }
  // A piece that an earlier REPBUILD NOLAST wrote stays in the list but is not read or
  // written again: its rows are in the file already.
  int first = n - 1;
  for (int i = 0; i < n - 1; ++i) {
    if (Parts.GetItem(i).Build.State >= 2) continue;
    first = qMin(first, i);
    SelectPart(&Parts.GetItem(i));
    Steps().PreviewPart(*this);
  }
  SelectPart(&Parts.GetItem(n - 1));
  Steps().PreparePart(*this);
  Steps().PreviewPart(*this);
  SelectPart(&Parts.GetItem(first));
}

void TRF::OutputPass(bool first) {
  TReportPart& p = *CurPart;
  const QScopedValueRollback<bool> reading(p.Pass.RowsReading, true);
  IRepsBuildSteps& s = Steps();
  s.ResetCrossCounters(*this);
  if (!p.Build.Resumed) first = true;
  Reading.FirstRowOfPass = first;
  if (first) s.RefreshAtPassStart(*this);
  Reading.StopFlag = false;
  bool firstRow = first;
  // A record left pending by a row of several records begins one more row; so does the row
  // a hand-over at a group break left unwritten, even the last one.
  while (!p.Build.EndOfData || p.Pass.PendingRecord || p.Build.ResumeInRow) {
    // A stop request ends the loop at the next row; the tables are closed below.
    if (CheckStop()) break;
    if (firstRow) {
      p.RowState.RowAction = 0;
      s.ReadRow(*this);
    }
    Reading.StopFlag = false;
    if (Reading.FirstRowOfPass) {
      p.RowState.FirstChangedLevel = 0;
      s.FirstRowStep(*this);
      Reading.FirstRowOfPass = false;
    } else {
      s.GroupBreakStep(*this, firstRow);
    }
    if (Reading.StopFlag) {
      p.Build.State = 1;
      return;
    }
    s.RowSteps(*this);
    if (p.RowState.FirstChangedLevel >= 0 && p.Build.TableWanted)
      s.GroupHeadsStep(*this, p.RowState.FirstChangedLevel);
    if (p.RowState.RowExists && p.RowState.BodyRowsWritten && p.Build.TableWanted)
      s.WriteBodyRow(*this);
    s.AddRowToTotals(*this);
    s.UpdateProgress(*this);
    p.RowState.FirstChangedLevel = -1;
    s.AdvanceRecord(*this);
    firstRow = true;
  }
  EndOfPass(first);
  if (Reading.StopFlag) {
    p.Build.State = 1;
  } else {
    p.Build.State = 2;
    s.JoinPages(*this);
  }
}

void TRF::EndOfPass(bool first) {
  TReportPart& p = *CurPart;
  IRepsBuildSteps& s = Steps();
  Reading.TailsWriting = true;
  Reading.StopFlag = false;
  if (first && p.Build.TableWanted) s.AddMinEmptyRows(*this);
  const int deepest = s.LevelCount(*this) - 1;
  const int from =
      p.Build.Resumed && p.Build.ResumeLevel >= 0 ? qMin(p.Build.ResumeLevel, deepest) : deepest;
  p.Build.Resumed = false;
  for (int level = from; level >= 0; --level) {
    if (p.Build.TableWanted) s.WriteGroupTail(*this, level);
    if (!BreakFlag && NextPendingPart(1) && s.HandOver(*this, level)) {
      p.Build.Resumed = true;
      p.Build.ResumeLevel = level - 1;
      p.Build.EndOfData = true;
      Reading.StopFlag = true;
      Reading.TailsWriting = false;
      return;
    }
  }
  // A flat-ODS sheet closes its level-zero groups inside the table.
  const bool ods = Out().Document().KeepsSheetState();
  if (ods && p.GroupProcs && first) s.LevelZeroProc(*this);
  if (p.Build.LastPart) s.CloseTables(*this);
  if (!ods && p.GroupProcs && first) s.LevelZeroProc(*this);
  Reading.TailsWriting = false;
}

TReportPart* TRF::NextPendingPart(int bound) const {
  const int n = Parts.Count();
  const int start = CurPart ? CurPart->Index : 0;
  for (int i = (start + 1) % n; i != start; i = (i + 1) % n)
    if (Parts.GetItem(i).Build.State < bound) return &Parts.GetItem(i);
  return nullptr;
}

// ---- The result file ------------------------------------------------------------------------

QString TRF::DefaultResultFile() {
  if (Output.FileFormat) {
    QString name;
    Output.FileFormat->Execute(name, 10, 10, 10, false, nullptr, -1);
    return name;
  }
  const QString ext = QLatin1Char('.') + Out().Document().FileExtension();
  return orvReps_Lib::CreateUniqueFile(orvReps_Lib::ReportFolder(), QString(),
                                       QStringLiteral("reps"), ext);
}

namespace {

// The folder part of a name, "/" or a backslash ending it; empty when there is none.
int FolderEnd(const QString& name) {
  return qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
}

bool MakeFolder(const QString& folder) { return QDir().mkpath(folder); }

// The first variable reference ("%NAME" or "[%NAME]") left in a text whose variables were
// substituted: no variable of that name exists. Empty when there is none.
QString UndefinedVariable(const QString& text) {
  const auto nameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('%') || !(text[i + 1].isLetter() || text[i + 1] == QLatin1Char('_')))
      continue;
    int end = i + 1;
    while (end < text.size() && nameChar(text[end])) ++end;
    return text.mid(i, end - i);
  }
  return QString();
}

}  // namespace

void TRF::ClaimResultFile() {
  const QString mask = Output.ResultFile;
  // Left as it stands, the reference would become a folder of that name.
  const QString undefined = UndefinedVariable(mask);
  if (!undefined.isEmpty())
    RaiseRepsError(*this, recGeneralError,
                   {QStringLiteral("не определена переменная %1 в имени файла отчета %2")
                        .arg(undefined, mask)},
                   false);
  int firstQ = 0, lastQ = 0;
  const int n = orvReps_Lib::QuestionMarks(mask, firstQ, lastQ);
  // 16^n in 64 bits: eight or more "?" would overflow 32 bits.
  qint64 highest = n >= 8 ? qint64(0x7FFFFFFF) : (qint64(1) << (4 * n)) - 1;
  highest = qMin<qint64>(highest, 0x7FFFFFFF);
  if (Output.FileNameLimit > 0 && Output.FileNameLimit < highest) highest = Output.FileNameLimit;
  const int folderEnd = FolderEnd(mask);
  const bool qInFolder = n > 0 && firstQ >= 1 && firstQ - 1 < folderEnd;
  int sweep = 1;
  QString candidate = mask;
  for (qint64 i = 1;; ++i) {
    if (n > 0) candidate = orvReps_Lib::FillQuestionMarks(mask, quint32(i), n);
    const int end = FolderEnd(candidate);
    const QString folder = end >= 0 ? candidate.left(end) : QString();
    bool folderOk = true;
    if (!folder.isEmpty()) {
      if (qInFolder && sweep == 1 && QFileInfo::exists(folder)) {
        folderOk = false;
      } else if (!QFileInfo(folder).isDir() && !MakeFolder(folder)) {
        RaiseRepsError(*this, recNoCreateDir, {folder}, false);
      }
    }
    bool fileOk = n == 0;
    if (!fileOk) {
      const bool exists = QFileInfo::exists(candidate);
      // The second sweep takes a file nobody holds, probing without emptying it.
      fileOk = !exists || (sweep == 2 && orvReps_Lib::FileCanOpen(candidate, 2));
      if (fileOk && Log.FileNameHook && !Log.FileNameHook(candidate)) fileOk = false;
    }
    if (folderOk && fileOk) break;
    if (n > 0 && i >= highest) {
      if (sweep == 2) RaiseRepsError(*this, recNoCreateFile, {mask}, false);
      sweep = 2;
      i = 0;
    }
    if (n == 0) break;  // nothing to number: the name stands
  }
  if (n > 0) Output.ResultFile = candidate;
  if (Pars) Pars->Defs.SetDef(QStringLiteral("RepFile"), Output.ResultFile, dkSystem, true);
}

void TRF::EnsureResultFile() {
  if (!Output.ResultFile.isEmpty()) return;
  Output.ResultFile = DefaultResultFile();
  ClaimResultFile();
  orvReps_OutClasses::AddReport(Produced.Reports, Output.ResultFile, Output.FilesDir,
                                Produced.Title, Produced.RepShowing, Out().RepType);
}

void TRF::CreateFilesDir() {
  EnsureResultFile();
  const int end = FolderEnd(Output.ResultFile);
  const QString folder = end >= 0 ? Output.ResultFile.left(end + 1) : QStringLiteral("./");
  QString name = Output.ResultFile.mid(end + 1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  const QString base = folder + name + QStringLiteral(".files");
  QString dir = base;
  for (int k = 2; QFileInfo::exists(dir); ++k) dir = base + QString::number(k, 16).toUpper();
  if (!MakeFolder(dir)) RaiseRepsError(*this, recNoCreateDir, {dir}, false);
  Output.FilesDir = dir;
  if (Produced.Reports) Produced.Reports->SetLastFilesDir(dir);
}
