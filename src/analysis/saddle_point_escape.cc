// A converged iteration whose final point is a saddle point of the fit
// function goes on from a point below it; see analysis/saddle_point_check.h.
#include <optional>
#include <ostream>

#include "analysis/model_analysis.h"
#include "analysis/saddle_point_check.h"
#include "util/fortran_format.h"

namespace {

// Escapes from saddle points per iteration; a fit that stops at a saddle
// point once more is reported as unconverged.
inline constexpr int kSaddleEscapes = 3;

}  // namespace

// Each pass tests the final point of the last iteration, moves below it when a descent exists, and
// iterates again from there. The loop ends when an iteration fails to converge, when the test
// finds no descent, or when the allowed escapes are used up.
void ModelAnalysis::leave_saddle_points() {
  if (!has_free_process_weights()) return;
  std::ostream& report = run.report_unit();
  for (int escapes = 0; gauss_newton.converged(); ++escapes) {
    SaddlePointCheck check(engine, spec, fit);
    const std::optional<SaddleDescent> descent =
        check.descent_from(gauss_newton.final_parameters(), gauss_newton.status_codes(), gauss_newton.lower_bounds(),
                           gauss_newton.upper_bounds(), GaussNewtonData{Tsigma, weight, note_channel()});
    if (!descent) return;
    note_point_left(*descent);
    // The descents at escapes 0, 1 and 2 restart the iteration; a descent at 3 is the fourth such
    // stop and withdraws the convergence instead. The note above is already written by then, so
    // the last stop is reported too.
    if (escapes == kSaddleEscapes) {
      gauss_newton.withdraw_convergence();
      NFLAG[kNflagUnconverged] = 1;
      NFLAG[kNflagNrep] = gauss_newton.final_nrep();
      NFLAG[kNflagNacb] = gauss_newton.final_nacb();
      report << "Note: The iteration has stopped at points that are not minima " << kSaddleEscapes + 1
             << " times; the fit is reported as unconverged.\n\n";
      return;
    }
    report << "      The iteration goes on from that point.\n\n";
    // The test leaves the model at one of its probe points, so the parameters must be unpacked and
    // the model evaluated there before the iteration can start from the new point.
    engine.unpack_free_parameters(descent->para);
    evaluate_at_current_point();
    iterate_gauss_newton();
  }
}

// The sign of the curvature selects the text, since a descent can also come from a slope with no
// negative curvature.
void ModelAnalysis::note_point_left(const SaddleDescent& descent) {
  std::ostream& report = run.report_unit();
  if (descent.at_saddle()) {
    report << "\nNote: The convergence criteria are met at a saddle point of the fit function: its curvature\n";
    write_formatted(report, "('      along the constraints is',E12.4,' in one direction.')", {descent.curvature});
  } else {
    report << "\nNote: The convergence criteria are met at a point that is not a minimum of the fit function: it\n"
              "      still falls along the constraints, in a direction of parameters that the last step left out\n"
              "      as redundant and the residual cosines do not test.\n";
  }
  write_formatted(report, "('      The fit value is',F12.6,' there and',F12.6,' at a point along that direction.')",
                  {descent.tested_value, descent.fit_value});
}
