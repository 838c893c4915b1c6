#include "host/posix/posix_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/lookup/host_path.h"
#include "host/posix/path_syntax.h"

namespace upgrade::host {
namespace {

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FolderState state_of(const struct stat& info) {
  return {{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}},
          {nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)},
          static_cast<std::uint64_t>(info.st_size)};
}

class PosixFolders : public Folders {
 public:
  const PathSyntax& syntax() const override { return POSIX_PATHS; }

  // The file system matches names byte for byte: what is there is spelled
  // as asked.
  std::optional<std::string> spelling(const std::string& prefix, const std::string& component) override {
    struct stat info;
    if (::lstat((prefix + component).c_str(), &info) != 0) return std::nullopt;
    return component;
  }

  std::optional<FolderState> state(const std::string& folder) override {
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
    return state_of(info);
  }

  // A folder holds about one name in 32 bytes of its size (ext4, tmpfs,
  // btrfs), and asking for a name that is not there costs about as much as
  // reading 25 names: a big folder is cheaper asked than read for a name of
  // few spellings. Only a folder that could be read is asked, so that one
  // that cannot still finds only exact names.
  std::size_t spellings_cheaper_than_listing(const std::string& folder, const FolderState& state) override {
    if (::faccessat(AT_FDCWD, folder.c_str(), R_OK, AT_EACCESS) != 0) return 0;
    return static_cast<std::size_t>(state.size / (32 * 25));
  }

  std::optional<NameList> list(const std::string& folder) override {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    NameList names;
    while (const dirent* entry = ::readdir(dir)) names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
  }
};

}  // namespace

FolderState folder_state(const struct stat& directory) { return state_of(directory); }

FileIdentity file_identity(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

Folders& host_folders() {
  static PosixFolders folders;
  return folders;
}

}  // namespace upgrade::host
