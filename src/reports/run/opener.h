#pragma once
// The program that opens a produced file (the desktop's opener by default). Under a plain
// window manager such a program may return only when its viewer closes, so a client never
// waits for it: it starts the opener and hears of its end from the event loop.
#include <QtCore/QString>

namespace orvReps_KeyProcs {

// How an opener ended on a file: it could not start (the system's error code), or it ended
// with a code (and what it wrote to its error output) or a signal.
struct TOpenerEnd {
  int StartError = 0;
  int ExitCode = 0;
  int Signal = 0;
  QString ErrorOutput;
  bool Opened() const { return StartError == 0 && ExitCode == 0 && Signal == 0; }
};

// Runs the opener on the file and waits for it to end (for runs without a window).
TOpenerEnd RunOpener(const QString& opener, const QString& file);

// Starts the opener on the file and returns at once: 0, or the system's error code when it
// could not start (the user is told so before the call returns). An end other than a clean
// exit is told to the user when the event loop meets it. Without an application object it
// waits, as RunOpener does.
int OpenWithoutWaiting(const QString& opener, const QString& file);

// What the user is told when the file did not open: its path and why; empty when it opened.
QString OpenerFailureText(const QString& opener, const QString& file, const TOpenerEnd& end);

}  // namespace orvReps_KeyProcs
