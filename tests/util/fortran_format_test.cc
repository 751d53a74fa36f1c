#include "util/fortran_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FieldCase {
  const char* descriptor;
  double value;
  const char* expected;  // the field between brackets, so that blanks show
};

// Every expected field was written by gfortran 12 from
// tests/fixtures/util/fortran_format_cases.f90 (see the comment there).
const FieldCase kGfortranFields[] = {
    {"F5.2", 0.125, "[ 0.12]"},
    {"F5.2", 0.375, "[ 0.38]"},
    {"F5.2", 0.135, "[ 0.14]"},
    {"F3.0", 2.5, "[ 2.]"},
    {"F3.0", 3.5, "[ 4.]"},
    {"F6.3", 9.9995, "[ 9.999]"},
    {"F6.3", 9.99951, "[10.000]"},
    {"F6.3", 99.9995, "[99.999]"},
    {"F6.3", 999.9995, "[******]"},
    {"F5.3", 0.5, "[0.500]"},
    {"F4.3", 0.5, "[.500]"},
    {"F3.3", 0.5, "[***]"},
    {"F5.3", -0.5, "[-.500]"},
    {"F6.3", -0.5, "[-0.500]"},
    {"F4.3", -0.5, "[****]"},
    {"F5.2", -0.0, "[-0.00]"},
    {"F5.2", -0.001, "[-0.00]"},
    {"F4.2", -0.001, "[-.00]"},
    {"F5.2", 0.0, "[ 0.00]"},
    {"F3.0", 0.4, "[ 0.]"},
    {"F2.0", 0.4, "[0.]"},
    {"F1.0", 0.4, "[*]"},
    {"F3.0", -0.4, "[-0.]"},
    {"F2.0", -0.4, "[**]"},
    {"F10.3", -1234.5678, "[ -1234.568]"},
    {"F10.4", 123456.7, "[**********]"},
    {"F10.3", 1.0e20, "[**********]"},
    {"F10.3", 1.0e-20, "[     0.000]"},
    {"F8.2", -999.995, "[-1000.00]"},
    {"F8.2", -9999.995, "[********]"},
    {"F12.10", 0.1, "[0.1000000000]"},
    {"F25.20", 0.1, "[   0.10000000000000000555]"},
    {"E12.4", 1.5, "[  0.1500E+01]"},
    {"E12.4", -1.5, "[ -0.1500E+01]"},
    {"E10.4", -1.5, "[-.1500E+01]"},
    {"E11.4", -1.5, "[-0.1500E+01]"},
    {"E9.4", 1.5, "[.1500E+01]"},
    {"E8.4", 1.5, "[********]"},
    {"E12.4", 0.0, "[  0.0000E+00]"},
    {"E12.4", -0.0, "[ -0.0000E+00]"},
    {"E12.4", 0.12345, "[  0.1235E+00]"},
    {"E12.4", 0.12355, "[  0.1235E+00]"},
    {"E10.2", 0.125, "[  0.12E+00]"},
    {"E12.4", 9.99996, "[  0.1000E+02]"},
    {"E12.4", 9.99994, "[  0.1000E+02]"},
    {"E12.4", 1.0e-99, "[  0.1000E-98]"},
    {"E12.4", 123456789.0, "[  0.1235E+09]"},
    {"E20.10", 3.14159265358979, "[    0.3141592654E+01]"},
    {"E15.6", -2.5e-7, "[  -0.250000E-06]"},
    {"E12.4E3", 1.5, "[ 0.1500E+001]"},
    {"E12.4E1", 1.5e8, "[   0.1500E+9]"},
    {"E12.4E1", 1.5e12, "[************]"},
    {"E13.4E3", -1.5e-200, "[ -0.1500E-199]"},
    {"ES12.4", 1.5, "[  1.5000E+00]"},
    {"ES12.4", -0.000123456, "[ -1.2346E-04]"},
    {"ES12.4", 0.0, "[  0.0000E+00]"},
    {"ES12.4", -0.0, "[ -0.0000E+00]"},
    {"ES10.3", 9.9996, "[ 1.000E+01]"},
    {"ES9.3", -9.9996, "[*********]"},
    {"ES12.4E3", 1.5e-200, "[ 1.5000E-200]"},
    {"ES10.2E1", 2.5e5, "[   2.50E+5]"},
    {"ES10.2E1", 2.5e15, "[**********]"},
    {"G12.4", 0.1, "[  0.1000    ]"},
    {"G12.4", 0.09999, "[  0.9999E-01]"},
    {"G12.4", 0.099999, "[  0.1000    ]"},
    {"G12.4", 0.09999499, "[  0.9999E-01]"},
    {"G12.4", 1.0, "[   1.000    ]"},
    {"G12.4", -1.5, "[  -1.500    ]"},
    {"G12.4", 9.99951, "[   10.00    ]"},
    {"G12.4", 999.95, "[   1000.    ]"},
    {"G12.4", 1234.5, "[   1234.    ]"},
    {"G12.4", 1235.5, "[   1236.    ]"},
    {"G12.4", 9999.4, "[   9999.    ]"},
    {"G12.4", 9999.5, "[  0.1000E+05]"},
    {"G12.4", 10000.0, "[  0.1000E+05]"},
    {"G12.4", 0.0, "[   0.000    ]"},
    {"G12.4", -0.0, "[  -0.000    ]"},
    {"G12.4", 1.0e-30, "[  0.1000E-29]"},
    {"G12.4", -3.0e30, "[ -0.3000E+31]"},
    {"G12.4E3", 1.5, "[  1.500     ]"},
    {"G12.4E3", 1.5e5, "[ 0.1500E+006]"},
    {"G10.3", 0.5, "[ 0.500    ]"},
    {"G8.4", 1.5, "[********]"},
    {"G9.4", 1.5, "[1.500    ]"},
    {"G9.4", -1.5, "[*********]"},
    {"G7.4", 15000.0, "[*******]"},
    {"G15.6", 123456.4, "[    123456.    ]"},
    {"G15.6", 123456.6, "[    123457.    ]"},
    {"F2.1", kInf, "[**]"},
    {"F3.1", kInf, "[Inf]"},
    {"F7.1", kInf, "[    Inf]"},
    {"F8.1", kInf, "[Infinity]"},
    {"F10.1", kInf, "[  Infinity]"},
    {"F3.1", -kInf, "[***]"},
    {"F4.1", -kInf, "[-Inf]"},
    {"F8.1", -kInf, "[    -Inf]"},
    {"F9.1", -kInf, "[-Infinity]"},
    {"F2.1", kNaN, "[**]"},
    {"F3.1", kNaN, "[NaN]"},
    {"F10.3", kNaN, "[       NaN]"},
    {"E12.4", -kInf, "[   -Infinity]"},
    {"ES12.4", kInf, "[    Infinity]"},
    {"G12.4", kNaN, "[         NaN]"},
    {"G6.1", kInf, "[   Inf]"},
};

TEST(FormatRecords, RealFieldsMatchGfortran) {
  for (const FieldCase& c : kGfortranFields) {
    SCOPED_TRACE(std::string(c.descriptor) + " of " + std::to_string(c.value));
    const std::string format = std::string("(\"[\",") + c.descriptor + ",\"]\")";
    const std::vector<std::string> records = format_records(format, {c.value});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], c.expected);
  }
}

TEST(FormatRecords, FittedFieldsKeepTheirNumbers) {
  // Value, field, the text Overflow::fit gives it (between brackets, so that
  // blanks show); worked out by hand from the rule in the header: a number
  // that fits is written as with asterisks; an F field tries fewer
  // decimals, then E, each behind a blank first, then widens.
  struct Case {
    const char* descriptor;
    FormatItem value;
    const char* expected;
  };
  const Case cases[] = {
      {"F5.2", -9.99, "[-9.99]"},                  // fits: as Fortran writes it
      {"F5.2", -30.16, "[-30.2]"},                 // one decimal fewer fills the field
      {"F5.2", -123.45, "[ -123.45]"},             // no form fits 5 characters: a blank and F
      {"F6.2", 1234.5, "[1234.5]"},
      {"F8.2", 123456.0, "[123456.0]"},
      {"F8.2", -12345678.9, "[-.12E+08]"},         // E8.2 in the field, its zero dropped
      {"F12.6", 1234567.891, "[ 1234567.891]"},    // a trial SSR of the iteration table
      {"F12.6", 1.0e30, "[ .100000E+31]"},
      {"F12.6", -2.5e100, "[ -.2500E+101]"},       // digits give way to the exponent
      {"F5.2", 1.0e20, "[ 0.10E+21]"},             // F would show 23 digits
      {"F10.3", 1.0e7, "[10000000.0]"},
      {"F5.0", 123456.0, "[ 123456.]"},
      {"F6.2", 123456, "[ 123456.00]"},            // an integer under F is a real; E6.1 would say .1E+06
      {"F2.1", kNaN, "[ NaN]"},
      {"F3.1", -kInf, "[ -Inf]"},
      {"I4", 9999, "[9999]"},
      {"I4", 10000, "[ 10000]"},
      {"I4", -1000, "[ -1000]"},
      {"I5", 123456, "[ 123456]"},
      {"E8.4", 1.5, "[ 0.1500E+01]"},              // E, ES and G widen
      {"E12.4E1", 1.5e12, "[  0.1500E+13]"},       // with the exponent digits they need,
      {"ES8.1E1", 1.5e-12, "[ 1.5E-12]"},          // never narrower than their field
      {"ES6.2", -1234.5, "[ -1.23E+03]"},
      {"G8.4", 12.5, "[ 12.50    ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.descriptor) + " of " + c.expected);
    const std::string format = std::string("(\"[\",") + c.descriptor + ",\"]\")";
    EXPECT_EQ(format_records(format, {c.value}, Overflow::fit), std::vector<std::string>{c.expected});
  }
  // What follows a widened field moves right; the field editors agree.
  EXPECT_EQ(format_records("(I4,F8.2,'|')", {12345, 1.5}, Overflow::fit), std::vector<std::string>{" 12345    1.50|"});
  EXPECT_EQ(fitted_F(-30.16, 5, 2), "-30.2");
  EXPECT_EQ(fitted_F(0.5, 5, 2), " 0.50");
  EXPECT_EQ(fitted_I(-1000, 4), " -1000");
  EXPECT_EQ(fitted_I(12, 4), "  12");
}

struct IntegerCase {
  long long value;
  int w;
  int m;
  const char* expected;
};

TEST(FormatI, MatchesGfortran) {
  // Expected fields from gfortran 12 (write(*,'(I5)') and the like).
  const IntegerCase cases[] = {
      {-1234, 5, -1, "-1234"}, {-1234, 4, -1, "****"}, {1234, 4, -1, "1234"},
      {1234, 3, -1, "***"},    {-12, 6, 5, "-00012"},  {0, 6, 0, "      "},
      {7, 6, 0, "     7"},     {-5, 3, 3, "***"},      {5, 3, 3, "005"},
      {0, 1, -1, "0"},         {-2147483648LL, 12, -1, " -2147483648"},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in I" + std::to_string(c.w) + "." + std::to_string(c.m));
    EXPECT_EQ(format_I(c.value, c.w, c.m), c.expected);
  }
}

TEST(FormatA, RightAlignsShortTextsAndCutsLongOnes) {
  EXPECT_EQ(format_A("abcdef", 3), "abc");
  EXPECT_EQ(format_A("abc", 8), "     abc");
  EXPECT_EQ(format_A("abc", 3), "abc");
  EXPECT_EQ(format_A("", 2), "  ");
}

TEST(FormatG, IntegersAndTextsTakeTheIAndAForms) {
  // gfortran: G12.4 of 12345 is I12, G3.1 / G6.1 of 'abcd' are A3 / A6.
  EXPECT_EQ(format_records("(G12.4)", {12345}), std::vector<std::string>{"       12345"});
  EXPECT_EQ(format_records("(G3.1,G6.1)", {std::string("abcd"), std::string("abcd")}),
            std::vector<std::string>{"abc  abcd"});
}

TEST(FormatE, ThreeDigitExponentsKeepTheirLetter) {
  // A deliberate difference from gfortran, which writes "0.1000+100": the E
  // stays so that other programs read the number back. The field then needs
  // one character more.
  EXPECT_EQ(format_E(9.99996e98, 12, 4), " 0.1000E+100");
  EXPECT_EQ(format_E(1.234567e100, 12, 4), " 0.1235E+101");
  EXPECT_EQ(format_E(-1.234567e100, 12, 4), "-0.1235E+101");
  EXPECT_EQ(format_E(-1.234567e100, 11, 4), "-.1235E+101");
  EXPECT_EQ(format_E(-1.234567e100, 10, 4), "**********");
  EXPECT_EQ(format_E(1.5e-300, 12, 4), " 0.1500E-299");
  EXPECT_EQ(format_ES(1.5e100, 12, 4), " 1.5000E+100");
  EXPECT_EQ(format_G(1.5e100, 15, 4), "    0.1500E+101");
  EXPECT_EQ(format_E(4.9e-324, 12, 4), " 0.4941E-323");
  // An explicit exponent width is kept as given, as gfortran does.
  EXPECT_EQ(format_E(1.5e100, 12, 4, 3), " 0.1500E+101");
  EXPECT_EQ(format_E(1.5e100, 12, 4, 2), "************");
}

TEST(FormatG, DecidesTheFormOnTheCorrectlyRoundedValue) {
  // 9.9995 is stored as 9.99949999999999938...: rounded to 4 digits it is
  // 9.999, so G12.4 takes F8.3. gfortran 12 writes "   10.00    " here, as
  // it compares against a boundary computed in floating point; the F6.3
  // field of the same value (9.999) agrees with the rule applied here.
  EXPECT_EQ(format_G(9.9995, 12, 4), "   9.999    ");
  EXPECT_EQ(format_G(0.099995, 12, 4), "  0.1000    ");
}

struct RecordsCase {
  const char* format;
  std::vector<FormatItem> items;
  std::vector<std::string> expected;
};

using S = std::string;

TEST(FormatRecords, LayoutsMatchGfortran) {
  // Expected records written by gfortran 12 from
  // tests/fixtures/util/fortran_format_records.f90, case by case.
  const RecordsCase cases[] = {
      {"(1X,A8,2X,6F10.3)", {S("name"), 1.5, -2.25, 3.0}, {"     name       1.500    -2.250     3.000"}},
      {"(2I3)", {1, 2, 3, 4, 5}, {"  1  2", "  3  4", "  5"}},
      // Reversion goes back to the last top-level group with its repeat count.
      {"(1X,I2,2(I3,\"|\"))", {1, 2, 3, 4, 5, 6, 7}, {"  1  2|  3|", "  4|  5|", "  6|  7|"}},
      {"(I2,(I3,\"|\"))", {1, 2, 3, 4}, {" 1  2|", "  3|", "  4|"}},
      {"(\" head\",/,(2X,3I3))", {1, 2, 3, 4, 5, 6, 7}, {" head", "    1  2  3", "    4  5  6", "    7"}},
      // The write ends at the first data descriptor without an item.
      {"(I2,\" lit\",I3,\" end\")", {1}, {" 1 lit"}},
      {"(I2,\" lit\",I3,\" end\")", {1, 2}, {" 1 lit  2 end"}},
      {"(//)", {}, {"", "", ""}},
      {"(/,A)", {S("after")}, {"", "after"}},
      {"(A,/)", {S("before")}, {"before", ""}},
      {"(A,3/,A)", {S("a"), S("b")}, {"a", "", "", "b"}},
      // Blanks of X and T appear only before something written after them.
      {"(A,5X)", {S("ab")}, {"ab"}},
      {"(A,5X,A)", {S("ab"), S("cd")}, {"ab     cd"}},
      {"(A,T10,A,T3,A)", {S("abcdef"), S("x"), S("Y")}, {"abYdef   x"}},
      {"(T4,I4,T16,I4,T25,2E12.4)", {7, 12, 0.5, -1.25e3}, {"      7          12       0.5000E+00 -0.1250E+04"}},
      {"(\"After \",I4,1X,\"lags = \",E12.4)", {3, 0.0123}, {"After    3 lags =   0.1230E-01"}},
      {"('it''s',1X,\"say \"\"hi\"\"\")", {}, {"it's say \"hi\""}},
      {"(3(1X,F6.2),/,2(I4))", {1.0, 2.0, 3.0, 4, 5}, {"   1.00   2.00   3.00", "   4   5"}},
      {"(2(A4,2(I2)))", {S("ab"), 1, 2, S("cd"), 3, 4}, {"  ab 1 2  cd 3 4"}},
      {"(I5)", {}, {""}},
      {"(1X,\"only text\")", {}, {" only text"}},
      {"(4A12)", {S("one"), S("two"), S("three"), S("four"), S("five")},
       {"         one         two       three        four", "        five"}},
      {"(i3,f6.2,e10.2,g10.3,a4)", {1, 2.5, 3.5, 4.5, S("xy")}, {"  1  2.50  0.35E+01  4.50      xy"}},
      {"(G10.3,G10.3)", {7, S("abc")}, {"         7       abc"}},
      // A record break before the descriptor without an item still counts.
      {"(I3,/,I3)", {1}, {"  1", ""}},
      {"(I3,5X,\"x\",I3)", {1}, {"  1     x"}},
      {"(2(I3,\"|\"),/)", {1, 2, 3}, {"  1|  2|", "", "  3|"}},
      {"(I3,T2,\"ab\")", {1}, {" ab"}},
      {"(T3,\"ab\",T1,\"c\")", {}, {"c ab"}},
      {"(2X,A1,T1)", {S("q")}, {"  q"}},
      {"(2(2(I2),\"+\"))", {1, 2, 3}, {" 1 2+ 3"}},
      {"(I1,2(I2,3(I3)),I4)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       {"1 2  3  4  5 6  7  8  9  10", "11 12 13"}},
  };
  for (const RecordsCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(format_records(c.format, c.items), c.expected);
  }
}

TEST(FormatRecords, AcceptsAFormatWithoutParenthesesOrCommas) {
  EXPECT_EQ(format_records("1X,I3", {5}), std::vector<std::string>{"   5"});
  EXPECT_EQ(format_records("( 1X 'v=' F5.1 )", {2.0}), std::vector<std::string>{" v=  2.0"});
  EXPECT_EQ(format_records("(F4.1E10.2,X,I2)", {2.0, 3.0, 4}), std::vector<std::string>{" 2.0  0.30E+01  4"});
}

TEST(FormatF, FieldsOfManyDecimalsKeepEveryExactDigit) {
  // The exact decimal expansions of 2^-30 and of the double nearest 0.1
  // (Python's decimal.Decimal), continued by zeros: fields this wide take
  // another path than the usual ones.
  const std::string tenth = "1000000000000000055511151231257827021181583404541015625";
  EXPECT_EQ(format_F(0x1p-30, 403, 400), " 0.000000000931322574615478515625" + std::string(370, '0'));
  EXPECT_EQ(format_F(-0.1, 403, 400), "-0." + tenth + std::string(345, '0'));
  EXPECT_EQ(format_E(0.1, 80, 70), "    0." + tenth + std::string(15, '0') + "E+00");
  EXPECT_EQ(format_F(0x1p80, 28, 2), "1208925819614629174706176.00");
}

TEST(FormatRecords, ManyDistinctLayoutsKeepTheirRecords) {
  // More distinct formats than the program keeps parsed at once, then the
  // first ones again.
  for (int pass = 1; pass <= 2; ++pass) {
    for (int k = 1; k <= 1200; ++k) {
      const std::string format = "(I" + std::to_string(k % 40 + 1) + ",'|" + std::to_string(k) + "')";
      SCOPED_TRACE(format);
      EXPECT_EQ(format_records(format, {k}), std::vector<std::string>{format_I(k, k % 40 + 1) + "|" + std::to_string(k)});
    }
  }
}

TEST(WriteFormatted, EndsEveryRecordWithANewline) {
  std::ostringstream out;
  write_formatted(out, "(A,/,I3)", {S("x"), 4});
  EXPECT_EQ(out.str(), "x\n  4\n");
}

TEST(WriteFree, StartsWithABlankAndReadsBackExactly) {
  std::ostringstream out;
  write_free(out, {S("F ="), 0.1, 3, -2.5e-300, 1.0});
  EXPECT_EQ(out.str(), " F = 0.1 3 -2.5e-300 1\n");
  const double values[] = {0.1 + 0.2, 1.0 / 3.0, 6.02214076e23, -4.9e-324};
  for (double x : values) {
    const std::string text = free_format_number(x);
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, x) << text;
  }
  EXPECT_EQ(free_format_number(kNaN), "NaN");
  EXPECT_EQ(free_format_number(kInf), "Inf");
  EXPECT_EQ(free_format_number(-kInf), "-Inf");
}

TEST(ExportedNumber, NonFiniteValuesAsOtherProgramsReadThem) {
  // Not gfortran's "Infinity": R reads NaN, Inf and -Inf.
  EXPECT_EQ(exported_number(kNaN, 15, 5), "            NaN");
  EXPECT_EQ(exported_number(kInf, 20, 10), "                 Inf");
  EXPECT_EQ(exported_number(-kInf, 15, 4), "           -Inf");
  EXPECT_EQ(exported_number(-0.5, 15, 5), format_E(-0.5, 15, 5));
  EXPECT_EQ(exported_number(1.5e-120, 15, 4), "    0.1500E-119");
}

}  // namespace
