#pragma once
// The parametric sample of one individual: T occasions of the fitted
// dynamic factor model (an ARMA process of the factors started from a
// random initial state, loadings times factors plus unique noise, with
// SPEAR = YES specific AR(1) parts, or with PFACTOR = YES independent draws
// from the implied lag-0 correlations), optionally cut into categories by
// population thresholds, reduced to lagged matrices of lags 0..K.
//
// Every draw is one normal_random, in this order per individual: r m for the
// initial state, T m shocks (occasion by occasion), T p unique noises
// (occasion by occasion); with SPEAR = YES p start values and T p
// innovations; with PFACTOR = YES T p more. Categories and polychoric
// correlations draw nothing.
#include <iosfwd>
#include <vector>

#include "bootstrap/samples/parametric_model.h"
#include "data/polychoric_pair.h"
#include "run/run_options.h"
#include "util/matrix.h"
#include "util/name_list.h"
#include "util/random.h"


struct ParametricSampleOptions {
  int GENMAN = kContinuousSamples;
  bool spear = false;    // SPEAR = YES: add the specific AR(1) parts
  bool pfactor = false;  // PFACTOR = YES: independent draws from Sigma0
  int nt = 0;            // T, occasions per individual
  int K = 0;             // the largest lag of the matrices formed
};

// A factor series over the occasions t = -r..T is held as an m x (r + 1 + T)
// matrix, occasion t in this column; occasions -k hold block k of the
// initial state, occasion 0 is never read.
inline int occasion_column(int t, int r) { return t + r + 1; }

// f(t) := z(t) + g(t) into occasion t (1..T) of fake_f, with g(t) summed in
// this order: the AR terms A(i) f(t-i), i = 1..nar, then the MA terms
// B(j) z(t-j), j = 1..nma, each only while t - i >= 1 (t - j >= 1) when
// t <= r, and for t <= r then block t of the initial state (occasion -t of
// fake_f), which stands for the unobserved pre-sample factors and shocks.
// fake_shock holds z(t) at occasions 1..T. Called for t = 1, 2, ..., T.
void advance_factor_process(int t, const Matrix3& A, const Matrix3& B, int r, const Matrix& fake_shock,
                            Matrix& fake_f);

// The thresholds of variable i: slots 1..10 of ThresholdPop (p x 11,
// column k + 1 holding slot k) up to the first slot equal to 1e10 (within
// 1e-10); a slot that is not a number counts as a threshold.
int threshold_count(const Matrix& ThresholdPop, int i);

// The category of each value: the number of the variable's thresholds that
// lie strictly below it, 0 up to 10.
void categorise(const Matrix& bootraw, const Matrix& ThresholdPop, IntMatrix& IBootRaw);

// Draws the samples of one data set from one fitted model; the work arrays
// are sized once and reused for every individual and replication.
class ParametricSampler {
 public:
  // ThresholdPop (p x 11) is read when GENMAN >= 3, mnames (p) when
  // GENMAN = 4. The polychoric progress lines go to console; the note on an
  // indefinite lag-0 matrix of P-technique samples goes to report, once.
  ParametricSampler(const ParametricModel& model, const ParametricSampleOptions& options, const Matrix& ThresholdPop,
                    const NameList& mnames, std::ostream& console, std::ostream& report);

  // One individual's sample: sigma (resized to lags 0..K, p x p) holds its
  // lagged cross-product sums of the centred series (GENMAN 2, 3) or its
  // polychoric lagged correlations (GENMAN 4). A variable whose sample
  // values are all equal has no variance: it is returned (ascending) and
  // gets zero entries and a unit lag-0 diagonal in sigma. Advances random
  // by the draws listed above.
  std::vector<int> simulate_parametric_sample(RandomGeneratorState& random, LaggedArray& sigma);

  // The series of the last sample, p x T (after categories, before centring).
  const Matrix& simulated_series() const { return bootraw; }

 private:
  void draw_initial_state(RandomGeneratorState& random);
  void draw_shocks(RandomGeneratorState& random);
  void add_measurement(RandomGeneratorState& random);
  void add_specific_parts(RandomGeneratorState& random);
  std::vector<int> form_cross_products(LaggedArray& sigma);
  std::vector<int> form_polychoric_correlations(LaggedArray& sigma);

  const ParametricModel model;
  const ParametricSampleOptions options;
  const Matrix ThresholdPop;
  const NameList mnames;
  std::ostream& console;
  std::ostream& report;
  bool indefinite_noted = false;

  int p, m, r, T;
  Vector e;               // the draws of one vector
  Matrix fake_f;          // (m, -r..T): initial state blocks, then factors
  Matrix fake_shock;      // (m, -r..T): shocks at 1..T, zero before
  Matrix bootraw;         // (p, T): the manifest series
  Matrix SP_Val;          // (p, 0..T): specific AR(1) parts
  IntMatrix IBootRaw;     // (p, T): categories
  IntMatrix ITBootRaw;    // (T, p): categories, occasions as cases
  Matrix series;          // (T, p): the centred series, occasions as rows
  LaggedArray Fake_sigma; // (K, p, p): polychoric correlations
};
