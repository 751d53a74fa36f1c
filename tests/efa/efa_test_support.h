#pragma once
// Shared by the exploratory factor analysis tests: the reference fixtures.
#include <fstream>
#include <string>

#include "support/test_paths.h"
#include "util/matrix.h"

struct EfaFixture {
  int p = 0;
  int m = 0;
  Vector R;     // packed
  Vector SMC;
  Vector Psi;   // reference unique variances
  Matrix loadings;
};

// Reads tests/fixtures/efa/<name>.txt (made by tests/fixtures/efa/uls_reference.py).
inline EfaFixture read_efa_fixture(const std::string& name) {
  std::ifstream in(fixture_path("efa/" + name + ".txt"));
  EfaFixture f;
  in >> f.p >> f.m;
  f.R.assign(packed_size(f.p), 0.0);
  for (double& x : f.R) in >> x;
  f.SMC.assign(f.p, 0.0);
  for (double& x : f.SMC) in >> x;
  f.Psi.assign(f.p, 0.0);
  for (double& x : f.Psi) in >> x;
  f.loadings.assign(f.p, f.m, 0.0);
  for (int i = 1; i <= f.p; ++i)
    for (int k = 1; k <= f.m; ++k) in >> f.loadings(i, k);
  return f;
}
