// The file system of this host, through POSIX calls.
#pragma once

#include <sys/stat.h>

#include <string>

#include "host/file_system.h"
#include "host/lookup/path_walk.h"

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
  bool is_directory(const FileName& name) override;
  std::optional<FileIdentity> identity(const FileName& name) override;
  IoResult read(FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  std::optional<std::uint64_t> size(FileHandle file) override;
  bool can_wait(FileHandle file) override;
  IoResult read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;
  IoResult write(FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  int close(FileHandle file) override;

  // Directories read for the case-insensitive lookup of names: each once a
  // run, whatever number of names the run looks up in it.
  int directories_listed() const { return listings_.directories_read(); }

 private:
  // The folder the output is made in: the same-file check, the temporary
  // file, its link or rename and its removal all act relative to it, so that
  // a folder renamed or replaced meanwhile cannot move the output elsewhere.
  // It stays open for the next file of the run, which takes it when its
  // output goes to the same path and that path still leads to this folder.
  struct OutputFolder {
    std::string path;  // as the output's name gives it
    int fd = -1;       // O_PATH; -1 while none is open
    struct stat info {};
    bool current = false;  // opened, or found the same, for the file now converted
    // Whether closing a file there can report writes that failed (a file
    // system that stores them only then, such as FUSE): else an output
    // without a name is not asked through a second descriptor.
    bool close_reports = true;
  };

  // The host's folders for this file system's lookups, through the output's
  // folder while it is open for the file now converted: a name there is
  // asked for relative to it, its state is what it was found in, and what
  // the lookup of the output's name found is kept for the same-file check.
  class FoldersSeen : public Folders {
   public:
    explicit FoldersSeen(const OutputFolder& output_folder) : output_folder_(output_folder) {}

    const PathSyntax& syntax() const override;
    std::optional<std::string> spelling(const std::string& prefix, const std::string& component) override;
    std::optional<FolderState> state(const std::string& folder) override;
    std::optional<NameList> list(const std::string& folder) override;
    std::size_t spellings_cheaper_than_listing(const std::string& folder, const FolderState& state) override;

    // What the last name asked for in the output's folder was, if it was
    // `name` and since the last forget(): nullptr when it was not there.
    struct Answer {
      bool there = false;
      struct stat info {};
    };
    const Answer* answer_for(const std::string& name) const {
      return asked_ && asked_name_ == name ? &answer_ : nullptr;
    }
    void forget() { asked_ = false; }

   private:
    // Whether the output's folder is open for the file now converted.
    bool output_folder_held() const;
    // Whether the lookup's path so far, `prefix`, leads into the output's
    // folder as it is open now.
    bool in_output_folder(const std::string& prefix) const;
    // Whether `path` is the output's folder as it is open now, or a folder
    // on the path to it: a name that its path was just found to lead through.
    bool on_way_to_output_folder(const std::string& path) const;

    const OutputFolder& output_folder_;
    bool asked_ = false;
    std::string asked_name_;
    Answer answer_;
  };
  // What the output's name held when the same-file check looked at it (not
  // following a link), kept for create_output of the same name.
  struct NamedOutput {
    std::string path;  // empty while nothing is kept
    bool exists = false;
    struct stat info {};
    std::optional<FileIdentity> identity;  // of what it names, a link followed
  };
  // How making the temporary file ended.
  enum class Made { CREATED, NOT_PERMITTED, FAILED };

  // The folder of `directory`, opened unless it is open already.
  bool open_folder(const std::string& directory);
  void close_folder();
  // Makes a new file in the output's folder for the output `name`;
  // `existing` is what the name holds now, if anything.
  Made create_temporary(const std::string& name, const struct stat* existing);
  // Gives the temporary file `fd` the owner, group, permission bits and
  // attributes of the file it replaces; false when its ACL cannot be kept.
  bool take_over_attributes(int fd, const std::string& name, const struct stat& existing);
  std::optional<FileHandle> open_in_place(const std::string& name, bool regular);

  // The output from create_output until it is committed or abandoned.
  struct Output {
    FileHandle file = -1;
    bool open = false;
    bool in_place = false;
    // A regular file (a temporary one, or one written in place): its writes
    // wait for no other process.
    bool regular = false;
    // Made without a name (O_TMPFILE): linked in at commit_output, and gone
    // by itself if the process ends before. Its descriptor stays open until
    // then, after close() has reported what closing it reports.
    bool unnamed = false;
    std::string temporary;  // its name in the folder until commit_output
    std::string name;       // the output's name there
    std::string path;       // the output's whole path, as create_output found it
  };
  // Gives the unnamed output its name: 0 or the error number.
  int link_unnamed();
  Output output_;
  OutputFolder folder_;
  NamedOutput named_;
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
  FoldersSeen folders_{folder_};
  FolderListings listings_;
};

}  // namespace upgrade::host
