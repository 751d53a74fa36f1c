#include "data/category_data.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <string>
#include <vector>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/free_format_reader.h"

namespace {

void write_read_error(std::ostream& out, const CategoryBlockLabel& label, int case_number) {
  write_free(out, {std::string("*** Error: cannot read data file. Some possible causes:")});
  write_free(out, {std::string("*** (1) Number of cases or variables is incorrect.")});
  write_free(out, {std::string("*** (2) Data does not consist of integers.")});
  write_free(out, {std::string("*** Data set ") + std::to_string(label.dataset) + ", individual " +
                   std::to_string(label.individual) + ": case " + std::to_string(case_number) +
                   " could not be read."});
}

void write_range_error(std::ostream& out, int v) {
  write_free(out, {std::string("*** Error: range of values for variable number"), v});
  write_free(out, {std::string("*** exceeds the limits of this program.")});
  write_free(out, {std::string("***    MAX - MIN + 1 cannot exceed 10.")});
}

constexpr long long kMaxSpread = 10;

}  // namespace

std::span<const int> variable_codes(const IntMatrix& datamatrix, int v) {
  assert(1 <= v && v <= datamatrix.cols());
  const std::size_t nt = static_cast<std::size_t>(datamatrix.rows());
  return {datamatrix.data() + static_cast<std::size_t>(v - 1) * nt, nt};
}

long long code_spread(const IntMatrix& datamatrix, int v) {
  const std::span<const int> x = variable_codes(datamatrix, v);
  if (x.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  // In 64 bits: codes near both ends of the int range must not overflow.
  return static_cast<long long>(*hi) - static_cast<long long>(*lo) + 1;
}

void read_raw_data(std::istream& input_unit, std::ostream& report_unit, std::ostream& console, int nt, int p,
                   const CategoryBlockLabel& label, IntMatrix& datamatrix, IntVector& sizevector) {
  assert(nt >= 1 && p >= 1);
  // The codes are kept occasion by occasion as they are read, and the matrix
  // is sized once they all are: an NT the data do not carry allocates nothing.
  std::vector<int> occasions;
  std::vector<int> codes;
  for (int i = 1; i <= nt; ++i) {
    const FreeReadResult result = read_free_integers(input_unit, p, codes);
    // A "/" or the end of the file before the p-th code is as fatal as a
    // bad item: the missing codes are never silently taken as zeros.
    if (result.status != FreeReadStatus::ok || static_cast<int>(codes.size()) != p) {
      write_read_error(report_unit, label, i);
      write_read_error(console, label, i);
      throw FatalStop{};
    }
    occasions.insert(occasions.end(), codes.begin(), codes.end());
  }
  datamatrix.assign(nt, p, 0);
  for (int i = 1; i <= nt; ++i)
    for (int v = 1; v <= p; ++v)
      datamatrix(i, v) = occasions[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(p) + static_cast<std::size_t>(v - 1)];
  sizevector.assign(p, 0);
  for (int v = 1; v <= p; ++v) {
    const long long spread = code_spread(datamatrix, v);
    if (spread > kMaxSpread) {
      write_range_error(report_unit, v);
      write_range_error(console, v);
      throw FatalStop{};
    }
    sizevector(v) = static_cast<int>(spread);
  }
}
