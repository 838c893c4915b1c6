// The file system of this host, through the Windows API: files opened in
// binary by their UTF-16 names, never a device.
#pragma once

#include <string>
#include <vector>

#include "host/file_system.h"
#include "host/lookup/path_walk.h"

namespace upgrade::host::windows {

class WindowsFileSystem : public FileSystem {
 public:
  WindowsFileSystem();
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  std::optional<FileHandle> open_input(const FileName& name) override;
  // Directories separated by '/' after the drive or share, so that the
  // output's name can be put beside it.
  FileName found_name(const FileName& name) override;
  std::optional<FileHandle> create_output(const FileName& name) override;
  int commit_output(FileHandle output) override;
  void abandon_output(FileHandle output) override;
  bool names_open_file(const FileName& name, FileHandle input) override;
  bool is_directory(const FileName& name) override;
  // The volume serial number and the file index.
  std::optional<FileIdentity> identity(const FileName& name) override;
  IoResult read(FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  std::optional<std::uint64_t> size(FileHandle file) override;
  IoResult read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;
  IoResult write(FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  int close(FileHandle file) override;

  // Folders read for the case-insensitive lookup of names: each once a
  // run, whatever number of names the run looks up in it.
  int directories_listed() const { return listings_.directories_read(); }

 private:
  // The UTF-16 path of a name; nothing for a name that reaches a device
  // (CON, NUL, COM1, \\.\...).
  std::optional<std::wstring> file_path(const FileName& name);
  // FileHandle 0 is the standard input; the others index this table from 1.
  // The handles are void* here, so that users of the class need no
  // <windows.h>.
  void* handle_of(FileHandle file) const;
  FileHandle add(void* handle);
  // Reads from a pipe or the console, whose reads wait: a break ends the
  // wait with EINTR.
  IoResult read_stream(void* handle, std::uint8_t* buffer, std::size_t count);
  std::vector<void*> handles_;

  // The output from create_output until it is committed or abandoned.
  struct Output {
    FileHandle file = -1;
    bool open = false;
    std::wstring temporary;  // empty when written in place
    std::wstring target;
  };
  Output output_;
  // The output's folder, held from the same-file check to the commit or
  // abandon of the output, shared for reading and writing but not for
  // deleting: while it is held, nobody can rename or remove the folder, so
  // the output cannot land in another one put in its place.
  void hold_folder_of(const std::wstring& path);
  void release_folder();
  void* held_folder_ = nullptr;
  FolderListings listings_;
};

}  // namespace upgrade::host::windows
