/*
 * Prints two matrices of equal shape, the lower and the upper bounds, as one table of text cells.
 * Headings, marks and cells all take 17 columns per interval after an 8-column name field, so a
 * change to one format has to be matched in the others.
 */
#include "bootstrap/summaries/interval_table.h"

#include <cassert>
#include <string>
#include <vector>

#include "util/fortran_format.h"
#include "util/text_file.h"

namespace {

constexpr int kCellWidth = 15;  // "(" F5.2 ",  " F5.2 ")"
constexpr double kUnformedBound = 1e10;

std::string interval_cell(double lower, double upper) {
  // Both bounds must exceed the limit; a single huge bound is still printed. The blanks keep the
  // cell's full width.
  if (lower > kUnformedBound && upper > kUnformedBound) return std::string(kCellWidth, ' ');
  return "(" + format_F(lower, 5, 2) + ",  " + format_F(upper, 5, 2) + ")";
}

}  // namespace

void print_interval_table(std::ostream& unit, const Matrix& lower, const Matrix& upper, const NameList& row_names,
                          const NameList& col_names) {
  const int n = lower.rows();
  const int m = lower.cols();
  assert(upper.rows() == n && upper.cols() == m);
  assert(row_names.size() >= n && col_names.size() >= m);
  std::vector<FormatItem> names, marks;
  for (int j = 1; j <= m; ++j) {
    names.emplace_back(pad_to(col_names(j), 8));
    marks.emplace_back(std::string(" Lower   Upper "));
  }
  // 5 + 8 + 4 = 17 columns per name, the same as 2 + 15 for a cell.
  write_formatted(unit, "(8X,10(5X,A8,4X))", names);
  write_formatted(unit, "(8X,10(2X,A15))", marks);
  for (int i = 1; i <= n; ++i) {
    std::vector<FormatItem> items{pad_to(row_names(i), 8)};
    for (int j = 1; j <= m; ++j) items.emplace_back(interval_cell(lower(i, j), upper(i, j)));
    write_formatted(unit, "(A8,10(2X,A15))", items);
  }
}
