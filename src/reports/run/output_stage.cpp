/*
 * Creates the run's output state from the run and its text metrics; forgetting the result file,
 * also done on destruction, unregisters FILE's format.
 */
#include "reports/run/output_stage.h"

#include "reports/output/format_strings.h"

TRunOutputStage::TRunOutputStage(TRepsRun& run, std::unique_ptr<ITextMetrics> canvas)
    : OutPtr(std::make_unique<TRepsOutput>(run, std::move(canvas))) {}

TRunOutputStage::~TRunOutputStage() { ForgetResultFile(); }

void TRunOutputStage::ForgetResultFile() {
  if (FileFormat) orvReps_FormatString::UnregisterFormat(FileFormat.get());
  FileFormat.reset();
  FileNameLimit = 0;
  ResultFile.clear();
  FilesDir.clear();
}
