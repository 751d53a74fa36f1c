#pragma once
// The pieces of the data phase of an analysis: the lag options of the call,
// reading and scaling lagged correlation matrices, the weighting of
// polychoric lags, the printout of one individual's matrices with the check
// of their block-Toeplitz matrix, and the pooling of the individuals.
// Lagged arrays hold lags 0..K of mv x mv with the lag index first.
#include <iosfwd>
#include <string>
#include <vector>

#include "run/model_specification.h"
#include "util/matrix.h"
#include "util/name_list.h"

// The entry adjustments, in this order: with apply_pfactor every lag weight
// becomes 0 and that of lag 0 becomes 1; NLAG below NAR + NMA is raised to
// it (with a note); NLCF 0 becomes NLAG, an NLCF below NLAG is reported and
// becomes NLAG; LagWeight is extended to every lag up to NLCF. Returns
// L = NLAG and leaves NLAG = NLCF for the reading of the data.
int adjust_lag_options(ModelSpecification& spec, bool apply_pfactor, std::ostream& report);

// NDECIMAL outside 1..3 is reported and becomes 3.
void settle_decimals(ModelSpecification& spec, std::ostream& report);

// Reads one individual's lagged correlation (or covariance) matrices in free
// format into Sigma (its extents give K and mv): for each lag, for each row,
// the mv values of the row, spread over lines in any way that keeps the
// layout rules of data_layout.h (one row per line when the first line holds
// mv values). Too few values, a value that is not a number or a broken
// layout writes a message naming where (e.g. "data set 1, individual 2")
// and the line to the report and the console and stops the run.
void read_lagged_correlation_block(std::istream& in, LaggedArray& Sigma, const std::string& where,
                                   std::ostream& report, std::ostream& console);

// Once the last observed data set is read: reads the specification file to
// its end and, when values are left there, writes one "Note:" line with
// their count and the line of the first to the output file and the console.
// Values that no data set takes mean NT, NSUB or ISAMPLE smaller than the
// data: the analysis goes on with what it has read.
void note_unread_data(std::istream& in, std::ostream& output, std::ostream& console);

// The lag-0 matrix of Sigma row after row, six values to a line in F8.3.
void write_lag0_dump(std::ostream& report, const LaggedArray& Sigma);

// sd_sigma(i) := sqrt(Sigma(0, i, i)); then every row i and every column j
// of every lag is multiplied by 1 / sd_sigma (rows first), so covariances
// become correlations. A lag-0 variance that is not positive writes a
// message naming where and the variable (by its number when it has no name)
// to the report and the console and stops the run, Sigma unchanged.
void scale_to_correlations(LaggedArray& Sigma, Vector& sd_sigma, const NameList& names, const std::string& where,
                           std::ostream& report, std::ostream& console);

// Stops the run at the first variable whose standard deviation (row 2 of
// MeanSD, a column per variable) is 0 while SmallSD (0 = scale, else keep
// its scale) has it scaled: its series has no variance, and dividing by its
// SD would turn its lagged matrices into NaN. The message names where and
// the variable (its name, or its number when it has none) and goes to the
// report and the console.
void require_series_variances(const Matrix& MeanSD, const IntVector& SmallSD, const NameList& names,
                              const std::string& where, std::ostream& report, std::ostream& console);

// Stops the run for the variables in kept (numbers, ascending; nothing when
// it is empty): variables whose standard deviation (row 2 of MeanSD) is below
// CSD and that the analysis does not delete as it should. One line per
// variable names it (its name and number, or its number), where, its
// standard deviation and CSD; the line why follows (it begins with a blank
// and says which analysis deletes such a variable and what to do). All go
// to the report and the console.
void refuse_small_sds_kept(const Matrix& MeanSD, const std::vector<int>& kept, double CSD, const NameList& names,
                           const std::string& where, const std::string& why, std::ostream& report,
                           std::ostream& console);

// Stops the run when an element of Sigma is not finite (data whose values
// overflow their sums of products or their scaling): a message naming where
// (e.g. "data set 1, individual 2"), the lag and the cell's variables goes to
// the report and the console; a lag-0 variance is named before any other
// cell. A variable without a name is given by its number. Every later step
// would otherwise turn the whole fit into NaN.
void require_finite_lagged_matrices(const LaggedArray& Sigma, const NameList& names, const std::string& where,
                                    std::ostream& report, std::ostream& console);

// Lags k = 1..K of Sigma multiplied by (1/NT)(NT - k); lag 0 unchanged.
void weight_polychoric_lags(LaggedArray& Sigma, int NT);

// The raw-data summary: the boxed means and standard deviations (rows
// "Mean" and "SD", columns mnames) after a dash line, then the smallest SD.
void print_means_and_sds(std::ostream& report, const Matrix& MeanSD, const NameList& mnames, int NDECIMAL);

// Individual s's matrices of lags 0..Sigma.max_lag() under the heading of
// the data kind, each lag with its "lag" line and three empty lines after.
void print_lagged_matrices(std::ostream& report, const LaggedArray& Sigma, const NameList& mnames, int NDECIMAL,
                           bool polychoric, int s);

// The smallest eigenvalue of the symmetric block-Toeplitz matrix of Sigma
// (block (r, c) = Sigma(c - r) for c >= r, its transpose below) and the
// number of its negative eigenvalues, then three empty lines.
void report_block_toeplitz(std::ostream& report, const LaggedArray& Sigma);

// Lags 0..L of a lagged array with at least L + 1 lags.
LaggedArray leading_lags(const LaggedArray& a, int L);

// The sum of squares of lags 1..L of every individual.
double lagged_sum_of_squares_of(const std::vector<LaggedArray>& Tsigma, int L);

// The mean of the individuals' lags 0..L: summed in individual order, then
// multiplied by 1/NSUB.
LaggedArray pool_individuals(const std::vector<LaggedArray>& Tsigma, int L);
