/*
 * Checks how flagged manifest variables are removed from a model: which rows survive, how column
 * markers are renumbered and what message is written. The test models store values that reveal
 * their original row, so a row that moved to the wrong place shows up in any field.
 * delete_manifest_variables is tested as a whole, once where it deletes and once for the cases in
 * which it must leave the model alone. renumber_column_sign and write_deletion_message are also
 * called directly, for edge cases that are awkward to reach through it.
 */
#include "analysis/variable_deletion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/matrix_builders.h"
#include "support/text_lines.h"

namespace {

// Pads the name with blanks to 8 characters. The name must not be longer than that, because the
// unsigned difference would wrap round to a huge count; five digits after VAR is the limit.
std::string name_of(int i) {
  std::string name = "VAR" + std::to_string(i);
  return name + std::string(8 - name.size(), ' ');
}

// An exploratory single-individual model of mv variables and two factors,
// whose variable-indexed fields say which variable each row belongs to.
ModelSpecification model_of(int mv) {
  ModelSpecification spec;
  spec.mv = mv;
  spec.nf = 2;
  spec.nsubject = 1;
  spec.fatype = 1;
  // A cutoff this small is printed with two decimals, which is why the message in the first test
  // ends in 0.00.
  spec.CSD = 1e-10;
  spec.mnames.assign(mv, "");
  spec.mtarget.assign(mv, 2, 9.0);
  spec.loadval.assign(mv, 2, 0.0);
  spec.loadfix.assign(mv, 2, 1);
  spec.loadequ.assign(mv, 2, 0);
  for (int i = 1; i <= mv; ++i) {
    spec.mnames(i) = name_of(i);
    // Row i holds i, 0.1 * i and 10 + i in these three fields, so row 3 is known by 3, 0.3 and 13
    // wherever it ends up.
    spec.loadval(i, 1) = i;
    spec.mtarget(i, 2) = 0.1 * i;
    spec.loadequ(i, 2) = 10 + i;
  }
  spec.column_sign.assign(2, 0);
  return spec;
}

// The result has one entry per variable, counted from 1, and 1 means delete. For mv = 5 and {2, 4}
// it is 0, 1, 0, 1, 0.
IntVector flags_of(int mv, const std::vector<int>& deleted) {
  IntVector flags(mv, 0);
  for (int i : deleted) flags(i) = 1;
  return flags;
}

TEST(DeleteManifestVariables, KeepsTheOtherVariablesInOrderInEveryField) {
  ModelSpecification spec = model_of(5);
  // Marker 5 points at a variable that stays, and marker 2 at one that is deleted.
  spec.column_sign(1) = 5;
  spec.column_sign(2) = 2;
  spec.epsval.assign(5, 0.0);
  spec.rhoval.assign(5, 0.0);
  spec.xiequ.assign(5, 0);
  for (int i = 1; i <= 5; ++i) {
    spec.epsval(i) = i;
    spec.rhoval(i) = 0.1 * i;
    spec.xiequ(i) = 20 + i;
  }
  IntMatrix loadfix_fake(5, 2, 7);
  IntVector SmallSD = flags_of(5, {2, 4});
  LaggedArray Sigma = numbered_lagged(2, 5);
  std::vector<LaggedArray> Tsigma(1, numbered_lagged(2, 5));
  std::ostringstream report;
  const std::vector<int> deleted = delete_manifest_variables(spec, loadfix_fake, SmallSD, Sigma, Tsigma, report);

  EXPECT_EQ(deleted, (std::vector<int>{2, 4}));
  EXPECT_TRUE(SmallSD.empty());
  EXPECT_EQ(spec.mv, 3);
  const int kept[] = {1, 3, 5};
  ASSERT_EQ(Sigma.rows(), 3);
  ASSERT_EQ(Sigma.max_lag(), 2);
  for (int a = 1; a <= 3; ++a) {
    EXPECT_EQ(spec.mnames(a), name_of(kept[a - 1]));
    EXPECT_EQ(spec.loadval(a, 1), kept[a - 1]);
    EXPECT_EQ(spec.mtarget(a, 2), 0.1 * kept[a - 1]);
    EXPECT_EQ(spec.loadequ(a, 2), 10 + kept[a - 1]) << "groups keep their numbers";
    EXPECT_EQ(spec.epsval(a), kept[a - 1]);
    EXPECT_EQ(spec.rhoval(a), 0.1 * kept[a - 1]);
    EXPECT_EQ(spec.xiequ(a), 20 + kept[a - 1]);
    // The fill encodes lag, row and column as 1000 k + 10 i + j. New cell (2, 3) at lag 1 must
    // hold 1000 + 30 + 5 = 1035, the old cell (3, 5).
    for (int b = 1; b <= 3; ++b)
      for (int k = 0; k <= 2; ++k) EXPECT_EQ(Sigma(k, a, b), 1000.0 * k + 10.0 * kept[a - 1] + kept[b - 1]);
  }
  EXPECT_EQ(spec.loadfix, IntMatrix(3, 2, 1));
  // This array and Tsigma are not condensed like the others: they come back in the new size,
  // filled with zeros, and their old contents are gone.
  EXPECT_EQ(loadfix_fake, IntMatrix(3, 2, 0));
  EXPECT_EQ(Tsigma[0], LaggedArray(2, 3, 3, 0.0));
  // Two deleted variables lie below 5, so the marker becomes 5 - 2 = 3. The other marker lost its
  // variable and becomes 0.
  EXPECT_EQ(spec.column_sign(1), 3);
  EXPECT_EQ(spec.column_sign(2), 0);

  const std::vector<std::string> lines = lines_of(report.str());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2],
            " The following variables will be deleted upon user request or because their SDs are smaller than "
            "    0.00");
  // Names keep their 8 columns and are separated by 4 blanks, so the line ends in the padding of
  // VAR4.
  EXPECT_EQ(lines[3], "VAR2        VAR4    ");
  EXPECT_NE(lines[4].find(" The number of manifest variables becomes "), std::string::npos);
  EXPECT_EQ(lines[4].substr(lines[4].size() - 2), " 3");
}

// A marker falls by the number of deleted variables below it, and becomes 0 if its own variable
// goes. In the first case 5 becomes 3, 2 becomes 0, and 3 becomes 2 because only variable 2 lies
// below it. A marker that is 0 from the start stays 0.
TEST(RenumberColumnSign, MarkersFollowTheirRowsOrBecomeZero) {
  struct Case {
    const char* what;
    std::vector<int> markers;
    int mv;
    std::vector<int> deleted;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"two deleted below and on markers", {5, 2, 3}, 5, {2, 4}, {3, 0, 2}},
      {"a marker on the deleted first variable", {0, 1}, 2, {1}, {0, 0}},
      {"markers above, on and below one deletion", {5, 2, 1}, 6, {2}, {4, 0, 1}},
      {"the last variable deleted", {3, 2}, 3, {3}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IntVector markers(static_cast<int>(c.markers.size()));
    for (int f = 1; f <= markers.size(); ++f) markers(f) = c.markers[static_cast<std::size_t>(f - 1)];
    const IntVector out = renumber_column_sign(markers, flags_of(c.mv, c.deleted));
    for (int f = 1; f <= out.size(); ++f) EXPECT_EQ(out(f), c.expected[static_cast<std::size_t>(f - 1)]) << f;
  }
}

// Deleting needs three things at once: an exploratory model, a single individual and at least one
// flag. Each case breaks exactly one of them and expects an empty result, no message and unchanged
// data.
TEST(DeleteManifestVariables, OnlyASingleIndividualExploratoryAnalysisDeletes) {
  struct Case {
    const char* what;
    int nsubject;
    int fatype;
    std::vector<int> deleted;
  };
  const Case cases[] = {
      {"confirmatory", 1, 2, {2}},
      {"two individuals", 2, 1, {2}},
      {"no flag set", 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification spec = model_of(4);
    spec.nsubject = c.nsubject;
    spec.fatype = c.fatype;
    const ModelSpecification before = spec;
    IntMatrix loadfix_fake(4, 2, 7);
    IntVector SmallSD = flags_of(4, c.deleted);
    LaggedArray Sigma = numbered_lagged(1, 4);
    // One array per individual, so that the case of two individuals has input of the proper
    // length.
    std::vector<LaggedArray> Tsigma(static_cast<std::size_t>(c.nsubject), numbered_lagged(1, 4));
    std::ostringstream report;
    EXPECT_TRUE(delete_manifest_variables(spec, loadfix_fake, SmallSD, Sigma, Tsigma, report).empty());
    EXPECT_EQ(report.str(), "");
    EXPECT_TRUE(SmallSD.empty()) << "the flags are released in every case";
    EXPECT_EQ(spec.mv, 4);
    EXPECT_EQ(spec.mnames, before.mnames);
    EXPECT_EQ(Sigma, numbered_lagged(1, 4));
    EXPECT_EQ(loadfix_fake, IntMatrix(4, 2, 7));
  }
}

// The two empty lines belong to a full line of ten names and not to the gap before more names, so
// exactly ten names are followed by them as well.
TEST(WriteDeletionMessage, TenNamesToALineWithTwoEmptyLinesAfterEachFullLine) {
  struct Case {
    const char* what;
    int deleted;
    std::vector<std::string> name_lines;  // the lines between the cutoff line and the count line
  };
  const std::string ten = "VAR1        VAR2        VAR3        VAR4        VAR5        VAR6        VAR7        "
                          "VAR8        VAR9        VAR10   ";
  const Case cases[] = {
      {"eleven names", 11, {ten, "", "", "VAR11   "}},
      {"twelve names", 12, {ten, "", "", "VAR11       VAR12   "}},
      {"exactly ten", 10, {ten, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (int i = 1; i <= c.deleted; ++i) names.push_back(name_of(i));
    std::ostringstream report;
    write_deletion_message(report, 0.5, names, 3);
    const std::vector<std::string> lines = lines_of(report.str());
    // The 4 are the two empty lines at the top, the cutoff line and the count line; the names
    // start at index 3.
    ASSERT_EQ(lines.size(), c.name_lines.size() + 4);
    EXPECT_EQ(lines[2].substr(lines[2].size() - 8), "    0.50");
    for (std::size_t n = 0; n < c.name_lines.size(); ++n) EXPECT_EQ(lines[3 + n], c.name_lines[n]) << n;
    EXPECT_EQ(lines.back().substr(lines.back().size() - 2), " 3");
  }
}

}  // namespace
