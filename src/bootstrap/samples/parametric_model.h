#pragma once
// The fitted model that the parametric samples of one data set are drawn
// from, built from the data set's fitted-model record: the weights, the
// loadings and unique variances, and the square roots of the covariance of
// the factor shocks (Psi) and of the initial process state (Theta); the
// test whether samples can be drawn from it at all; and the memory of the
// factor process they simulate.
#include <iosfwd>
#include <string>

#include "analysis/fitted_model_record.h"
#include "util/matrix.h"
#include "util/name_list.h"

struct ParametricModel {
  Matrix load_com;    // (p, m): loadings
  Matrix3 A_com;      // (nar, m, m), lag first; empty when nar = 0
  Matrix3 B_com;      // (nma, m, m), lag first; empty when nma = 0
  Matrix psiroot;     // (m, m): psiroot psiroot' = Psi
  Matrix thetaroot;   // (r m, r m): thetaroot thetaroot' = Theta, block k of occasion k
  Vector eps_com;     // (p): unique variances
  Vector rhoval;      // (p): specific AR(1) coefficients; empty unless SPEAR = YES
  Vector xival;       // (p): specific variances; empty unless SPEAR = YES
  Matrix phi0;        // (m, m): implied lag-0 factor correlations, for P-technique samples

  int p() const { return load_com.rows(); }
  int m() const { return load_com.cols(); }
  int nar() const { return A_com.dim1(); }
  int nma() const { return B_com.dim1(); }
  int r() const { return nar() > nma() ? nar() : nma(); }  // state blocks
};

// root (resized to n x n, n = d.size()) := Lo diag(sqrt d), Lo unit lower
// triangular with its strict lower part taken row by row from k: k(1) ->
// Lo(2,1), k(2) -> Lo(3,1), k(3) -> Lo(3,2), ...; so root root' = Lo diag(d)
// Lo'. k holds n(n-1)/2 values; with n = 1 none is read.
void ldl_root(const Vector& d, const Vector& k, Matrix& root);

// The generator's arrays of one fitted-model record. The record's Psi, Phi
// beyond lag 0 and loading coding are not needed for simulating.
ParametricModel parametric_model_from_record(const FittedModelRecord& record);

// Why no sample can be drawn from the record's model, or empty when samples
// can be drawn. With pfactor (P-technique samples, drawn from the implied
// lag-0 correlations alone) only the square root of those correlations must
// be finite. Otherwise the loadings, weights, variances and (when the
// record has them) the specific AR(1) parts must be finite, no variance or
// pivot of Psi or Theta negative, the AR weights stationary (largest
// companion modulus below 1; weights whose modulus cannot be computed are
// let through), every specific AR coefficient within [-1, 1], and the
// roots of Psi and Theta finite. A variance or pivot of 0, and a specific
// AR coefficient of 1, are boundary estimates that simulate, and are let
// through. mnames (p) name the variables.
// report receives what the lag-0 root's own stop writes.
std::string why_samples_cannot_be_drawn(const FittedModelRecord& record, bool pfactor, const NameList& mnames,
                                        std::ostream& report);

// The largest eigenvalue modulus m of the companion matrix of the record's
// AR weights: the factor process the samples simulate has a memory of
// 1/(1 - m) occasions. 0 when the samples simulate no AR process (no AR
// weights, or pfactor: P-technique samples are serially independent) and
// when the modulus cannot be computed. Below 1 for a record that
// why_samples_cannot_be_drawn lets through.
double simulated_ar_modulus(const FittedModelRecord& record, bool pfactor);
