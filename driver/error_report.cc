/*
 * Turns a failed file operation's site and error number into one report line, the site looked up
 * in a fixed switch.
 */
#include "driver/error_report.h"

#include <cstdio>

namespace upgrade::driver {

std::string_view location_code(engine::ErrorSite site) {
  switch (site) {
    case engine::ErrorSite::READ_INPUT:
      return "0002:0010";
    case engine::ErrorSite::WRITE_OUTPUT:
      return "0002:0020";
    case engine::ErrorSite::FINISH_OUTPUT:
      return "0002:0030";
    case engine::ErrorSite::CLOSE_OUTPUT:
      return "0002:0040";
    case engine::ErrorSite::CLOSE_INPUT:
      return "0002:0050";
  }
  return "0000:0000";
}

std::string format_runtime_error(const engine::RunTimeError& error) {
  char number[8];
  // The remainder keeps at most three digits, so 1002 prints as 002, and even with a minus sign
  // the buffer holds it.
  std::snprintf(number, sizeof number, "%03d", error.number % 1000);
  std::string line = "Runtime error ";
  line += number;
  line += " at ";
  line += location_code(error.site);
  line += ".\r\n";
  return line;
}

}  // namespace upgrade::driver
