// orvcalc PROGRAM_FILE [FORMULA ...]: starts the program's windowless units as the client
// does (the registry with the runtime library; no forms, controls or dialogs, so neither their
// classes nor their constants such as clRed or mrOk), compiles the program file into that
// registry, then prints, per formula, the Variant type code, a TAB and the value (or "error",
// a TAB and the message), and shuts the units down. Exit code 0 when everything compiled, 1
// when not, 2 for bad arguments or an unreadable program file.
#include "../cli.h"
#include "app/start_list.h"
#include "script/symbols.h"
#include "script/scanner.h"

#include <QtCore/QFile>

#include <cstdio>
#include <string>

namespace {

void PrintLine(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
      .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  const QByteArray bytes = out.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fputc('\n', stdout);
}

int Run(TRootCls* root, const QString& program, int argc, char** argv) {
  if (!program.trimmed().isEmpty()) {
    const QString error = root->Compile(program);
    if (!error.isEmpty()) {
      PrintLine(error);
      return 1;
    }
  }
  int exitCode = 0;
  for (int i = 2; i < argc; ++i) {
    try {
      const Variant value = root->CalcFormula(QString::fromLocal8Bit(argv[i]));
      PrintLine(QString::number(value.VType()) + QLatin1Char('\t') + VarToStr(value));
    } catch (const ECompilerError& e) {
      PrintLine(QStringLiteral("error\t") + e.Message());
      exitCode = 1;
    } catch (const Exception& e) {
      PrintLine(QStringLiteral("error\t") + e.Message());
    }
  }
  return exitCode;
}

const char kUsage[] =
    "usage: orvcalc PROGRAM_FILE [FORMULA ...]\n"
    "Starts the program's windowless units as the client does (the script\n"
    "registry with its runtime library; no forms, controls or dialogs, nor their\n"
    "constants such as clRed or mrOk), compiles PROGRAM_FILE (may be empty) and\n"
    "prints, per FORMULA, its Variant type code, a TAB and its value.\n";

}  // namespace

int main(int argc, char** argv) {
  // Options come before the program file only: a formula may well start with a minus.
  if (argc < 2) return orvcli::UsageError("orvcalc", "", kUsage);
  if (orvcli::IsHelp(argv[1])) return orvcli::Help(kUsage);
  if (orvcli::IsOption(argv[1]))
    return orvcli::UsageError("orvcalc", (std::string("unknown option ") + argv[1]).c_str(),
                              kUsage);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly))
    return orvcli::UsageError("orvcalc", (std::string("cannot read ") + argv[1]).c_str(), kUsage);
  const QString program = QString::fromUtf8(file.readAll());

  try {
    orvapp::StartupWindowless();
  } catch (const Exception& e) {
    std::fprintf(stderr, "orvcalc: start-up failed: %s\n", e.what());
    orvenv::Shutdown();
    return 1;
  }
  const int exitCode = Run(orvcodeh::Registry(), program, argc, argv);
  std::fflush(stdout);
  orvenv::Shutdown();
  return exitCode;
}
