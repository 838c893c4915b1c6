// The run-time error report: the line on standard output that names a failed
// file operation's error number and the place that detected it.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_time_error.h"

namespace upgrade::driver {

// The location code of a site, "SSSS:OOOO".
std::string_view location_code(engine::ErrorSite site);

// "Runtime error NNN at SSSS:OOOO." and CR LF.
std::string format_runtime_error(const engine::RunTimeError& error);

}  // namespace upgrade::driver
