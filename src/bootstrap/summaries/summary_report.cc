// The standard-error and confidence-interval report of one data set.
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "bootstrap/tests/smoothing_job.h"
#include "run/run_state.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace {

constexpr int kNumbersPerLine = 9;  // quantity numbers on one line of an index table
constexpr int kTitleLength = 80;

// AllParameters columns in the order of a table row: estimate, SE, then the
// lower and upper limit of the normal, percentile, bias-corrected and
// density intervals at 90%, then the same at 95%.
constexpr std::array<int, kSummaryLength> kRowColumns = {1, 2, 3, 7, 4, 8, 5, 9, 6, 10, 11, 15, 12, 16, 13, 17, 14, 18};

// The confidence-interval section of each CITYPE: its title after the level
// and its column pairs at 90% and 95%.
struct IntervalSection {
  const char* title;
  int lower90, upper90, lower95, upper95;
};
constexpr std::array<IntervalSection, 4> kIntervalSections = {{
    {"%   Normal Theory CIs", 3, 7, 11, 15},
    {"%   Percentile CIs", 4, 8, 12, 16},
    {"%   Bias corrected CIs", 5, 9, 13, 17},
    {"%   Density based CIs", 6, 10, 14, 18},
}};

const char* const kLegend[] = {
    "Par.      = Parameter Numbers ",
    "Estimate  = Point Estimate ",
    "SE        = Standard error estimate ",
    "NLower90  = The lower limit of 90% Normal theory interval",
    "NUpper90  = The upper limit of 90% Normal theory interval",
    "PLower90  = The lower limit of 90% Pecentile interval",
    "PUpper90  = The upper limit of 90% Pecentile interval",
    "BLower90  = The lower limit of 90% Bias-corrected interval",
    "BUpper90  = The upper limit of 90% Bias-corrected interval",
    "DLower90  = The lower limit of 90% Smoothed Density interval",
    "DUpper90  = The upper limit of 90% Smoothed Density interval",
    "NLower95  = The lower limit of 95% Normal theory interval",
    "NUpper95  = The upper limit of 95% Normal theory interval",
    "PLower95  = The lower limit of 95% Pecentile interval",
    "PUpper95  = The upper limit of 95% Pecentile interval",
    "BLower95  = The lower limit of 95% Bias-corrected interval",
    "BUpper95  = The upper limit of 95% Bias-corrected interval",
    "DLower95  = The lower limit of 95% Smoothed Density interval",
    "DUpper95  = The upper limit of 95% Smoothed Density interval",
};

std::string name8(const std::string& name) { return pad_to(name, 8); }

// A value of the table in F8.2, written to fit when wider; a limit that
// could not be formed shows asterisks, which a note explains.
std::string table_field(double x) { return x == kLimitsUnavailable ? std::string(8, '*') : fitted_F(x, 8, 2); }

// The names of the columns, the first field from column 15, ten to a line.
void write_heading_line(std::ostream& out, const NameList& names) {
  std::vector<FormatItem> items;
  for (int j = 1; j <= names.size(); ++j) items.emplace_back(name8(names(j)));
  write_formatted(out, "(14X,10A10)", items);
}

// A row name in columns 1-10 and the numbers in 10-column fields, nine to a
// line; a longer row continues under the numbers of its first line.
void write_row_line(std::ostream& out, const std::string& name, const std::vector<int>& numbers) {
  std::size_t next = 0;
  do {
    std::vector<FormatItem> items;
    if (next == 0) items.emplace_back(name8(name));
    for (std::size_t c = next; c < numbers.size() && c < next + kNumbersPerLine; ++c) items.emplace_back(numbers[c]);
    write_formatted(out, next == 0 ? "(A10,9I10)" : "(10X,9I10)", items);
    next += kNumbersPerLine;
  } while (next < numbers.size());
}

void write_index_matrix(std::ostream& out, const IntMatrix& index, const NameList& row_names,
                        const NameList& col_names) {
  write_heading_line(out, col_names);
  for (int i = 1; i <= index.rows(); ++i) {
    std::vector<int> numbers;
    for (int j = 1; j <= index.cols(); ++j) numbers.push_back(index(i, j));
    write_row_line(out, row_names(i), numbers);
  }
}

}  // namespace

void BootstrapSummaries::print_bootstrap_summaries() {
  density_codes.fill(0);
  density_not_finite = 0;
  normal_unavailable = 0;
  set_smoothing_job();
  summarize_quantities();
  write_process_memory_note();
  if (spec.printtype == kPrintLevelTrace) {
    print_quantity_numbers();
    print_summary_table();
  }
  write_table_rows();
  write_failed_fit_counts();
  print_summary_matrices();
  write_normal_limit_notes();
  write_density_limit_notes();
}

namespace {

// A centred sample of NT occasions keeps, of the variance of a factor
// process part with AR modulus m, about the share 1 - 2(c - 1 + exp(-c))/c^2,
// c = NT(1 - m) (43% at c = 2): the rest goes into the sample mean.
// Simulated one-factor ARMA(1,1) processes with a lag-1 correlation of 0.34
// or 0.6 (NT 300 and 1500) show on average, as centred samples and as
// refits alike, about half that correlation at c = 2 (0.48 to 0.61 of it),
// a third to two fifths at c = 1 and 2% to 5% at c = 0.06; at c = 4 two
// thirds to three quarters. A pure AR(1) factor keeps its lag-1
// correlation, but its loadings fall (0.80 refits as 0.62 at c = 2, 0.53 at
// c = 1). Below c = 2, a memory 1/(1 - m) longer than half the series, the
// samples show less than half of what the fit implies.
constexpr double kFewestMemorySpans = 2.0;

// m to the decimals that tell it from 1: two digits of 1 - m.
std::string modulus_text(double m) {
  const int decimals = std::max(2, static_cast<int>(std::ceil(-std::log10(1.0 - m))) + 1);
  return format_F(m, decimals + 2, decimals);
}

}  // namespace

// The parametric samples of a fit whose factor process remembers longer
// than the samples last cannot reproduce its correlations, and their
// summaries look precise around values they never reach.
void BootstrapSummaries::write_process_memory_note() {
  const std::vector<double>& moduli = run.context.sampled_ar_modulus;
  if (static_cast<std::size_t>(dataset) > moduli.size()) return;
  const double m = moduli[static_cast<std::size_t>(dataset - 1)];
  if (!(m > 0.0 && spec.nt * (1.0 - m) < kFewestMemorySpans)) return;
  const std::string data_set = "Data set " + std::to_string(dataset) + " : ";
  write_free(run.output_unit(),
             {data_set + "the parametric samples are simulated from a factor process with a memory of " +
              std::to_string(std::llround(1.0 / (1.0 - m))) + " occasions (1/(1 - m), m = " + modulus_text(m) +
              " the largest eigenvalue modulus of the companion matrix of its AR weights), longer than half a "
              "sample: samples of NT = " + std::to_string(spec.nt) +
              " occasions cannot show the correlations this fit implies, so the standard errors and limits below "
              "deserve caution"});
  write_free(run.output_unit(),
             {data_set + "the moving-block bootstrap (BOOTTYPE = MBB) resamples the observed series and does not "
                         "simulate from the fit"});
}

void BootstrapSummaries::set_smoothing_job() {
  SmoothingControl& job = run.smoothing;
  job.sample_size = run.boot.BNUMBER;
  job.statistic_count = 1;
  job.Ntarget = job.CITARGET;
  job.max_degree = job.CIORDER;
  job.print_level = spec.printtype;
}

void BootstrapSummaries::summarize(int k, double e, const ReplicateTable& BS, int position, std::optional<int> code) {
  if (k == 0) return;
  Vector result;
  const int density = bootstrap_parameter_summary(run, e, replicates_of(BS, position), result, code);
  for (int c = 1; c <= kSummaryLength; ++c) AllParameters(k, c) = result(c);
  if (result(kNormalLower90Column) == kLimitsUnavailable) ++normal_unavailable;
  if (run.boot.CITYPE != kDensityIntervals) return;
  ++density_codes[static_cast<std::size_t>(density)];
  const SmoothingResults& job = run.smoothing_results;
  if (density == kDensityLimitsFormed && job.fitted_stages < job.funcval_global_store.size())
    ++density_not_finite;
}

// The normal-theory limits show in the interval section of CITYPE = NORMAL
// and in the PRINT = 20 table.
void BootstrapSummaries::write_normal_limit_notes() {
  const bool shown = run.boot.CITYPE == kNormalTheoryIntervals || spec.printtype == kPrintLevelTrace;
  if (!shown || normal_unavailable == 0) return;
  std::ostream& out = run.output_unit();
  empty_lines(out, 1);
  write_free(out, {std::string("Data set"), dataset, std::string(": normal-theory limits are unavailable for"),
                   normal_unavailable, std::string("of the"), quantity_index.Ncount,
                   std::string("quantities, shown as asterisks (1e+11 in the tou file):")});
  write_free(out, {normal_unavailable, std::string(":"),
                   std::string("their bootstrap standard error is below 1e-10, too small to form limits on the Fisher z "
                               "or logit scale")});
}

void BootstrapSummaries::write_density_limit_notes() {
  std::ostream& out = run.output_unit();
  const int formed = density_codes[kDensityLimitsFormed];
  const int unavailable = quantity_index.Ncount - formed;
  if (run.boot.CITYPE != kDensityIntervals || (unavailable == 0 && density_not_finite == 0)) return;
  empty_lines(out, 1);
  if (unavailable > 0) {
    write_free(out, {std::string("Data set"), dataset, std::string(": density-based limits are unavailable for"),
                     unavailable, std::string("of the"), quantity_index.Ncount,
                     std::string("quantities, shown as asterisks (1e+11 in the tou file):")});
    // The causes, in the order of their codes.
    const char* const causes[] = {
        "their bootstrap values have no spread at the scale of their values (or are not all finite)",
        "a shape of the target is not positive",
        "the gamma shape of the target cannot be fitted to their bootstrap values",
        "the first smoothing stage's objective is not finite",
        "their values, standardised by the target, lie beyond what the smoothing can stretch (by exp(10) = 22026 "
        "either way) or shift (by 10) onto it (a given VALPAR2 far from their spread, or VALPAR1 from their centre)",
        "no sign change brackets one of their quantiles (the console's \"The roots must be bracketed by the two "
        "starting values\")",
    };
    for (int code = bootstrap::kNoSpread; code <= kQuantileNotBracketed; ++code) {
      const int count = density_codes[static_cast<std::size_t>(code)];
      if (count > 0) write_free(out, {count, std::string(":"), std::string(causes[code - 1])});
    }
  }
  if (density_not_finite > 0)
    write_free(out, {std::string("Data set"), dataset, std::string(": the density-based limits of"),
                     density_not_finite, std::string("of the"), quantity_index.Ncount,
                     std::string("quantities rest on a smoothing that met an objective that is not finite (an "
                                 "infinite density at an end of the target's support; the console's \"A Bug in the "
                                 "program!\"): they come from the best transformation found before it and deserve "
                                 "caution")});
}

void BootstrapSummaries::summarize_quantities() {
  QuantityIndex& x = quantity_index;
  const EstimateTables& t = tables;
  const int mv = spec.mv, nf = spec.nf;
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= mv; ++i) summarize(x.INDEX_L(i, j), t.E_L(i, j), t.BS_L, element_position(t.E_L, i, j));
  for (int l = 1; l <= spec.nar; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i)
        summarize(x.INDEX_A(l, i, j), t.E_A(l, i, j), t.BS_A, element_position(t.E_A, l, i, j));
  for (int l = 1; l <= spec.nma; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i)
        summarize(x.INDEX_B(l, i, j), t.E_B(l, i, j), t.BS_B, element_position(t.E_B, l, i, j));
  // Variances on the logit scale, covariances and correlations on Fisher's z.
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= j; ++i) {
      x.INDEX_Psi(j, i) = x.INDEX_Psi(i, j);
      summarize(x.INDEX_Psi(i, j), t.E_Psi(i, j), t.BS_Psi, element_position(t.E_Psi, i, j),
                i == j ? kLogitScale : kFisherZScale);
    }
  for (int i = 1; i <= mv; ++i) summarize(x.Index_eps(i), t.E_eps(i), t.BS_eps, i, kLogitScale);
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= j; ++i) {
      x.INDEX_Theta11(j, i) = x.INDEX_Theta11(i, j);
      summarize(x.INDEX_Theta11(i, j), t.E_Theta11(i, j), t.BS_Theta11, element_position(t.E_Theta11, i, j),
                i == j ? kLogitScale : kFisherZScale);
    }
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= j - 1; ++i) {
      x.INDEX_Phi(0, j, i) = x.INDEX_Phi(0, i, j);
      summarize(x.INDEX_Phi(0, i, j), t.E_Phi(0, i, j), t.BS_Phi, element_position(t.E_Phi, 0, i, j),
                kFisherZScale);
    }
  for (int l = 1; l <= spec.nlag; ++l)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i)
        summarize(x.INDEX_Phi(l, i, j), t.E_Phi(l, i, j), t.BS_Phi, element_position(t.E_Phi, l, i, j),
                  kFisherZScale);
}

void BootstrapSummaries::print_quantity_numbers() {
  std::ostream& out = run.output_unit();
  const QuantityIndex& x = quantity_index;
  empty_lines(out, 2);
  write_formatted(out, "('Indices for Model Parameters')", {});
  empty_lines(out, 2);
  write_formatted(out, "('Factor Loadings')", {});
  write_index_matrix(out, x.INDEX_L, spec.mnames, spec.fnames);
  for (int l = 1; l <= spec.nar; ++l) {
    empty_lines(out, 1);
    write_formatted(out, "('AR at Lag',I4)", {l});
    write_index_matrix(out, lag_block(x.INDEX_A, l), spec.fnames, spec.fnames);
  }
  for (int l = 1; l <= spec.nma; ++l) {
    write_formatted(out, "('MA at Lag',I4)", {l});
    write_index_matrix(out, lag_block(x.INDEX_B, l), spec.fnames, spec.fnames);
  }
  empty_lines(out, 2);
  write_formatted(out, "('Shock variable covariance matrix')", {});
  write_index_matrix(out, x.INDEX_Psi, spec.fnames, spec.fnames);
  empty_lines(out, 2);
  write_formatted(out, "('Measurement Error Variances')", {});
  for (int i = 1; i <= spec.mv; ++i) write_formatted(out, "(A10,I10)", {name8(spec.mnames(i)), x.Index_eps(i)});
  empty_lines(out, 3);
  write_formatted(out, "('Indices for Functions of Model Parameters')", {});
  empty_lines(out, 2);
  write_formatted(out, "('Predicted variable covariance matrix')", {});
  write_index_matrix(out, x.INDEX_Theta11, spec.fnames, spec.fnames);
  for (int l = 0; l <= spec.nlag; ++l) {
    empty_lines(out, 1);
    write_formatted(out, "('Lagged factor correlation matrix at Lag',I4)", {l}, Overflow::fit);
    write_index_matrix(out, lag_block(x.INDEX_Phi, l), spec.fnames, spec.fnames);
  }
}

void BootstrapSummaries::print_summary_table() {
  std::ostream& out = run.output_unit();
  empty_lines(out, 2);
  write_formatted(out, "('Standard Errors and C.I.s')", {});
  empty_lines(out, 1);
  write_formatted(out,
                  "(T1,'Par.',T6,'Estimate',T16,'     SE',T28,'NLower90',T38,'NUpper90',T50,'PLower90',T60,"
                  "'PUpper90',T72,'BLower90',T82,'Bupper90',T94,'DLower90',T104,'DUpper90',T116,'NLower95',T126,"
                  "'NUpper95',T138,'PLower95',T148,'PUpper95',T160,'BLower95',T170,'Bupper95',T182,'DLower95',"
                  "T192,'DUpper95')",
                  {});
  for (int k = 1; k <= quantity_index.Ncount; ++k) {
    std::vector<FormatItem> items{k};
    for (const int c : kRowColumns) items.emplace_back(table_field(AllParameters(k, c)));
    write_formatted(out, "(I4,1X,A,2X,A,8(4X,A,2X,A))", items, Overflow::fit);
  }
  for (const char* line : kLegend) write_free(out, {std::string(line)});
}

void BootstrapSummaries::write_table_rows() {
  std::ostream& tou = text_unit(run, kTableUnit);
  for (int k = 1; k <= quantity_index.Ncount; ++k) {
    std::vector<FormatItem> items{k};
    for (const int c : kRowColumns) items.emplace_back(exported_number(AllParameters(k, c), 15, 4));
    // A quantity number above 9999 widens its field: read.table still
    // parses the row, where asterisks would lose the number.
    write_formatted(tou, "(I4,1X,18A15)", items, Overflow::fit);
  }
}

// A fit that ends unconverged, or with weights outside the stationary or
// invertible region, gives estimates that are not a least-squares solution
// of its sample, and a converged fit that left a parameter out as redundant
// ends where its sample does not determine every parameter. Their
// replicates stay in the summaries, and the note says how many fits there
// are, each once, and how the groups overlap.
void BootstrapSummaries::write_failed_fit_counts() {
  const FlaggedFitCounts& n = tables.flagged_fits;
  if (n.flagged == 0) return;
  // ", k of them ..." tells how much of a group lies in the one before.
  const auto of_them = [](int group, int overlap, const char* where) {
    return group > 0 ? ", " + std::to_string(overlap) + " of them " + where : std::string();
  };
  const std::string data_set = "Data set " + std::to_string(dataset) + " : ";
  write_free(run.output_unit(),
             {data_set + std::to_string(n.flagged) + " of " + std::to_string(run.boot.BNUMBER) +
              " bootstrap fits flagged: " + std::to_string(n.unconverged) + " ended unconverged; " +
              std::to_string(n.outside_region) +
              " with AR weights that are not stationary or MA weights that are not invertible" +
              of_them(n.outside_region, n.unconverged_outside, "unconverged") + "; " + std::to_string(n.redundant) +
              " converged with a parameter left out as redundant" +
              of_them(n.redundant, n.redundant_outside, "with such weights")});
  write_free(run.output_unit(), {data_set + "these fits are included in the standard errors and limits below"});
}

void BootstrapSummaries::print_summary_matrices() {
  std::ostream& out = run.output_unit();
  const int decimals = spec.NDECIMAL;
  print_dash_lines(out);
  print_star_box_title(out, "Point Estimates");
  print_ci_matrices(1.0, decimals, kEstimateColumn, spec.PFACTOR);
  print_dash_lines(out);
  print_star_box_title(out, "Bootstrap Standard Errors");
  print_ci_matrices(0.0, decimals, kStandardErrorColumn, spec.PFACTOR);
  print_dash_lines(out);
  const int CILEVEL = run.boot.CILEVEL;
  const int CITYPE = run.boot.CITYPE;
  // Both are settled when the options are read.
  assert(CILEVEL == 90 || CILEVEL == 95);
  assert(1 <= CITYPE && CITYPE <= 4);
  const IntervalSection& section = kIntervalSections[static_cast<std::size_t>(CITYPE - 1)];
  print_star_box_title(out, pad_to(format_I(CILEVEL, 3) + section.title, kTitleLength));
  if (CILEVEL == 90) print_ci_matrices(1.0, decimals, section.lower90, spec.PFACTOR, section.upper90);
  else print_ci_matrices(1.0, decimals, section.lower95, spec.PFACTOR, section.upper95);
}
