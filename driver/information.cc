#include "driver/information.h"

#include "console/messages.h"
#include "driver/file_names.h"
#include "text/cp437.h"

namespace upgrade::driver {

std::string utf8_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out.push_back('\n');
    } else {
      text::append_utf8(out, text::cp437_to_unicode(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

std::string information_text(CommandLine::Request request, const console::Messages& messages) {
  std::string out =
      utf8_text(request == CommandLine::Request::HELP ? messages.MSG_USAGE : messages.MSG_NOTICE);
  if (out.empty() || out.back() != '\n') out.push_back('\n');
  return out;
}

std::string program_name(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "upgrade";
  return std::string(last_component(argv[0]));
}

}  // namespace upgrade::driver
