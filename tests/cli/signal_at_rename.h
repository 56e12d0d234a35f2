#pragma once
// Runs the batch tool in a forked child that is sent SIGTERM while it publishes its files.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/batch_run.h"
#include "platform/interrupts.h"
#include "platform/syscalls.h"

namespace quorvan::testing {

inline int signalAtRename = 0;

// The exit status of the batch tool run with `args` in a forked child that raises SIGTERM just
// after its `at`-th rename (1-based) took its place; 1000 + the signal when a signal ended it.
inline int exitStatusWithSignalAtRename(int at, const std::vector<std::string>& args) {
  signalAtRename = at;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, SIG_DFL);
    platform::removeTemporariesOnSignal();
    platform::sysCalls().rename = [](const char* from, const char* to) {
      static int renames = 0;
      const int result = platform::realSysCalls().rename(from, to);
      if (++renames == signalAtRename) raise(SIGTERM);
      return result;
    };
    std::vector<const char*> argv{"quorvan-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    _exit(cli::runCommandLine(int(argv.size()), argv.data()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace quorvan::testing
