/*
 * Implements the base report run that the interpreter and key procedures talk to. Argument readers
 * move the parsed script's program counter and pass the text through FormatArg. Messages go to a
 * log whose last line can be coloured, and pauses wait for a key only when the run is interactive.
 * Both error paths set Failed and send the error to OnError when it is set, otherwise to the log
 * in colour 255. RaiseRepsError also records the error in the parser's list and, unless the error
 * may continue, pauses, runs the on-exit actions once and throws ERepsAbort.
 */
#include "reports/lang/run_interface.h"

#include "core/messages.h"
#include "reports/lang/key_script.h"

TRepsRun::TRepsRun(TRepsRunOptions options) : Options(options), Format(FormatSettings()) {}

TRepsRun::~TRepsRun() = default;

void TRepsRun::NextKeyArg(QString& text) {
  // The counter moves first, so the text read is the item after the current one; a plain run's
  // FormatArg returns it unchanged.
  NextRawArg(text);
  text = FormatArg(text);
}

void TRepsRun::NextRawArg(QString& text) {
  // Pre-increment: after the call PC names the item just read.
  ++Pars->PC;
  text = Pars->GetItemText(Pars->PC);
}

void TRepsRun::PeekKeyArg(QString& text, int offset) const {
  // PC does not move; offset 1 gives the item the next NextKeyArg will read.
  text = FormatArg(Pars->GetItemText(Pars->PC + offset));
}

void TRepsRun::SkipKeyArgs(int count) { Pars->PC += count; }

void TRepsRun::GetItemText(int index, QString& text) const { text = Pars->GetItemText(index); }

void TRepsRun::WriteMes(const QString& text) {
  Messages.append(text);
  // Each new line starts in the default colour, so a ColorLastMes call colours only the line
  // written just before it.
  LastMesColor = -1;
  if (OnMessage) OnMessage(text);
}

void TRepsRun::ColorLastMes(int color) { LastMesColor = color; }

void TRepsRun::PauseForKey(bool force) {
  // force only overrides PauseOnError; a non-interactive run never waits, even when forced.
  if (!force && !PauseOnError) return;
  if (Options.NonInteractive) return;
  WaitForKey();
}

void ReportParseError(TRepsRun& run, const TRepsPars& pars) {
  run.Failed = true;
  const TRepsErr* last = pars.Errs.Last();
  const QString message = last ? last->Message : QStringLiteral("Ошибка подготовки скрипта!");
  if (run.OnError) {
    // With no error record, the handler gets a record for item 0 with code recNoPrepareScript and
    // the general text.
    run.OnError(last ? *last : TRepsErr{0, recNoPrepareScript, message});
  } else {
    run.WriteMes(message);
    run.ColorLastMes(255);
  }
  run.PauseForKey(false);
}

void RaiseRepsError(TRepsRun& run, TRepsErrCode code, const QStringList& args, bool canContinue) {
  run.Failed = true;
  // The server's and the driver's phrases in the user's language, as the client shows them.
  const QString message = orvmsg::TranslateDBError(QString(), FormatRepsErr(code, args));
  // An error of an after-parameters step belongs to its key, not to the word after it.
  const TRepsPars* pars = run.Pars;
  // No parser gives item 0, a pending after-step item wins, and otherwise the item at PC is used.
  const int itemNo = !pars ? 0 : pars->AfterStepItem >= 0 ? pars->AfterStepItem : pars->PC;
  TRepsErr err{itemNo, code, message};
  // With a parser, the record the error list returns replaces the local one, so the handler sees
  // the stored record.
  if (run.Pars) err = run.Pars->Errs.AddErr(itemNo, code, message);
  if (run.OnError) {
    run.OnError(err);
  } else {
    run.WriteMes(message);
    run.ColorLastMes(255);
  }
  // A continuing error keeps Failed set but skips the pause, the exit actions and the throw.
  if (canContinue) return;
  run.PauseForKey(false);
  // A syntax-check run never runs the on-exit actions.
  if (run.OnExitSet && !(run.Pars && run.Pars->SyntaxCheck)) {
    run.OnExitSet = false;  // an error inside the on-exit actions must not run them again
    run.DoOnExitActions();
  }
  throw ERepsAbort(message);
}
