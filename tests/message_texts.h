// The texts the tests expect on the screen, taken from the message catalogues
// so that a changed text is changed in one place (messages_test.cc keeps the
// literal texts, to catch a changed word).
#pragma once

#include <string>

#include "console/messages.h"

namespace upgrade::testing {

// A message as the tests name it: &console::Messages::MSG_TITLE, say.
using Message = console::MessageText console::Messages::*;

// A text of the English program, which the in-process tests run it as and
// the out-of-process ones run.
inline std::string english_text(Message message) { return std::string(console::ENGLISH_MESSAGES.*message); }

// The same without its trailing blanks.
inline std::string english_text_trimmed(Message message) {
  std::string text = english_text(message);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace upgrade::testing
