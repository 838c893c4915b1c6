#include "host/lookup/host_path.h"

namespace upgrade::host {

std::optional<std::string> to_host_path(const FileName& name) {
  FolderListings listings(host_folders());
  return to_host_path(name, listings);
}

}  // namespace upgrade::host
