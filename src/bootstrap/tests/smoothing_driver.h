#pragma once
// The smoothing job: a monotone polynomial transformation of the fitted
// target, fitted stage by stage (degrees 1, 3, ..., up to max_degree) to the
// standardised sample, with the stage chosen by AIC and by BIC. The settings
// are run.smoothing, the sample and results run.smoothing_results. The trace
// (simplex trials, the Newton iterations, processor times) goes to the
// report file whatever the print level.
#include <iosfwd>

#include "util/matrix.h"

struct RunState;
struct SmoothingResults;

namespace bootstrap {

// Prepares a job: objective_kind 4, newton_tolerance 1e-5,
// newton_iteration_limit 400, and the per-stage arrays created afresh (zeros,
// blank stop codes) for K = (max_degree + 1) / 2 stages; max_degree >= 1.
void allocate_stage_arrays(RunState& run);

// Runs the job on data_global_x: the simplex start of the first stage
// (skipped for the normal target, and for the others when SIMPLEX is 0),
// clamped into the parameter bounds, then MNRS2 for every stage (the normal
// target's first stage of a job of several stages is T(z) = z, not
// iterated), storing each stage's minimum, stop code, AIC, BIC and the
// coefficients of T and T', and last the two choices among the stages
// fitted. A stage whose objective is not finite at its start or at its end,
// or whose iteration met a value that is not finite (an objective beyond
// 1e50 in magnitude or not a number, a gradient or Hessian not finite), has
// failed: a note goes to the report, it and the stages after it keep their
// zero entries, and fitted_stages counts the stages before it (0 when the
// first failed: then nothing is chosen and both choices are 0).
void smooth_reference_distribution(RunState& run);

// AIC = 2 n F + 2 npar and BIC = 2 n F + npar ln n of a stage with npar
// parameters, n the sample size and F its minimum.
double stage_aic(int n, double F, int npar);
double stage_bic(int n, double F, int npar);

// deg_global_AIC(k) and deg_global_SIC(k) of stage k from its stored minimum,
// the stage having parameters.size() parameters and the sample n values.
void stage_information_criteria(int k, const Vector& parameters, int n, SmoothingResults& results);

// aic_choice and bic_choice: the first of the fitted_stages stages (counted
// from 0) whose value is within 1e-16 of the smallest among them, so that a
// tie goes to the lower degree.
void choose_smoothing_stages(SmoothingResults& results);

// A line of 90 blanks.
void write_blank_line(std::ostream& unit);

}  // namespace bootstrap
