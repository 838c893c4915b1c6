#include "driver/conversion_files.h"

#include <array>

#include "engine/block_streams.h"
#include "engine/dbase2_header.h"
#include "engine/run_time_error.h"

namespace upgrade::driver {

bool ConversionFiles::open_input(const host::FileName& name) {
  const auto file = file_system_.open_input(name);
  if (!file) return false;
  input_ = *file;
  return true;
}

void ConversionFiles::find_output(const host::FileName& name) {
  output_ = file_system_.find_output(name, input_);
}

bool ConversionFiles::output_holds_dbase2() {
  if (output_.holds != host::NameHolds::REGULAR_FILE) return false;
  std::array<std::uint8_t, engine::BLOCK_SIZE> block;
  const host::IoResult read = file_system_.read_existing_output(output_, block.data(), block.size());
  if (read.error != 0) return false;
  return engine::parse_dbase2_header(std::span(block.data(), read.count)).check == engine::InputCheck::DBASE2;
}

bool ConversionFiles::create_output() { return file_system_.create_output(output_); }

bool ConversionFiles::commit() {
  if (const int error = file_system_.close(output_.file); error != 0) {
    throw engine::RunTimeError{error, engine::ErrorSite::CLOSE_OUTPUT};
  }
  const host::FileHandle input = input_;
  input_ = -1;  // closed, or in no state to be closed again
  if (const int error = file_system_.close(input); error != 0) {
    throw engine::RunTimeError{error, engine::ErrorSite::CLOSE_INPUT};
  }
  if (file_system_.commit_output(output_) != 0) return false;
  output_.file = -1;
  return true;
}

void ConversionFiles::abandon_output() {
  if (output_.file < 0) return;
  file_system_.abandon_output(output_);
  output_.file = -1;
}

void ConversionFiles::release_input() {
  if (input_ < 0) return;
  file_system_.close(input_);
  input_ = -1;
}

}  // namespace upgrade::driver
