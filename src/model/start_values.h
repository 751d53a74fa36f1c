#pragma once
// The arrays and services of the starting values of one fit
// (ProcessModel::start_com).
#include <iosfwd>

#include "run/run_options.h"
#include "util/matrix.h"

// Starting values, sized by start_com: loadings (mv, nf); unique variances
// (mv); the LDL' parameters of Psi (nf; nf(nf-1)/2) and of Theta (r nf;
// r nf (r nf - 1)/2), r = max(nar, nma); AR (nar, nf, nf) and MA
// (nma, nf, nf) weights, lag first, empty when their order is 0. The MA
// weights are doubtful when their moment fit ended unconverged in this start
// (ma_start_status keeps that for the run, this flag for the fit).
struct StartValueArrays {
  Matrix load_com;
  Vector eps_com;
  Vector dpsi_com;
  Vector kpsi_com;
  Vector dtheta_com;
  Vector ktheta_com;
  Matrix3 A_com;
  Matrix3 B_com;
  bool doubtful_ma_weights = false;
};

// What a start reads and writes besides its model: the report and the
// console, the run's IterationControl (RTOL, the MA fit's settings and
// ma_start_status) and the first model's PRINT, which governs the notes of
// the covariance repairs and the MA fit's trace for both models.
struct StartServices {
  std::ostream& report;
  std::ostream& console;
  IterationControl& control;
  int first_printtype;
};
