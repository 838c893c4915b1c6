#include "host/name_match.h"

#include <cstdint>

#include "text/cp437.h"

namespace upgrade::host {

std::u32string characters_of(NameKind kind, std::string_view bytes) {
  std::u32string out;
  for (char b : bytes) {
    const auto byte = static_cast<std::uint8_t>(b);
    out.push_back(kind == NameKind::HOST ? char32_t{byte} : text::cp437_to_unicode(byte));
  }
  return out;
}

std::u32string characters_on_disk(NameKind kind, std::string_view bytes) {
  if (kind == NameKind::HOST) return characters_of(kind, bytes);
  std::u32string out;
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

std::string host_form(NameKind kind, std::string_view component) {
  return kind == NameKind::HOST ? std::string(component) : text::cp437_to_utf8(component);
}

ComponentMatch::ComponentMatch(NameKind kind, std::string_view written, std::string_view upper)
    : kind_(kind),
      wanted_{characters_of(kind, written), characters_of(kind, upper), fold(characters_of(kind, upper))} {}

void ComponentMatch::consider(const std::string& name) {
  const std::u32string on_disk = characters_on_disk(kind_, name);
  int step = 0;
  while (step < 2 && on_disk != wanted_[step]) ++step;
  if (step == 2 && fold(on_disk) != wanted_[2]) return;
  if (step < best_step_ || (step == best_step_ && *best_ > name)) {
    best_ = name;
    best_step_ = step;
  }
}

}  // namespace upgrade::host
