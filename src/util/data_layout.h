#pragma once
// The layout rules of the data blocks of the specification file, which keep
// a misplaced value from shifting every later value in silence. A block
// (one individual's raw series, categories or lagged matrices) is read as a
// free-format list, and:
// - when its first line holds exactly one record's values (an occasion, a
//   case or a matrix row: the usual layout of one record per line), every
//   line of the block must hold exactly that many;
// - in any layout, no value may follow the block's last value on its line
//   (the read would skip it);
// - no line may use a comma as a decimal point ("3,14" reads as 3 and 14).
#include <string>

#include "util/free_format_reader.h"

// The first line of a read list that breaks a rule; line 0 when none does.
struct LayoutMisfit {
  enum class Kind { none, count, left_over, decimal_comma };
  Kind kind = Kind::none;
  long line = 0;
  int values = 0;  // the values the line holds, those skipped included
};

// True when the list's first line gave exactly per_line values.
bool one_record_per_line(const FreeReadResult& read, int per_line);

// Checks a list read with status ok, or one that the end of the file cut
// short, whose lines then show the one a value is missing from (any other
// status is the caller's error); per_line > 0 demands per_line values on
// every line, 0 checks only the rest of the last line and the decimal
// commas.
LayoutMisfit layout_misfit(const FreeReadResult& read, int per_line);

// "line 57 holds 7 values, but ..." for a misfit of a list whose records
// are called record ("occasion", "case", "matrix row") and hold per_line
// values, MV in the user's terms.
std::string describe_misfit(const LayoutMisfit& misfit, int per_line, const std::string& record);

// Where a list that ended early stopped: "before the end of the file (after
// line 57)" or "before a "/" on line 57".
std::string where_list_ended(const FreeReadResult& read);
