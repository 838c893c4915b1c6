#include "engine/field_names.h"

#include <algorithm>
#include <set>

#include "text/upper_case.h"

namespace upgrade::engine {
namespace {

bool allowed(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string stored_name(const Dbase2Field& field) {
  const auto end = std::find(field.name.begin(), field.name.end(), std::uint8_t{0});
  return std::string(field.name.begin(), end);
}

std::vector<FieldName> dbase3_field_names(const std::vector<Dbase2Field>& fields) {
  std::vector<FieldName> names;
  names.reserve(fields.size());
  std::set<std::string> taken;
  for (const Dbase2Field& field : fields) {
    std::string upper = stored_name(field);
    text::upper_case(upper);
    std::string name = upper.substr(0, DBASE3_NAME_LENGTH);
    for (char& c : name) {
      if (!allowed(static_cast<unsigned char>(c))) c = '_';
    }
    if (name.empty()) name.push_back('_');
    if (taken.count(name) > 0) {
      const std::string base = name;
      for (unsigned suffix = 2;; ++suffix) {
        std::string tail = "_";  // appended: GCC 12 warns falsely on "_" + std::to_string
        tail += std::to_string(suffix);
        name = base.substr(0, DBASE3_NAME_LENGTH - tail.size()) + tail;
        if (taken.count(name) == 0) break;
      }
    }
    taken.insert(name);
    const bool changed = name != upper;
    names.push_back({std::move(name), changed});
  }
  return names;
}

}  // namespace upgrade::engine
