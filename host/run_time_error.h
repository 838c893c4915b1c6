// The run-time error: a failed file operation ends the run with a report
// that names the error and the place that detected it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace upgrade::host {

// The places in the program that can detect a failed file operation. Each
// has a fixed location code shown in the run-time error report.
enum class ErrorSite : std::uint8_t {
  READ_INPUT,     // reading a block of the input
  WRITE_OUTPUT,   // writing a full block of the output
  FINISH_OUTPUT,  // writing the last, partial block of the output
  CLOSE_OUTPUT,   // closing the output, or giving it its name
  CLOSE_INPUT,    // closing the input
};

// The location code of a site, "SSSS:OOOO".
std::string_view location_code(ErrorSite site);

// Thrown where a file operation fails: the run ends with the report.
struct RunTimeError {
  int number;
  ErrorSite site;
};

// "Runtime error NNN at SSSS:OOOO." and CR LF.
std::string format_runtime_error(const RunTimeError& error);

}  // namespace upgrade::host
