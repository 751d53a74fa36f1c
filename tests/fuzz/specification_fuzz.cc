// libFuzzer target: the bytes are a specification file. They go, in process,
// through the specification reader of model 1 (and of model 2 when it asks
// for the nested-model test), the details print with its settlement and
// checks, and the data phase of model 1's analysis for every data set: the
// raw, correlation and ordinal readers, the scaling, the deletion of
// variables, the printouts and the block-Toeplitz check.
//
// A finding is a crash, a sanitizer report, a failed assertion or an
// exception other than the run's own stop: every bad input must end in a
// FatalStop with its message, never in any of those.
//
// Built by -DCORVANTIDE_FUZZ=ON with clang (see .ci/run); the seed corpus
// is the specification files of examples/.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "analysis/model_analysis.h"
#include "run/analysis_details.h"
#include "run/run_state.h"
#include "run/specification_reader.h"
#include "util/fatal_stop.h"
#include "util/text_file.h"

namespace {

// A specification may ask for arrays as large as the program can hold; the
// data phase of one that needs more than this many values per individual is
// left out, so that a run stays within the fuzzer's memory limit. Nothing
// smaller is left out.
constexpr long long kMostLaggedValues = 1 << 20;

bool data_phase_fits(const ModelSpecification& spec) {
  const long long lags = std::max({spec.NLCF, spec.nlag, spec.nar + spec.nma}) + 1LL;
  return lags * spec.mv * spec.mv <= kMostLaggedValues &&
         static_cast<long long>(std::max(spec.nt, 1)) * spec.mv <= kMostLaggedValues;
}

void read_and_analyse(RunState& run) {
  read_input_specification(run, 1);
  print_analysis_details(run, 1);
  if (run.boot.BOOTTEST == kNestedModelsTest) {
    read_input_specification(run, 2);
    print_analysis_details(run, 2);
  }
  if (!data_phase_fits(run.model1)) return;
  ModelAnalysis analysis(run, 1);
  for (int d = 1; d <= run.boot.ISAMPLE; ++d) analysis.run_data_phase(true, AnalysisUnits{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::istringstream console_in;
  RunState run;
  run.input = &input;
  run.report = &null_stream();
  run.output = &null_stream();
  run.console_out = &null_stream();
  run.console_in = &console_in;
  // The side files the data phase writes its records to.
  if (!run.units.raw_series.open_create_for_writing("/dev/null") ||
      !run.units.thresholds.open_create_for_writing("/dev/null"))
    return 0;
  try {
    read_and_analyse(run);
  } catch (const FatalStop&) {
    // The run's own stop, with its message written: the sound end of bad input.
  }
  return 0;
}
