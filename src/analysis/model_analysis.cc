/*
 * Takes one model from its data to its reports: each individual's lagged matrices are read, lose
 * the deleted variables and are kept in Tsigma, then are pooled in Sigma for the fit. Sigma is
 * shared storage that holds one individual at lags 0 to NLCF, then its leading lags for printing,
 * and finally the pooled lags 0 to L; spec.nlag switches between NLCF and L along with it. The
 * data phase has to come first, because it settles L, the status flags and the number of
 * variables. The first call decides which variables are deleted, and later calls depend on that
 * decision.
 */
#include "analysis/model_analysis.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "analysis/lagged_data.h"
#include "analysis/lagged_matrix_record.h"
#include "analysis/threshold_record.h"
#include "analysis/variable_deletion.h"
#include "data/polychoric_lagged.h"
#include "data/polychoric_pair.h"
#include "run/side_files.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"

// run, spec and fit are references into the caller's state, so changes made here, such as a
// smaller spec.mv, outlast the call, and the state must outlive this object.
ModelAnalysis::ModelAnalysis(RunState& state, int which)
    : run(state), model(which), spec(state.spec(which)), fit(state.fit(which)), engine(spec, fit) {}

void ModelAnalysis::run_model_analysis(bool is_original_data, const AnalysisUnits& units) {
  run_data_phase(is_original_data, units);
  find_starting_values();
  evaluate_at_starting_values();
  stop_unless_fit_value_finite();
  // This route returns before the iteration, so its solution rests on the starting values and the
  // first evaluation.
  if (spec.rotstart == 1 && spec.fatype == kExploratory) {
    report_measurement_error_variances();
    if (spec.outbina == 1) write_fitted_model_record();
    rotate_and_report_yule_walker(is_original_data);
    report_residuals_and_discrepancy();
    release_work_arrays();
    return;
  }
  iterate_gauss_newton();
  // This step and the next two may still move the solution to another point, so no estimate is
  // reported before all three have run.
  leave_saddle_points();
  repeat_unconverged_iteration();
  seek_invertible_representation();
  spec.nlag = spec.NLCF;  // the reports of the estimates cover the reported lags
  report_final_estimates();
  // A single factor leaves nothing to rotate, so an exploratory fit with nf = 1 is reported here
  // with the confirmatory ones, and the rotation below requires nf > 1.
  if (spec.fatype == kConfirmatory || spec.nf == 1) report_unrotated_solution();
  if (spec.fatype == kExploratory && spec.nf > 1) {
    rotate_exploratory_solution(is_original_data);
    // An orthogonal rotation ends the call here, without the shock, implied-matrix and residual
    // sections below, so it has to release the work arrays itself.
    if (spec.rotate_type == kOrthogonalRotation) {
      report_orthogonal_identifications();
      release_work_arrays();
      return;
    }
  }
  if (spec.nma > 0 && spec.nar > 0) report_correlated_shocks();
  if (prints_data()) report_implied_matrices();
  report_residuals_and_discrepancy();
  if (spec.fatype == kConfirmatory && spec.write_fit_record == 1) write_confirmatory_fit_record();
  if (spec.shock != 0 && spec.shock != kNoShockLags) report_shock_factor_representation();
  release_work_arrays();
}

void ModelAnalysis::run_to_iteration(bool is_original_data, const AnalysisUnits& units) {
  run_data_phase(is_original_data, units);
  find_starting_values();
  evaluate_at_starting_values();
}

void ModelAnalysis::iterate_gauss_newton() {
  gauss_newton.iterate(GaussNewtonData{Tsigma, weight, note_channel()}, run.report_unit(), rep_sigma, fit_value);
  // The flag is only raised here, never lowered; clear_status_fields zeroes it in the data phase
  // of each call.
  if (!gauss_newton.converged()) NFLAG[kNflagUnconverged] = 1;
  NFLAG[kNflagNrep] = gauss_newton.final_nrep();
  NFLAG[kNflagNacb] = gauss_newton.final_nacb();
}

void ModelAnalysis::run_data_phase(bool is_original_data, const AnalysisUnits& units) {
  // The full width and names must be saved before the first deletion. On later calls spec.mv may
  // already be the smaller number, and saving it again would lose the width at which observed data
  // arrive.
  if (!first_call_done) {
    specified_mv = spec.mv;
    specified_mnames = spec.mnames;
  }
  // Counted before anything is read, because the labels in messages and the ISAMPLE test below use
  // the number of the current data set, starting at 1.
  if (is_original_data) ++observed_data_sets;
  adjust_entry_options();
  results_unit_of_call = units.results_unit.value_or(is_original_data ? kSampleResultsUnit : kBootstrapResultsUnit);
  // The second model's fits always leave their fit-result records.
  if (model == 2) spec.write_fit_record = 1;
  settle_decimals(spec, run.report_unit());
  clear_status_fields();
  allocate_data_arrays();
  // Taken before the loop, since reading advances the record count; 0 means that the data do not
  // come from a record file. With 4 records already read and two individuals, this is 5 and the
  // loop ends at record 6, so the messages name records 5 to 6, or data set 3 when the records are
  // stored data sets.
  const long first_record =
      is_original_data || !units.lagged_in_unit ? 0 : record_unit(run, *units.lagged_in_unit).records_read() + 1;
  for (int s = 1; s <= spec.nsubject; ++s) read_individual(s, is_original_data, units);
  if (first_record == 0)
    data_of_call = "data set " + std::to_string(observed_data_sets);
  else if (reads_stored_data_sets(units))
    data_of_call = "data set " + std::to_string(stored_data_set(first_record).first);
  else
    data_of_call = "the lagged-matrix records " + std::to_string(first_record) + " to " +
                   std::to_string(record_unit(run, *units.lagged_in_unit).records_read()) + " of file " +
                   record_unit(run, *units.lagged_in_unit).path();
  // Sized after the reading, when Tsigma holds one entry for each individual found.
  ModelFreePhi.assign(Tsigma.size(), LaggedArray(spec.NLCF, spec.nf, spec.nf, 0.0));
  // Earlier data sets leave input that later ones still have to read, so the note waits for the
  // observed data set whose number is ISAMPLE.
  if (is_original_data && observed_data_sets == run.boot.ISAMPLE)
    note_unread_data(run.input_unit(), run.output_unit(), run.console());
  if (model == 1 && spec.PFACTOR == 1) lagged_sum_of_squares_value = lagged_sum_of_squares_of(Tsigma, L);
  // Replaces the last individual's matrices left in Sigma; Tsigma keeps every individual at lags 0
  // to NLCF.
  Sigma = pool_individuals(Tsigma, L);
  // Set only after the reading: while it is false, delete_flagged_variables may still delete. Set
  // any earlier, the first data set would lose its flags and keep every variable.
  first_call_done = true;
}

void ModelAnalysis::adjust_entry_options() {
  // The second model fits every lag its own weights give.
  L = adjust_lag_options(spec, model == 1 && spec.PFACTOR == 1, run.report_unit());
}

void ModelAnalysis::clear_status_fields() {
  BootTheta11.assign(spec.nf, spec.nf, 0.0);
  NFLAG.fill(0);
  kept_first_iteration.reset();
  singular_psi_flag = 0;
  singular_phi0_flag = 0;
  // Sized at the number of variables before this call's deletion, which receives this array as
  // well.
  fit.loadfix_fake.assign(spec.mv, spec.nf, 0);
}

void ModelAnalysis::allocate_data_arrays() {
  Sigma.assign(spec.NLCF, spec.mv, spec.mv, 0.0);
  // Filled individual by individual as the data are read, so an NSUB the
  // data do not carry allocates no more than the individuals found.
  Tsigma.clear();
  ModelFreePhi.clear();
  sd_sigma.assign(spec.mv, 0.0);
  lagged_sum_of_squares_value = 0.0;
}

// A later observed data set holds every variable of the specification, also
// after the first data set had some of them deleted.
int ModelAnalysis::read_width(bool is_original_data) const {
  // If 2 of 10 variables were deleted, a later observed data set is read at width 10 and a
  // bootstrap sample at width 8.
  return is_original_data && !settled_deletion.empty() ? specified_mv : spec.mv;
}

void ModelAnalysis::read_individual(int s, bool is_original_data, const AnalysisUnits& units) {
  // The previous individual left nlag at L, while the matrices to be stored need all lags up to
  // NLCF.
  spec.nlag = spec.NLCF;
  const int width = read_width(is_original_data);
  Sigma.assign(spec.NLCF, width, width, 0.0);
  SmallSD.assign(width, 0);
  switch (spec.dtype) {
    case kRawData: read_raw_series(s, width); break;
    case kCorrelationData: read_correlation_matrices(s, is_original_data, units); break;
    case kPolychoricData: read_polychoric_correlations(s, width, is_original_data); break;
    default: assert(false && "DATA is settled by the specification reader");
  }
  // The width of what was read picks the route. Once 10 variables have become 8, a matrix of width
  // 10 loses the settled ones, while one of width 8 already lacks them and goes to
  // delete_flagged_variables. Both routes must leave Sigma at spec.mv before it is stored.
  if (Sigma.rows() != spec.mv) drop_settled_variables();
  else delete_flagged_variables();
  assert(Tsigma.size() == static_cast<std::size_t>(s - 1));
  Tsigma.push_back(Sigma);
  // Written after the deletion but before the cut to L below, so that the record carries lags 0 to
  // NLCF at the reduced width.
  if (model == 1 && units.lagged_out_unit)
    write_lagged_matrix_record(record_unit(run, *units.lagged_out_unit), Sigma, run.console());
  spec.nlag = L;
  Sigma = leading_lags(Tsigma.back(), L);
  if (prints_data()) print_individual(s);
}

// The second model's observed-data fits read the first model's matrices of
// every data set, NSUB records each, in the order of the data sets; its
// messages name the data, not the scratch file that carries them.
bool ModelAnalysis::reads_stored_data_sets(const AnalysisUnits& units) const {
  return model == 2 && units.lagged_in_unit == kSampleLaggedUnit;
}

// Records count from 1, so 1 is taken off before dividing and added back after. With three
// individuals, record 7 gives data set 6 / 3 + 1 = 3 and individual 6 % 3 + 1 = 1, while record 3
// is still data set 1, individual 3.
std::pair<int, int> ModelAnalysis::stored_data_set(long record) const {
  const long n = spec.nsubject;
  return {static_cast<int>((record - 1) / n + 1), static_cast<int>((record - 1) % n + 1)};
}

std::string ModelAnalysis::data_set_label(int s) const {
  return "data set " + std::to_string(observed_data_sets) + ", individual " + std::to_string(s);
}

void ModelAnalysis::read_raw_series(int s, int width) {
  std::ostream& report = run.report_unit();
  write_formatted(report, "('The cutoff for Standard deviations is ',E10.2)", {spec.CSD});
  Matrix means_and_sds(width, 2, 0.0);  // the engine's layout: a row per variable
  engine.lagged_covariances_from_raw(run.input_unit(), record_unit(run, kRawSeriesUnit), report, run.console(),
                                     spec.nt, spec.CSD, 1, RawBlockLabel{observed_data_sets, s}, Sigma, SmallSD,
                                     &means_and_sds);
  // A later data set read at full width needs the names saved before the deletion, or names and
  // columns would no longer match.
  const NameList& names = width == spec.mv ? spec.mnames : specified_mnames;
  Matrix MeanSD(2, width);
  // Turns the engine's layout around: row 1 holds the means and row 2 the standard deviations,
  // with a column per variable, as the checks and the printout below expect.
  for (int j = 1; j <= width; ++j) {
    MeanSD(1, j) = means_and_sds(j, 1);
    MeanSD(2, j) = means_and_sds(j, 2);
  }
  refuse_small_sds_not_deleted(MeanSD, names, s);
  require_series_variances(MeanSD, SmallSD, names, data_set_label(s), report, run.console());
  require_finite_lagged_matrices(Sigma, names, data_set_label(s), report, run.console());
  print_means_and_sds(report, MeanSD, names, spec.NDECIMAL);
}

// A variable below CSD is left unscaled by the reading, for the deletion to
// remove; one that stays would be fitted with its covariances among the
// other variables' correlations. Only the first call of a single-individual
// exploratory analysis deletes, and a nested-model test cannot let it: the
// second model reads the first model's matrices at its own MV.
void ModelAnalysis::refuse_small_sds_not_deleted(const Matrix& MeanSD, const NameList& names, int s) {
  const bool deletes = spec.nsubject == 1 && spec.fatype == kExploratory;
  const auto settled = [&](int j) {
    return std::find(settled_deletion.begin(), settled_deletion.end(), j) != settled_deletion.end();
  };
  std::vector<int> kept;
  // Collects the flagged variables that would stay in the fit. On later calls the settled ones are
  // left out, because drop_settled_variables removes them; their numbers fit j because such data
  // are read at the full width.
  for (int j = 1; j <= SmallSD.size(); ++j)
    if (SmallSD(j) != 0 && !(first_call_done && settled(j))) kept.push_back(j);
  // A series without variance stays one under any CSD.
  const bool varies = std::all_of(kept.begin(), kept.end(), [&](int j) { return MeanSD(2, j) > 0.0; });
  const std::string remedy = varies ? ", or give a CSD below its standard deviation." : ".";
  std::string why;
  if (!deletes) {
    why = " Only a single-individual exploratory analysis (NSUB = 1, TYPE = 1) deletes such a variable, and model " +
          std::to_string(model) + " has NSUB = " + std::to_string(spec.nsubject) + " and TYPE = " +
          std::to_string(spec.fatype) + ": its series would be fitted unscaled among correlations. Leave the "
          "variable out of the data and the model" + remedy;
  } else if (first_call_done) {
    why = " The first data set settles the variables an analysis deletes, and a later data set drops those and no "
          "others: its series would be fitted unscaled among correlations. Leave the variable out of every data set "
          "and the model" + remedy;
  } else if (run.boot.BOOTTEST == kNestedModelsTest) {
    why = " Model 1 would delete it, but the nested-model test (BOOTTEST = 2) fits model 2 to model 1's lagged "
          "matrices with all of model 2's MV = " + std::to_string(run.model2.mv) + " variables. Leave the variable "
          "out of the data and of both models" + remedy;
  } else {
    // In the first call of an analysis that may delete, the flags stay in SmallSD for
    // delete_flagged_variables to act on.
    return;
  }
  refuse_small_sds_kept(MeanSD, kept, spec.CSD, names, data_set_label(s), why, run.report_unit(), run.console());
}

void ModelAnalysis::read_correlation_matrices(int s, bool is_original_data, const AnalysisUnits& units) {
  std::ostream& report = run.report_unit();
  std::string where = data_set_label(s);
  if (is_original_data) {
    read_lagged_correlation_block(run.input_unit(), Sigma, where, report, run.console());
  } else {
    assert(units.lagged_in_unit.has_value());
    RecordFile& file = record_unit(run, *units.lagged_in_unit);
    // Taken before the read, which advances the count, so that messages name the record being
    // read.
    const long record = file.records_read() + 1;
    if (reads_stored_data_sets(units)) {
      const auto [data_set, individual] = stored_data_set(record);
      where = "data set " + std::to_string(data_set) + ", individual " + std::to_string(individual) + " of model 2";
    } else {
      where = "lagged-matrix record " + std::to_string(record) + " of file " + file.path();
    }
    // The record may have been written at the reduced or the full width. With NLCF = 2 and 10
    // variables reduced to 8, a record of 192 doubles is 3 blocks of 64 and is read at width 8,
    // and one of 300 is 3 blocks of 100 and is read at width 10.
    Sigma = read_lagged_matrix_record(file, spec.NLCF, {spec.mv, specified_mv}, run.console());
    // Resized because the record may differ in width from what read_individual assumed; no
    // variable is flagged for a small standard deviation on this path.
    SmallSD.assign(Sigma.rows(), 0);
  }
  // Comes before the scaling, so the report shows the lag-0 matrix as it was read.
  if (model == 1) write_lag0_dump(report, Sigma);
  const NameList& names = Sigma.rows() == spec.mv ? spec.mnames : specified_mnames;
  scale_to_correlations(Sigma, sd_sigma, names, where, report, run.console());
  require_finite_lagged_matrices(Sigma, names, where, report, run.console());
}

void ModelAnalysis::read_polychoric_correlations(int s, int width, bool is_original_data) {
  Matrix Thresholds(width, kThresholdSlots, 0.0);
  const CategoryBlockLabel label{observed_data_sets, s};
  polychoric_from_file(run.input_unit(), run.report_unit(), run.console(), spec.nt, width,
                       width == spec.mv ? spec.mnames : specified_mnames, label, Sigma, &Thresholds);
  // The weights go in before the check for finite values, so the check covers the matrices that
  // the fit will use.
  if (spec.PWEIGHT == 1) weight_polychoric_lags(Sigma, spec.nt);
  require_finite_lagged_matrices(Sigma, width == spec.mv ? spec.mnames : specified_mnames, data_set_label(s),
                                 run.report_unit(), run.console());
  if (is_original_data) write_threshold_record(record_unit(run, kThresholdUnit), Thresholds, run.console());
}

// The first call decides the deletion; later calls keep the variables the
// records and the fitted model were made with.
void ModelAnalysis::delete_flagged_variables() {
  // Sigma already has the width spec.mv here, so any flags are dropped and no further variable is
  // lost.
  if (first_call_done) {
    SmallSD = IntVector();
    return;
  }
  // Variables marked in Deleted_variables join those flagged by the reading, so one deletion
  // removes both: flags 0 1 0 and marks 0 0 1 remove variables 2 and 3.
  if (!spec.Deleted_variables.empty())
    for (int i = 1; i <= spec.mv; ++i)
      if (spec.Deleted_variables(i) != 0) SmallSD(i) = 1;
  settled_deletion = delete_manifest_variables(spec, fit.loadfix_fake, SmallSD, Sigma, Tsigma, run.report_unit());
  // The deletion has already lowered spec.mv. With 4 factors, 6 variables less 2 may go on, but 6
  // less 3 stops the run.
  if (spec.mv < spec.nf) {
    const std::string line = " ERROR: after the deletion " + fitted_I(spec.mv, 4) +
                             " manifest variables remain, fewer than the " + fitted_I(spec.nf, 4) + " factors.\n";
    run.report_unit() << line;
    run.console() << " ERROR: fewer manifest variables than factors remain after the deletion" << std::endl;
    throw FatalStop{line};
  }
}

// Data read at the width of the specification lose the variables the first
// call deleted, and nothing else.
void ModelAnalysis::drop_settled_variables() {
  SmallSD = IntVector();
  std::vector<int> kept;
  std::vector<std::string> deleted_names;
  // One pass is enough because settled_deletion is ascending: next moves on only at a match. With
  // 5 variables and {2, 4} deleted, kept becomes {1, 3, 5}. In the order {4, 2}, variable 2 would
  // be passed before its turn and stay, and the count asserted below would be wrong.
  std::size_t next = 0;
  for (int i = 1; i <= specified_mv; ++i) {
    if (next < settled_deletion.size() && settled_deletion[next] == i) {
      deleted_names.push_back(specified_mnames(i));
      ++next;
    } else {
      kept.push_back(i);
    }
  }
  assert(static_cast<int>(kept.size()) == spec.mv);
  write_deletion_message(run.report_unit(), spec.CSD, deleted_names, spec.mv);
  Sigma = keep_variables(Sigma, kept);
}

// Data whose squares overflow (lagged correlations scaled by a variance near
// 0, for instance) give a fit value that is not finite at the start; no step
// of the iteration can then be judged, and every estimate would be NaN.
void ModelAnalysis::stop_unless_fit_value_finite() {
  if (std::isfinite(fit_value)) return;
  // Serves the message only, and covers all stored lags up to NLCF, not just those fitted. A NaN
  // element would leave largest unchanged, since comparisons with NaN are false.
  double largest = 0.0;
  for (const LaggedArray& individual : Tsigma)
    for (int e = 0; e < individual.size(); ++e) largest = std::max(largest, std::abs(individual.data()[e]));
  const std::string message = std::string(" ERROR: ") + (model == 2 ? "model 2" : "the model") +
                              " cannot be fitted to " + data_of_call +
                              ": the sum of squared residuals at the starting values is not finite; the largest "
                              "absolute lagged correlation is" +
                              format_E(largest, 12, 4);
  stop_with_lines(run.report_unit(), run.console(), message + '\n');
}

bool ModelAnalysis::prints_data() const {
  return prints_optional_sections(spec.printtype);
}

void ModelAnalysis::print_individual(int s) {
  std::ostream& report = run.report_unit();
  print_lagged_matrices(report, Sigma, spec.mnames, spec.NDECIMAL, spec.dtype == kPolychoricData, s);
  report_block_toeplitz(report, Sigma);
}

// Puts nlag back to L, which the reports had raised to NLCF, and empties the data and report
// arrays, so pooled_sigma and individual_sigma hold nothing afterwards. The fit value, status
// flags and iteration state are left alone for the accessors.
void ModelAnalysis::release_work_arrays() {
  spec.nlag = L;
  Sigma = LaggedArray();
  Tsigma.clear();
  ModelFreePhi.clear();
  sd_sigma = Vector();
  SmallSD = IntVector();
  BootTheta11 = Matrix();
  load_rot = psi_rot = tsse_vector = Matrix();
  A_rot = B_rot = Matrix3();
  phi_rot = LaggedArray();
}
