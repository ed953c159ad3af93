// Reading a stored panel of N components (a panel, then labels and edits on it) into a form:
// the time per component must not grow with N. Google Benchmark fits the times of N from 1,000
// to 64,000 to a complexity (the "BigO" line: N is linear, N^2 quadratic) and prints the time
// per component of each size.
#include "platform/classes/reader.h"
#include "platform/ui/forms.h"
#include "platform/ui/uiclasses.h"
#include "support/bench_env.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

namespace {

QString PanelText(int count) {
  QString t = QStringLiteral("object F: TForm\n  object Host: TPanel\n    Width = 600\n");
  t.reserve(count * 90);
  for (int i = 0; i < count; ++i)
    t +=
        (i % 2 ? QStringLiteral(
                     "    object Edit%1: TEdit\n      Left = %2\n      Text = 'v'\n    end\n")
               : QStringLiteral(
                     "    object Label%1: TLabel\n      Left = %2\n      Caption = 'l'\n    end\n"))
            .arg(i)
            .arg(i % 500);
  t += QStringLiteral("  end\nend\n");
  return t;
}

void BM_ReadComponents(benchmark::State& state) {
  const int count = int(state.range(0));
  const QString text = PanelText(count);
  for (auto _ : state) {
    TComponent* form = ReadComponentText(text, nullptr);
    state.PauseTiming();
    form->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadComponents)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterUIClasses();
  PrintBenchLoadAverage();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
