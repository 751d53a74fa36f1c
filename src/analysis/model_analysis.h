#pragma once
// The analysis of one model: one complete fit of the model to one data set
// (an observed data set, the stored lagged matrices of individuals, or a
// bootstrap sample), with its report and the records the later phases read.
// One instance per model, built on that model's ModelSpecification and
// ModelFitState. The work arrays are members: those of the data and the
// reports are released at the end of every call, while the iteration keeps
// its arrays for the next fit.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "estimation/estimation_engine.h"
#include "analysis/fit_result_record.h"
#include "analysis/gauss_newton_iteration.h"
#include "analysis/solution_printout.h"
#include "model/process_model.h"
#include "model/start_values.h"
#include "run/run_services.h"
#include "run/run_state.h"
#include "util/matrix.h"

struct DynamicSolution;
struct SaddleDescent;

class ModelAnalysis {
 public:
  ModelAnalysis(RunState& run, int model);
  // The iteration refers to this instance's engine, so a copy would work
  // on the original's.
  ModelAnalysis(const ModelAnalysis&) = delete;
  ModelAnalysis& operator=(const ModelAnalysis&) = delete;

  // One call: the data phase, then the steps of the fit in their order.
  // Leaves NLAG at the largest lag of the fit L on return and releases the
  // work arrays; the lag options, NDECIMAL, the lag weights and a deletion
  // of variables keep their new values.
  void run_model_analysis(bool is_original_data, const AnalysisUnits& units);

  // Steps 1 to 5 alone: the lag options, the results unit, NDECIMAL, the
  // status fields, and every individual's lagged matrices (read, deleted,
  // stored, written, printed) pooled into Sigma over lags 0..L. NLAG is L
  // afterwards. The work arrays stay until the next call.
  void run_data_phase(bool is_original_data, const AnalysisUnits& units);

  // The steps before the iteration (the data phase, the starting values and
  // the first evaluation), and the iteration alone with its status flags, as
  // run_model_analysis runs them when it iterates. The fit benchmark times
  // the iteration apart; the final estimates and reports are not made, and
  // the work arrays stay until the next call.
  void run_to_iteration(bool is_original_data, const AnalysisUnits& units);
  void iterate_gauss_newton();

  // What the data phase leaves, for the steps of the fit.
  const LaggedArray& pooled_sigma() const { return Sigma; }             // lags 0..L, the mean of Tsigma
  const std::vector<LaggedArray>& individual_sigma() const { return Tsigma; }  // lags 0..NLCF each
  int largest_fit_lag() const { return L; }
  int results_unit() const { return results_unit_of_call; }
  double lagged_sum_of_squares() const { return lagged_sum_of_squares_value; }
  // The variables (numbers in the specification, ascending) that the first
  // call deleted; every later call drops them too.
  const std::vector<int>& deleted_variables() const { return settled_deletion; }

  // What the fit leaves for the reports and the tests.
  double fitted_value() const { return fit_value; }
  const std::array<int, kStatusFlagCount>& status_flags() const { return NFLAG; }
  const StartValueArrays& starting_values() const { return start; }
  int iterations_run() const { return final_iteration().iterations_run(); }
  bool iteration_converged() const { return final_iteration().converged(); }

  // The printout of a solution raises NFLAG 5 (AR weights not stationary)
  // and NFLAG 6 (MA weights not identified); it never lowers them.
  void note_printout_tests(bool ar_not_stationary, bool ma_not_identified);

  // Appends one FitResultRecord of the given solution to the results unit
  // of the call, with the current NFLAG, fit_value, epsval and BootTheta11,
  // and Phi of lags 0..L; nothing when NAR = NMA = 0. The writers of the
  // kinds of fit call it when write_fit_record is 1.
  void write_fit_result_record(const Matrix& loadings, const Matrix& psi, const Matrix3& A, const Matrix3& B,
                               const LaggedArray& phi);

 private:
  // The data phase.
  void adjust_entry_options();
  void clear_status_fields();
  void allocate_data_arrays();
  void read_individual(int s, bool is_original_data, const AnalysisUnits& units);
  int read_width(bool is_original_data) const;
  void read_raw_series(int s, int width);
  void refuse_small_sds_not_deleted(const Matrix& MeanSD, const NameList& names, int s);
  void read_correlation_matrices(int s, bool is_original_data, const AnalysisUnits& units);
  void read_polychoric_correlations(int s, int width, bool is_original_data);
  void delete_flagged_variables();
  void drop_settled_variables();
  void print_individual(int s);
  std::string data_set_label(int s) const;
  bool reads_stored_data_sets(const AnalysisUnits& units) const;
  std::pair<int, int> stored_data_set(long record) const;  // (data set, individual) of a record of them

  // The steps of the fit, in their order (the iteration is public above).
  void find_starting_values();                  // a fitted-model record or start_com
  void evaluate_at_starting_values();           // first evaluation and fit value
  void evaluate_at_current_point();             // the same at the point para and the value arrays hold
  void stop_unless_fit_value_finite();          // data that cannot be fitted stop the run
  void report_measurement_error_variances();    // Yule-Walker exit, before its solution
  void write_fitted_model_record();             // OUTBINA = 1
  void rotate_and_report_yule_walker(bool is_original_data);  // Yule-Walker solution and its fit-result record
  void leave_saddle_points();                   // converged at a saddle point: on from below it
  void note_point_left(const SaddleDescent& descent);
  void repeat_unconverged_iteration();          // unconverged: once more, from the weights halved
  void seek_invertible_representation();        // converged, MA not invertible: once more, from its twin
  void report_final_estimates();                // rescaling, estimates, problem parameters
  void report_unrotated_solution();             // per individual; one-factor fit-result record
  void rotate_exploratory_solution(bool is_original_data);  // rotation and its fit-result record
  void report_orthogonal_identifications();     // RTYPE = 1
  void report_correlated_shocks();              // NAR > 0 and NMA > 0
  void report_implied_matrices();               // PRINT 2, 3, 20
  void report_residuals_and_discrepancy();      // residuals, discrepancy, effective parameters
  void write_confirmatory_fit_record();         // TYPE = 2
  void report_shock_factor_representation();    // SHOCK not 0 or -1000
  void release_work_arrays();

  // The report sections of a solution. print_solution prints with this
  // model's names, targets and NDECIMAL and the fit's L, sets BootTheta11
  // (modes 1, 2, 4) and raises NFLAG 5 and 6 (solution_printout.h).
  // report_time_series_fit zeroes ModelFreePhi and fills it with every
  // individual's model-free autocorrelations (time_series_fit.h).
  // report_implied_and_free_phi prints P beside each individual's
  // ModelFreePhi, lags 0..NLCF, under its headings.
  void print_solution(const SolutionToPrint& solution, int print_mode, int compare_targets);
  void report_time_series_fit(const Matrix& loadings, const LaggedArray& Phi, const Vector& eps);
  void report_implied_and_free_phi(const LaggedArray& P);
  void report_one_factor_solution();

  // The rotated and identified solutions (exploratory_rotation.cc,
  // orthogonal_identification_reports.cc, yule_walker_path.cc,
  // closing_sections.cc). The reported solution is load_rot, psi_rot,
  // A_rot, B_rot and phi_rot; the value arrays always keep the fit.
  DynamicSolution fitted_solution() const;
  DynamicSolution reported_solution() const;
  void keep_reported_solution(const DynamicSolution& solution);
  void rotate_into_reported_solution(const DynamicSolution& input);
  void store_boot_order_matrix(bool is_original_data);
  void adopt_target_factor_names();
  void report_rotated_solution();
  void report_uncorrelated_shocks_rotation();
  void report_uncorrelated_factors_rotation();
  void report_uncorrelated_factors_and_shocks();
  void report_orthogonal_rotation(bool uncorrelated_shocks);
  void print_correlated_shocks(const LaggedArray& psi_star, const Vector& psi_sd);

  bool prints_data() const;

  // Starting values, the first evaluation and the final estimates.
  void read_starting_record();
  void compute_starting_values();
  void adjust_starting_values();
  void pack_starting_values();
  void compute_weighted_ssr();
  void rescale_variables(Vector& estimates);
  bool has_free_process_weights() const;
  bool has_free_ma_weights() const;
  void keep_first_iteration();
  void restore_kept_iteration();
  void set_boundary_flags(const Vector& eps, const Vector& dpsi, const Vector& dtheta);
  void report_variance_tables();
  void print_final_solution();
  ModelRecordSizes fitted_model_sizes() const;  // with L and SPEAR of this fit
  void report_problem_parameters();
  LdlNoteChannel note_channel();

  RunState& run;
  const int model;
  ModelSpecification& spec;
  ModelFitState& fit;
  EstimationEngine engine;

  // Kept from call to call: the variables of the specification, and the
  // variables the first call deleted (their numbers there), which every
  // later data set read at the full width drops again.
  bool first_call_done = false;
  int specified_mv = 0;
  NameList specified_mnames;
  std::vector<int> settled_deletion;
  int observed_data_sets = 0;  // observed-data calls so far, this one included
  std::string data_of_call;    // what the call fits, for its messages: "data set 2", or records of a file

  // Values of one call.
  int L = 0;                   // the largest lag of the fit
  int results_unit_of_call = 0;
  std::array<int, kStatusFlagCount> NFLAG{};
  int singular_psi_flag = 0;   // orthogonal identifications
  int singular_phi0_flag = 0;
  Matrix BootTheta11;          // (nf, nf)

  // Work arrays of one call.
  LaggedArray Sigma;                     // one individual's lags 0..NLCF, then the pooled lags 0..L
  std::vector<LaggedArray> Tsigma;       // (NSUB) of lags 0..NLCF
  std::vector<LaggedArray> ModelFreePhi; // (NSUB) of lags 0..NLCF, nf x nf
  // The reported exploratory solution (rotated, or the fit itself with one
  // factor); A_rot and B_rot empty without AR or MA weights.
  Matrix load_rot, psi_rot;              // (mv, nf), (nf, nf)
  Matrix3 A_rot, B_rot;                  // (NAR, nf, nf), (NMA, nf, nf), lag first
  LaggedArray phi_rot;                   // lags 0..NLCF, nf x nf
  Matrix tsse_vector;                    // (L + 2, 3): the discrepancy table of all individuals
  Vector sd_sigma;                       // COR: sqrt of the lag-0 diagonal read
  IntVector SmallSD;                     // deletion flags of the current individual
  double lagged_sum_of_squares_value = 0.0;  // PFACTOR: lags 1..L of every individual

  // The fit: the process model on this model's records (the engine above)
  // and the iteration, which keeps its own state from fit to fit.
  ProcessModel process{spec, fit};
  GaussNewtonIteration gauss_newton{engine, spec, fit, run.iteration};
  // A repeated iteration that does not converge and ends above the first,
  // and an iteration from the invertible representation of a converged fit
  // that does not reach it, leave the first iteration's final point to the
  // estimates: its copy, held until the next fit, with the SSR, implied
  // matrices and status flags of that point.
  struct FirstIteration {
    GaussNewtonIteration iteration;
    LaggedArray rep_sigma;
    double fit_value = 0.0;
    std::array<int, kStatusFlagCount> NFLAG{};
  };
  std::optional<FirstIteration> kept_first_iteration;
  // The iteration whose final point the estimates and reports take.
  const GaussNewtonIteration& final_iteration() const {
    return kept_first_iteration ? kept_first_iteration->iteration : gauss_newton;
  }
  StartValueArrays start;
  Vector numbered_para;          // para as numbered, before the start is packed (rho and xi start there)
  double fit_value = 0.0;        // SSR of the current point (last accepted or forced step)
  LaggedArray rep_sigma;         // (L, mv, mv): implied manifest matrices of the current point
  LaggedArray resid_sigma;       // (L, mv, mv): last individual's weighted squared residuals
  Vector weight;                 // (L + 1): LagWeight(1..L+1)
};
