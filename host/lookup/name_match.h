// How a component of a name is matched against the names a directory holds,
// the same on every host: as written, then upper-cased, then in any letter
// case folded by the upper-case rule, the first step that finds a name
// deciding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_name.h"

namespace upgrade::host {

// The characters a name of `kind` is compared by: a host name's bytes as they
// are, a typed name's as their code page 437 glyphs.
std::u32string characters_of(NameKind kind, std::string_view bytes);

// A name on disk as a name of `kind` is compared with it: for a host name its
// bytes as they are, for a typed one the characters the screen shows for it
// (UTF-8 where it is valid, code page 437 glyphs where it is not).
std::u32string characters_on_disk(NameKind kind, std::string_view bytes);

// The upper-case rule over characters: only 0x60 to 0x7E change, as bytes do.
std::u32string fold(std::u32string text);

// Whether the name on disk `bytes`, read as a name of `kind` is compared
// with, folds to `folded`; without making its characters.
bool folds_to(NameKind kind, std::string_view bytes, const std::u32string& folded);

// A hash of what `bytes` (a name on disk) folds to, read as a name of
// `kind` is compared with; equal for every name that folds alike.
std::uint32_t folded_hash(NameKind kind, std::string_view bytes);

// The same hash of characters already folded.
std::uint32_t folded_hash(const std::u32string& folded);

// The form a component takes on disk when nothing there matches it: a typed
// name's code page 437 text in UTF-8.
std::string host_form(NameKind kind, std::string_view component);

// The best name on disk for one component, from the names offered to it.
class ComponentMatch {
 public:
  // `written` is the component as given, `upper` the same upper-cased.
  ComponentMatch(NameKind kind, std::string_view written, std::string_view upper);

  NameKind kind() const { return kind_; }

  // What every name that matches at some step folds to.
  const std::u32string& folded() const { return wanted_[2]; }

  // Takes `name` when it matches at an earlier step than the best so far, or
  // at the same step and comes first in byte order.
  void consider(std::string_view name);

  // The best name offered, if any matched.
  const std::optional<std::string>& best() const { return best_; }

 private:
  NameKind kind_;
  std::u32string wanted_[3];  // as written, upper-cased, folded
  std::optional<std::string> best_;
  int best_step_ = 3;
};

}  // namespace upgrade::host
