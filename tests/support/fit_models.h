#pragma once
// The models of the fit tests of the analysis, also fitted by the tests of
// the bootstrap summaries, and a run of the whole analysis with its record
// files open. Their data are the fixtures of tests/fixtures/analysis/fit/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/model_analysis.h"
#include "support/analysis_run.h"

struct FitModel {
  const char* name;
  std::string options;     // besides TYPE, DATA, NT and NLAG
  std::string paragraphs;  // names and patterns
};

inline const std::vector<FitModel>& fit_models() {
  static const std::vector<FitModel> models = {
      {"ar1_one_factor", "MV=4, NF=1, NAR=1",
       "MNAMES = Y1, Y2, Y3, Y4;\nFNAMES = F;\nLAMBDA =\n?\n?\n?\n?\nAR1 =\n?\n"},
      {"var1_two_factor", "MV=6, NF=2, NAR=1",
       "MNAMES = Y1, Y2, Y3, Y4, Y5, Y6;\nFNAMES = F1, F2;\n"
       "LAMBDA =\n? 0\n? 0\n? 0\n0 ?\n0 ?\n0 ?\nAR1 =\n? ?\n? ?\nPSI =\n?\n0 ?\n"},
      {"arma11_two_factor", "MV=6, NF=2, NAR=1, NMA=1",
       "MNAMES = Y1, Y2, Y3, Y4, Y5, Y6;\nFNAMES = F1, F2;\n"
       "LAMBDA =\n? 0\n? 0\n? 0\n0 ?\n0 ?\n0 ?\nAR1 =\n? 0\n0 ?\nMA1 =\n? 0\n0 ?\nPSI =\n?\n0 ?\n"},
      {"spear_one_factor", "MV=4, NF=1, NAR=1, SPEAR=YES",
       "MNAMES = Y1, Y2, Y3, Y4;\nFNAMES = F;\nLAMBDA =\n?\n?\n?\n?\nAR1 =\n?\n"},
  };
  return models;
}

inline std::string specification(const FitModel& m, const std::string& data_options, const std::string& extra = "") {
  return "TITLE = fit test " + std::string(m.name) + "\nOPTIONS = TYPE=2, NLAG=3, NSUB=1, " + data_options + ", " +
         m.options + extra + ";\n" + m.paragraphs + "***\n";
}

// A run of the whole analysis with its record files open.
struct FitRun : AnalysisRun {
  explicit FitRun(const std::string& text) : AnalysisRun(text) {
    EXPECT_TRUE(run.units.fitted_models.open_create_for_writing(path("sps")));
    EXPECT_TRUE(run.units.sample_results.open_create_for_read_write(path("spb")));
  }
  ModelAnalysis& fit_once(bool outbina = false) {
    run.model1.outbina = outbina ? 1 : 0;
    run.model1.write_fit_record = 1;
    analysis.run_model_analysis(true, AnalysisUnits{});
    return analysis;
  }
  ModelAnalysis analysis{run, 1};
};

