// The lookup's view of the folders: through the output's folder while it is
// open for the file now converted, the folders on the way to it taken as its
// path was just followed.
#include <fcntl.h>
#include <sys/stat.h>

#include "host/posix/posix_file_system.h"
#include "host/posix/posix_folders.h"

namespace upgrade::host {

const PathSyntax& PosixFileSystem::FoldersSeen::syntax() const { return folders_.syntax(); }

bool PosixFileSystem::FoldersSeen::output_folder_held() const {
  return output_folder_.fd >= 0 && output_folder_.current;
}

bool PosixFileSystem::FoldersSeen::in_output_folder(const std::string& prefix) const {
  if (!output_folder_held()) return false;
  const std::string& folder = output_folder_.path;
  if (prefix.empty()) return folder == ".";
  if (prefix == "/") return folder == "/";
  return prefix.size() == folder.size() + 1 && prefix.back() == '/' && prefix.starts_with(folder);
}

bool PosixFileSystem::FoldersSeen::on_way_to_output_folder(const std::string& path) const {
  if (!output_folder_held() || path.empty()) return false;
  const std::string& folder = output_folder_.path;
  return folder.starts_with(path) && (folder.size() == path.size() || folder[path.size()] == '/');
}

std::optional<std::string> PosixFileSystem::FoldersSeen::spelling(const std::string& prefix,
                                                                  const std::string& component) {
  if (!in_output_folder(prefix)) {
    // The kept folder's path was followed to it for this file (a stat).
    if (on_way_to_output_folder(prefix + component)) return component;
    return folders_.spelling(prefix, component);
  }
  Answer scratch;
  Answer& answer = answer_ != nullptr ? *answer_ : scratch;
  answer.asked = true;
  answer.name = component;
  answer.there = ::fstatat(output_folder_.fd, component.c_str(), &answer.info, AT_SYMLINK_NOFOLLOW) == 0;
  if (!answer.there) return std::nullopt;
  return component;
}

std::optional<FolderState> PosixFileSystem::FoldersSeen::state(const std::string& folder) {
  if (output_folder_held() && folder == output_folder_.path) {
    return folder_state(output_folder_.info);
  }
  return folders_.state(folder);
}

std::optional<NameList> PosixFileSystem::FoldersSeen::list(const std::string& folder) {
  return folders_.list(folder);
}

std::size_t PosixFileSystem::FoldersSeen::spellings_cheaper_than_listing(const std::string& folder,
                                                                         const FolderState& state) {
  return folders_.spellings_cheaper_than_listing(folder, state);
}

}  // namespace upgrade::host
