#include "driver/conversion_files.h"

#include "engine/run_time_error.h"

namespace upgrade::driver {

bool ConversionFiles::open_input(const host::FileName& name) {
  const auto file = file_system_.open_input(name);
  if (!file) return false;
  input_ = *file;
  return true;
}

void ConversionFiles::find_output(const host::FileName& name) {
  output_name_ = {host::NameKind::FOUND, file_system_.found_name(name).bytes};
  output_is_input_ = file_system_.names_open_file(output_name_, input_);
  output_identity_ = output_is_input_ ? std::nullopt : file_system_.identity(output_name_);
}

bool ConversionFiles::create_output() {
  const auto file = file_system_.create_output(output_name_);
  if (!file) return false;
  output_ = *file;
  return true;
}

void ConversionFiles::commit() {
  if (const int error = file_system_.close(output_); error != 0) {
    throw engine::RunTimeError{error, engine::ErrorSite::CLOSE_OUTPUT};
  }
  const host::FileHandle input = input_;
  input_ = -1;  // closed, or in no state to be closed again
  if (const int error = file_system_.close(input); error != 0) {
    throw engine::RunTimeError{error, engine::ErrorSite::CLOSE_INPUT};
  }
  if (const int error = file_system_.commit_output(output_); error != 0) {
    throw engine::RunTimeError{error, engine::ErrorSite::CLOSE_OUTPUT};
  }
  output_ = -1;
  output_identity_ = file_system_.identity(output_name_);
}

void ConversionFiles::abandon_output() {
  if (output_ < 0) return;
  file_system_.abandon_output(output_);
  output_ = -1;
}

void ConversionFiles::release_input() {
  if (input_ < 0) return;
  file_system_.close(input_);
  input_ = -1;
}

}  // namespace upgrade::driver
