// One whole fit of the main analysis on raw series: starting values, the
// constrained Gauss-Newton iteration to convergence, the final estimates and
// the reports. This is the unit cost of every bootstrap replicate. The data
// phase (reading the series, their lagged correlations) is measured on its
// own, so that the fit is the difference of the two benchmarks, and the
// iteration alone, the part of the fit that every bootstrap refit runs
// through the analysis's iteration object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "analysis/model_analysis.h"
#include "run/run_state.h"
#include "run/specification_reader.h"
#include "support/scratch_directory.h"
#include "support/stream_run.h"

namespace {

struct BenchModel {
  int mv, nf, nar, nma, nlag;
};

// Simple structure: variable i loads 0.7 on factor (i - 1) mod nf + 1; every
// factor follows its own ARMA process with AR weights 0.4, 0.2 and MA weight
// 0.3, shocks of unit variance; unique variances 0.51.
std::string bench_input(const BenchModel& m, int nt) {
  std::ostringstream text;
  text << "TITLE = fit benchmark\nOPTIONS = TYPE=2, DATA=RAW, MV=" << m.mv << ", NF=" << m.nf << ", NAR=" << m.nar
       << ", NMA=" << m.nma << ", NLAG=" << m.nlag << ", NT=" << nt << ", NSUB=1;\n";
  text << "LAMBDA =\n";
  for (int i = 1; i <= m.mv; ++i) {
    for (int j = 1; j <= m.nf; ++j) text << ((i - 1) % m.nf + 1 == j ? "? " : "0 ");
    text << "\n";
  }
  for (int l = 1; l <= m.nar; ++l) {
    text << "AR" << l << " =\n";
    for (int i = 1; i <= m.nf; ++i) {
      for (int j = 1; j <= m.nf; ++j) text << (i == j ? "? " : "0 ");
      text << "\n";
    }
  }
  for (int l = 1; l <= m.nma; ++l) {
    text << "MA" << l << " =\n";
    for (int i = 1; i <= m.nf; ++i) {
      for (int j = 1; j <= m.nf; ++j) text << (i == j ? "? " : "0 ");
      text << "\n";
    }
  }
  text << "PSI =\n";
  for (int i = 1; i <= m.nf; ++i) {
    for (int j = 1; j <= i; ++j) text << (i == j ? "? " : "0 ");
    text << "\n";
  }
  text << "***\n";
  std::mt19937_64 engine(20261221);
  std::normal_distribution<double> normal(0.0, 1.0);
  const double ar[2] = {0.4, 0.2};
  const int burn = 200;
  std::vector<std::vector<double>> f(static_cast<std::size_t>(nt + burn), std::vector<double>(m.nf, 0.0));
  std::vector<std::vector<double>> z = f;
  for (int t = 0; t < nt + burn; ++t)
    for (int j = 0; j < m.nf; ++j) {
      z[t][j] = normal(engine);
      double v = z[t][j];
      for (int l = 1; l <= m.nar && t - l >= 0; ++l) v += ar[l - 1] * f[t - l][j];
      if (m.nma > 0 && t >= 1) v += 0.3 * z[t - 1][j];
      f[t][j] = v;
    }
  for (int t = burn; t < nt + burn; ++t) {
    for (int i = 0; i < m.mv; ++i) text << " " << 0.7 * f[t][i % m.nf] + std::sqrt(0.51) * normal(engine);
    text << "\n";
  }
  return text.str();
}

struct BenchRun : StreamRun {
  explicit BenchRun(const std::string& text, const std::filesystem::path& dir) : StreamRun(text) {
    run.units.raw_series.open_create_for_writing((dir / "run.srd").string());
    run.units.sample_results.open_create_for_read_write((dir / "run.spb").string());
    run.units.fitted_models.open_create_for_writing((dir / "run.sps").string());
    read_input_specification(run, 1);
    run.model1.write_fit_record = 1;
  }
};

const BenchModel kModels[] = {{6, 2, 1, 1, 3}, {20, 4, 2, 0, 5}};
constexpr int kOccasions = 1000;

void BM_WholeAnalysis(benchmark::State& bench) {
  const BenchModel& m = kModels[bench.range(0)];
  const std::string text = bench_input(m, kOccasions);
  const ScratchDirectory scratch;
  int iterations = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    BenchRun b(text, scratch.dir());
    ModelAnalysis analysis(b.run, 1);
    bench.ResumeTiming();
    analysis.run_model_analysis(true, AnalysisUnits{});
    iterations = analysis.iterations_run();
  }
  bench.counters["iterations"] = iterations;
}

void BM_DataPhase(benchmark::State& bench) {
  const BenchModel& m = kModels[bench.range(0)];
  const std::string text = bench_input(m, kOccasions);
  const ScratchDirectory scratch;
  for (auto _ : bench) {
    bench.PauseTiming();
    BenchRun b(text, scratch.dir());
    ModelAnalysis analysis(b.run, 1);
    bench.ResumeTiming();
    analysis.run_data_phase(true, AnalysisUnits{});
  }
}

// The preparation of the iteration, its steps and its ending. The data
// phase, the starting values and the first evaluation run untimed, and so
// do the release of the run and the analysis.
void BM_IterationAlone(benchmark::State& bench) {
  const BenchModel& m = kModels[bench.range(0)];
  const std::string text = bench_input(m, kOccasions);
  const ScratchDirectory scratch;
  std::optional<BenchRun> b;
  std::optional<ModelAnalysis> analysis;
  int iterations = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    analysis.reset();
    b.reset();
    b.emplace(text, scratch.dir());
    analysis.emplace(b->run, 1);
    analysis->run_to_iteration(true, AnalysisUnits{});
    bench.ResumeTiming();
    analysis->iterate_gauss_newton();
    iterations = analysis->iterations_run();
  }
  bench.counters["iterations"] = iterations;
}

// Argument: 0 for mv 6, nf 2, ARMA(1,1), nlag 3; 1 for mv 20, nf 4, AR(2), nlag 5.
BENCHMARK(BM_WholeAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataPhase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IterationAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
