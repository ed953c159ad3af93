// The run's message log: lines to the hook, the message file and the screen; segments of the
// last line; the trace clock.
#include "reports/run/run_log.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/ioerror.h"
#include "reports/lang/run_interface.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <algorithm>
#include <cerrno>

TRunLog::TRunLog() = default;
TRunLog::~TRunLog() { CloseOutFile(); }

qint64 TRunLog::Ticks() const {
  if (Clock) return Clock();
  static const QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return started.elapsed();
}

void TRunLog::ResetStatusTexts() {
  DoingText = QStringLiteral("Делаю: ");
  SQLShowText.clear();
  FileText.clear();
  PrepareStartText = QStringLiteral("Готовлю файл ");
  PrepareEndText = QStringLiteral(" ...");
  OkText = QStringLiteral("Ok");
  SuccessText = QStringLiteral("Выполнение успешно завершено!\r\n");
  TryExecText = QStringLiteral("TryExec error");
}

void TRunLog::CloseOutFile() {
  if (outFile_) outFile_->close();
  outFile_.reset();
}

void TRunLog::Write(TRepsRun& run, const QString& text, bool bringUp, bool newLine) {
  if (MesHook) MesHook(text);
  if (!OutFileName.isEmpty() && !inOutFailure_) {
    bool ok = true;
    if (!outFile_) {
      outFile_ = std::make_unique<QFile>(OutFileName);
      // The log may hold what the script read from the database: the owner alone reads it.
      // Only a plain file is narrowed: a device such as /dev/null is shared by everyone, and a
      // run as root would otherwise take it away from every other user.
      const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
      ok = outFile_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text, owner) &&
           (!QFileInfo(OutFileName).isFile() || outFile_->setPermissions(owner));
    }
    if (ok) {
      const QByteArray line = ToAnsi(text) + '\n';
      ok = outFile_->write(line) == line.size() && outFile_->flush();
    }
    if (!ok) {
      // Forget the file first: the report of the failure comes back through here.
      const QString name = OutFileName;
      const QString why = outFile_ ? IoErrorText(*outFile_, errno) : QString();
      CloseOutFile();
      OutFileName.clear();
      inOutFailure_ = true;
      RaiseRepsError(run, recGeneralError,
                     {QStringLiteral("Не удалось записать файл сообщений %1: %2").arg(name, why)},
                     true);
      inOutFailure_ = false;
    }
  }
  if (!MesOnScreen) return;
  if (bringUp) LogShown = true;
  if (newLine || run.Messages.isEmpty())
    run.TRepsRun::WriteMes(text);
  else
    run.Messages.last() += text;
  if (Changed) Changed();
}

void TRunLog::ColorLastLine(TRepsRun& run, std::vector<qint32> lengths, std::vector<qint32> colors,
                            std::vector<qint32> styles) {
  if (run.Messages.isEmpty() || !MesOnScreen) return;
  const size_t n = std::min({lengths.size(), colors.size(), styles.size()});
  lengths.resize(n);
  colors.resize(n);
  styles.resize(n);
  // Segments run back from the line's end; those that start before the line's start are
  // cut there, and the ones before them dropped.
  const qint64 lineLength = run.Messages.last().size();
  qint64 sum = 0;
  for (size_t i = n; i-- > 0;) {
    sum += qMax<qint32>(lengths[i], 0);
    if (sum >= lineLength) {
      lengths[i] -= static_cast<qint32>(sum - lineLength);
      lengths.erase(lengths.begin(), lengths.begin() + i);
      colors.erase(colors.begin(), colors.begin() + i);
      styles.erase(styles.begin(), styles.begin() + i);
      break;
    }
  }
  run.LastMesColor = colors.empty() ? -1 : colors.back();
  const int line = static_cast<int>(run.Messages.size()) - 1;
  if (!Segments.empty() && Segments.back().Line == line) Segments.pop_back();
  Segments.push_back({line, std::move(lengths), std::move(colors), std::move(styles)});
  if (Changed) Changed();
}
