#pragma once
// The bootstrap summaries of model 1: the quantities are numbered once per
// run; then, data set after data set, the sample and bootstrap estimates are
// read back from spb and bpb and exported to spk and bpk, every quantity is
// summarised (standard error and limits) into its row of AllParameters, the
// rows go to the tou file, and the output file receives the matrices of the
// estimates, the standard errors and the limits that CITYPE and CILEVEL
// choose (with PRINT = 20 also the quantity numbers and the full table).
//
// One object serves the whole run: the index tables and AllParameters are
// made by number_model_parameters, the estimate tables replaced for every
// data set; free_summary_arrays releases the index and estimate tables,
// while AllParameters keeps the last data set's rows to the end.
#include <array>
#include <optional>

#include "bootstrap/summaries/estimate_tables.h"
#include "bootstrap/summaries/parameter_summary.h"
#include "bootstrap/summaries/quantity_numbering.h"
#include "bootstrap/tests/density_ci_limits.h"
#include "util/matrix.h"

struct ModelSpecification;
struct RunState;

// Columns of AllParameters, 1..18, as parameter_summary.h orders them.
inline constexpr int kEstimateColumn = 1;
inline constexpr int kStandardErrorColumn = 2;
inline constexpr int kNormalLower90Column = 3;

class BootstrapSummaries {
 public:
  explicit BootstrapSummaries(RunState& run);

  // Numbers the quantities of model 1 (after its fits, at its settled
  // sizes) and creates AllParameters (Ncount x 18, zero). A failed check
  // stops the run (quantity_numbering.h).
  void number_model_parameters();

  // The summaries of the next data set: read_and_export_estimates, then
  // print_bootstrap_summaries.
  void summarize_dataset();

  // Replaces the estimate tables by the next data set's records of spb (one)
  // and bpb (BNUMBER), writing their export blocks to spk and bpk.
  void read_and_export_estimates();

  // Summarises every numbered quantity into its row of AllParameters, in the
  // order loadings, AR and MA weights, Psi, eps, Theta11, lag-0 and lagged
  // factor correlations (mirroring the numbers of Psi, Theta11 and lag 0 of
  // Phi into their lower triangles), with the smoothing job set for the
  // density limits. To the output file, first, when the data set's
  // parametric samples simulate a factor process whose memory 1/(1 - m) (m
  // its largest AR companion modulus, run.context.sampled_ar_modulus) is
  // longer than half a sample (NT (1 - m) below 2), a note that such
  // samples cannot show the correlations the fit implies. Then one tou row
  // per quantity; with PRINT = 20 the quantity numbers, the "Standard
  // Errors and C.I.s" table and its legend; then, when some bootstrap fits
  // of the data set ended unconverged or outside the stationary or
  // invertible region, or converged with a parameter left out as
  // redundant, a note that counts them, each fit once and each group with
  // its overlap; then the matrices of the estimates, the standard errors
  // and the chosen limits; last the lines of write_normal_limit_notes and
  // of write_density_limit_notes.
  void print_bootstrap_summaries();

  // Where the normal-theory limits are printed (CITYPE = NORMAL, or the
  // PRINT = 20 table), "Data set k :" and how many quantities have
  // unavailable ones (a standard error below 1e-10 on a transformed scale),
  // with the line of that cause. Nothing when there is none.
  void write_normal_limit_notes();

  // Lines that the smoothing's own notes in the report file would leave
  // unseen: "Data set k :" and how many quantities have unavailable density
  // limits, with a line per cause, and how many rest on a smoothing that met
  // an objective that is not finite (the console's "A Bug in the program!")
  // or lost stages to one. Nothing when there is none of either.
  void write_density_limit_notes();

  // Prints column lower_column of AllParameters, or with upper_column the
  // intervals of that column pair, as the model's matrices to the output
  // file. An element without a quantity number shows its sample estimate
  // (both limits), or 0 among the standard errors (lower_column 2); the
  // lag-0 factor-correlation diagonal shows lag0_diagonal. pfactor != 0
  // leaves out the AR, MA, Psi and Theta11 blocks and the lags above 0. Three
  // empty lines go to the report file after every factor-correlation lag.
  void print_ci_matrices(double lag0_diagonal, int decimals, int lower_column, int pfactor,
                         std::optional<int> upper_column = std::nullopt);

  // Releases the index and estimate tables; AllParameters stays.
  void free_summary_arrays();

  const QuantityIndex& index() const { return quantity_index; }
  const EstimateTables& estimates() const { return tables; }
  const Matrix& all_parameters() const { return AllParameters; }

 private:
  void set_smoothing_job();
  void summarize_quantities();
  void summarize(int k, double e, const ReplicateTable& BS, int position, std::optional<int> code = std::nullopt);
  void print_quantity_numbers();
  void print_summary_table();
  void write_table_rows();
  void write_process_memory_note();
  void write_failed_fit_counts();
  void print_summary_matrices();

  RunState& run;
  ModelSpecification& spec;  // model 1
  QuantityIndex quantity_index;
  EstimateTables tables;
  int dataset = 0;       // the data set of the tables, 1..ISAMPLE
  Matrix AllParameters;  // (Ncount, 18)

  // Of the current data set: the quantities by the code of their density
  // limits, and those whose limits rest on a smoothing that met an
  // objective that is not finite.
  std::array<int, kQuantileNotBracketed + 1> density_codes{};
  int density_not_finite = 0;
  int normal_unavailable = 0;  // quantities whose normal-theory limits are unavailable
};
