// SAMPLE, ONSAMPLE and REPLACEREP: a fixed text or a frame in place of the report, and the
// replacement of a report whose main table is empty; the named frames heads and tails insert.
#include "platform/rtl/codepage.h"
#include "platform/rtl/ioerror.h"
#include "platform/rtl/replacingfile.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/format_strings.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_KeyArgs::RawArg;

// True when the sample was written or a frame now replaces the report.
bool WriteSample(TRF& rf, bool unconditional) {
  if (!unconditional) {
    const QString want =
        orvReps_Lib::UpperCase(rf.Pars->Defs.DefValue(QStringLiteral("SampleReport")));
    if (want != QLatin1String("TRUE")) {
      rf.SkipKeyArgs(1);
      return false;
    }
  }
  const QString text = Arg(rf);
  if (rf.Prep.ReportFrames.FindByName(orvReps_Lib::UpperCase(text))) {
    rf.Prep.ReplacedByFrame = true;
    rf.CurPart->Replace.Replacement.reset();
    rf.CurPart->Replace.ReplacementText = text;
    return true;
  }
  const int listed = rf.Produced.Reports ? rf.Produced.Reports->Count() : 0;
  rf.EnsureResultFile();
  if (rf.Out().RepType == rtNone) {
    int type = orvReps_Values::RepTypeByExt(QLatin1Char('.') +
                                            QFileInfo(rf.Output.ResultFile).suffix().toUpper());
    if (type == rtExcel) type = rtHExcel;
    rf.SetRepType(static_cast<TRepType>(type));
  }
  // Written beside the file and renamed over it when complete, as reports are.
  TReplacingFile f(rf.Output.ResultFile);
  const QByteArray bytes = ToAnsi(text);
  if (!f.Open(rf.Output.AppendMode) || f.Device().write(bytes) != bytes.size() || !f.Commit()) {
    const QString why = f.Device().error() != QFileDevice::NoError ? IoErrorText(f.Device(), errno)
                                                                   : f.ErrorString();
    // A sample cut short is no report: its entry goes.
    if (rf.Produced.Reports) rf.Produced.Reports->Truncate(listed);
    RaiseRepsError(rf, recGeneralError,
                   {QStringLiteral("ошибка записи в файл %1: %2").arg(rf.Output.ResultFile, why)},
                   false);
  }
  return true;
}

void KeySample(TRepsRun& run) { WriteSample(R(run), true); }

// Only a sample that was written ends the script; otherwise the report is built.
void KeyOnSample(TRepsRun& run) { R(run).Prep.StopAfterSample = WriteSample(R(run), false); }
void KeyOnSampleNoExit(TRepsRun& run) { R(run).Prep.StopAfterSample = false; }
void KeyOnSampleAfter(TRepsRun& run) {
  if (R(run).Prep.StopAfterSample) run.BreakFlag = true;
}

void KeyReplaceRep(TRepsRun& run) {
  TReportPart& p = *R(run).CurPart;
  p.Replace.ReplaceOnEmpty = orvReps_Lib::UpperCase(Arg(run).trimmed()) == QLatin1String("ONEMPTY");
  p.Replace.ReplacementText.clear();
}

void KeyReplaceRepText(TRepsRun& run) {
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  p.Replace.ReplacementText = RawArg(run);
  p.Replace.Replacement = orvReps_FormatString::CompileFormatString(
      p.Replace.ReplacementText, rf.Out(), rf.Out().IsMarkupType(), false, false, false, false);
}

// FRAME and its relatives: the name expanded, the style and the text kept as written; FRAME
// and FRAMECOVER wrap the text in a frame command, the COVER ones escape with "^".
template <bool AsFrameCommand, bool Cover>
void KeyFrame(TRepsRun& run) {
  TRF& rf = R(run);
  const QString name = Arg(run);
  const QString style = RawArg(run);
  const QString text = RawArg(run);
  rf.Prep.ReportFrames.AddFrame(name, style, text, AsFrameCommand, Cover);
}

const TKeyBinding kBindings[] = {
    {"FRAME", KeyFrame<true, false>, nullptr},
    {"FRAMECOVER", KeyFrame<true, true>, nullptr},
    {"FRAMENO", KeyFrame<false, false>, nullptr},
    {"FRAMECOVERNO", KeyFrame<false, true>, nullptr},
    {"SAMPLE", KeySample, nullptr},
    {"ONSAMPLE", KeyOnSample, KeyOnSampleAfter},
    {"ONSAMPLE.NOEXIT", KeyOnSampleNoExit, nullptr},
    {"REPLACEREP", KeyReplaceRep, nullptr},
    {"REPLACEREP.TEXT", KeyReplaceRepText, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> SampleBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
