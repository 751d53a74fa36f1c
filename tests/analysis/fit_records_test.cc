// The fitted-model and fit-result records and the weighted sum of squared
// residuals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "analysis/fit_result_record.h"
#include "analysis/fitted_model_record.h"
#include "analysis/weighted_ssr.h"
#include "support/scratch_directory.h"
#include "support/text_files.h"
#include "util/fatal_stop.h"

namespace {

// The directory is made on the first call and shared by the tests after it, so each test uses file
// names of its own.
std::filesystem::path scratch_file(const std::string& name) {
  static const ScratchDirectory dir;
  return dir.dir() / name;
}

// Every element numbered from start, in storage order, so positions show.
template <typename A>
void number(A& a, double start) {
  // The values are whole numbers, which a double holds exactly, so the tests can compare them with
  // EXPECT_EQ after a round trip.
  for (int e = 0; e < a.size(); ++e) a.data()[e] = start + e;
}

// Builds a record whose arrays start 100 apart, so a value read at a wrong place tells which array
// it came from. This holds while an array has at most 100 elements. phi_lags may exceed s.L, which
// lets a test check that the extra lags stay out of the file.
FittedModelRecord numbered_model(const ModelRecordSizes& s, int phi_lags) {
  FittedModelRecord r;
  const int rm = s.rm();
  r.load.assign(s.p, s.m, 0.0);
  r.psi.assign(s.m, s.m, 0.0);
  r.A.assign(s.a, s.m, s.m, 0.0);
  r.B.assign(s.q, s.m, s.m, 0.0);
  r.phi.assign(phi_lags, s.m, s.m, 0.0);
  r.dpsi.assign(s.m, 0.0);
  r.kpsi.assign(s.m * (s.m - 1) / 2, 0.0);
  r.dtheta.assign(rm, 0.0);
  r.ktheta.assign(rm * (rm - 1) / 2, 0.0);
  r.eps.assign(s.p, 0.0);
  r.loadfix_fake.assign(s.p, s.m, 0);
  number(r.load, 100);
  number(r.psi, 200);
  number(r.A, 300);
  number(r.B, 400);
  number(r.phi, 500);
  number(r.dpsi, 600);
  number(r.kpsi, 700);
  number(r.dtheta, 800);
  number(r.ktheta, 900);
  number(r.eps, 1000);
  for (int e = 0; e < r.loadfix_fake.size(); ++e) r.loadfix_fake.data()[e] = 1001 + e;
  return r;
}

double double_at(const std::vector<unsigned char>& bytes, std::size_t offset) {
  double v = 0.0;
  // The payload starts at byte 4, so its doubles need not lie at multiples of 8 (4 + 128 = 132,
  // for example). Copying the bytes avoids a misaligned read.
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

TEST(FittedModelRecord, PayloadSizesAndFieldOrderOfEachForm) {
  struct Case {
    const char* what;
    ModelRecordSizes sizes;
    // For the first case the doubles are load 12, psi 4, A 4, phi 16 for lags 0 to 3, dpsi 2, kpsi
    // 1, dtheta 2, ktheta 1 and eps 6, together 48 or 384 bytes. loadfix_fake adds 12 integers of
    // 4 bytes. With both A and B, four more doubles give 464.
    std::size_t payload;
    std::size_t first_b;  // byte of B's first element in the payload, 0 without B
  };
  // p = 6, m = 2, a = 1, q = 0, L = 3: 384 + 48 bytes.
  const Case cases[] = {{"AR only", {6, 2, 1, 0, 3}, 432, 0},
                        {"MA only", {6, 2, 0, 1, 3}, 432, 8 * 16},
                        {"both, A before B", {6, 2, 1, 1, 3}, 464, 8 * 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = scratch_file("sps");
    FittedModelRecord record = numbered_model(c.sizes, 5);  // more lags than L: only 0..L are written
    {
      RecordFile file;
      ASSERT_TRUE(file.open_create_for_writing(path.string()));
      write_fitted_model_record(file, record, c.sizes, std::cout);
    }
    const std::vector<unsigned char> bytes = file_bytes(path);
    // Beyond the payload a record has 8 bytes, 4 of them in front, which is why the offsets below
    // start at 4.
    ASSERT_EQ(bytes.size(), c.payload + 8);
    if (c.first_b != 0) {
      // B follows load and psi, 12 + 4 = 16 doubles, and also the 4 of A where there is one. Its
      // first element was numbered 400.
      EXPECT_EQ(double_at(bytes, 4 + c.first_b), 400.0);
    }
    RecordFile file;
    ASSERT_TRUE(file.open_existing_for_reading(path.string()));
    std::ostringstream console;
    const FittedModelRecord back = read_fitted_model_record(file, c.sizes, console);
    EXPECT_EQ(back.load(6, 2), record.load(6, 2));
    EXPECT_EQ(back.phi.max_lag(), 3);
    // In the source, with lags 0 to 5, this element is 500 + 3 + 6 * 3 = 521. Writing the first 16
    // stored values instead of picking lags 0 to 3 of each cell would bring back 515 here.
    EXPECT_EQ(back.phi(3, 2, 2), record.phi(3, 2, 2));
    EXPECT_EQ(back.phi(0, 1, 2), record.phi(0, 1, 2));
    EXPECT_EQ(back.ktheta.size(), record.ktheta.size());
    EXPECT_EQ(back.eps(6), record.eps(6));
    EXPECT_EQ(back.loadfix_fake(6, 2), record.loadfix_fake(6, 2));
    if (c.sizes.q > 0) {
      EXPECT_EQ(back.B(1, 2, 1), record.B(1, 2, 1));
    }
  }
}

// With a and q both 0 the writer leaves the file empty, without even the 8 bytes that surround a
// payload.
TEST(FittedModelRecord, NoProcessWritesNothing) {
  const std::filesystem::path path = scratch_file("sps_none");
  const ModelRecordSizes sizes{3, 1, 0, 0, 2};
  RecordFile file;
  ASSERT_TRUE(file.open_create_for_writing(path.string()));
  write_fitted_model_record(file, numbered_model(sizes, 2), sizes, std::cout);
  // The file is closed first so that its size on disk is final when it is checked.
  file.close();
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(FittedModelRecord, ARecordOfOtherSizesOrAMissingOneStopsTheRun) {
  const std::filesystem::path path = scratch_file("sps_sizes");
  const ModelRecordSizes written{6, 2, 1, 0, 3};
  {
    RecordFile file;
    ASSERT_TRUE(file.open_create_for_writing(path.string()));
    write_fitted_model_record(file, numbered_model(written, 3), written, std::cout);
  }
  struct Case {
    const char* what;
    ModelRecordSizes sizes;
  };
  // The file holds a payload of 432 bytes. One lag more needs 464, one lag less 400, and five
  // variables 400, so each request disagrees with the record's length.
  const Case cases[] = {{"longer lags", {6, 2, 1, 0, 4}}, {"shorter lags", {6, 2, 1, 0, 2}}, {"fewer variables", {5, 2, 1, 0, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordFile file;
    ASSERT_TRUE(file.open_existing_for_reading(path.string()));
    std::ostringstream console;
    EXPECT_THROW(read_fitted_model_record(file, c.sizes, console), FatalStop);
  }
  RecordFile file;
  ASSERT_TRUE(file.open_existing_for_reading(path.string()));
  std::ostringstream console;
  read_fitted_model_record(file, written, console);
  // The first read uses up the only record, so the second finds none. The message counts the
  // records read from the file and therefore names record 2.
  EXPECT_THROW(read_fitted_model_record(file, written, console), FatalStop);
  EXPECT_NE(console.str().find("fitted-model record 2 of file"), std::string::npos) << console.str();
}

TEST(FitResultRecord, PayloadSizeFieldOrderAndNineFlags) {
  // p = 6, m = 2, a = 1, q = 0, L = 3: 36 + 8 47 bytes.
  const ModelRecordSizes sizes{6, 2, 1, 0, 3};
  FitResultRecord record;
  // The flags are 1 to 9, all different, so an exchange of two of them would show in the
  // comparison after reading.
  for (int k = 0; k < kStatusFlagCount; ++k) record.NFLAG[static_cast<std::size_t>(k)] = k + 1;
  record.F = 0.125;
  record.loadings.assign(6, 2, 0.0);
  number(record.loadings, 100);
  record.eps.assign(6, 0.0);
  number(record.eps, 200);
  record.psi.assign(2, 2, 0.0);
  number(record.psi, 300);
  record.A.assign(1, 2, 2, 0.0);
  number(record.A, 400);
  record.phi.assign(6, 2, 2, 0.0);  // NLCF > L
  number(record.phi, 500);
  record.Theta11.assign(2, 2, 0.0);
  number(record.Theta11, 600);
  const std::filesystem::path path = scratch_file("spb");
  {
    RecordFile file;
    ASSERT_TRUE(file.open_create_for_writing(path.string()));
    write_fit_result_record(file, record, sizes, std::cout);
  }
  const std::vector<unsigned char> bytes = file_bytes(path);
  // Nine flags of 4 bytes make 36. The doubles are F 1, loadings 12, eps 6, psi 4, A 4, phi 16 and
  // Theta11 4, together 47 or 376 bytes, so the payload is 412.
  ASSERT_EQ(bytes.size(), 412u + 8u);
  EXPECT_EQ(double_at(bytes, 4 + 36), 0.125);
  EXPECT_EQ(double_at(bytes, 4 + 36 + 8 * 23), 400.0);       // A after F, loadings, eps, Psi
  EXPECT_EQ(double_at(bytes, 4 + 36 + 8 * 27), 500.0);       // Phi(0, 1, 1)
  EXPECT_EQ(double_at(bytes, 4 + 36 + 8 * 28), 501.0);       // Phi(1, 1, 1): the lag fastest
  EXPECT_EQ(double_at(bytes, 4 + 36 + 8 * 31), 507.0);       // Phi(0, 2, 1): lags 0..3 of 0..6
  EXPECT_EQ(double_at(bytes, 4 + 36 + 8 * 43), 600.0);       // Theta11 last
  RecordFile file;
  ASSERT_TRUE(file.open_existing_for_reading(path.string()));
  std::ostringstream console;
  const FitResultRecord back = read_fit_result_record(file, sizes, console);
  EXPECT_EQ(back.NFLAG, record.NFLAG);
  EXPECT_EQ(back.F, 0.125);
  EXPECT_EQ(back.phi(3, 2, 2), record.phi(3, 2, 2));
  EXPECT_EQ(back.Theta11(2, 2), 603.0);
}

TEST(WeightedSsr, LagWeightedSumOverIndividualsWithItsTraceLines) {
  // One variable, lags 0 and 1; residuals 0.1 everywhere; weights 1 and 2,
  // then 1 and 0.
  LaggedArray one(1, 1, 1), two(2, 1, 1), implied(1, 1, 1);
  one(0, 1, 1) = 1.0;  one(1, 1, 1) = 0.5;
  two(0, 1, 1) = 1.0;  two(1, 1, 1) = 0.3;  two(2, 1, 1) = 9.0;  // lags beyond L are not read
  implied(0, 1, 1) = 0.9;  implied(1, 1, 1) = 0.4;
  // Replaces the 0.3 set above, so that the residual at lag 1 is 0.5 - 0.4 = 0.1 for this
  // individual too.
  two(1, 1, 1) = 0.5;
  std::vector<LaggedArray> Tsigma{one, two};
  LaggedArray Sigma, resid;
  std::ostringstream report;
  Vector weight(2, 1.0);
  // Weights are counted from 1, so weight(2) belongs to lag 1.
  weight(2) = 2.0;
  // Each individual adds 0.01 * 1 + 0.01 * 2 = 0.03, so two give 0.06. A print type of 2 writes no
  // trace.
  EXPECT_NEAR(weighted_sum_of_squared_residuals(Tsigma, implied, weight, 2, report, Sigma, resid), 0.06, 1e-15);
  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(Sigma.max_lag(), 1);
  EXPECT_EQ(Sigma(1, 1, 1), 0.5);
  // The residual array comes back with squares in it, not with the plain difference of 0.1.
  EXPECT_NEAR(resid(1, 1, 1), 0.02, 1e-15);
  // With weight 0, lag 1 adds nothing and the sum falls to 2 * 0.01 = 0.02, yet the trace still
  // has a line for it. The trace lines give individual, lag and weighted square.
  weight(2) = 0.0;
  EXPECT_NEAR(weighted_sum_of_squared_residuals(Tsigma, implied, weight, 20, report, Sigma, resid), 0.02, 1e-15);
  EXPECT_EQ(report.str(),
            "       1       0     0.1000E-01\n"
            "       1       1     0.0000E+00\n"
            "       2       0     0.1000E-01\n"
            "       2       1     0.0000E+00\n");
}

}  // namespace
