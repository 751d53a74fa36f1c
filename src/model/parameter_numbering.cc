// Numbering of the free parameters (ProcessModel::number_free_parameters).
#include <algorithm>
#include <cassert>

#include "model/process_model.h"
#include "model/start_loading_rotation.h"

namespace {

inline constexpr int kGroupNotMet = -100;      // group_codes entry before the group is met
// Fills para_app before the walk. Slots past the last number given keep this value and are dropped
// when para is copied out.
inline constexpr double kUnusedStart = -1000.0;

// Every element of every pattern: the most parameters a model can have.
int parameter_capacity(const ModelSpecification& spec) {
  // W is the length of the state behind Theta: nf factors over max(nar, nma) blocks.
  const int W = spec.nf * std::max(spec.nar, spec.nma);
  // The terms follow the walk: loadings plus rho, xi and eps, (nf + 3) mv; the AR and MA weights;
  // Psi as nf diagonal and nf(nf - 1)/2 lower elements; Theta likewise over W. With mv = 6, nf =
  // 2, nar = nma = 1 this gives 30 + 8 + 3 + 3 = 44. A new pattern in walk_patterns needs a term
  // here, since para_app is sized from it.
  return (spec.nf + 3) * spec.mv + spec.nf * spec.nf * (spec.nar + spec.nma) + spec.nf * (spec.nf + 1) / 2 +
         W * (W + 1) / 2;
}

}  // namespace

// The order of the steps matters: the loading codes are settled first, because the rotation takes
// its target pattern from them, and the walk comes last, because it replaces the codes with
// parameter numbers.
void ProcessModel::number_free_parameters(std::ostream& report, std::ostream& console,
                                          const IntMatrix* marker_pairs, Matrix* start_loadings,
                                          const Matrix* fixed_loadings, Matrix* factor_correlations) {
  const bool exploratory = spec.fatype == kExploratory;
  // An exploratory fit starts from all loadings free, unless its loading
  // coding came from a fitted-model record.
  if (exploratory && spec.inbina != 1) {
    spec.loadfix.fill(kFixFreeDefaultStart);
    spec.loadequ.fill(0);
    spec.loadval.fill(kDefaultStartValue);
  }
  if (marker_pairs != nullptr && exploratory) {
    assert(marker_pairs->rows() == spec.nf && marker_pairs->cols() == 2);
    for (int k = 1; k <= spec.nf; ++k) {
      const int i = (*marker_pairs)(k, 1);
      const int j = (*marker_pairs)(k, 2);
      // The variable's whole row is cleared before its one marker loading is freed; the other way
      // round the marker itself would be fixed at 0.
      for (int f = 1; f <= spec.nf; ++f) {
        spec.loadfix(i, f) = kFixFixed;
        spec.loadval(i, f) = 0.0;
      }
      spec.loadfix(i, j) = kFixFreeDefaultStart;
      spec.loadval(i, j) = kDefaultStartValue;
    }
  }
  // This step also runs for a model that is not exploratory, but then only the caller's two
  // matrices change and the specification keeps its loadings.
  if (start_loadings != nullptr) {
    assert(factor_correlations != nullptr);
    rotate_start_loadings(report, console, *start_loadings, *factor_correlations);
  }
  if (fixed_loadings != nullptr && exploratory && spec.load_free == 0) {
    spec.loadfix.fill(kFixFixed);
    spec.loadval = *fixed_loadings;
  }
  walk_patterns();
}

void ProcessModel::rotate_start_loadings(std::ostream& report, std::ostream& console, Matrix& start_loadings,
                                         Matrix& factor_correlations) {
  const int mv = spec.mv;
  const int nf = spec.nf;
  // A failed rotation leaves these as they are: the unrotated loadings,
  // whose factors are uncorrelated, rather than zeros.
  Matrix rot_load = start_loadings;
  Matrix phi(nf, nf, 0.0);
  for (int i = 1; i <= nf; ++i) phi(i, i) = 1.0;
  oblique_rotate_start_loadings(nf, mv, spec.printtype, spec.loadfix, start_loadings, rot_load, phi, report,
                                console);
  factor_correlations = phi;
  if (spec.fatype == kExploratory) {
    if (spec.load_free == 0) {
      // The codes must be saved before the fill. With every code 0 the walk passes over the
      // loadings, so none of them enters para.
      fit.loadfix_fake = spec.loadfix;
      spec.loadfix.fill(0);
    }
    spec.loadval = rot_load;
  }
  start_loadings = rot_load;
}

// Handles one free element and rewrites its code and value in place. Three elements in groups 0, 3
// and 3 get 1001, 1002 and 1002: the third adds no parameter and its own start value is replaced
// by that of the second.
void ProcessModel::assign_parameter_number(int& fix, int equ, double& val, double default_value) {
  assert(0 <= equ && equ <= kMaxEqualityGroup);
  // Group 0 means no equality constraint. Groups count from 1 and the array from 0, hence equ - 1.
  if (equ > 0 && group_codes[equ - 1] != kGroupNotMet) {
    // A later member takes the group's number and its first member's start.
    const int t = group_codes[equ - 1];
    fix = t;
    val = para_app(t - kFirstCode);
    return;
  }
  ++running_code;
  if (equ > 0) group_codes[equ - 1] = running_code;
  // The test has to precede the next assignment, which overwrites the code it reads.
  if (fix == kFixFreeDefaultStart) val = default_value;
  fix = running_code;
  para_app(running_code - kFirstCode) = val;
}

void ProcessModel::walk_patterns() {
  const int mv = spec.mv;
  const int nf = spec.nf;
  const int n = spec.nf * std::max(spec.nar, spec.nma);
  // The loops over the Psi and Theta parts run to the size of their code vectors, so these sizes
  // decide how many parameters are numbered and must agree with the orders. Without AR and MA
  // weights n is 0 and Theta adds nothing.
  assert(spec.dpsifix.size() == nf && spec.dthetafix.size() == n && spec.kthetafix.size() == n * (n - 1) / 2);
  assert(spec.psi_diagonal != 0 || spec.kpsifix.size() == nf * (nf - 1) / 2);
  auto number = [this](int& fix, int equ, double& val) {
    assign_parameter_number(fix, equ, val, kDefaultStartValue);
  };
  para_app.assign(parameter_capacity(spec), kUnusedStart);
  // The reset lets a model be numbered again. Codes left by an earlier walk, such as 1005, are
  // nonzero and differ from the default-start code, so those elements are renumbered and keep
  // their current values.
  running_code = kFirstCode;
  group_codes.fill(kGroupNotMet);

  for (int j = 1; j <= nf; ++j) {
    for (int i = 1; i <= mv; ++i) {
      if (spec.loadfix(i, j) != 0) number(spec.loadfix(i, j), spec.loadequ(i, j), spec.loadval(i, j));
    }
  }
  for (int l = 1; l <= spec.nar; ++l) {
    for (int i = 1; i <= nf; ++i) {
      for (int j = 1; j <= nf; ++j) {
        if (spec.Afix(l, i, j) != 0) number(spec.Afix(l, i, j), spec.Aequ(l, i, j), spec.Aval(l, i, j));
      }
    }
  }
  for (int l = 1; l <= spec.nma; ++l) {
    for (int i = 1; i <= nf; ++i) {
      for (int j = 1; j <= nf; ++j) {
        if (spec.Bfix(l, i, j) != 0) number(spec.Bfix(l, i, j), spec.Bequ(l, i, j), spec.Bval(l, i, j));
      }
    }
  }
  // There is no test for code 0 here, nor for kpsi, dtheta and ktheta below: a 0 in these vectors
  // still gets a number.
  for (int i = 1; i <= spec.dpsifix.size(); ++i) {
    number(spec.dpsifix(i), spec.dpsiequ(i), spec.dpsival(i));
  }
  if (spec.psi_diagonal == 0) {
    for (int i = 1; i <= spec.kpsifix.size(); ++i) {
      number(spec.kpsifix(i), spec.kpsiequ(i), spec.kpsival(i));
    }
  }
  if (spec.spear == kSpearYes) {
    for (int i = 1; i <= mv; ++i) {
      if (spec.rhofix(i) != 0) number(spec.rhofix(i), spec.rhoequ(i), spec.rhoval(i));
    }
    for (int i = 1; i <= mv; ++i) {
      if (spec.xifix(i) != 0) number(spec.xifix(i), spec.xiequ(i), spec.xival(i));
    }
  }
  for (int i = 1; i <= mv; ++i) {
    if (spec.epsfix(i) != 0) number(spec.epsfix(i), spec.epsequ(i), spec.epsval(i));
  }
  for (int i = 1; i <= spec.dthetafix.size(); ++i) {
    number(spec.dthetafix(i), spec.dthetaequ(i), spec.dthetaval(i));
  }
  for (int i = 1; i <= spec.kthetafix.size(); ++i) {
    number(spec.kthetafix(i), spec.kthetaequ(i), spec.kthetaval(i));
  }

  // Counts distinct parameters, as later members of a group do not advance running_code.
  const int npar = running_code - kFirstCode;
  fit.para.assign(npar, 0.0);
  for (int k = 1; k <= npar; ++k) fit.para(k) = para_app(k);
  para_app = Vector();
}
