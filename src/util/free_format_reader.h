#pragma once
// Free-format (list-directed) reading of numbers from a text unit: values are
// separated by blanks, commas or line ends and may span as many lines as
// needed; "r*c" stands for r copies of c; a "/" ends the list early; D and d
// count as exponent letters (1.5D-3). Every list starts on a fresh line, and
// what the last line holds beyond the list is skipped, as a list-directed
// read does. Lines are text records (read_text_record).
#include <istream>
#include <string>
#include <string_view>
#include <vector>

enum class FreeReadStatus { ok, slash, end_of_file, bad_value };

// One line that gave values to a list: its number (text_records_read) and
// the number of values taken from it.
// decimal_comma marks a line that has a comma between two digits ("3,14")
// and also values separated by blanks alone: a comma that was meant as a
// decimal point, which the read takes as a separator.
struct FreeLineValues {
  long line = 0;
  int values = 0;
  bool decimal_comma = false;
};

struct FreeReadResult {
  FreeReadStatus status = FreeReadStatus::ok;
  std::string bad_token;  // the token that is not a number, for bad_value
  // Where the list stood, for the layout checks and messages of the callers.
  std::vector<FreeLineValues> lines;  // the lines that gave values, in order
  // The line the read ended on: that of the last value, the bad token or the
  // "/"; at the end of the file the last line of the file; 0 when no line
  // was read.
  long end_line = 0;
  // For ok: the values on end_line after the last one taken, which the read
  // skips with the line ("r*c" counts r; any other item 1; a "/" ends them).
  int left_on_end_line = 0;
};

// Reads n values into out (resized to the number read). With slash or
// end_of_file out holds fewer than n values; with bad_value, the values
// before the bad token. An empty value (two commas with only blanks or line
// ends between them, or a comma that opens the list) is a bad value with the
// token ","; a repeat count that is not a positive integer ("0*3") and a
// repeat of nothing ("2*") are bad values too. Repeated copies beyond n are
// dropped (they count in left_on_end_line). n = 0 reads no line.
FreeReadResult read_free_reals(std::istream& in, int n, std::vector<double>& out);
FreeReadResult read_free_integers(std::istream& in, int n, std::vector<int>& out);

// Parses one free-format number ("1.5", "-2", "3.E4", "1D-3", "+.5", and
// "1.5+3" or "1.5-3": a signed exponent without its letter). The whole
// token must be the number. Values beyond the double range, and the
// non-finite words that some Fortran run-times take ("Inf", "NaN"), are
// refused: no input of this program can mean them. A value below the
// range reads as zero. Integers are optional sign and digits within 32 bits.
bool parse_free_real(std::string_view token, double& value);
bool parse_free_integer(std::string_view token, int& value);
