#include "host/path_walk.h"

#include <algorithm>

#include "host/name_match.h"

namespace upgrade::host {
namespace {

std::size_t slot(NameKind kind) { return kind == NameKind::HOST ? 0 : 1; }

NameKind kind_of_slot(std::size_t slot) { return slot == 0 ? NameKind::HOST : NameKind::TYPED; }

// Looks for `written` (whose upper-cased form is `upper`) in `folder`, whose
// path so far is `prefix`.
std::optional<std::string> find_component(FolderListings& listings, const std::string& folder,
                                          const std::string& prefix, NameKind kind, std::string_view written,
                                          std::string_view upper) {
  Folders& folders = listings.folders();
  if (auto found = folders.spelling(prefix, host_form(kind, written))) return found;
  ComponentMatch match(kind, written, upper);
  const auto candidates = listings.names_folding_to(folder, kind, match.folded());
  if (!candidates) {
    // A folder that may be searched but not read: only exact names.
    return folders.spelling(prefix, host_form(kind, upper));
  }
  for (const std::string& name : *candidates) match.consider(name);
  return match.best();
}

}  // namespace

std::optional<std::vector<std::string>> FolderListings::names_folding_to(const std::string& folder,
                                                                         NameKind kind,
                                                                         const std::u32string& folded) {
  const auto identity = folders_.identity(folder);
  if (!identity) return std::nullopt;
  const auto [place, is_new] = listings_.try_emplace(*identity);
  Listing& listing = place->second;
  if (is_new) {
    ++directories_read_;
    if (auto names = folders_.list(folder)) {
      listing.readable = true;
      for (std::string& name : *names) listing.names.insert(std::move(name));
    }
  }
  if (!listing.readable) return std::nullopt;
  auto& index = listing.by_folded[slot(kind)];
  if (!index) {
    index.emplace();
    for (const std::string& name : listing.names)
      (*index)[fold(characters_on_disk(kind, name))].push_back(name);
  }
  const auto found = index->find(folded);
  if (found == index->end()) return std::vector<std::string>{};
  return found->second;
}

void FolderListings::add(const FolderIdentity& folder, const std::string& name) {
  const auto place = listings_.find(folder);
  if (place == listings_.end() || !place->second.readable) return;
  Listing& listing = place->second;
  if (!listing.names.insert(name).second) return;  // it replaced a file of that name
  for (std::size_t s = 0; s < listing.by_folded.size(); ++s) {
    if (listing.by_folded[s])
      (*listing.by_folded[s])[fold(characters_on_disk(kind_of_slot(s), name))].push_back(name);
  }
}

std::optional<std::string> to_host_path(const FileName& name, FolderListings& listings) {
  if (name.bytes.empty()) return std::nullopt;
  const PathSyntax& syntax = listings.folders().syntax();
  const auto with_host_separators = [&](std::string path) {
    std::replace(path.begin(), path.end(), '/', syntax.separator);
    return path;
  };
  if (name.kind == NameKind::FOUND) return with_host_separators(name.bytes);
  std::string upper = name.bytes;
  upper_case(upper);
  const std::string_view written(name.bytes);
  const std::size_t root_size = syntax.root_length(written);
  std::string path = with_host_separators(host_form(name.kind, written.substr(0, root_size)));
  if (root_size == written.size()) return path;

  std::size_t start = root_size;
  bool first = true;
  while (start <= upper.size()) {
    std::size_t end = upper.find_first_of("/\\", start);
    if (end == std::string::npos) end = upper.size();
    const std::string_view component = written.substr(start, end - start);
    const std::string folder = syntax.folder_to_search(path, first);
    if (!first) path += syntax.separator;
    if (component.empty() || component == "." || component == "..") {
      path += component;
    } else {
      const auto match = find_component(listings, folder, path, name.kind, component,
                                        std::string_view(upper).substr(start, end - start));
      path += match ? *match : host_form(name.kind, component);
    }
    first = false;
    start = end + 1;
  }
  return path;
}

}  // namespace upgrade::host
