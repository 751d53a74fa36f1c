// The numbering of the reported quantities: the worked example, and for a
// table of models the invariants that every number 1..Ncount is used once,
// in block order (loadings, AR, MA, Psi, eps, Theta11, Phi), column by
// column within a matrix, with exactly the elements the patterns report and
// a count that a second formula (the count of reported elements) confirms.
#include "bootstrap/summaries/quantity_numbering.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "summaries_test_support.h"
#include "util/fatal_stop.h"

namespace {

// The arguments after the type set mv, nf, nar, nma and nlag, here 3, 1, 1, 0 and 1. The blocks
// then take 3 loadings, 1 AR weight, no MA weight, 1 Psi, 3 eps, 1 Theta11 and 1 lag-1 Phi, which
// makes Ncount 10.
TEST(NumberReportedQuantities, WorkedExampleOfOneFactorAr1) {
  const ModelSpecification spec = summary_model(kExploratory, 3, 1, 1, 0, 1);
  std::ostringstream console;
  const QuantityIndex x = number_reported_quantities(spec, console);
  EXPECT_EQ(x.INDEX_L(1, 1), 1);
  EXPECT_EQ(x.INDEX_L(2, 1), 2);
  EXPECT_EQ(x.INDEX_L(3, 1), 3);
  EXPECT_EQ(x.INDEX_A(1, 1, 1), 4);
  EXPECT_TRUE(x.INDEX_B.empty());
  EXPECT_EQ(x.INDEX_Psi(1, 1), 5);
  EXPECT_EQ(x.Index_eps(1), 6);
  EXPECT_EQ(x.Index_eps(3), 8);
  EXPECT_EQ(x.INDEX_Theta11(1, 1), 9);
  // A single factor has no pair above the diagonal, so lag 0 takes no number and lag 1 follows
  // Theta11 directly.
  EXPECT_EQ(x.INDEX_Phi(0, 1, 1), 0);
  EXPECT_EQ(x.INDEX_Phi(1, 1, 1), 10);
  EXPECT_EQ(x.Ncount, 10);
  EXPECT_TRUE(console.str().empty());
}

// The numbers of one table in the loop order of its block.
std::vector<int> in_block_order(const IntMatrix& x, bool upper_only, bool strict = false) {
  // Cells without a number are pushed as 0 rather than dropped, so the caller has to skip zeros
  // when it checks the sequence.
  std::vector<int> v;
  for (int j = 1; j <= x.cols(); ++j)
    for (int i = 1; i <= (upper_only ? (strict ? j - 1 : j) : x.rows()); ++i) v.push_back(x(i, j));
  return v;
}

struct Case {
  const char* what;
  ModelSpecification spec;
};

// The specification comes in by value, so a table entry alters its own copy. The lambdas capture
// nothing and therefore convert to the plain function pointer.
ModelSpecification with_fixed(ModelSpecification s, void (*fix)(ModelSpecification&)) {
  fix(s);
  return s;
}

TEST(NumberReportedQuantities, UsesEveryNumberOnceInBlockOrder) {
  const std::vector<Case> cases = {
      {"exploratory, one factor", summary_model(kExploratory, 4, 1, 1, 1, 2)},
      {"exploratory, nlag 0", summary_model(kExploratory, 4, 2, 1, 0, 0)},
      {"exploratory, nar 2 nma 1", summary_model(kExploratory, 5, 3, 2, 1, 3)},
      {"confirmatory, every loading fixed",
       with_fixed(summary_model(kConfirmatory, 3, 2, 1, 0, 1), [](ModelSpecification& s) { s.loadfix.fill(0); })},
      {"confirmatory, diagonal psi, simple structure",
       with_fixed(summary_model(kConfirmatory, 4, 2, 0, 1, 2),
                  [](ModelSpecification& s) {
                    // Psi is symmetric, so both mirror cells are fixed together to keep the
                    // pattern consistent.
                    s.psifix(1, 2) = s.psifix(2, 1) = 0;
                    s.loadfix(3, 1) = s.loadfix(4, 1) = s.loadfix(1, 2) = s.loadfix(2, 2) = 0;
                    s.Bfix(1, 2, 1) = 0;
                  })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModelSpecification& s = c.spec;
    std::ostringstream console;
    const QuantityIndex x = number_reported_quantities(s, console);
    // An exploratory model reports its elements whatever the fix patterns hold, so the patterns
    // count for confirmatory models alone.
    const bool all = s.fatype == kExploratory;

    // Elements with a number, in the order of the numbering.
    std::vector<int> order = in_block_order(x.INDEX_L, false);
    for (int l = 1; l <= s.nar; ++l)
      for (int j = 1; j <= s.nf; ++j)
        for (int i = 1; i <= s.nf; ++i) order.push_back(x.INDEX_A(l, i, j));
    for (int l = 1; l <= s.nma; ++l)
      for (int j = 1; j <= s.nf; ++j)
        for (int i = 1; i <= s.nf; ++i) order.push_back(x.INDEX_B(l, i, j));
    const std::vector<int> psi = in_block_order(x.INDEX_Psi, true);
    order.insert(order.end(), psi.begin(), psi.end());
    for (int i = 1; i <= s.mv; ++i) order.push_back(x.Index_eps(i));
    const std::vector<int> theta = in_block_order(x.INDEX_Theta11, true);
    order.insert(order.end(), theta.begin(), theta.end());
    for (int j = 1; j <= s.nf; ++j)
      for (int i = 1; i < j; ++i) order.push_back(x.INDEX_Phi(0, i, j));
    for (int l = 1; l <= s.nlag; ++l)
      for (int j = 1; j <= s.nf; ++j)
        for (int i = 1; i <= s.nf; ++i) order.push_back(x.INDEX_Phi(l, i, j));

    // The nonzero entries must read 1, 2, 3 and so on along the walk, so a gap, a duplicate or a
    // swapped block fails at the first entry concerned. The comparison with Ncount afterwards
    // catches a count that runs past the last number given out.
    int next = 0;
    for (int k : order) {
      if (k != 0) {
        EXPECT_EQ(k, ++next);
      }
    }
    EXPECT_EQ(next, x.Ncount);

    // The count of reported elements, from the patterns.
    int free = 0;
    // The condition adds 1 or 0 per element. For the first case (mv 4, nf 1, nar 1, nma 1, nlag 2)
    // the four loops give 4 + 1 + 1 + 1 = 7, and the fixed-size blocks add 4 + 1 + 0 + 2, so
    // Ncount is 14.
    for (int c2 = 0; c2 < s.loadfix.size(); ++c2) free += all || s.loadfix.data()[c2] != 0;
    for (int c2 = 0; c2 < s.Afix.size(); ++c2) free += all || s.Afix.data()[c2] != 0;
    for (int c2 = 0; c2 < s.Bfix.size(); ++c2) free += all || s.Bfix.data()[c2] != 0;
    for (int j = 1; j <= s.nf; ++j)
      for (int i = 1; i <= j; ++i) free += all || s.psifix(i, j) != 0;
    EXPECT_EQ(x.Ncount, free + s.mv + s.nf * (s.nf + 1) / 2 + s.nf * (s.nf - 1) / 2 + s.nlag * s.nf * s.nf);
    EXPECT_GE(x.Ncount, s.mv);

    // Unreported cells: fixed elements, the lower triangles, the lag-0 diagonal.
    for (int j = 1; j <= s.nf; ++j)
      for (int i = 1; i <= s.mv; ++i) {
        // Comparing the two conditions tests both directions: a fixed loading has no number, and a
        // free one must have one.
        EXPECT_EQ(x.INDEX_L(i, j) == 0, !all && s.loadfix(i, j) == 0);
      }
    for (int j = 1; j <= s.nf; ++j)
      for (int i = 1; i <= s.nf; ++i) {
        // The numbering itself fills the upper triangle and the diagonal of the symmetric tables
        // and leaves 0 below.
        if (i > j) {
          EXPECT_EQ(x.INDEX_Psi(i, j), 0);
          EXPECT_EQ(x.INDEX_Theta11(i, j), 0);
        } else {
          EXPECT_EQ(x.INDEX_Psi(i, j) == 0, !all && s.psifix(i, j) == 0);
          EXPECT_NE(x.INDEX_Theta11(i, j), 0);
        }
        EXPECT_EQ(x.INDEX_Phi(0, i, j) == 0, i >= j);
      }
    EXPECT_EQ(x.INDEX_A.dim1(), s.nar);
    EXPECT_EQ(x.INDEX_B.dim1(), s.nma);
    EXPECT_EQ(x.INDEX_Phi.max_lag(), s.nlag);
  }
}

// With no loading to number, the counter must not skip ahead by the size of the loading matrix:
// the AR weight gets 1, not 4.
TEST(NumberReportedQuantities, ConfirmatoryModelWithEveryLoadingFixedStartsAtTheFirstWeight) {
  ModelSpecification s = summary_model(kConfirmatory, 3, 1, 1, 0, 1);
  s.loadfix.fill(0);
  std::ostringstream console;
  const QuantityIndex x = number_reported_quantities(s, console);
  EXPECT_EQ(x.INDEX_L, IntMatrix(3, 1, 0));
  EXPECT_EQ(x.INDEX_A(1, 1, 1), 1);
  // The terms are the AR weight, Psi, three eps, Theta11, no lag-0 correlation and one lag-1
  // correlation, 7 in total.
  EXPECT_EQ(x.Ncount, 1 + 1 + 3 + 1 + 0 + 1);
}

// Type 3 is neither exploratory nor confirmatory. The message has to reach the console before the
// throw, since the text is read after the exception has been caught.
TEST(NumberReportedQuantities, AnotherTypeStopsTheRun) {
  ModelSpecification s = summary_model(kConfirmatory, 3, 1, 1, 0, 1);
  s.fatype = 3;
  std::ostringstream console;
  EXPECT_THROW((void)number_reported_quantities(s, console), FatalStop);
  EXPECT_EQ(console.str(), " Error in specifying the dynamic factor analysis type\n");
}

}  // namespace
