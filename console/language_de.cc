// Built into upgrade_de only.
#include "console/messages.h"

namespace upgrade::console {
std::string_view message_text(MessageId id) { return GERMAN_MESSAGES[id]; }
}  // namespace upgrade::console
