/*
 * Turns the loading pattern into a target matrix of zeros with a 0/1 mask and rotates a copy of
 * the start loadings towards it, beginning from uncorrelated factors.
 */
#include "model/start_loading_rotation.h"

#include <cassert>
#include <ostream>
#include <string>

#include "rotation/rotate_oblique.h"
#include "run/model_specification.h"
#include "util/fortran_format.h"
#include "util/matrix_helpers.h"

void oblique_rotate_start_loadings(int nf, int mv, int printtype, const IntMatrix& pattern,
                                   const Matrix& loadings_in, Matrix& loadings_out, Matrix& phi_out,
                                   std::ostream& report, std::ostream& console) {
  assert(pattern.rows() == mv && pattern.cols() == nf);
  assert(loadings_in.rows() == mv && loadings_in.cols() == nf);
  Matrix fm = loadings_in;
  // Every cell starts as unspecified with mask 0. The loop sets tm and mm together, and only where
  // the pattern code is 0, so free loadings stay out of the target.
  Matrix tm(mv, nf, kUnspecifiedTarget);
  IntMatrix mm(mv, nf, 0);
  for (int j = 1; j <= nf; ++j) {
    for (int i = 1; i <= mv; ++i) {
      if (pattern(i, j) != 0) continue;
      // The target is zero whatever value the loading is fixed at.
      tm(i, j) = 0.0;
      mm(i, j) = 1;
    }
  }
  Vector fcm(packed_size(nf), 0.0);
  for (int k = 1; k <= nf; ++k) fcm(packed_index(k, k)) = 1.0;
  RotationCriterion criterion;
  criterion.name = "TARGET";
  criterion.T = &tm;
  criterion.M = &mm;
  CarriedMatrices solution;
  solution.Phi = &fcm;
  std::ostream* trace = printtype == kPrintLevelTrace ? &report : nullptr;
  const RotationResult result = rotate_oblique(fm, criterion, solution, nullptr, trace, console, report);
  // The rotation worked on fm and fcm, not on the output arguments, which is why an early return
  // here leaves the caller's matrices untouched.
  if (result.status != kRotationConverged) {
    write_free(console, {std::string("Oblique rotation fails"), std::string("nflag is "), result.status});
    return;
  }
  loadings_out = fm;
  unpack_vech_to_symmetric(fcm, nf, phi_out);
}
