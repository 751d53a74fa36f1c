/*
 * Prints two equally sized matrices as one table of paired cells. Each printer checks the sizes,
 * writes the column names, then gathers a row's name and cells into one item list that a
 * Fortran-style layout consumes in order. The item order must therefore match the layout's edit
 * descriptors. Cells that may show a mark instead of a number are turned into text first.
 */
#include "util/cell_tables.h"

#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "util/fortran_format.h"
#include "util/text_file.h"

namespace {

// Both marks are eight characters wide, like the F8.2 text they replace, so the columns stay
// aligned.
const std::string kUnspecifiedCell = "     ?  ";
const std::string kSignMarkedCell = "     +  ";

// Format reversion restarts at the ten-cell group, so an eleventh column
// continues on the next line in column 1 with the same cells.
constexpr const char* kTargetNamesLayout = "(12X,10(4X,A8,5X))";
constexpr const char* kTargetHeadsLayout = "(8X,10(A17))";
constexpr const char* kTargetRowLayout = "(A8,2X,10(A,F6.2,3X))";
constexpr const char* kIntervalNamesLayout = "(12X,10(5X,A8,4X))";
// A cell takes 6 + 1 + 6 + 1 + 3 = 17 columns, as in the names layout. The opening parenthesis
// comes with the item: by Fortran rules, a literal ahead of the next A would still print after a
// short row's last cell.
constexpr const char* kIntervalRowLayout = "(A8,2X,10(A,';',A,')',3X))";

std::string name_field(const NameList& names, int i) { return pad_to(names(i), kNameLength); }

std::vector<FormatItem> name_items(const NameList& names, int count) {
  std::vector<FormatItem> items;
  for (int j = 1; j <= count; ++j) items.emplace_back(name_field(names, j));
  return items;
}

// The target cell texts, with the open and the sign-marked cells replaced.
Array2<std::string> target_cells(const Matrix& T, const IntVector& row_numbers) {
  const int n = T.rows();
  const int m = T.cols();
  Array2<std::string> cells(n, m);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= n; ++i) {
      // Truncation makes 9.0 and 9.75 both open, while 8.99 and -9.0 print as numbers.
      cells(i, j) = std::trunc(T(i, j)) == kUnspecifiedTarget ? kUnspecifiedCell : fitted_F(T(i, j), 8, 2);
    }
  }
  // An empty list has to leave here, before the size check. Otherwise the marks are written last
  // and so replace a "?" as well as a number.
  if (row_numbers.empty()) return cells;
  assert(row_numbers.size() == m);
  for (int j = 1; j <= m; ++j) {
    const int r = row_numbers(j);
    // The marker rows may name a variable that is no longer among the rows.
    if (1 <= r && r <= n) cells(r, j) = kSignMarkedCell;
  }
  return cells;
}

}  // namespace

void print_target_comparison_table(std::ostream& report, const Matrix& T, const Matrix& L, const NameList& row_names,
                                   const NameList& col_names, const IntVector& row_numbers) {
  const int n = T.rows();
  const int m = T.cols();
  assert(L.rows() == n && L.cols() == m);
  assert(row_names.size() >= n && col_names.size() >= m);
  const Array2<std::string> cells = target_cells(T, row_numbers);

  write_formatted(report, kTargetNamesLayout, name_items(col_names, m));
  const std::vector<FormatItem> heads(static_cast<std::size_t>(m), std::string("Tar.   Rot."));
  write_formatted(report, kTargetHeadsLayout, heads);
  for (int i = 1; i <= n; ++i) {
    std::vector<FormatItem> items{name_field(row_names, i)};
    for (int j = 1; j <= m; ++j) {
      items.emplace_back(cells(i, j));
      items.emplace_back(L(i, j));
    }
    // Overflow::fit matters for the rotated values, which go in as numbers; the targets are
    // already text.
    write_formatted(report, kTargetRowLayout, items, Overflow::fit);
  }
}

void print_interval_matrix(std::ostream& unit, const Matrix& A, const Matrix& B, const NameList& row_names,
                           const NameList& col_names, std::optional<double> unavailable) {
  const int n = A.rows();
  const int m = A.cols();
  assert(B.rows() == n && B.cols() == m);
  assert(row_names.size() >= n && col_names.size() >= m);
  // The mark is matched by exact equality, so callers must store the very value they pass as
  // unavailable. Without one, every bound prints as a number.
  const auto bound = [&unavailable](double x, int w) {
    return unavailable && x == *unavailable ? std::string(static_cast<std::size_t>(w), '*') : fitted_F(x, w, 2);
  };

  write_formatted(unit, kIntervalNamesLayout, name_items(col_names, m));
  for (int i = 1; i <= n; ++i) {
    std::vector<FormatItem> items{name_field(row_names, i)};
    for (int j = 1; j <= m; ++j) {
      items.emplace_back("(" + bound(A(i, j), 5));
      items.emplace_back(bound(B(i, j), 6));
    }
    write_formatted(unit, kIntervalRowLayout, items);
  }
}
