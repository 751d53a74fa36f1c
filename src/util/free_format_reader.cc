#include "util/free_format_reader.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "util/text_file.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_separator(char c) { return c == ' ' || c == ',' || c == '/'; }

// A comma between two digits on a line whose other values are separated by
// blanks alone ("0,5 1,2"): a line that uses commas as separators throughout
// ("1,2,3" or "1, 2, 3") is not one.
bool has_decimal_comma(std::string_view line) {
  bool tight_comma = false;
  bool blank_separated = false;
  for (std::size_t k = 1; k + 1 < line.size(); ++k) {
    if (line[k] == ',' && is_digit(line[k - 1]) && is_digit(line[k + 1])) tight_comma = true;
    if (line[k] == ' ' && !is_separator(line[k - 1])) {
      std::size_t next = k;
      while (next < line.size() && line[next] == ' ') ++next;
      if (next < line.size() && !is_separator(line[next])) blank_separated = true;
    }
  }
  return tight_comma && blank_separated;
}

std::size_t count_digits(std::string_view text, std::size_t from) {
  std::size_t k = from;
  while (k < text.size() && is_digit(text[k])) ++k;
  return k - from;
}

// Rewrites a Fortran real into the form from_chars takes: no leading plus,
// "e" for the exponent letter (E, e, D or d, or none before a signed
// exponent, as in 1.5+3). Empty when the token is not a real number.
std::string normalised_real(std::string_view token) {
  std::size_t k = 0;
  std::string out;
  if (k < token.size() && (token[k] == '+' || token[k] == '-')) {
    if (token[k] == '-') out.push_back('-');
    ++k;
  }
  const std::size_t whole = count_digits(token, k);
  out.append(token.substr(k, whole));
  k += whole;
  std::size_t fraction = 0;
  if (k < token.size() && token[k] == '.') {
    ++k;
    fraction = count_digits(token, k);
    out.push_back('.');
    out.append(token.substr(k, fraction));
    k += fraction;
  }
  if (whole + fraction == 0) return std::string();
  if (out.back() == '.') out.push_back('0');
  if (k == token.size()) return out;
  // The exponent: a letter with an optional sign, or a sign alone.
  const char c = token[k];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++k;
  else if (c != '+' && c != '-') return std::string();
  out.push_back('e');
  if (k < token.size() && (token[k] == '+' || token[k] == '-')) out.push_back(token[k++]);
  const std::size_t exponent = count_digits(token, k);
  if (exponent == 0 || k + exponent != token.size()) return std::string();
  out.append(token.substr(k, exponent));
  return out;
}

// Splits "r*c" into its count and value (count 1 and the whole token when
// there is no "*"). A count that is not a positive integer gives count 0.
int split_repeat(std::string_view token, std::string_view& value) {
  value = token;
  const std::size_t star = token.find('*');
  if (star == std::string_view::npos) return 1;
  const std::string_view digits = token.substr(0, star);
  value = token.substr(star + 1);
  if (digits.empty() || count_digits(digits, 0) != digits.size()) return 0;
  int r = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), r);
  return result.ec == std::errc() ? r : 0;
}

// The values of one list, line after line. A value ends at a blank, a
// comma, a slash or the line end, and a slash ends the list. A comma right
// after a value (blanks and line ends between them included) only
// separates; any other comma stands for an empty value, which comes back as
// the token "," so that no number parser accepts it.
class FreeListScanner {
 public:
  explicit FreeListScanner(std::istream& in) : in(in) {}

  enum class Next { value, slash, end_of_file };

  Next next(std::string_view& token) {
    for (;;) {
      skip_blanks();
      if (position < line.size()) break;
      if (!read_text_record(in, line)) return Next::end_of_file;
      position = 0;
      line_number = text_records_read(in);
    }
    if (line[position] == ',' && after_value) {
      ++position;
      after_value = false;
      return next(token);
    }
    if (line[position] == '/') return Next::slash;
    const std::size_t start = position;
    if (line[position] == ',') {
      ++position;
    } else {
      while (position < line.size() && line[position] != ' ' && line[position] != ',' && line[position] != '/')
        ++position;
      after_value = true;
    }
    token = std::string_view(line).substr(start, position - start);
    return Next::value;
  }

  // The line the last token came from.
  long current_line() const { return line_number; }
  bool current_line_has_decimal_comma() const { return has_decimal_comma(line); }

  // The values on the current line behind the last token: "r*c" counts r,
  // any other item 1, and a "/" ends them.
  int values_left_on_line() const {
    int left = 0;
    std::size_t k = position;
    while (k < line.size() && line[k] != '/') {
      if (line[k] == ' ' || line[k] == ',') {
        ++k;
        continue;
      }
      const std::size_t start = k;
      while (k < line.size() && line[k] != ' ' && line[k] != ',' && line[k] != '/') ++k;
      std::string_view value;
      const int count = split_repeat(std::string_view(line).substr(start, k - start), value);
      left += count > 0 ? count : 1;
    }
    return left;
  }

 private:
  void skip_blanks() {
    while (position < line.size() && line[position] == ' ') ++position;
  }

  std::istream& in;
  std::string line;
  std::size_t position = 0;
  bool after_value = false;
  long line_number = 0;
};

// The reading loop shared by reals and integers: parse is parse_free_real
// or parse_free_integer. Each list reads whole lines, so the rest of its
// last line is skipped with the line.
template <typename T, typename Parse>
FreeReadResult read_free_list(std::istream& in, int n, std::vector<T>& out, Parse parse) {
  assert(n >= 0);
  out.clear();
  FreeReadResult result;
  FreeListScanner scanner(in);
  int dropped_copies = 0;
  while (static_cast<int>(out.size()) < n) {
    std::string_view token;
    const FreeListScanner::Next next = scanner.next(token);
    if (next != FreeListScanner::Next::value) {
      result.status = next == FreeListScanner::Next::slash ? FreeReadStatus::slash : FreeReadStatus::end_of_file;
      result.end_line = next == FreeListScanner::Next::slash ? scanner.current_line() : text_records_read(in);
      return result;
    }
    result.end_line = scanner.current_line();
    std::string_view text;
    const int count = split_repeat(token, text);
    T value{};
    if (count == 0 || !parse(text, value)) {
      result.status = FreeReadStatus::bad_value;
      result.bad_token = std::string(token);
      return result;
    }
    // Copies beyond n are dropped with the rest of the line.
    const int taken = std::min(count, n - static_cast<int>(out.size()));
    out.insert(out.end(), static_cast<std::size_t>(taken), value);
    dropped_copies = count - taken;
    if (result.lines.empty() || result.lines.back().line != result.end_line)
      result.lines.push_back({result.end_line, 0, scanner.current_line_has_decimal_comma()});
    result.lines.back().values += taken;
  }
  if (n > 0) result.left_on_end_line = dropped_copies + scanner.values_left_on_line();
  return result;
}

}  // namespace

bool parse_free_real(std::string_view token, double& value) {
  const std::string text = normalised_real(token);
  if (text.empty()) return false;
  double x = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), x);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars refuses underflow as well as overflow; strtod gives the
    // value rounded to zero or to the nearest subnormal for the first.
    x = std::strtod(text.c_str(), nullptr);
    if (std::isinf(x)) return false;
  } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return false;
  }
  value = x;
  return true;
}

bool parse_free_integer(std::string_view token, int& value) {
  std::size_t k = 0;
  bool negative = false;
  if (k < token.size() && (token[k] == '+' || token[k] == '-')) negative = token[k++] == '-';
  const std::size_t digits = count_digits(token, k);
  if (digits == 0 || k + digits != token.size()) return false;
  long long magnitude = 0;
  for (std::size_t i = k; i < token.size(); ++i) {
    magnitude = magnitude * 10 + (token[i] - '0');
    if (magnitude > 2147483648LL) return false;
  }
  const long long v = negative ? -magnitude : magnitude;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<int>(v);
  return true;
}

FreeReadResult read_free_reals(std::istream& in, int n, std::vector<double>& out) {
  return read_free_list(in, n, out, parse_free_real);
}

FreeReadResult read_free_integers(std::istream& in, int n, std::vector<int>& out) {
  return read_free_list(in, n, out, parse_free_integer);
}
