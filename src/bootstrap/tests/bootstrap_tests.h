#pragma once
// The bootstrap tests: the goodness-of-fit (BOOTTEST 1), nested-model
// (BOOTTEST 2) and individual-differences (BOOTTEST 3) statistics of every
// data set, formed from the fit values F stored in the results files, their
// reference distributions smoothed, and the R script that turns them into
// empirical and smoothed p values.
//
// Statistic k belongs to data set k: TotalSampleFun(k) is that of the
// observed data, TotalRawData(k, b) that of bootstrap replicate b.
//   BOOTTEST 1: F of model 1
//   BOOTTEST 2: 1 - F2 / F1 (F1 of model 1, F2 of the nested model 2)
//   BOOTTEST 3: 1 - (sum over individuals i of Fi) / F, F of the fit to all
//               individuals at once, Fi of the fit to individual i alone
// A statistic whose denominator is zero, or that is not finite, is
// undefined: it is stored as NaN, written as NA to the tts file, and left out
// of the smoothing and of the empirical p value (the share of the defined
// bootstrap statistics above the sample statistic). The output file counts
// the undefined statistics of each data set; no file holds NaN or Inf.
// A test whose sample statistic and defined bootstrap statistics are all
// equal within rounding (a model tested against itself) has no reference
// distribution: the output file says so, and the script stores no p value
// for it (its Pvalue column stays -1). A smoothing that serves no stage (a
// sample without spread, a target it cannot use or reach, a first stage
// that failed) leaves only the empirical p value, and a stage that failed
// (an objective that is not finite) leaves out its order and the higher
// ones: a line in the output file says which and why, and the script's
// comment stands in their place.
#include <iosfwd>
#include <string>
#include <vector>

#include "analysis/fitted_model_record.h"
#include "util/record_file.h"

struct RunState;

namespace bootstrap {

// The tests of the run. Sets the smoothing job's sample_size (BNUMBER),
// statistic_count (ISAMPLE), Ntarget (FTARGET), max_degree (FORDER) and
// print_level (PRINT of model 1), and returns when BOOTTEST is 0. Otherwise
// reads the fit values from the start of spb (104) and bpb (105), in the
// order the driver stored the fits, fills TotalSampleFun (ISAMPLE) and
// TotalRawData (ISAMPLE, BNUMBER), writes the R instructions to the output
// file, one TestValueBlock per data set to the tts file (109), and for each
// statistic smooths its defined bootstrap values and appends its R code to
// the r file (113). A results file with too few records, or a record of
// another size, stops the run with a console line naming the file.
void compute_bootstrap_tests(RunState& run);

// F of the next fit-result record of the file, read at the sizes of the
// model that wrote it. A model with neither AR nor MA weights writes no
// record: then nothing is read and F is left unchanged.
void read_fit_record(RecordFile& file, const ModelRecordSizes& sizes, double& F, std::ostream& console);

// 1 - numerator / denominator, or NaN (undefined) when the denominator is
// zero or the quotient is not finite.
double relative_decrease(double numerator, double denominator);

// True when the statistics of one test (the sample's and the bootstrap
// replicates', all defined) are equal within rounding: their spread
// max - min is at most 1024 units in the last place of the largest
// magnitude that formed them, |x| for the fit value of BOOTTEST 1, and
// max(|x|, |1 - x|) (the quotient and the 1 it is subtracted from) for the
// relative decreases of BOOTTEST 2 and 3, so that statistics about 0 are
// compared at the rounding of 1 and not at their own tiny size.
bool equal_within_rounding(int BOOTTEST, const std::vector<double>& statistics);

// The statistic as it stands in the tts file: Ew.d, or NA right-aligned
// when it is undefined.
std::string test_value_field(double statistic, int w, int d);

}  // namespace bootstrap
