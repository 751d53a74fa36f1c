#pragma once
// Whole analyses of exploratory and ARMA models for the tests of the rotated,
// identified and closing sections: a run with the details print done (factor
// names, criterion name) and its record files open, the fit-result records
// read back, matrices read back from the printed report, and the manifest
// matrices a solution implies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/fit_result_record.h"
#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "run/analysis_details.h"

struct ExploreRun : AnalysisRun {
  explicit ExploreRun(const std::string& text) : AnalysisRun(text) {
    EXPECT_TRUE(run.units.fitted_models.open_create_for_writing(path("sps")));
    EXPECT_TRUE(run.units.sample_results.open_create_for_read_write(path("spb")));
    EXPECT_TRUE(run.units.bootstrap_results.open_create_for_read_write(path("bpb")));
    print_analysis_details(run, 1);
    run.model1.write_fit_record = 1;
  }
  // One fit of the next observed data set.
  void fit(const AnalysisUnits& units = AnalysisUnits{}) { analysis.run_model_analysis(true, units); }

  ModelRecordSizes sizes() const {
    const ModelSpecification& s = run.model1;
    return ModelRecordSizes{s.mv, s.nf, s.nar, s.nma, analysis.largest_fit_lag()};
  }
  // Every record of the file, from its start.
  std::vector<FitResultRecord> records(RecordFile& file) {
    file.rewind();
    RecordReader in;
    int n = 0;
    while (file.read_record(in, std::cout)) ++n;
    file.rewind();
    std::vector<FitResultRecord> out;
    for (int k = 0; k < n; ++k) out.push_back(read_fit_result_record(file, sizes(), console));
    return out;
  }
  std::vector<FitResultRecord> sample_records() { return records(run.units.sample_results); }

  ModelAnalysis analysis{run, 1};
};

// The exploratory two-factor VAR(1) model of the fixtures (make_explore_fixtures.py).
inline std::string var1_specification(const std::string& options, const std::string& paragraphs = "",
                                      const std::string& data = "DATA=COR, NT=3000") {
  return "TITLE = Two AR(1) factors\nOPTIONS = " + data + ", TYPE=1, MV=6, NF=2, NAR=1, NLAG=2, NSUB=1, " +
         options + ";\nMNAMES = Y1, Y2, Y3, Y4, Y5, Y6;\n" + paragraphs + "***\n";
}

// Lags 0..L of p x p matrices, row by row, one lag after the other.
inline LaggedArray read_lagged_text(const std::string& text, int L, int p) {
  std::istringstream in(text);
  LaggedArray x(L, p, p, 0.0);
  for (int k = 0; k <= L; ++k)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) in >> x(k, i, j);
  return x;
}

// Lambda Phi(k) Lambda' plus eps on the lag-0 diagonal, lags 0..L.
inline LaggedArray implied_manifest(const Matrix& loadings, const LaggedArray& phi, const Vector& eps, int L) {
  const int p = loadings.rows();
  const int m = loadings.cols();
  LaggedArray sigma(L, p, p, 0.0);
  for (int k = 0; k <= L; ++k)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) {
        double s = k == 0 && i == j ? eps(i) : 0.0;
        for (int a = 1; a <= m; ++a)
          for (int b = 1; b <= m; ++b) s += loadings(i, a) * phi(k, a, b) * loadings(j, b);
        sigma(k, i, j) = s;
      }
  return sigma;
}

inline double max_abs_difference(const LaggedArray& x, const LaggedArray& y, int L) {
  double d = 0.0;
  for (int k = 0; k <= L; ++k)
    for (int i = 1; i <= x.rows(); ++i)
      for (int j = 1; j <= x.cols(); ++j) d = std::max(d, std::abs(x(k, i, j) - y(k, i, j)));
  return d;
}

// The largest deviation of two-factor loadings from the truth over both
// factor orders, each column reflected towards its true column.
inline double deviation_up_to_order_and_sign(const Matrix& loadings, const Matrix& truth) {
  double best = 1e300;
  for (const auto& order : {std::pair<int, int>{1, 2}, std::pair<int, int>{2, 1}}) {
    double worst = 0.0;
    for (int j = 1; j <= 2; ++j) {
      const int c = j == 1 ? order.first : order.second;
      double dot = 0.0;
      for (int i = 1; i <= truth.rows(); ++i) dot += loadings(i, c) * truth(i, j);
      const double sign = dot < 0.0 ? -1.0 : 1.0;
      for (int i = 1; i <= truth.rows(); ++i) worst = std::max(worst, std::abs(sign * loadings(i, c) - truth(i, j)));
    }
    best = std::min(best, worst);
  }
  return best;
}

// A matrix printed by the automatic printers after the line index `at`: the
// first line whose label field (columns 2-9) is row_names(1), then one line
// per row with its numbers after the label. `at` moves past the matrix.
inline Matrix printed_matrix(const std::vector<std::string>& lines, std::size_t& at, const NameList& row_names,
                             int cols) {
  auto label = [](const std::string& line) {
    std::string l = line.size() >= 9 ? line.substr(1, 8) : std::string();
    l.erase(l.find_last_not_of(' ') + 1);
    return l;
  };
  auto trimmed = [](std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  while (at < lines.size() && label(lines[at]) != trimmed(row_names(1))) ++at;
  Matrix x(row_names.size(), cols, 0.0);
  for (int i = 1; i <= row_names.size() && at < lines.size(); ++i, ++at) {
    EXPECT_EQ(label(lines[at]), trimmed(row_names(i))) << lines[at];
    std::istringstream in(lines[at].substr(9));
    for (int j = 1; j <= cols; ++j) in >> x(i, j);
  }
  return x;
}

// The index of the first line at or after `from` that contains text.
inline std::size_t line_with(const std::vector<std::string>& lines, const std::string& text, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k].find(text) != std::string::npos) return k;
  return lines.size();
}
