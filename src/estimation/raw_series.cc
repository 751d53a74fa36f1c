// Raw series to lagged correlations (EstimationEngine::lagged_covariances_from_raw)
// and the RawSeriesRecord.
#include "estimation/raw_series.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "estimation/estimation_engine.h"
#include "util/data_layout.h"
#include "util/fatal_stop.h"
#include "util/free_format_reader.h"
#include "util/fortran_format.h"

namespace {

// The record's one field, NT x p (record_file.h).
constexpr auto raw_series_fields = [](auto& f, auto& x, int NT, int p) { f.field(x, NT, p); };

// A block that cannot be read ends the run: the values would otherwise be
// silently incomplete.
[[noreturn]] void raw_read_error(std::ostream& report, std::ostream& console, const RawBlockLabel& label,
                                 const std::string& cause) {
  const std::string line = "*** Error: cannot read the raw series of data set" + fitted_I(label.dataset, 5) +
                           ", individual" + fitted_I(label.individual, 5) + ": " + cause;
  stop_with_lines(report, console, line + '\n');
}

void read_block(std::istream& input_unit, std::ostream& report, std::ostream& console, const RawBlockLabel& label,
                int NT, int p, Matrix& x) {
  std::vector<double> values;
  const FreeReadResult result = read_free_reals(input_unit, NT * p, values);
  if (result.status == FreeReadStatus::bad_value) {
    raw_read_error(report, console, label,
                   "line " + std::to_string(result.end_line) + ": \"" + result.bad_token + "\" is not a number.");
  }
  // Checked before the count: a block that runs to the end of the file
  // names the line a value is missing from, as a block with more data
  // after it does.
  if (result.status != FreeReadStatus::slash) {
    const LayoutMisfit misfit = layout_misfit(result, one_record_per_line(result, p) ? p : 0);
    if (misfit.kind != LayoutMisfit::Kind::none)
      raw_read_error(report, console, label, describe_misfit(misfit, p, "occasion"));
  }
  if (static_cast<int>(values.size()) < NT * p) {
    raw_read_error(report, console, label,
                   std::to_string(values.size()) + " of the NT*MV = " + std::to_string(NT * p) + " values were read " +
                       where_list_ended(result) + ".");
  }
  // Sized only now: an NT the data do not carry never allocates its series.
  x.assign(NT, p, 0.0);
  int next = 0;
  for (int t = 1; t <= NT; ++t) {
    for (int j = 1; j <= p; ++j) x(t, j) = values[static_cast<std::size_t>(next++)];
  }
}

bool all_equal(const Matrix& x, int j) {
  for (int t = 2; t <= x.rows(); ++t)
    if (x(t, j) != x(1, j)) return false;
  return true;
}

}  // namespace

void write_raw_series_record(RecordFile& srd, const Matrix& x, std::ostream& console) {
  write_record_fields(srd, console, raw_series_fields, x, x.rows(), x.cols());
}

bool read_raw_series_record(RecordFile& srd, int NT, int p, Matrix& x, std::ostream& console) {
  return read_record_fields(srd, console, raw_series_fields, x, NT, p);
}

void EstimationEngine::lagged_covariances_from_raw(std::istream& input_unit, RecordFile& srd, std::ostream& report,
                                                   std::ostream& console, int NT, double CSD, int rescale,
                                                   const RawBlockLabel& label, LaggedArray& Sigma, IntVector& flags,
                                                   Matrix* MeanSD) {
  const int K = Sigma.max_lag();
  const int p = Sigma.rows();
  assert(Sigma.cols() == p && flags.size() == p && NT > 0);
  assert(MeanSD == nullptr || (MeanSD->rows() == p && MeanSD->cols() == 2));
  Sigma.fill(0.0);
  flags.fill(0);
  Matrix x;
  Vector meanx(p, 0.0);
  read_block(input_unit, report, console, label, NT, p, x);
  write_raw_series_record(srd, x, console);

  const double reciprocal = 1.0 / NT;
  for (int j = 1; j <= p; ++j) {
    double sum = 0.0;
    for (int t = 1; t <= NT; ++t) sum += x(t, j);
    meanx(j) = reciprocal * sum;
    // A series of equal values has no variance, but its rounded mean can
    // miss the values by an ulp and leave it a variance of rounding errors,
    // which a CSD of 0 would scale to correlations.
    if (all_equal(x, j)) meanx(j) = x(1, j);
    for (int t = 1; t <= NT; ++t) x(t, j) -= meanx(j);
  }
  // Later occasion in the row index; the divisor is NT at every lag.
  for (int k = 0; k <= std::min(K, NT - 1); ++k) {
    for (int j = 1; j <= p; ++j) {
      for (int i = 1; i <= p; ++i) {
        double sum = 0.0;
        for (int t = 1; t <= NT - k; ++t) sum += x(t + k, i) * x(t, j);
        Sigma(k, i, j) = sum / NT;
      }
    }
  }
  Vector sd(p, 0.0);
  for (int j = 1; j <= p; ++j) {
    sd(j) = std::sqrt(Sigma(0, j, j));
    if (sd(j) < CSD) flags(j) = 1;
  }
  if (rescale != 0) {
    // A flagged variable keeps its scale, so a constant one is never divided by 0.
    for (int j = 1; j <= p; ++j) {
      if (flags(j) == 1) continue;
      for (int k = 0; k <= K; ++k) {
        for (int b = 1; b <= p; ++b) Sigma(k, j, b) /= sd(j);
        for (int a = 1; a <= p; ++a) Sigma(k, a, j) /= sd(j);
      }
    }
  }
  if (MeanSD != nullptr) {
    for (int j = 1; j <= p; ++j) {
      (*MeanSD)(j, 1) = meanx(j);
      (*MeanSD)(j, 2) = sd(j);
    }
  }
}
