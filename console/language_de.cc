// Built into upgrade_de only: the language of the program.
#include "console/messages.h"

namespace upgrade::console {
const Messages& program_messages() { return GERMAN_MESSAGES; }
}  // namespace upgrade::console
