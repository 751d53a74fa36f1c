// Installing a trial parameter vector (EstimationEngine::unpack_free_parameters).
#include <cassert>

#include "estimation/estimation_engine.h"

namespace {

// Codes and values are paired by storage offset, so both arrays must share one layout. A code of 0
// leaves the value as it is, kFirstCode + 3 takes x(3), and entries with the same code receive the
// same value.
template <typename Codes, typename Values>
void unpack_pattern(const Codes& fix, Values& val, const Vector& x) {
  assert(fix.size() == val.size());
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    if (code != 0) {
      assert(kFirstCode < code && code - kFirstCode <= x.size());
      val.data()[e] = x(code - kFirstCode);
    }
  }
}

}  // namespace

// Only the parameter arrays change here; spec.psival, fit.theta1 and fit.phival keep their old
// contents until implied_lagged_matrices runs.
void EstimationEngine::unpack_free_parameters(const Vector& x) {
  assert(x.size() >= fit.npar());
  for (int k = 1; k <= fit.npar(); ++k) fit.para(k) = x(k);
  unpack_pattern(spec.loadfix, spec.loadval, x);
  if (spec.nar > 0) unpack_pattern(spec.Afix, spec.Aval, x);
  if (spec.nma > 0) unpack_pattern(spec.Bfix, spec.Bval, x);
  unpack_pattern(spec.dthetafix, spec.dthetaval, x);
  unpack_pattern(spec.kthetafix, spec.kthetaval, x);
  unpack_pattern(spec.dpsifix, spec.dpsival, x);
  if (spec.psi_diagonal == 0) unpack_pattern(spec.kpsifix, spec.kpsival, x);
  if (spec.spear == kSpearYes) {
    unpack_pattern(spec.rhofix, spec.rhoval, x);
    unpack_pattern(spec.xifix, spec.xival, x);
  }
  unpack_pattern(spec.epsfix, spec.epsval, x);
}
