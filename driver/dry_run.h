// The file system a dry run converts through: the input read as in a run,
// every write taken and dropped, so that the report and its notices are a
// run's and nothing is written.
#pragma once

#include "host/file_system.h"

namespace upgrade::driver {

class DryRunFileSystem final : public host::FileSystem {
 public:
  explicit DryRunFileSystem(host::FileSystem& file_system) : file_system_(file_system) {}

  std::optional<host::FileHandle> open_input(const host::FileName& name) override {
    return file_system_.open_input(name);
  }
  host::FileName found_name(const host::FileName& name) override { return file_system_.found_name(name); }
  host::OutputName find_output(const host::FileName& name, host::FileHandle input) override {
    return file_system_.find_output(name, input);
  }
  bool create_output(host::OutputName& /*output*/) override { return true; }
  bool is_directory(const host::FileName& name) override { return file_system_.is_directory(name); }
  char separator() const override { return file_system_.separator(); }
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    return file_system_.read(file, buffer, count);
  }
  std::optional<std::uint64_t> size(host::FileHandle file) override { return file_system_.size(file); }
  bool can_wait(host::FileHandle file) override { return file_system_.can_wait(file); }
  host::IoResult read_at(host::FileHandle file, std::uint64_t offset, std::uint8_t* buffer,
                         std::size_t count) override {
    return file_system_.read_at(file, offset, buffer, count);
  }
  // Every byte is taken, none stored.
  host::IoResult write(host::FileHandle /*file*/, const std::uint8_t* /*buffer*/,
                       std::size_t count) override {
    return {count, 0};
  }
  host::IoResult write_at(host::FileHandle /*file*/, std::uint64_t /*offset*/, const std::uint8_t* /*buffer*/,
                          std::size_t count) override {
    return {count, 0};
  }
  int set_size(host::FileHandle /*file*/, std::uint64_t /*size*/) override { return 0; }
  int close(host::FileHandle file) override { return file_system_.close(file); }

 private:
  host::FileSystem& file_system_;
};

}  // namespace upgrade::driver
