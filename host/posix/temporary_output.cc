#include "host/temporary_output.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace upgrade::host {
namespace {

// What the fatal-signal handlers reach: the directory and the name of the
// temporary output file while one exists.
struct HeldTemporaryOutput {
  volatile std::sig_atomic_t held = 0;
  int directory = -1;
  char name[NAME_MAX + 1] = {};
};
HeldTemporaryOutput temporary;

}  // namespace

void hold_temporary_output(int directory, const char* name) {
  temporary.held = 0;
  temporary.directory = directory;
  std::strncpy(temporary.name, name, NAME_MAX);
  temporary.name[NAME_MAX] = '\0';
  temporary.held = 1;
}

void release_temporary_output() { temporary.held = 0; }

void remove_temporary_output() {
  if (temporary.held == 0) return;
  ::unlinkat(temporary.directory, temporary.name, 0);
  temporary.held = 0;
}

}  // namespace upgrade::host
