// Lists what the script class registry holds after start-up, one member per line:
// name, kind, signature class, result class, setter, help text. Optional argument: a text that the
// names must contain (letter case ignored).
#include "../cli.h"
#include "app/start_list.h"
#include "script/symbols.h"

#include <QtCore/QTextStream>

#include <cstdio>
#include <string>

namespace {

const char kUsage[] =
    "usage: orvreglist [FILTER]\n"
    "Lists the script class registry after start-up, one member per line: name, kind,\n"
    "signature class, result class, setter, help text; FILTER keeps the names that\n"
    "contain it (letter case ignored).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && orvcli::IsHelp(argv[1])) return orvcli::Help(kUsage);
  if (argc > 1 && orvcli::IsOption(argv[1]))
    return orvcli::UsageError("orvreglist", (std::string("unknown option ") + argv[1]).c_str(),
                              kUsage);
  if (argc > 2) return orvcli::UsageError("orvreglist", "one FILTER at most", kUsage);
  const QString filter = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  try {
    orvapp::Startup();
  } catch (const Exception& e) {
    std::fprintf(stderr, "start-up failed: %s\n", e.what());
    return 1;
  }
  QTextStream out(stdout);
  for (const QString& line : orvcodeh::RegistryListing(orvcodeh::Registry())) {
    if (filter.isEmpty() ||
        line.section(QLatin1Char('\t'), 0, 0).contains(filter, Qt::CaseInsensitive))
      out << line << '\n';
  }
  return 0;
}
