// The signals that end a process beyond POSIX's own, each where the system
// defines it.
#include <signal.h>

#include <vector>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

std::span<const int> other_ending_signals() {
  static const std::vector<int> signals = [] {
    std::vector<int> all;
#ifdef SIGPOLL
    all.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
    all.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    all.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
      all.push_back(signal_number);
#endif
    return all;
  }();
  return signals;
}

}  // namespace upgrade::host::system
