// The name lookup on every host: a name as the program holds it walked,
// component by component, to a host path. The walk and the listings it keeps
// are the same everywhere; what differs is behind Folders: how the host
// writes a path and how it answers "what is there" and "what does this
// folder hold".
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/file_name.h"

namespace upgrade::host {

// How a host writes a path.
struct PathSyntax {
  // Put between the components of the paths the walk makes.
  char separator;
  // The length of the part of `name` that is not looked up by name (a
  // drive, a share, a root); 0 where there is none.
  std::size_t (*root_length)(std::string_view name);
  // The folder to look in for the component after `path`, the path made so
  // far (the root alone when `first`).
  std::string (*folder_to_search)(const std::string& path, bool first);
};

// What names a folder for the listings, under any spelling of its path: its
// device and file number where the host has them, else its full path in one
// letter case.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  std::string path;
  auto operator<=>(const FolderIdentity&) const = default;
};

// The host's side of the walk.
class Folders {
 public:
  virtual ~Folders() = default;

  virtual const PathSyntax& syntax() const = 0;

  // The name of what `prefix + component` finds, as its folder spells it
  // (a host that matches letter case itself may spell it otherwise than
  // `component`); nothing when nothing is there.
  virtual std::optional<std::string> spelling(const std::string& prefix, const std::string& component) = 0;

  // The identity of `folder`; nothing when there is no such folder.
  virtual std::optional<FolderIdentity> identity(const std::string& folder) = 0;

  // The names `folder` holds, in no particular order; nothing when it
  // cannot be read.
  virtual std::optional<std::vector<std::string>> list(const std::string& folder) = 0;
};

// The folders that the lookup has read, kept for the run: a folder is read
// once however many names are looked up in it, so that a run over a whole
// folder grows with the number of files, not its square.
class FolderListings {
 public:
  explicit FolderListings(Folders& folders) : folders_(folders) {}

  Folders& folders() const { return folders_; }

  // The entries of `folder` (a path) that fold, compared as names of
  // `kind`, to `folded`, in no particular order; nothing when the folder
  // cannot be read. It is read the first time it is asked for (under any
  // spelling of its path) and kept from then on.
  std::optional<std::vector<std::string>> names_folding_to(const std::string& folder, NameKind kind,
                                                           const std::u32string& folded);

  // The run has given a file the name `name` in the folder `folder`: a
  // listing kept of it lists the name from now on.
  void add(const FolderIdentity& folder, const std::string& name);

  // Folders read so far.
  int directories_read() const { return directories_read_; }

 private:
  struct Listing {
    bool readable = false;
    std::unordered_set<std::string> names;
    // For each kind of name, made at its first lookup: the names by their
    // folded characters.
    std::array<std::optional<std::unordered_map<std::u32string, std::vector<std::string>>>, 2> by_folded;
  };
  Folders& folders_;
  std::map<FolderIdentity, Listing> listings_;
  int directories_read_ = 0;
};

// Translates a name into a path of the host that `listings` reads the
// folders of. The name is upper-cased by the file-name rule and split where
// the upper-cased name holds '/' or '\' (so a vertical bar separates too),
// after the root the host's syntax sets apart; each component is then
// looked for in its folder as written, then upper-cased, then in any letter
// case (both sides folded by the upper-case rule, so ` { } ~ match @ [ ] ^),
// the first match in name order at the first of these steps that finds one.
// In a folder that may be searched but not read, only the first two steps
// are made. A host name is compared byte for byte; a typed name (code page
// 437) with each name on disk read as UTF-8 where it is valid and as code
// page 437 glyphs where it is not. A component with no match is kept as
// written (a typed one in UTF-8), so a file to be created gets the name as
// given. The components are joined by the host's separator. A found name is
// the path as it stands, its '/' made the host's separator. Nothing for an
// empty name.
std::optional<std::string> to_host_path(const FileName& name, FolderListings& listings);

}  // namespace upgrade::host
