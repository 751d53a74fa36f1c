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

struct FreeReadResult {
  FreeReadStatus status = FreeReadStatus::ok;
  std::string bad_token;  // the token that is not a number, for bad_value
};

// Reads n values into out (resized to the number read). With slash or
// end_of_file out holds fewer than n values; with bad_value, the values
// before the bad token. An empty value (two commas with only blanks or line
// ends between them, or a comma that opens the list) is a bad value with the
// token ","; a repeat count that is not a positive integer ("0*3") and a
// repeat of nothing ("2*") are bad values too. Repeated copies beyond n are
// dropped. n = 0 reads no line.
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
