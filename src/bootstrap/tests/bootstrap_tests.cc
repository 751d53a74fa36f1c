/*
 * Turns the saved fit values of the samples and their bootstrap replicates into test statistics
 * and prepares the p values to be drawn from them. The record files are read into TotalSampleFun
 * (one value per data set) and TotalRawData (data set by replicate), which the later steps share
 * through the run state. These arrays feed the report notes and the test value file and then, one
 * data set at a time, the smoothing job and the R script. A statistic that cannot be formed is
 * held as NaN and left out of the smoothing.
 */
#include "bootstrap/tests/bootstrap_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "bootstrap/tests/r_script.h"
#include "bootstrap/tests/smoothing_job.h"
#include "run/run_state.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace bootstrap {

namespace {

// The one mark for a statistic without a value. NaN is unequal even to itself, so it has to be
// tested with defined(), not with ==.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
constexpr int kTestValueWidth = 20;
constexpr int kTestValueDigits = 5;
constexpr int kTestValuesPerLine = 10;
constexpr int kNameFieldWidth = 80;
// A fit value sums hundreds of squared residuals, each carrying the
// rounding of the correlations it is the difference of; 1024 units in the
// last place cover that, and lie far below the differences between fits
// of models or samples that really differ.
constexpr double kRoundingTolerance = 1024.0 * std::numeric_limits<double>::epsilon();

// Infinities count as undefined too, not just the NaN of kUndefined.
bool defined(double statistic) { return std::isfinite(statistic); }

ModelRecordSizes record_sizes(const ModelSpecification& spec) {
  return ModelRecordSizes{spec.mv, spec.nf, spec.nar, spec.nma, spec.nlag};
}

// The smoothing job's settings, made before BOOTTEST is examined.
void set_test_job(RunState& run) {
  SmoothingControl& job = run.smoothing;
  // A starting value: smooth_statistic puts the number of defined replicates here for its job and
  // restores BNUMBER afterwards.
  job.sample_size = run.boot.BNUMBER;
  job.statistic_count = run.boot.ISAMPLE;
  job.Ntarget = job.FTARGET;
  job.max_degree = job.FORDER;
  job.print_level = run.model1.printtype;
}

void write_heading(RunState& run) {
  run.console() << " Computing Bootstrap Test Statistics" << std::endl;
  std::ostream& out = run.output_unit();
  empty_lines(out, 3);
  print_dash_lines(out);
  print_star_box_title(out, pad_to("Bootstrap Test Statistics", 30));
  empty_lines(out, 3);
}

// The statistic is F of model 1 itself.
void read_fit_statistics(RunState& run) {
  SmoothingResults& s = run.smoothing_results;
  const ModelRecordSizes model1 = record_sizes(run.model1);
  const int ISAMPLE = run.boot.ISAMPLE;
  const int BNUMBER = run.boot.BNUMBER;
  RecordFile& spb = record_unit(run, kSampleResultsUnit);
  RecordFile& bpb = record_unit(run, kBootstrapResultsUnit);
  // The two files are separate, so reading one sample record and then its BNUMBER replicate
  // records keeps the order within each.
  for (int k = 1; k <= ISAMPLE; ++k) {
    read_fit_record(spb, model1, s.TotalSampleFun(k), run.console());
    // Turns an infinity into NaN as well, so that undefined values have the same form as those
    // relative_decrease returns for the other tests.
    if (!defined(s.TotalSampleFun(k))) s.TotalSampleFun(k) = kUndefined;
    for (int b = 1; b <= BNUMBER; ++b) {
      read_fit_record(bpb, model1, s.TotalRawData(k, b), run.console());
      if (!defined(s.TotalRawData(k, b))) s.TotalRawData(k, b) = kUndefined;
    }
  }
}

// spb: model 1 of every data set, then model 2 of every data set; bpb the
// same of every replicate, data set by data set.
void read_nested_model_statistics(RunState& run) {
  SmoothingResults& s = run.smoothing_results;
  const ModelRecordSizes model1 = record_sizes(run.model1);
  const ModelRecordSizes model2 = record_sizes(run.model2);
  const int ISAMPLE = run.boot.ISAMPLE;
  const int BNUMBER = run.boot.BNUMBER;
  RecordFile& spb = record_unit(run, kSampleResultsUnit);
  RecordFile& bpb = record_unit(run, kBootstrapResultsUnit);
  // The zeros matter: read_fit_record leaves its target alone when the model has nothing to
  // record, and a model 1 value of 0 then makes the statistic undefined.
  Vector SampleF1(ISAMPLE, 0.0), SampleF2(ISAMPLE, 0.0);
  Matrix BootF1(ISAMPLE, BNUMBER, 0.0), BootF2(ISAMPLE, BNUMBER, 0.0);
  // In both files model 2 follows the whole of model 1, so these loops cannot be merged; the
  // values are held until both fits of a data set are known.
  for (int k = 1; k <= ISAMPLE; ++k) read_fit_record(spb, model1, SampleF1(k), run.console());
  for (int k = 1; k <= ISAMPLE; ++k) read_fit_record(spb, model2, SampleF2(k), run.console());
  for (int k = 1; k <= ISAMPLE; ++k)
    for (int b = 1; b <= BNUMBER; ++b) read_fit_record(bpb, model1, BootF1(k, b), run.console());
  for (int k = 1; k <= ISAMPLE; ++k)
    for (int b = 1; b <= BNUMBER; ++b) read_fit_record(bpb, model2, BootF2(k, b), run.console());
  for (int k = 1; k <= ISAMPLE; ++k) {
    // Model 1 is the baseline: F1 = 100 and F2 = 80 give 1 - 80 / 100 = 0.2, the share by which
    // model 2 lowers the fit value.
    s.TotalSampleFun(k) = relative_decrease(SampleF2(k), SampleF1(k));
    for (int b = 1; b <= BNUMBER; ++b) s.TotalRawData(k, b) = relative_decrease(BootF2(k, b), BootF1(k, b));
  }
}

// spb: the fit of all NSUB individuals of every data set, then the separate
// fit of every individual, data set by data set; bpb the same of every
// replicate, the individual fastest.
void read_individual_differences_statistics(RunState& run) {
  SmoothingResults& s = run.smoothing_results;
  const ModelRecordSizes model1 = record_sizes(run.model1);
  const int ISAMPLE = run.boot.ISAMPLE;
  const int BNUMBER = run.boot.BNUMBER;
  const int NSUB = run.model1.nsubject;
  RecordFile& spb = record_unit(run, kSampleResultsUnit);
  RecordFile& bpb = record_unit(run, kBootstrapResultsUnit);
  Vector SampleF1(ISAMPLE, 0.0);
  Matrix SampleF1Multiple(ISAMPLE, NSUB, 0.0);
  Matrix BootF1(ISAMPLE, BNUMBER, 0.0);
  Matrix3 BootF1Multiple(ISAMPLE, BNUMBER, NSUB, 0.0);
  for (int k = 1; k <= ISAMPLE; ++k) read_fit_record(spb, model1, SampleF1(k), run.console());
  for (int k = 1; k <= ISAMPLE; ++k)
    for (int i = 1; i <= NSUB; ++i) read_fit_record(spb, model1, SampleF1Multiple(k, i), run.console());
  for (int k = 1; k <= ISAMPLE; ++k)
    for (int b = 1; b <= BNUMBER; ++b) read_fit_record(bpb, model1, BootF1(k, b), run.console());
  // The nesting has to follow the file, data set then replicate then individual; with the loops
  // swapped, values would land under the wrong replicate or individual.
  for (int k = 1; k <= ISAMPLE; ++k)
    for (int b = 1; b <= BNUMBER; ++b)
      for (int i = 1; i <= NSUB; ++i) read_fit_record(bpb, model1, BootF1Multiple(k, b, i), run.console());
  for (int k = 1; k <= ISAMPLE; ++k) {
    // The separate fits are added before the comparison: two individuals with 30 and 50 against a
    // joint fit of 100 give 1 - 80 / 100 = 0.2. One NaN or infinite fit spoils the sum, and
    // relative_decrease then returns the undefined mark.
    double separate = 0.0;
    for (int i = 1; i <= NSUB; ++i) separate += SampleF1Multiple(k, i);
    s.TotalSampleFun(k) = relative_decrease(separate, SampleF1(k));
    for (int b = 1; b <= BNUMBER; ++b) {
      double separate_b = 0.0;
      for (int i = 1; i <= NSUB; ++i) separate_b += BootF1Multiple(k, b, i);
      s.TotalRawData(k, b) = relative_decrease(separate_b, BootF1(k, b));
    }
  }
}

// The default case can stand for the individual differences test because compute_bootstrap_tests
// returns earlier for codes that bootstrap_test_requested rejects.
void read_test_statistics(RunState& run) {
  switch (run.boot.BOOTTEST) {
    case kFitTest: read_fit_statistics(run); break;
    case kNestedModelsTest: read_nested_model_statistics(run); break;
    default: read_individual_differences_statistics(run);
  }
}

// How the user runs the script, naming the r file as the run built it.
void write_r_instructions(RunState& run) {
  std::ostream& out = run.output_unit();
  const std::string r_file = trim_trailing_blanks(run.files[SideFile::r]);
  empty_lines(out, 3);
  write_formatted(out, "(A,A)",
                  {std::string("The bootstrap test requires execution of R code. The R code is contained in the file "),
                   format_A(r_file, kNameFieldWidth)});
  empty_lines(out, 1);
  write_formatted(out, "(A)", {std::string("The R code can be executed by the R command source('FullFileName.r')")});
  write_formatted(out, "(A,A)",
                  {std::string("Note that FullFileName.r needs to be replaced by the R code file on YOUR computer, "
                               "which can be made by adding all directory names to "),
                   format_A(r_file, kNameFieldWidth)});
  write_formatted(out, "(A)", {std::string("After execution of the R code, type Pvalue in R console for the p values "
                                           "and NSIC for the selected polynomial order.")});
  empty_lines(out, 2);
}

// The defined bootstrap values of statistic k.
std::vector<double> defined_bootstrap_values(const RunState& run, int k) {
  // Keeps the replicate order but closes the gaps, so a position in the result is not a replicate
  // number.
  std::vector<double> values;
  for (int b = 1; b <= run.boot.BNUMBER; ++b)
    if (defined(run.smoothing_results.TotalRawData(k, b))) values.push_back(run.smoothing_results.TotalRawData(k, b));
  return values;
}

// A defined statistic k whose bootstrap values do not vary from its sample
// value: the empirical p value would be 0 or 1 from rounding alone.
bool without_spread(const RunState& run, int k) {
  const double sample = run.smoothing_results.TotalSampleFun(k);
  std::vector<double> values = defined_bootstrap_values(run, k);
  // False here does not mean that the values vary: an undefined sample value or a lack of defined
  // replicates is a case the callers handle on their own.
  if (!defined(sample) || values.empty()) return false;
  // The sample value joins the comparison, so replicates that all equal 0.3 against a sample value
  // of 0.5 still count as having spread.
  values.push_back(sample);
  return equal_within_rounding(run.boot.BOOTTEST, values);
}

// One line per data set with undefined statistics, so that the user knows
// which p values rest on fewer replicates, or on none.
void write_undefined_counts(RunState& run) {
  const SmoothingResults& s = run.smoothing_results;
  std::ostream& out = run.output_unit();
  // The checks are independent, so one data set can get two lines. The first and third exclude
  // each other, since without_spread is false for an undefined sample statistic.
  for (int k = 1; k <= run.boot.ISAMPLE; ++k) {
    int undefined = 0;
    for (int b = 1; b <= run.boot.BNUMBER; ++b)
      if (!defined(s.TotalRawData(k, b))) ++undefined;
    if (!defined(s.TotalSampleFun(k)))
      write_free(out, {std::string("Data set"), k,
                       std::string(": the sample statistic is undefined (a zero denominator): no p values")});
    if (undefined > 0)
      write_free(out, {std::string("Data set"), k, std::string(":"), undefined, std::string("of"), run.boot.BNUMBER,
                       std::string("bootstrap statistics are undefined (a zero denominator), marked NA in the tts "
                                   "file and left out of the p values and the smoothing")});
    if (without_spread(run, k))
      write_free(out, {std::string("Data set"), k, std::string(": the sample statistic"), s.TotalSampleFun(k),
                       std::string("and every bootstrap statistic are equal within rounding: the test is undefined, "
                                   "no p values")});
  }
}

// Each data set gives its sample statistic on a line of its own, then its replicates in order.
// Undefined values are written as NA rather than dropped, so the position still tells the
// replicate.
void write_test_value_blocks(RunState& run) {
  const SmoothingResults& s = run.smoothing_results;
  std::ostream& tts = text_unit(run, kTestValuesUnit);
  for (int k = 1; k <= run.boot.ISAMPLE; ++k) {
    write_formatted(tts, "(A)", {test_value_field(s.TotalSampleFun(k), kTestValueWidth, kTestValueDigits)});
    std::vector<FormatItem> values;
    for (int b = 1; b <= run.boot.BNUMBER; ++b)
      values.emplace_back(test_value_field(s.TotalRawData(k, b), kTestValueWidth, kTestValueDigits));
    // By Fortran's rule the format starts over on a new line once its ten fields are used, so 25
    // replicates take lines of 10, 10 and 5.
    write_formatted(tts, "(" + std::to_string(kTestValuesPerLine) + "A)", values);
  }
}

// What the smoothing of statistic k left out, so that the user knows which
// p values the script cannot give; the report holds the details.
void write_smoothing_notes(RunState& run, int k, int status) {
  std::ostream& out = run.output_unit();
  const SmoothingResults& s = run.smoothing_results;
  if (status != kSmoothingDone) {
    write_free(out, {std::string("Data set"), k,
                     std::string(": no smoothed p values (-1 in the R script's Pvalue), since"),
                     smoothing_job_failure(status)});
    return;
  }
  // Stage degrees run 1, 3, 5, ..., so with fitted_stages = 1 the first stage without a fit is the
  // one of degree 3.
  if (s.fitted_stages < s.funcval_global_store.size())
    write_free(out, {std::string("Data set"), k, std::string(": the smoothing stage of degree"),
                     2 * s.fitted_stages + 1,
                     std::string("met an objective that is not finite (an infinite density at an end of the "
                                 "target's support; the console's \"A Bug in the program!\"): no smoothed p values "
                                 "from this degree on (-1 in the R script's Pvalue)")});
}

// The job on the defined bootstrap values of statistic k.
ScriptSection smooth_statistic(RunState& run, int k) {
  SmoothingResults& s = run.smoothing_results;
  const std::vector<double> sample = defined_bootstrap_values(run, k);
  // On this return and the next no job runs and RawData is not refilled; the returned section is
  // what tells write_r_script which case it has.
  if (!defined(s.TotalSampleFun(k)) || sample.empty()) return ScriptSection::undefined;
  if (without_spread(run, k)) return ScriptSection::equal_statistics;
  const int n = static_cast<int>(sample.size());
  // Sized by the defined values, not by BNUMBER: 1000 replicates with 3 undefined give 997, and
  // sample_size below has to agree with that.
  s.RawData.assign(n, 0.0);
  for (int b = 1; b <= n; ++b) s.RawData(b) = sample[static_cast<std::size_t>(b - 1)];
  run.smoothing.sample_size = n;
  const int status = run_smoothing_job(run);
  // Put back whatever the status, so that the shortened count does not stay in the run's settings.
  run.smoothing.sample_size = run.boot.BNUMBER;
  write_smoothing_notes(run, k, status);
  // A failed job does not end the run: the script is still written, with the empirical part only.
  return status == kSmoothingDone ? ScriptSection::smoothed : ScriptSection::empirical_only;
}

}  // namespace

// When a + q is 0, no record is read and F keeps what it held, so the caller must give F a value
// beforehand.
void read_fit_record(RecordFile& file, const ModelRecordSizes& sizes, double& F, std::ostream& console) {
  if (sizes.a + sizes.q == 0) return;
  F = read_fit_result_record(file, sizes, console).F;
}

double relative_decrease(double numerator, double denominator) {
  if (denominator == 0.0) return kUndefined;
  const double statistic = 1.0 - numerator / denominator;
  // Catches a NaN or infinite input as well as a quotient that overflows over a tiny denominator.
  return defined(statistic) ? statistic : kUndefined;
}

bool equal_within_rounding(int BOOTTEST, const std::vector<double>& statistics) {
  if (statistics.empty()) return true;
  // Expects finite values, since a NaN would break the ordering that minmax_element relies on;
  // without_spread passes defined ones only.
  const auto [low, high] = std::minmax_element(statistics.begin(), statistics.end());
  // Outside the fit test a statistic is 1 minus a ratio, so its rounding follows the ratio's size
  // even when the statistic is near 0. For 0 and 1e-14 the scale is 1 and the tolerance about
  // 2.3e-13, so they count as equal; scaled by |x| alone they would not.
  double scale = 0.0;
  for (const double x : statistics)
    scale = std::max(scale, BOOTTEST == kFitTest ? std::abs(x) : std::max(std::abs(x), std::abs(1.0 - x)));
  return *high - *low <= kRoundingTolerance * scale;
}

// Both forms are given the same width w, so an NA does not shift the values after it.
std::string test_value_field(double statistic, int w, int d) {
  return defined(statistic) ? format_E(statistic, w, d) : format_A("NA", w);
}

void compute_bootstrap_tests(RunState& run) {
  set_test_job(run);
  if (run.boot.BOOTTEST == kNoBootstrapTest) return;
  write_heading(run);
  // The heading is already written here, so an unknown code leaves the heading and this message,
  // and the statistics arrays stay as they were.
  if (!bootstrap_test_requested(run.boot.BOOTTEST)) {
    write_formatted(run.output_unit(), "(A)", {std::string("Please check the specification of the bootstrap test")});
    write_formatted(run.console(), "(A)", {std::string("Please check the specification of the bootstrap test")});
    return;
  }
  SmoothingResults& s = run.smoothing_results;
  // Has to come before the reading: the readers store by index into these arrays, and in the fit
  // test a skipped record leaves the 0 in place.
  s.TotalRawData.assign(run.boot.ISAMPLE, run.boot.BNUMBER, 0.0);
  s.TotalSampleFun.assign(run.boot.ISAMPLE, 0.0);
  read_test_statistics(run);
  write_r_instructions(run);
  write_undefined_counts(run);
  write_test_value_blocks(run);
  // Each pass reuses RawData and the job's results, so the script section for k has to be written
  // before the next data set is smoothed. Data sets that were not smoothed get their section too.
  for (int k = 1; k <= run.boot.ISAMPLE; ++k) {
    write_formatted(run.console(), "(' A Semi-parametric Method of Smoothing Test Reference Distributions',I10)", {k});
    const ScriptSection section = smooth_statistic(run, k);
    write_r_script(run, k, section);
  }
}

}  // namespace bootstrap
