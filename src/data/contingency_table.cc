#include "data/contingency_table.h"

#include <algorithm>
#include <cassert>

namespace {

// Moves the non-empty rows up over the empty ones, in ascending order;
// returns the number of non-empty rows.
int remove_empty_rows(IntMatrix& table, int rows, int cols) {
  int kept = 0;
  for (int i = 1; i <= rows; ++i) {
    int total = 0;
    for (int j = 1; j <= cols; ++j) total += table(i, j);
    if (total == 0) continue;
    ++kept;
    if (kept != i) {
      for (int j = 1; j <= cols; ++j) table(kept, j) = table(i, j);
    }
  }
  return kept;
}

// The same for columns, with totals over all allocated rows: the rows left
// behind by the row removal are copies of counted rows, so they change no
// column's emptiness.
int remove_empty_columns(IntMatrix& table, int rows, int cols) {
  int kept = 0;
  for (int j = 1; j <= cols; ++j) {
    int total = 0;
    for (int i = 1; i <= rows; ++i) total += table(i, j);
    if (total == 0) continue;
    ++kept;
    if (kept != j) {
      for (int i = 1; i <= rows; ++i) table(i, kept) = table(i, j);
    }
  }
  return kept;
}

}  // namespace

void build_contingency_table(std::span<const int> x, std::span<const int> y, int lag, IntMatrix& table, int& nrow,
                             int& ncol) {
  assert(x.size() == y.size() && !x.empty() && lag >= 0);
  const int nt = static_cast<int>(x.size());
  const int min_x = *std::min_element(x.begin(), x.end());
  const int min_y = *std::min_element(y.begin(), y.end());
  const int rows = *std::max_element(x.begin(), x.end()) - min_x + 1;
  const int cols = *std::max_element(y.begin(), y.end()) - min_y + 1;
  assert(table.rows() == rows && table.cols() == cols);
  table.fill(0);
  for (int t = lag + 1; t <= nt; ++t) {
    const std::size_t now = static_cast<std::size_t>(t) - 1;
    const std::size_t earlier = static_cast<std::size_t>(t - lag) - 1;
    table(x[now] - min_x + 1, y[earlier] - min_y + 1) += 1;
  }
  nrow = remove_empty_rows(table, rows, cols);
  ncol = remove_empty_columns(table, rows, cols);
}
