// A fit whose iteration ends unconverged is iterated once more from a second
// start inside the stationary and invertible region. A start with doubtful
// MA weights sits on the edge of that region (an AR weight clamped to 0.99
// beside an MA weight near -1, where the moment fit of the MA weights ends
// when no invertible solution exists, the two almost cancelling), and from
// there the Gauss-Newton steps can run away past a unit root instead of
// reaching the minimum they reach from inside; a sound start of a sample
// whose weights almost cancel can run away the same way. A fit that
// converges from its first start is left exactly as it was.
#include <ostream>

#include "analysis/model_analysis.h"

void ModelAnalysis::repeat_unconverged_iteration() {
  if (gauss_newton.converged() || !has_free_process_weights()) return;
  std::ostream& report = run.report_unit();
  report << "\nNote: The iteration did not converge. It is repeated once from the starting values with the AR and\n"
            "      MA weights halved (a set whose largest modulus exceeds 1 brought to 0.5), a start strictly\n"
            "      inside the stationary and invertible region.\n\n";
  keep_first_iteration();
  process.shrink_process_start(start, note_channel());
  // The parameters the start leaves unpacked (rho and xi) begin where the
  // numbering put them, not where the first iteration left them.
  engine.unpack_free_parameters(numbered_para);
  NFLAG[kNflagUnconverged] = 0;
  evaluate_at_starting_values();
  iterate_gauss_newton();
  leave_saddle_points();
  if (gauss_newton.converged()) {
    kept_first_iteration.reset();
    report << "\nNote: The repeated iteration converged; its estimates are reported.\n";
    return;
  }
  if (kept_first_iteration->iteration.final_half_penalised_ssr() <= gauss_newton.final_half_penalised_ssr()) {
    restore_kept_iteration();
    report << "\nNote: The repeated iteration did not converge either; the estimates of the first iteration, which\n"
              "      has the lower P.SSR, are reported.\n";
  } else {
    kept_first_iteration.reset();
    report << "\nNote: The repeated iteration did not converge either; its estimates, which have the lower P.SSR,\n"
              "      are reported.\n";
  }
}

void ModelAnalysis::keep_first_iteration() {
  kept_first_iteration.emplace(FirstIteration{gauss_newton, rep_sigma, fit_value, NFLAG});
}

// The kept iteration's final point becomes the fit's again.
void ModelAnalysis::restore_kept_iteration() {
  rep_sigma = kept_first_iteration->rep_sigma;
  fit_value = kept_first_iteration->fit_value;
  NFLAG = kept_first_iteration->NFLAG;
}

// Shrinking the start changes nothing when every AR and MA weight is fixed.
bool ModelAnalysis::has_free_process_weights() const {
  for (int e = 0; e < spec.Afix.size(); ++e)
    if (spec.Afix.data()[e] != 0) return true;
  return has_free_ma_weights();
}

bool ModelAnalysis::has_free_ma_weights() const {
  for (int e = 0; e < spec.Bfix.size(); ++e)
    if (spec.Bfix.data()[e] != 0) return true;
  return false;
}
