/*
 * Feeds small specification texts to the reader through string streams and checks the model and
 * bootstrap settings it fills, the lines it writes and the input it leaves unread. A test builds a
 * StreamRun from a text, calls read_input_specification for model 1 and, in a few tests, again for
 * model 2. Both calls share one input stream, so the second starts right behind the end marker of
 * the first. Refused input shows as a FatalStop together with text in the report or console
 * stream, and notes that do not stop the run go to the output stream. The last tests read example
 * files, compare their echo with stored files and count the values that follow the paragraphs.
 */
#include "run/specification_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spec_test_support.h"
#include "support/stream_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/fatal_stop.h"
#include "util/free_format_reader.h"

namespace {

// A confirmatory one-factor model whose patterns are complete, so that the
// reader's checks pass: text before and after the OPTIONS line may be added.
const std::string kConfirmatoryOptions =
    "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, BNUMBER=50;\n";
// Two loading rows and one AR weight fit MV=2, NF=1 and NAR=1 above; other options need another
// body. The star makes a cell free with the number as its value, so loadfix is 1 here. With the
// OPTIONS line this makes three heads, a count the test of two hundred heads relies on.
const std::string kConfirmatoryBody =
    "LAMBDA =\n"
    "*0.5\n"
    "*0.5\n"
    "AR1 =\n"
    "*0.3\n";
// TYPE=1 makes the model exploratory, so it passes without loading or AR paragraphs and any
// patterns given are replaced by defaults. Four variables and two factors give the sizes checked
// against it.
const std::string kExploratoryOptions =
    "OPTIONS = DATA=RAW, TYPE=1, MV=4, NF=2, NAR=1, NT=100, NLAG=2, NSUB=1, ROT=9, RTYPE=2, BNUMBER=50;\n";

// Digits, punctuation and bytes outside ASCII have to come through untouched, since names and
// cells share the line with the keywords.
TEST(UpperCaseLine, OnlyLettersChange) {
  // The byte \xe9 is a letter in some single-byte character sets, yet it must stay as it is. The z
  // behind it is no hexadecimal digit, so the escape ends before it.
  std::string line = "abc = x1, y_2; ?*#(1,.5) \xe9z";
  upper_case_line(line);
  EXPECT_EQ(line, "ABC = X1, Y_2; ?*#(1,.5) \xe9Z");
}

// Only head lines are echoed, in upper case and padded to the full record; the cell rows under
// LAMBDA and AR1 and the marker line leave no trace in the report.
TEST(ReadInputSpecification, EchoesHeadLinesAndStopsAfterTheMarker) {
  StreamRun r("title = My data; first\n" + kConfirmatoryOptions + kConfirmatoryBody +
            "*** end of model 1\nDATA LINE 1\n");
  read_input_specification(r.run, 1);
  const std::vector<std::string> echo = lines_of(r.report.str());
  // The four lines are the heads TITLE, OPTIONS, LAMBDA and AR1. The ASSERT ends the test on
  // another count, so the indexing below stays in range.
  ASSERT_EQ(echo.size(), 4u);
  EXPECT_EQ(echo[0], head_record("TITLE = MY DATA; FIRST"));
  // The constant ends in a line break that is not part of the record, so its last character is cut
  // off before padding.
  EXPECT_EQ(echo[1], head_record(kConfirmatoryOptions.substr(0, kConfirmatoryOptions.size() - 1)));
  EXPECT_EQ(echo[2], head_record("LAMBDA ="));
  EXPECT_EQ(echo[3], head_record("AR1 ="));
  // The marker line is consumed whole, with the words behind the asterisks, so whatever reads next
  // starts at the first data line.
  EXPECT_EQ(rest_of(r.input), "DATA LINE 1\n");
  EXPECT_EQ(r.run.context.input_unit, 2);
  EXPECT_EQ(r.run.context.report_unit, 3);
  EXPECT_TRUE(r.console.str().empty());
}

TEST(ReadInputSpecification, TitleTakesTheTextBehindTheEqualSign) {
  StreamRun r("title = My data;\n" + kConfirmatoryOptions + kConfirmatoryBody + "***\n" +
            "TITLE = AB\n" + "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1;\n" + kConfirmatoryBody +
            "***\n");
  // A title of 256 x makes the untouched tail visible; with a blank title the last eight positions
  // would look the same whether or not they were written.
  r.run.context.title = std::string(256, 'x');  // shows which positions keep their text
  read_input_specification(r.run, 1);
  // "=" in column 7 and one blank behind it: 248 characters are copied.
  EXPECT_EQ(r.run.context.title, pad_to("MY DATA;", 248) + std::string(8, 'x'));
  // BOOTTEST of 2 is the value on which read_example below also goes on to a second model. The
  // second call continues on the same stream behind the first marker.
  r.run.boot.BOOTTEST = 2;
  read_input_specification(r.run, 2);
  // The shorter title is padded with blanks over the 248 positions, so nothing of MY DATA; remains
  // behind AB.
  EXPECT_EQ(r.run.context.title, pad_to("AB", 248) + std::string(8, 'x'));
}

// The marker counts only when its three asterisks lie within the first 80 columns, but there it
// ends the paragraphs wherever it stands, even inside a head line.
TEST(ReadInputSpecification, EndMarkerColumns) {
  {
    SCOPED_TRACE("*** inside a TITLE head line");
    StreamRun r(kConfirmatoryOptions + kConfirmatoryBody + "TITLE = Series *** 1\nNEXT = 1\n");
    read_input_specification(r.run, 1);
    EXPECT_EQ(rest_of(r.input), "NEXT = 1\n");
  }
  {
    SCOPED_TRACE("*** beginning in column 78");
    // 77 blanks put the asterisks in columns 78 to 80, the last place where they are still seen.
    StreamRun r(kConfirmatoryOptions + kConfirmatoryBody + std::string(77, ' ') + "***\nNEXT = 1\n");
    read_input_specification(r.run, 1);
    EXPECT_EQ(rest_of(r.input), "NEXT = 1\n");
  }
  {
    SCOPED_TRACE("*** beginning in column 79 is a head line without =");
    // One more blank moves the third asterisk to column 81. The line is then an ordinary head
    // line, and it fails for want of an equal sign.
    StreamRun r(kConfirmatoryOptions + kConfirmatoryBody + std::string(78, ' ') + "***\n");
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    const std::vector<std::string> report = trimmed_lines_of(r.report.str());
    EXPECT_EQ(report.back(), " The equal sign did not appear, check your input lines.");
    // The offending head is echoed before the message, so it is the last line but one. Only
    // trailing blanks were trimmed, so the 78 leading ones still count.
    EXPECT_EQ(report[report.size() - 2], std::string(78, ' ') + "***");
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop"});
  }
}

// The search for a head gives up on blank lines at the 50th line it reads and takes that line as
// the head, whatever it holds.
TEST(ReadInputSpecification, BlankLinesBeforeAHead) {
  {
    SCOPED_TRACE("49 blank lines are skipped");
    // With 49 empty lines the LAMBDA head is itself the 50th line, the last one that can be found.
    StreamRun r(kConfirmatoryOptions + std::string(49, '\n') + kConfirmatoryBody + "***\n");
    EXPECT_NO_THROW(read_input_specification(r.run, 1));
    // A free second loading shows that the paragraph behind the blank lines was really read, not
    // just passed over.
    EXPECT_EQ(r.run.model1.loadfix(2, 1), 1);
  }
  {
    SCOPED_TRACE("the 50th blank line is taken as a head line");
    StreamRun r(kConfirmatoryOptions + std::string(50, '\n') + kConfirmatoryBody + "***\n");
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    const std::vector<std::string> report = lines_of(r.report.str());
    // The three lines are the OPTIONS echo, the blank record echoed as a head and the message.
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[1], std::string(256, ' '));
    EXPECT_EQ(report[2], " The equal sign did not appear, check your input lines.");
  }
}

// An unusable head costs a message but not the run: its paragraph is skipped and reading goes on,
// although the console line speaks of a stop. MNAMES is a known head, yet it is refused as long as
// no OPTIONS line has been read.
TEST(ReadInputSpecification, HeadsBeforeOptionsAndUnknownHeadsAreReportedAndSkipped) {
  StreamRun r("MNAMES = A, B;\nUNKNOWN = 1\n" + kConfirmatoryOptions + "MNAMES = X1, X2;\nNONSENSE = 2\n" +
            kConfirmatoryBody + "***\n");
  read_input_specification(r.run, 1);
  const std::vector<std::string> report = trimmed_lines_of(r.report.str());
  const std::string tail = " is not recognized as a paragraph head/or OPTIONS have been specified";
  EXPECT_EQ(report[1], " MNAMES  " + tail);
  EXPECT_EQ(report[3], " UNKNOWN " + tail);
  EXPECT_EQ(report[7], " NONSENSE" + tail);
  EXPECT_EQ(trimmed_lines_of(r.console.str()),
            std::vector<std::string>(3, " Error Stop, look at your output file"));
  // The names come from the second MNAMES paragraph, the one behind OPTIONS; A and B of the first
  // are not kept. Each name is padded to eight characters.
  EXPECT_EQ(r.run.model1.mnames(1), "X1      ");
  EXPECT_EQ(r.run.model1.mnames(2), "X2      ");
}

TEST(ReadInputSpecification, HeadSpelling) {
  {
    SCOPED_TRACE("blanks inside a head are dropped");
    // The spaced head reads as PARA:A1, and the text behind its equal sign has no effect on the
    // pattern.
    StreamRun r(kConfirmatoryOptions + "LAMBDA =\n*0.5\n*0.5\n P A R A : A 1 = text\n(*, 0.4)\n***\n");
    read_input_specification(r.run, 1);
    EXPECT_EQ(r.run.model1.Afix(1, 1, 1), 1);
    EXPECT_DOUBLE_EQ(r.run.model1.Aval(1, 1, 1), 0.4);
  }
  {
    SCOPED_TRACE("a nine-character head");
    // LOADINGS and PARA:PSI fill eight characters, the longest head accepted; the added 1 makes
    // nine.
    StreamRun r(kConfirmatoryOptions + "LOADINGS1 =\n");
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    EXPECT_EQ(trimmed_lines_of(r.console.str()),
              (std::vector<std::string>{" Error Stop", " The head names for some paragraph is too long"}));
    // Unlike most refusals in these tests, this one is explained on the console only, so the
    // report ends with the echo of the head.
    EXPECT_EQ(lines_of(r.report.str()).size(), 2u);  // the two echoed head lines only
  }
}

TEST(ReadInputSpecification, EndOfFileBeforeTheMarkerStops) {
  // The first text ends where another head or the marker is due, the second in the middle of a
  // paragraph, after one of the two loading rows. Both must stop with the same console line.
  for (const std::string& text : {kConfirmatoryOptions + kConfirmatoryBody, kConfirmatoryOptions + "LAMBDA =\n*0.5\n"}) {
    StreamRun r(text);
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    EXPECT_NE(r.report.str().find("ended"), std::string::npos);
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
}

TEST(ReadInputSpecification, TwoHundredHeadsEndTheParagraphs) {
  std::string text = kConfirmatoryOptions + kConfirmatoryBody;
  // The three heads of the constants and the 197 added for k = 4 to 200 make exactly 200.
  for (int k = 4; k <= 200; ++k) text += "OPTIONS = PRINT=2;\n";
  StreamRun r(text + "***\nNEXT = 1\n");
  read_input_specification(r.run, 1);
  // After head 200 the reader does not look for the marker, so the marker line is still in the
  // input for whoever reads next.
  EXPECT_EQ(rest_of(r.input), "***\nNEXT = 1\n");
}

// A later OPTIONS line changes just the fields it names. BNUMBER was given on the first line only
// and must still be 50, not return to a default.
TEST(ReadInputSpecification, SecondOptionsLineOverridesNamedFields) {
  StreamRun r(kConfirmatoryOptions + "OPTIONS = PRINT=3, NDECIMAL=2;\n" + kConfirmatoryBody + "***\n");
  read_input_specification(r.run, 1);
  EXPECT_EQ(r.run.model1.printtype, 3);
  EXPECT_EQ(r.run.model1.NDECIMAL, 2);
  EXPECT_EQ(r.run.boot.BNUMBER, 50);
}

TEST(ReadInputSpecification, ExploratoryModelGetsDefaultPatternsAndTargets) {
  // The patterns typed here fix every cell at 0. They differ from the defaults on purpose, so the
  // checks below fail if the typed cells survive.
  StreamRun r(kExploratoryOptions + "LOADINGS =\n(0,0)(0,0)\n(0,0)(0,0)\n(0,0)(0,0)\n(0,0)(0,0)\nAR1 =\n0 0\n0 0\n***\n");
  read_input_specification(r.run, 1);
  const ModelSpecification& s = r.run.model1;
  EXPECT_EQ(s.loadfix, IntMatrix(4, 2, 1));
  EXPECT_EQ(s.loadequ, IntMatrix(4, 2, 0));
  EXPECT_EQ(s.loadval, Matrix(4, 2, 0.5));
  EXPECT_EQ(s.Afix, IntMatrix3(1, 2, 2, 1));
  EXPECT_EQ(s.Aval, Matrix3(1, 2, 2, 0.0));
  // NMA is not given, so the MA arrays have no lags and stay empty, as does Btarget below.
  EXPECT_TRUE(s.Bfix.empty());
  EXPECT_EQ(s.psival, Matrix(2, 2, 0.1));
  EXPECT_TRUE(s.psifix.empty());
  EXPECT_EQ(s.psi_diagonal, 0);
  // Two factors leave one cell below the diagonal of Psi, 2 (2 - 1) / 2 = 1, and it is free.
  EXPECT_EQ(s.kpsifix, IntVector(1, 1));
  // 9.0 is the value a ? cell gets in a target paragraph, as the target rotation test shows, so
  // the default target leaves each element unspecified.
  EXPECT_EQ(s.mtarget, Matrix(4, 2, 9.0));
  EXPECT_EQ(s.Atarget, Matrix3(1, 2, 2, 9.0));
  EXPECT_TRUE(s.Btarget.empty());
  EXPECT_EQ(s.column_sign, IntVector(2, 0));
  // The arguments are length and fill value, in this order: four elements of 2, one for each
  // variable, not two elements of 4.
  EXPECT_EQ(s.epsfix, IntVector(4, 2));
  EXPECT_EQ(s.epsval, Vector(4, 0.0));
  EXPECT_TRUE(s.rhofix.empty());
  EXPECT_EQ(s.dpsival, Vector(2, 0.25));
  EXPECT_EQ(s.dthetaval, Vector(2, 0.75));
  // The order here is 2, one lag times two factors, so again one cell lies below the diagonal.
  EXPECT_EQ(s.kthetafix, IntVector(1, 1));
  EXPECT_EQ(s.kthetaval, Vector(1, 0.0));
}

// The targets are checked in the order loadings, AR, MA, so each case supplies those before the
// one it expects to be missed. A target matrix is demanded only for a part the model has.
TEST(ReadInputSpecification, TargetRotationNeedsItsTargets) {
  struct Case {
    const char* what;
    std::string options;
    std::string body;
    const char* report;  // empty: the specification passes
  };
  const std::string base = "OPTIONS = DATA=RAW, TYPE=1, MV=2, NF=1, NT=50, NLAG=1, NSUB=1, ROT=10, RTYPE=2, ";
  // One cell with a value and one marked ? give the smallest target that passes: at least one
  // loading must have a value, and the case with only ? and + is refused.
  const std::string targetl = "TARGETL =\n0.7\n?\n";
  const Case cases[] = {
      {"no loading target", base + "NAR=1;\n", "",
       " Target rotation is used, but some target matrix for loadings is missing"},
      {"no AR target", base + "NAR=1;\n", targetl, " Target rotation is used, but some target matrix for AR is missing"},
      {"no MA target", base + "NMA=1, NAR=1;\n", targetl + "TARGETA =\n0.5\n",
       " Target rotation is used, but some target matrix for MA is missing"},
      {"NAR 0 needs no AR target", base + "NMA=1;\n", targetl + "TARGETB =\n?\n", ""},
      {"a loading target without any cell", base + "NAR=1;\n", "TARGETL =\n?\n+\nTARGETA =\n?\n",
       " Target rotation (ROT = 10) is used, but the TARGETL paragraph marks no cell."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r(c.options + c.body + "***\n");
    // The member is a plain character pointer, so it is wrapped in a string to test for empty text
    // rather than compare addresses.
    if (std::string(c.report).empty()) {
      EXPECT_NO_THROW(read_input_specification(r.run, 1));
      EXPECT_TRUE(r.run.model1.Atarget.empty());
      // The single ? of the TARGETB paragraph is stored as 9.0.
      EXPECT_EQ(r.run.model1.Btarget, Matrix3(1, 1, 1, 9.0));
      continue;
    }
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    EXPECT_EQ(lines_of(r.report.str()).back(), c.report);
  }
}

TEST(ReadInputSpecification, PsiDiagonalRules) {
  struct Case {
    const char* what;
    std::string options;
    std::string psi;
    int psi_diagonal;
  };
  const std::string two = "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=2, NAR=1, NLAG=1, NSUB=1;\n";
  const std::string one = "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=1, NSUB=1;\n";
  const Case cases[] = {
      {"off-diagonal fixed at 0", two, "PSI =\n*1\n0 *1\n", 1},
      {"off-diagonal fixed at 0.3", two, "PSI =\n*1\n0.3 *1\n", 0},
      {"off-diagonal fixed at -0.3 (one-sided test)", two, "PSI =\n*1\n-0.3 *1\n", 1},
      {"off-diagonal free", two, "PARA:PSI =\n(*,1)\n(*,*) (*,1)\n", 0},
      {"no Psi paragraph reads as full", two, "", 0},
      {"one factor with a Psi paragraph", one, "PSI =\n*1\n", 1},
      {"one factor without a Psi paragraph", one, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This compares the text of the options, so a new case must use one of the two strings above
    // to get a body of the right size.
    const bool two_factors = c.options == two;
    const std::string body = two_factors ? "LAMBDA =\n*.5 0\n0 *.5\nAR1 =\n*.2 0\n0 *.2\n" : kConfirmatoryBody;
    StreamRun r(c.options + body + c.psi + "***\n");
    read_input_specification(r.run, 1);
    const ModelSpecification& s = r.run.model1;
    EXPECT_EQ(s.psi_diagonal, c.psi_diagonal);
    // A diagonal Psi has nothing to estimate below its diagonal, so the arrays for that part are
    // empty; otherwise the two factors give one free element starting at 0.
    if (c.psi_diagonal == 1) {
      EXPECT_TRUE(s.kpsifix.empty());
    } else {
      EXPECT_EQ(s.kpsifix, IntVector(1, 1));
      EXPECT_EQ(s.kpsival, Vector(1, 0.0));
    }
    // The diagonal part has one free element per factor, also in the cases whose paragraph fixes
    // cells.
    EXPECT_EQ(s.dpsifix, IntVector(s.nf, 1));
    EXPECT_EQ(s.psival.rows(), s.nf);
    EXPECT_TRUE(s.mtarget.empty());  // confirmatory models get no default targets
    EXPECT_TRUE(s.column_sign.empty());
  }
}

TEST(ReadInputSpecification, SpearCreatesRhoAndXi) {
  // The empty entry leaves the option out altogether, which must have the same effect as NO.
  for (const char* spear : {"YES", "NO", ""}) {
    SCOPED_TRACE(spear);
    const std::string option = std::string(spear).empty() ? "" : std::string(", SPEAR=") + spear;
    StreamRun r("OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NMA=2, NLAG=2, NSUB=1" + option +
              ";\nLAMBDA =\n*0.5\n*0.5\nMA1 =\n*0.3\nMA2 =\n0\n***\n");
    read_input_specification(r.run, 1);
    const ModelSpecification& s = r.run.model1;
    if (std::string(spear) == "YES") {
      EXPECT_EQ(s.rhofix, IntVector(2, 1));
      EXPECT_EQ(s.rhoval, Vector(2, 0.45));
      EXPECT_EQ(s.xival, Vector(2, 0.25));
    } else {
      EXPECT_TRUE(s.rhofix.empty());
      EXPECT_TRUE(s.xifix.empty());
    }
    // Two MA lags times one factor give the length 2 even though there is no AR part.
    EXPECT_EQ(s.dthetaval, Vector(2, 0.75));  // r nf = 2
    EXPECT_EQ(s.kthetafix, IntVector(1, 1));
  }
}

// A moving block bootstrap without BLOCKLEN gets the cube root of NT as block length, brought to a
// whole number.
TEST(ReadInputSpecification, BlockLengthCompletion) {
  struct Case {
    const char* what;
    const char* options;
    int blocklen;
  };
  const Case cases[] = {
      {"NT 100", "BOOTTYPE=MBB, NT=100", 5},
      {"NT 1000 (cube root just below 10)", "BOOTTYPE=MBB, NT=1000", 10},
      {"NT 7", "BOOTTYPE=MBB, NT=7", 2},
      {"given", "BOOTTYPE=MBB, NT=100, BLOCKLEN=7", 7},
      {"parametric bootstrap", "NT=100", -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r(std::string("OPTIONS = DATA=RAW, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ISAMPLE=3, BNUMBER=20, ") +
              c.options + ";\n" + kConfirmatoryBody + "***\n");
    read_input_specification(r.run, 1);
    // The cube roots of 100, 1000 and 7 are about 4.64, 10 and 1.91, giving 5, 10 and 2.
    // Truncation would give 4 and 1, and also 9 for 1000 when the computed root falls just below
    // 10. A given BLOCKLEN is kept, and without BOOTTYPE=MBB the value stays -10.
    EXPECT_EQ(r.run.boot.BLOCKLEN, c.blocklen);
    EXPECT_EQ(r.run.boot.isample_copy, 3);
    EXPECT_EQ(r.run.boot.bnumber_copy, 20);
  }
}

// The weights run from lag 0 to the largest of NLAG, NAR + NMA and NLCF. LWEIGHT gives two of
// them, for lags 0 and 1; with NLCF=4 the vector grows to five, the new ones being 1, or 0 under
// PFACTOR=YES.
TEST(ReadInputSpecification, LagWeightsCoverEveryLagTheFitReads) {
  struct Case {
    const char* what;
    const char* options;
    std::vector<double> weights;
  };
  const Case cases[] = {
      {"NLAG below NAR + NMA", "NLAG=1", {0.5, 2.0, 1.0}},
      {"P-technique weighs the new lags 0", "NLAG=1, PFACTOR=YES", {0.5, 2.0, 0.0}},
      {"NLCF above NLAG", "NLAG=1, NLCF=4", {0.5, 2.0, 1.0, 1.0, 1.0}},
      {"NLAG large enough", "NLAG=1, NLCF=1, NMA=0", {0.5, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case options stand last on the line, so their NMA=0 replaces the NMA=1 before it. The
    // MA1 paragraph must then go too, since a lag beyond NMA is refused.
    const bool has_ma = std::string(c.options).find("NMA=0") == std::string::npos;
    StreamRun r(std::string("OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NMA=1, NSUB=1, ") + c.options +
              ";\nLWEIGHT =\n0.5 2\n" + kConfirmatoryBody + (has_ma ? "MA1 =\n0.1\n" : "") + "***\n");
    read_input_specification(r.run, 1);
    const Vector& w = r.run.model1.LagWeight;
    // Vectors count from 1, so w(1) is the weight of lag 0. The ASSERT on the size keeps the loop
    // from indexing the expected weights past their end.
    ASSERT_EQ(w.size(), static_cast<int>(c.weights.size()));
    for (int k = 1; k <= w.size(); ++k) EXPECT_DOUBLE_EQ(w(k), c.weights[static_cast<std::size_t>(k - 1)]);
  }
}

// A lag must lie within NAR or NMA and come after its lag-1 paragraph, name and target paragraphs
// may appear once, and a later OPTIONS line may not change NF. A second TARGETB is refused even
// though NMA is 0 and it has no rows.
TEST(ReadInputSpecification, ParagraphOrderAndRepeats) {
  struct Case {
    const char* what;
    std::string body;
    const char* report_contains;
    // Cases that leave this out get the usual options; only the AR2 case sets its own, because it
    // needs NAR=2 to get past the check of the lag itself.
    std::string options = kConfirmatoryOptions;
  };
  const Case cases[] = {
      {"AR2 without AR1", "LAMBDA =\n*.5\n*.5\nAR2 =\n0.1\n", "AR2 paragraph comes before the lag-1 paragraph",
       "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=2, NLAG=2, NSUB=1;\n"},
      {"PARA:A2 beyond NAR", "LAMBDA =\n*.5\n*.5\nAR1 =\n*.3\nPARA:A2 =\n(0,0)\n", "PARA:A2 paragraph gives lag 2, beyond NAR = 1"},
      {"MA1 beyond NMA", "LAMBDA =\n*.5\n*.5\nMA1 =\n*.3\n", "MA1 paragraph gives lag 1, beyond NMA = 0"},
      {"second DMNAMES", "MNAMES = A, B;\nDMNAMES = A;\nDMNAMES = B;\n", "second DMNAMES paragraph"},
      {"second TARGETL", "TARGETL =\n1\n?\nTARGETL =\n1\n?\n", "second TARGETL paragraph"},
      {"second TARGETA", "TARGETA =\n1\nTARGETA =\n1\n", "second TARGETA paragraph"},
      {"second TARGETB", "TARGETB =\nTARGETB =\n", "second TARGETB paragraph"},
      {"later OPTIONS line changes NF", "OPTIONS = NF=2;\n", "option NF is 2 on a later OPTIONS line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r(c.options + c.body + "***\n");
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    EXPECT_NE(r.report.str().find(c.report_contains), std::string::npos) << r.report.str();
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
}

TEST(ReadInputSpecification, LagOneParagraphRecreatesAllLags) {
  // The first PARA:A2 gives lag 2 the value .2, then the second lag-1 paragraph sets up the lags
  // anew, and AR2 fills lag 2 again. A lag paragraph thus belongs behind the last lag-1 paragraph.
  StreamRun r("OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=2, NLAG=2, NSUB=1;\n" +
            std::string("LAMBDA =\n*.5\n*.5\nAR1 =\n*.3\nPARA:A2 =\n(1, .2)\n"
                        "PARA:A1 =\n(1,*)\nAR2 =\n#1\n***\n"));
  read_input_specification(r.run, 1);
  const ModelSpecification& s = r.run.model1;
  // The cell (1, *) gives code 2 in group 1, whereas the compact #1 of lag 2 gives code 1 in the
  // same group.
  EXPECT_EQ(s.Afix(1, 1, 1), 2);
  EXPECT_EQ(s.Aequ(1, 1, 1), 1);
  EXPECT_EQ(s.Afix(2, 1, 1), 1);  // a group cell is free with its value not given
  EXPECT_EQ(s.Aequ(2, 1, 1), 1);
  // 100 stands where a cell gives no value; the earlier .2 is gone.
  EXPECT_DOUBLE_EQ(s.Aval(2, 1, 1), 100.0);
}

// What a confirmatory model's patterns leave to the fit is said in the output
// file: one note per paragraph that leaves elements without a cell (they are
// free), one per AR or MA lag without a paragraph, one per (E, V) paragraph
// whose cells (0, *) fix elements at 100, one per Psi cell whose fixed value
// and one per group of Psi cells whose equality the LDL' parts of Psi cannot
// hold. The run goes on.
TEST(ReadInputSpecification, PatternNotesSayWhatTheFitTakesInstead) {
  struct Case {
    const char* what;
    std::string text;
    // The complete output, in order; an empty list means that no note may be written.
    std::vector<std::string> output;
  };
  const std::string two = "OPTIONS = DATA=COR, TYPE=2, MV=3, NF=2, NAR=1, NLAG=1, NSUB=1;\n";
  const std::string lambda = "LAMBDA =\n*.5 0\n*.5 0\n0 *.5\n";
  const std::string ar = "AR1 =\n*.2 0\n0 *.2\n";
  // Three factors give three cells below the diagonal of Psi, enough to set one free beside others
  // fixed at 0 or to spread them over equality groups.
  const std::string three = "OPTIONS = DATA=COR, TYPE=2, MV=3, NF=3, NAR=1, NLAG=1, NSUB=1;\n"
                            "LAMBDA =\n*.5 0 0\n0 *.5 0\n0 0 *.5\nAR1 =\n*.2 0 0\n0 *.2 0\n0 0 *.2\n";
  // Two AR lags and one MA lag let a case leave out lag 2 or shorten an MA row while the rest of
  // the model is complete.
  const std::string lag_two = "OPTIONS = DATA=COR, TYPE=2, MV=3, NF=2, NAR=2, NMA=1, NLAG=3, NSUB=1;\n";
  const std::string psi_below = "which is not held: a cell below the diagonal is free or fixed above 0, so every "
                                "element below the diagonal is free.";
  const std::string psi_group =
      "which is not held: Psi is estimated through its L D L' parts, which no equality group joins, so ";
  // In the (E, V) form a blank line is a row without cells, so the blank first loading row leaves
  // (1, 1) and (1, 2) free. In the compact form blank lines are skipped, up to 50: row 1 takes *.5
  // 0, row 2 uses up the 50 blank lines and stays without cells, and row 3 then takes 0 *.5. That
  // is why the note names only (2, 1) and (2, 2).
  const Case cases[] = {
      {"a loading row of fewer cells", two + "LOADINGS =\n(*,*) (0,0)\n(1,*)\n(0,0) (*,*)\n" + ar + "***\n",
       {"Note: The LOADINGS paragraph gives no cell for the element (2, 2); it is free, as with (*, *)."}},
      {"a blank loading row and a short AR row",
       two + "LOADINGS =\n\n(*,*)\n(0,0) (*,*)\nPARA:A1 =\n(*,*)\n(0,0) (*,.3)\n***\n",
       {"Note: The LOADINGS paragraph gives no cell for the elements (1, 1), (1, 2), (2, 2); they are free, as with "
        "(*, *).",
        "Note: The PARA:A1 paragraph gives no cell for the element (1, 2); it is free, as with (*, *)."}},
      {"a compact row not found within 50 lines", two + "LAMBDA =\n*.5 0\n" + std::string(50, '\n') + "0 *.5\n" + ar +
       "***\n",
       {"Note: The LAMBDA paragraph gives no cell for the elements (2, 1), (2, 2); they are free, as with ?."}},
      {"an AR lag without its paragraph and a short MA row",
       lag_two + lambda + ar + "PARA:B1 =\n(*,*)\n(*,*) (*,*)\n***\n",
       {"Note: No PARA:A2 or AR2 paragraph gives the AR weights of lag 2; they are all free.",
        "Note: The PARA:B1 paragraph gives no cell for the element (1, 2); it is free, as with (*, *)."}},
      {"a lag-1 paragraph again creates lag 2 anew", lag_two + lambda + ar + "AR2 =\n? ?\n? ?\n" + ar +
       "MA1 =\n? 0\n0 ?\n***\n",
       {"Note: No PARA:A2 or AR2 paragraph gives the AR weights of lag 2; they are all free."}},
      {"Psi cells fixed at 2 and -0.5", two + lambda + ar + "PSI =\n2.0\n-0.5 ?\n***\n",
       {"Note: The PSI paragraph fixes Psi(1, 1) at 2, which is not held: the shock variances on the diagonal of Psi "
        "are always free.",
        "Note: The PSI paragraph fixes Psi(2, 1) at -0.5, which is not held: every cell below the diagonal is fixed "
        "at 0 or below, so Psi is diagonal and Psi(2, 1) is 0."}},
      {"Psi cells fixed at 0 beside a free one", three + "PARA:PSI =\n(*,*)\n(0,0) (*,*)\n(0,0) (*,.1) (*,*)\n***\n",
       {"Note: The PARA:PSI paragraph fixes Psi(2, 1) at 0, " + psi_below,
        "Note: The PARA:PSI paragraph fixes Psi(3, 1) at 0, " + psi_below}},
      {"a Psi row of fewer cells", two + lambda + ar + "PARA:PSI =\n(*,*)\n(0,0)\n***\n",
       {"Note: The PARA:PSI paragraph gives no cell for the element (2, 2); it is free, as with (*, *)."}},
      {"a diagonal Psi holds its zeros", two + lambda + ar + "PSI =\n?\n0 ?\n***\n", {}},
      {"cells (0, *) fix at 100; a compact 100 is typed as such",
       two + lambda + "PARA:A1 =\n(*,*) (0,*)\n(0, *) (*,*)\nPARA:PSI =\n(*,*)\n(0,*) (*,*)\n***\n",
       {"Note: The PARA:A1 paragraph fixes the elements (1, 2), (2, 1) at 100: a fixed cell (0, *) means the value "
        "100, not a default.",
        "Note: The PARA:PSI paragraph fixes the element (2, 1) at 100: a fixed cell (0, *) means the value 100, not a "
        "default.",
        "Note: The PARA:PSI paragraph fixes Psi(2, 1) at 100, " + psi_below}},
      {"a compact cell of 100", two + "LAMBDA =\n100 0\n*.5 0\n0 *.5\n" + ar + "***\n", {}},
      {"equality groups of Psi cells", three + "PSI =\n#2\n#1 #2\n#1 #1 #3\n***\n",
       {"Note: The PSI paragraph puts Psi(2, 1), Psi(3, 1) and Psi(3, 2) in equality group 1, " + psi_group +
            "these elements are estimated on their own.",
        "Note: The PSI paragraph puts Psi(1, 1) and Psi(2, 2) in equality group 2, " + psi_group + "these elements "
        "are estimated on their own.",
        "Note: The PSI paragraph puts Psi(3, 3) in equality group 3, " + psi_group + "this element is estimated on "
        "its own."}},
      {"an exploratory model disregards its patterns",
       kExploratoryOptions + "LOADINGS =\n(*,*)\n\n\n\nPSI =\n2\n-0.5 ?\n***\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r(c.text);
    EXPECT_NO_THROW(read_input_specification(r.run, 1)) << r.report.str();
    // The whole list is compared, so a surplus or misplaced note fails as well as a missing one.
    EXPECT_EQ(lines_of(r.output.str()), c.output);
    EXPECT_TRUE(r.console.str().empty());
  }
}

// The values are checked once the marker is reached, and the message names the option with the
// value read. Options that were not given show their initial value, such as -100 for NT and 0 for
// NSUB.
TEST(ReadInputSpecification, OptionChecksAfterTheParagraphs) {
  struct Case {
    const char* what;
    const char* options;
    // An empty string is not the same as nullptr: it puts the marker right behind OPTIONS. The
    // cases on MV, NF and NAR use it and still expect the option to be named, not the missing
    // loading paragraph.
    const char* body;  // nullptr: the confirmatory body
    const char* report_contains;
  };
  const char* base = "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1";
  // Some limits come from arithmetic. 46340 squared is 2147395600, which fits a signed 32-bit
  // integer, while 46341 squared does not; 22 times 99999999 is 2199999978, above 2147483647. The
  // smallest positive double is 2^-1074, so 1 halved 1075 times is 0, which bounds the
  // step-halving options.
  const Case cases[] = {
      {"MV 0", "DATA=COR, TYPE=2, MV=0, NF=1, NAR=1, NLAG=2, NSUB=1", "", "option MV is 0"},
      {"NF 0", "DATA=COR, TYPE=2, MV=2, NF=0, NAR=1, NLAG=2, NSUB=1", "", "option NF is 0"},
      {"NF above MV", "DATA=COR, TYPE=2, MV=2, NF=3, NAR=1, NLAG=2, NSUB=1", "", "option NF is 3"},
      {"NLAG negative", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=-1, NSUB=1", "", "option NLAG is -1"},
      {"NAR 4", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=4, NLAG=2, NSUB=1", "", "option NAR is 4"},
      {"NMA -1", "DATA=COR, TYPE=2, MV=2, NF=1, NMA=-1, NLAG=2, NSUB=1", "", "option NMA is -1"},
      {"NAR and NMA 0", "DATA=COR, TYPE=2, MV=2, NF=1, NLAG=2, NSUB=1", "LAMBDA =\n*.5\n*.5\n", "option NAR is 0"},
      {"NSUB missing", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2", nullptr, "option NSUB is 0"},
      {"raw data without NT", "DATA=RAW, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1", nullptr, "option NT is -100"},
      {"NLAG not below NT", "DATA=POLYCHOR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=5, NT=5, NSUB=1", nullptr,
       "option NLAG is 5"},
      {"NDECIMAL 4", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, NDECIMAL=4", nullptr, "option NDECIMAL is 4"},
      {"MAXIT 0", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, MAXIT=0", nullptr, "option MAXIT is 0"},
      {"ISTEPGN 0", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ISTEPGN=0", nullptr, "option ISTEPGN is 0"},
      {"ISAMPLE 0", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ISAMPLE=0", nullptr, "option ISAMPLE is 0"},
      {"BNUMBER 0", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, BNUMBER=0", nullptr, "option BNUMBER is 0"},
      {"moving blocks without NT", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, BOOTTYPE=MBB", nullptr,
       "option NT is -100"},
      {"equality group 101", base, "LAMBDA =\n#101\n*.5\nAR1 =\n*.3\n", "equality group 101 of the loading"},
      {"equality group -2", base, "LOADINGS =\n(-2,*)\n(*,.5)\nAR1 =\n*.3\n", "equality group -2 of the loading"},
      {"no loading paragraph", base, "AR1 =\n*.3\n", "no LOADINGS or LAMBDA paragraph"},
      {"no AR paragraph", base, "LAMBDA =\n*.5\n*.5\n", "no PARA:A1 or AR1 paragraph"},
      {"GEOMIN with negative KAPPA",
       "DATA=COR, TYPE=1, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ROT=9, RTYPE=2, KAPPA=-0.1", "", "option KAPPA is -0.1"},
      {"CRAWFER with KAPPA above 1", "DATA=COR, TYPE=1, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ROT=1, RTYPE=2, KAPPA=1.5",
       "", "option KAPPA is 1.5"},
      {"no OPTIONS line", nullptr, "", "have no OPTIONS line"},
      // Options outside their meaning, refused with their name and value.
      {"NLCF -1", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, NLCF=-1", nullptr,
       "The option NLCF is -1; it must be at least 0 (0: the lags of NLAG)."},
      {"SHOCK -1", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, SHOCK=-1", nullptr,
       "The option SHOCK is -1; it must be within 0..100 (or -1000: no shock-factor representation)."},
      {"SHOCK 101", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, SHOCK=101", nullptr, "option SHOCK is 101"},
      {"SHOCK 10^8", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, SHOCK=99999999", nullptr,
       "option SHOCK is 99999999"},
      {"ISTEPGS 0", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ISTEPGS=0", nullptr,
       "The option ISTEPGS is 0; it must be at least 1."},
      {"ISTEPGN of 10^8", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ISTEPGN=99999999", nullptr,
       "The option ISTEPGN is 99999999; it must be within 1..1075: a step halved more often is 0."},
      {"ISTEPGS 1076", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ISTEPGS=1076", nullptr,
       "The option ISTEPGS is 1076; it must be within 1..1075: a step halved more often is 0."},
      {"NSTOPGS -1", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, NSTOPGS=-1", nullptr,
       "The option NSTOPGS is -1; it must be at least 0."},
      {"NSTOPGN -1", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, NSTOPGN=-1", nullptr,
       "The option NSTOPGN is -1; it must be at least 0."},
      {"CSD negative", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, CSD=-1E-8", nullptr,
       "The option CSD is -1e-08; it must be at least 0."},
      {"RTOL negative", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, RTOL=-1", nullptr,
       "The option RTOL is -1; it must be at least 0."},
      {"RMINGS negative", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, RMINGS=-.5", nullptr,
       "The option RMINGS is -0.5; it must be at least 0."},
      {"MERRORBL negative", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, MERRORBL=-0.1", nullptr,
       "The option MERRORBL is -0.1; it must be at least 0."},
      {"ROTSTART 2", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, ROTSTART=2", nullptr,
       "The option ROTSTART is 2; it must be 0 or 1."},
      {"LOADFREE -1", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, LOADFREE=-1", nullptr,
       "The option LOADFREE is -1; it must be 0 or 1."},
      {"INBINA 2", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, INBINA=2", nullptr,
       "The option INBINA is 2; it must be 0 or 1."},
      {"OUTBINA -1", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, OUTBINA=-1", nullptr,
       "The option OUTBINA is -1; it must be 0 or 1."},
      // Lags the series cannot carry, and sizes beyond what the program holds.
      {"NLCF not below NT", "DATA=RAW, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NT=50, NSUB=1, NLCF=50", nullptr,
       "The option NLCF is 50; every lag read (NLAG, NAR + NMA, NLCF) must be below NT = 50, since series of NT "
       "occasions have no pair of occasions at lag NT or beyond."},
      {"NAR + NMA not below NT", "DATA=POLYCHOR, TYPE=2, MV=2, NF=1, NAR=1, NMA=1, NLAG=1, NT=2, NSUB=1",
       "LAMBDA =\n*.5\n*.5\nAR1 =\n*.3\nMA1 =\n*.2\n", "The option NAR + NMA is 2; every lag read"},
      {"NLCF of 10^8", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, NLCF=99999999", nullptr,
       "The option NLCF is 99999999; the lagged matrices of 2 variables over so many lags exceed the 46340 rows of "
       "a block-Toeplitz matrix the program can hold."},
      {"NT MV beyond 32 bits", "DATA=RAW, TYPE=1, MV=22, NF=1, NAR=1, NLAG=2, NT=99999999, NSUB=1, ROT=9, RTYPE=2",
       "", "The option NT is 99999999; the NT MV = 2199999978 values of an individual exceed the 2147483647 the "
       "program can hold."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The options may be nullptr too, for the case without an OPTIONS line; building a string from
    // a null pointer is undefined, so it is tested first.
    const std::string options = c.options == nullptr ? "" : std::string("OPTIONS = ") + c.options + ";\n";
    StreamRun r(options + (c.body == nullptr ? kConfirmatoryBody : std::string(c.body)) + "***\n");
    EXPECT_THROW(read_input_specification(r.run, 1), FatalStop);
    EXPECT_NE(r.report.str().find(c.report_contains), std::string::npos) << r.report.str();
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
}

// DATA, MV, NLAG and NSUB must agree between the two models, as both describe the same data
// section; the patterns may differ.
TEST(ReadInputSpecification, SecondModelMustMatchTheFirst) {
  struct Case {
    const char* what;
    const char* options;
    const char* report_contains;  // empty: accepted
  };
  const Case cases[] = {
      {"accepted", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, OUTBINA=1", ""},
      {"raw data", "DATA=RAW, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, NT=50", "option DATA is 1"},
      {"other MV", "DATA=COR, TYPE=2, MV=3, NF=1, NAR=1, NLAG=2, NSUB=1", "option MV is 3"},
      {"other NLAG", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=1, NSUB=1", "option NLAG is 1"},
      {"other NSUB", "DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=2", "option NSUB is 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r(kConfirmatoryOptions + kConfirmatoryBody + "***\nOPTIONS = " + c.options + ";\n" +
              "LAMBDA =\n*0.5\n0.5\nAR1 =\n0.3\n***\nDATA\n");
    // The first call has to succeed and stop at the first marker, so that a refusal below can only
    // come from the second model.
    read_input_specification(r.run, 1);
    if (std::string(c.report_contains).empty()) {
      read_input_specification(r.run, 2);
      // The second model asks for OUTBINA=1, but its field is 0 after reading.
      EXPECT_EQ(r.run.model2.outbina, 0);
      // The second loading has no star here and is therefore fixed. The same cell of model 1 is
      // still free, so the second call did not write into the first model.
      EXPECT_EQ(r.run.model2.loadfix(2, 1), 0);
      EXPECT_EQ(r.run.model1.loadfix(2, 1), 1);
      EXPECT_EQ(rest_of(r.input), "DATA\n");
      continue;
    }
    EXPECT_THROW(read_input_specification(r.run, 2), FatalStop);
    EXPECT_NE(r.report.str().find(c.report_contains), std::string::npos) << r.report.str();
  }
}

// Reads the paragraphs of an example file: model 1, and model 2 when it
// asks for the nested-model test.
std::unique_ptr<StreamRun> read_example(const std::string& name) {
  auto r = std::make_unique<StreamRun>(read_required_text(example_path(name)));
  read_input_specification(r->run, 1);
  // This has to follow the first call, because the paragraphs of model 1 are what can set
  // BOOTTEST. On return the stream stands at the data section, which the last test reads.
  if (r->run.boot.BOOTTEST == 2) read_input_specification(r->run, 2);
  return r;
}

TEST(ExampleSpecifications, ReportEchoMatchesTheGoldenFiles) {
  for (const char* name : {"exploratory_raw", "nested_models"}) {
    SCOPED_TRACE(name);
    auto r = read_example(std::string(name) + ".inp");
    // The lines are not trimmed, so the stored echo must hold the padding blanks of each record as
    // well.
    EXPECT_EQ(r->report.str(), read_required_text(fixture_path("run/" + std::string(name) + ".echo")));
    EXPECT_TRUE(r->console.str().empty());
  }
}

// The data section that follows the paragraphs holds what the data readers
// will take: NT occasions of MV values (raw), NLAG + 1 lag matrices with a
// unit-diagonal symmetric lag 0 (COR), NT cases of MV integer codes with at
// most 10 categories each (ordinal).
TEST(ExampleSpecifications, DataSectionsFitTheirOptions) {
  for (const char* name : {"exploratory_raw.inp", "confirmatory_patterns.inp", "ordinal_polychor.inp",
                           "lagged_cor.inp", "nested_models.inp"}) {
    SCOPED_TRACE(name);
    auto r = read_example(name);
    // For the nested example the options of model 1 are enough, since the second model must match
    // them in DATA, MV, NLAG and NSUB.
    const ModelSpecification& s = r->run.model1;
    std::vector<double> values;
    const int lag_matrices = s.dtype == 2 ? s.nlag + 1 : 0;
    // Lag matrices are stored in full, not as triangles: MV=2 and NLAG=2 would give 3 times 4 = 12
    // values. The count has no factor for NSUB, so it covers one individual.
    const int expected = s.dtype == 2 ? lag_matrices * s.mv * s.mv : s.nt * s.mv;
    // Asking for one value too many makes the reader run into the end of the file when the count
    // is right. A surplus value would fill the request and give another status, and a missing one
    // fails the size check that follows.
    EXPECT_EQ(read_free_reals(r->input, expected + 1, values).status, FreeReadStatus::end_of_file);
    ASSERT_EQ(static_cast<int>(values.size()), expected);
    if (s.dtype == 2) {
      // Lag 0 takes the first MV squared values, row by row, with i and j counted from 1: for
      // MV=2, at(2, 1) is index 2.
      const auto at = [&](int i, int j) { return values[static_cast<std::size_t>((i - 1) * s.mv + (j - 1))]; };
      for (int i = 1; i <= s.mv; ++i) {
        EXPECT_DOUBLE_EQ(at(i, i), 1.0);
        // Only pairs below the diagonal are compared, each with its mirror image, so a pair is
        // checked once.
        for (int j = 1; j < i; ++j) EXPECT_DOUBLE_EQ(at(i, j), at(j, i));
      }
    }
    if (s.dtype == 3) {
      // Values are stored case by case, so the codes of one variable lie MV apart: for MV=3,
      // variable 1 has the indices 1, 4, 7 and so on.
      for (int v = 0; v < s.mv; ++v) {
        double low = 1e9, high = -1e9;
        for (int t = 0; t < s.nt; ++t) {
          const double code = values[static_cast<std::size_t>(t * s.mv + v)];
          // The cast drops any fraction, so a code such as 2.5 would differ from its own truncated
          // value.
          EXPECT_EQ(code, static_cast<int>(code));
          low = std::min(low, code);
          high = std::max(high, code);
        }
        // The span of the codes is tested, not the number of different ones: codes 1 to 10 give 10
        // and pass, while the two codes 1 and 12 would give 12 and fail.
        EXPECT_LE(high - low + 1, 10);
      }
    }
  }
}

}  // namespace
