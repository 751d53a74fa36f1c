#pragma once
// The bootstrap samples of the observed data sets: BNUMBER per data set,
// each stored on unit 107 (blc) as lagged-matrix records of lags 0..K (K =
// NLCF, the lags every bootstrap fit reads, never below NLAG), for the
// bootstrap fits to read back and refit.
//
// BOOTTYPE 2 (parametric): each replication simulates every individual from
// the data set's fitted model (the next record of unit 101, sps) and writes
// one record per individual, individual 1 first. GENMAN 2 stores the
// lagged cross-product sums of the centred series, GENMAN 3 those of the
// category numbers, GENMAN 4 the polychoric lagged correlations of the
// categories; GENMAN 3 and 4 take the thresholds from the next record of
// unit 9 (pth). With SPEAR = YES the specific AR(1) parts are drawn from the
// fitted rho and xi that the record carries.
//
// BOOTTYPE 1 (moving blocks): the raw series of every individual of the data
// set (the next NSUB records of unit 102, srd) is resampled on its own, so
// a replication writes one record of lagged correlations per individual as
// well, and the fits read it as they read parametric samples.
//
// Draws continue the run's one random stream in the order replication,
// individual, and within an individual the order of parametric_sample.h or
// moving_block_sample.h. A variable without variance in a sample gets zero
// correlations, and the report gets a note naming the sample.
//
// A record that is missing, short or of another size stops the run with a
// console line naming the file and the record, and so do population
// thresholds of a kept variable that are not finite or do not increase.
// Before the first sample the run stops with a console line when the whole
// sample file would not fit into the free space of its folder; before the
// first sample of each data set, with a line on the console and in the
// report, when its fitted model cannot be simulated
// (why_samples_cannot_be_drawn). The largest AR companion modulus of the
// model each data set's samples simulate is left in
// run.context.sampled_ar_modulus (simulated_ar_modulus).
#include <cstdint>
#include <vector>

#include "run/run_state.h"

// The bytes of a sample file of ISAMPLE data sets of BNUMBER samples of
// nsubject individuals, one lagged-matrix record of lags 0..K of p
// variables per individual and sample; the largest std::uint64_t when the
// size is larger.
std::uint64_t sample_file_bytes(int ISAMPLE, int BNUMBER, int nsubject, int K, int p);

class BootstrapSampleGenerator {
 public:
  // One call per data set, data set 1 first. deleted_variables: the
  // variables (numbers in the specification, ascending) that model 1's
  // first fit deleted; the raw series and the population thresholds hold
  // every variable of the specification, and the deleted ones are dropped,
  // so that every sample has the fitted model's variables.
  void generate_bootstrap_samples(RunState& run, const std::vector<int>& deleted_variables);

 private:
  int data_set = 0;  // of the current call
};
