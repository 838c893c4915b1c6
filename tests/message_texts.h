// The texts the tests expect on the screen, taken from the message tables so
// that a changed text is changed in one place (messages_test.cc keeps the
// literal texts, to catch a changed word).
#pragma once

#include <string>

#include "console/messages.h"

namespace upgrade::testing {

// A text of the English program, which the in-process tests are built as and
// the out-of-process ones run.
inline std::string english_text(console::MessageId id) { return std::string(console::ENGLISH_MESSAGES[id]); }

// The same without its trailing blanks.
inline std::string english_text_trimmed(console::MessageId id) {
  std::string text = english_text(id);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace upgrade::testing
