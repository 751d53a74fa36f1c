#pragma once
// Shared by the tests of the bootstrap summaries, of the program's services
// and the benchmark of the summaries: a model 1 built in code, a run whose
// results files (spb, bpb) and text files (tou, spk, bpk) sit in a scratch
// directory, fit-result records made from value streams, and synthetic
// estimates of one data set.
#include <cassert>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "run/run_state.h"
#include "support/name_lists.h"
#include "support/scratch_directory.h"
#include "support/text_files.h"
#include "util/fortran_format.h"

// Model 1 after its fits: every pattern element free (fix code 1000 + k, as
// the numbering of free parameters leaves them); tests fix elements by
// setting their code to 0.
inline ModelSpecification summary_model(int type, int mv, int nf, int nar, int nma, int nlag) {
  ModelSpecification s;
  s.fatype = type;
  s.mv = mv;
  s.nf = nf;
  s.nar = nar;
  s.nma = nma;
  s.nlag = nlag;
  s.printtype = 2;
  s.NDECIMAL = 3;
  s.mnames = padded_numbered_names("Y", mv);
  s.fnames = padded_numbered_names("F", nf);
  int code = kFirstCode;
  s.loadfix.assign(mv, nf, 0);
  for (int c = 0; c < s.loadfix.size(); ++c) s.loadfix.data()[c] = ++code;
  s.Afix.assign(nar, nf, nf, 0);
  for (int c = 0; c < s.Afix.size(); ++c) s.Afix.data()[c] = ++code;
  s.Bfix.assign(nma, nf, nf, 0);
  for (int c = 0; c < s.Bfix.size(); ++c) s.Bfix.data()[c] = ++code;
  s.psifix.assign(nf, nf, 0);
  for (int c = 0; c < s.psifix.size(); ++c) s.psifix.data()[c] = ++code;
  return s;
}

inline ModelRecordSizes sizes_of(const ModelSpecification& s) {
  return ModelRecordSizes{s.mv, s.nf, s.nar, s.nma, s.nlag};
}

// The values of a record in the order of its export stream: F, loadings,
// eps, Psi, A, B, Phi, Theta11, each in storage order.
inline std::vector<double> stream_of(const FitResultRecord& r) {
  std::vector<double> v{r.F};
  const auto append = [&v](const auto& a) { v.insert(v.end(), a.data(), a.data() + a.size()); };
  append(r.loadings);
  append(r.eps);
  append(r.psi);
  append(r.A);
  append(r.B);
  append(r.phi);
  append(r.Theta11);
  return v;
}

inline int stream_length(const ModelRecordSizes& s) {
  return 1 + s.p * s.m + s.p + s.m * s.m + (s.a + s.q) * s.m * s.m + (s.L + 1) * s.m * s.m + s.m * s.m;
}

inline FitResultRecord record_of(const std::vector<double>& v, const ModelRecordSizes& s) {
  assert(static_cast<int>(v.size()) == stream_length(s));
  FitResultRecord r;
  r.loadings.assign(s.p, s.m, 0.0);
  r.eps.assign(s.p, 0.0);
  r.psi.assign(s.m, s.m, 0.0);
  r.A.assign(s.a, s.m, s.m, 0.0);
  r.B.assign(s.q, s.m, s.m, 0.0);
  r.phi.assign(s.L, s.m, s.m, 0.0);
  r.Theta11.assign(s.m, s.m, 0.0);
  std::size_t at = 0;
  r.F = v[at++];
  const auto take = [&](auto& a) {
    for (int c = 0; c < a.size(); ++c) a.data()[c] = v[at++];
  };
  take(r.loadings);
  take(r.eps);
  take(r.psi);
  take(r.A);
  take(r.B);
  take(r.phi);
  take(r.Theta11);
  return r;
}

// A run of the summaries on model 1, with its files in a scratch directory.
struct SummariesRun {
  ScratchDirectory scratch;
  std::ostringstream report, output, console;
  RunState run;

  SummariesRun(const ModelSpecification& model, int B, int ISAMPLE = 1) {
    run.report = &report;
    run.output = &output;
    run.console_out = &console;
    run.model1 = model;
    run.boot.BNUMBER = B;
    run.boot.bnumber_copy = B;
    run.boot.ISAMPLE = ISAMPLE;
    run.boot.CITYPE = 3;
    run.boot.CILEVEL = 90;
    run.smoothing.CITARGET = 1;
    run.smoothing.CIORDER = 5;
    const bool opened = run.units.sample_results.open_create_for_read_write(path("spb")) &&
                        run.units.bootstrap_results.open_create_for_read_write(path("bpb")) &&
                        run.units.table.open_replace_for_writing(path("tou")) &&
                        run.units.sample_export.open_replace_for_writing(path("spk")) &&
                        run.units.bootstrap_export.open_replace_for_writing(path("bpk"));
    assert(opened && "a scratch directory takes every file");
    (void)opened;
  }

  std::string path(const std::string& extension) const { return scratch.path("run." + extension); }
  ModelRecordSizes sizes() const { return sizes_of(run.model1); }

  void write_sample(const FitResultRecord& r) {
    write_fit_result_record(run.units.sample_results, r, sizes(), std::cout);
  }
  void write_bootstrap(const FitResultRecord& r) {
    write_fit_result_record(run.units.bootstrap_results, r, sizes(), std::cout);
  }
  // Both results files back to their first record, as the driver leaves them.
  void rewind() {
    run.units.sample_results.rewind();
    run.units.bootstrap_results.rewind();
  }

  // The text written so far to a text file of the run.
  std::string text_of(TextFile& file) {
    file.io().flush();
    return read_text(file.path());
  }
  std::string tou() { return text_of(run.units.table); }
  std::string spk() { return text_of(run.units.sample_export); }
  std::string bpk() { return text_of(run.units.bootstrap_export); }
};

// The number written in E format, as a reader of the export files gets it.
inline double exported_value(double x) { return std::strtod(format_E(x, 15, 5).c_str(), nullptr); }

// The estimates of one data set: the sample fit and B bootstrap fits.
struct DataSetEstimates {
  FitResultRecord sample;
  std::vector<FitResultRecord> boot;
};

// Estimates of the model's sizes at values of the kind a fit gives
// (loadings near 0.6, unique variances near 0.4, factor correlations
// decaying with the lag, Theta11 = Phi(0) - Psi), the replicates scattered
// around them, every value at the 5 digits of the export files so that the
// exports carry them exactly. Elements the patterns fix are 0 in every fit.
inline DataSetEstimates synthetic_estimates(const ModelSpecification& spec, int B, unsigned seed,
                                            double spread = 0.08) {
  const ModelRecordSizes s = sizes_of(spec);
  std::mt19937 generator(seed);
  const auto uniform = [&generator] { return (static_cast<double>(generator()) + 0.5) / 4294967296.0; };
  const auto fit = [&](double scatter) {
    const auto value = [&](double centre) { return exported_value(centre + scatter * (2.0 * uniform() - 1.0)); };
    FitResultRecord r;
    r.F = value(0.05);
    r.loadings.assign(s.p, s.m, 0.0);
    for (int j = 1; j <= s.m; ++j)
      for (int i = 1; i <= s.p; ++i)
        if (spec.fatype == kExploratory || spec.loadfix(i, j) != 0) r.loadings(i, j) = value(0.5 + 0.05 * i - 0.1 * j);
    r.eps.assign(s.p, 0.0);
    for (int i = 1; i <= s.p; ++i) r.eps(i) = value(0.3 + 0.02 * i);
    r.psi.assign(s.m, s.m, 0.0);
    for (int j = 1; j <= s.m; ++j)
      for (int i = 1; i <= j; ++i)
        if (spec.fatype == kExploratory || spec.psifix(i, j) != 0) r.psi(i, j) = r.psi(j, i) = value(i == j ? 0.6 : 0.15);
    const auto weights = [&](int lags, const IntMatrix3& fix, double diagonal) {
      Matrix3 W(lags, s.m, s.m, 0.0);
      for (int l = 1; l <= lags; ++l)
        for (int j = 1; j <= s.m; ++j)
          for (int i = 1; i <= s.m; ++i)
            if (spec.fatype == kExploratory || fix(l, i, j) != 0) W(l, i, j) = value(i == j ? diagonal / l : 0.1);
      return W;
    };
    r.A = weights(s.a, spec.Afix, 0.5);
    r.B = weights(s.q, spec.Bfix, 0.25);
    r.phi.assign(s.L, s.m, s.m, 0.0);
    for (int j = 1; j <= s.m; ++j)
      for (int i = 1; i <= s.m; ++i) {
        for (int k = 1; k <= s.L; ++k) r.phi(k, i, j) = value((i == j ? 0.6 : 0.2) / k);
        if (i < j) r.phi(0, i, j) = r.phi(0, j, i) = value(0.3);
        if (i == j) r.phi(0, i, i) = 1.0;
      }
    r.Theta11.assign(s.m, s.m, 0.0);
    for (int j = 1; j <= s.m; ++j)
      for (int i = 1; i <= j; ++i) r.Theta11(i, j) = r.Theta11(j, i) = value(i == j ? 0.4 : 0.15);
    return r;
  };
  DataSetEstimates estimates;
  estimates.sample = fit(0.0);
  for (int b = 1; b <= B; ++b) estimates.boot.push_back(fit(spread));
  return estimates;
}

inline void write_data_set(SummariesRun& r, const DataSetEstimates& e) {
  r.write_sample(e.sample);
  for (const FitResultRecord& b : e.boot) r.write_bootstrap(b);
}
