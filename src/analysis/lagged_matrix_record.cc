#include "analysis/lagged_matrix_record.h"

#include <string>
#include <string_view>

namespace {

constexpr std::size_t kDoubleBytes = sizeof(double);
constexpr std::string_view kKind = "lagged-matrix";

// The record's one field, lags 0..K of p x p (record_file.h).
constexpr auto lagged_matrix_fields = [](auto& f, auto& sigma, int K, int p) { f.field(sigma, K, p, p); };

// Lags held by a record of n doubles at width p; -1 when p does not divide it.
int lags_held(std::size_t n, int p) {
  const std::size_t block = static_cast<std::size_t>(p) * static_cast<std::size_t>(p);
  if (p < 1 || n == 0 || n % block != 0) return -1;
  return static_cast<int>(n / block) - 1;
}

}  // namespace

void write_lagged_matrix_record(RecordFile& file, const LaggedArray& sigma, std::ostream& console) {
  write_record_fields(file, console, lagged_matrix_fields, sigma, sigma.max_lag(), sigma.rows());
}

LaggedArray read_lagged_matrix_record(RecordFile& file, int K, std::initializer_list<int> widths,
                                      std::ostream& console) {
  RecordReader record = file.read_required_record(kKind, console);
  if (record.size() % kDoubleBytes != 0) record.stop(console, kKind, "does not hold whole numbers");
  const std::size_t n = record.size() / kDoubleBytes;
  // A width that holds exactly the lags needed is the one the record was
  // written at (a full-width record can also divide into more lags of a
  // smaller width); else the first width that holds enough lags; failing
  // that, the first that divides the record at all names the shortfall.
  int p = *widths.begin();
  int held = lags_held(n, p);
  for (int w : widths) {
    if (lags_held(n, w) != K) continue;
    p = w;
    held = K;
    break;
  }
  for (int w : widths) {
    if (held == K) break;
    const int lags = lags_held(n, w);
    if (lags >= K || (held < 0 && lags >= 0)) {
      p = w;
      held = lags;
    }
    if (held >= K) break;
  }
  if (held < 0) record.stop(console, kKind, "does not hold matrices of " + std::to_string(p) + " variables");
  if (held < K)
    record.stop(console, kKind,
                "holds lags 0 to " + std::to_string(held) + ", but lags 0 to " + std::to_string(K) + " are needed");
  LaggedArray stored;
  lagged_matrix_fields(record, stored, held, p);
  record.finish();
  LaggedArray sigma(K, p, p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i)
      for (int k = 0; k <= K; ++k) sigma(k, i, j) = stored(k, i, j);
  return sigma;
}
