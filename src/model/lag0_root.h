#pragma once
// Draws for the parametric bootstrap of a P-technique analysis: independent
// normal vectors with the model-implied lag-0 correlation matrix.
#include <iosfwd>

#include "util/matrix.h"
#include "util/random.h"

// Pivot tolerance of the sampling root, relative to the diagonal of A.
inline constexpr double kSamplingRootTolerance = 1e-4;

// Square-root (Cholesky) factor of the packed symmetric positive
// semidefinite A of order N (lower triangle row by row): T (packed, resized)
// with A = T T' when every pivot is accepted. A pivot not above tolerance
// |A(i, i)| is set to zero with its whole column. det is the product of the
// accepted pivots (0 after a zero pivot); nzero counts the zero pivots,
// negated when A was found not to be positive semidefinite; rmin is the
// smallest pivot relative to max(|A(i, i)|, tolerance). N < 1 writes
// " SUBROUTINE TRI . N =" and N (I4) to the report and stops the run.
void TRI(double tolerance, const Vector& A, int N, Vector& T, double& det, int& nzero, double& rmin,
         std::ostream& report);

// The lower square-root factor Sigma0Root (p x p, resized) of Sigma0 =
// loadings phi0 loadings' with a unit diagonal, as TRI (tolerance
// kSamplingRootTolerance) gives it. Returns TRI's nzero: negative when
// Sigma0 is not positive semidefinite, and the root is then its accepted
// part.
int sigma0_root(const Matrix& loadings, const Matrix& phi0, Matrix& Sigma0Root, std::ostream& report);

// Overwrites x (p x nt) with nt independent draws from N(0, Sigma0),
// Sigma0 = loadings phi0 loadings' with a unit diagonal: deviates for
// occasion t = 1..nt, variable i = 1..p inner (exactly p nt of them), each
// column multiplied by the lower root of Sigma0. loadings (p x m) and phi0
// (m x m) are not changed; what x held is never read. A Sigma0 that is not
// positive semidefinite keeps its accepted part of the root; the first time
// that happens while indefinite_noted is false, a note goes to the report
// and indefinite_noted becomes true (the caller clears it per data set).
void sample_from_sigma0(int p, int nt, const Matrix& loadings, const Matrix& phi0, Matrix& x,
                        RandomGeneratorState& random_state, std::ostream& report, bool& indefinite_noted);
