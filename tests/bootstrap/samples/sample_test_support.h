#pragma once
// Shared pieces of the sample tests: the committed reference samples
// (tests/fixtures/bootstrap/samples/make_sample_references.py), the models they
// were drawn from, comparisons of lagged arrays with them, and the samples a
// lagged-matrix file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fitted_model_record.h"
#include "analysis/lagged_matrix_record.h"
#include "bootstrap/samples/parametric_model.h"
#include "support/matrix_builders.h"
#include "support/record_count.h"
#include "support/reference_rows.h"
#include "support/test_paths.h"
#include "util/matrix.h"
#include "util/random.h"

// Every line of the reference file under its name, in file order.
inline NamedReferenceRows sample_references() {
  return read_named_reference_rows(fixture_path("bootstrap/samples/sample_references.txt"));
}

// Every record of a lagged-matrix file (a blc file) at width p and lags 0..K.
inline std::vector<LaggedArray> lagged_records(const std::string& path, int K, int p) {
  const int count = count_records(path);
  RecordFile file;
  EXPECT_TRUE(file.open_existing_for_reading(path)) << path;
  std::ostringstream sink;
  std::vector<LaggedArray> all;
  for (int n = 0; n < count; ++n) all.push_back(read_lagged_matrix_record(file, K, {p}, sink));
  return all;
}

// The seeds every reference stream starts from.
inline RandomGeneratorState reference_seeds() { return RandomGeneratorState{{12345, 23456, 3456}}; }

// Each element within tolerance, relative to the larger of 1 and its size.
inline void expect_record_near(const LaggedArray& sigma, const std::vector<double>& expected, double tolerance) {
  ASSERT_EQ(static_cast<std::size_t>(sigma.size()), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n)
    EXPECT_NEAR(sigma.data()[n], expected[n], tolerance * std::max(1.0, std::abs(expected[n]))) << "element " << n;
}

inline Matrix3 weights(int order, int m, std::initializer_list<double> values_row_wise) {
  // values per lag, row by row
  Matrix3 W(order, m, m, 0.0);
  auto v = values_row_wise.begin();
  for (int l = 1; l <= order; ++l)
    for (int a = 1; a <= m; ++a)
      for (int b = 1; b <= m; ++b) W(l, a, b) = *v++;
  return W;
}

// One factor, ARMA(1,1), two variables.
inline ParametricModel arma11_model() {
  ParametricModel model;
  model.load_com = matrix_by_rows(2, 1, {0.8, 0.6});
  model.A_com = weights(1, 1, {0.5});
  model.B_com = weights(1, 1, {0.3});
  ldl_root(vector_of({0.7}), Vector(), model.psiroot);
  ldl_root(vector_of({1.2}), Vector(), model.thetaroot);
  model.eps_com = vector_of({0.36, 0.64});
  model.phi0 = matrix_by_rows(1, 1, {1.0});
  return model;
}

// Two factors, VAR(2), three variables, with specific AR(1) parts.
inline ParametricModel var2_spear_model() {
  ParametricModel model;
  model.load_com = matrix_by_rows(3, 2, {0.7, 0.0, 0.5, 0.3, 0.0, 0.8});
  model.A_com = weights(2, 2, {0.4, 0.1, -0.2, 0.3, 0.2, 0.0, 0.05, 0.1});
  ldl_root(vector_of({0.6, 0.5}), vector_of({0.2}), model.psiroot);
  ldl_root(vector_of({1.1, 0.9, 0.8, 0.7}), vector_of({0.3, -0.1, 0.2, 0.05, 0.1, -0.2}), model.thetaroot);
  model.eps_com = vector_of({0.5, 0.4, 0.3});
  model.rhoval = vector_of({0.6, -0.3, 0.2});
  model.xival = vector_of({0.2, 0.3, 0.1});
  model.phi0 = matrix_by_rows(2, 2, {1.0, 0.0, 0.0, 1.0});
  return model;
}

// The sizes of a fitted model: p variables, m factors, the AR and MA
// orders, the largest lag L, and whether it has specific AR(1) parts.
struct ModelShape {
  int p, m, nar, nma, L;
  bool spear;
};

// A fitted-model record with distinct values in every field.
inline FittedModelRecord fitted_record(const ModelShape& s, double shift) {
  const int rm = std::max(s.nar, s.nma) * s.m;
  FittedModelRecord record;
  record.load.assign(s.p, s.m, 0.0);
  for (int i = 1; i <= s.p; ++i) record.load(i, (i - 1) % s.m + 1) = 0.6 + 0.05 * i + shift;
  record.psi.assign(s.m, s.m, 0.3);
  record.A.assign(s.nar, s.m, s.m, 0.0);
  for (int l = 1; l <= s.nar; ++l)
    for (int j = 1; j <= s.m; ++j) record.A(l, j, j) = 0.4 / l;
  record.B.assign(s.nma, s.m, s.m, 0.0);
  for (int l = 1; l <= s.nma; ++l)
    for (int j = 1; j <= s.m; ++j) record.B(l, j, j) = 0.2 / l;
  record.phi.assign(s.L, s.m, s.m, 0.1);
  for (int j = 1; j <= s.m; ++j) record.phi(0, j, j) = 1.0;
  record.dpsi.assign(s.m, 0.6);
  record.kpsi.assign(s.m * (s.m - 1) / 2, 0.1);
  record.dtheta.assign(rm, 0.9);
  record.ktheta.assign(rm * (rm - 1) / 2, 0.05);
  record.eps.assign(s.p, 0.4);
  record.loadfix_fake.assign(s.p, s.m, 1);
  if (s.spear) {
    record.rho.assign(s.p, 0.35);
    record.xi.assign(s.p, 0.15);
  }
  return record;
}
