// How a run ends: the exit statuses, and the exception that ends it early.
#pragma once

namespace upgrade::driver {

enum ExitStatus : int {
  EXIT_COMPLETED = 0,
  EXIT_REFUSED = 1,
  EXIT_USAGE = 2,  // a wrong command line: nothing converted
  EXIT_BREAK = 255,
};

// Thrown to end a file's run early with an exit status (a refusal).
struct ProgramExit {
  int status;
};

}  // namespace upgrade::driver
