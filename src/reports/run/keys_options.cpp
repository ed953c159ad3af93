// Run option keys: EXIT, TEST, FORM, INTERFACE (REPSHOWING, PARAM) and the run's separators.
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"
#include "reports/run/keys_arguments_p.h"

namespace {

using orvReps_KeyArgs::R;
using orvReps_KeyArgs::Arg;

// The flags of the key-history entry at TopEntry; TEST, TEST.MODE and TEST's after step share this
// value.
qint32& HistoryFlags(TRepsRun& run) { return run.Pars->KeyHistory.at(run.Pars->TopEntry).Flags; }

void KeyExit(TRepsRun& run) { run.BreakFlag = true; }

// TEST marks the entry 1; a TEST.MODE sub-key may reset it to 0 before the after step reads it.
void KeyTest(TRepsRun& run) { HistoryFlags(run) = 1; }

void KeyTestMode(TRepsRun& run) {
  // When the argument's code value is true the flag drops to 0, and the after step then shows no
  // log.
  if (orvReps_KeyDefs::ArgCodeValue(run.Pars->CurKey, 0, Arg(run))) HistoryFlags(run) = 0;
}

// The syntax check is switched on in every case; only the log display depends on the flag.
void KeyTestAfter(TRepsRun& run) {
  run.Pars->SyntaxCheck = true;
  if (HistoryFlags(run) == 1) R(run).ShowLog();
}

void KeyForm(TRepsRun& run) {
  // Only HIDE sets FormHidden; no word clears it again.
  if (orvReps_Lib::UpperCase(Arg(run)) == QLatin1String("HIDE")) R(run).FormHidden = true;
}

void KeyRepShowing(TRepsRun& run) {
  R(run).Produced.RepShowing = orvReps_KeyDefs::ArgBool(Arg(run), true);
}

// The input parameter list is created at the first PARAM key, and later PARAM keys add to it.
void KeyParam(TRepsRun& run) {
  const QString name = Arg(run);
  const QString description = Arg(run);
  TRF& rf = R(run);
  if (!rf.InputParams) rf.InputParams = std::make_unique<TInputParams>();
  rf.InputParams->Add(name, description);
}

// Only the first character is used; an empty argument keeps the current separator.
void KeySeparatorDecimal(TRepsRun& run) {
  const QString s = Arg(run);
  if (!s.isEmpty()) run.Format.DecimalSeparator = s[0];
}

void KeySeparatorThousand(TRepsRun& run) {
  const QString s = Arg(run);
  if (!s.isEmpty()) run.Format.ThousandSeparator = s[0];
}

const TKeyBinding kBindings[] = {
    {"EXIT", KeyExit, nullptr},
    {"TEST", KeyTest, KeyTestAfter},
    {"TEST.MODE", KeyTestMode, nullptr},
    {"FORM", KeyForm, nullptr},
    {"INTERFACE.REPSHOWING", KeyRepShowing, nullptr},
    {"INTERFACE.PARAM", KeyParam, nullptr},
    {"SEPARATORDECIMAL", KeySeparatorDecimal, nullptr},
    {"SEPARATORTHOUSAND", KeySeparatorThousand, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> OptionBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
