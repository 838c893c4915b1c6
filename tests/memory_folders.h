// Folders in memory, for the name lookup (host/lookup/path_walk.h): a tree of files
// and folders written in a host's path syntax, read without a file system,
// with the host's way of matching names (byte for byte, or in any letter
// case as Windows does) and folders that cannot be read.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/lookup/path_walk.h"

namespace upgrade::testing {

class MemoryFolders : public host::Folders {
 public:
  // `matches_letter_case`: a name finds the entry of any letter case (A-Z
  // and a-z only), spelled as its folder spells it.
  MemoryFolders(const host::PathSyntax& syntax, bool matches_letter_case)
      : syntax_(syntax), matches_letter_case_(matches_letter_case) {}

  // A file at `path` (the syntax's separators between components, under a
  // root or the current folder), with its folders; the stamp of each folder
  // it adds a name to changes.
  void add_file(const std::string& path);
  void make_unreadable(const std::string& folder) { unreadable_.insert(key(folder)); }

  // The calls of list so far.
  int lists = 0;
  // What spellings_cheaper_than_listing answers for a folder that can be
  // read.
  std::size_t spellings_worth_asking = 0;

  const host::PathSyntax& syntax() const override { return syntax_; }
  std::optional<std::string> spelling(const std::string& prefix, const std::string& component) override;
  std::optional<host::FolderState> state(const std::string& folder) override;
  std::optional<host::NameList> list(const std::string& folder) override;
  std::size_t spellings_cheaper_than_listing(const std::string& folder,
                                             const host::FolderState& state) override;

 private:
  // The root and the components of a path, "." and empty ones dropped, ".."
  // taking the one before it away.
  struct Parts {
    std::string root;
    std::vector<std::string> components;
  };
  Parts split(const std::string& path) const;
  std::string key(const Parts& parts, std::size_t count) const;
  std::string key(const std::string& path) const;

  const host::PathSyntax& syntax_;
  bool matches_letter_case_;
  std::map<std::string, std::string> spelled_;  // every entry by its key
  std::set<std::string> folders_;
  std::map<std::string, std::set<std::string>> names_;  // by the folder's key
  std::map<std::string, std::int64_t> changes_;         // by the folder's key
  std::set<std::string> unreadable_;
};

}  // namespace upgrade::testing
