/*
 * Writes R source text for one test statistic at a time, turning fitted results held in the run
 * state into literals and plotting commands. write_r_script drives the rest: declarations come
 * first, then the empirical p value, the R functions, the location and scale, the data and the
 * grid, and last the order blocks and the summary. The order matters because each piece of R code
 * uses objects that earlier pieces define. Sections without a smoothed distribution end early, and
 * a stage that was not fitted leaves a comment in place of its block.
 */
#include "bootstrap/tests/r_script.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <ostream>
#include <string>
#include <vector>

#include "run/run_state.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"
#include "util/text_file.h"

namespace bootstrap {

namespace {

constexpr int kLastOrderBlock = 3;  // Seventh: the fourth stage
constexpr int kValuesPerLine = 10;

// One order block: its title, and the formula lines of T, of T' and of T at
// the sample value (block 0 writes its T' line with the sample size).
struct OrderBlock {
  // Labels the distribution plot, the summary row and the comment on a failed stage; the density
  // plot takes density_title instead.
  const char* title;
  const char* density_title;
  // Needs sdx from write_grid and the ndp vector of the same block. The highest index equals the
  // coefficient count, 2 * stage: ndp2[6] for stage 3.
  const char* transformation;
  // Null for the linear block, whose derivative is a constant that write_order_block spreads over
  // the grid.
  const char* derivative;
  const char* at_sample;
};

constexpr std::array<OrderBlock, 4> kOrderBlocks{{
    {"Linear", "Linear", "tsdx <- ndp0[1] + ndp0[2]*sdx", nullptr, "tsdsample <- ndp0[1] + ndp0[2]*sdsample"},
    {"Cubic", "cubic", "tsdx <- ndp1[1] + ndp1[2]*sdx + ndp1[3]*sdx^2 + ndp1[4]*sdx^3",
     "polyden <- pp1[1] + pp1[2]*sdx + pp1[3] * sdx^2 ",
     "tsdsample <- ndp1[1] + ndp1[2]*sdsample + ndp1[3]*sdsample^2 + ndp1[4]*sdsample^3"},
    {"Fifth", "Fifth", "tsdx <- ndp2[1] + ndp2[2]*sdx + ndp2[3]*sdx^2 + ndp2[4]*sdx^3 + ndp2[5]*sdx^4 + ndp2[6]*sdx^5",
     "polyden <- pp2[1] + pp2[2]*sdx + pp2[3] * sdx^2 + pp2[4]*sdx^3 + pp2[5] * sdx^4 ",
     "tsdsample <- ndp2[1] + ndp2[2]*sdsample + ndp2[3]*sdsample^2 + ndp2[4]*sdsample^3 + ndp2[5]*sdsample^4 + "
     "ndp2[6]*sdsample^5"},
    {"Seventh", "Seventh",
     "tsdx <- ndp3[1] + ndp3[2]*sdx + ndp3[3]*sdx^2 + ndp3[4]*sdx^3 + ndp3[5]*sdx^4 + ndp3[6]*sdx^5 + ndp3[7]*sdx^6 + "
     "ndp3[8]*sdx^7",
     "polyden <- pp3[1] + pp3[2]*sdx + pp3[3] * sdx^2 + pp3[4]*sdx^3 + pp3[5] * sdx^4 + pp3[6]*sdx^5 + pp3[7] * sdx^6 ",
     "tsdsample <- ndp3[1] + ndp3[2]*sdsample + ndp3[3]*sdsample^2 + ndp3[4]*sdsample^3 + ndp3[5]*sdsample^4 + "
     "ndp3[6]*sdsample^5 + ndp3[7]*sdsample^6 + ndp3[8]*sdsample^7"},
}};

// Reals of the fixed fields, as R reads them.
std::string e20(double x) { return exported_number(x, 20, 10); }
std::string e15(double x) { return exported_number(x, 15, 4); }

// The text goes in as an item under a plain (A) format, so the parentheses, quotes and commas of
// the R code are not read as edit descriptors.
void line(std::ostream& r, const std::string& text) { write_formatted(r, "(A)", {text}); }

// "name <- c(" the values in E20.10, separated by commas, ")".
std::string r_vector(const std::string& name, const Vector& store, int from, int count) {
  std::string text = name + " <- c(";
  for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + e20(store(from + i));
  return text + ")";
}

// The -1 fill lies outside the range of a p value, so an entry that no later statement assigns can
// be told from a result.
void write_declarations(std::ostream& r, int ISAMPLE, int rows) {
  write_free(r, {std::string("pvalue <- rep(-1,"), rows * ISAMPLE, std::string(")")});
  write_free(r, {std::string("Pvalue <- array(pvalue,dim=c("), rows, std::string(","), ISAMPLE, std::string("))")});
  write_free(r, {std::string("NSIC <- rep(-1,"), ISAMPLE, std::string(")")});
  write_free(r, {std::string("PSIC <- rep(-1,"), ISAMPLE, std::string(")")});
}

// The share of the bootstrap values strictly above the sample value.
double empirical_p_value(const Vector& values, double sample) {
  // A tie with the sample value does not count: bootstrap values 1, 2, 2, 3 with a sample value of
  // 2 give 1/4.
  const auto above = std::count_if(values.begin(), values.end(), [sample](double x) { return x > sample; });
  return static_cast<double>(above) / static_cast<double>(values.size());
}

// An R function returns the value of its last expression, so the final assignment to the
// function's own name is its result and changes only a local variable. computeden multiplies the
// target density at T by T' and divides by b, the change of variable back to the raw scale.
// computep returns the upper tail.
void write_density_functions(std::ostream& r, const SmoothingControl& c) {
  line(r, "computeden <- function (b,tsdx,polyden) {");
  if (c.Ntarget == kNormalTarget) line(r, "targetden <- dnorm(tsdx,mean=0,sd=1)");
  if (c.Ntarget == kGammaTarget) write_free(r, {std::string("targetden <- dgamma(tsdx, "), c.VALPAR3, std::string(")")});
  if (c.Ntarget == kBetaTarget)
    write_free(r, {std::string("targetden <- dbeta(tsdx, "), c.VALPAR3, std::string(","), c.VALPAR4, std::string(")")});
  line(r, "computeden <- targetden * polyden / b}");
  line(r, "computep <- function (x) {");
  if (c.Ntarget == kNormalTarget) line(r, "cdf <- pnorm(x,mean=0,sd=1)");
  if (c.Ntarget == kGammaTarget) write_free(r, {std::string("cdf <- pgamma(x, "), c.VALPAR3, std::string(")")});
  if (c.Ntarget == kBetaTarget)
    write_free(r, {std::string("cdf <- pbeta(x, "), c.VALPAR3, std::string(","), c.VALPAR4, std::string(")")});
  line(r, "computep <- (1-cdf)}");
}

// Location a and scale b of the standardisation; for the beta target the
// scale is the width of its interval.
void write_location_and_scale(std::ostream& r, const SmoothingControl& c) {
  const double a = c.VALPAR1;
  // This must agree with standardize_sample, since the coefficients belong to the standardised
  // scale. For a beta target with VALPAR1 = 2 and VALPAR2 = 5, b is 3.
  const double b = c.Ntarget == kBetaTarget ? c.VALPAR2 - c.VALPAR1 : c.VALPAR2;
  line(r, "a = " + e20(a));
  line(r, " b= " + e20(b));
  line(r, "");
}

void write_data(std::ostream& r, const Vector& x) {
  const int n = x.size();
  line(r, "x <- c(");
  std::string text;
  // The last value is left for the closing line, because R rejects an empty argument after a
  // trailing comma. With n = 12 the first line holds ten values, the second holds the eleventh
  // alone, and the twelfth closes the call.
  for (int b = 1; b < n; ++b) {
    text += e15(x(b)) + ",";
    if (b % kValuesPerLine == 0 || b == n - 1) {
      line(r, text);
      text.clear();
    }
  }
  if (n == 1) line(r, "");
  line(r, e15(x(n)) + ")");
}

void write_grid(std::ostream& r, int n, double sample) {
  // Sorting has to precede the distribution plots, which pair the i-th x with the i-th height of
  // hx to draw the empirical distribution as steps.
  write_free(r, {std::string("x <- sort(x)")});
  write_free(r, {std::string("hx <- seq(0.001,1,length="), n, std::string(")")});
  // Six panels make a page, and an order block draws two, so a fourth block starts a new page.
  write_free(r, {std::string("par(mfrow=c(3,2),oma=c(2,0,3,0),mar=c(4, 2, 2, 1))")});
  write_free(r, {std::string("rx <- seq(min(x)-(1.0E-8),max(x)+(1.0E-8),length="), n, std::string(")")});
  // Uses the a and b that write_location_and_scale wrote, so that call has to come before this
  // one.
  write_free(r, {std::string("sdx <- (rx-a)/b")});
  write_free(r, {std::string("sdsample <- ("), sample, std::string("-a)/b")});
  const std::string caption = trim_trailing_blanks("The sample sum of squared residuals is " + fitted_F(sample, 10, 2));
  write_free(r, {"Chdiscrepancy='" + caption + "'"});
}

// Order block j, from the results of stage j + 1.
void write_order_block(std::ostream& r, int k, int j, int n, const SmoothingResults& s) {
  const OrderBlock& block = kOrderBlocks[static_cast<std::size_t>(j)];
  const int stage = j + 1;
  // The stages lie end to end in the coefficient stores, stage s taking 2s places. Stage 1 starts
  // at 1, stage 2 at 3, stage 3 at 7 and stage 4 at 13.
  const int first = stage * (stage - 1) + 1;
  const std::string digit = std::to_string(j);
  const std::string row = std::to_string(j + 2);
  // The leading ### makes this line a comment in R, so the criteria inform a reader and are not
  // executed.
  write_formatted(r, "(A,I4,4X,A,A,4X,A,A,4X,A,I4,4X,A,I4)",
                  {std::string("###"), j, std::string("AIC="), e20(s.deg_global_AIC(stage)), std::string("BIC="),
                   e20(s.deg_global_SIC(stage)), std::string("AIC chooses "), s.aic_choice,
                   std::string("BIC chooses"), s.bic_choice});
  line(r, "fmin" + digit + " <- c (" + e20(s.funcval_global_store(stage)) + ")");
  line(r, r_vector("ndp" + digit, s.ndpcoef_global_store, first, 2 * stage));
  line(r, block.transformation);
  // The derivative has one coefficient fewer than T but starts at the same offset; for stage 2
  // these are places 3 to 5.
  line(r, r_vector("pp" + digit, s.ppcoef_global_store, first, 2 * stage - 1));
  if (block.derivative == nullptr) write_free(r, {std::string("polyden <- pp0[1] * rep(1,"), n, std::string(")")});
  else line(r, block.derivative);
  line(r, "trueden <- computeden(b,tsdx,polyden)");
  // computep gives an upper tail, so it is subtracted from 1 to get the distribution curve that is
  // later drawn over the empirical steps.
  line(r, "cdf" + digit + " <- 1-computep(tsdx)");
  line(r, std::string("plot (rx,trueden,type='l',main='") + block.density_title + "',xlab='',ylab='')");
  line(r, "hist (x,freq=F,add=T,breaks=20)");
  line(r, block.at_sample);
  write_free(r, {"Pvalue[" + row + ",", k, std::string("]=computep(tsdsample)")});
  line(r, std::string("plot(x,hx,type='s',xlab='',ylab='',main='") + block.title + "')");
  line(r, "lines(rx,cdf" + digit + ",lty=2)");
  // PSIC copies the entry that the previous lines assign to Pvalue, so it is written after them
  // and in the chosen block only.
  if (s.bic_choice == j) write_free(r, {std::string("PSIC["), k, "]=Pvalue[" + row + ",", k, std::string("]")});
}

// The p values of statistic k with the choices marked, in a matrix of as
// many rows as Pvalue.
void write_summary(std::ostream& r, int k, int rows, const SmoothingResults& s) {
  const std::string n = std::to_string(rows);
  write_free(r, {"Xtemp <- array(rep(0," + std::to_string(3 * rows) + "),dim=c(" + n + ",3))"});
  write_free(r, {"Xtemp[1:" + n + ",1]=Pvalue[1:" + n + ",", k, std::string("]")});
  // Row 1 is the empirical value, so block j sits in row j + 2: a choice of 0 marks the Linear
  // row, 2.
  write_free(r, {std::string("Xtemp["), s.aic_choice + 2, std::string(",2]=1")});
  write_free(r, {std::string("Xtemp["), s.bic_choice + 2, std::string(",3]=1")});
  std::string names = "rownames(Xtemp) <- c(\"Empirical\"";
  // rows - 1 titles plus "Empirical" name every row. The caller writes a summary only from three
  // blocks on, where rows is the block count plus 1.
  for (int j = 0; j < rows - 1; ++j) names += std::string(",\"") + kOrderBlocks[static_cast<std::size_t>(j)].title + "\"";
  write_free(r, {names + ") "});
  write_free(r, {std::string("colnames(Xtemp) <- c(\"pvalue\",\" AIC\",\" BIC\")")});
  write_free(r, {std::string("Xtemp")});
  write_free(r, {std::string("Chdiscrepancy")});
}

}  // namespace

int order_block_count(int max_degree) {
  assert(max_degree >= 1);
  // Integer division maps degrees 1, 3, 5 and 7 to 1, 2, 3 and 4 blocks. Degree 9 also gives 4,
  // which keeps the index inside kOrderBlocks.
  return std::min((max_degree - 1) / 2, kLastOrderBlock) + 1;
}

int pvalue_rows(int max_degree) { return order_block_count(max_degree) - 1 == kLastOrderBlock ? 5 : 4; }

void write_r_script(RunState& run, int k, ScriptSection section) {
  std::ostream& r = text_unit(run, kRScriptUnit);
  const SmoothingControl& c = run.smoothing;
  const SmoothingResults& s = run.smoothing_results;
  const int rows = pvalue_rows(c.max_degree);
  // Comes before the early returns, so the arrays exist even when the first statistic is
  // undefined. Repeating it for a later k would wipe the values already stored.
  if (k == 1) write_declarations(r, c.statistic_count, rows);
  empty_lines(r, 3);
  if (section == ScriptSection::undefined) {
    write_free(r, {std::string("# Statistic"), k, std::string("is undefined (a zero denominator): no p values")});
    return;
  }
  if (section == ScriptSection::equal_statistics) {
    write_free(r, {std::string("# Statistic"), k,
                   std::string("is undefined (its sample and bootstrap values are equal within rounding): no p "
                               "values")});
    return;
  }
  const double sample = s.TotalSampleFun(k);
  write_free(r, {std::string("Pvalue[1,"), k, std::string("]="), empirical_p_value(s.RawData, sample)});
  if (section == ScriptSection::empirical_only) {
    write_free(r, {std::string("# Statistic"), k, std::string("has no smoothed reference distribution")});
    return;
  }
  write_free(r, {std::string("NSIC["), k, std::string("]="), s.bic_choice});
  write_density_functions(r, c);
  write_location_and_scale(r, c);
  write_data(r, s.RawData);
  const int n = s.RawData.size();
  write_grid(r, n, sample);
  // The summary follows the last block, so that it has a row for every
  // order written.
  const int blocks = order_block_count(c.max_degree);
  for (int j = 0; j < blocks; ++j) {
    if (j < s.fitted_stages) {
      write_order_block(r, k, j, n, s);
    } else {
      // A failed stage has no values to write; its Pvalue row stays -1.
      write_free(r, {std::string("# Statistic"), k, std::string(": the"),
                     std::string(kOrderBlocks[static_cast<std::size_t>(j)].title),
                     std::string("order has no p value: its smoothing stage failed")});
    }
  }
  if (blocks >= 3) write_summary(r, k, rows, s);
}

}  // namespace bootstrap
