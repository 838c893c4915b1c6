#include "host/lookup/path_walk.h"

#include <algorithm>

#include "host/lookup/name_match.h"
#include "text/upper_case.h"

namespace upgrade::host {
namespace {

std::size_t slot(NameKind kind) { return kind == NameKind::TYPED ? 1 : 0; }

NameKind kind_of_slot(std::size_t slot) { return slot == 0 ? NameKind::HOST : NameKind::TYPED; }

// Looks for the part `written` of a component (its upper-cased form
// `upper`) in `folder`, whose path so far is `prefix`, after the step as
// written when `tried_as_written`.
std::optional<std::string> find_part(FolderListings& listings, const std::string& folder,
                                     const std::string& prefix, NameKind kind, std::string_view written,
                                     std::string_view upper, bool tried_as_written) {
  Folders& folders = listings.folders();
  if (!tried_as_written) {
    if (auto found = folders.spelling(prefix, host_form(kind, written))) return found;
  }
  ComponentMatch match(kind, written, upper);
  if (!listings.offer(folder, prefix, match, true)) {
    // A folder that may be searched but not read: only exact names.
    return folders.spelling(prefix, host_form(kind, upper));
  }
  return match.best();
}

// The spellings on disk that fold to `folded`, when it is printable ASCII
// and they are at most `limit`: each character from 0x40 to 0x5E as itself
// or 0x20 above. Nothing else folds to such a name: other bytes fold to
// themselves, and non-ASCII ones to no ASCII character.
std::optional<std::vector<std::string>> spellings_of(const std::u32string& folded, std::size_t limit) {
  std::vector<std::size_t> twofold;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] < 0x20 || folded[i] > 0x7E) return std::nullopt;
    if (folded[i] >= 0x40 && folded[i] <= 0x5E) twofold.push_back(i);
  }
  if (twofold.size() >= 32 || (std::size_t{1} << twofold.size()) > limit) return std::nullopt;
  const std::string upper(folded.begin(), folded.end());
  std::vector<std::string> spellings;
  for (std::size_t bits = 0; bits < (std::size_t{1} << twofold.size()); ++bits) {
    std::string spelling = upper;
    for (std::size_t j = 0; j < twofold.size(); ++j) {
      if ((bits >> j) & 1) spelling[twofold[j]] = static_cast<char>(spelling[twofold[j]] + 0x20);
    }
    spellings.push_back(std::move(spelling));
  }
  return spellings;
}

}  // namespace

void FolderListings::read(Listing& listing, const std::string& folder, const FolderStamp& stamp) {
  ++directories_read_;
  listing = {};
  listing.read = true;
  listing.stamp = stamp;
  if (auto names = folders_.list(folder)) {
    listing.readable = true;
    listing.names = std::move(*names);
  }
}

void FolderListings::insert(Index& index, std::uint32_t hash, std::uint32_t position) {
  if ((index.used + 1) * 2 > index.slots.size()) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> old(
        std::max<std::size_t>(64, index.slots.size() * 2));
    old.swap(index.slots);
    index.used = 0;
    for (const auto& entry : old) {
      if (entry.second != 0) insert(index, entry.first, entry.second - 1);
    }
  }
  const std::size_t mask = index.slots.size() - 1;
  std::size_t at = hash & mask;
  while (index.slots[at].second != 0) at = (at + 1) & mask;
  index.slots[at] = {hash, position + 1};
  ++index.used;
}

void FolderListings::offer_from(Listing& listing, ComponentMatch& match) {
  const std::size_t s = slot(match.kind());
  auto& index = listing.by_folded[s];
  if (!index && listing.scans[s]++ == 0) {
    // The first lookup of this kind: through the names, no index made.
    for (std::size_t i = 0; i < listing.names.size(); ++i) {
      if (folds_to(match.kind(), listing.names[i], match.folded())) match.consider(listing.names[i]);
    }
    return;
  }
  if (!index) {
    index.emplace();
    for (std::size_t i = 0; i < listing.names.size(); ++i)
      insert(*index, folded_hash(match.kind(), listing.names[i]), static_cast<std::uint32_t>(i));
  }
  // Names of the same hash that fold otherwise are left out by the match.
  const std::uint32_t hash = folded_hash(match.folded());
  const std::size_t mask = index->slots.size() - 1;
  for (std::size_t at = hash & mask; index->slots[at].second != 0; at = (at + 1) & mask) {
    if (index->slots[at].first == hash) match.consider(listing.names[index->slots[at].second - 1]);
  }
}

bool FolderListings::offer(const std::string& folder, const std::string& prefix, ComponentMatch& match,
                           bool read_again_if_changed) {
  const auto state = folders_.state(folder);
  if (!state) return false;
  const auto [place, is_new] = listings_.try_emplace(state->identity);
  Listing& listing = place->second;
  const bool fresh = !listing.read;
  if (fresh) {
    if (is_new) listing.spellings_left = folders_.spellings_cheaper_than_listing(folder, *state);
    const std::size_t limit = listing.spellings_left;
    if (const auto spellings = limit > 0 ? spellings_of(match.folded(), limit) : std::nullopt) {
      listing.spellings_left -= spellings->size();
      for (const std::string& spelling : *spellings) {
        if (const auto found = folders_.spelling(prefix, spelling)) match.consider(*found);
      }
      return true;
    }
    read(listing, folder, state->stamp);
  }
  if (!listing.readable) return false;
  offer_from(listing, match);
  if (read_again_if_changed && !match.best() && !fresh && listing.stamp != state->stamp) {
    // Changed since it was read: a name made meanwhile is looked for too.
    read(listing, folder, state->stamp);
    if (!listing.readable) return false;
    offer_from(listing, match);
  }
  return true;
}

void FolderListings::add(const FolderIdentity& folder, const std::string& name) {
  const auto place = listings_.find(folder);
  if (place == listings_.end() || !place->second.readable) return;
  Listing& listing = place->second;
  // A name that replaced a file of that name is listed already.
  const std::uint32_t hash = folded_hash(NameKind::HOST, name);
  if (const auto& index = listing.by_folded[0]) {
    const std::size_t mask = index->slots.size() - 1;
    for (std::size_t at = hash & mask; index->slots[at].second != 0; at = (at + 1) & mask) {
      if (index->slots[at].first == hash && listing.names[index->slots[at].second - 1] == name) return;
    }
  } else {
    for (std::size_t i = 0; i < listing.names.size(); ++i) {
      if (listing.names[i] == name) return;
    }
  }
  const auto position = static_cast<std::uint32_t>(listing.names.size());
  listing.names.push_back(name);
  for (std::size_t s = 0; s < listing.by_folded.size(); ++s) {
    if (listing.by_folded[s]) insert(*listing.by_folded[s], folded_hash(kind_of_slot(s), name), position);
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
  // A name beside a found one is host bytes all the same.
  const NameKind kind = name.kind == NameKind::TYPED ? NameKind::TYPED : NameKind::HOST;
  std::string upper = name.bytes;
  text::upper_case(upper);
  const std::string_view written(name.bytes);
  const std::size_t root_size = syntax.root_length(written);
  std::string path = with_host_separators(host_form(kind, written.substr(0, root_size)));
  if (root_size == written.size()) return path;

  Folders& folders = listings.folders();
  std::size_t start = root_size;
  bool first = true;
  // Adds the component or part written[from, to) to the path.
  const auto walk_to = [&](std::size_t from, std::size_t to, bool tried_as_written) {
    const std::string_view part = written.substr(from, to - from);
    const std::string folder = syntax.folder_to_search(path, first);
    if (!first) path += syntax.separator;
    if (part.empty() || part == "." || part == "..") {
      path += part;
    } else {
      const auto match = find_part(listings, folder, path, kind, part,
                                   std::string_view(upper).substr(from, to - from), tried_as_written);
      path += match ? *match : host_form(kind, part);
    }
    first = false;
  };
  while (start <= written.size()) {
    std::size_t end = written.find_first_of(syntax.separators, start);
    if (end == std::string::npos) end = written.size();
    const std::string_view component = written.substr(start, end - start);
    const bool last = end == written.size();
    // The component as written, when it is there, whatever bytes it holds.
    std::optional<std::string> as_written;
    if (!component.empty() && component != "." && component != "..") {
      as_written =
          folders.spelling(first ? std::string(path) : path + syntax.separator, host_form(kind, component));
    }
    if (as_written) {
      if (!first) path += syntax.separator;
      path += *as_written;
      first = false;
    } else if (last && name.kind == NameKind::BESIDE) {
      // The output's own name is exactly its name: another file whose name
      // differs from it in letter case only is left alone.
      if (!first) path += syntax.separator;
      path += host_form(kind, component);
      first = false;
    } else {
      // The upper-cased name, where '\' (and so '|') separates too.
      const std::size_t component_end = end;
      std::size_t from = start;
      for (;;) {
        std::size_t to = upper.find_first_of("/\\", from);
        if (to == std::string::npos || to > component_end) to = component_end;
        walk_to(from, to, from == start && to == component_end);
        if (to == component_end) break;
        from = to + 1;
      }
    }
    start = end + 1;
  }
  return path;
}

}  // namespace upgrade::host
