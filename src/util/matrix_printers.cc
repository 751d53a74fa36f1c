#include "util/matrix_printers.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <ostream>
#include <vector>

#include "util/fortran_format.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

const std::string kNumberedLabels = "********";

// A label as the layouts take it: blank-padded to 8 characters.
std::string name_field(const NameList& names, int i) { return pad_to(names(i), kNameLength); }

// The name moved to the right end of its 8 characters (trailing blanks first).
std::string right_adjusted(const std::string& name) {
  const std::size_t last = name.find_last_not_of(' ');
  if (last == std::string::npos) return name;
  const std::string text = name.substr(0, last + 1);
  return std::string(name.size() - text.size(), ' ') + text;
}

// The name moved to the left end of its 8 characters (leading blanks last).
std::string left_adjusted(const std::string& name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return name;
  return pad_to(name.substr(first), name.size());
}

double largest_finite_magnitude(const Matrix& x) {
  double v = 0.0;
  for (int k = 0; k < x.size(); ++k) {
    const double e = x.data()[k];
    if (std::isfinite(e)) v = std::max(v, std::abs(e));
  }
  return v;
}

// Number of decimal digits of v truncated toward zero; 0 when v < 1.
int integer_digits(double v) {
  constexpr double kIntRange = 2147483648.0;  // 2^31
  if (v < kIntRange) {
    std::string field(10, ' ');  // holds every int
    [[maybe_unused]] const int status = int_to_text(static_cast<int>(v), field);
    assert(status == 0);
    const std::size_t last = field.find_last_not_of(' ');
    return last == std::string::npos ? 0 : static_cast<int>(last + 1);
  }
  // Past the int range the digits of the exact integer value are counted.
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::trunc(v), std::chars_format::fixed);
  return static_cast<int>(result.ptr - digits);
}

// Read access to the flat array of print_matrix_auto_format.
struct FlatMatrix {
  const double* x;
  int lda;
  bool packed;  // the lower triangle row by row
  double operator()(int i, int j) const {
    if (packed) return x[packed_index(i, j) - 1];
    return x[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda) + static_cast<std::size_t>(i - 1)];
  }
};

constexpr double kSmallestLargest = 1e-10;  // the scan for the largest magnitude starts here
// The general layout of very large magnitudes takes as many decimals as the
// magnitude has integer digits, but no more than a double carries: the field
// then stays within the widths that the layout pieces can express.
constexpr int kMaxGeneralDecimals = 15;
constexpr int kFirstPageCounter = -50;
constexpr int kLaterPageCounter = -500;

struct AutoLayout {
  bool general = false;
  int decimals = 0;
  int W = 0;   // width of a number field
  int P = 0;   // a column number ends P columns before the end of its field
  int s = 0;   // blanks before the first heading label, after the leading one
  int NC = 0;  // columns per block
};

double largest_magnitude(const FlatMatrix& a, int n, int m) {
  double v = kSmallestLargest;
  const auto scan = [&v](double e) {
    if (std::isfinite(e) && std::abs(e) > v) v = std::abs(e);
  };
  if (a.packed) {
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) scan(a(i, j));
  } else {
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= n; ++i) scan(a(i, j));
  }
  return v;
}

// K: the integer digits of v for v >= 1, 0 for 0.1 <= v < 1, and minus the
// zeros between the point and the first significant digit below that.
int magnitude_digits(double v) {
  const double L = std::log10(v);
  return static_cast<int>(L + 1.0 >= 0.0 ? std::trunc(L + 1.0) : std::trunc(L + 1e-8));
}

AutoLayout choose_layout(double v, int decimals, bool named_columns) {
  const int requested = std::clamp(decimals, -12, 7);
  const int D = std::abs(requested);
  const int K = magnitude_digits(v);
  AutoLayout layout;
  layout.decimals = D;
  layout.general = true;
  if (K < -4) {
    // Tiny magnitudes: the general layout with D decimals.
  } else if (requested >= 0) {
    if (K > 7) {
      layout.decimals = std::min(K, kMaxGeneralDecimals);
    } else if (-K < D) {
      layout.general = false;
      layout.W = std::max(K, 0) + D + 5;
      layout.P = D;
    }
  } else if (K <= D) {  // D significant digits
    layout.general = false;
    layout.decimals = D - K;
    layout.W = K >= 0 ? D + 4 : D - K + 5;
    layout.P = D - K;
  }
  if (layout.general) {
    // A general field needs a significant digit: decimals 0 would have none.
    layout.decimals = std::max(layout.decimals, 1);
    layout.W = layout.decimals + 10;
    layout.P = layout.decimals + 4;
  }
  if (named_columns) layout.W = std::max(layout.W, 10);
  layout.s = named_columns ? 10 : std::max(10 - layout.P, 0);
  // At least one column per block, however wide the field.
  layout.NC = std::max((79 - std::max(10, layout.s)) / layout.W, 1);
  return layout;
}

bool labels_are_names(const NameList& labels) { return !labels.empty() && labels(1) != kNumberedLabels; }

// A number of a layout, written through its 8-character piece.
std::string piece(int k) {
  const std::string text = int_to_format_piece(k);
  return text.substr(text.find_first_not_of(' '));
}

class AutoPrinter {
 public:
  AutoPrinter(const FlatMatrix& a, int n, int m, int decimals, const NameList& row_labels, const NameList& col_labels,
              std::ostream& unit)
      : a(a), n(n), m(m), row_labels(row_labels), col_labels(col_labels), unit(unit),
        named_rows(labels_are_names(row_labels)), named_columns(labels_are_names(col_labels)),
        layout(choose_layout(largest_magnitude(a, n, m), decimals, named_columns)) {
    assert(!named_rows || row_labels.size() >= n);
    assert(!named_columns || col_labels.size() >= m);
    const std::string nc = piece(layout.NC);
    const std::string w = piece(layout.W);
    const std::string number = (layout.general ? "G" : "F") + w + "." + piece(layout.decimals);
    row_layout = "(1X," + std::string(named_rows ? "A" : "I") + piece(kNameLength) + ",2X," + nc + number + ")";
    heading_layout = "(" + piece(1 + layout.s) + "X," + nc + (named_columns ? "A" : "I") + w + ")";
  }

  void print() {
    unit << '\n';
    for (int j1 = 1; j1 <= m; j1 += layout.NC) {
      const int j2 = std::min(j1 + layout.NC - 1, m);
      print_block(j1, j2);
      if (j2 < m) separate_blocks(j2);
    }
  }

 private:
  void print_block(int j1, int j2) {
    write_heading(j1, j2);
    const int first_row = a.packed ? j1 : 1;
    for (int i = first_row; i <= n; ++i) {
      write_row(i, j1, a.packed ? std::min(i, j2) : j2);
      ++counter;
      if (counter >= 0) {
        counter = kLaterPageCounter;
        if (i < n) {
          unit << "1\n";
          write_heading(j1, j2);
        }
      }
    }
    counter += n <= 1 ? 5 : 8;
  }

  void separate_blocks(int j2) {
    const int next_rows = a.packed ? n - j2 : n;
    if (counter + next_rows <= 0) {
      unit << std::string(n <= 1 ? 2 : 5, '\n');
    } else {
      unit << "1\n";
      counter = kLaterPageCounter;
    }
  }

  // The heading line of columns j1..j2 and the empty line below it.
  void write_heading(int j1, int j2) {
    std::vector<FormatItem> items;
    for (int j = j1; j <= j2; ++j) {
      if (named_columns) {
        items.emplace_back(right_adjusted(name_field(col_labels, j)));
      } else {
        items.emplace_back(j);
      }
    }
    write_formatted(unit, heading_layout, items);
    unit << '\n';
  }

  void write_row(int i, int j1, int j2) {
    std::vector<FormatItem> items;
    if (named_rows) {
      items.emplace_back(name_field(row_labels, i));
    } else {
      items.emplace_back(i);
    }
    for (int j = j1; j <= j2; ++j) items.emplace_back(a(i, j));
    write_formatted(unit, row_layout, items);
  }

  const FlatMatrix a;
  const int n;
  const int m;
  const NameList& row_labels;
  const NameList& col_labels;
  std::ostream& unit;
  const bool named_rows;
  const bool named_columns;
  const AutoLayout layout;
  std::string row_layout;
  std::string heading_layout;
  // Counts rows and block allowances toward the first page eject; afterwards
  // it stays far below 0 for the rest of the call.
  int counter = kFirstPageCounter;
};

}  // namespace

void print_named_matrix(std::ostream& unit, const Matrix& x, int d, const NameList& row_names,
                        const NameList& col_names) {
  assert(d >= 0);
  const int n = x.rows();
  const int m = x.cols();
  const bool has_row_names = !row_names.empty();
  const bool has_col_names = !col_names.empty();
  assert(!has_row_names || row_names.size() >= n);
  assert(!has_col_names || col_names.size() >= m);
  const int g = integer_digits(largest_finite_magnitude(x));
  const int w = std::max(12, g + d + 4);
  // The layouts hold every column of a row; a repeat count of at least 1
  // keeps them valid for an empty matrix.
  const std::string count = std::to_string(std::max(m, 1));

  if (has_col_names) {
    std::vector<FormatItem> items;
    for (int j = 1; j <= m; ++j) items.emplace_back(right_adjusted(name_field(col_names, j)));
    write_formatted(unit, std::string(has_row_names ? "(11X," : "(") + count + "A" + std::to_string(w) + ")", items);
  }
  const std::string values = count + "F" + std::to_string(w) + "." + std::to_string(d);
  const std::string row_layout = has_row_names ? "(A11," + values + ")" : "(" + values + ")";
  for (int i = 1; i <= n; ++i) {
    std::vector<FormatItem> items;
    if (has_row_names) items.emplace_back(left_adjusted(name_field(row_names, i)));
    for (int j = 1; j <= m; ++j) items.emplace_back(x(i, j));
    write_formatted(unit, row_layout, items);
  }
}

void print_matrix_auto_format(const double* x, int lda, int n, int m, int decimals, const NameList& row_labels,
                              const NameList& col_labels, std::ostream& unit) {
  assert(n >= 0 && m >= 0 && (lda == 0 || lda >= n));
  AutoPrinter(FlatMatrix{x, lda, lda == 0}, n, m, decimals, row_labels, col_labels, unit).print();
}

void print_matrix_auto_format_rect(const Matrix& x, int n, int m, int decimals, const NameList& row_labels,
                                   const NameList& col_labels, std::ostream& unit) {
  assert(0 <= n && n <= x.rows() && 0 <= m && m <= x.cols());
  AutoPrinter(FlatMatrix{x.data(), x.rows(), false}, n, m, decimals, row_labels, col_labels, unit).print();
}

std::string int_to_format_piece(int k) { return format_I(std::clamp(k, 0, 25), 8); }
