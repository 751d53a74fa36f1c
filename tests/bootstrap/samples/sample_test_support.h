#pragma once
// Shared pieces of the sample tests: the committed reference samples
// (tests/fixtures/bootstrap/samples/make_sample_references.py), the models they
// were drawn from, and comparisons of lagged arrays with them.
#include <gtest/gtest.h>

#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/samples/parametric_model.h"
#include "util/matrix.h"
#include "util/random.h"

// Every line of the reference file under its name, in file order.
inline std::map<std::string, std::vector<std::vector<double>>> sample_references() {
  std::ifstream in(fixture_path("bootstrap/samples/sample_references.txt"));
  EXPECT_TRUE(in.is_open());
  std::map<std::string, std::vector<std::vector<double>>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, token;
    fields >> name;
    std::vector<double> values;
    while (fields >> token) values.push_back(std::strtod(token.c_str(), nullptr));
    rows[name].push_back(values);
  }
  return rows;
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

inline Vector vector_of(std::initializer_list<double> values) {
  Vector v(static_cast<int>(values.size()), 0.0);
  int i = 1;
  for (double x : values) v(i++) = x;
  return v;
}

inline Matrix matrix_row_wise(int rows, int cols, std::initializer_list<double> values) {
  Matrix A(rows, cols, 0.0);
  auto v = values.begin();
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) A(i, j) = *v++;
  return A;
}

// One factor, ARMA(1,1), two variables.
inline ParametricModel arma11_model() {
  ParametricModel model;
  model.load_com = matrix_row_wise(2, 1, {0.8, 0.6});
  model.A_com = weights(1, 1, {0.5});
  model.B_com = weights(1, 1, {0.3});
  ldl_root(vector_of({0.7}), Vector(), model.psiroot);
  ldl_root(vector_of({1.2}), Vector(), model.thetaroot);
  model.eps_com = vector_of({0.36, 0.64});
  model.phi0 = matrix_row_wise(1, 1, {1.0});
  return model;
}

// Two factors, VAR(2), three variables, with specific AR(1) parts.
inline ParametricModel var2_spear_model() {
  ParametricModel model;
  model.load_com = matrix_row_wise(3, 2, {0.7, 0.0, 0.5, 0.3, 0.0, 0.8});
  model.A_com = weights(2, 2, {0.4, 0.1, -0.2, 0.3, 0.2, 0.0, 0.05, 0.1});
  ldl_root(vector_of({0.6, 0.5}), vector_of({0.2}), model.psiroot);
  ldl_root(vector_of({1.1, 0.9, 0.8, 0.7}), vector_of({0.3, -0.1, 0.2, 0.05, 0.1, -0.2}), model.thetaroot);
  model.eps_com = vector_of({0.5, 0.4, 0.3});
  model.rhoval = vector_of({0.6, -0.3, 0.2});
  model.xival = vector_of({0.2, 0.3, 0.1});
  model.phi0 = matrix_row_wise(2, 2, {1.0, 0.0, 0.0, 1.0});
  return model;
}
