// The program's services hand the summary phase to the bootstrap summaries:
// the numbering, one summary per data set, the release.
#include <gtest/gtest.h>

#include "program_services.h"
#include "support/summaries_run.h"
#include "support/text_lines.h"

namespace {

TEST(ProgramServicesSummaries, NumberSummariseAndRelease) {
  const ModelSpecification model = summary_model(kExploratory, 3, 1, 1, 0, 1);
  SummariesRun r(model, 5, 2);
  for (int d = 1; d <= 2; ++d) write_data_set(r, synthetic_estimates(model, 5, static_cast<unsigned>(d)));
  r.rewind();
  ProgramServices services;
  services.number_model_parameters(r.run);
  for (int d = 1; d <= 2; ++d) services.summarize_dataset(r.run);
  services.free_summary_arrays(r.run);
  EXPECT_EQ(lines_of(r.tou()).size(), 2u * 10u);
  EXPECT_EQ(lines_of(r.spk()).size(), 2u * 3u);  // flags and 12 values per block
  EXPECT_NE(r.output.str().find("* Point Estimates *"), std::string::npos);
}

}  // namespace
