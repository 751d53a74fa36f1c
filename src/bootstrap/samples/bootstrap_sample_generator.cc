#include "bootstrap/samples/bootstrap_sample_generator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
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
#include "util/text_file.h"

namespace {

[[noreturn]] void missing_record(RunState& run, const RecordFile& file, const char* kind, const std::string& why) {
  stop_at_record(run.console(), kind, file.records_read() + 1, file.path(), "is missing: " + why);
}

// The variables of the specification that the fits keep.
std::vector<int> kept_variables(int specified_mv, const std::vector<int>& deleted) {
  std::vector<int> kept;
  for (int i = 1; i <= specified_mv; ++i)
    if (!std::binary_search(deleted.begin(), deleted.end(), i)) kept.push_back(i);
  return kept;
}

// What is wrong with the thresholds of variable i, or empty: each one read
// must be finite and above the one before.
std::string threshold_fault(const Matrix& ThresholdPop, int i) {
  for (int k = 1; k <= threshold_count(ThresholdPop, i); ++k) {
    const double tau = ThresholdPop(i, k + 1);
    if (!std::isfinite(tau))
      return "a threshold that is not finite (slot " + std::to_string(k) + ": " + free_format_number(tau) + ")";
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
  const std::vector<int> kept = kept_variables(spec.mv + static_cast<int>(deleted.size()), deleted);
  RecordFile& pth = record_unit(run, kPopulationThresholdUnit);
  Matrix all;
  if (!read_threshold_record(pth, static_cast<int>(kept.size() + deleted.size()), all))
    missing_record(run, pth, "population-threshold", "the file must hold one record for every data set");
  Matrix ThresholdPop(spec.mv, kThresholdSlots, 0.0);
  for (int k = 1; k <= kThresholdSlots; ++k)
    for (int i = 1; i <= spec.mv; ++i) ThresholdPop(i, k) = all(kept[static_cast<std::size_t>(i - 1)], k);
  for (int i = 1; i <= spec.mv; ++i) {
    const std::string fault = threshold_fault(ThresholdPop, i);
    if (!fault.empty())
      stop_at_record(run.console(), "population-threshold", pth.records_read(), pth.path(),
                     "gives the variable " + trim_trailing_blanks(spec.mnames(i)) + " " + fault);
  }
  // Ten thresholds make eleven categories, more than the polychoric
  // correlations take.
  if (run.boot.GENMAN == kPolychoricSamples)
    for (int i = 1; i <= spec.mv; ++i)
      if (threshold_count(ThresholdPop, i) + 1 > kMaxCategories) {
        stop_at_record(run.console(), "population-threshold", pth.records_read(), pth.path(),
                       "gives the variable " + trim_trailing_blanks(spec.mnames(i)) +
                           " 10 thresholds (11 categories); polychoric correlations (GENMAN = 4) take at most 10 "
                           "categories");
      }
  return ThresholdPop;
}

void note_no_variance(RunState& run, int d, int b, int individual, const std::vector<int>& constant) {
  for (int v : constant)
    run.report_unit() << " Note: In bootstrap sample " << b << " of data set " << d << ", individual " << individual
                      << ", the variable " << trim_trailing_blanks(run.model1.mnames(v))
                      << " has no variance; its correlations are set to 0.\n";
}

// The lags every bootstrap fit reads.
int record_lags(const ModelSpecification& spec) { return std::max(spec.nlag, spec.NLCF); }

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
  if (boot.GENMAN >= kCategoryScores) ThresholdPop = read_population_thresholds(run, deleted);
  const bool spear = spec.spear == kSpearYes;
  const ModelRecordSizes sizes{spec.mv, spec.nf, spec.nar, spec.nma, spec.nlag, spear};
  const FittedModelRecord record = read_fitted_model_record(record_unit(run, kFittedModelUnit), sizes, run.console());
  const std::string fault = why_samples_cannot_be_drawn(record, spec.PFACTOR == 1, spec.mnames, run.report_unit());
  if (!fault.empty())
    stop_with_lines(run.report_unit(), run.console(),
                    " ERROR: no bootstrap sample of data set " + std::to_string(d) +
                        " can be drawn from its fitted model: " + fault + "\n");
  const ParametricModel model = parametric_model_from_record(record);
  const ParametricSampleOptions options{boot.GENMAN, spear, spec.PFACTOR == 1, spec.nt, record_lags(spec)};
  ParametricSampler sampler(model, options, ThresholdPop, spec.mnames, run.console(), run.report_unit());
  RecordFile& blc = record_unit(run, kBootstrapSamplesUnit);
  LaggedArray sigma;
  for (int b = 1; b <= boot.BNUMBER; ++b)
    for (int i = 1; i <= spec.nsubject; ++i) {
      note_no_variance(run, d, b, i, sampler.simulate_parametric_sample(run.random, sigma));
      write_lagged_matrix_record(blc, sigma);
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
    if (!read_raw_series_record(srd, spec.nt, specified_mv, record))
      missing_record(run, srd, "raw-series", "the moving-block bootstrap resamples the raw series (DATA = RAW) "
                                             "of every individual of every data set");
    Matrix x_raw(spec.nt, spec.mv, 0.0);
    for (int j = 1; j <= spec.mv; ++j)
      for (int t = 1; t <= spec.nt; ++t) x_raw(t, j) = record(t, kept[static_cast<std::size_t>(j - 1)]);
    samplers.emplace_back(x_raw, run.boot.BLOCKLEN, record_lags(spec));
  }
  return samplers;
}

void generate_moving_block_samples(RunState& run, int d, const std::vector<int>& deleted) {
  std::vector<MovingBlockSampler> samplers = read_individual_series(run, deleted);
  RecordFile& blc = record_unit(run, kBootstrapSamplesUnit);
  LaggedArray BlockSigma;
  for (int b = 1; b <= run.boot.BNUMBER; ++b)
    for (int i = 1; i <= run.model1.nsubject; ++i) {
      MovingBlockSampler& sampler = samplers[static_cast<std::size_t>(i - 1)];
      note_no_variance(run, d, b, i,
                       run.boot.MBBOPT == kConcatenatedBlocks
                           ? sampler.block_bootstrap_series(run.random, BlockSigma)
                           : sampler.block_bootstrap_lagged_products(run.random, BlockSigma));
      write_lagged_matrix_record(blc, BlockSigma);
    }
}

}  // namespace

void BootstrapSampleGenerator::generate_bootstrap_samples(RunState& run, const std::vector<int>& deleted_variables) {
  ++data_set;
  assert(std::is_sorted(deleted_variables.begin(), deleted_variables.end()));
  if (run.boot.BOOTTYPE == kParametricBootstrap) {
    generate_parametric_samples(run, data_set, deleted_variables);
  } else {
    assert(run.boot.BOOTTYPE == kMovingBlockBootstrap);
    assert(run.boot.MBBOPT == kConcatenatedBlocks || run.boot.MBBOPT == kBlockLaggedProducts);
    generate_moving_block_samples(run, data_set, deleted_variables);
  }
}
