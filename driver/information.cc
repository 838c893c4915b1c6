#include "driver/information.h"

#include <string_view>

#include "console/messages.h"
#include "text/cp437.h"

namespace upgrade::driver {

std::optional<std::string> information_text(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string_view argument = arguments.front();
  std::string_view text;
  if (argument == "--help") {
    text = console::message_text(console::MSG_USAGE);
  } else if (argument == "--version") {
    text = console::message_text(console::MSG_NOTICE);
  } else {
    return std::nullopt;
  }
  // The tables hold code page 437; a terminal or a pipe wants UTF-8 lines.
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out.push_back('\n');
    } else {
      text::append_utf8(out, text::cp437_to_unicode(static_cast<unsigned char>(c)));
    }
  }
  if (out.empty() || out.back() != '\n') out.push_back('\n');
  return out;
}

std::string program_name(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "upgrade";
  const std::string_view path = argv[0];
  const std::size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace upgrade::driver
