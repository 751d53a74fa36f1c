#include "bootstrap/samples/parametric_model.h"

#include <cassert>
#include <cmath>

#include "util/matrix_algebra.h"

void ldl_root(const Vector& d, const Vector& k, Matrix& root) {
  const int n = d.size();
  assert(k.size() == n * (n - 1) / 2);
  Matrix Lo = identity_matrix(n);
  int next = 1;
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) Lo(i, j) = k(next++);
  root.assign(n, n, 0.0);
  for (int j = 1; j <= n; ++j) {
    const double sd = std::sqrt(d(j));
    for (int i = 1; i <= n; ++i) root(i, j) = Lo(i, j) * sd;
  }
}

ParametricModel parametric_model_from_record(const FittedModelRecord& record) {
  ParametricModel model;
  model.load_com = record.load;
  model.A_com = record.A;
  model.B_com = record.B;
  ldl_root(record.dpsi, record.kpsi, model.psiroot);
  ldl_root(record.dtheta, record.ktheta, model.thetaroot);
  model.eps_com = record.eps;
  model.rhoval = record.rho;
  model.xival = record.xi;
  model.phi0 = lag_block(record.phi, 0);
  return model;
}
