// A converged fit whose MA weights are not invertible shares its fit value
// with an invertible representation of the same process when one exists (a
// factor's MA roots reflected out of the unit circle, its shock variance
// rescaled; see model/invertible_representation.h). Bootstrap fits
// that land on either representation at random would mix two
// parameterisations of one fit in every standard error, so the fit is
// iterated once more from that representation, or, where none is known in
// closed form, from the MA weights shrunk into the invertible region, and the
// second fit stands when it converges, invertible, at the first one's fit
// value or below.
#include <ostream>

#include "analysis/model_analysis.h"
#include "model/companion_modulus.h"
#include "model/factor_standardization.h"
#include "model/invertible_representation.h"
#include "model/process_autocovariances.h"

namespace {

// Two converged fits of one minimum differ in their fit value by far less
// than this share of it (the convergence criteria leave about 1e-8).
inline constexpr double kSameFitValue = 1e-6;

bool invertible(const Matrix3& B) {
  double rho = 0.0;
  return ma_max_modulus(B, rho) == kModulusWithinUnitCircle && rho < 1.0;
}

}  // namespace

void ModelAnalysis::seek_invertible_representation() {
  if (spec.nma == 0 || kept_first_iteration || !gauss_newton.converged() || !has_free_ma_weights()) return;
  engine.unpack_free_parameters(gauss_newton.final_parameters());
  double rho = 0.0;
  if (ma_max_modulus(spec.Bval, rho) != kModulusBeyondUnitCircle || !(rho > 1.0)) return;

  const LdlNoteChannel notes = note_channel();
  StartValueArrays twin = start;
  twin.load_com = spec.loadval;
  twin.eps_com = spec.epsval;
  twin.A_com = spec.Aval;
  twin.B_com = spec.Bval;
  twin.dpsi_com = spec.dpsival;
  twin.kpsi_com = spec.kpsival;
  engine.implied_lagged_matrices(notes);  // psival := Psi of the estimates
  Vector shock_scale;
  const bool reflected = reflect_ma_roots(twin.B_com, spec.psival, shock_scale);
  if (reflected) {
    for (int j = 1; j <= spec.nf; ++j) twin.dpsi_com(j) *= shock_scale(j);
  } else {
    shrink_ma_weights(twin.B_com);
  }
  if (process_autocovariances(spec.nf, spec.nar, spec.nma, spec.psi_diagonal, twin.dpsi_com, twin.kpsi_com,
                              twin.dtheta_com, twin.ktheta_com, twin.A_com, twin.B_com, notes) != 0)
    return;  // AR weights with a unit root: no representation to start from
  if (!reflected)
    standardize_factor_process(spec.nf, spec.nar, spec.nma, spec.psi_diagonal, twin.dpsi_com, twin.kpsi_com,
                               twin.dtheta_com, twin.ktheta_com, twin.A_com, twin.B_com, notes);

  std::ostream& report = run.report_unit();
  report << (reflected
                 ? "\nNote: The MA weights of the converged estimates are not invertible. The fit is iterated once\n"
                   "      more from its invertible representation (the MA roots inside the unit circle replaced by\n"
                   "      their reciprocals, the shock variance rescaled), which has the same fit value.\n\n"
                 : "\nNote: The MA weights of the converged estimates are not invertible. The fit is iterated once\n"
                   "      more from the MA weights shrunk into the invertible region (largest modulus 0.5).\n\n");
  keep_first_iteration();
  start = twin;
  evaluate_at_starting_values();
  iterate_gauss_newton();
  leave_saddle_points();
  engine.unpack_free_parameters(gauss_newton.final_parameters());
  const double first_value = kept_first_iteration->iteration.final_ssr();
  if (gauss_newton.converged() && invertible(spec.Bval) &&
      gauss_newton.final_ssr() <= first_value + kSameFitValue * first_value) {
    kept_first_iteration.reset();
    report << "\nNote: The iteration from the invertible MA weights converged at the same fit value or below;\n"
              "      its estimates are reported.\n";
    return;
  }
  restore_kept_iteration();
  report << "\nNote: The iteration from the invertible MA weights did not converge to invertible weights at the\n"
            "      first fit value; the first estimates are reported.\n";
}
