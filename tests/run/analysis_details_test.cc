/*
 * Checks how print_analysis_details settles, validates and prints the options of an analysis once
 * read_input_specification has parsed them. Helpers build a small exploratory (TYPE=1) or
 * confirmatory (TYPE=2) specification, append the options under test and run both steps on one
 * StreamRun, whose output, report and console can be read back as text. The tests compare printed
 * lines and also the fields in run that the print step changes. Reading has to precede printing,
 * and model 1 has to precede model 2, because the steps share that run. Cases that expect a
 * FatalStop hold the StreamRun themselves, so its streams can still be examined after the throw.
 */
#include "run/analysis_details.h"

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

namespace {

// Fits the sizes set in confirmatory(): two LAMBDA rows for MV=2 by one column for NF=1, and a
// single AR1 weight for NAR=1. Changing MV, NF or NAR there means changing these rows too.
const std::string kBody =
    "LAMBDA =\n*0.5\n*0.5\nAR1 =\n*0.3\n";

// Reads model 1 of the text and prints its details.
std::unique_ptr<StreamRun> details_of(const std::string& text) {
  // Handed back by pointer so that the caller can examine both the settled options in run and the
  // printed text. A FatalStop leaves through this function and takes the run with it, so cases
  // that expect one don't use it.
  auto r = std::make_unique<StreamRun>(text);
  read_input_specification(r->run, 1);
  print_analysis_details(r->run, 1);
  return r;
}

// extra_options has to start with a comma, because it is glued to BNUMBER=50. An option given
// again there replaces the earlier value: ", BNUMBER=4" is reported as 4 and ", NSUB=2" meets the
// need for two individuals. body goes after the names and before the closing "***".
std::string exploratory(const std::string& extra_options, const std::string& body = "") {
  return "OPTIONS = DATA=RAW, TYPE=1, MV=3, NF=2, NAR=1, NT=100, NLAG=1, NSUB=1, ROT=9, RTYPE=2, BNUMBER=50" +
         extra_options + ";\nMNAMES = V1, V2, V3;\nFNAMES = F1, F2;\n" + body + "***\n";
}

// Gives no NT, unlike exploratory(), so tests can cover both an absent NT and one they add. NLAG=2
// is the largest lag here, which the NT limits below depend on.
std::string confirmatory(const std::string& extra_options) {
  return "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NAR=1, NLAG=2, NSUB=1, BNUMBER=50" + extra_options +
         ";\nMNAMES = A, B;\nFNAMES = G;\n" + kBody + "***\n";
}

// Matches a whole line, not a part of one. Trailing blanks are gone from the printed lines, so the
// expected line must have none either, while its leading blanks count.
bool has_line(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = trimmed_lines_of(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Calling rfind with position 0 can match only at the start of the line, so this is a prefix test.
// It suits lines whose ends vary, such as a note that quotes the rejected value.
int count_lines_starting(const std::string& text, const std::string& start) {
  int n = 0;
  for (const std::string& line : lines_of(text))
    if (line.rfind(start, 0) == 0) ++n;
  return n;
}

// Both notes are compared as whole lines, so their wording and punctuation must agree exactly with
// what is printed.
const std::string kTestRequestedNote =
    "Information: the bootstrap type is reset to be the parametric bootstrap because a bootstrap test is requested.";
const std::string kPfactorNote =
    "Information: the estimation method is reset to be the Yule-Walker Equation method because the P factor "
    "analysis is specified.";

// Labels fill 30 columns and the value follows directly, so the blanks added after label() in the
// expectations are part of the value's field.
std::string label(const std::string& text) { return pad_to(text, 30); }

TEST(PrintAnalysisDetails, BootstrapTestSettlement) {
  struct Case {
    const char* what;
    const char* options;
    // Expected in run.boot after printing, not as typed: 1 is the moving block bootstrap and 2 the
    // parametric one. BOOTTEST=7 ends as 0, and BOOTTYPE=MBB with BOOTTEST=1 ends as 2.
    int boottest;
    int boottype;
    const char* tests_line;
    bool note;
    const char* reset_note = nullptr;  // the note of a BOOTTEST that names no test
  };
  const Case cases[] = {
      {"BOOTTEST 7 becomes 0", ", BOOTTEST=7", 0, 2, "No Test", false,
       "Information: the bootstrap test is reset to be no test because BOOTTEST = 7 is not 1, 2 or 3."},
      {"BOOTTEST -1 becomes 0", ", BOOTTEST=-1", 0, 2, "No Test", false,
       "Information: the bootstrap test is reset to be no test because BOOTTEST = -1 is not 1, 2 or 3."},
      {"BOOTTEST 0 asks for no test", ", BOOTTEST=0", 0, 2, "No Test", false},
      {"moving blocks without a test", ", BOOTTYPE=MBB", 0, 1, "No Test", false},
      {"moving blocks with a test", ", BOOTTYPE=MBB, BOOTTEST=1", 1, 2, "Goodness of Fit", true},
      {"parametric with a test", ", BOOTTEST=3, NSUB=2", 3, 2, "Individual Differences", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = details_of(exploratory(c.options));
    const std::string out = r->output.str();
    EXPECT_EQ(r->run.boot.BOOTTEST, c.boottest);
    EXPECT_EQ(r->run.boot.BOOTTYPE, c.boottype);
    EXPECT_TRUE(has_line(out, label("Bootstrap Tests: ") + "     " + c.tests_line));
    EXPECT_EQ(has_line(out, kTestRequestedNote), c.note);
    // Counting by prefix also catches a reset note that appears for a valid BOOTTEST, whatever
    // value it quotes.
    EXPECT_EQ(count_lines_starting(out, "Information: the bootstrap test is reset"), c.reset_note ? 1 : 0);
    if (c.reset_note) {
      // Right after the tests line and its gap of three empty lines.
      const std::vector<std::string> lines = trimmed_lines_of(out);
      // The search works on trimmed lines, so the expected text is trimmed as well before it is
      // compared.
      const auto at = std::find(lines.begin(), lines.end(), trim_trailing_blanks(label("Bootstrap Tests: ") + "     " + c.tests_line));
      // The note is read four places after the tests line: places 1 to 3 are the gap and place 4
      // is the note. The assertion ends the test before that read if the output is too short.
      ASSERT_LT(at + 4, lines.end());
      EXPECT_EQ(*(at + 4), c.reset_note);
    }
    // Taken from the options as typed, not from c.boottype, because the type and block length are
    // printed before a requested test resets the type. With BOOTTYPE=MBB and BOOTTEST=1 the output
    // still says Moving Block Bootstrap, although BOOTTYPE ends as 2.
    const bool mbb = std::string(c.options).find("MBB") != std::string::npos;
    EXPECT_EQ(has_line(out, label("Bootstrap Type:") + "     " + (mbb ? "Moving Block Bootstrap" : "Parametric Bootstrap")),
              true);
    // No case gives BLOCKLEN, so 5 is the length the program supplies for NT=100. It stands
    // right-aligned in a five-column field behind five blanks.
    EXPECT_EQ(has_line(out, label("Block Length:") + "         5"), mbb);
  }
}

TEST(PrintAnalysisDetails, PfactorForcesYuleWalker) {
  auto r = details_of(exploratory(", PFACTOR=YES"));
  const std::string out = r->output.str();
  EXPECT_TRUE(has_line(out, label("Process") + "P Factor Analysis"));
  EXPECT_TRUE(has_line(out, label("Estimation approach") + "Two stage method"));
  EXPECT_FALSE(has_line(out, "The program will provide Yule-Walker estimates for weight matrices."));
  // The reset note comes near the end of the output, with three lines after it, and not beside the
  // estimation line it explains.
  EXPECT_EQ(trimmed_lines_of(out)[trimmed_lines_of(out).size() - 4], kPfactorNote);
  EXPECT_EQ(r->run.model1.rotstart, 1);
  // Asking for ROTSTART=1 directly selects Yule-Walker without a reset, hence no note. The same
  // LOADFREE=1 without ROTSTART gives the single stage method further down.
  auto yw = details_of(exploratory(", ROTSTART=1, LOADFREE=1"));
  EXPECT_TRUE(has_line(yw->output.str(), label("Estimation approach") + " Yule-Walker method"));
  EXPECT_TRUE(has_line(yw->output.str(), "The program will provide Yule-Walker estimates for weight matrices."));
  EXPECT_FALSE(has_line(yw->output.str(), kPfactorNote));
  auto single = details_of(exploratory(", LOADFREE=1"));
  EXPECT_TRUE(has_line(single->output.str(), label("Estimation approach") + "Single stage method"));
}

TEST(PrintAnalysisDetails, RandomSeedLine) {
  struct Case {
    const char* options;
    const char* value;
  };
  // Seeds are right-aligned in four columns, so 37 gets two leading blanks, while 123456 does not
  // fit and is written whole behind one blank. A typed 0 counts as a seed and prints as 0; only an
  // absent RSEED prints Machine Generated.
  const Case cases[] = {
      {"", "Machine Generated"}, {", RSEED=5000", "5000"}, {", RSEED=37", "  37"},
      {", RSEED=0", "   0"},  {", RSEED=123456", " 123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto r = details_of(exploratory(c.options));
    EXPECT_TRUE(has_line(r->output.str(), label("Random Seeds: ") + "     " + c.value));
  }
}

TEST(PrintAnalysisDetails, NumbersTooWideForTheirFieldsWidenThem) {
  // Accepted values wider than their fields (I4, I5 and F10.3): the line
  // shows the whole number after its label, behind a blank, or in its field
  // with fewer decimals. BLOCKLEN is printed before the requested test makes
  // the bootstrap parametric, and is then not checked.
  struct Case {
    const char* options;
    std::string line;
  };
  // NT=10000 has five digits for a field of four, so it prints as a blank and the whole number.
  // For KAPPA, 12345678.000 would take 12 columns; dropping two decimals gives 12345678.0, which
  // fills the ten columns exactly.
  const Case cases[] = {
      {"NT=10000, NSUB=1, BNUMBER=50", label("Measurement occasions") + " 10000"},
      {"NT=100, NSUB=10000, BNUMBER=50", label("Number of individuals") + " 10000"},
      {"NT=100, NSUB=1, BNUMBER=50, SHOCK=-1000", label("representation of the model") + " -1000"},
      {"NT=100, NSUB=1, BNUMBER=100000", label("Bootstrap Sample Size:") + "      100000"},
      {"NT=100, NSUB=1, BNUMBER=50, BOOTTYPE=MBB, BOOTTEST=1, BLOCKLEN=123456",
       label("Block Length:") + "      123456"},
      {"NT=100, NSUB=1, BNUMBER=50, KAPPA=12345678", pad_to("Kappa is ", 25) + "12345678.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Spelled out instead of calling exploratory(), so that NT, NSUB and BNUMBER appear once, with
    // the values of the case.
    auto r = details_of("OPTIONS = DATA=RAW, TYPE=1, MV=3, NF=2, NAR=1, NLAG=1, ROT=9, RTYPE=2, " +
                        std::string(c.options) + ";\nMNAMES = V1, V2, V3;\n***\n");
    EXPECT_TRUE(has_line(r->output.str(), c.line));
  }
}

TEST(PrintAnalysisDetails, ExploratoryFactorNames) {
  {
    SCOPED_TRACE("no loading target");
    auto r = details_of(exploratory(""));
    // Generated names replace the F1 and F2 of FNAMES: "Factr" and the number right-aligned in
    // three columns, eight characters in all. The index starts at 1.
    EXPECT_EQ(r->run.model1.fnames(1), "Factr  1");
    EXPECT_EQ(r->run.model1.fnames(2), "Factr  2");
    EXPECT_TRUE(r->run.model1.tfnames.empty());
    EXPECT_TRUE(has_line(r->output.str(), "Note: Factor names and restrictions on parameters are disregarded for EFA."));
    EXPECT_FALSE(has_line(r->output.str(), "The factors are:"));
  }
  {
    SCOPED_TRACE("a loading target");
    // The target has one row for each of the three variables and one column for each of the two
    // factors. With a target the typed names are kept in tfnames, padded to eight characters,
    // while fnames still gets the generated ones.
    auto r = details_of(exploratory("", "TARGETL =\n0.7 ?\n? +\n? 0\n"));
    EXPECT_EQ(r->run.model1.tfnames(2), "F2      ");
    EXPECT_EQ(r->run.model1.fnames(2), "Factr  2");
    EXPECT_TRUE(has_line(r->output.str(), "Note: Restrictions on parameters are disregarded for an exploratory FA."));
  }
}

TEST(PrintAnalysisDetails, ConfirmatoryModelIsNotCheckedForRotation) {
  // ROT=99 lies outside the range accepted for an exploratory model, yet printing has to finish
  // here, since details_of would let a FatalStop through and fail the test.
  auto r = details_of(confirmatory(", RTYPE=5, ROT=99"));
  const std::string out = r->output.str();
  EXPECT_TRUE(has_line(out, "The factors are:"));
  EXPECT_TRUE(has_line(out, "G"));
  EXPECT_FALSE(has_line(out, label("Rotation Type")));
  // An NT that was not given is held as -100 and printed that way; lagged correlations are
  // accepted without it.
  EXPECT_TRUE(has_line(out, label("Measurement occasions") + "-100"));
  EXPECT_TRUE(has_line(out, label("Estimation approach") + "Single stage method"));
  EXPECT_EQ(r->run.model1.fnames(1), "G       ");
}

TEST(PrintAnalysisDetails, RotationSettings) {
  {
    SCOPED_TRACE("GEOMIN shows kappa");
    auto r = details_of(exploratory(", KAPPA=0.25"));
    // The label fills 25 columns and the value ten with three decimals, so 0.25 becomes five
    // blanks and 0.250.
    EXPECT_TRUE(has_line(r->output.str(), pad_to("Kappa is ", 25) + "     0.250"));
    EXPECT_EQ(r->run.model1.rot_criterion_name, pad_to("GEOMIN", 20));
  }
  {
    SCOPED_TRACE("EPARSIMAX shows the weights five to a line");
    auto r = details_of(
        "OPTIONS = DATA=RAW, TYPE=1, MV=3, NF=2, NAR=3, NMA=3, NT=100, NLAG=1, NSUB=1, ROT=11, RTYPE=2, BNUMBER=50;\n"
        "RWEIGHT =\n1 2 3 4 5 6 0.125\n***\n");
    // Seven weights at five to a line give a line of five and a line of two, and the label is
    // repeated on the second.
    const std::string weights = pad_to("Weights are ", 25);
    EXPECT_TRUE(has_line(r->output.str(), weights + "     1.000     2.000     3.000     4.000     5.000"));
    EXPECT_TRUE(has_line(r->output.str(), weights + "     6.000     0.125"));
  }
}

TEST(PrintAnalysisDetails, InvalidRotationStops) {
  struct Case {
    const char* options;
    const char* console;
  };
  // The highest ROT allowed depends on RTYPE: ROT=11 is accepted with RTYPE=2, as the EPARSIMAX
  // case shows, but refused with RTYPE=1.
  const Case cases[] = {
      {", RTYPE=3", " Errors in specifying RTYPE"},
      {", ROT=12", " Specified rotation function is beyond the legitimate region!"},
      {", ROT=0", " Specified rotation function is beyond the legitimate region!"},
      {", RTYPE=1, ROT=11", " Specified rotation function is beyond the legitimate region!"},
      {", RTYPE=1, ROT=20", " Specified rotation function is beyond the legitimate region!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    StreamRun r(exploratory(c.options));
    read_input_specification(r.run, 1);
    // Taken after reading and before printing, so the later comparison proves that this stop adds
    // nothing to the report; its message goes to the console alone.
    const std::string report = r.report.str();
    EXPECT_THROW(print_analysis_details(r.run, 1), FatalStop);
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{c.console});
    EXPECT_EQ(r.report.str(), report);
    // The stop comes partway through printing: lines ahead of the rotation settings have already
    // been written.
    EXPECT_TRUE(has_line(r.output.str(), label("Number of factors") + "   2"));
  }
}

TEST(PrintAnalysisDetails, BootstrapOptionChecks) {
  struct Case {
    const char* options;
    const char* report_contains;
  };
  // The base options give NT=100 and a largest lag of 1. A block of length B has NT - B + 1
  // starts, so 100 leaves one and is refused. With MBBOPT=2 the sum of B and the largest lag must
  // stay below 100: 99 + 1 fails, and so does 97 + 3 once NLCF=3 raises the lag.
  const Case cases[] = {
      {", BNUMBER=4", "option BNUMBER is 4"},
      {", GENMAN=5", "option GENMAN is 5"},
      {", GENMAN=1", "option GENMAN is 1"},
      {", BOOTTYPE=MBB, MBBOPT=3", "option MBBOPT is 3"},
      {", BOOTTYPE=MBB, BLOCKLEN=0", "option BLOCKLEN is 0"},
      {", BOOTTYPE=MBB, BLOCKLEN=101", "option BLOCKLEN is 101"},
      {", BOOTTYPE=MBB, MBBOPT=2, BLOCKLEN=100", "option BLOCKLEN is 100"},
      // A block must leave two possible starts, or every sample is the data.
      {", BOOTTYPE=MBB, BLOCKLEN=100",
       "The option BLOCKLEN is 100; it must be within 1..NT - 1 = 99, so that a block has at least two possible "
       "starts."},
      {", BOOTTYPE=MBB, MBBOPT=2, BLOCKLEN=99",
       "The option BLOCKLEN is 99; with MBBOPT = 2, BLOCKLEN + 1 (the largest lag of NLAG, NAR + NMA and NLCF) must "
       "be below NT = 100, so that a block has at least two possible starts."},
      {", BOOTTYPE=MBB, MBBOPT=2, BLOCKLEN=97, NLCF=3", "option BLOCKLEN is 97; with MBBOPT = 2, BLOCKLEN + 3"},
      {", BOOTTEST=3",
       "The option NSUB is 1; the test of individual differences (BOOTTEST = 3) needs at least 2 individuals."},
      {", CILEVEL=80", "option CILEVEL is 80"},
      {", CIORDER=8", "option CIORDER is 8"},
      {", FORDER=0", "option FORDER is 0"},
      // A scale that a smoothing target in use would divide by.
      {", BOOTTEST=1, VALPAR1=0, VALPAR2=0",
       "The option VALPAR2 is 0; the standard deviation of the normal target of the bootstrap test (FTARGET) must be "
       "positive."},
      {", CITYPE=DENSITY, VALPAR1=1, VALPAR2=-2",
       "The option VALPAR2 is -2; the standard deviation of the normal target of the density-based limits "
       "(CITARGET) must be positive."},
      {", CITYPE=DENSITY, CITARGET=2, VALPAR2=0",
       "The option VALPAR2 is 0; the scale of the gamma target of the density-based limits (CITARGET) must be "
       "positive."},
      {", CITYPE=DENSITY, CITARGET=2, VALPAR2=-3",
       "The option VALPAR2 is -3; the scale of the gamma target of the density-based limits (CITARGET) must be "
       "positive."},
      // A scale whose reciprocal overflows: every standardised value would be infinite.
      {", BOOTTEST=1, FTARGET=2, VALPAR2=1E-310",
       "The option VALPAR2 is 1e-310; the scale of the gamma target of the bootstrap test (FTARGET) must be at least "
       "5.562684646268003e-309, since the values are multiplied by its reciprocal, which is not finite below."},
      {", CITYPE=DENSITY, VALPAR1=0, VALPAR2=1E-320",
       "The option VALPAR2 is 1e-320; the standard deviation of the normal target of the density-based limits "
       "(CITARGET) must be at least 5.562684646268003e-309, since the values are multiplied by its reciprocal, which "
       "is not finite below."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    StreamRun r(exploratory(c.options));
    read_input_specification(r.run, 1);
    EXPECT_THROW(print_analysis_details(r.run, 1), FatalStop);
    EXPECT_NE(r.report.str().find(c.report_contains), std::string::npos) << r.report.str();
    // The console gets only this general line, while the reason, with the option and its value, is
    // in the report.
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
  // The checks follow the settlement: a test turns MBB into PB, whose
  // options are the ones checked.
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTYPE=MBB, MBBOPT=3, BOOTTEST=1")));
  // Values just inside the limits: 98 + 1 = 99 is below NT=100, CIORDER=7 is one under the refused
  // 8, and FORDER=1 is one above the refused 0.
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTYPE=MBB, MBBOPT=2, BLOCKLEN=98, CILEVEL=95, CIORDER=7, FORDER=1")));
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTYPE=MBB, BLOCKLEN=99")));
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTYPE=MBB, MBBOPT=2, BLOCKLEN=96, NLCF=3")));
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTEST=3, NSUB=2")));
  // A VALPAR2 of 0 that no target in use divides by: a normal one without
  // VALPAR1 (both are then fitted), a beta bound, a target not in use.
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTEST=1, VALPAR2=0")));
  EXPECT_NO_THROW(details_of(exploratory(", BOOTTEST=1, FTARGET=3, VALPAR1=-1, VALPAR2=0")));
  EXPECT_NO_THROW(details_of(exploratory(", CITARGET=2, VALPAR2=0")));
  // The smallest scale whose reciprocal is finite is served.
  EXPECT_NO_THROW(details_of(exploratory(", CITYPE=DENSITY, CITARGET=2, VALPAR2=5.6E-309")));
  // Lagged correlations need no NT until the parametric samples are drawn
  // from it; given, it bounds their lags as it bounds those of raw series.
  EXPECT_NO_THROW(details_of(confirmatory(", NLAG=5")));
  // The largest lag is NLAG=2 from confirmatory(), so NT=3 passes because 2 < 3, and NT=2 below
  // stops because 2 is not below 2.
  EXPECT_NO_THROW(details_of(confirmatory(", NT=3")));
  StreamRun r(confirmatory(", NT=2"));
  read_input_specification(r.run, 1);
  EXPECT_THROW(print_analysis_details(r.run, 1), FatalStop);
  EXPECT_NE(r.report.str().find("The option NLAG is 2; every lag read (NLAG, NAR + NMA, NLCF) must be below NT = 2, "
                                "since the simulated samples of NT occasions have no pair of occasions at lag NT or "
                                "beyond."),
            std::string::npos)
      << r.report.str();
}

TEST(PrintAnalysisDetails, TitleIsCutAfterItsFirstSemicolon) {
  auto r = details_of("TITLE = Study one; second part; third\n" + confirmatory(""));
  // The title is stored in upper case, keeps its first semicolon, loses what follows it and is
  // padded to 256 characters. The printed box uses it without the padding.
  EXPECT_EQ(r->run.context.title, pad_to("STUDY ONE;", 256));
  EXPECT_TRUE(has_line(r->output.str(), " * STUDY ONE; *"));
}

TEST(PrintAnalysisDetails, SecondModelSection) {
  // Both specifications stand in one text, each closed by "***", and the second read goes on where
  // the first ended.
  StreamRun r(confirmatory(", BOOTTEST=2") +
            "OPTIONS = DATA=COR, TYPE=2, MV=2, NF=1, NMA=1, NLAG=2, NSUB=1, SHOCK=3;\nMNAMES = A, B;\nFNAMES = H;\n"
            "LAMBDA =\n*0.5\n0.5\nMA1 =\n*0.3\n***\n");
  read_input_specification(r.run, 1);
  print_analysis_details(r.run, 1);
  const std::string first = r.output.str();
  read_input_specification(r.run, 2);
  print_analysis_details(r.run, 2);
  // Output accumulates over both calls, so the part printed for model 2 is whatever follows the
  // length reached after model 1.
  const std::string second = r.output.str().substr(first.size());
  EXPECT_TRUE(has_line(second, " | Specifications of Model 2 |"));
  // Model 2 gives NMA=1 and no NAR, so the order (0,1) also shows that the NAR=1 of model 1 does
  // not carry over.
  EXPECT_TRUE(has_line(second, label("Process") + "ARMA(0,1)"));
  EXPECT_FALSE(has_line(second, label("Number of lags for shock")));
  EXPECT_EQ(count_lines_starting(second, " | Details of Analysis"), 0);
  EXPECT_TRUE(has_line(second, "H"));
  EXPECT_EQ(count_lines_starting(first, " | Details of Analysis"), 2);
}

TEST(PrintAnalysisDetails, DeletedVariablesAreListed) {
  auto r = details_of(
      "OPTIONS = DATA=COR, TYPE=2, MV=9, NF=1, NAR=1, NLAG=1, NSUB=1, BNUMBER=50;\n"
      "MNAMES = V1, V2, V3, V4, V5, V6, V7, V8, V9;\nDMNAMES = V9, V2;\n"
      "LAMBDA =\n*.5\n*.5\n*.5\n*.5\n*.5\n*.5\n*.5\n*.5\n*.5\nAR1 =\n*.5\n***\n");
  // Untrimmed lines are used here because the padding itself is checked: each name fills ten
  // columns, eight names to a line, so the ninth starts a new one.
  const std::vector<std::string> lines = lines_of(r->output.str());
  const auto at = std::find(lines.begin(), lines.end(), "The manifest variables are:");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "V1        V2        V3        V4        V5        V6        V7        V8        ");
  EXPECT_EQ(*(at + 2), "V9        ");
  EXPECT_EQ(*(at + 5), "The variables to be deleted are:");
  // Deleted variables keep the order typed in DMNAMES, V9 before V2, not their order among the
  // manifest variables.
  EXPECT_EQ(*(at + 6), "V9        V2        ");
}

// Every example passes the reader and the details print; two of them are
// compared with their golden output.
TEST(ExampleSpecifications, DetailsOfAnalysis) {
  struct Example {
    const char* name;
    bool golden;
  };
  const Example examples[] = {{"exploratory_raw", true},       {"nested_models", true},
                              {"confirmatory_patterns", false}, {"ordinal_polychor", false},
                              {"lagged_cor", false}};
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    StreamRun r(read_required_text(example_path(std::string(e.name) + ".inp")));
    read_input_specification(r.run, 1);
    print_analysis_details(r.run, 1);
    // Looked at only after model 1 has been printed, since printing can change BOOTTEST. Only an
    // example with test 2 has its second specification read here.
    if (r.run.boot.BOOTTEST == 2) {
      read_input_specification(r.run, 2);
      print_analysis_details(r.run, 2);
    }
    EXPECT_TRUE(r.console.str().empty());
    if (e.golden) {
      EXPECT_EQ(r.output.str(), read_required_text(fixture_path("run/" + std::string(e.name) + ".details")));
    }
  }
}

}  // namespace
