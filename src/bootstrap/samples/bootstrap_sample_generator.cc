/*
 * Writes the bootstrap samples of one observed data set per call. The first call also checks that
 * the whole sample file fits on the disk; each call then takes the parametric or the moving-block
 * path. Either path reads its input records once and loops over replications and, inside them,
 * individuals, writing one lagged-matrix record per pass. The input files are read sequentially
 * and all draws come from run.random, so calls must follow the order of the data sets, and
 * changing the loop order would change both the draws a sample gets and the place of its record.
 */
#include "bootstrap/samples/bootstrap_sample_generator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include "analysis/fitted_model_record.h"
#include "analysis/lagged_matrix_record.h"
#include "analysis/threshold_record.h"
#include "bootstrap/samples/moving_block_sample.h"
#include "bootstrap/samples/parametric_sample.h"
#include "data/polychoric_pair.h"
#include "estimation/raw_series.h"
#include "run/side_files.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/name_list.h"

namespace {

// The message names record records_read() + 1, the one that was wanted; complaints about the
// contents of a record already read name records_read() itself.
[[noreturn]] void missing_record(RunState& run, const RecordFile& file, const char* kind, const std::string& why) {
  stop_at_record(run.console(), kind, file.records_read() + 1, file.path(), "is missing: " + why);
}

// The variables of the specification that the fits keep.
std::vector<int> kept_variables(int specified_mv, const std::vector<int>& deleted) {
  // The binary search needs deleted in ascending order. With 5 specified variables and deleted =
  // {2, 4} the result is {1, 3, 5}, so position i - 1 holds the specification number of the fitted
  // model's variable i.
  std::vector<int> kept;
  for (int i = 1; i <= specified_mv; ++i)
    if (!std::binary_search(deleted.begin(), deleted.end(), i)) kept.push_back(i);
  return kept;
}

// What is wrong with the thresholds of variable i, or empty: each one read
// must be finite and above the one before.
std::string threshold_fault(const Matrix& ThresholdPop, int i) {
  // Threshold k lies in column k + 1, so ThresholdPop(i, k) in the order test below is the
  // threshold before tau, not tau itself.
  for (int k = 1; k <= threshold_count(ThresholdPop, i); ++k) {
    const double tau = ThresholdPop(i, k + 1);
    if (!std::isfinite(tau))
      return "a threshold that is not finite (slot " + std::to_string(k) + ": " + free_format_number(tau) + ")";
    // The test is a negated "greater than", so two equal thresholds are refused as well as a
    // falling pair.
    if (k > 1 && !(tau > ThresholdPop(i, k)))
      return "thresholds that do not increase (slot " + std::to_string(k - 1) + ": " +
             free_format_number(ThresholdPop(i, k)) + ", slot " + std::to_string(k) + ": " + free_format_number(tau) +
             ")";
  }
  return "";
}

// The next population-threshold record, read at the width of the
// specification (the layout of the thresholds the observed ordinal data
// store), without the deleted variables.
Matrix read_population_thresholds(RunState& run, const std::vector<int>& deleted) {
  const ModelSpecification& spec = run.model1;
  // spec.mv counts only the kept variables, so the deleted ones are added back to get the width of
  // the stored record: 6 kept and 2 deleted make 8.
  const std::vector<int> kept = kept_variables(spec.mv + static_cast<int>(deleted.size()), deleted);
  RecordFile& pth = record_unit(run, kPopulationThresholdUnit);
  Matrix all;
  if (!read_threshold_record(pth, static_cast<int>(kept.size() + deleted.size()), all, run.console()))
    missing_record(run, pth, "population-threshold", "the file must hold one record for every data set");
  // Rows are renumbered here: row i comes from row kept[i - 1] of the record, which lines the
  // thresholds up with the fitted model's variables and with spec.mnames.
  Matrix ThresholdPop(spec.mv, kThresholdSlots, 0.0);
  for (int k = 1; k <= kThresholdSlots; ++k)
    for (int i = 1; i <= spec.mv; ++i) ThresholdPop(i, k) = all(kept[static_cast<std::size_t>(i - 1)], k);
  for (int i = 1; i <= spec.mv; ++i) {
    // Only kept variables are tested, so a bad row of a deleted variable does not stop the run.
    const std::string fault = threshold_fault(ThresholdPop, i);
    if (!fault.empty())
      stop_at_record(run.console(), "population-threshold", pth.records_read(), pth.path(),
                     "gives the variable " + name_or_number(spec.mnames, i) + " " + fault);
  }
  // Ten thresholds make eleven categories, more than the polychoric
  // correlations take.
  if (run.boot.GENMAN == kPolychoricSamples)
    for (int i = 1; i <= spec.mv; ++i)
      if (threshold_count(ThresholdPop, i) + 1 > kMaxCategories) {
        stop_at_record(run.console(), "population-threshold", pth.records_read(), pth.path(),
                       "gives the variable " + name_or_number(spec.mnames, i) +
                           " 10 thresholds (11 categories); polychoric correlations (GENMAN = 4) take at most 10 "
                           "categories");
      }
  return ThresholdPop;
}

// The numbers in constant are those of the fitted model, not of the full specification, and so
// index mnames directly. An empty list writes nothing.
void note_no_variance(RunState& run, int d, int b, int individual, const std::vector<int>& constant) {
  for (int v : constant)
    run.report_unit() << " Note: In bootstrap sample " << b << " of data set " << d << ", individual " << individual
                      << ", the variable " << name_or_number(run.model1.mnames, v)
                      << " has no variance; its correlations are set to 0.\n";
}

// The lags every bootstrap fit reads.
int record_lags(const ModelSpecification& spec) { return std::max(spec.nlag, spec.NLCF); }

// The threshold and fitted-model records are read once and serve all replications of the data set,
// through one sampler and one reused sigma.
void generate_parametric_samples(RunState& run, int d, const std::vector<int>& deleted) {
  const ModelSpecification& spec = run.model1;
  const BootstrapOptions& boot = run.boot;
  // Lagged correlations (DATA = COR) may come without NT, but a sample
  // cannot be simulated without it.
  if (spec.nt < 1) {
    stop_with_lines(run.console(), " ERROR: the parametric bootstrap simulates NT occasions per individual, but NT "
                                   "is " + std::to_string(spec.nt) + "; give NT in the OPTIONS\n");
  }
  Matrix ThresholdPop;
  // Without categories no threshold record is read, and the sampler gets an empty matrix.
  if (boot.GENMAN >= kCategoryScores) ThresholdPop = read_population_thresholds(run, deleted);
  const bool spear = spec.spear == kSpearYes;
  const ModelRecordSizes sizes{spec.mv, spec.nf, spec.nar, spec.nma, spec.nlag, spear};
  const FittedModelRecord record = read_fitted_model_record(record_unit(run, kFittedModelUnit), sizes, run.console());
  // Faults are looked for before the record is turned into matrix roots, since a negative pivot
  // would give NaN there.
  const std::string fault = why_samples_cannot_be_drawn(record, spec.PFACTOR == 1, spec.mnames, run.report_unit());
  if (!fault.empty())
    stop_with_lines(run.report_unit(), run.console(),
                    " ERROR: no bootstrap sample of data set " + std::to_string(d) +
                        " can be drawn from its fitted model: " + fault + "\n");
  std::vector<double>& moduli = run.context.sampled_ar_modulus;
  // Sizing the list to d makes back() the entry of data set d; an earlier entry that was never set
  // reads 0.
  moduli.resize(static_cast<std::size_t>(d), 0.0);
  moduli.back() = simulated_ar_modulus(record, spec.PFACTOR == 1);
  const ParametricModel model = parametric_model_from_record(record);
  // The samples run to the larger of NLAG and NLCF, whereas the fitted-model record was read at
  // the size of NLAG.
  const ParametricSampleOptions options{boot.GENMAN, spear, spec.PFACTOR == 1, spec.nt, record_lags(spec)};
  ParametricSampler sampler(model, options, ThresholdPop, spec.mnames, run.console(), run.report_unit());
  RecordFile& blc = record_unit(run, kBootstrapSamplesUnit);
  LaggedArray sigma;
  for (int b = 1; b <= boot.BNUMBER; ++b)
    for (int i = 1; i <= spec.nsubject; ++i) {
      // The call in the argument fills sigma before the note is written, so the note and the next
      // record belong to the same draw.
      note_no_variance(run, d, b, i, sampler.simulate_parametric_sample(run.random, sigma));
      write_lagged_matrix_record(blc, sigma, run.console());
    }
}

// One sampler per individual, on its raw series without the deleted variables.
std::vector<MovingBlockSampler> read_individual_series(RunState& run, const std::vector<int>& deleted) {
  const ModelSpecification& spec = run.model1;
  const int specified_mv = spec.mv + static_cast<int>(deleted.size());
  const std::vector<int> kept = kept_variables(specified_mv, deleted);
  RecordFile& srd = record_unit(run, kRawSeriesUnit);
  std::vector<MovingBlockSampler> samplers;
  Matrix record;
  for (int i = 1; i <= spec.nsubject; ++i) {
    if (!read_raw_series_record(srd, spec.nt, specified_mv, record, run.console()))
      missing_record(run, srd, "raw-series", "the moving-block bootstrap resamples the raw series (DATA = RAW) "
                                             "of every individual of every data set");
    // Column j comes from column kept[j - 1] of the record: with variable 2 of 3 deleted, column 2
    // takes the record's column 3.
    Matrix x_raw(spec.nt, spec.mv, 0.0);
    for (int j = 1; j <= spec.mv; ++j)
      for (int t = 1; t <= spec.nt; ++t) x_raw(t, j) = record(t, kept[static_cast<std::size_t>(j - 1)]);
    // The sampler holds its series as a member of its own, not by reference, so the local matrix
    // may go out of scope after this line.
    samplers.emplace_back(x_raw, run.boot.BLOCKLEN, record_lags(spec));
  }
  return samplers;
}

// Replications are the outer loop, so every individual's series is needed again in each one; all
// samplers are therefore kept in memory and the raw-series file is passed through once.
void generate_moving_block_samples(RunState& run, int d, const std::vector<int>& deleted) {
  std::vector<MovingBlockSampler> samplers = read_individual_series(run, deleted);
  RecordFile& blc = record_unit(run, kBootstrapSamplesUnit);
  LaggedArray BlockSigma;
  for (int b = 1; b <= run.boot.BNUMBER; ++b)
    for (int i = 1; i <= run.model1.nsubject; ++i) {
      MovingBlockSampler& sampler = samplers[static_cast<std::size_t>(i - 1)];
      // Both sampling methods fill BlockSigma and return the variables without variance, so the
      // steps after the choice are the same for either.
      note_no_variance(run, d, b, i,
                       run.boot.MBBOPT == kConcatenatedBlocks
                           ? sampler.block_bootstrap_series(run.random, BlockSigma)
                           : sampler.block_bootstrap_lagged_products(run.random, BlockSigma));
      write_lagged_matrix_record(blc, BlockSigma, run.console());
    }
}

constexpr std::uint64_t kLargestSize = std::numeric_limits<std::uint64_t>::max();

// The builtin returns true when the product does not fit into 64 bits. The result then stays at
// the largest value through further nonzero factors, so an enormous request cannot wrap round to a
// small size and pass the space check; a factor of 0 still gives 0.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? kLargestSize : product;
}

// A sample file larger than the free space would fill the disk before the
// first refit, and the run would end on a failed write.
void check_sample_file_space(RunState& run) {
  const ModelSpecification& spec = run.model1;
  // The need covers the samples of all ISAMPLE data sets, not just the current one, which is why
  // one check before the first sample is enough.
  const std::uint64_t need =
      sample_file_bytes(run.boot.ISAMPLE, run.boot.BNUMBER, spec.nsubject, record_lags(spec), spec.mv);
  const std::string& blc = record_unit(run, kBootstrapSamplesUnit).path();
  std::filesystem::path folder = std::filesystem::path(blc).parent_path();
  // A bare file name has an empty parent path; the file then lies in the working directory.
  if (folder.empty()) folder = ".";
  // With an error_code argument, space() reports a failure there instead of throwing.
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // Free space that cannot be told is left to the writes, whose failure
  // stops the run.
  if (error || need <= space.available) return;
  stop_with_lines(run.console(), " ERROR: the bootstrap samples (BNUMBER = " + std::to_string(run.boot.BNUMBER) +
                                     " per data set) need " + std::to_string(need) + " bytes in the file " + blc +
                                     ", but its folder has only " + std::to_string(space.available) +
                                     " bytes free\n");
}

}  // namespace

std::uint64_t sample_file_bytes(int ISAMPLE, int BNUMBER, int nsubject, int K, int p) {
  assert(ISAMPLE >= 0 && BNUMBER >= 0 && nsubject >= 0 && K >= 0 && p >= 0);
  const auto u = [](int n) { return static_cast<std::uint64_t>(n); };
  // One record holds K + 1 matrices of p x p doubles: K = 2 and p = 3 give 8 * 3 * 9 = 216 bytes.
  // The square of p needs no guard, because the square of a 32-bit int fits into 64 bits.
  const std::uint64_t payload = saturating_product(sizeof(double), saturating_product(u(K) + 1, u(p) * u(p)));
  // The payload is capped below the maximum by the size of an empty framed record, leaving room
  // for the framing to be added without wrapping.
  const std::uint64_t record = framed_record_bytes(std::min(payload, kLargestSize - framed_record_bytes(0)));
  return saturating_product(saturating_product(u(ISAMPLE), u(BNUMBER)), saturating_product(u(nsubject), record));
}

void BootstrapSampleGenerator::generate_bootstrap_samples(RunState& run, const std::vector<int>& deleted_variables) {
  // The data set number is simply the count of calls on this object, so one generator must serve
  // the whole run; a new one would start again at 1 and repeat the space check.
  ++data_set;
  if (data_set == 1) check_sample_file_space(run);
  // kept_variables searches this list by bisection and would keep deleted variables if it were out
  // of order.
  assert(std::is_sorted(deleted_variables.begin(), deleted_variables.end()));
  if (run.boot.BOOTTYPE == kParametricBootstrap) {
    generate_parametric_samples(run, data_set, deleted_variables);
  } else {
    assert(run.boot.BOOTTYPE == kMovingBlockBootstrap);
    assert(run.boot.MBBOPT == kConcatenatedBlocks || run.boot.MBBOPT == kBlockLaggedProducts);
    generate_moving_block_samples(run, data_set, deleted_variables);
  }
}
