// The sample customer file shipped in examples/: a small dBase II database
// laid out as dBase II wrote it on a CP/M machine.
#pragma once

#include <cstdint>
#include <vector>

namespace upgrade::examples {

// The whole file CUSTOMERS.DB2, byte for byte. The same bytes on every call.
std::vector<std::uint8_t> sample_database();

}  // namespace upgrade::examples
