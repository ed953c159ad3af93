// The tools' start-up beside Lua's: `orvcalc` with an empty program (its start list, no
// formula: the registry's registration stays held back), the same with the formula 1 (the
// held registration runs, as for any script), and `orvreps --help` (the program loaded,
// nothing started), against `lua5.4 -e ''`, with two floors: a program that only loads Qt
// Core, and one that only loads the shared libraries the tools load. The commands run in
// turn, ROUNDS times (default 21); each row gives the median wall time, its ratio to Lua's
// median, and the median of the ratios to Lua's run of the same round (steadier while the
// machine's load drifts). Target: the tools within 2x Lua.
//   bench_startup [ROUNDS]
#include "support/bench_env.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Command {
  const char* Label;
  std::vector<std::string> Args;
  std::vector<double> Seconds;
};

// Wall seconds of one run, its output thrown away; -1 when it cannot start or fails.
double RunOnce(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  char empty[] = "/tmp/orv-startup-XXXXXX";
  const int fd = mkstemp(empty);
  if (fd < 0) return 2;
  close(fd);
  std::vector<Command> commands = {
      {"lua5.4 -e ''", {"lua5.4", "-e", ""}, {}},
      {"orvcalc EMPTY", {ORVCALC_BIN, empty}, {}},
      {"orvcalc EMPTY 1", {ORVCALC_BIN, empty, "1"}, {}},
      {"orvreps --help", {ORVREPS_BIN, "--help"}, {}},
      {"floor: Qt Core only", {FLOOR_CORE_BIN}, {}},
      {"floor: the tools' libraries", {FLOOR_LIBS_BIN}, {}},
  };
  PrintBenchLoadAverage();
  for (Command& c : commands) RunOnce(c.Args);  // warm the page cache
  for (int r = 0; r < rounds; ++r)
    for (Command& c : commands) {
      const double s = RunOnce(c.Args);
      if (s < 0) {
        std::fprintf(stderr, "%s failed\n", c.Label);
        unlink(empty);
        return 1;
      }
      c.Seconds.push_back(s);
    }
  unlink(empty);
  const double lua = Median(commands[0].Seconds);
  for (const Command& c : commands) {
    std::vector<double> ratios;
    for (size_t r = 0; r < c.Seconds.size(); ++r)
      ratios.push_back(c.Seconds[r] / commands[0].Seconds[r]);
    std::printf("%-30s median %7.1f ms   ratio to Lua %5.2f   per round %5.2f\n", c.Label,
                Median(c.Seconds) * 1000, Median(c.Seconds) / lua, Median(ratios));
  }
  std::printf("rounds: %d (commands in turn); target: the tools within 2x Lua\n", rounds);
  PrintBenchLoadAverage();
  return 0;
}
