#include "util/fortran_format.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace {

// Room beyond the requested digits for the sign, the point and the
// exponent of a number in scientific form ("-d.", "e-324"), and for the
// sign, the integer digits of the largest double (309) and the point of a
// number in fixed form.
constexpr std::size_t kExponentRoom = 8;
constexpr std::size_t kFixedRoom = 312;
constexpr std::size_t kShortNumber = 64;   // the buffer of a scientific form on the stack
constexpr std::size_t kFixedNumber = 400;  // the buffer of a fixed form on the stack

// x in the form (fixed or scientific) with the given number of decimals,
// rounded exactly from its binary value with ties to even, as gfortran and
// glibc's printf round. The text lies in buffer, or in wide when buffer
// lacks the room the form needs.
template <std::size_t N>
std::string_view exact_text(double x, std::chars_format form, int decimals, std::size_t room, char (&buffer)[N],
                            std::string& wide) {
  char* first = buffer;
  std::size_t size = N;
  const std::size_t needed = static_cast<std::size_t>(decimals) + room;
  if (needed > N) {
    wide.resize(needed);
    first = wide.data();
    size = needed;
  }
  const auto result = std::to_chars(first, first + size, x, form, decimals);
  assert(result.ec == std::errc());
  return std::string_view(first, static_cast<std::size_t>(result.ptr - first));
}

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Right-aligns a text in w characters, or asterisks when it does not fit.
std::string right_align(std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width) return stars(w);
  std::string field(width - text.size(), ' ');
  field.append(text);
  return field;
}

// NaN, Inf and -Inf as gfortran writes them: "Infinity" or "-Infinity" when
// the field has room for the whole word, asterisks when it has no room even
// for "Inf".
std::string format_non_finite(double x, int w) {
  if (std::isnan(x)) return right_align("NaN", w);
  const std::string sign = x < 0 ? "-" : "";
  const int room = w - static_cast<int>(sign.size());
  if (room >= 8) return right_align(sign + "Infinity", w);
  return right_align(sign + "Inf", w);
}

// The d significant digits of |x| (x finite, nonzero) correctly rounded from
// the binary value, ties to even, and the decimal exponent of the form
// 0.ddd x 10^exponent. Zero gives d zeros and exponent 0.
struct Significand {
  std::string digits;
  int exponent = 0;
};

Significand significant_digits(double x, int d) {
  assert(d >= 1);
  Significand s;
  if (x == 0.0) {
    s.digits.assign(static_cast<std::size_t>(d), '0');
    return s;
  }
  // The scientific form d.ddde+xx, as gfortran rounds it.
  char buffer[kShortNumber];
  std::string wide;
  const std::string_view text =
      exact_text(std::fabs(x), std::chars_format::scientific, d - 1, kExponentRoom, buffer, wide);
  const std::size_t e_pos = text.find('e');
  s.digits.reserve(static_cast<std::size_t>(d));
  s.digits.push_back(text[0]);
  if (d > 1) s.digits.append(text.substr(2, e_pos - 2));
  int magnitude = 0;
  std::from_chars(text.data() + e_pos + 2, text.data() + text.size(), magnitude);
  s.exponent = (text[e_pos + 1] == '-' ? -magnitude : magnitude) + 1;
  return s;
}

// "E+dd", "E+ddd" when the exponent needs three digits (kept with its E so
// that other programs read it back), or "E+" and e digits for Ee; empty when
// the exponent does not fit in e digits.
std::string exponent_field(int exponent, int e) {
  const int magnitude = std::abs(exponent);
  int digits = e;
  if (e == 0) digits = magnitude > 99 ? 3 : 2;
  std::string number = std::to_string(magnitude);
  if (static_cast<int>(number.size()) > digits) return std::string();
  number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
  return std::string("E") + (exponent < 0 ? '-' : '+') + number;
}

// Drops the optional zero before the decimal point ("0.5" -> ".5") when the
// text is too wide for its field.
std::string fit_leading_zero(std::string_view text, int w) {
  if (static_cast<int>(text.size()) > w) {
    const std::size_t zero = (text[0] == '-') ? 1 : 0;
    if (text.size() > zero + 1 && text[zero] == '0' && text[zero + 1] == '.') {
      if (static_cast<int>(text.size()) - 1 > w) return stars(w);
      std::string field(text.substr(0, zero));
      field.append(text.substr(zero + 1));
      return field;
    }
  }
  return right_align(text, w);
}

}  // namespace

std::string format_I(long long value, int w, int m) {
  assert(w >= 1);
  if (m == 0 && value == 0) return std::string(static_cast<std::size_t>(w), ' ');
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  return right_align((value < 0 ? "-" : "") + digits, w);
}

std::string format_F(double x, int w, int d) {
  assert(w >= 1 && d >= 0);
  if (!std::isfinite(x)) return format_non_finite(x, w);
  char buffer[kFixedNumber];
  std::string wide;
  const std::string_view text = exact_text(x, std::chars_format::fixed, d, kFixedRoom, buffer, wide);
  if (d == 0) return right_align(std::string(text) + '.', w);  // "0." keeps its zero: a lone "." is no number
  return fit_leading_zero(text, w);
}

std::string format_E(double x, int w, int d, int e) {
  assert(w >= 1 && d >= 1 && e >= 0);
  if (!std::isfinite(x)) return format_non_finite(x, w);
  const Significand s = significant_digits(x, d);
  const std::string exponent = exponent_field(x == 0.0 ? 0 : s.exponent, e);
  if (exponent.empty()) return stars(w);
  const std::string sign = std::signbit(x) ? "-" : "";
  return fit_leading_zero(sign + "0." + s.digits + exponent, w);
}

std::string format_ES(double x, int w, int d, int e) {
  assert(w >= 1 && d >= 0 && e >= 0);
  if (!std::isfinite(x)) return format_non_finite(x, w);
  const Significand s = significant_digits(x, d + 1);
  const std::string exponent = exponent_field(x == 0.0 ? 0 : s.exponent - 1, e);
  if (exponent.empty()) return stars(w);
  const std::string sign = std::signbit(x) ? "-" : "";
  return right_align(sign + s.digits.substr(0, 1) + "." + s.digits.substr(1) + exponent, w);
}

std::string format_G(double x, int w, int d, int e) {
  assert(w >= 1 && d >= 1 && e >= 0);
  if (!std::isfinite(x)) return format_non_finite(x, w);
  const int n = e == 0 ? 4 : e + 2;
  // The F form is chosen on the value rounded to d significant digits, so
  // 0.099999 in G12.4 prints as 0.1000 and 9999.5 goes to the E form.
  int decimals = -1;
  if (x == 0.0) {
    decimals = d - 1;
  } else {
    const int s = significant_digits(x, d).exponent;
    if (s >= 0 && s <= d) decimals = d - s;
  }
  if (decimals < 0) return format_E(x, w, d, e);
  if (w - n < 1) return stars(w);
  const std::string fixed = format_F(x, w - n, decimals);
  if (fixed.find('*') != std::string::npos) return stars(w);
  return fixed + std::string(static_cast<std::size_t>(n), ' ');
}

std::string format_A(std::string_view text, int w) {
  assert(w >= 0);
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string exported_number(double x, int w, int d) {
  if (std::isnan(x)) return format_A("NaN", w);
  if (std::isinf(x)) return format_A(x < 0.0 ? "-Inf" : "Inf", w);
  return format_E(x, w, d);
}

// ---------------------------------------------------------------------------
// Fields that keep their number

namespace {

constexpr int kIntegerRoom = 20;      // any long long with its sign
constexpr int kShortWordRoom = 4;     // "-Inf": the non-finite words that widen a field
constexpr int kWideRealRoom = 8;      // beyond d + e: the sign, "0.", "E+" and three exponent digits
constexpr int kFewestExponentDigits = 2;
constexpr long kCarriedDigits = 15;   // decimal digits a double always carries

enum class Edit { I, F, E, ES, G, A };

// A field too narrow for its number holds nothing but asterisks.
bool overflowed(std::string_view field) { return field.find('*') != std::string_view::npos; }

std::string without_leading_blanks(const std::string& field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? field : field.substr(first);
}

// A number that does not fit its field keeps a blank before it, so that it
// stays apart from what precedes it on the record: the field widens to that
// blank and the number's own text, w characters at least.
std::string widened(const std::string& field, int w) {
  const std::string text = " " + without_leading_blanks(field);
  return right_align(text, std::max(w, static_cast<int>(text.size())));
}

std::string integer_field(long long value, int w, int m, Overflow overflow) {
  const std::string field = format_I(value, w, m);
  if (overflow == Overflow::asterisks || !overflowed(field)) return field;
  return widened(format_I(value, kIntegerRoom + std::max(m, 0), m), w);
}

std::string real_field(Edit what, double x, int w, int d, int e) {
  switch (what) {
    case Edit::F: return format_F(x, w, d);
    case Edit::E: return format_E(x, w, d, e);
    case Edit::ES: return format_ES(x, w, d, e);
    default: assert(what == Edit::G); return format_G(x, w, d, e);
  }
}

// The first form that fits a w-character field, tried in w - 1 characters
// behind a blank, then in all w; empty when none does.
template <typename Form>
std::string first_fitting(int w, int most, int fewest, Form form) {
  for (int room = w - 1; room <= w; ++room) {
    if (room < 1) continue;
    for (int k = most; k >= fewest; --k) {
      const std::string field = form(room, k);
      if (!overflowed(field)) return std::string(static_cast<std::size_t>(w - room), ' ') + field;
    }
  }
  return std::string();
}

// An F field too narrow for x: fewer decimals, else the exponent form, else
// a wider field. One significant digit says too little, and an F form longer
// than the digits a double carries shows digits that mean nothing.
std::string fitted_fixed(double x, int w, int d) {
  std::string field = first_fitting(w, d - 1, 1, [x](int room, int k) { return format_F(x, room, k); });
  if (!field.empty()) return field;
  const int digits = std::max(d, kFewestExponentDigits);
  field = first_fitting(w, digits, kFewestExponentDigits, [x](int room, int k) { return format_E(x, room, k); });
  if (!field.empty()) return field;
  const std::string fixed = without_leading_blanks(format_F(x, d + static_cast<int>(kFixedRoom), d));
  const auto fixed_digits = std::count_if(fixed.begin(), fixed.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (fixed_digits <= kCarriedDigits) return widened(fixed, w);
  return widened(format_E(x, digits + kWideRealRoom, digits), w);
}

std::string fitted_real(Edit what, double x, int w, int d, int e, Overflow overflow) {
  std::string field = real_field(what, x, w, d, e);
  if (overflow == Overflow::asterisks || !overflowed(field)) return field;
  if (!std::isfinite(x)) return widened(format_non_finite(x, kShortWordRoom), w);
  if (what == Edit::F) return fitted_fixed(x, w, d);
  const int wide = d + e + kWideRealRoom;
  field = real_field(what, x, wide, d, e);
  // Ee may hold too few exponent digits, which no width mends.
  if (overflowed(field)) field = real_field(what, x, wide, d, 0);
  return widened(field, w);
}

}  // namespace

std::string fitted_I(long long value, int w) { return integer_field(value, w, -1, Overflow::fit); }

std::string fitted_F(double x, int w, int d) { return fitted_real(Edit::F, x, w, d, 0, Overflow::fit); }

// ---------------------------------------------------------------------------
// Format strings

namespace {

enum class NodeKind { data, literal, skip, tab, slash, group };

// One element of a parsed format. Data descriptors carry their edit and
// w, d, e (or m for I); a group carries its children.
struct FormatNode {
  NodeKind kind = NodeKind::data;
  int repeat = 1;
  Edit descriptor = Edit::I;
  int w = -1;              // -1: not given (A takes the text's own width)
  int d = -1;              // d, or m for I (-1: not given)
  int e = 0;
  std::string text;        // the literal
  std::vector<FormatNode> children;
};

class FormatParser {
 public:
  explicit FormatParser(std::string_view format) : source(format) {}

  std::vector<FormatNode> parse() {
    skip_blanks();
    std::vector<FormatNode> nodes;
    if (peek() == '(') {
      ++position;
      nodes = parse_list(')');
      skip_blanks();
      assert(position == source.size() && "text after the closing parenthesis of a format");
    } else {
      nodes = parse_list('\0');
    }
    return nodes;
  }

 private:
  char peek() const { return position < source.size() ? source[position] : '\0'; }
  char upper_peek() const {
    const char c = peek();
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  void skip_blanks() {
    while (position < source.size() && source[position] == ' ') ++position;
  }
  bool at_digit() const { return peek() >= '0' && peek() <= '9'; }

  int parse_number() {
    assert(at_digit() && "a number is missing in a format");
    int value = 0;
    while (at_digit()) {
      value = value * 10 + (peek() - '0');
      ++position;
    }
    return value;
  }
  int parse_optional_number(int absent) {
    skip_blanks();
    return at_digit() ? parse_number() : absent;
  }

  // Elements up to the closing character; commas between them are optional.
  std::vector<FormatNode> parse_list(char closing) {
    std::vector<FormatNode> nodes;
    for (;;) {
      skip_blanks();
      if (peek() == ',') {
        ++position;
        continue;
      }
      if (peek() == closing) {
        if (closing != '\0') ++position;
        return nodes;
      }
      assert(peek() != '\0' && "a format ends inside a group");
      nodes.push_back(parse_element());
    }
  }

  FormatNode parse_element() {
    FormatNode node;
    const bool counted = at_digit();
    const int count = counted ? parse_number() : 1;
    skip_blanks();
    const char c = upper_peek();
    if (c == '\'' || c == '"') {
      assert(!counted && "a repeat count before a literal");
      node.kind = NodeKind::literal;
      node.text = parse_literal(c);
      return node;
    }
    ++position;
    node.repeat = count;
    switch (c) {
      case '(':
        node.kind = NodeKind::group;
        node.children = parse_list(')');
        return node;
      case '/':
        node.kind = NodeKind::slash;
        return node;
      case 'X':  // a bare X counts as 1X, as many compilers take it
        node.kind = NodeKind::skip;
        node.repeat = 1;
        node.w = count;
        return node;
      case 'T':
        assert(!counted && "a repeat count before T");
        node.kind = NodeKind::tab;
        node.w = parse_optional_number(-1);
        assert(node.w >= 1 && "T needs its column");
        return node;
      default:
        parse_data_descriptor(node, c);
        return node;
    }
  }

  // Iw[.m], Fw.d, Ew.d[Ee], ESw.d[Ee], Gw.d[Ee], A[w].
  void parse_data_descriptor(FormatNode& node, char c) {
    node.kind = NodeKind::data;
    switch (c) {
      case 'I': node.descriptor = Edit::I; break;
      case 'F': node.descriptor = Edit::F; break;
      case 'E': node.descriptor = Edit::E; break;
      case 'G': node.descriptor = Edit::G; break;
      case 'A': node.descriptor = Edit::A; break;
      default: assert(false && "unknown edit descriptor in a format");
    }
    if (c == 'E' && upper_peek() == 'S') {
      ++position;
      node.descriptor = Edit::ES;
    }
    node.w = parse_optional_number(-1);
    assert((c == 'A' || node.w >= 1) && "a field width is missing in a format");
    if (c == 'A') return;
    skip_blanks();
    if (peek() == '.') {
      ++position;
      node.d = parse_optional_number(-1);
      assert(node.d >= 0 && "a digit count is missing in a format");
      skip_blanks();
      if (upper_peek() == 'E' && (c == 'E' || c == 'G')) {
        ++position;
        node.e = parse_optional_number(-1);
        assert(node.e >= 1 && "an exponent width is missing in a format");
      }
    }
    assert((c == 'I' || node.d >= 0) && "a digit count is missing in a format");
  }

  // A quoted text; the quote doubled stands for itself.
  std::string parse_literal(char quote) {
    ++position;
    std::string text;
    for (;;) {
      assert(position < source.size() && "an unterminated literal in a format");
      const char c = source[position++];
      if (c == quote) {
        if (peek() != quote) return text;
        ++position;
      }
      text.push_back(c);
    }
  }

  std::string_view source;
  std::size_t position = 0;
};

// Carries out a parsed format over the items, record by record: into the
// records it returns, or, given a stream, onto the stream, each record
// followed by '\n'. Each record is made in the given text, emptied first.
class FormatWriter {
 public:
  FormatWriter(const std::vector<FormatItem>& items, Overflow overflow, std::string& record,
               std::ostream* out = nullptr)
      : items(items), overflow(overflow), out(out), record(record) {
    record.clear();
  }

  std::vector<std::string> run(const std::vector<FormatNode>& nodes) {
    // Reversion restarts at the last top-level group, or at the start.
    std::size_t restart = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k)
      if (nodes[k].kind == NodeKind::group) restart = k;
    std::size_t from = 0;
    for (;;) {
      [[maybe_unused]] const std::size_t before = next_item;
      if (!run_list(nodes, from)) break;
      if (next_item == items.size()) break;
      assert(next_item > before && "items remain but the format edits none");
      end_record();
      from = restart;
    }
    end_record();
    return records;
  }

 private:
  // false when the items ran out at a data descriptor: the write ends there.
  bool run_list(const std::vector<FormatNode>& nodes, std::size_t from) {
    for (std::size_t k = from; k < nodes.size(); ++k)
      for (int r = 0; r < nodes[k].repeat; ++r)
        if (!run_node(nodes[k])) return false;
    return true;
  }

  bool run_node(const FormatNode& node) {
    switch (node.kind) {
      case NodeKind::group:
        return run_list(node.children, 0);
      case NodeKind::literal:
        put(node.text);
        return true;
      case NodeKind::skip:
        column += static_cast<std::size_t>(node.w);
        return true;
      case NodeKind::tab:
        column = static_cast<std::size_t>(node.w - 1);
        return true;
      case NodeKind::slash:
        end_record();
        return true;
      case NodeKind::data:
        if (next_item == items.size()) return false;
        put(edit(node, items[next_item++]));
        return true;
    }
    return true;
  }

  std::string edit(const FormatNode& node, const FormatItem& item) const {
    const Edit what = node.descriptor;
    if (const auto* text = std::get_if<std::string>(&item)) {
      assert((what == Edit::A || what == Edit::G) && "a text item under a numeric edit descriptor");
      return node.w < 0 ? *text : format_A(*text, node.w);
    }
    assert(what != Edit::A && "a number under an A edit descriptor");
    if (const auto* integer = std::get_if<int>(&item)) {
      if (what == Edit::I || what == Edit::G)
        return integer_field(*integer, node.w, what == Edit::I ? node.d : -1, overflow);
      return fitted_real(what, static_cast<double>(*integer), node.w, node.d, node.e, overflow);
    }
    assert(what != Edit::I && "a real item under an I edit descriptor");
    return fitted_real(what, std::get<double>(item), node.w, node.d, node.e, overflow);
  }

  // Writes at the current column, over what a T moved back over; a gap left
  // by X or T is blank only once something is written after it.
  void put(const std::string& text) {
    if (record.size() < column + text.size()) record.resize(column + text.size(), ' ');
    record.replace(column, text.size(), text);
    column += text.size();
  }

  void end_record() {
    if (out != nullptr) *out << record << '\n';
    else records.push_back(record);
    record.clear();
    column = 0;
  }

  const std::vector<FormatItem>& items;
  const Overflow overflow;
  std::ostream* const out;
  std::string& record;
  std::size_t next_item = 0;
  std::size_t column = 0;
  std::vector<std::string> records;
};

// The reports write the same layouts over and over (every bootstrap fit
// writes a whole report), so each distinct format is parsed once. A full
// cache starts afresh, so that formats built at run time cannot make it grow
// without bound. The reference is valid until the next call.
constexpr std::size_t kCachedFormats = 512;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

const std::vector<FormatNode>& parsed_format(std::string_view format) {
  static std::unordered_map<std::string, std::vector<FormatNode>, TextHash, std::equal_to<>> cache;
  const auto found = cache.find(format);
  if (found != cache.end()) return found->second;
  if (cache.size() >= kCachedFormats) cache.clear();
  return cache.emplace(std::string(format), FormatParser(format).parse()).first->second;
}

}  // namespace

std::vector<std::string> format_records(std::string_view format, const std::vector<FormatItem>& items,
                                        Overflow overflow) {
  std::string record;
  return FormatWriter(items, overflow, record).run(parsed_format(format));
}

void write_formatted(std::ostream& out, std::string_view format, const std::vector<FormatItem>& items,
                     Overflow overflow) {
  // The record keeps its storage from one write to the next.
  static std::string record;
  FormatWriter(items, overflow, record, &out).run(parsed_format(format));
}

// ---------------------------------------------------------------------------
// Free format

std::string free_format_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  assert(result.ec == std::errc());
  return std::string(buffer, result.ptr);
}

std::string free_format_line(const std::vector<FormatItem>& items) {
  std::string line;
  for (const FormatItem& item : items) {
    line += ' ';
    if (const auto* integer = std::get_if<int>(&item)) line += std::to_string(*integer);
    else if (const auto* real = std::get_if<double>(&item)) line += free_format_number(*real);
    else line += std::get<std::string>(item);
  }
  if (line.empty()) line = " ";
  return line + '\n';
}

void write_free(std::ostream& out, const std::vector<FormatItem>& items) { out << free_format_line(items); }
