#pragma once
// The fit-result record: the status flags, the fit value and the reported
// solution of one fit, one binary record per analysis, read back by the
// bootstrap summaries and tests. Fields, back to back, first index fastest:
// NFLAG (9 32-bit integers), F, loadings (p, m), eps (p), Psi (m, m),
// A (a, m, m) when a > 0, B (q, m, m) when q > 0, Phi (L + 1 lags, m, m),
// Theta11 (m, m). The record carries no sizes.
#include <array>
#include <cstddef>
#include <iosfwd>

#include "analysis/fitted_model_record.h"
#include "util/matrix.h"
#include "util/record_file.h"

// The slots of NFLAG: NFLAG(k) is element k - 1 of the array.
inline constexpr std::size_t kNflagStart = 0;            // 1: start_com's flag (0 for a start read from a record)
inline constexpr std::size_t kNflagErrorVariance = 1;    // 2: a unique variance below MERRORBL
inline constexpr std::size_t kNflagPsiPivot = 2;         // 3: an element of D of Psi below 1e-15
inline constexpr std::size_t kNflagThetaPivot = 3;       // 4: an element of D of Theta below 1e-15
inline constexpr std::size_t kNflagArNotStationary = 4;  // 5: AR weights of a printed solution not stationary
inline constexpr std::size_t kNflagMaNotIdentified = 5;  // 6: MA weights of a printed solution not identified
inline constexpr std::size_t kNflagUnconverged = 6;      // 7: the iteration ended unconverged at its best point
inline constexpr std::size_t kNflagNrep = 7;             // 8: nrep of STPCON
inline constexpr std::size_t kNflagNacb = 8;             // 9: nacb of STPCON
inline constexpr int kStatusFlagCount = 9;

struct FitResultRecord {
  std::array<int, kStatusFlagCount> NFLAG{};
  double F = 0.0;
  Matrix loadings;   // (p, m)
  Vector eps;        // (p)
  Matrix psi;        // (m, m)
  Matrix3 A;         // (a, m, m), lag first; empty when a = 0
  Matrix3 B;         // (q, m, m), lag first; empty when q = 0
  LaggedArray phi;   // (L, m, m): lags 0..L
  Matrix Theta11;    // (m, m): Phi(0) - Psi of the solution printed last
};

// Appends the record; phi may hold more lags than sizes.L, of which lags
// 0..L are written. Nothing is written when a = q = 0. A write the system
// refuses stops the run with a line on console.
void write_fit_result_record(RecordFile& file, const FitResultRecord& record, const ModelRecordSizes& sizes,
                             std::ostream& console);

// Reads the next record at the given sizes (a + q > 0). The end of the file,
// and a record whose length differs from the sizes' payload, stop the run
// with a console line naming the file and the record number.
FitResultRecord read_fit_result_record(RecordFile& file, const ModelRecordSizes& sizes, std::ostream& console);
