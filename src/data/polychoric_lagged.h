#pragma once
// Polychoric lagged correlation matrices of one individual's ordinal series,
// and the category thresholds of its variables.
//
// R(l, a, b), l = 0..L (L = R.max_lag(), the caller sizes R as (L, p, p)),
// is the polychoric correlation of variable a at occasion t with variable b
// at occasion t - l. Lag 0 is symmetric with unit diagonal (the pairs a > b
// are estimated); at every lag l >= 1 all p x p ordered pairs are estimated,
// the diagonal included. A pair whose estimate reaches 0.99 in absolute
// value is refitted once with the stabilising constant; pairs with one
// category (or no count) get 0, perfect product-moment pairs -1 or +1, each
// with a warning line.
//
// Thresholds T (optional): resized to p x 11, column k + 1 holding slot k of
// every variable (the layout of the threshold record, variable index
// fastest). For a variable with K categories: slot 0 = -1e10, slots 1..K-1
// its thresholds in ascending order, slot K = +1e10, the rest 0. They come
// from the variable's own lag-0 margin as the last lag-0 pair involving it
// estimated them (stabilised when that pair was refitted); a pair that
// yields no thresholds (one category, perfect correlation) leaves them
// untouched, and a variable that no pair gave thresholds (a single variable,
// or all its pairs degenerate) gets them from its unstabilised margin.
//
// A progress line per lag goes to the console; warnings and the
// stabilisation note to the warnings stream.
#include <iosfwd>
#include <string>

#include "data/category_data.h"
#include "util/matrix.h"
#include "util/name_list.h"

// Reads one individual's block of nt cases of p codes from the input unit
// (positioned at the block; afterwards positioned after the last case) and
// computes R and T as above, warnings to the report. An unreadable block or
// a variable with more than 10 categories stops the run (see read_raw_data).
void polychoric_from_file(std::istream& input_unit, std::ostream& report_unit, std::ostream& console, int nt,
                          int p, const NameList& names, const CategoryBlockLabel& label, LaggedArray& R,
                          Matrix* T = nullptr);

// The same for codes held in memory (nt x p, case index first), such as one
// individual of a simulated sample; warnings go nowhere. The caller keeps
// every variable to at most 10 categories.
void polychoric_from_sample(std::ostream& console, const IntMatrix& codes, const NameList& names,
                            LaggedArray& R, Matrix* T = nullptr);

// The warning line of one pair: "Warning:", then "Lag " with the lag (I3),
// "  Correlation between ", name a, " and ", name b in a 55-character field
// right-aligned in 60 columns, then the message of the status (-10000,
// -20000 or -30000) in a 70-character field.
void report_pair_warning(std::ostream& out, int lag, const std::string& name_a, const std::string& name_b,
                         int status);
