// The file system of this host, through POSIX calls.
#pragma once

#include <sys/stat.h>

#include <string>

#include "host/file_system.h"
#include "host/path_walk.h"

namespace upgrade::host {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::optional<FileHandle> open_input(const FileName& name) override;
  FileName found_name(const FileName& name) override;
  std::optional<FileHandle> create_output(const FileName& name) override;
  int commit_output(FileHandle output) override;
  void abandon_output(FileHandle output) override;
  bool names_open_file(const FileName& name, FileHandle input) override;
  IoResult read(FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  std::optional<std::uint64_t> size(FileHandle file) override;
  IoResult read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;
  IoResult write(FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  int close(FileHandle file) override;

  // Directories read for the case-insensitive lookup of names: each once a
  // run, whatever number of names the run looks up in it.
  int directories_listed() const { return listings_.directories_read(); }

 private:
  // Makes a new file beside `path` for the output; `existing` is what the
  // name holds now, if anything.
  std::optional<FileHandle> create_temporary(const std::string& path, const struct stat* existing);
  std::optional<FileHandle> open_in_place(const std::string& path);

  // The output from create_output until it is committed or abandoned.
  struct Output {
    FileHandle file = -1;
    bool open = false;
    int directory = -1;     // the directory it is made in; -1 when written in place
    std::string temporary;  // its name there until commit_output
    std::string name;       // the output's name there
  };
  Output output_;
  // The input when its reads can wait for bytes (not a regular file).
  FileHandle stream_input_ = -1;
  // The input when it is a regular file, and its size when it was opened.
  FileHandle regular_input_ = -1;
  std::uint64_t regular_input_size_ = 0;
  FolderListings listings_;
};

}  // namespace upgrade::host
