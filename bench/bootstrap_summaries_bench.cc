// The summary of one reported quantity (order of the replicates by straight
// insertion, percentile and bias-corrected limits, the standard error, the
// transformed normal limits) over BNUMBER, and the summaries of one data set
// of a two-factor ARMA(1, 1) model: every quantity of every data set goes
// through them once.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "bootstrap/summaries/parameter_summary.h"
#include "support/summaries_run.h"

namespace {

void BM_BootstrapParameterSummary(benchmark::State& bench) {
  const int N = static_cast<int>(bench.range(0));
  RunState run;
  run.boot.BNUMBER = N;
  run.boot.CITYPE = 3;
  std::mt19937 generator(1);
  std::vector<double> x(static_cast<std::size_t>(N));
  for (double& v : x) v = 0.3 + static_cast<double>(generator()) / 4294967296.0 * 0.2;
  Vector result;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(bootstrap_parameter_summary(run, 0.4, x.data(), result, kFisherZScale));
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_BootstrapParameterSummary)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000);

void BM_SummarizeDataset(benchmark::State& bench) {
  const int B = static_cast<int>(bench.range(0));
  const ModelSpecification model = summary_model(kExploratory, 6, 2, 1, 1, 3);
  SummariesRun r(model, B);
  const DataSetEstimates e = synthetic_estimates(model, B, 1u);
  for (auto _ : bench) {
    bench.PauseTiming();
    r.run.units.sample_results.close();
    r.run.units.bootstrap_results.close();
    (void)r.run.units.sample_results.open_create_for_read_write(r.path("spb"));
    (void)r.run.units.bootstrap_results.open_create_for_read_write(r.path("bpb"));
    write_data_set(r, e);
    r.rewind();
    r.output.str("");
    BootstrapSummaries summaries(r.run);
    summaries.number_model_parameters();
    bench.ResumeTiming();
    summaries.summarize_dataset();
  }
}
BENCHMARK(BM_SummarizeDataset)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
