// The whole bootstrap of the standard problem: 6 variables, 2 factors with
// simple-structure loadings, VAR(1) factors, NLAG 2, NT 200, parametric
// samples. BM_BootstrapRun is the program's run as a user makes it (the
// observed-data fit, the generation of BNUMBER samples, their refits, the
// reports, KILLFILE = 1); its counters give the time per replicate (against
// a run with BNUMBER 5) and the peak resident memory of the process after
// the run, so that runs of growing BNUMBER show whether memory stays flat.
// BM_Generation is the sample generator alone on the fitted model of that
// run, so that the refits are the rest.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bootstrap/samples/bootstrap_sample_generator.h"
#include "run/main_program.h"
#include "program_services.h"
#include "run/side_files.h"
#include "support/scratch_directory.h"

namespace {

constexpr int kOccasions = 200;

// Loadings 0.8, 0.7, 0.6 on each factor; A = [0.5 0.2; 0 0.4]; unit factor
// variances with lag-0 factor correlation 0.3; unique variances 1 - l².
std::string standard_problem(int BNUMBER) {
  std::ostringstream text;
  text << "TITLE = bootstrap benchmark;\nOPTIONS = DATA=RAW, TYPE=2, MV=6, NF=2, NAR=1, NLAG=2, NT=" << kOccasions
       << ", NSUB=1, BNUMBER=" << BNUMBER << ", RSEED=7, KILLFILE=1;\n"
       << "LAMBDA =\n? 0\n? 0\n? 0\n0 ?\n0 ?\n0 ?\nAR1 =\n*0.4 *0\n*0 *0.4\nPSI =\n?\n? ?\n***\n";
  const double load[6] = {0.8, 0.7, 0.6, 0.8, 0.7, 0.6};
  const double a11 = 0.5, a12 = 0.2, a22 = 0.4;
  // Psi = Phi0 - A Phi0 A' for Phi0 = [1 .3; .3 1], and its Cholesky root.
  const double p11 = 1.0 - (a11 * a11 + 2 * a11 * a12 * 0.3 + a12 * a12);
  const double p21 = 0.3 - (a11 * 0.3 * a22 + a12 * a22);
  const double p22 = 1.0 - a22 * a22;
  const double r11 = std::sqrt(p11), r21 = p21 / r11, r22 = std::sqrt(p22 - r21 * r21);
  std::mt19937_64 engine(20261226);
  std::normal_distribution<double> normal(0.0, 1.0);
  double f1 = 0.0, f2 = 0.0;
  for (int t = -300; t < kOccasions; ++t) {
    const double e1 = normal(engine), e2 = normal(engine);
    const double g1 = a11 * f1 + a12 * f2 + r11 * e1;
    const double g2 = a22 * f2 + r21 * e1 + r22 * e2;
    f1 = g1;
    f2 = g2;
    if (t < 0) continue;
    for (int i = 0; i < 6; ++i)
      text << " " << load[i] * (i < 3 ? f1 : f2) + std::sqrt(1.0 - load[i] * load[i]) * normal(engine);
    text << "\n";
  }
  return text.str();
}

// One directory for the whole benchmark run, removed at its end.
std::filesystem::path scratch() {
  static const ScratchDirectory dir;
  return dir.dir();
}

double run_seconds(int BNUMBER, int killfile = 1) {
  const std::filesystem::path dir = scratch();
  std::string text = standard_problem(BNUMBER);
  if (killfile != 1) text.replace(text.find("KILLFILE=1"), 10, "KILLFILE=" + std::to_string(killfile));
  std::ofstream((dir / "std.inp").string()) << text;
  std::istringstream answers((dir / "std.inp").string() + "\n" + (dir / "std.out").string() + "\n");
  std::ostringstream console;
  RunState run;
  run.console_in = &answers;
  run.console_out = &console;
  ProgramServices services;
  const auto start = std::chrono::steady_clock::now();
  if (run_program(run, services) != 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_resident_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BootstrapRun(benchmark::State& bench) {
  const int BNUMBER = static_cast<int>(bench.range(0));
  const double fixed = run_seconds(5);
  double total = 0.0;
  for (auto _ : bench) total = run_seconds(BNUMBER);
  bench.counters["ms_per_replicate"] = 1000.0 * (total - fixed) / (BNUMBER - 5);
  bench.counters["peak_rss_MB"] = peak_resident_megabytes();
}

// The generator on the fitted model of a run with BNUMBER 5, writing
// BNUMBER samples.
void BM_Generation(benchmark::State& bench) {
  const int BNUMBER = static_cast<int>(bench.range(0));
  run_seconds(5, 0);  // keeps std.sps
  const std::filesystem::path dir = scratch();
  for (auto _ : bench) {
    bench.PauseTiming();
    RunState run;
    std::ostringstream console, report;
    run.console_out = &console;
    run.report = &report;
    run.files.side = side_file_names((dir / "std.").string());
    run.model1.mv = 6;
    run.model1.nf = 2;
    run.model1.nar = 1;
    run.model1.nlag = 2;
    run.model1.NLCF = 2;
    run.model1.nt = kOccasions;
    run.model1.nsubject = 1;
    run.boot.BOOTTYPE = 2;
    run.boot.GENMAN = 2;
    run.boot.BNUMBER = BNUMBER;
    run.random = RandomGeneratorState{{22343, 8274, 4095}};
    run.units.fitted_models.open_existing_for_reading((dir / "std.sps").string());
    run.units.bootstrap_samples.open_create_for_writing((dir / "gen.blc").string());
    BootstrapSampleGenerator generator;
    bench.ResumeTiming();
    generator.generate_bootstrap_samples(run, {});
  }
  bench.SetItemsProcessed(bench.iterations() * BNUMBER);
}

BENCHMARK(BM_BootstrapRun)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generation)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
