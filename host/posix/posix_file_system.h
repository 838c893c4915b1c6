// The file system of this host, through POSIX calls, and those of the system
// behind host/posix/system_calls.h. Its parts are one source each: the input
// (posix_input.cc), the output and its commit (posix_output.cc), the
// attributes a replaced output keeps (posix_attributes.cc), and the lookup's
// view of the folders (posix_lookup.cc).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "host/file_system.h"
#include "host/lookup/host_path.h"
#include "host/lookup/path_walk.h"

namespace upgrade::host {

class PosixFileSystem : public FileSystem {
 public:
  // The lookups go to `folders` (the host's, or a test's wrapper of them).
  explicit PosixFileSystem(Folders& folders = host_folders());
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::optional<FileHandle> open_input(const FileName& name) override;
  FileName found_name(const FileName& name) override;
  OutputName find_output(const FileName& name, FileHandle input) override;
  IoResult read_existing_output(const OutputName& output, std::uint8_t* buffer, std::size_t count) override;
  bool create_output(OutputName& output) override;
  int commit_output(OutputName& output) override;
  void abandon_output(OutputName& output) override;
  bool is_directory(const FileName& name) override;
  IoResult read(FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  std::optional<std::uint64_t> size(FileHandle file) override;
  bool can_wait(FileHandle file) override;
  IoResult read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;
  IoResult write(FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  IoResult write_at(FileHandle file, std::uint64_t offset, const std::uint8_t* buffer,
                    std::size_t count) override;
  int set_size(FileHandle file, std::uint64_t size) override;
  int close(FileHandle file) override;

 private:
  // The folder the output is made in: the same-file check, the temporary
  // file, its link or rename and its removal all act relative to it, so that
  // a folder renamed or replaced meanwhile cannot move the output elsewhere.
  // It stays open for the next file of the run, which takes it when its
  // output goes to the same path and that path still leads to this folder.
  struct OutputFolder {
    std::string path;  // as the output's name gives it
    int fd = -1;       // opened only to name files in it; -1 while none is open
    struct stat info {};
    bool current = false;       // opened, or found the same, for the file now converted
    bool info_current = false;  // `info` taken for the file now converted
    // Whether a default ACL there may set a new file's permission bits;
    // asked once a folder.
    std::optional<bool> default_acl;
    // Whether closing a file there can report writes that failed (a file
    // system that stores them only then, such as FUSE): else an output
    // without a name is not asked through a second descriptor.
    bool close_reports = true;
  };

  // The folders for this file system's lookups, through the output's folder
  // while it is open for the file now converted: a name there is asked for
  // relative to it, and its state is what it was found in.
  class FoldersSeen : public Folders {
   public:
    FoldersSeen(Folders& folders, const OutputFolder& output_folder)
        : folders_(folders), output_folder_(output_folder) {}

    const PathSyntax& syntax() const override;
    std::optional<std::string> spelling(const std::string& prefix, const std::string& component) override;
    std::optional<FolderState> state(const std::string& folder) override;
    std::optional<NameList> list(const std::string& folder) override;
    std::size_t spellings_cheaper_than_listing(const std::string& folder, const FolderState& state) override;

    // What a name asked for in the output's folder was told.
    struct Answer {
      bool asked = false;
      std::string name;
      bool there = false;
      struct stat info {};
    };
    // While `answer` is set (by find_output, around the lookup of the
    // output's name), the last name asked for in the output's folder is
    // noted there, so that the output's name is asked for once.
    void note_answers_in(Answer* answer) { answer_ = answer; }

   private:
    // Whether the output's folder is open for the file now converted.
    bool output_folder_held() const;
    // Whether the lookup's path so far, `prefix`, leads into the output's
    // folder as it is open now.
    bool in_output_folder(const std::string& prefix) const;
    // Whether `path` is the output's folder as it is open now, or a folder
    // on the path to it: a name that its path was just found to lead through.
    bool on_way_to_output_folder(const std::string& path) const;

    Folders& folders_;
    const OutputFolder& output_folder_;
    Answer* answer_ = nullptr;
  };

  // The folder of `directory`, opened unless it is open already.
  bool open_folder(const std::string& directory);
  void close_folder();

  // How making the temporary file ended.
  enum class Made { CREATED, NOT_PERMITTED, FAILED };
  // Makes a new file in the output's folder for the output `name`;
  // `existing` is what the name holds now, if anything.
  Made create_temporary(const std::string& name, const OutputName::Seen* existing);
  std::optional<FileHandle> open_in_place(const std::string& name, bool regular);
  // Gives the unnamed output its name: 0 or the error number.
  int link_unnamed();
  // Removes the output made and not committed.
  void abandon_made();

  // The output from create_output until it is committed or abandoned, as
  // close() and can_wait() must know it.
  struct MadeOutput {
    FileHandle file = -1;
    bool open = false;
    bool in_place = false;
    // A regular file (a temporary one, or one written in place): its writes
    // wait for no other process.
    bool regular = false;
    // Made without a name: linked in at commit_output, and gone by itself
    // if the process ends before. Its descriptor stays open until then,
    // after close() has reported what closing it reports.
    bool unnamed = false;
    std::string temporary;  // its name in the folder until commit_output
    std::string name;       // the output's name there
  };
  MadeOutput output_;
  // The named output's identity, taken as it is closed, for its commit.
  std::optional<FileIdentity> closed_output_;
  OutputFolder folder_;
  // The input last opened: its name, the path that name found, and what it
  // is, so that the lookups and checks that follow need not ask again.
  FileName input_name_;
  std::string input_path_;
  FileHandle input_ = -1;
  struct stat input_info_ {};
  // The input when its reads can wait for bytes (not a regular file).
  FileHandle stream_input_ = -1;
  // The input when it is a regular file, and its size when it was opened.
  FileHandle regular_input_ = -1;
  std::uint64_t regular_input_size_ = 0;
  FoldersSeen folders_;
  FolderListings listings_;
};

}  // namespace upgrade::host
