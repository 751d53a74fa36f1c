/*
 * Tests the options and patterns of a specification and ends the run at the first one that breaks
 * a rule. The checks hand a condition and the wording of its rule to a small set of helpers, which
 * lead to refuse; since that does not return, a later check may rely on what an earlier one
 * established. The order of calls therefore counts: array extents before anything is allocated,
 * sizes before the pattern loops that run up to them, model 1 before model 2, whose checks compare
 * against run.model1, and the bootstrap checks after the defaults, since they read a completed
 * BLOCKLEN. Apart from the messages, the checks change one thing in the run: the outbina of model
 * 2.
 */
#include "run/specification_checks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/name_list.h"
#include "util/text_file.h"

namespace {

// Does not return, so callers need no else branch and may use the tested value straight
// afterwards. The console line has to come first, because stop_with_lines ends the run.
[[noreturn]] void refuse(RunState& run, const std::string& message) {
  write_free(run.console(), {std::string("Error Stop, Look at your output file")});
  stop_with_lines(run.report_unit(), free_format_line({message}));
}

std::string number_text(double x) { return free_format_number(x); }

// The arguments are built at every call, also when the condition holds, so a rule text must be
// computable for bad values too. The rule carries no full stop: BNUMBER = 3 gives "The option
// BNUMBER is 3; the bootstrap needs at least 5 samples."
void require(RunState& run, bool holds, const std::string& option, long long value, const std::string& rule) {
  if (!holds) refuse(run, "The option " + option + " is " + std::to_string(value) + "; " + rule + ".");
}

// The VALPAR2 that a smoothing target reads as a scale divides the sample:
// the normal target reads it (with VALPAR1) only when both are given, the
// gamma target whenever it is given; the beta target reads it as a bound.
// The sample is multiplied by its reciprocal, which overflows below
// 1 / DBL_MAX (about 5.6e-309): every standardised value would be infinite.
// A scale that is finite but far from a quantity's spread is that
// quantity's, not the option's, and the smoothing reports it.
void check_target_scale(RunState& run, int target, const char* role) {
  const SmoothingControl& sm = run.smoothing;
  // valpar_given counts from 0: element 1 is the flag of VALPAR2 and element 0 that of VALPAR1. A
  // VALPAR2 that was not given is left alone, whatever it holds.
  if (sm.valpar_given[1] != 1) return;
  const bool reads_scale = target == kGammaTarget || (target == kNormalTarget && sm.valpar_given[0] == 1);
  if (!reads_scale) return;
  const std::string what = target == kGammaTarget ? "the scale of the gamma target of " :
                                                    "the standard deviation of the normal target of ";
  // The comparison is negated rather than written as VALPAR2 <= 0, so that a NaN, which fails
  // every comparison, is refused as well.
  if (!(sm.VALPAR2 > 0.0))
    refuse(run, "The option VALPAR2 is " + number_text(sm.VALPAR2) + "; " + what + role + " must be positive.");
  // VALPAR2 is known to be positive here, so the quotient overflows just for tiny values: 1e-309
  // would give 1e309, beyond the largest double, while 1e-300 gives 1e300 and passes.
  if (!std::isfinite(1.0 / sm.VALPAR2))
    refuse(run, "The option VALPAR2 is " + number_text(sm.VALPAR2) + "; " + what + role +
                    " must be at least " + number_text(1.0 / std::numeric_limits<double>::max()) +
                    ", since the values are multiplied by its reciprocal, which is not finite below.");
}

// The argument use is the start of the rule's sentence and must end in a verb that takes "a target
// distribution" as its object.
void require_target_code(RunState& run, const char* option, int code, const char* use) {
  require(run, code == kNormalTarget || code == kGammaTarget || code == kBetaTarget, option, code,
          std::string(use) + " a target distribution: 1 (normal), 2 (gamma) or 3 (beta)");
}

// The moving blocks are drawn from the raw series the observed-data fits
// store; lagged correlation matrices have no series, and ordinal series are
// not stored as raw series, nor would their blocks give polychoric samples.
void require_raw_series(RunState& run, int dtype) {
  // Any type other than kRawData is refused, and the text knows two cases: whatever is not
  // correlation data is described as POLYCHOR. A further data type would need wording of its own.
  if (dtype == kRawData) return;
  refuse(run, std::string("The option BOOTTYPE is MBB; the moving-block bootstrap resamples raw series (DATA = "
                          "RAW), and DATA = ") +
                  (dtype == kCorrelationData
                       ? "COR gives lagged correlation matrices, which hold no series to resample"
                       : "POLYCHOR gives ordinal series, which it neither keeps as raw series nor turns into "
                         "polychoric correlations") +
                  ". Use the parametric bootstrap (BOOTTYPE = PB).");
}

// BLOCKLEN as the user gave it, or its default, named as the default.
void require_block_length(RunState& run, bool holds, const std::string& rule) {
  // The default can itself break the rule. With NT = 2 the cube root is 1.26, so the default is 1
  // + 1 = 2, above NT - 1 = 1; the message then explains where a number the user never typed comes
  // from.
  if (holds) return;
  const BootstrapOptions& b = run.boot;
  if (!b.blocklen_is_default) refuse(run, "The option BLOCKLEN is " + std::to_string(b.BLOCKLEN) + "; " + rule + ".");
  refuse(run, "The option BLOCKLEN is not given, and its default, the integer part of NT^(1/3) plus 1, is " +
                  std::to_string(b.BLOCKLEN) + " for NT = " + std::to_string(run.model1.nt) + "; " + rule +
                  ". Give a BLOCKLEN that does.");
}

// Group 0 stands for no equality constraint and passes. The message spells out the range, so its
// text has to follow any change of kMaxEqualityGroup.
void check_group(RunState& run, const char* paragraph, int group) {
  if (group != 0 && (group < 1 || group > kMaxEqualityGroup))
    refuse(run, std::string("The equality group ") + std::to_string(group) + " of the " + paragraph +
                    " pattern is outside 1..100.");
}

void check_loading_pattern(RunState& run, const ModelSpecification& s) {
  // An empty loadfix is how a missing paragraph shows, as the defaults build this pattern for
  // exploratory models alone. The test stands before the loop, which reads loadequ over the full
  // MV by NF.
  if (s.loadfix.empty()) refuse(run, "The confirmatory model has no LOADINGS or LAMBDA paragraph.");
  for (int j = 1; j <= s.nf; ++j)
    for (int i = 1; i <= s.mv; ++i) check_group(run, "loading", s.loadequ(i, j));
}

// Serves the AR and the MA weights alike; the first index of both patterns is the lag, from 1 to
// order. The argument heads is text for the message and plays no part in the test.
void check_weight_pattern(RunState& run, const char* what, const char* heads, int order, const IntMatrix3& fix,
                          const IntMatrix3& equ, int nf) {
  // With order 0 there are no weights, so a missing paragraph is correct and must not be refused.
  if (order == 0) return;
  if (fix.empty()) refuse(run, std::string("The confirmatory model has no ") + heads + " paragraph.");
  for (int k = 1; k <= order; ++k)
    for (int i = 1; i <= nf; ++i)
      for (int j = 1; j <= nf; ++j) check_group(run, what, equ(k, i, j));
}

void check_confirmatory_patterns(RunState& run, const ModelSpecification& s) {
  check_loading_pattern(run, s);
  check_weight_pattern(run, "AR weight", "PARA:A1 or AR1", s.nar, s.Afix, s.Aequ, s.nf);
  check_weight_pattern(run, "MA weight", "PARA:B1 or MA1", s.nma, s.Bfix, s.Bequ, s.nf);
  // The loop runs over the pattern's own extents instead of NF, so a model without a Psi paragraph
  // is not refused: complete_model_specification reads it as a full Psi without equality groups.
  for (int j = 1; j <= s.psiequ.cols(); ++j)
    for (int i = 1; i <= s.psiequ.rows(); ++i) check_group(run, "Psi", s.psiequ(i, j));
}

// The bounds themselves are allowed, so CRAWFER accepts both 0 and 1. For other criteria KAPPA is
// not looked at.
void check_rotation_parameter(RunState& run, const ModelSpecification& s) {
  const double kappa = s.rotate_parameter;
  if (s.rot_criterion == kGeomin && kappa < 0.0)
    refuse(run, "The option KAPPA is " + number_text(kappa) + "; GEOMIN needs KAPPA of at least 0.");
  if (s.rot_criterion == kCrawfer && (kappa < 0.0 || kappa > 1.0))
    refuse(run, "The option KAPPA is " + number_text(kappa) + "; CRAWFER needs KAPPA within 0..1.");
}

// The counterpart of require for real options, which would lose their fraction if printed as
// integers: -0.25 would be reported as 0. Callers pass conditions of the form x >= 0, which a NaN
// fails, so it is refused too.
void require_real(RunState& run, bool holds, const std::string& option, double value, const std::string& rule) {
  if (!holds) refuse(run, "The option " + option + " is " + number_text(value) + "; " + rule + ".");
}

void require_switch(RunState& run, const char* option, int value) {
  require(run, value == 0 || value == 1, option, value, "it must be 0 or 1");
}

// The iteration controls of the first specification, which every fit uses.
void check_iteration_control(RunState& run) {
  const IterationControl& it = run.iteration;
  const std::string halvings = "it must be within 1.." + std::to_string(kMaxStepHalvings) +
                               ": a step halved more often is 0";
  // Each halving count is tested twice so that the message fits the mistake: 0 is told the lower
  // bound, 1076 the reason for the upper one. Halving 1075 takes the step 2^-1074, the smallest
  // positive double; the next would round to 0.
  require(run, it.ISTEPGN >= 1, "ISTEPGN", it.ISTEPGN, "it must be at least 1");
  require(run, it.ISTEPGN <= kMaxStepHalvings, "ISTEPGN", it.ISTEPGN, halvings);
  require(run, it.ISTEPGS >= 1, "ISTEPGS", it.ISTEPGS, "it must be at least 1");
  require(run, it.ISTEPGS <= kMaxStepHalvings, "ISTEPGS", it.ISTEPGS, halvings);
  require(run, it.NSTOPGS >= 0, "NSTOPGS", it.NSTOPGS, "it must be at least 0");
  require(run, it.NSTOPGN >= 0, "NSTOPGN", it.NSTOPGN, "it must be at least 0");
  require_real(run, it.RTOL >= 0.0, "RTOL", it.RTOL, "it must be at least 0");
  require_real(run, it.RMINGS >= 0.0, "RMINGS", it.RMINGS, "it must be at least 0");
}

void check_first_model_runs(RunState& run, const ModelSpecification& s) {
  const BootstrapOptions& b = run.boot;
  require(run, b.ISAMPLE >= 1, "ISAMPLE", b.ISAMPLE, "it must be at least 1");
  // A looser floor than the 5 samples check_bootstrap_options asks for, because this check also
  // runs when no bootstrap does.
  require(run, b.BNUMBER >= 1, "BNUMBER", b.BNUMBER, "it must be at least 1");
  check_iteration_control(run);
  // Reads as "if moving blocks, then a positive NT". The general NT check covers raw and ordinal
  // data and skips correlation data, yet the default block length is computed from NT.
  require(run, b.BOOTTYPE != kMovingBlockBootstrap || s.nt >= 1, "NT", s.nt,
          "the moving-block bootstrap (BOOTTYPE = MBB) needs a positive NT");
}

// The second model's fits read the lagged correlations of the first model's
// data: its sizes must be the first model's.
void check_second_model_sizes(RunState& run, const ModelSpecification& s) {
  const ModelSpecification& first = run.model1;
  // NF, NAR and NMA are not compared, so the two models may differ in them.
  require(run, s.mv == first.mv, "MV", s.mv, "the second model must have the first model's MV = " + std::to_string(first.mv));
  require(run, s.nlag == first.nlag, "NLAG", s.nlag,
          "the second model must have the first model's NLAG = " + std::to_string(first.nlag));
}

// The lags 0..K a fit reads of every individual: NLCF, or NLAG raised to
// NAR + NMA when that is larger.
int lags_read(const ModelSpecification& s) { return std::max(s.NLCF, std::max(s.nlag, s.nar + s.nma)); }

// Which option sets the largest lag read, for the message that refuses it.
const char* largest_lag_option(const ModelSpecification& s) {
  // Ties go to NLCF, then to NLAG, so the option named always has the value lags_read returns.
  // With NLCF = 0, NLAG = 1 and NAR = NMA = 1 the answer is "NAR + NMA", whose value is 2.
  if (s.NLCF >= s.nlag && s.NLCF >= s.nar + s.nma) return "NLCF";
  return s.nlag >= s.nar + s.nma ? "NLAG" : "NAR + NMA";
}

// A series of NT occasions has no pair of occasions at lag NT or beyond.
void require_lags_below_nt(RunState& run, const ModelSpecification& s, const std::string& series) {
  // The comparison is strict: with NT = 10, lag 9 still has the one pair of occasions 1 and 10,
  // and lag 10 has none.
  const int K = lags_read(s);
  require(run, K < s.nt, largest_lag_option(s), K,
          "every lag read (NLAG, NAR + NMA, NLCF) must be below NT = " + std::to_string(s.nt) + ", since " + series +
              " of NT occasions have no pair of occasions at lag NT or beyond");
}

void check_lag_and_shock_options(RunState& run, const ModelSpecification& s) {
  require(run, s.NLCF >= 0, "NLCF", s.NLCF, "it must be at least 0 (0: the lags of NLAG)");
  // check_array_extents bounded NLAG alone; this repeats the bound for the largest lag read, which
  // NLCF or NAR + NMA may set. The sum is widened before the product so that it cannot overflow an
  // int. For 20 variables, lags 0..2316 make exactly 46340 rows and pass, while one lag more makes
  // 46360 and is refused.
  const long long order = (static_cast<long long>(lags_read(s)) + 1) * s.mv;
  require(run, order <= kMaxToeplitzOrder, largest_lag_option(s), lags_read(s),
          "the lagged matrices of " + std::to_string(s.mv) + " variables over so many lags exceed the " +
              std::to_string(kMaxToeplitzOrder) + " rows of a block-Toeplitz matrix the program can hold");
  // kNoShockLags is a marker outside the range, so it needs its own clause; other negative values
  // are refused.
  require(run, s.shock == kNoShockLags || (s.shock >= 0 && s.shock <= kMaxShockLags), "SHOCK", s.shock,
          "it must be within 0.." + std::to_string(kMaxShockLags) + " (or -1000: no shock-factor representation)");
}

void check_switches_and_bounds(RunState& run, const ModelSpecification& s) {
  require_switch(run, "LOADFREE", s.load_free);
  require_switch(run, "ROTSTART", s.rotstart);
  require_switch(run, "INBINA", s.inbina);
  // For model 2 this runs before check_second_model_agrees clears the switch, so a value such as 2
  // is still refused there instead of being silently replaced.
  require_switch(run, "OUTBINA", s.outbina);
  require_real(run, s.CSD >= 0.0, "CSD", s.CSD, "it must be at least 0");
  require_real(run, s.MERRORBL >= 0.0, "MERRORBL", s.MERRORBL, "it must be at least 0");
}

// A deletion in the first model would shrink the matrices it stores for the
// second model, which reads them at its own MV.
void refuse_first_model_deletion(RunState& run, const ModelSpecification& s) {
  const ModelSpecification& first = run.model1;
  // Concerns an exploratory first model of a single individual; for any other first model the
  // check passes without reading the marks.
  if (first.fatype != kExploratory || first.nsubject != 1 || first.Deleted_variables.empty()) return;
  std::string names;
  for (int i = 1; i <= first.Deleted_variables.size(); ++i)
    if (first.Deleted_variables(i) != 0) names += (names.empty() ? "" : ", ") + name_or_number(first.mnames, i);
  // The list of marks can exist without a nonzero entry, and then nothing is deleted and nothing
  // is refused.
  if (names.empty()) return;
  refuse(run, "The DMNAMES paragraph of model 1 deletes " + names +
                  ", but the nested-model test (BOOTTEST = 2) fits model 2 to model 1's lagged matrices with all of "
                  "model 2's MV = " + std::to_string(s.mv) +
                  " variables. Leave the variable out of the data and of both models.");
}

void check_second_model_agrees(RunState& run, ModelSpecification& s) {
  const ModelSpecification& first = run.model1;
  require(run, s.dtype == kCorrelationData, "DATA", s.dtype,
          "the second model of a nested-model test must give DATA = COR (2)");
  require(run, s.nsubject == first.nsubject, "NSUB", s.nsubject,
          "the second model must have the first model's NSUB = " + std::to_string(first.nsubject));
  // Refused here rather than in the middle of the run, after the first
  // model's fits, when its first record turns out too short.
  if (lags_read(s) > lags_read(first))
    refuse(run, "The second model reads lags 0 to " + std::to_string(lags_read(s)) + " (NLCF = " +
                    std::to_string(s.NLCF) + ", NLAG = " + std::to_string(s.nlag) + ", NAR + NMA = " +
                    std::to_string(s.nar + s.nma) + "), but the first model's stored matrices hold lags 0 to " +
                    std::to_string(lags_read(first)) + ".");
  refuse_first_model_deletion(run, s);
  // Whatever the second model gave for OUTBINA is dropped. This comes last, once every check on
  // the second model has passed, and is the reason s is not const here.
  s.outbina = 0;
}

}  // namespace

// Runs while the sizes may still be negative; those pass here and are left to check_model_sizes.
void check_array_extents(RunState& run, int model) {
  const ModelSpecification& s = run.spec(model);
  const std::string bound = std::to_string(kMaxToeplitzOrder);
  require(run, s.mv <= kMaxToeplitzOrder, "MV", s.mv, "it must not exceed " + bound);
  require(run, s.nf <= kMaxToeplitzOrder, "NF", s.nf, "it must not exceed " + bound);
  // Both factors are clamped so that a bad sign in one cannot hide an excess in the other: MV = -5
  // with NLAG = 50000 would give a negative product and pass, whereas MV taken as 1 gives 50001
  // and is refused. Widening first also lets NLAG + 1 be formed at the largest int.
  const long long order = (std::max(static_cast<long long>(s.nlag), 0LL) + 1) * std::max(s.mv, 1);
  require(run, order <= kMaxToeplitzOrder, "NLAG", s.nlag,
          "(NLAG + 1) MV must not exceed " + bound + ", the rows of a block-Toeplitz matrix the program can hold");
}

// Establishes 1 <= NF <= MV and nonnegative lags, on which the pattern loops and the sums of
// orders rest.
void check_model_sizes(RunState& run, int model) {
  const ModelSpecification& s = run.spec(model);
  require(run, s.mv >= 1, "MV", s.mv, "it must be at least 1");
  require(run, s.nf >= 1, "NF", s.nf, "it must be at least 1");
  require(run, s.nf <= s.mv, "NF", s.nf, "it must not exceed MV = " + std::to_string(s.mv));
  require(run, s.nlag >= 0, "NLAG", s.nlag, "it must be at least 0");
  // NAR and NMA may both be 0 as far as this check goes; check_model_options refuses that
  // combination later.
  require(run, s.nar >= 0 && s.nar <= kMaxWeightOrder, "NAR", s.nar, "it must be within 0..3");
  require(run, s.nma >= 0 && s.nma <= kMaxWeightOrder, "NMA", s.nma, "it must be within 0..3");
  if (model == 2) check_second_model_sizes(run, s);
}

// Repeating a size with its old value is accepted. The sizes are compared in the order below, and
// the first that differs is the one reported.
void check_sizes_unchanged(RunState& run, int model, const ModelSpecification& before) {
  const ModelSpecification& s = run.spec(model);
  const auto same = [&](const char* option, int was, int is) {
    if (was != is)
      refuse(run, std::string("The option ") + option + " is " + std::to_string(is) +
                      " on a later OPTIONS line; the first OPTIONS line gave " + std::to_string(was) +
                      ", which sizes the model.");
  };
  same("MV", before.mv, s.mv);
  same("NF", before.nf, s.nf);
  same("NLAG", before.nlag, s.nlag);
  same("NAR", before.nar, s.nar);
  same("NMA", before.nma, s.nma);
}

void check_model_options(RunState& run, int model) {
  ModelSpecification& s = run.spec(model);
  require(run, s.nsubject >= 1, "NSUB", s.nsubject, "it must be at least 1");
  check_lag_and_shock_options(run, s);
  // Correlation data skip this block, since their lagged matrices are given directly and NT need
  // not be known.
  if (s.dtype == kRawData || s.dtype == kPolychoricData) {
    require(run, s.nt >= 1, "NT", s.nt, "raw and ordinal data need at least 1 occasion");
    // Already implied by the next check, but it names NLAG by itself, while require_lags_below_nt
    // would name whichever option sets the largest lag.
    require(run, s.nlag < s.nt, "NLAG", s.nlag, "it must be below NT = " + std::to_string(s.nt));
    require_lags_below_nt(run, s, "series");
    // The product is formed in 64 bits, as it may not fit an int: NT = 100000 with MV = 30000
    // gives 3000000000 and is refused.
    require(run, static_cast<long long>(s.nt) * s.mv <= INT_MAX, "NT", s.nt,
            "the NT MV = " + std::to_string(static_cast<long long>(s.nt) * s.mv) +
                " values of an individual exceed the 2147483647 the program can hold");
  }
  require(run, s.NDECIMAL >= 1 && s.NDECIMAL <= 3, "NDECIMAL", s.NDECIMAL, "it must be within 1..3");
  require(run, s.nar + s.nma >= 1, "NAR", s.nar, "NAR and NMA (" + std::to_string(s.nma) + ") cannot both be 0");
  require(run, s.MAXIT >= 1, "MAXIT", s.MAXIT, "it must be at least 1");
  check_switches_and_bounds(run, s);
  if (s.fatype == kConfirmatory) check_confirmatory_patterns(run, s);
  if (s.fatype == kExploratory) check_rotation_parameter(run, s);
  // The run's iteration and bootstrap options are shared by both models, so they are checked once,
  // with model 1.
  if (model == 1) check_first_model_runs(run, s);
  if (model == 2) check_second_model_agrees(run, s);
}

void check_fixed_weights(RunState& run, int model, const PatternHeads& heads) {
  const ModelSpecification& s = run.spec(model);
  // An exploratory model has no fixed weights: its defaults make each weight free with start value
  // 0.
  if (s.fatype != kConfirmatory) return;
  const auto check = [&](const char* weight, const std::array<std::string, kMaxWeightOrder>& lag_heads, int order,
                         const IntMatrix3& fix, const Matrix3& val) {
    for (int l = 1; l <= order; ++l)
      for (int i = 1; i <= s.nf; ++i)
        for (int j = 1; j <= s.nf; ++j) {
          // Squaring the value tests exactly what the fit needs: 1e154 squared is 1e308 and
          // finite, 2e154 squared overflows to infinity. A fixed NaN fails too. Free cells are
          // passed over, as their values are not held.
          if (fix(l, i, j) != kFixFixed || std::isfinite(val(l, i, j) * val(l, i, j))) continue;
          // Lags count from 1 but the heads from 0, hence l - 1. The head is trimmed because
          // trailing blanks would show inside the sentence.
          refuse(run, "The " + trim_trailing_blanks(lag_heads[static_cast<std::size_t>(l - 1)]) +
                          " paragraph of model " + std::to_string(model) + " fixes the " + weight + " (" +
                          std::to_string(i) + ", " + std::to_string(j) + ") at " + number_text(val(l, i, j)) +
                          "; a fixed AR or MA weight must be at most 1.34e154 in magnitude, since the fit's "
                          "equations for the factor covariances multiply each weight by itself, and the square of "
                          "a larger one is beyond the largest number the program can hold.");
        }
  };
  check("AR weight", heads.ar, s.nar, s.Afix, s.Aval);
  check("MA weight", heads.ma, s.nma, s.Bfix, s.Bval);
}

void check_target_marks_cells(RunState& run, int model) {
  const ModelSpecification& s = run.spec(model);
  // One cell that differs from the marker is enough, so the search returns at the first. The
  // difference is compared with a small tolerance instead of testing for equality; a target
  // without cells also falls through to the refusal.
  for (int j = 1; j <= s.mtarget.cols(); ++j)
    for (int i = 1; i <= s.mtarget.rows(); ++i)
      if (std::abs(s.mtarget(i, j) - kUnspecifiedTarget) >= 1e-10) return;
  refuse(run, "Target rotation (ROT = 10) is used, but the TARGETL paragraph marks no cell.");
}

void check_bootstrap_options(RunState& run) {
  const BootstrapOptions& b = run.boot;
  const SmoothingControl& sm = run.smoothing;
  // The bootstrap limits are taken from model 1 throughout, also when a second model is tested
  // against it.
  const ModelSpecification& s = run.model1;
  require(run, b.BNUMBER >= 5, "BNUMBER", b.BNUMBER, "the bootstrap needs at least 5 samples");
  if (b.BOOTTYPE == kParametricBootstrap) {
    require(run, b.GENMAN >= kContinuousSamples && b.GENMAN <= kPolychoricSamples, "GENMAN", b.GENMAN, "it must be within 2..4");
    // Without a given NT there is no length to hold the lags against, so the check is left out.
    if (s.nt >= 1) require_lags_below_nt(run, s, "the simulated samples");
  }
  if (b.BOOTTYPE == kMovingBlockBootstrap) {
    // Comes before the block length checks: for raw data NT is already known to be at least 1, so
    // NT - 1 in their messages is a meaningful bound.
    require_raw_series(run, s.dtype);
    // With NT = 100 and a largest lag of 1, MBBOPT = 1 allows blocks of up to 99 occasions and
    // MBBOPT = 2 up to 98: a block of 98 and its partners at lag 1 span 99 occasions, which can
    // start at 1 or 2.
    require(run, b.MBBOPT == kConcatenatedBlocks || b.MBBOPT == kBlockLaggedProducts, "MBBOPT", b.MBBOPT, "it must be 1 or 2");
    // A block with a single possible start is the same stretch of the
    // series in every sample: a block as long as the series resamples
    // nothing, and every sample would be the data.
    require_block_length(run, b.BLOCKLEN >= 1 && b.BLOCKLEN <= s.nt - 1,
                         "it must be within 1..NT - 1 = " + std::to_string(s.nt - 1) +
                             ", so that a block has at least two possible starts");
    // The blocks' partners reach as far as the last lag the fits read.
    if (b.MBBOPT == kBlockLaggedProducts)
      require_block_length(run, b.BLOCKLEN + lags_read(s) <= s.nt - 1,
                           "with MBBOPT = 2, BLOCKLEN + " + std::to_string(lags_read(s)) +
                               " (the largest lag of NLAG, NAR + NMA and NLCF) must be below NT = " +
                               std::to_string(s.nt) + ", so that a block has at least two possible starts");
  }
  // With one individual the separate fit is the simultaneous fit.
  if (b.BOOTTEST == kIndividualDifferencesTest)
    require(run, s.nsubject >= 2, "NSUB", s.nsubject,
            "the test of individual differences (BOOTTEST = 3) needs at least 2 individuals");
  require(run, b.CILEVEL == 90 || b.CILEVEL == 95, "CILEVEL", b.CILEVEL, "it must be 90 or 95");
  // The two orders are checked whether or not a smoothing is requested, unlike the target codes
  // below, which are tested just when their smoothing is in use.
  require(run, sm.CIORDER >= 1 && sm.CIORDER <= 7, "CIORDER", sm.CIORDER, "it must be within 1..7");
  require(run, sm.FORDER >= 1 && sm.FORDER <= 7, "FORDER", sm.FORDER, "it must be within 1..7");
  if (b.CITYPE == kDensityIntervals)
    require_target_code(run, "CITARGET", sm.CITARGET, "the density-based limits (CITYPE = DENSITY) need");
  if (bootstrap_test_requested(b.BOOTTEST))
    require_target_code(run, "FTARGET", sm.FTARGET, "the smoothing of the bootstrap test statistics needs");
  // Follows the target code checks because check_target_scale decides by the code whether VALPAR2
  // is a divisor. Both smoothings read the same VALPAR2, so a value that is a mere bound for a
  // beta CITARGET can still be refused for a gamma FTARGET.
  if (b.CITYPE == kDensityIntervals) check_target_scale(run, sm.CITARGET, "the density-based limits (CITARGET)");
  if (bootstrap_test_requested(b.BOOTTEST)) check_target_scale(run, sm.FTARGET, "the bootstrap test (FTARGET)");
}
