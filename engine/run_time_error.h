// The run-time error: a failed file operation ends the run, and the driver
// reports the error and the place that detected it (driver/error_report.h).
#pragma once

#include <cstdint>

namespace upgrade::engine {

// The places in the program that can detect a failed file operation. Each
// has a fixed location code shown in the run-time error report.
enum class ErrorSite : std::uint8_t {
  READ_INPUT,     // reading a block of the input
  WRITE_OUTPUT,   // writing a full block of the output
  FINISH_OUTPUT,  // writing the last, partial block of the output
  CLOSE_OUTPUT,   // closing the output, or giving it its name
  CLOSE_INPUT,    // closing the input
};

// Thrown where a file operation fails: the run ends with the report.
struct RunTimeError {
  int number;
  ErrorSite site;
};

}  // namespace upgrade::engine
