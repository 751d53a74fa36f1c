/*
 * Gives each reported element the next value of one running counter k, matrix by matrix in a fixed
 * order. Elements that a confirmatory model may fix come first, those that are always reported
 * follow. expected_count works out the total separately, and the counter must end on it.
 */
#include "bootstrap/summaries/quantity_numbering.h"

#include <ostream>
#include <string>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

[[noreturn]] void stop_with(std::ostream& console, const char* message) {
  stop_with_lines(console, free_format_line({std::string(message)}));
}

// The expected count: TYPE 1 reports every loading, weight and shock
// covariance; TYPE 2 the k that its patterns left free.
int expected_count(const ModelSpecification& spec, int k) {
  const int mv = spec.mv, nf = spec.nf;
  // Unique variances, Theta11 with its diagonal, Phi(0) above the diagonal, and full lagged
  // matrices: mv = 6, nf = 2, nlag = 1 gives 6 + 3 + 1 + 4 = 14.
  const int functions = mv + nf * (nf + 1) / 2 + nf * (nf - 1) / 2 + spec.nlag * nf * nf;
  // k is not used here, so for an exploratory model the final check also covers the loops over
  // loadings, weights and Psi.
  if (spec.fatype == kExploratory) return mv * nf + (spec.nar + spec.nma) * nf * nf + nf * (nf + 1) / 2 + functions;
  return k + functions;
}

// k is passed by reference so that the MA weights continue where the AR weights stopped.
void number_weights(const ModelSpecification& spec, int lags, const IntMatrix3& fix, IntMatrix3& index, int& k) {
  const int nf = spec.nf;
  index.assign(lags, nf, nf, 0);
  for (int l = 1; l <= lags; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i)
        if (spec.fatype == kExploratory || fix(l, i, j) != 0) index(l, i, j) = ++k;
}

}  // namespace

QuantityIndex number_reported_quantities(const ModelSpecification& spec, std::ostream& console) {
  const int mv = spec.mv, nf = spec.nf;
  if (spec.fatype != kExploratory && spec.fatype != kConfirmatory)
    stop_with(console, "Error in specifying the dynamic factor analysis type");
  const bool all = spec.fatype == kExploratory;
  QuantityIndex index;
  int k = 0;
  index.INDEX_L.assign(mv, nf, 0);
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= mv; ++i)
      if (all || spec.loadfix(i, j) != 0) index.INDEX_L(i, j) = ++k;
  number_weights(spec, spec.nar, spec.Afix, index.INDEX_A, k);
  number_weights(spec, spec.nma, spec.Bfix, index.INDEX_B, k);
  index.INDEX_Psi.assign(nf, nf, 0);
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= j; ++i)
      if (all || spec.psifix(i, j) != 0) index.INDEX_Psi(i, j) = ++k;
  // This has to come before eps is numbered: k must hold only the loadings, weights and Psi
  // elements, or the later groups would be counted twice.
  index.Ncount = expected_count(spec, k);

  index.Index_eps.assign(mv, 0);
  for (int i = 1; i <= mv; ++i) index.Index_eps(i) = ++k;
  index.INDEX_Theta11.assign(nf, nf, 0);
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= j; ++i) index.INDEX_Theta11(i, j) = ++k;
  index.INDEX_Phi.assign(spec.nlag, nf, nf, 0);
  // The diagonal of Phi(0) keeps number 0, so column 1 has nothing to number.
  for (int j = 2; j <= nf; ++j)
    for (int i = 1; i <= j - 1; ++i) index.INDEX_Phi(0, i, j) = ++k;
  // Lagged matrices need not be symmetric, so both triangles get numbers.
  for (int l = 1; l <= spec.nlag; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i) index.INDEX_Phi(l, i, j) = ++k;

  if (k != index.Ncount) stop_with(console, "AllParameters does not match Ncount");
  return index;
}
