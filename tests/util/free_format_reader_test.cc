/*
 * Pins down the reading of free-format numbers, first token by token and then as lists of n values
 * that may run over several lines. The token parsers report success and write their output only
 * then. The list readers replace the output vector, return a status with the place where the list
 * stood, and leave the stream at the line after the one they ended on. Several tests read on from
 * the same stream to check that last point, so the order of their reads matters.
 */
#include "util/free_format_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "util/text_file.h"

namespace {

struct RealToken {
  const char* token;
  bool accepted;
  // Not compared when the token is refused.
  double value;
};

TEST(ParseFreeReal, AcceptsTheFortranRealForms) {
  // Accepted and refused as gfortran 12 reads each token with read(t,*) x.
  const RealToken cases[] = {
      {"1", true, 1.0},         {"-2.", true, -2.0},      {".5", true, 0.5},
      {"+.5", true, 0.5},       {"1E3", true, 1000.0},    {"1e-3", true, 1e-3},
      {"1D-3", true, 1e-3},     {"1d+3", true, 1000.0},   {"1.5+3", true, 1500.0},
      {"1.5-3", true, 1.5e-3},  {"1+3", true, 1000.0},    {"3.E4", true, 3e4},
      {"5.e-1", true, 0.5},     {"-0.0", true, -0.0},     {"0.1", true, 0.1},
      {"1e-400", true, 0.0},    {"4.9e-324", true, 4.9e-324},
      {"", false, 0},           {".", false, 0},          {"-", false, 0},
      {"+", false, 0},          {"e5", false, 0},         {"1e", false, 0},
      {"1.5e+", false, 0},      {"1.5x", false, 0},       {"--1", false, 0},
      {"1.2.3", false, 0},      {".e3", false, 0},        {"1.5E+3.", false, 0},
      {"0x10", false, 0},       {"1_8", false, 0},        {"1.5D", false, 0},
      {"1E+", false, 0},        {"+-1", false, 0},        {" 1", false, 0},
      // gfortran reads these; a data value that is not finite has no
      // meaning here, so they are refused like any other bad value.
      {"inf", false, 0},        {"nan", false, 0},        {"Infinity", false, 0},
      {"1q3", false, 0},        {"1e400", false, 0},
  };
  for (const RealToken& c : cases) {
    SCOPED_TRACE(std::string("token '") + c.token + "'");
    // No accepted token has this value, so finding it afterwards shows that a refused token left
    // the output untouched.
    double value = -999.0;
    EXPECT_EQ(parse_free_real(c.token, value), c.accepted);
    if (c.accepted) {
      // The comparison is exact, without a tolerance: the parser must give the same double as the
      // compiler does for the literal.
      EXPECT_EQ(value, c.value);
      // Needed for "-0.0", because -0.0 == 0.0 holds and the check above would miss a lost sign.
      EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    } else {
      EXPECT_EQ(value, -999.0);
    }
  }
}

// The first token has more digits than a double can hold, and the second lies just below the
// smallest normal double, where precision shrinks. Both must still give the nearest double.
TEST(ParseFreeReal, RoundsCorrectly) {
  double value = 0.0;
  ASSERT_TRUE(parse_free_real("0.1000000000000000055511151231257827", value));
  EXPECT_EQ(value, 0.1);
  ASSERT_TRUE(parse_free_real("2.2250738585072011D-308", value));
  EXPECT_EQ(value, 2.2250738585072011e-308);
}

TEST(ParseFreeInteger, AcceptsSignedDigitsInRange) {
  struct IntegerToken {
    const char* token;
    bool accepted;
    int value;
  };
  // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int. One step beyond either limit is not clamped: "2147483648" is refused like malformed text.
  const IntegerToken cases[] = {
      {"1", true, 1},          {"+3", true, 3},      {"-17", true, -17},
      {"007", true, 7},        {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0},
      {"-2.", false, 0},       {"1.0", false, 0},    {"1E3", false, 0},
      {"", false, 0},          {"-", false, 0},      {"1x", false, 0},
  };
  for (const IntegerToken& c : cases) {
    SCOPED_TRACE(std::string("token '") + c.token + "'");
    int value = -999;
    EXPECT_EQ(parse_free_integer(c.token, value), c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : -999);
  }
}

struct ListCase {
  const char* what;
  const char* text;
  int n;
  FreeReadStatus status;
  // What was read before the list ended, also when it ended early: "1 x2 3" leaves {1}.
  std::vector<double> values;
  // Empty unless the status is bad_value. A missing value has no text of its own, so the comma
  // stands for it, as in "1,,3".
  const char* bad_token;
  const char* next_line;  // what the next list reads first, "" at end of file
};

TEST(ReadFreeReals, ReadsListsOverLinesAndSkipsTheRestOfTheLast) {
  // For "5*2 9" with n = 3 the list takes three copies of 2; the other two copies and the 9 go
  // with the rest of the line, and the next read starts at "next".
  const ListCase cases[] = {
      {"blanks, commas and line ends", "1 2, 3\n4,5 extra junk\nnext\n", 5, FreeReadStatus::ok,
       {1, 2, 3, 4, 5}, "", "next"},
      {"tabs and carriage returns", "1\t2\r\n3\r\nnext\r\n", 3, FreeReadStatus::ok, {1, 2, 3}, "", "next"},
      {"blank lines are skipped", "\n   \n1\n\n2\nnext\n", 2, FreeReadStatus::ok, {1, 2}, "", "next"},
      {"repeat counts", "2*1.5 3*0\nnext\n", 4, FreeReadStatus::ok, {1.5, 1.5, 0, 0}, "", "next"},
      {"exponent letters", "1.5D-3 2d2 1E1 -4e+0 1.5+3\nnext\n", 5, FreeReadStatus::ok,
       {1.5e-3, 200, 10, -4, 1500}, "", "next"},
      {"a comma after a line end separates", " 1 2\n ,3\nnext\n", 3, FreeReadStatus::ok, {1, 2, 3}, "",
       "next"},
      {"a slash ends the list", "1 2/ 3\nnext\n", 4, FreeReadStatus::slash, {1, 2}, "", "next"},
      {"a slash right after a comma", "1,/\nnext\n", 2, FreeReadStatus::slash, {1}, "", "next"},
      {"a slash on a later line", "1\n/ 2\nnext\n", 2, FreeReadStatus::slash, {1}, "", "next"},
      {"end of file", "1 2\n3\n", 5, FreeReadStatus::end_of_file, {1, 2, 3}, "", ""},
      {"empty file", "", 1, FreeReadStatus::end_of_file, {}, "", ""},
      {"a bad value", "1 x2 3\nnext\n", 3, FreeReadStatus::bad_value, {1}, "x2", "next"},
      {"a bad value glued to a number", "1 2.5q\nnext\n", 2, FreeReadStatus::bad_value, {1}, "2.5q", "next"},
      {"two commas leave an empty value", "1,,3\nnext\n", 3, FreeReadStatus::bad_value, {1}, ",", "next"},
      {"a leading comma leaves an empty value", ",1\nnext\n", 1, FreeReadStatus::bad_value, {}, ",", "next"},
      {"a repeat count of zero", "0*3\nnext\n", 1, FreeReadStatus::bad_value, {}, "0*3", "next"},
      {"a repeat of nothing", "2* 3\nnext\n", 2, FreeReadStatus::bad_value, {}, "2*", "next"},
      {"repeats beyond the list are dropped", "5*2 9\nnext\n", 3, FreeReadStatus::ok, {2, 2, 2}, "", "next"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    // Starts with two values so that a reader that appends, or leaves the vector alone on an empty
    // file, fails the comparison.
    std::vector<double> out = {-1.0, -1.0};
    const FreeReadResult result = read_free_reals(in, c.n, out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(out, c.values);
    EXPECT_EQ(result.bad_token, c.bad_token);
    std::string next;
    // At the end of the file next stays empty, which is what next_line then expects. In the case
    // with "\r\n" line ends the carriage return must be gone by the comparison.
    if (read_text_record(in, next)) next = trim_trailing_blanks(next);
    EXPECT_EQ(next, c.next_line);
  }
}

// The lines a list took its values from, counted on the stream from its
// start, the line it ended on and what that line holds behind the list.
TEST(ReadFreeReals, TellsWhereTheListStood) {
  struct Case {
    const char* what;
    const char* text;
    int n;
    std::vector<std::pair<long, int>> lines;  // line number, values taken
    long end_line;
    // Counts dropped copies but nothing behind a slash. In "4 3*5 /9" the list of 5 still needs
    // two values, takes 4 and one 5, and leaves 2.
    int left;
    // "1,5 2" is marked, but "1,2,3" and "1, 2" are not, so a comma between digits alone is not
    // enough.
    std::vector<long> decimal_comma_lines;
  };
  const Case cases[] = {
      {"over lines, blank lines skipped", "1 2\n\n3\n4 5 6 7\n", 4, {{2, 2}, {4, 1}, {5, 1}}, 5, 3, {}},
      {"repeat counts and dropped copies", "2*1 3\n4 3*5 /9\n", 5, {{2, 3}, {3, 2}}, 3, 2, {}},
      {"a slash ends what is left", "1 2 3 / 4 5\n", 3, {{2, 3}}, 2, 0, {}},
      {"a slash before the end", "1\n2 /\n", 3, {{2, 1}, {3, 1}}, 3, 0, {}},
      {"end of the file", "1\n\n", 3, {{2, 1}}, 3, 0, {}},
      {"a bad value", "1\n2 x\n", 3, {{2, 1}, {3, 1}}, 3, 0, {}},
      {"decimal commas", "1,5 2\n1,2,3\n1, 2\n", 7, {{2, 3}, {3, 3}, {4, 1}}, 4, 1, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra line is read before the list, so line numbers starting at 2 show that the count
    // belongs to the stream and not to the list.
    std::istringstream in(std::string("a line before the list\n") + c.text);
    std::string first;
    ASSERT_TRUE(read_text_record(in, first));
    std::vector<double> out;
    const FreeReadResult result = read_free_reals(in, c.n, out);
    // The per-line entries are flattened into pairs and line numbers, which EXPECT_EQ can compare
    // and print.
    std::vector<std::pair<long, int>> lines;
    std::vector<long> decimal_comma_lines;
    for (const FreeLineValues& line : result.lines) {
      lines.emplace_back(line.line, line.values);
      if (line.decimal_comma) decimal_comma_lines.push_back(line.line);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(result.end_line, c.end_line);
    EXPECT_EQ(result.left_on_end_line, c.left);
    EXPECT_EQ(decimal_comma_lines, c.decimal_comma_lines);
  }
}

TEST(ReadFreeReals, KeepsOnly256CharactersOfALine) {
  // A value that starts beyond column 256 is cut away with the line end.
  const std::string line = std::string(254, ' ') + "1 2";
  // The 1 stands in column 255 and the 2 in column 257. The first line therefore gives one value,
  // and the list goes on to the next line for the 3.
  std::istringstream in(line + "\n3\n");
  std::vector<double> out;
  EXPECT_EQ(read_free_reals(in, 2, out).status, FreeReadStatus::ok);
  EXPECT_EQ(out, (std::vector<double>{1, 3}));
}

TEST(ReadFreeIntegers, ReadsCodesAndRefusesReals) {
  // One stream serves all four reads, each starting on the line after the previous list.
  std::istringstream in("3*0 -5, +7\n8 9\n1 2.5\n");
  std::vector<int> out;
  EXPECT_EQ(read_free_integers(in, 5, out).status, FreeReadStatus::ok);
  EXPECT_EQ(out, (std::vector<int>{0, 0, 0, -5, 7}));
  EXPECT_EQ(read_free_integers(in, 2, out).status, FreeReadStatus::ok);
  EXPECT_EQ(out, (std::vector<int>{8, 9}));
  // A real is refused, not truncated to 2; the 1 before it stays in the output.
  const FreeReadResult bad = read_free_integers(in, 2, out);
  EXPECT_EQ(bad.status, FreeReadStatus::bad_value);
  EXPECT_EQ(bad.bad_token, "2.5");
  EXPECT_EQ(out, (std::vector<int>{1}));
  // The line with the bad value has been used up, so nothing is left to read, and the 1 from the
  // failed list must be cleared.
  EXPECT_EQ(read_free_integers(in, 1, out).status, FreeReadStatus::end_of_file);
  EXPECT_TRUE(out.empty());
}

}  // namespace
