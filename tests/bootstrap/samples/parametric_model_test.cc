// Whether the parametric samples can be drawn from a fitted model: each
// fault of a record that would give samples that are not numbers, or that
// come from an explosive process, is named; boundary estimates that
// simulate, and the parts that P-technique samples never use, pass.
#include "bootstrap/samples/parametric_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "sample_test_support.h"
#include "support/name_lists.h"

namespace {

// NaN compares false with every number, so a sign test such as d < 0 lets it pass. The cases below
// therefore expect it under a "not finite" fault, even in places where a negative value has a
// message of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each row changes one fitted record and compares the whole returned text, so the wording, the
// variable or pivot number and the printed value are all fixed here. Changing a message in the
// code under test means changing its row too.
TEST(WhySamplesCannotBeDrawn, EachFaultIsNamedAndBoundaryEstimatesPass) {
  struct Case {
    const char* what;
    ModelShape shape;
    bool pfactor;
    // Applied to a record built afresh for the row, so a change can assume the untouched fitted
    // values and needs no undoing.
    std::function<void(FittedModelRecord&)> change;
    std::string fault;  // empty: samples can be drawn
  };
  // The shape gives the variables, factors, AR lags and MA lags first: arma has 3 variables, 1
  // factor and one lag of each kind, while var2 has 2 factors, two AR lags and no MA part. The
  // last flag turns on the specific AR process, whose rho and xi only the spear rows change.
  const ModelShape arma{3, 1, 1, 1, 2, false};
  const ModelShape var2{3, 2, 2, 0, 2, false};
  const ModelShape spear{3, 1, 1, 0, 1, true};
  const Case cases[] = {
      {"a stationary ARMA(1,1)", arma, false, [](FittedModelRecord&) {}, ""},
      {"an AR weight of 0.999", arma, false, [](FittedModelRecord& r) { r.A(1, 1, 1) = 0.999; }, ""},
      {"an AR weight of 1", arma, false, [](FittedModelRecord& r) { r.A(1, 1, 1) = 1.0; },
       "its AR weights are not stationary (the largest eigenvalue modulus of their companion matrix is 1, not below "
       "1)"},
      {"an AR weight of 1.1 with a shock variance clipped to 0", arma, false,
       [](FittedModelRecord& r) {
         // A shock variance of 0 is accepted as a boundary estimate, but it does not excuse
         // explosive weights: the fault is still the modulus 1.1.
         r.A(1, 1, 1) = 1.1;
         r.dpsi(1) = 0.0;
       },
       "its AR weights are not stationary (the largest eigenvalue modulus of their companion matrix is 1.1, not "
       "below 1)"},
      {"an AR weight at its bound -80", arma, false, [](FittedModelRecord& r) { r.A(1, 1, 1) = -80.0; },
       "its AR weights are not stationary (the largest eigenvalue modulus of their companion matrix is 80, not below "
       "1)"},
      {"an MA(1) without AR weights is always stationary", {3, 1, 0, 1, 1, false}, false,
       [](FittedModelRecord& r) { r.B(1, 1, 1) = 3.0; }, ""},
      {"a unique variance of 0 (a boundary estimate)", arma, false, [](FittedModelRecord& r) { r.eps(2) = 0.0; }, ""},
      {"a negative unique variance", arma, false, [](FittedModelRecord& r) { r.eps(2) = -0.01; },
       "the unique variance of variable V2 is negative: -0.01"},
      {"a shock pivot of 0 in a stationary VAR(2)", var2, false, [](FittedModelRecord& r) { r.dpsi(2) = 0.0; }, ""},
      {"a negative shock pivot", var2, false, [](FittedModelRecord& r) { r.dpsi(2) = -0.2; },
       "pivot 2 of its shock covariance Psi is negative: -0.2"},
      {"a negative initial-state pivot", var2, false, [](FittedModelRecord& r) { r.dtheta(3) = -0.5; },
       "pivot 3 of its initial-state covariance Theta is negative: -0.5"},
      {"a shock pivot that is not a number", var2, false, [](FittedModelRecord& r) { r.dpsi(1) = kNaN; },
       "the square root of its shock covariance Psi is not finite"},
      {"a shock root that overflows", var2, false,
       [](FittedModelRecord& r) {
         // Both inputs are finite and only their product is not. The root of L D L' holds k *
         // sqrt(d) = 1e308 * 2 = 2e308, beyond the largest double of about 1.8e308, so checking
         // the record's entries alone would miss it.
         r.dpsi(1) = 4.0;
         r.kpsi(1) = 1e308;
       },
       "the square root of its shock covariance Psi is not finite"},
      {"an initial-state lower part that is infinite", var2, false, [](FittedModelRecord& r) { r.ktheta(4) = kInf; },
       "the square root of its initial-state covariance Theta is not finite"},
      {"a loading that is not a number", arma, false, [](FittedModelRecord& r) { r.load(3, 1) = kNaN; },
       "its loadings hold a value that is not finite"},
      {"an AR weight that is not a number", arma, false, [](FittedModelRecord& r) { r.A(1, 1, 1) = kNaN; },
       "its AR weights hold a value that is not finite"},
      {"an infinite MA weight", arma, false, [](FittedModelRecord& r) { r.B(1, 1, 1) = -kInf; },
       "its MA weights hold a value that is not finite"},
      {"a unique variance that is not a number", arma, false, [](FittedModelRecord& r) { r.eps(1) = kNaN; },
       "its unique variances hold a value that is not finite"},
      {"specific AR coefficients of 1 and -1 (the fit's bound)", spear, false,
       [](FittedModelRecord& r) {
         // The interval [-1, 1] is closed for the specific coefficients, unlike the AR weights of
         // the factors, where a modulus of exactly 1 is already a fault.
         r.rho(1) = 1.0;
         r.rho(3) = -1.0;
       },
       ""},
      {"a specific AR coefficient beyond 1", spear, false, [](FittedModelRecord& r) { r.rho(3) = 1.2; },
       "the specific AR coefficient of variable V3 is 1.2, outside [-1, 1]"},
      {"a specific variance of 0", spear, false, [](FittedModelRecord& r) { r.xi(2) = 0.0; }, ""},
      {"a negative specific variance", spear, false, [](FittedModelRecord& r) { r.xi(2) = -0.1; },
       "the specific variance of variable V2 is negative: -0.1"},
      {"a specific AR coefficient that is not a number", spear, false, [](FittedModelRecord& r) { r.rho(1) = kNaN; },
       "its specific AR coefficients hold a value that is not finite"},
      // P-technique samples come from the loadings and Phi(0) alone.
      {"P-technique: an explosive AR part and a negative shock pivot are never used", arma, true,
       [](FittedModelRecord& r) {
         // Three faults at once, each of a kind that is named when pfactor is false. An empty
         // result shows that none of these parts is looked at for P-technique samples.
         r.A(1, 1, 1) = 1.1;
         r.dpsi(1) = -0.21;
         r.eps(1) = kNaN;
       },
       ""},
      {"P-technique: a loading that is not a number", arma, true, [](FittedModelRecord& r) { r.load(2, 1) = kNaN; },
       "the square root of the implied lag-0 correlations its P-technique samples are drawn from is not finite"},
      {"P-technique: an infinite lag-0 factor correlation", arma, true,
       [](FittedModelRecord& r) { r.phi(0, 1, 1) = kInf; },
       "the square root of the implied lag-0 correlations its P-technique samples are drawn from is not finite"},
      // Sigma0(2,1) = 0.9999 leaves the second pivot sqrt(1 - 0.9999²) =
      // 0.0141, and Sigma0(3,2) = 1e307 divided by it overflows.
      {"P-technique: finite lag-0 correlations whose root overflows", {3, 2, 1, 0, 1, false}, true,
       [](FittedModelRecord& r) {
         // With the factors uncorrelated, Sigma0(2,1) is 1 * 0.9999 and Sigma0(3,2) is 100 * 1e305
         // = 1e307. A nonzero Phi(0)(1,2) would add 100 times itself to the first and spoil the
         // small pivot. The quotient 1e307 / 0.0141 is about 7e308, which no double can hold.
         r.load = matrix_by_rows(3, 2, {1.0, 0.0, 0.9999, 100.0, 0.0, 1e305});
         r.phi(0, 1, 2) = r.phi(0, 2, 1) = 0.0;
       },
       "the square root of the implied lag-0 correlations its P-technique samples are drawn from is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each row keeps a NaN or an infinity set by one case out of the next.
    FittedModelRecord record = fitted_record(c.shape, 0.0);
    c.change(record);
    std::ostringstream report;
    EXPECT_EQ(why_samples_cannot_be_drawn(record, c.pfactor, padded_numbered_names("V", c.shape.p), report), c.fault);
    // The fault comes back as the return value alone; the report stream stays empty both for
    // records that pass and for those that fail.
    EXPECT_EQ(report.str(), "");
  }
}

// Without MNAMES every name is blank: the fault numbers the variable.
TEST(WhySamplesCannotBeDrawn, AVariableWithoutANameIsNumbered) {
  FittedModelRecord record = fitted_record({3, 1, 1, 1, 2, false}, 0.0);
  // The same fault as in the table above, so the only difference in the text is how the variable
  // is identified: "variable number 2" in place of "variable V2".
  record.eps(2) = -0.01;
  std::ostringstream report;
  EXPECT_EQ(why_samples_cannot_be_drawn(record, false, NameList(3, std::string(kNameLength, ' ')), report),
            "the unique variance of variable number 2 is negative: -0.01");
}

// Each diagonal weight is only 0.5, so a check that looked at single weights or at real roots
// would accept this process. The modulus sqrt(1.06), about 1.03, appears only when the complex
// pair is taken together.
TEST(WhySamplesCannotBeDrawn, ComplexRootsOutsideTheUnitCircleAreNotStationary) {
  // Lag 1 [0.5 -0.9; 0.9 0.5], lag 2 zero: eigenvalues 0.5 ± 0.9i and 0,
  // 0, so the largest modulus is sqrt(0.25 + 0.81).
  FittedModelRecord record = fitted_record({3, 2, 2, 0, 2, false}, 0.0);
  // Clears both lags, because the fitted record brings its own weights and any left at lag 2 would
  // move the four eigenvalues of the companion matrix.
  record.A.fill(0.0);
  record.A(1, 1, 1) = record.A(1, 2, 2) = 0.5;
  record.A(1, 1, 2) = -0.9;
  record.A(1, 2, 1) = 0.9;
  std::ostringstream report;
  const std::string fault = why_samples_cannot_be_drawn(record, false, padded_numbered_names("V", 3), report);
  // The modulus is irrational here, so the text is checked in three pieces: this head, the number
  // and the tail. The number is then compared with a tolerance and not digit by digit.
  const std::string head = "its AR weights are not stationary (the largest eigenvalue modulus of their companion "
                           "matrix is ";
  // This must stop the test on failure: with a shorter fault, such as an empty one, the substr
  // below would throw, and with other text std::stod could find no number.
  ASSERT_EQ(fault.substr(0, head.size()), head);
  // std::stod stops at the comma after the number. The tolerance of 1e-14 also requires the
  // message to print the modulus with nearly full double precision; six digits would fail.
  EXPECT_NEAR(std::stod(fault.substr(head.size())), std::sqrt(1.06), 1e-14);
  // The tail ", not below 1)" has 14 characters, hence the offset from the end.
  EXPECT_EQ(fault.substr(fault.size() - 14), ", not below 1)");
}

// The memory the summaries' note reads: the largest root modulus of the AR
// polynomial, found here by hand; none where the samples simulate no AR
// process.
TEST(SimulatedArModulus, TheLargestRootOfTheSimulatedArProcess) {
  struct Case {
    const char* what;
    ModelShape shape;
    bool pfactor;
    std::function<void(FittedModelRecord&)> set;
    // Zero stands for samples that simulate no AR process, as in the last two rows: one has no AR
    // weights, the other has a weight of 0.999 that its P-technique samples do not use.
    double modulus;
  };
  const Case cases[] = {
      {"one lag", {3, 1, 1, 1, 2, false}, false, [](FittedModelRecord& r) { r.A(1, 1, 1) = -0.99996; }, 0.99996},
      // f(t) = 1.5 f(t-1) - 0.56 f(t-2): z^2 - 1.5 z + 0.56 = (z - 0.8)(z - 0.7).
      {"two lags", {3, 1, 2, 0, 2, false}, false,
       [](FittedModelRecord& r) {
         // The first index of A is the lag, so the two weights of the polynomial go to A(1, 1, 1)
         // and A(2, 1, 1). The answer is the larger root, 0.8, and not the largest weight, 1.5.
         r.A(1, 1, 1) = 1.5;
         r.A(2, 1, 1) = -0.56;
       },
       0.8},
      // [0.5 -0.6; 0.6 0.5]: eigenvalues 0.5 +- 0.6i.
      {"complex roots of two factors", {4, 2, 1, 0, 1, false}, false,
       [](FittedModelRecord& r) {
         // The diagonal holds the real part and the off-diagonal pair, with opposite signs, the
         // imaginary part: the modulus is sqrt(0.25 + 0.36), about 0.78. With equal signs the
         // roots would be real, 1.1 and -0.1.
         r.A(1, 1, 1) = r.A(1, 2, 2) = 0.5;
         r.A(1, 1, 2) = -0.6;
         r.A(1, 2, 1) = 0.6;
       },
       std::sqrt(0.61)},
      {"no AR weights", {3, 1, 0, 1, 1, false}, false, [](FittedModelRecord&) {}, 0.0},
      {"P-technique samples", {3, 1, 1, 0, 1, false}, true, [](FittedModelRecord& r) { r.A(1, 1, 1) = 0.999; },
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FittedModelRecord record = fitted_record(c.shape, 0.0);
    c.set(record);
    EXPECT_NEAR(simulated_ar_modulus(record, c.pfactor), c.modulus, 1e-14);
  }
}

}  // namespace
