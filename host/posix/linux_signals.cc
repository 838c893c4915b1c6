// The signals that end a process on Linux beyond POSIX's own.
#include <signal.h>

#include <vector>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

std::span<const int> other_ending_signals() {
  static const std::vector<int> signals = [] {
    std::vector<int> all = {SIGPOLL, SIGPWR, SIGSTKFLT};
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
      all.push_back(signal_number);
    return all;
  }();
  return signals;
}

}  // namespace upgrade::host::system
