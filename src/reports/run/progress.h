#pragma once
// The build progress of a run and the host that shows it: the run counts records and stages,
// decides when the progress window is due (the delay of PROGRESS, then at most once a second)
// and what it says; the host (the client's run window, the tool's terminal line) shows it,
// lets its user stop the build, and shows the run's log. Without a host nothing is shown and
// nothing waits, so a run needs no display.
#include <QtCore/QString>

class TRF;

// The counters of one run's build (ticks in milliseconds of the run's clock).
struct TRunProgress {
  qint64 StageTicks[4] = {};
  qint64 StageStartTick = 0, StageStartRecords = 0;
  qint64 BuildStartTick = 0;
  // The delay of PROGRESS runs from DueFrom (a part's start, or the start of a long wait for
  // the server outside a build); a shown window is refreshed from NextProgressTick on.
  qint64 DueFrom = 0, NextProgressTick = 0, LastIdleTick = -1;
  qint64 RecordsTotal = 0, RecordsDone = 0, PartsRecords = 0, PartRecords = 0;
  bool Armed = false;    // the window may become due
  bool Uncounted = false;  // a part's records are not counted before its end
  bool Shown = false;    // the host shows the window
  bool Stopped = false;  // the user asked to stop the build
  // A new report of the run starts counting afresh; the window and a stop request stay.
  void ClearCounters() {
    const bool shown = Shown, stopped = Stopped;
    *this = {};
    Shown = shown;
    Stopped = stopped;
  }
};

// What the progress window says.
struct TProgressView {
  QString Stage;      // "Построение отчета (часть 2)"
  qint32 Percent = 0;
  qint64 RecordsDone = 0, RecordsTotal = 0;
  QString Elapsed, Remaining;  // duration texts, "0 сек" below a second
  // False while a statement waits for the server outside a build: nothing measures the share
  // done then (no percent, no time left), so the window shows only that it is busy.
  bool Measured = true;
};

// What a run shows outside itself. The host registers once at start-up.
class IRepsRunHost {
 public:
  virtual ~IRepsRunHost() = default;
  // A run begins; it ends (its log is complete, the run object goes away after this call).
  virtual void RunStarted(TRF&) {}
  virtual void RunFinished(TRF&, bool /*succeeded*/) {}
  // A line of the run's log was written, extended or marked.
  virtual void LogChanged(TRF&) {}
  // Waits for a key in the run's window (PAUSE, STOP, step mode) or for the run to break.
  virtual void WaitForKey(TRF&) {}
  // Shows or refreshes the progress window; frees it at the end of the build.
  virtual void ShowProgress(TRF&, const TProgressView&) {}
  virtual void CloseProgress(TRF&) {}
  // Called about every 100 ms while the run waits for the server, and after each refresh of
  // the progress window during the build: the host lets its user act.
  virtual void Idle(TRF&) {}
};

namespace orvReps_Progress {

// The process's host; nullptr (the default) shows nothing.
void SetRunHost(IRepsRunHost* host);
IRepsRunHost* RunHost();

// A report part begins its build: the window becomes due after the delay (from the first part
// of a build on), the part's records join the totals; -1: not counted before the part's end
// (a stream's count comes there), so the window shows no share done and no time left.
void StartPart(TRF& rf, qint64 partRecords, bool continuesBuild);
// Ends the current stage and starts stage (0 preparing, 1 preview, 2 building, 3 done: the
// window goes away).
void SetProgressStage(TRF& rf, int stage);
// One record handled: counts it and refreshes the window when due. Cheap enough for every row.
void CountRecord(TRF& rf);
// Refreshes the window when it is due (it is created and shown on the first refresh).
void UpdateProgress(TRF& rf);
// What the window says now.
TProgressView View(const TRF& rf, qint64 now);
// The stop button: the build stops at the next row and the statement the run waits for is
// cancelled on the server.
void RequestStop(TRunProgress& progress);
// The run waits for the server: refresh when due, then let the host's user act.
void Idle(TRF& rf);

}  // namespace orvReps_Progress
