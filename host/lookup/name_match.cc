#include "host/lookup/name_match.h"

#include <cstdint>

#include "text/cp437.h"

namespace upgrade::host {

std::u32string characters_of(NameKind kind, std::string_view bytes) {
  std::u32string out(bytes.size(), U'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    out[i] = kind == NameKind::HOST ? char32_t{byte} : text::cp437_to_unicode(byte);
  }
  return out;
}

std::u32string characters_on_disk(NameKind kind, std::string_view bytes) {
  if (kind == NameKind::HOST) return characters_of(kind, bytes);
  std::u32string out;
  out.reserve(bytes.size());
  while (const auto c = text::next_host_char(bytes)) {
    out.push_back(c->shown);
    bytes.remove_prefix(c->length);
  }
  return out;
}

std::u32string fold(std::u32string text) {
  for (char32_t& c : text) {
    if (c >= 0x60 && c <= 0x7E) c -= 0x20;
  }
  return text;
}

namespace {

char32_t fold_character(char32_t c) { return c >= 0x60 && c <= 0x7E ? c - 0x20 : c; }

// Calls `each` with every character of the name on disk `bytes` as a name of
// `kind` reads it, folded, until `each` returns false.
template <typename Each>
void for_each_folded(NameKind kind, std::string_view bytes, Each each) {
  if (kind == NameKind::TYPED) {
    while (const auto c = text::next_host_char(bytes)) {
      if (!each(fold_character(c->shown))) return;
      bytes.remove_prefix(c->length);
    }
    return;
  }
  for (char b : bytes) {
    if (!each(fold_character(static_cast<std::uint8_t>(b)))) return;
  }
}

// FNV-1a over the characters' 32 bits.
constexpr std::uint32_t HASH_START = 2166136261u;
std::uint32_t hash_step(std::uint32_t hash, char32_t c) {
  for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((c >> shift) & 0xFF)) * 16777619u;
  return hash;
}

}  // namespace

bool folds_to(NameKind kind, std::string_view bytes, const std::u32string& folded) {
  // A host name has one character a byte: a length that differs decides.
  if (kind != NameKind::TYPED && bytes.size() != folded.size()) return false;
  std::size_t at = 0;
  bool same = true;
  for_each_folded(kind, bytes, [&](char32_t c) {
    same = at < folded.size() && folded[at] == c;
    ++at;
    return same;
  });
  return same && at == folded.size();
}

std::uint32_t folded_hash(NameKind kind, std::string_view bytes) {
  std::uint32_t hash = HASH_START;
  for_each_folded(kind, bytes, [&](char32_t c) {
    hash = hash_step(hash, c);
    return true;
  });
  return hash;
}

std::uint32_t folded_hash(const std::u32string& folded) {
  std::uint32_t hash = HASH_START;
  for (char32_t c : folded) hash = hash_step(hash, c);
  return hash;
}

std::string host_form(NameKind kind, std::string_view component) {
  return kind == NameKind::HOST ? std::string(component) : text::cp437_to_utf8(component);
}

ComponentMatch::ComponentMatch(NameKind kind, std::string_view written, std::string_view upper)
    : kind_(kind),
      wanted_{characters_of(kind, written), characters_of(kind, upper), fold(characters_of(kind, upper))} {}

void ComponentMatch::consider(std::string_view name) {
  const std::u32string on_disk = characters_on_disk(kind_, name);
  int step = 0;
  while (step < 2 && on_disk != wanted_[step]) ++step;
  if (step == 2 && fold(on_disk) != wanted_[2]) return;
  if (step < best_step_ || (step == best_step_ && *best_ > name)) {
    best_ = std::string(name);
    best_step_ = step;
  }
}

}  // namespace upgrade::host
