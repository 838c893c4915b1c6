// The file system of this host, through the Windows API: files opened in
// binary by their UTF-16 names, never a device. Its parts are one source
// each: the input and the handle table (windows_input.cc), the output and its
// commit (windows_output.cc); the temporary file and ReplaceFileW, which
// keeps the replaced file's security settings, are host/windows/
// temporary_output.h.
#pragma once

#include <string>
#include <vector>

#include "host/file_system.h"
#include "host/lookup/host_path.h"
#include "host/lookup/path_walk.h"

namespace upgrade::host::windows {

class WindowsFileSystem : public FileSystem {
 public:
  // The lookups go to `folders` (the host's, or a test's wrapper of them).
  explicit WindowsFileSystem(Folders& folders = host_folders());
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  std::optional<FileHandle> open_input(const FileName& name) override;
  // Directories separated by '/' after the drive or share, so that the
  // output's name can be put beside it.
  FileName found_name(const FileName& name) override;
  // The identity is the volume serial number and the file index.
  OutputName find_output(const FileName& name, FileHandle input) override;
  IoResult read_existing_output(const OutputName& output, std::uint8_t* buffer, std::size_t count) override;
  bool create_output(OutputName& output) override;
  int commit_output(OutputName& output) override;
  void abandon_output(OutputName& output) override;
  bool is_directory(const FileName& name) override;
  char separator() const override { return '\\'; }
  IoResult read(FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  std::optional<std::uint64_t> size(FileHandle file) override;
  IoResult read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;
  IoResult write(FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  IoResult write_at(FileHandle file, std::uint64_t offset, const std::uint8_t* buffer,
                    std::size_t count) override;
  int set_size(FileHandle file, std::uint64_t size) override;
  int close(FileHandle file) override;

 private:
  // The UTF-16 path of a name; nothing for a name that reaches a device
  // (CON, NUL, COM1, \\.\...).
  std::optional<std::wstring> file_path(const FileName& name);
  // ReadFile and WriteFile take at most a DWORD's worth at a time.
  static constexpr std::size_t MAX_CALL = 1u << 30;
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
  struct MadeOutput {
    FileHandle file = -1;
    bool open = false;
    std::wstring temporary;  // empty when written in place
    std::wstring target;
  };
  MadeOutput output_;
  // Removes the output made and not committed.
  void abandon_made();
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
