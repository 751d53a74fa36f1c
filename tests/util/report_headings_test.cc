/*
 * Checks report headings, dash lines and integer fields byte for byte: each printer writes into a
 * string stream whose full text is compared, so blanks and line ends count as much as letters.
 */
#include "util/report_headings.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

struct TitleCase {
  const char* what;
  const char* title;
  const char* expected;
};

const std::string kDashes(80, '-');

}  // namespace

TEST(PrintStarBoxTitle, FramesTheTrimmedTitleWithAsterisks) {
  // The frame is as wide as the trimmed title plus four: RESULTS has 7 characters, so 11
  // asterisks. A blank title trims to nothing and still gets a frame of 4.
  const TitleCase cases[] = {
      {"seven characters", "RESULTS", " ***********\n * RESULTS *\n ***********\n"},
      {"outer blanks dropped, inner kept", "   Fit  of model   ",
       " *****************\n * Fit  of model *\n *****************\n"},
      {"only blanks", "     ", " ****\n *  *\n ****\n"},
      {"empty", "", " ****\n *  *\n ****\n"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    print_star_box_title(out, c.title);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(PrintBoxedHeading, FramesTheTrimmedTitleInABox) {
  const TitleCase cases[] = {
      {"seven characters", "RESULTS", " o=========o\n | RESULTS |\n o=========o\n"},
      {"outer blanks dropped, inner kept", "  Factor loadings ", " o=================o\n | Factor loadings |\n o=================o\n"},
      {"only blanks", "   ", " o==o\n |  |\n o==o\n"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    print_boxed_heading(out, c.title);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(PrintDashLine, WritesTwoEmptyLinesAndEightyDashes) {
  std::ostringstream one;
  print_dash_line(one);
  EXPECT_EQ(one.str(), "\n\n" + kDashes + "\n");

  std::ostringstream two;
  print_dash_lines(two);
  EXPECT_EQ(two.str(), "\n\n" + kDashes + "\n" + kDashes + "\n");
}

TEST(IntToText, LeftAdjustsTheDigitsOrMarksOverflow) {
  struct Case {
    int value;
    int w;
    const char* text;
    int status;
  };
  // Zero gives an all-blank field with status 0, even at width 0, whereas 5 at width 0 is an
  // overflow. The minus sign takes a position, so -12 needs 3; at width 2 the field becomes an
  // asterisk and a blank.
  const Case cases[] = {
      {0, 5, "     ", 0},     {0, 0, "", 0},           {7, 3, "7  ", 0},
      {12345, 5, "12345", 0}, {12345, 4, "*   ", 1},    {-12, 3, "-12", 0},
      {-12, 2, "* ", 1},      {-12, 4, "-12 ", 0},      {5, 0, "", 1},
      {INT_MAX, 10, "2147483647", 0},                   {INT_MIN, 11, "-2147483648", 0},
      {INT_MIN, 10, "*         ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " into " + std::to_string(c.w));
    // The width is passed as the string's own size, and the x filling shows up in the comparison
    // if a position is left unwritten.
    std::string field(static_cast<std::size_t>(c.w), 'x');
    EXPECT_EQ(int_to_text(c.value, field), c.status);
    EXPECT_EQ(field, c.text);
  }
}
