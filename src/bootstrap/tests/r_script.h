#pragma once
// The R code of the bootstrap tests, one section per test statistic, that
// the user runs to get each statistic's p values. A section holds the
// statistic's bootstrap values, the target's parameters and every smoothing
// stage's coefficients as literals; run in R it computes the empirical p
// value and one smoothed p value per order of the transformation (Linear,
// Cubic, Fifth, Seventh: stages 1 to 4), draws a density plot and a
// distribution plot per order, and notes the p value of the order that the
// BIC chose. The objects the script leaves:
//   Pvalue (rows, ISAMPLE): column k row 1 the empirical p value, row j + 2
//           the smoothed p value of order block j; -1 where nothing was
//           stored. rows is 5 when a Seventh block is written, else 4.
//   NSIC, PSIC (ISAMPLE): the BIC's stage (from 0) and its p value.
//   Xtemp (rows, 3): the current statistic's p values with a 1 in the rows
//           of the AIC's and the BIC's choice; written when the Fifth block
//           is, after the last block.
// Reals are written as R reads them back: a 3-digit exponent keeps its E,
// non-finite values read as NaN, Inf or -Inf.
struct RunState;

namespace bootstrap {

enum class ScriptSection {
  smoothed,          // the smoothing job ran: the empirical p value and every order block
  empirical_only,    // the job was skipped (no spread, or no positive target shape): the empirical p value
  undefined,         // no defined sample statistic or bootstrap value: a comment line only
  equal_statistics,  // the sample and every bootstrap value are equal within rounding: a comment line only
};

// Appends statistic k's section (k = 1..statistic_count, in increasing k) to
// the r file (113). The bootstrap values are the job's sample RawData (the
// defined values of row k of TotalRawData), the sample value
// TotalSampleFun(k); a smoothed section reads VALPAR1-VALPAR4, Ntarget,
// max_degree and the stage results of the job just run, and writes a comment
// in place of the block of each stage beyond fitted_stages (a failed stage:
// its Pvalue row stays -1). With k = 1 the section begins with the
// declarations of Pvalue, NSIC and PSIC.
void write_r_script(RunState& run, int k, ScriptSection section);

// The number of order blocks a job of the largest degree writes: stage s
// (degree 2s - 1) has block s - 1, and stages beyond the fourth none.
int order_block_count(int max_degree);

// Rows of Pvalue and Xtemp: the empirical value and the Linear, Cubic and
// Fifth orders, and the Seventh when its block is written.
int pvalue_rows(int max_degree);

}  // namespace bootstrap
