#pragma once
// The message log of a report run: where lines go (screen, message file, hook), when the
// window comes up, the status texts the keys set, coloured segments of lines, the step trace
// of DEBUG and the progress settings. The lines themselves are the interpreter's (TRepsRun).
#include <QtCore/QFile>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class TRepsRun;

class TRunLog {
 public:
  TRunLog();
  ~TRunLog();

  std::function<void(const QString&)> MesHook;
  // Called after every change of the lines on screen (the run's window repaints its log).
  std::function<void()> Changed;
  // Asked for each candidate result file name; false refuses it.
  std::function<bool(const QString&)> FileNameHook;
  bool MesOnScreen = true;
  bool ShowAll = false;   // SHOWING All: status and result messages bring up the window
  bool LogShown = false;  // the window was brought up
  QString OutFileName;
  bool OnExitPause = false, OnExitListVars = false;
  QString DoingText, SQLShowText, FileText, PrepareStartText, PrepareEndText, OkText, SuccessText,
      TryExecText;
  bool ShowMes = true;     // SHOWING Mes: MES brings up the window
  bool DebugInfo = false;  // DEBUG: trace before every key
  bool StepMode = false;   // DEBUG MODE StepByStep: a wait for a key before every key
  bool KeyPressed = false;
  bool WaitingInStop = false;
  // Coloured segments of log lines, counted from each line's end.
  struct TMesSegments {
    int Line = 0;
    std::vector<qint32> Lengths, Colors, Styles;
  };
  std::vector<TMesSegments> Segments;
  // Step trace (DEBUG): the header is still to come, the tick at the end of the last step,
  // the log's line count after the last trace line and the parts of that line.
  bool FirstStep = true;
  qint64 LastStepTick = 0;
  qsizetype TraceLineCount = -1;
  qint32 TraceKeyLen = 0, TraceArgLen = 0;
  // Millisecond ticks of the trace; a steady clock unless a test sets its own.
  std::function<qint64()> Clock;
  qint64 Ticks() const;
  qint32 ProgressDelay = 10000;
  bool ProgressEnabled = true;
  qint32 ProgressStage = 3;

  // The status texts every report starts with.
  void ResetStatusTexts();
  // One line (or, without newLine, the end of the last line) to the hook, the message file
  // and, unless the log is off screen, the run's lines. A message file that cannot be written
  // is dropped and reported through the run's error flow.
  void Write(TRepsRun& run, const QString& text, bool bringUp, bool newLine);
  // Marks segments at the end of the log's last line (lengths, colours, style bits).
  void ColorLastLine(TRepsRun& run, std::vector<qint32> lengths, std::vector<qint32> colors,
                     std::vector<qint32> styles);

 private:
  void CloseOutFile();
  std::unique_ptr<QFile> outFile_;
  bool inOutFailure_ = false;
};
