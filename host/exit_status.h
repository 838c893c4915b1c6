// How a run ends: the exit statuses, and the exception that ends it early.
#pragma once

namespace upgrade::host {

enum ExitStatus : int {
  EXIT_COMPLETED = 0,
  EXIT_REFUSED = 1,
  EXIT_USAGE = 2,  // a wrong command line: nothing converted
  EXIT_BREAK = 255,
};

// Thrown to end the run early with an exit status (refusals, the break key).
struct ProgramExit {
  int status;
};

}  // namespace upgrade::host
