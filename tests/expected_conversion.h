// What converting a file must give, worked out from the two file layouts
// alone, apart from the converter: the one rule that every suite checks the
// program's outputs against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace upgrade::testing {

using Bytes = std::vector<std::uint8_t>;

enum class Verdict {
  CONVERTED,
  NOT_DBASE2,         // refused: the first byte is not 0x02
  HEADER_INCOMPLETE,  // refused: empty, shorter than 521 bytes, or no end to the field list
};

// How the input is read: a file, which can be looked at anywhere before the
// copy, or a stream (a pipe), which is read once, in order.
enum class Reading { FILE, STREAM };

struct ExpectedConversion {
  Verdict verdict;
  Bytes output;  // the whole dBase III file; empty for a refusal
  // For a converted input: the record count and length the output's header
  // holds, and how many flag bytes were written as ' '.
  unsigned record_count = 0;
  unsigned record_length = 0;
  std::size_t flags_mended = 0;
  // Whether the count is that of an end mark among the counted records, and
  // the bytes after the counted records where no end mark follows them.
  bool early_end_mark = false;
  std::size_t bytes_left = 0;
};

// The output's field names for the names `stored` in the input (the bytes
// before the first 0x00): a-z as A-Z, at most 10 characters, each other than
// A-Z, 0-9 and '_' as '_', an empty one as "_"; one equal to an earlier
// output name with the first of "_2", "_3", ... that makes it new, the name
// cut to leave room for it.
std::vector<std::string> expected_field_names(const std::vector<std::string>& stored);

// For any input bytes: refused, or converted into
// - the fixed header: 0x03, year, month, day (the day first where byte 3
//   cannot be a month and byte 4 can), the record count R_count widened to
//   32 bits, the header size, the record length R_len, zeros, and 0x01 (code
//   page 437) at 29;
// - a 32-byte descriptor per field (its name from expected_field_names,
//   0x00 behind it), and 0x0D;
// - R_count × R_len bytes from offset 521, each flag byte other than
//   ' ' and '*' as ' ' (not with more than 32 fields), and one 0x1A.
// With n and L the header's count and length, S = 1 + the field lengths, A
// the bytes from 521 on, and at most 32 fields:
// - R_len: S where n = 0, or L < S, or (a file) L > S and A holds 0x1A at
//   n × S but not at n × L; else L;
// - R_count (a file): n where A[n × R_len] is 0x1A; else the first k < n
//   with 0x1A at A[k × R_len] and ' ' or '*' at each record start before k;
//   else A / R_len where A holds fewer than n records; where A[n × R_len]
//   exists, the first k > n with 0x1A at A[k × R_len] and ' ' or '*' at
//   each record start from n to k - 1, or n where there is none (the bytes
//   from n × R_len on then left over); else n. A stream keeps n, or the
//   whole records it holds where it ends before n.
// With more than 32 fields: n, or the whole records the input holds where
// it ends before n; and L but for an empty table, which gets S.
ExpectedConversion expected_conversion(const Bytes& input, Reading reading = Reading::FILE);

// The output for an input that converts; throws std::invalid_argument for
// one that is refused.
Bytes expected_dbase3(const Bytes& input, Reading reading = Reading::FILE);

}  // namespace upgrade::testing
