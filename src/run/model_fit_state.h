#pragma once
// The state of the current fit of one model; the run keeps one instance per
// model, beside that model's ModelSpecification.
#include <string>

#include "util/matrix.h"

struct ModelFitState {
  // Free parameter k at position k; numbered afresh in every fit and
  // released after it (release_parameter_arrays).
  Vector para;
  // (npar): 20-character label of parameter k, filled by print_parameter_list.
  Array1<std::string> paraname;
  // (L, nf, nf), lag first: implied factor covariances Phi(0..L) of the last
  // evaluated point; correlations only where the unit-variance constraints hold.
  LaggedArray phival;
  // (r, nf, nf), r = max(nar, nma): theta1(e, :, :) = block (e, 1) of the
  // state covariance Theta of the last evaluated point; empty when r = 0.
  Matrix3 theta1;
  // (npar) lagged arrays (L, mv, mv): whole_derivative(q)(k, i, j) =
  // d Sigma(k)(i, j) / d para(q), filled by the Jacobian of the fit.
  Array1<LaggedArray> whole_derivative;
  // (mv, nf): the loading codes saved before an exploratory two-stage fit
  // fixes every loading; travels in the fitted-model record.
  IntMatrix loadfix_fake;

  int npar() const { return para.size(); }
  // Releases para and paraname, as the driver does after every fit.
  void release_parameter_arrays() {
    para = Vector();
    paraname = Array1<std::string>();
  }
};
