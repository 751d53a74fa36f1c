// Every example runs end to end as a user would run it, from a scratch copy
// that keeps its side files; the exploratory example also with the
// orthogonal identifications, with the Yule-Walker method and as a
// P-technique analysis. Each observed-data fit leaves one fit-result record.
// Then every rotation criterion on the exploratory example's data, in
// process, with either RTYPE.
#include <gtest/gtest.h>

#include <string>

#include "explore_test_support.h"
#include "support/program_run.h"
#include "support/record_count.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

// The program on the text with its side files kept, so that the report and
// the fit-result records can be read afterwards.
struct ExampleRun : ProgramRun {
  int sample_records;  // -1 when there is no .spb file
  ExampleRun(const std::string& name, const std::string& text)
      : ProgramRun(name, with_options(text, ", KILLFILE=3")), sample_records(count_records(path("spb"))) {}
};

}  // namespace

TEST(ExamplesEstimation, EveryExampleRunsThroughTheEstimation) {
  struct Case {
    const char* name;
    const char* example;
    std::string options;
    int records;          // fit-result records of the observed data
    const char* section;  // a section the run must report
  };
  const Case cases[] = {
      {"exploratory_oblique", "exploratory_raw", "", 1, "* Estimates after oblique GEOMIN rotation *"},
      {"exploratory_orthogonal", "exploratory_raw", ", RTYPE=1", 1,
       "* Estimates after orthogonal GEOMIN rotation: Uncorrelated factors *"},
      {"exploratory_yule_walker", "exploratory_raw", ", ROTSTART=1", 1,
       "Factor correlation function Phi: Implied Vs. Model free"},
      {"exploratory_p_technique", "exploratory_raw", ", PFACTOR=YES", 1,
       "Factor correlation function Phi: Implied Vs. Model free"},
      {"confirmatory_patterns", "confirmatory_patterns", "", 1, "Discrepancy function"},
      {"ordinal_polychor", "ordinal_polychor", "", 1, "Discrepancy function"},
      {"lagged_cor", "lagged_cor", "", 1, "Discrepancy function"},
      {"nested_models", "nested_models", "", 2, "Discrepancy function"},  // model 2 records to the same file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExampleRun run(c.name, with_options(example_text(c.example), c.options));
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find(" Estimate the Model"), std::string::npos);
    EXPECT_EQ(run.sample_records, c.records);
    EXPECT_GE(count_of(run.report, c.section), 1);
  }
}

// A deleted variable leaves every variable-indexed field, the unique parts
// included, so the whole fit runs on the variables kept.
TEST(ExamplesEstimation, DeletedVariablesAreLeftOutOfTheWholeFit) {
  for (const std::string options : {"", ", SPEAR=YES"}) {
    SCOPED_TRACE("options" + options);
    std::string text = with_options(example_text("exploratory_raw"), options);
    text.insert(text.find("***"), "DMNAMES = V6;\n");
    const ExampleRun run("deleted_variable", text);
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(count_of(run.report, " The number of manifest variables becomes "), 1);
    // The fit of the data set and of each of its 50 bootstrap samples.
    EXPECT_EQ(count_of(run.report, "* Estimates after oblique GEOMIN rotation *"), 1 + 50);
    EXPECT_EQ(run.sample_records, 1);
  }
}

// Each criterion rotates the example's fit and leaves one record of a
// solution that implies the fit's manifest matrices; RTYPE = 1 takes the
// criteria an orthogonal rotation can serve.
TEST(ExamplesEstimation, EveryCriterionRotatesTheExploratoryExample) {
  for (const int rtype : {1, 2}) {
    for (const int rot : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20}) {
      if (rtype == 1 && rot > 10) continue;
      SCOPED_TRACE("RTYPE " + std::to_string(rtype) + ", ROT " + std::to_string(rot));
      std::string text = example_text("exploratory_raw");
      text.replace(text.find("ROT=9"), 5, "ROT=" + std::to_string(rot));
      text.replace(text.find("RTYPE=2"), 7, "RTYPE=" + std::to_string(rtype));
      if (rot == 10) {  // TARGET needs its targets
        const std::string paragraphs = "TARGETL =\n+ 0\n? 0\n? 0\n0 +\n0 ?\n0 ?\nTARGETA =\n? ?\n? ?\n";
        text.insert(text.find("***"), paragraphs);
      }
      ExploreRun a(text);
      a.fit();
      const std::vector<FitResultRecord> records = a.sample_records();
      ASSERT_EQ(records.size(), 1u);
      const ModelSpecification& spec = a.run.model1;
      const int L = a.analysis.largest_fit_lag();
      EXPECT_LT(max_abs_difference(implied_manifest(records[0].loadings, records[0].phi, records[0].eps, L),
                                   implied_manifest(spec.loadval, a.run.fit1.phival, spec.epsval, L), L),
                1e-9);
      EXPECT_EQ(a.run.context.BootOrderMatrix.empty(), rot == 10);
      const std::string title = rtype == 2 ? "* Estimates after oblique " : "* Estimates after orthogonal ";
      EXPECT_EQ(count_of(a.report.str(), title), rtype == 2 ? 1 : 2);
    }
  }
}
