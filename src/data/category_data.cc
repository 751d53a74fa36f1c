#include "data/category_data.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <string>
#include <vector>

#include "util/data_layout.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/free_format_reader.h"

namespace {

// The three lines of a case that cannot be read, then where: the data set,
// the individual, the case and what went wrong on which line.
[[noreturn]] void stop_on_unreadable_case(std::ostream& report_unit, std::ostream& console,
                                          const CategoryBlockLabel& label, int case_number,
                                          const std::string& cause) {
  stop_with_lines(report_unit, console,
                  free_format_line({std::string("*** Error: cannot read data file. Some possible causes:")}) +
                      free_format_line({std::string("*** (1) Number of cases or variables is incorrect.")}) +
                      free_format_line({std::string("*** (2) Data does not consist of integers.")}) +
                      free_format_line({std::string("*** Data set ") + std::to_string(label.dataset) +
                                        ", individual " + std::to_string(label.individual) + ": case " +
                                        std::to_string(case_number) + " could not be read: " + cause}));
}

std::string read_failure(const FreeReadResult& result, int codes_read, int p) {
  if (result.status == FreeReadStatus::bad_value)
    return "line " + std::to_string(result.end_line) + ": \"" + result.bad_token + "\" is not an integer.";
  return std::to_string(codes_read) + " of its MV = " + std::to_string(p) + " codes were read " +
         where_list_ended(result) + ".";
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
  // The first case decides the layout: one case per line when its first
  // line holds exactly p codes.
  int per_line = 0;
  for (int i = 1; i <= nt; ++i) {
    const FreeReadResult result = read_free_integers(input_unit, p, codes);
    if (i == 1 && one_record_per_line(result, p)) per_line = p;
    // A case cut short by the end of the file names its short line, as a
    // short line with more cases after it does.
    if (result.status == FreeReadStatus::ok || result.status == FreeReadStatus::end_of_file) {
      const LayoutMisfit misfit = layout_misfit(result, per_line);
      if (misfit.kind != LayoutMisfit::Kind::none)
        stop_on_unreadable_case(report_unit, console, label, i, describe_misfit(misfit, p, "case"));
    }
    // A "/" or the end of the file before the p-th code is as fatal as a
    // bad item: the missing codes are never silently taken as zeros.
    if (result.status != FreeReadStatus::ok || static_cast<int>(codes.size()) != p)
      stop_on_unreadable_case(report_unit, console, label, i, read_failure(result, static_cast<int>(codes.size()), p));
    occasions.insert(occasions.end(), codes.begin(), codes.end());
  }
  datamatrix.assign(nt, p, 0);
  for (int i = 1; i <= nt; ++i)
    for (int v = 1; v <= p; ++v)
      datamatrix(i, v) = occasions[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(p) + static_cast<std::size_t>(v - 1)];
  sizevector.assign(p, 0);
  for (int v = 1; v <= p; ++v) {
    const long long spread = code_spread(datamatrix, v);
    if (spread > kMaxSpread)
      stop_with_lines(report_unit, console,
                      free_format_line({std::string("*** Error: range of values for variable number"), v}) +
                          free_format_line({std::string("*** exceeds the limits of this program.")}) +
                          free_format_line({std::string("***    MAX - MIN + 1 cannot exceed 10.")}));
    sizevector(v) = static_cast<int>(spread);
  }
}
