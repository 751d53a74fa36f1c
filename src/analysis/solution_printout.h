#pragma once
// The printout of one solution of the process factor model: loadings, AR
// and MA weights with the stationarity and identification conditions, the
// comparisons with the targets, the shock matrices and pivots, the implied
// factor autocorrelations with their block-Toeplitz check and the
// predicted-factor covariance.
#include <iosfwd>

#include "run/model_specification.h"
#include "util/matrix.h"

// Print modes.
inline constexpr int kPrintFull = 1;
inline constexpr int kPrintUncorrelatedFactorsAndShocks = 2;
inline constexpr int kPrintStartingValues = 3;
inline constexpr int kPrintCondensed = 4;

// The matrices of one solution. A is given exactly when NAR > 0, B when
// NMA > 0, Phi (lags 0..at least L) whenever the mode is not 3; DPsi is
// printed when given; with_dtheta prints the model's dthetaval (the diagonal
// D of Theta = L D L') as the state pivots.
struct SolutionToPrint {
  const Matrix& loadings;               // (mv, nf)
  const Matrix& Psi;                    // (nf, nf)
  const Matrix3* A = nullptr;           // (NAR, nf, nf), lag first
  const Matrix3* B = nullptr;           // (NMA, nf, nf), lag first
  const LaggedArray* Phi = nullptr;     // lags 0..K >= L, nf x nf
  const Vector* DPsi = nullptr;         // (nf)
  bool with_dtheta = false;
};

// What the printout found: 1 when the AR weights are not stationary (or
// their check could not be computed), likewise for the MA identification.
struct SolutionConditions {
  int not_stationary = 0;
  int not_identified = 0;
};

// Writes the solution to report with the names, targets, rotation weights
// and NDECIMAL of spec; L is the largest fitted lag, ma_start_status that of
// the iteration control. Target comparisons when ROT = 10 and
// compare_targets is non-zero; the rotation weights when ROT = 11 and
// compare_targets is non-zero. In modes 1, 2 and 4 BootTheta11 := Phi(0) -
// Psi; mode 3 leaves it unchanged. A companion-matrix check whose
// eigenvalues cannot be found prints a note in place of the condition line
// and counts as failed.
SolutionConditions print_solution(std::ostream& report, const ModelSpecification& spec, int L, int ma_start_status,
                                  const SolutionToPrint& solution, int print_mode, int compare_targets,
                                  Matrix& BootTheta11);
