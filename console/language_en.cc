// Built into upgrade_en only.
#include "console/messages.h"

namespace upgrade::console {
std::string_view message_text(MessageId id) { return ENGLISH_MESSAGES[id]; }
}  // namespace upgrade::console
