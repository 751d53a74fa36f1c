#include "run/specification_defaults.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "run/specification_checks.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

template <typename FixArray, typename ValArray>
void create_pattern(FixArray& fix, FixArray& equ, ValArray& val, int n, int fix_code, double value) {
  fix.assign(n, fix_code);
  equ.assign(n, 0);
  val.assign(n, value);
}

// Psi is diagonal for a confirmatory model whose pattern fixes every element
// below the diagonal at a value of at most 1e-10. The test is one-sided, as
// the model reads it: a negative fixed value also counts as diagonal.
int decide_psi_diagonal(const ModelSpecification& s) {
  if (s.fatype != kConfirmatory) return 0;
  for (int i = 2; i <= s.nf; ++i)
    for (int j = 1; j < i; ++j)
      if (s.psifix(i, j) != 0 || s.psival(i, j) > kDiagonalPsiBound) return 0;
  return 1;
}

void create_unique_and_ldl_patterns(ModelSpecification& s) {
  create_pattern(s.epsfix, s.epsequ, s.epsval, s.mv, kFixFreeDefaultStart, 0.0);
  if (s.spear == kSpearYes) {
    create_pattern(s.rhofix, s.rhoequ, s.rhoval, s.mv, kFixFreeGivenStart, 0.45);
    create_pattern(s.xifix, s.xiequ, s.xival, s.mv, kFixFreeGivenStart, 0.25);
  }
  const int n = std::max(s.nar, s.nma) * s.nf;
  create_pattern(s.dthetafix, s.dthetaequ, s.dthetaval, n, kFixFreeGivenStart, 0.75);
  create_pattern(s.kthetafix, s.kthetaequ, s.kthetaval, n * (n - 1) / 2, kFixFreeGivenStart, 0.0);
  create_pattern(s.dpsifix, s.dpsiequ, s.dpsival, s.nf, kFixFreeGivenStart, 0.25);
  if (s.psi_diagonal == 0)
    create_pattern(s.kpsifix, s.kpsiequ, s.kpsival, s.nf * (s.nf - 1) / 2, kFixFreeGivenStart, 0.0);
}

[[noreturn]] void stop_missing_target(RunState& run, const char* which) {
  stop_with_lines(run.report_unit(),
                  free_format_line({std::string("Target rotation is used, but some target matrix for ") + which +
                                    " is missing"}));
}

void complete_targets(RunState& run, int model, bool has_Atarget, bool has_Btarget) {
  ModelSpecification& s = run.spec(model);
  if (s.rot_criterion == kTargetCriterion) {
    if (s.mtarget.empty()) stop_missing_target(run, "loadings");
    if (s.nma != 0 && !has_Btarget) stop_missing_target(run, "MA");
    if (s.nar != 0 && !has_Atarget) stop_missing_target(run, "AR");
    check_target_marks_cells(run, model);
  } else {
    if (s.mtarget.empty()) s.mtarget.assign(s.mv, s.nf, kUnspecifiedTarget);
    if (!has_Atarget) s.Atarget.assign(s.nar, s.nf, s.nf, kUnspecifiedTarget);
    if (!has_Btarget) s.Btarget.assign(s.nma, s.nf, s.nf, kUnspecifiedTarget);
  }
  if (s.column_sign.empty()) s.column_sign.assign(s.nf, 0);
}

void create_exploratory_patterns(ModelSpecification& s) {
  s.psi_diagonal = 0;
  create_pattern(s.kpsifix, s.kpsiequ, s.kpsival, s.nf * (s.nf - 1) / 2, kFixFreeGivenStart, 0.0);
  s.psival.assign(s.nf, s.nf, 0.1);
  if (s.nar != 0) {
    s.Afix.assign(s.nar, s.nf, s.nf, kFixFreeGivenStart);
    s.Aequ.assign(s.nar, s.nf, s.nf, 0);
    s.Aval.assign(s.nar, s.nf, s.nf, 0.0);
  }
  if (s.nma != 0) {
    s.Bfix.assign(s.nma, s.nf, s.nf, kFixFreeGivenStart);
    s.Bequ.assign(s.nma, s.nf, s.nf, 0);
    s.Bval.assign(s.nma, s.nf, s.nf, 0.0);
  }
  s.loadfix.assign(s.mv, s.nf, kFixFreeGivenStart);
  s.loadequ.assign(s.mv, s.nf, 0);
  s.loadval.assign(s.mv, s.nf, 0.5);
}

// The integer part of NT^(1/3), plus one. The power is taken as written, so
// a perfect cube may fall just below its root (NT = 1000 gives 10).
void complete_block_length(BootstrapOptions& b, int nt) {
  if (b.BLOCKLEN != kBlockLengthNotGiven || b.BOOTTYPE != kMovingBlockBootstrap) return;
  b.BLOCKLEN = static_cast<int>(std::pow(static_cast<double>(nt), 1.0 / 3.0)) + 1;
  b.blocklen_is_default = true;
}

}  // namespace

void extend_lag_weights(ModelSpecification& spec, int max_lag) {
  const int had = spec.LagWeight.size();
  if (max_lag + 1 <= had) return;
  Vector extended(max_lag + 1, spec.PFACTOR != 0 ? 0.0 : 1.0);
  for (int k = 1; k <= had; ++k) extended(k) = spec.LagWeight(k);
  spec.LagWeight = extended;
}

void complete_model_specification(RunState& run, int model) {
  ModelSpecification& s = run.spec(model);
  // With a nonzero order a given target is a non-empty array; with order 0
  // there is nothing to target.
  const bool has_Atarget = !s.Atarget.empty();
  const bool has_Btarget = !s.Btarget.empty();
  // A confirmatory model without a Psi paragraph reads as a full Psi.
  if (s.fatype == kConfirmatory && s.psifix.empty()) {
    s.psifix.assign(s.nf, s.nf, kNotGiven);
    s.psiequ.assign(s.nf, s.nf, 0);
    s.psival.assign(s.nf, s.nf, kValueNotGiven);
  }
  s.psi_diagonal = decide_psi_diagonal(s);
  // The fit raises NLAG to NAR + NMA and NLCF to NLAG; every lag it then
  // weighs needs its weight.
  extend_lag_weights(s, std::max({s.nlag, s.nar + s.nma, s.NLCF}));
  create_unique_and_ldl_patterns(s);
  if (s.fatype == kExploratory) {
    create_exploratory_patterns(s);
    complete_targets(run, model, has_Atarget, has_Btarget);
  }
  if (model == 1) {
    run.boot.isample_copy = run.boot.ISAMPLE;
    run.boot.bnumber_copy = run.boot.BNUMBER;
    complete_block_length(run.boot, s.nt);
  }
}
