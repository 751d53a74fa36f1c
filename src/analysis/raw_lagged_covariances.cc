/*
 * Turns one individual's raw series into lagged covariances, or correlations on request. The
 * series is read and checked as a whole, then recorded before centring overwrites it in place, so
 * the record keeps the values as read. The standard deviations come from the lag 0 diagonal, so
 * flags and rescaling wait until the lagged sums are done.
 */
#include "analysis/raw_lagged_covariances.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "util/fatal_stop.h"
#include "util/free_format_reader.h"

namespace {

[[noreturn]] void stop_with_error(std::ostream& report, std::ostream& console, const std::string& message) {
  report << message << '\n';
  console << message << std::endl;
  throw FatalStop{};
}

// x (NT x mv), occasion by occasion as the file holds them.
Matrix read_series(std::istream& input, int NT, int mv, const std::string& where, std::ostream& report,
                   std::ostream& console) {
  std::vector<double> values;
  const FreeReadResult read = read_free_reals(input, NT * mv, values);
  if (read.status == FreeReadStatus::bad_value)
    stop_with_error(report, console,
                    " ERROR: the raw series of " + where + " cannot be read: \"" + read.bad_token +
                        "\" is not a number");
  if (static_cast<int>(values.size()) < NT * mv)
    stop_with_error(report, console,
                    " ERROR: the raw series of " + where + " end after " + std::to_string(values.size()) +
                        " of their " + std::to_string(NT * mv) + " values");
  Matrix x(NT, mv);
  std::size_t n = 0;
  for (int t = 1; t <= NT; ++t)
    for (int j = 1; j <= mv; ++j) x(t, j) = values[n++];
  return x;
}

}  // namespace

void raw_lagged_covariances(std::istream& input, RecordFile& raw_file, int NT, double CSD, bool rescale,
                            const std::string& where, LaggedArray& out, IntVector& flags, Matrix& MeanSD,
                            std::ostream& report, std::ostream& console) {
  const int mv = out.rows();
  const int L = out.max_lag();
  Matrix x = read_series(input, NT, mv, where, report, console);
  RecordWriter record;
  record.put_array(x);
  raw_file.write_record(record);

  MeanSD.assign(2, mv, 0.0);
  for (int j = 1; j <= mv; ++j) {
    double sum = 0.0;
    for (int t = 1; t <= NT; ++t) sum += x(t, j);
    MeanSD(1, j) = sum / NT;
    for (int t = 1; t <= NT; ++t) x(t, j) -= MeanSD(1, j);
  }
  for (int v = 0; v <= L; ++v)
    for (int k = 1; k <= mv; ++k)
      for (int j = 1; j <= mv; ++j) {
        double sum = 0.0;
        for (int t = 1; t <= NT - v; ++t) sum += x(t + v, j) * x(t, k);
        // The divisor stays NT although only NT - v products are summed (98 of them for NT = 100,
        // v = 2), which keeps the block Toeplitz matrix of these lags nonnegative definite. A lag
        // of NT or more has no products and gives 0.
        out(v, j, k) = sum / NT;
      }
  flags.assign(mv, 0);
  Vector sd(mv);
  for (int j = 1; j <= mv; ++j) {
    // Kept apart from out, because the rescaling below overwrites out(0, j, j) while its root is
    // still needed as divisor.
    sd(j) = std::sqrt(out(0, j, j));
    MeanSD(2, j) = sd(j);
    flags(j) = sd(j) < CSD ? 1 : 0;
  }
  if (!rescale) return;
  for (int j = 1; j <= mv; ++j) {
    if (flags(j) != 0) continue;
    // Cell (j, j) is divided twice, so a variance of 4 with SD 2 becomes 1. Cell (j, i) gets its
    // division by SD_i in the turn of i, or not at all when i is flagged.
    for (int i = 1; i <= mv; ++i)
      for (int v = 0; v <= L; ++v) {
        out(v, j, i) /= sd(j);
        out(v, i, j) /= sd(j);
      }
  }
}
