#pragma once
// The option records that exist once per run, filled from the first
// specification's OPTIONS lines. Each field is 0 at program start; the
// comment gives the default applied at the first OPTIONS line.
#include <array>

// Codes of the options BOOTTYPE, CITYPE and BOOTTEST.
inline constexpr int kMovingBlockBootstrap = 1;      // BOOTTYPE = MBB
inline constexpr int kParametricBootstrap = 2;       // BOOTTYPE = PB
inline constexpr int kNormalTheoryIntervals = 1;     // CITYPE = NORMAL
inline constexpr int kPercentileIntervals = 2;       // CITYPE = PERCENT
inline constexpr int kBiasCorrectedIntervals = 3;    // CITYPE = BIASCOR
inline constexpr int kDensityIntervals = 4;          // CITYPE = DENSITY
inline constexpr int kNoBootstrapTest = 0;
inline constexpr int kFitTest = 1;
inline constexpr int kNestedModelsTest = 2;
inline constexpr int kIndividualDifferencesTest = 3;

// Codes of GENMAN, the kind of simulated manifest data of the parametric
// bootstrap.
inline constexpr int kContinuousSamples = 2;   // cross-products of the series
inline constexpr int kCategoryScores = 3;      // category numbers as scores
inline constexpr int kPolychoricSamples = 4;   // polychoric correlations of the categories

// Codes of MBBOPT, the variant of the moving-block bootstrap.
inline constexpr int kConcatenatedBlocks = 1;   // the blocks joined into a new series
inline constexpr int kBlockLaggedProducts = 2;  // each block's lagged products in place

// Codes of CITARGET and FTARGET (a smoothing job's Ntarget).
inline constexpr int kNormalTarget = 1;
inline constexpr int kGammaTarget = 2;
inline constexpr int kBetaTarget = 3;

// BOOTTEST 1..3 asks for a test; any other value for none.
constexpr bool bootstrap_test_requested(int BOOTTEST) {
  return BOOTTEST >= kFitTest && BOOTTEST <= kIndividualDifferencesTest;
}

struct IterationControl {
  int ma_start_status = 0;  // -100 when the start MA fit missed its test
  int ISTEPGS = 0;          // default 10
  int ISTEPGN = 0;          // default 10
  int NSTOPGS = 0;          // default 100
  int NSTOPGN = 0;          // default 100
  double RMINGS = 0.0;      // default 1e-4
  double RMINGN = 0.0;      // default 1e-4; accepted, not used
  double RTOL = 0.0;        // default 1e-4
};

struct BootstrapOptions {
  int GENMAN = 0;     // default 2
  int BOOTTYPE = 0;   // 2 parametric (PB), 1 moving block (MBB); default 2
  int BLOCKLEN = 0;   // default -10: completed by the reader
  bool blocklen_is_default = false;  // true once the reader completed BLOCKLEN
  int BNUMBER = 0;    // default 1000
  int MBBOPT = 0;     // default 1
  int KILLFILE = 0;   // default 1
  int RSEED = 0;      // default -100: from the clock
  int ISAMPLE = 0;    // default 1
  int BOUTPUT = 0;    // default 1; accepted, not used
  int CILEVEL = 0;    // default 90
  int CITYPE = 0;     // 1 normal, 2 percentile, 3 bias-corrected, 4 density; default 3
  int BOOTTEST = 0;   // 0 none, 1 fit, 2 nested models, 3 individual differences; default 0
  int isample_copy = 0;
  int bnumber_copy = 0;
};

struct SmoothingControl {
  int sample_size = 0;       // per job
  int statistic_count = 0;   // per job
  int Ntarget = 0;           // per job: 1 normal, 2 gamma, 3 beta
  int max_degree = 0;        // per job
  int print_level = 0;       // per job
  int start_mode = 0;        // default -10: zeros
  std::array<int, 4> valpar_given{};  // 1 when VALPARk was given
  int SIMPLEX = 0;           // default 1
  int CITARGET = 0;          // default 1
  int CIORDER = 0;           // default 5
  int FTARGET = 0;           // default 1
  int FORDER = 0;            // default 5
  double VALPAR1 = 0.0, VALPAR2 = 0.0, VALPAR3 = 0.0, VALPAR4 = 0.0;
  int objective_kind = 0;          // per job: 4, the one kind of objective
  double newton_tolerance = 0.0;   // per job: 1e-5, the stage iteration's criterion
  int newton_iteration_limit = 0;  // per job: 400
};
