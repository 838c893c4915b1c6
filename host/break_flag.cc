#include "host/break_flag.h"

#include <csignal>

namespace upgrade::host {
namespace {

// The program's only mutable global: written by the SIGINT handler.
volatile std::sig_atomic_t break_flag = 0;

}  // namespace

void raise_break() { break_flag = 1; }
bool break_pending() { return break_flag != 0; }
void clear_break() { break_flag = 0; }

}  // namespace upgrade::host
