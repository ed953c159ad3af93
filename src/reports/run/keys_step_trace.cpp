// The step trace of DEBUG: a header, then one line per top-level key with the time the
// previous key took; in step-by-step mode a wait for a key before each key.
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

namespace {

constexpr qint32 Silver = 12632256;
constexpr qint32 Grey = 8421504;
constexpr qint32 Blue = 16711680;
constexpr qint32 Olive = 32896;
constexpr int ArgCut = 40;
constexpr int LineCut = 70;
const QString Arrow = QStringLiteral("==>");

constexpr int NumberWidth = 5;

QString ArgText(QString text) {
  if (text.isEmpty()) return QStringLiteral("\"\"");
  if (text.size() > ArgCut) text.truncate(ArgCut);
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// The key's text and its arguments (the items up to the next key), cut to the line's width.
QString KeyLine(const TRepsPars& pars, int pc, qint32& keyLength) {
  QString line = pars.GetItemText(pc);
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  keyLength = static_cast<qint32>(line.size());
  for (int i = pc + 1; i < pars.Count() && line.size() <= LineCut; ++i) {
    const qint8 state = pars.Item(i).State;
    if (state != rpsArgument && state != rpsUnknown) break;
    line += QLatin1Char(' ') + ArgText(pars.GetItemText(i));
  }
  if (line.size() > LineCut) line.truncate(LineCut);
  keyLength = qMin<qint32>(keyLength, static_cast<qint32>(line.size()));
  return line;
}

// Marks the last trace line: the arrow, the number, the key, its arguments and, when given,
// the time appended after them.
void MarkTraceLine(TRepsRun& run, TRunLog& log, qint32 timeLength, bool zeroTime) {
  if (run.Messages.isEmpty()) return;
  const auto lineLength = static_cast<qint32>(run.Messages.last().size());
  const qint32 number = lineLength - 3 - log.TraceKeyLen - log.TraceArgLen - timeLength;
  std::vector<qint32> lengths{3, number, log.TraceKeyLen, log.TraceArgLen};
  std::vector<qint32> colors{Silver, Grey, Blue, Olive};
  if (timeLength > 0) {
    lengths.push_back(timeLength);
    colors.push_back(zeroTime ? Silver : 0);
  }
  log.ColorLastLine(run, lengths, colors, std::vector<qint32>(lengths.size(), 0));
}

// A header line: the arrow silver, the text as it is.
void WriteHeaderLine(TRepsRun& run, TRunLog& log, const QString& text) {
  log.Write(run, Arrow + text, log.ShowAll, true);
  log.ColorLastLine(run, {3, static_cast<qint32>(text.size())}, {Silver, 0}, {0, 0});
}

void WriteHeader(TRepsRun& run, TRunLog& log) {
  WriteHeaderLine(run, log, QStringLiteral(" Отладочная информация."));
  WriteHeaderLine(run, log,
                  QStringLiteral(" Количество слов: ") + QString::number(run.Pars->Count()));
  if (log.StepMode) {
    log.LogShown = true;
    log.Write(run, QString(), log.ShowAll, true);
    log.Write(run,
              QStringLiteral("==> РЕЖИМ ПОШАГОВОГО ВЫПОЛНЕНИЯ!\r\n"
                             "Нажимайте любую клавишу перед выполнением ключа."),
              log.ShowAll, false);
  }
}

void WriteKeyTime(TRepsRun& run, TRunLog& log) {
  const qint64 ms = log.Ticks() - log.LastStepTick;
  const QString time = QString::number(ms) + QStringLiteral("мс");
  if (run.Messages.size() == log.TraceLineCount) {
    const QString tail = QStringLiteral(". ") + time;
    log.Write(run, tail, log.ShowAll, false);
    MarkTraceLine(run, log, static_cast<qint32>(tail.size()), ms == 0);
  } else {
    log.Write(run, QStringLiteral(". ") + time, log.ShowAll, true);
    if (ms == 0) log.ColorLastLine(run, {static_cast<qint32>(time.size())}, {Silver}, {0});
  }
}

}  // namespace

namespace orvReps_KeyProcs {

void OnStepDebug(TRepsRun& run) {
  TRunLog& log = static_cast<TRF&>(run).Log;
  if (!run.Pars) return;
  if (log.FirstStep) {
    WriteHeader(run, log);
    log.FirstStep = false;
  } else {
    WriteKeyTime(run, log);
  }
  const int pc = run.Pars->PC;
  const QString line = KeyLine(*run.Pars, pc, log.TraceKeyLen);
  log.TraceArgLen = static_cast<qint32>(line.size()) - log.TraceKeyLen;
  log.Write(run,
            Arrow + QLatin1Char(' ') + orvReps_Lib::AlignLeft(QString::number(pc), NumberWidth) +
                QLatin1Char(' ') + line,
            log.ShowAll, true);
  MarkTraceLine(run, log, 0, false);
  log.TraceLineCount = run.Messages.size();
  if (log.StepMode) {
    log.LogShown = true;
    PauseForKey(run, log, true, false);
  }
  log.LastStepTick = log.Ticks();
}

}  // namespace orvReps_KeyProcs
