#include "host/posix/posix_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include "host/host_path.h"
#include "host/posix/path_syntax.h"

namespace upgrade::host {
namespace {

FolderIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}};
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

  std::optional<FolderIdentity> identity(const std::string& folder) override {
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
    return identity_of(info);
  }

  std::optional<std::vector<std::string>> list(const std::string& folder) override {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
  }
};

}  // namespace

std::optional<FolderIdentity> folder_identity(int directory) {
  struct stat info;
  if (::fstat(directory, &info) != 0) return std::nullopt;
  return identity_of(info);
}

FolderIdentity folder_identity(const struct stat& directory) { return identity_of(directory); }

Folders& host_folders() {
  static PosixFolders folders;
  return folders;
}

std::optional<std::string> to_host_path(const FileName& name) {
  FolderListings listings(host_folders());
  return to_host_path(name, listings);
}

}  // namespace upgrade::host
