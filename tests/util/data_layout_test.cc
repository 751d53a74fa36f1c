/*
 * Checks how the line counts recorded by a list read are turned into a judgement about the layout
 * of a data block, and into text for the user. Each case reads a block with read_free_reals and
 * hands the result, not the values, to one_record_per_line and layout_misfit. The answer to the
 * first decides the record length given to the second, where 0 stands for free layout. The message
 * tests build most misfits by hand and compare whole sentences.
 */
#include "util/data_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "util/text_file.h"

namespace {

// Reads a block of n values from text, after one line that the block does
// not read, as the data readers do after a head line.
FreeReadResult read_block(const std::string& text, int n) {
  std::istringstream in(std::string("OPTIONS = ...\n") + text);
  std::string head;
  // An ASSERT macro can't stand here, since it needs a function that returns void.
  EXPECT_TRUE(read_text_record(in, head));
  std::vector<double> values;
  return read_free_reals(in, n, values);
}

// Comparing field by field lets a failure show which part differs; the caller's SCOPED_TRACE adds
// the case.
void expect_misfit(const LayoutMisfit& misfit, const LayoutMisfit& expected) {
  EXPECT_EQ(misfit.kind, expected.kind);
  EXPECT_EQ(misfit.line, expected.line);
  EXPECT_EQ(misfit.values, expected.values);
}

// Both sides of each rule: a block of n values whose records hold 3.
TEST(DataLayout, OneRecordPerLineOnlyWhenTheFirstLineHoldsOne) {
  using Kind = LayoutMisfit::Kind;
  struct Case {
    const char* what;
    const char* text;  // after one line that the block does not read
    int n;
    bool per_line;
    // The values field counts all that the line holds, also what the block does not take: for "1 2
    // 2*3" with n = 3 it is 4, as the second copy of 3 counts.
    LayoutMisfit misfit;
  };
  // A decimal comma goes before a wrong count: "4 5,5 6" gives 4 values where 3 are due, yet the
  // kind expected is decimal_comma.
  const Case cases[] = {
      {"one record per line", "1 2 3\n4 5 6\n", 6, true, {}},
      {"blank lines between records", "1 2 3\n\n4 5 6\n", 6, true, {}},
      {"commas only as separators", "1,2,3\n4, 5, 6\n", 6, true, {}},
      {"repeat counts count their copies", "2*1 2\n3*0\n", 6, true, {}},
      {"a slash after the last value", "1 2 3\n4 5 6 / notes\n", 6, true, {}},
      {"a line with one value too many", "1 2 3\n4 5 6 7\n8 9\n", 9, true, {Kind::count, 3, 4}},
      {"a record over two lines", "1 2 3\n4 5\n6\n", 6, true, {Kind::count, 3, 2}},
      {"the last line with one value too many", "1 2 3\n4 5 6 7\n", 6, true, {Kind::count, 3, 4}},
      {"the first line one value too many", "1 2 3 4\n5 6\n", 6, false, {}},
      {"free layout ending inside a line", "1 2 3 4\n5 6 7\n", 6, false, {Kind::left_over, 3, 3}},
      {"a dropped repeated copy", "1 2 2*3\n", 3, false, {Kind::left_over, 2, 4}},
      {"decimal commas", "1,5 2,5 3,5\n", 6, false, {Kind::decimal_comma, 2, 6}},
      {"a decimal comma on a later line", "1 2 3\n4 5,5 6\n", 6, true, {Kind::decimal_comma, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FreeReadResult read = read_block(c.text, c.n);
    // ASSERT ends the whole test here, not just this case, so later cases don't run after a failed
    // read.
    ASSERT_EQ(read.status, FreeReadStatus::ok);
    EXPECT_EQ(one_record_per_line(read, 3), c.per_line);
    // With 0 no line is held to a count, so "1 2 3 4", "5 6" passes for n = 6 because the block
    // ends with its line.
    expect_misfit(layout_misfit(read, c.per_line ? 3 : 0), c.misfit);
  }
}

// A list that the end of the file cuts short: its short line is found as
// in a list with more data after it, and a list of full lines has none.
TEST(DataLayout, AListCutShortByTheEndOfTheFileShowsItsShortLine) {
  using Kind = LayoutMisfit::Kind;
  struct Case {
    const char* what;
    const char* text;
    int per_line;
    LayoutMisfit misfit;
  };
  const Case cases[] = {
      {"the last line one value short", "1 2 3\n4 5 6\n7 8\n", 3, {Kind::count, 4, 2}},
      {"an earlier line one value short", "1 2 3\n4 5\n6 7 8\n", 3, {Kind::count, 3, 2}},
      {"full lines, one record missing", "1 2 3\n4 5 6\n", 3, {}},
      {"free layout", "1 2 3 4\n5 6\n", 0, {}},
      {"a decimal comma", "1 2 3\n4,5 6 7\n", 3, {Kind::decimal_comma, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No text holds more than 8 values, so asking for 12 makes each read run into the end of the
    // file.
    const FreeReadResult read = read_block(c.text, 12);
    ASSERT_EQ(read.status, FreeReadStatus::end_of_file);
    EXPECT_EQ(one_record_per_line(read, 3), c.per_line == 3);
    expect_misfit(layout_misfit(read, c.per_line), c.misfit);
  }
}

// The noun for a record comes from the caller, and a count of 1 takes the singular "1 value".
TEST(DataLayout, MessagesNameTheLineAndTheCounts) {
  using Kind = LayoutMisfit::Kind;
  EXPECT_EQ(describe_misfit({Kind::count, 57, 7}, 6, "occasion"),
            "line 57 holds 7 values, but the first line of the block holds MV = 6 (one occasion per line), so every "
            "line of the block must hold 6.");
  EXPECT_EQ(describe_misfit({Kind::count, 3, 1}, 2, "case"),
            "line 3 holds 1 value, but the first line of the block holds MV = 2 (one case per line), so every line "
            "of the block must hold 2.");
  EXPECT_EQ(describe_misfit({Kind::left_over, 9, 4}, 3, "matrix row"),
            "line 9 holds 4 values, and the block ends before the last of them: the values after its end would be "
            "skipped. Check NT and MV, and start every block on a new line.");
  EXPECT_EQ(describe_misfit({Kind::decimal_comma, 12, 6}, 3, "occasion"),
            "line 12 uses a comma as a decimal point (3,14 is read as the two values 3 and 14); write 3.14.");

  std::istringstream slash("1 2 /\n"), short_file("1 2\n3\n");
  std::vector<double> values;
  EXPECT_EQ(where_list_ended(read_free_reals(slash, 3, values)), "before a \"/\" on line 1");
  EXPECT_EQ(where_list_ended(read_free_reals(short_file, 4, values)), "before the end of the file (after line 2)");
  // A stream without lines gives no line to name, so the part in parentheses is dropped.
  std::istringstream empty("");
  EXPECT_EQ(where_list_ended(read_free_reals(empty, 1, values)), "before the end of the file");
}

}  // namespace
