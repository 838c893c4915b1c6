#include "host/windows/wildcards.h"

#include <algorithm>

#include "host/windows/path_syntax.h"
#include "text/cp437.h"

namespace upgrade::host::windows {
namespace {

// Letters in one case, as Windows compares names: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic.
char32_t fold_letter(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
    // Pairs, upper case first: from an even point (Ā ā), from an odd one in
    // Ĺ ĺ ... Ň ň and Ź ź ... Ž ž.
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    const bool lower = odd_upper ? c % 2 == 0 : c % 2 == 1;
    return lower ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// One character of a pattern or a name: folded, and whether it is a
// wildcard.
struct Token {
  char32_t c;
  bool wildcard;
};

std::vector<Token> tokens(std::string_view text, const std::vector<bool>& literal) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = text::decode_utf8(text.substr(i));
    // A byte that is no UTF-8 stands for itself.
    const char32_t c = decoded ? decoded->value : static_cast<unsigned char>(text[i]);
    const std::size_t length = decoded ? decoded->length : 1;
    const bool is_literal = i < literal.size() && literal[i];
    out.push_back({fold_letter(c), !is_literal && (c == U'*' || c == U'?')});
    i += length;
  }
  return out;
}

bool matches(const std::vector<Token>& pattern, const std::vector<Token>& name) {
  // The usual walk with one point to come back to: the last '*'.
  std::size_t p = 0, n = 0, star = pattern.size(), resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p].wildcard && pattern[p].c == U'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && ((pattern[p].wildcard && pattern[p].c == U'?') ||
                                      (!pattern[p].wildcard && pattern[p].c == name[n].c))) {
      ++p;
      ++n;
    } else if (star < pattern.size()) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p].wildcard && pattern[p].c == U'*') ++p;
  return p == pattern.size();
}

std::u32string folded(std::string_view name) {
  std::u32string out;
  for (const Token& t : tokens(name, {})) out.push_back(t.c);
  return out;
}

}  // namespace

bool matches_pattern(std::string_view pattern, const std::vector<bool>& literal, std::string_view name) {
  return matches(tokens(pattern, literal), tokens(name, std::vector<bool>(name.size(), true)));
}

std::vector<std::string> expand_wildcards(const std::vector<CommandArgument>& arguments,
                                          const ListFiles& list) {
  std::vector<std::string> out;
  for (const CommandArgument& argument : arguments) {
    const std::string& text = argument.text;
    const std::size_t last = last_component_at(text);
    bool pattern = false;
    for (std::size_t i = last; i < text.size(); ++i) {
      if ((text[i] == '*' || text[i] == '?') && !argument.quoted[i]) pattern = true;
    }
    std::vector<std::string> found;
    if (pattern) {
      const std::string folder = last == 0 ? "." : text.substr(0, last);
      const std::string component = text.substr(last);
      const std::vector<bool> literal(argument.quoted.begin() + static_cast<std::ptrdiff_t>(last),
                                      argument.quoted.end());
      if (const auto names = list(folder)) {
        for (const std::string& name : *names) {
          if (matches_pattern(component, literal, name)) found.push_back(name);
        }
      }
    }
    if (found.empty()) {
      out.push_back(text);
      continue;
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      const std::u32string fa = folded(a), fb = folded(b);
      return fa != fb ? fa < fb : a < b;
    });
    for (const std::string& name : found) out.push_back(text.substr(0, last) + name);
  }
  return out;
}

}  // namespace upgrade::host::windows
