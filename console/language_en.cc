// Built into upgrade_en only: the language of the program.
#include "console/messages.h"

namespace upgrade::console {
const Messages& program_messages() { return ENGLISH_MESSAGES; }
}  // namespace upgrade::console
