#pragma once
// Random stationary dynamic factor solutions for property tests, and the
// manifest lagged covariances that the estimation engine implies for any
// solution: the engine rebuilds Phi(0..L) from the loadings, the AR and MA
// weights and Psi alone (the state covariance from the stationarity
// equations), so agreement with a transformed solution checks every matrix
// of the transformation, not just the loadings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "estimation/estimation_engine.h"
#include "model/companion_modulus.h"
#include "model/ldl_covariance.h"
#include "model/process_autocovariances.h"
#include "rotation/dynamic_transformation.h"
#include "support/matrix_builders.h"
#include "support/test_models.h"

struct ImpliedMatrices {
  LaggedArray phi;    // lagged factor covariances
  LaggedArray sigma;  // manifest lagged covariances
};

// What the engine implies for the solution's loadings, Psi, A and B, with the
// unique parts of base.
inline ImpliedMatrices engine_implied(const ModelSpecification& base, const DynamicSolution& s) {
  ModelSpecification spec = base;
  ModelFitState fit;
  std::ostringstream console;
  std::ostringstream report;
  const LdlNoteChannel notes{2, console, report};
  spec.loadval = s.loadings;
  spec.Aval = s.A;
  spec.Bval = s.B;
  const int m = spec.nf;
  make_positive_definite(m, packed_of(s.psi), spec.dpsival, spec.kpsival);
  EXPECT_EQ(process_autocovariances(m, spec.nar, spec.nma, spec.psi_diagonal, spec.dpsival, spec.kpsival,
                                    spec.dthetaval, spec.kthetaval, spec.Aval, spec.Bval, notes),
            0);
  ImpliedMatrices implied;
  EstimationEngine(spec, fit).implied_lagged_matrices(notes, &implied.sigma);
  implied.phi = fit.phival;
  return implied;
}

struct StationaryModel {
  ModelSpecification spec;   // sizes and unique parts
  DynamicSolution solution;  // Phi(0) with unit diagonal
  LaggedArray sigma;         // manifest lagged covariances the engine implies
};

// A random stationary model of the given sizes: simple-structure loadings
// with noise, weights scaled until the AR companion modulus is below 0.8, a
// random positive definite Psi; factors standardised to unit variance.
inline StationaryModel random_stationary_model(const TestModelSizes& sizes, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  StationaryModel model;
  model.spec = make_test_specification(sizes);
  ModelSpecification& spec = model.spec;
  const int m = sizes.nf;
  DynamicSolution& s = model.solution;
  s.loadings.assign(sizes.mv, m, 0.0);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= sizes.mv; ++i)
      s.loadings(i, j) = ((i - 1) % m == j - 1 ? 0.7 : 0.0) + 0.25 * uniform(generator);
  for (int i = 1; i <= sizes.mv; ++i) spec.epsval(i) = 0.3 + 0.1 * uniform(generator);
  if (sizes.spear == 1)
    for (int i = 1; i <= sizes.mv; ++i) {
      spec.xival(i) = 0.2 + 0.05 * uniform(generator);
      spec.rhoval(i) = 0.5 * uniform(generator);
    }
  s.A.assign(sizes.nar, m, m, 0.0);
  s.B.assign(sizes.nma, m, m, 0.0);
  for (int k = 1; k <= sizes.nar; ++k)
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) s.A(k, i, j) = (i == j ? 0.4 / k : 0.0) + 0.2 * uniform(generator);
  for (int k = 1; k <= sizes.nma; ++k)
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) s.B(k, i, j) = 0.4 * uniform(generator);
  double modulus = 1.0;
  while (sizes.nar > 0) {
    EXPECT_NE(companion_max_modulus(s.A, modulus), kModulusEigenFailure);
    if (modulus < 0.8) break;
    for (int n = 0; n < s.A.size(); ++n) s.A.data()[n] *= 0.8;
  }
  Matrix G(m, m);
  for (int n = 0; n < G.size(); ++n) G.data()[n] = uniform(generator);
  s.psi.assign(m, m, 0.0);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      for (int t = 1; t <= m; ++t) s.psi(i, j) += 0.3 * G(i, t) * G(j, t);
      if (i == j) s.psi(i, j) += 0.4;
    }
  ImpliedMatrices implied = engine_implied(spec, s);
  s.phi = implied.phi;
  model.sigma = implied.sigma;
  Matrix scale(m, m, 0.0);
  for (int j = 1; j <= m; ++j) scale(j, j) = std::sqrt(s.phi(0, j, j));
  EXPECT_EQ(apply_transformation(scale, s, std::cerr), 0);
  return model;
}

// Largest relative difference, scaled by the largest magnitude of expected.
inline double max_scaled_difference(const LaggedArray& actual, const LaggedArray& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  double largest = 0.0;
  double scale = 1.0;
  for (int n = 0; n < expected.size(); ++n) scale = std::max(scale, std::abs(expected.data()[n]));
  for (int n = 0; n < std::min(actual.size(), expected.size()); ++n)
    largest = std::max(largest, std::abs(actual.data()[n] - expected.data()[n]));
  return largest / scale;
}

// The transformed solution implies, through the engine, its own Phi(0..L)
// and the manifest matrices of the model it came from.
inline void expect_equivalent_solution(const StationaryModel& model, const DynamicSolution& transformed,
                                       double tolerance = 1e-10) {
  const ImpliedMatrices implied = engine_implied(model.spec, transformed);
  EXPECT_LT(max_scaled_difference(implied.sigma, model.sigma), tolerance) << "manifest lagged covariances";
  EXPECT_LT(max_scaled_difference(implied.phi, transformed.phi), tolerance) << "lagged factor covariances";
}

// The process sizes the property tests run over.
inline const TestModelSizes kPropertySizes[] = {
    {.mv = 6, .nf = 2, .nar = 1, .nma = 0, .nlag = 3},
    {.mv = 7, .nf = 3, .nar = 0, .nma = 1, .nlag = 2},
    {.mv = 9, .nf = 3, .nar = 2, .nma = 1, .nlag = 4},
    {.mv = 8, .nf = 3, .nar = 1, .nma = 2, .nlag = 3, .spear = 1},
};

inline std::string describe(const TestModelSizes& s) {
  return "mv " + std::to_string(s.mv) + " nf " + std::to_string(s.nf) + " nar " + std::to_string(s.nar) +
         " nma " + std::to_string(s.nma);
}
