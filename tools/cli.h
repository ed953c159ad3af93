#pragma once
// Command-line habits every tool keeps: --help (or -h) prints the usage on stdout and exits
// 0; an unknown option, a missing argument or an unreadable input file prints why and the
// usage on stderr and exits 2. Plain C++ so that the build-time generators can use it too.
#include <cstdio>
#include <cstring>

namespace orvcli {

inline constexpr int kUsageError = 2;

inline bool IsHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// "-" alone is a file name by habit (standard input or output), not an option.
inline bool IsOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

inline int Help(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

// WHY (may be empty), then the usage, on stderr; returns the exit code for it.
inline int UsageError(const char* tool, const char* why, const char* usage) {
  if (why != nullptr && *why != '\0') std::fprintf(stderr, "%s: %s\n", tool, why);
  std::fputs(usage, stderr);
  return kUsageError;
}

}  // namespace orvcli
