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
#include <utility>
#include <vector>

#include "host/file_name.h"

namespace upgrade::host {

// How a host writes a path.
struct PathSyntax {
  // Put between the components of the paths the walk makes.
  char separator;
  // What separates components in a name as written: '/' on POSIX, where '\'
  // is a byte of a name like any other; '/' and '\' on Windows.
  const char* separators;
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

// When a folder's entries last changed, as far as the host tells (its
// modification and change times); two equal stamps mean no entry came or
// went in between. All zero where the host tells nothing.
struct FolderStamp {
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t changed = 0;
  bool operator==(const FolderStamp&) const = default;
};

// A folder as it is now: which one, when it last changed, and its size in
// bytes as the host tells it (0 where it tells none).
struct FolderState {
  FolderIdentity identity;
  FolderStamp stamp;
  std::uint64_t size = 0;
};

// The names of a folder, packed into one buffer: a folder of many names
// costs little more than their bytes.
class NameList {
 public:
  void push_back(std::string_view name) {
    text_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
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

  // The identity and stamp of `folder`; nothing when there is no such
  // folder.
  virtual std::optional<FolderState> state(const std::string& folder) = 0;

  // The names `folder` holds ("." and ".." may be among them), in no
  // particular order; nothing when it cannot be read.
  virtual std::optional<NameList> list(const std::string& folder) = 0;

  // How many spellings of a name may be asked for one by one (spelling())
  // for less than reading `folder`, whose state is `state`, costs. 0 where
  // the host matches letter case itself, or where the folder cannot be read
  // (it then finds only exact names).
  virtual std::size_t spellings_cheaper_than_listing(const std::string& /*folder*/,
                                                     const FolderState& /*state*/) {
    return 0;
  }
};

class ComponentMatch;

// The folders that the lookup has read, kept for the run: a folder is read
// once however many names are looked up in it, so that a run over a whole
// folder grows with the number of files, not its square. The first lookup
// in a folder goes through its names one by one; an index of the names by
// their folded characters is made only for a second one, so that a single
// lookup in a big folder costs about one reading of it. A lookup of a name
// that has few spellings in letter case (printable ASCII), in a folder not
// read yet, asks for each of them instead while the spellings asked for in
// that folder so far cost less than reading it; the first lookup past that
// budget reads it. A lookup
// of a file to read that finds nothing in a folder whose stamp has changed
// since it was read reads it again, once, so that a file made meanwhile by
// someone else is found; the lookup of an output name does not (most find
// nothing, and the run's own outputs change the folder).
class FolderListings {
 public:
  explicit FolderListings(Folders& folders) : folders_(folders) {}

  Folders& folders() const { return folders_; }

  // Offers to `match` every entry of `folder` (a path; `prefix` is the path
  // its names are asked for under) that folds, compared as a name of the
  // match's kind, to what the match looks for; false when the folder cannot
  // be read. It is read the first time it is asked for (under any spelling
  // of its path), unless the spellings are asked for instead, and kept from
  // then on; with `read_again_if_changed`, read again when nothing matches
  // and its stamp has changed since.
  bool offer(const std::string& folder, const std::string& prefix, ComponentMatch& match,
             bool read_again_if_changed);

  // The run has given a file the name `name` in `folder`: a listing kept of
  // the folder lists the name from now on.
  void add(const FolderIdentity& folder, const std::string& name);

  // Folders read so far (a reading again counted too).
  int directories_read() const { return directories_read_; }

 private:
  // Where each name of a listing is, by a hash of its folded characters:
  // open addressing over (hash, position + 1) pairs, 0 marking a free slot.
  struct Index {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;
    // 0 through emplace(), which value-initializes: a member initializer
    // here keeps clang from taking Index as constructible in the class.
    std::size_t used;
  };
  struct Listing {
    bool read = false;  // false while the lookups asked for spellings only
    bool readable = false;
    // Spellings that may still be asked for before the folder is read.
    std::size_t spellings_left = 0;
    FolderStamp stamp;
    NameList names;
    // Lookups made without an index, for each kind of name.
    std::array<int, 2> scans{};
    std::array<std::optional<Index>, 2> by_folded;
  };
  void read(Listing& listing, const std::string& folder, const FolderStamp& stamp);
  void offer_from(Listing& listing, ComponentMatch& match);
  static void insert(Index& index, std::uint32_t hash, std::uint32_t position);

  Folders& folders_;
  std::map<FolderIdentity, Listing> listings_;
  int directories_read_ = 0;
};

// Translates a name into a path of the host that `listings` reads the
// folders of. After the root the host's syntax sets apart, the name is
// split at the host's separators, and each component is looked for in its
// folder as written; a name that exists as written is so found whatever it
// holds. A component not there as written is upper-cased by the file-name
// rule and split where it then holds '/' or '\' (so a vertical bar
// separates too), and each part is looked for as written, then
// upper-cased, then in any letter
// case (both sides folded by the upper-case rule, so ` { } ~ match @ [ ] ^),
// the first match in name order at the first of these steps that finds one.
// The last component of a BESIDE name (an output's) is taken as written,
// there or not.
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
