// The field names of the dBase III header. dBase II takes characters in
// names that dBase III does not (':' above all) and lets a JOIN repeat a
// name; readers of dBase III files drop, rename or refuse such fields, each
// in its own way, so the output holds names every reader takes.
#pragma once

#include <string>
#include <vector>

#include "engine/dbase2_header.h"

namespace upgrade::engine {

// The longest name a dBase III descriptor holds: byte 10 ends it.
inline constexpr std::size_t DBASE3_NAME_LENGTH = 10;

struct FieldName {
  std::string name;      // as written: A-Z, 0-9 and '_', 1 to 10 characters
  bool changed = false;  // whether it differs from the input's upper-cased name
};

// The input's name of `field`: its bytes up to the first 0x00, as stored.
std::string stored_name(const Dbase2Field& field);

// The output's names for `fields`, in order: each name upper-cased, cut to
// 10 characters, every character other than A-Z, 0-9 and '_' written as '_'
// (an empty name as "_"); a name equal to an earlier one's gets the first
// of the suffixes "_2", "_3", ... that makes it unlike every earlier one,
// the name cut so that the whole fits 10 characters.
std::vector<FieldName> dbase3_field_names(const std::vector<Dbase2Field>& fields);

}  // namespace upgrade::engine
