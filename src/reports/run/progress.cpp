// The build progress of a run: stages, counters, when the window is due, what it says.
#include "reports/run/progress.h"

#include "platform/data/dbdriver.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"

#include <cmath>

namespace orvReps_Progress {

namespace {

IRepsRunHost* gHost = nullptr;

// Waits for the server closer together than this are one wait.
constexpr qint64 kSameWaitMs = 300;
constexpr qint64 kRefreshMs = 1000;

int StageIndex(int stage) { return stage < 0 ? 0 : stage > 3 ? 3 : stage; }

QString Duration(qint64 ms) {
  const QString text = orvReps_Lib::DurationText(quint32(qBound<qint64>(0, ms, 0xFFFFFFFFLL)));
  return text.isEmpty() ? QStringLiteral("0 сек") : text;
}

// A wait for the server counts as armed: it may show the window outside a build.
bool Due(const TRF& rf, qint64 now, bool waiting = false) {
  const TRunProgress& p = rf.Progress;
  if (!rf.Log.ProgressEnabled || !(p.Armed || waiting) || !gHost) return false;
  return p.Shown ? now >= p.NextProgressTick : now >= p.DueFrom + rf.Log.ProgressDelay;
}

void Refresh(TRF& rf, qint64 now) {
  TRunProgress& p = rf.Progress;
  gHost->ShowProgress(rf, View(rf, now));
  p.Shown = true;
  p.NextProgressTick = now + kRefreshMs;
}

}  // namespace

void SetRunHost(IRepsRunHost* host) { gHost = host; }
IRepsRunHost* RunHost() { return gHost; }

void StartPart(TRF& rf, qint64 partRecords, bool continuesBuild) {
  TRunProgress& p = rf.Progress;
  const qint64 now = rf.Log.Ticks();
  if (!continuesBuild || !p.Armed) p.BuildStartTick = now;
  p.Armed = true;
  p.DueFrom = now;
  p.PartRecords = qMax<qint64>(partRecords, 0);
  if (partRecords < 0) p.Uncounted = true;
  p.PartsRecords += p.PartRecords;
  p.RecordsTotal += p.PartRecords;
  SetProgressStage(rf, 0);
}

void SetProgressStage(TRF& rf, int stage) {
  TRunProgress& p = rf.Progress;
  const qint64 now = rf.Log.Ticks();
  p.StageTicks[StageIndex(rf.Log.ProgressStage)] += now - p.StageStartTick;
  p.StageStartTick = now;
  rf.Log.ProgressStage = stage;
  if (stage >= 3) {
    p.Armed = false;
    if (p.Shown && gHost) gHost->CloseProgress(rf);
    p.Shown = false;
    return;
  }
  p.StageStartRecords = p.RecordsDone;
  if (p.Shown) p.NextProgressTick = now;
  UpdateProgress(rf);
}

void CountRecord(TRF& rf) {
  // The clock is read every 64 records: a row costs an increment and a test.
  if ((++rf.Progress.RecordsDone & 63) == 0 && rf.Progress.Armed) UpdateProgress(rf);
}

void UpdateProgress(TRF& rf) {
  const qint64 now = rf.Log.Ticks();
  if (!Due(rf, now)) return;
  Refresh(rf, now);
  // The build loop does not return to the window's events: once a refresh the user may act.
  gHost->Idle(rf);
}

TProgressView View(const TRF& rf, qint64 now) {
  const TRunProgress& p = rf.Progress;
  TProgressView v;
  const int stage = rf.Log.ProgressStage;
  v.Stage = stage == 0 || stage >= 3 ? QStringLiteral("Подготовка к построению отчета")
            : stage == 1             ? QStringLiteral("Предварительный просмотр отчета")
                                     : QStringLiteral("Построение отчета");
  const int part = rf.CurPart ? rf.CurPart->Index + 1 : 1;
  if (part > 1 || (rf.CurPart && !rf.CurPart->Build.LastPart))
    v.Stage += QStringLiteral(" (часть %1)").arg(part);
  v.RecordsDone = p.RecordsDone;
  v.RecordsTotal = p.RecordsTotal;
  // No records at all make a finished build; a wait outside a build has no share to show.
  v.Measured = (p.RecordsTotal != 0 || stage < 3) && !p.Uncounted;
  v.Percent = !v.Measured            ? 0
              : p.RecordsTotal == 0 ? 100
                                    : qBound(0, int(std::nearbyint(double(p.RecordsDone) * 100.0 /
                                                                   double(p.RecordsTotal))), 100);
  // The share done: the records of earlier parts and those handled in this stage, over the
  // records of every part begun.
  const double x =
      p.PartsRecords == 0
          ? 1.0
          : double(p.RecordsDone + p.PartsRecords - p.StageStartRecords - p.PartRecords) /
                double(p.PartsRecords);
  const qint64 inStage = now + p.StageTicks[StageIndex(stage)] - p.StageStartTick;
  const qint64 remaining = x <= 0 ? 0 : qint64((1.0 - x) * double(inStage) / x);
  v.Elapsed = Duration(now - p.BuildStartTick);
  if (v.Measured) v.Remaining = Duration(remaining);
  return v;
}

void RequestStop(TRunProgress& progress) {
  progress.Stopped = true;
  DbCancelRunningStatements();
}

void Idle(TRF& rf) {
  TRunProgress& p = rf.Progress;
  const qint64 now = rf.Log.Ticks();
  // Outside a build a wait for the server that lasts longer than the delay shows the window
  // too, so that its user can stop a statement that takes long.
  if (!p.Armed && !p.Shown && (p.LastIdleTick < 0 || now - p.LastIdleTick > kSameWaitMs))
    p.DueFrom = p.BuildStartTick = now;
  p.LastIdleTick = now;
  if (Due(rf, now, true)) Refresh(rf, now);
  if (gHost) gHost->Idle(rf);
}

}  // namespace orvReps_Progress
