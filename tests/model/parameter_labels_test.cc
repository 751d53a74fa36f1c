/*
 * Checks the text label stored for each numbered parameter and the listing written with it.
 * number_and_label first numbers the free elements of the specification and then calls
 * print_parameter_list, which relies on those numbers to place labels in fit.paraname. The labels
 * are stored whatever the print level, while the tests expect report text at printtype 20 and none
 * at 2 or 3. Most cases start from a small test specification and change the codes, groups or
 * sizes that affect the labels.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/process_model.h"
#include "support/test_models.h"
#include "support/text_lines.h"

namespace {

std::string padded(std::string text) {
  // Labels are stored at a fixed 20 characters with trailing blanks, so a comparison with the bare
  // text would fail. A longer text would be cut here.
  text.resize(20, ' ');
  return text;
}

// Splits at runs of white space, so lines that differ just in spacing compare equal.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

void number_and_label(ModelSpecification& spec, ModelFitState& fit, std::ostream& report) {
  std::ostringstream console;
  ProcessModel model(spec, fit);
  // Numbering must come first, because a label goes into the slot given by the number of its
  // element. Both calls share the report, so a test that expects it empty covers both of them.
  model.number_free_parameters(report, console);
  model.print_parameter_list(report);
}

ModelSpecification simple_structure_model() {
  ModelSpecification spec = make_test_specification(TestModelSizes{});
  // One marks a free loading and 0 a fixed one: variables 1 and 2 load on factor 1, variables 3
  // and 4 on factor 2.
  const int codes[4][2] = {{1, 0}, {1, 0}, {0, 1}, {0, 1}};
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 2; ++j) spec.loadfix(i, j) = codes[i - 1][j - 1];
  }
  return spec;
}

TEST(PrintParameterList, LabelsOfTheEighteenParameterExample) {
  ModelSpecification spec = simple_structure_model();
  ModelFitState fit;
  std::ostringstream report;
  number_and_label(spec, fit, report);
  // Labels follow the numbering order, with loadings taken column by column and A row by row: 4
  // loadings + 4 A + 2 D-Psi + 1 L-Psi + 4 Epsilon + 2 D-Theta + 1 L-Theta = 18.
  const char* expected[] = {"Lambda    1   1", "Lambda    2   1", "Lambda    3   2", "Lambda    4   2",
                            "A1: 1, 1",        "A1: 1, 2",        "A1: 2, 1",        "A1: 2, 2",
                            "D-Psi  1",        "D-Psi  2",        "L-Psi   2   1",   "Epsilon  1",
                            "Epsilon  2",      "Epsilon  3",      "Epsilon  4",      "D-Theta  1",
                            "D-Theta  2",      "L-Theta   2   1"};
  ASSERT_EQ(fit.paraname.size(), 18);
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(fit.paraname(k), padded(expected[k - 1])) << k;
  EXPECT_EQ(report.str(), "");  // PRINT = 2 writes nothing
}

TEST(PrintParameterList, GroupSlotTakesLastMembersLabel) {
  ModelSpecification spec = simple_structure_model();
  // Loadings (1,1) and (2,1) share parameter 1. Each member writes its label into the shared slot,
  // so the later one stays, and Lambda(3,2) moves from number 3 to 2.
  spec.loadequ(1, 1) = 4;
  spec.loadequ(2, 1) = 4;
  ModelFitState fit;
  std::ostringstream report;
  number_and_label(spec, fit, report);
  EXPECT_EQ(fit.npar(), 17);
  EXPECT_EQ(fit.paraname(1), padded("Lambda    2   1"));
  EXPECT_EQ(fit.paraname(2), padded("Lambda    3   2"));
}

TEST(PrintParameterList, LabelsOfStrictLowerTrianglesAndSpecificParts) {
  ModelSpecification spec = make_test_specification({.mv = 2, .nf = 3, .nar = 0, .nma = 1, .spear = 1});
  spec.loadfix.fill(0);
  spec.Bfix.fill(0);
  // The single free B element becomes parameter 1, as all loadings are fixed and there is no AR
  // part.
  spec.Bfix(1, 3, 2) = 1;
  ModelFitState fit;
  std::ostringstream report;
  number_and_label(spec, fit, report);
  // B 1, dpsi 3, kpsi 3, rho 2, xi 2, eps 2, dtheta 3, ktheta 3.
  ASSERT_EQ(fit.npar(), 19);
  EXPECT_EQ(fit.paraname(1), padded("B1: 3, 2"));
  // The strict lower triangle is labelled row by row: (2,1), (3,1), (3,2).
  EXPECT_EQ(fit.paraname(5), padded("L-Psi   2   1"));
  EXPECT_EQ(fit.paraname(6), padded("L-Psi   3   1"));
  EXPECT_EQ(fit.paraname(7), padded("L-Psi   3   2"));
  EXPECT_EQ(fit.paraname(8), padded("Rho  1"));
  EXPECT_EQ(fit.paraname(11), padded("Xi  2"));
  EXPECT_EQ(fit.paraname(12), padded("Epsilon  1"));
  EXPECT_EQ(fit.paraname(16), padded("D-Theta  3"));
  EXPECT_EQ(fit.paraname(19), padded("L-Theta   3   2"));
}

// An index too wide for its field widens it: the label still names its
// element (and stays within its 20 characters).
TEST(PrintParameterList, WideIndicesKeepTheirDigits) {
  struct Case {
    const char* what;
    TestModelSizes sizes;
    const char* label;
  };
  TestModelSizes many_variables;
  many_variables.mv = 1000;
  many_variables.nf = 1;
  TestModelSizes long_ar;
  long_ar.mv = 1;
  long_ar.nf = 1;
  long_ar.nar = 10;
  TestModelSizes many_factors;
  many_factors.mv = 100;
  many_factors.nf = 100;
  const Case cases[] = {
      {"eps index 1000", many_variables, "Epsilon 1000"},
      {"AR lag 10", long_ar, "A 10: 1, 1"},
      {"AR row 100", many_factors, "A1: 100, 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification spec = make_test_specification(c.sizes);
    ModelFitState fit;
    std::ostringstream report;
    number_and_label(spec, fit, report);
    bool found = false;
    // The position of the label depends on the sizes, so the whole list is searched. Comparing
    // with the padded text also requires a length of exactly 20.
    for (const std::string& name : fit.paraname) found = found || name == padded(c.label);
    EXPECT_TRUE(found);
  }
}

TEST(PrintParameterList, OneFactorHasNoLowerPsiLabels) {
  ModelSpecification spec = make_test_specification({.nf = 1});
  // Without print level 20 the report would be empty and the search for the kpsi heading below
  // would prove nothing.
  spec.printtype = 20;
  ModelFitState fit;
  std::ostringstream report;
  number_and_label(spec, fit, report);
  for (const std::string& name : fit.paraname) EXPECT_NE(name.substr(0, 5), "L-Psi");
  EXPECT_EQ(report.str().find("kpsi"), std::string::npos);
}

TEST(PrintParameterList, ListingAtPrint20) {
  ModelSpecification spec = make_test_specification({.mv = 2, .nf = 1});
  spec.printtype = 20;
  spec.loadval(1, 1) = 0.5;
  spec.loadval(2, 1) = 0.25;
  spec.Aval(1, 1, 1) = 0.3;
  spec.epsval(1) = 0.4;
  spec.epsval(2) = 0.6;
  ModelFitState fit;
  std::ostringstream report;
  number_and_label(spec, fit, report);
  // The codes are printed after numbering, hence 1001 to 1007 rather than the codes of the
  // specification. Integers take 10 columns, values take 8 with two decimals; loadings have one
  // line per variable, while eps is written on a single line. The 0.25 for dpsi and 0.75 for
  // dtheta are default starts, as the test does not set them.
  const std::vector<std::string> expected = {
      "", "", "    The second round", "", "",
      " fixed parameters for loadings", "      1001", "      1002",
      " next for equality constraints", "         0", "         0",
      " next for values", "    0.50", "    0.25",
      " fixed parameters for A", "      1003",
      " next for equality constraints", "         0",
      " next for values", "    0.30",
      " fixed for dpsi", "      1004", " equal for dpsi", "         0", " values for dpsi", "    0.25",
      " fixed for eps", "      1005      1006", " equal for eps", "         0         0",
      " values for eps", "    0.40    0.60",
      " fixed for dtheta", "      1007", " equal for dtheta", "         0", " values for dtheta", "    0.75",
      " the paranames?"};
  const std::vector<std::string> lines = lines_of(report.str());
  // Seven label lines and five target lines follow the fixed part. The check has to stop the test
  // on a mismatch, because the loops below index into lines.
  ASSERT_EQ(lines.size(), expected.size() + 7 + 5);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  // The label lines are free format: compared by their items.
  const std::vector<std::vector<std::string>> labels = {
      {"1", "Lambda", "1", "1"}, {"2", "Lambda", "2", "1"}, {"3", "A1:", "1,", "1"}, {"4", "D-Psi", "1"},
      {"5", "Epsilon", "1"},     {"6", "Epsilon", "2"},     {"7", "D-Theta", "1"}};
  for (std::size_t k = 0; k < labels.size(); ++k) {
    EXPECT_EQ(lines[expected.size() + k].substr(0, 1), " ");
    EXPECT_EQ(words_of(lines[expected.size() + k]), labels[k]) << "label line " << k;
  }
  // Targets that were not set print as 9.00.
  const std::vector<std::string> targets = {" targetL", "    9.00", "    9.00", " targetA", "    9.00"};
  for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(lines[expected.size() + 7 + i], targets[i]);
}

TEST(PrintParameterList, PrintLevelsOtherThan20WriteNothing) {
  for (int printtype : {2, 3}) {
    SCOPED_TRACE(printtype);
    ModelSpecification spec = simple_structure_model();
    spec.printtype = printtype;
    ModelFitState fit;
    std::ostringstream report;
    number_and_label(spec, fit, report);
    EXPECT_EQ(report.str(), "");
    // The labels are still stored when nothing is printed.
    EXPECT_EQ(fit.paraname(18), padded("L-Theta   2   1"));
  }
}

TEST(PrintParameterList, LongTargetRowsWrapAfterTenValues) {
  ModelSpecification spec = make_test_specification({.mv = 12, .nf = 12, .nar = 0, .nma = 1});
  spec.printtype = 20;
  // Marks the eleventh value of the row, so it must appear first on the continuation line.
  spec.mtarget(1, 11) = 0.0;
  ModelFitState fit;
  std::ostringstream report;
  number_and_label(spec, fit, report);
  const std::string text = report.str();
  const std::size_t at = text.find(" targetL\n");
  // Stops the test if the heading is absent, since substr would throw for npos.
  ASSERT_NE(at, std::string::npos);
  const std::vector<std::string> lines = lines_of(text.substr(at));
  std::string ten_nines;
  for (int j = 0; j < 10; ++j) ten_nines += "    9.00";
  EXPECT_EQ(lines[1], ten_nines);
  // The 12 values of the first row split as 10 + 2: the marked 0.00 and then the twelfth target.
  EXPECT_EQ(lines[2], "    0.00    9.00");
}

}  // namespace
