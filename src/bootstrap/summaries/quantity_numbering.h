#pragma once
// The running numbers of the reported quantities of model 1: every loading,
// AR and MA weight and shock covariance that the model estimates, every
// unique variance, the predicted-factor covariance Phi(0) - Psi and the
// lagged factor correlations. Quantity k is row k of the summary table and
// of the tou file, and the key by which the matrices of limits find their
// values. The numbering is made once per run and is the same for every data
// set.
#include <iosfwd>

#include "run/model_specification.h"
#include "util/matrix.h"

// Quantity numbers, 0 for an element that is not reported. Psi and Theta11
// are numbered in their upper triangle (i <= j) only, lag 0 of Phi in its
// strict upper triangle only; the report mirrors them into the lower
// triangle when it uses them.
struct QuantityIndex {
  IntMatrix INDEX_L;          // (mv, nf)
  IntMatrix3 INDEX_A;         // (nar, nf, nf), lag first; empty when nar = 0
  IntMatrix3 INDEX_B;         // (nma, nf, nf), lag first; empty when nma = 0
  IntMatrix INDEX_Psi;        // (nf, nf)
  IntVector Index_eps;        // (mv)
  IntMatrix INDEX_Theta11;    // (nf, nf)
  IntLaggedArray INDEX_Phi;   // (0:nlag, nf, nf), lag first
  int Ncount = 0;             // the number of reported quantities
};

// Numbers the quantities of the model (TYPE, sizes and the fix patterns
// loadfix, Afix, Bfix, psifix, in which 0 marks a fixed element): an
// exploratory model reports every loading, weight and shock covariance, a
// confirmatory one those that are not fixed; unique variances, Theta11 and
// the factor correlations are always reported. Loadings, then AR and MA
// weights lag by lag, then Psi, eps, Theta11 and Phi, each matrix column by
// column. A TYPE other than 1 or 2 writes "Error in specifying the dynamic
// factor analysis type" to the console and stops the run; so does a count
// that differs from the one the sizes give ("AllParameters does not match
// Ncount").
QuantityIndex number_reported_quantities(const ModelSpecification& spec, std::ostream& console);
