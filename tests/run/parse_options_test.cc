/*
 * Checks how parse_options turns the text of OPTIONS lines into the settings of a run. Each test
 * builds a StreamRun, feeds it lines through the parse helper, then compares fields of r.run or
 * the text caught in the report, output and console streams. State builds up from line to line
 * inside one StreamRun, so the order of the parse calls matters: a model's first line fills in the
 * defaults and later lines change what they name. A bad DATA, TYPE or number ends in a FatalStop,
 * while an ignored item leaves only a note in the output.
 */
#include "run/parse_options.h"

#include <gtest/gtest.h>

#include <string>

#include "spec_test_support.h"
#include "support/stream_run.h"
#include "support/text_lines.h"
#include "util/fatal_stop.h"

namespace {

// Hands one OPTIONS line of model 1 or 2 to the parser.
void parse(StreamRun& r, const std::string& text, int model = 1) {
  // The search finds the first "=", the one after the word OPTIONS, so the position handed over is
  // that index plus one and the "=" signs of the pairs stay for the parser. A test line therefore
  // needs the "=" after OPTIONS.
  const std::string line = head_record(text);
  parse_options(r.run, model, line, static_cast<int>(line.find('=')) + 1);
}

TEST(ParseOptions, FirstLineAppliesEveryDefault) {
  StreamRun r;
  // DATA and TYPE have no default and must be given. The closing ";" matters too: without it the
  // TYPE pair would be dropped and the parser would stop.
  parse(r, "OPTIONS = DATA = RAW, TYPE = 1;");
  const ModelSpecification& s = r.run.model1;
  EXPECT_EQ(s.dtype, 1);
  EXPECT_EQ(s.fatype, 1);
  EXPECT_EQ(s.nt, -100);
  EXPECT_EQ(s.spear, 5);
  EXPECT_EQ(s.printtype, 2);
  EXPECT_EQ(s.MAXIT, 200);
  EXPECT_EQ(s.NDECIMAL, 3);
  EXPECT_DOUBLE_EQ(s.CSD, 1e-10);
  EXPECT_DOUBLE_EQ(s.rotate_parameter, 0.01);
  EXPECT_EQ(s.options_seen, 1);
  const IterationControl& it = r.run.iteration;
  EXPECT_EQ(it.ISTEPGS, 10);
  EXPECT_EQ(it.ISTEPGN, 10);
  EXPECT_EQ(it.NSTOPGS, 100);
  EXPECT_EQ(it.NSTOPGN, 100);
  EXPECT_DOUBLE_EQ(it.RMINGS, 1e-4);
  EXPECT_DOUBLE_EQ(it.RMINGN, 1e-4);
  EXPECT_DOUBLE_EQ(it.RTOL, 1e-4);
  const BootstrapOptions& b = r.run.boot;
  EXPECT_EQ(b.GENMAN, 2);
  EXPECT_EQ(b.BOOTTYPE, 2);
  EXPECT_EQ(b.BLOCKLEN, -10);
  EXPECT_EQ(b.BNUMBER, 1000);
  EXPECT_EQ(b.MBBOPT, 1);
  EXPECT_EQ(b.KILLFILE, 1);
  EXPECT_EQ(b.RSEED, -100);
  EXPECT_EQ(b.ISAMPLE, 1);
  EXPECT_EQ(b.BOUTPUT, 1);
  EXPECT_EQ(b.CILEVEL, 90);
  EXPECT_EQ(b.CITYPE, 3);
  EXPECT_EQ(b.BOOTTEST, 0);
  const SmoothingControl& sm = r.run.smoothing;
  EXPECT_EQ(sm.start_mode, -10);
  EXPECT_EQ(sm.SIMPLEX, 1);
  EXPECT_EQ(sm.CITARGET, 1);
  EXPECT_EQ(sm.CIORDER, 5);
  EXPECT_EQ(sm.FTARGET, 1);
  EXPECT_EQ(sm.FORDER, 5);
  // At the default print level of 2 the settings are not echoed, so the report stays empty.
  EXPECT_TRUE(r.report.str().empty());
}

TEST(ParseOptions, FirstLineSizesNameAndWeightArrays) {
  StreamRun r;
  parse(r, "OPTIONS = DATA=COR, TYPE=2, MV=4, NF=2, NLAG=3, NAR=2, NMA=1;");
  const ModelSpecification& s = r.run.model1;
  // The sizes are asserted first because mnames(4) below counts from 1 and reads the last of the
  // MV=4 names, which starts as eight blanks.
  ASSERT_EQ(s.mnames.size(), 4);
  ASSERT_EQ(s.fnames.size(), 2);
  EXPECT_EQ(s.mnames(4), "        ");
  EXPECT_EQ(s.LagWeight, Vector(4, 1.0));
  EXPECT_EQ(s.RegWeight, Vector(4, 1.0));
}

// A pair counts only once a "," or ";" closes it. Blanks are dropped even inside a number, so "1
// 2" is read as 12, and case does not matter. An nf of 0 means that no NF pair was taken.
TEST(ParseOptions, PairSyntax) {
  struct Case {
    const char* what;
    const char* line;
    int nf;
  };
  const Case cases[] = {
      {"last pair without separator is dropped", "OPTIONS = DATA=RAW, TYPE=1, NF=2", 0},
      {"final ; takes the last pair", "OPTIONS = DATA=RAW, TYPE=1, NF=2;", 2},
      {"blanks inside keys and values", "OPTIONS = D A T A = R A W, T Y P E = 1, N F = 1 2 ;", 12},
      {"lower case", "options = data=raw, type=1, nf=3;", 3},
      {"brackets around the pairs", "OPTIONS = (DATA = RAW, TYPE = 1, NF = 2);", 2},
      {"semicolons and commas mixed", "OPTIONS = DATA=RAW; TYPE=1; NF=4,", 4},
      {"piece without = yields nothing", "OPTIONS = DATA=RAW, junk, TYPE=1, NF=5;", 5},
      {"later pair overrides earlier", "OPTIONS = NF=2, DATA=RAW, TYPE=1, NF=3;", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh run for each case: in a shared one the line would count as a later line and keep the
    // nf of the case before.
    StreamRun r;
    parse(r, c.line);
    EXPECT_EQ(r.run.model1.dtype, 1);
    EXPECT_EQ(r.run.model1.fatype, 1);
    EXPECT_EQ(r.run.model1.nf, c.nf);
  }
}

// A keyword with listed values stores a code, here RAW 1, COR 2 and POLYCHOR 3 for DATA. A value
// off the list leaves the field as it was, which is the default on a first line and the earlier
// setting on a later one: CITYPE stays at the 4 set by DENSITY and does not fall back to 3.
TEST(ParseOptions, ListedValuesTakeOnlyTheirValues) {
  StreamRun r;
  parse(r, "OPTIONS = DATA=POLYCHOR, TYPE=2, SPEAR=1, PWEIGHT=NO, BOOTTYPE=MBB, CITYPE=DENSITY, SIMPLEX=NO, "
           "PFACTOR=YES;");
  EXPECT_EQ(r.run.model1.dtype, 3);
  EXPECT_EQ(r.run.model1.spear, 5);  // only YES and NO are values of SPEAR
  EXPECT_EQ(r.run.model1.PWEIGHT, 0);
  EXPECT_EQ(r.run.model1.PFACTOR, 1);
  EXPECT_EQ(r.run.boot.BOOTTYPE, 1);
  EXPECT_EQ(r.run.boot.CITYPE, 4);
  EXPECT_EQ(r.run.smoothing.SIMPLEX, 0);
  parse(r, "OPTIONS = SPEAR=YES, PWEIGHT=YES, CITYPE=PERCENTX, DATA=COR;");
  EXPECT_EQ(r.run.model1.spear, 1);
  EXPECT_EQ(r.run.model1.PWEIGHT, 1);
  EXPECT_EQ(r.run.boot.CITYPE, 4);  // an unlisted value changes nothing
  EXPECT_EQ(r.run.model1.dtype, 2);
  // NO does not act alike for both keywords: PWEIGHT keeps the 1 from the earlier YES, while SPEAR
  // moves from 1 to 2. The line also passes without DATA and TYPE, since the lines before it have
  // set them.
  parse(r, "OPTIONS = PWEIGHT=NO, SPEAR=NO;");
  EXPECT_EQ(r.run.model1.PWEIGHT, 1);
  EXPECT_EQ(r.run.model1.spear, 2);
}

TEST(ParseOptions, NumericValueForms) {
  StreamRun r;
  // RTOL=1D-9 uses the Fortran D exponent, which std::stod does not know: it would stop at the D
  // and return 1. A real keyword also takes a plain integer, a leading point and a minus sign.
  parse(r, "OPTIONS = DATA=RAW, TYPE=1, KAPPA=1, CSD=1E-8, RTOL=1D-9, MERRORBL=.5, RMINGS=2.5E-3, VALPAR2=-1.5;");
  EXPECT_DOUBLE_EQ(r.run.model1.rotate_parameter, 1.0);
  EXPECT_DOUBLE_EQ(r.run.model1.CSD, 1e-8);
  EXPECT_DOUBLE_EQ(r.run.iteration.RTOL, 1e-9);
  EXPECT_DOUBLE_EQ(r.run.model1.MERRORBL, 0.5);
  EXPECT_DOUBLE_EQ(r.run.iteration.RMINGS, 2.5e-3);
  EXPECT_DOUBLE_EQ(r.run.smoothing.VALPAR2, -1.5);
  // The flags record which of the four values were given, apart from the values themselves;
  // VALPAR2 sets the second one, at index 1.
  EXPECT_EQ(r.run.smoothing.valpar_given, (std::array<int, 4>{0, 1, 0, 0}));
}

TEST(ParseOptions, OnlyThe32FirstPairsCount) {
  std::string filler = "OPTIONS = DATA=RAW, TYPE=1,";
  // DATA and TYPE are pairs 1 and 2, and X3 to X31 add 29 more, so the next pair is number 32. The
  // X keys are unknown, yet each still uses up a place.
  for (int k = 3; k <= 31; ++k) filler += " X" + std::to_string(k) + "=1,";
  {
    SCOPED_TRACE("NF as pair 32");
    StreamRun r;
    parse(r, filler + " NF=4,");
    EXPECT_EQ(r.run.model1.nf, 4);
  }
  {
    SCOPED_TRACE("NF as pair 33");
    StreamRun r;
    parse(r, filler + " X32=1, NF=4,");
    EXPECT_EQ(r.run.model1.nf, 0);
  }
  {
    // A=B=C makes two pairs (A with B=C, A=B with C), so NF becomes pair 33.
    SCOPED_TRACE("two equal signs in one piece");
    StreamRun r;
    parse(r, filler + " A=B=C, NF=4,");
    EXPECT_EQ(r.run.model1.nf, 0);
  }
}

// Defaults are applied on the first line only. If the second line applied them again, PRINT would
// return to 2, MAXIT to 200 and BNUMBER to 1000.
TEST(ParseOptions, LaterLineOverridesOnlyWhatItNames) {
  StreamRun r;
  parse(r, "OPTIONS = DATA=RAW, TYPE=1, PRINT=3, MAXIT=50, BNUMBER=40;");
  parse(r, "OPTIONS = DATA=COR, TYPE=2, RSEED=7;");
  EXPECT_EQ(r.run.model1.dtype, 2);
  EXPECT_EQ(r.run.model1.fatype, 2);
  EXPECT_EQ(r.run.model1.printtype, 3);
  EXPECT_EQ(r.run.model1.MAXIT, 50);
  EXPECT_EQ(r.run.boot.BNUMBER, 40);
  EXPECT_EQ(r.run.boot.RSEED, 7);
}

// Bootstrap settings belong to the whole run and are taken from model 1 alone, so the second line
// cannot change BNUMBER from 50 to 9 or BOOTTYPE from its default 2 to 1. PFACTOR is likewise not
// taken for model 2. ISTEPGS is kept per model, 7 for the first and 3 for the second.
TEST(ParseOptions, SecondModelTakesModelKeywordsOnly) {
  StreamRun r;
  parse(r, "OPTIONS = DATA=RAW, TYPE=1, BOOTTEST=2, BNUMBER=50, ISTEPGS=7;");
  parse(r, "OPTIONS = DATA=COR, TYPE=2, BOOTTEST=0, BNUMBER=9, PFACTOR=YES, BOOTTYPE=MBB, ISTEPGS=3, MV=4;", 2);
  EXPECT_EQ(r.run.boot.BOOTTEST, 2);
  EXPECT_EQ(r.run.boot.BNUMBER, 50);
  EXPECT_EQ(r.run.boot.BOOTTYPE, 2);
  EXPECT_EQ(r.run.model2.PFACTOR, 0);
  EXPECT_EQ(r.run.model2.mv, 4);
  // Model 2 gets its defaults from its own first line, although model 1 has already had one.
  EXPECT_EQ(r.run.model2.MAXIT, 200);
  EXPECT_EQ(r.run.iteration.ISTEPGS, 7);
  EXPECT_EQ(r.run.iteration_model2.ISTEPGS, 3);
  EXPECT_EQ(r.run.model2.options_seen, 1);
}

// An unlisted DATA value on a first line ends like a missing one, because it leaves the field
// unset. A TYPE pair without a closing separator is dropped and so counts as missing too.
TEST(ParseOptions, MissingOrInvalidDataAndType) {
  struct Case {
    const char* what;
    const char* line;
    const char* report;
  };
  const Case cases[] = {
      {"no DATA", "OPTIONS = TYPE=1;", "The DATA specification is not valid"},
      {"unknown DATA value", "OPTIONS = DATA=COV, TYPE=1;", "The DATA specification is not valid"},
      {"no TYPE", "OPTIONS = DATA=RAW;", "The type of analysis is not specified"},
      {"TYPE 3", "OPTIONS = DATA=RAW, TYPE=3;", "The type of analysis is not specified"},
      {"TYPE without separator", "OPTIONS = DATA=RAW, TYPE=1", "The type of analysis is not specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r;
    EXPECT_THROW(parse(r, c.line), FatalStop);
    // Comparing the whole list also proves that the stop writes just one report line; the leading
    // blank is part of that line.
    EXPECT_EQ(trimmed_lines_of(r.report.str()), std::vector<std::string>{std::string(" ") + c.report});
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
}

// DATA and TYPE are valid in each case, so the stop can only come from the third pair. An empty
// value is an error and not a request for the default, and RTOL with its 11 characters is refused,
// not cut to 8.
TEST(ParseOptions, NumericValueThatIsNoNumberStopsNamingTheKeyword) {
  struct Case {
    const char* what;
    const char* pair;
    const char* keyword;
  };
  const Case cases[] = {
      {"empty value", "NF=,", "NF"},
      {"real for an integer", "NF=2.5,", "NF"},
      {"text", "NLAG=two,", "NLAG"},
      {"text for a real", "KAPPA=x,", "KAPPA"},
      {"longer than 8 characters", "RTOL=0.000000001,", "RTOL"},
      {"first-model keyword", "BNUMBER=1e3,", "BNUMBER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r;
    EXPECT_THROW(parse(r, std::string("OPTIONS = DATA=RAW, TYPE=1, ") + c.pair), FatalStop);
    const std::vector<std::string> report = lines_of(r.report.str());
    ASSERT_EQ(report.size(), 1u);
    // The blank after the keyword makes the match end at the full name, so a message about a
    // longer key starting with NF would not pass for NF.
    EXPECT_NE(report[0].find(std::string("option ") + c.keyword + " "), std::string::npos) << report[0];
    EXPECT_EQ(trimmed_lines_of(r.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
}

// Ignored items change nothing and stop nothing; the output file (not the
// report) names each of them.
TEST(ParseOptions, UnknownKeysAndSecondModelRunKeywordsChangeNothingAndAreNoted) {
  StreamRun r;
  // NFX and BLOCKLENX begin with the known keys NF and BLOCKLEN. They must stay unknown, so keys
  // are matched whole and not by their beginning.
  parse(r, "OPTIONS = DATA=RAW, TYPE=1, FOO=1, NFX=3, BLOCKLENX=4;");
  EXPECT_EQ(r.run.model1.nf, 0);
  EXPECT_EQ(r.run.boot.BLOCKLEN, -10);
  // On a model 1 line the value abc would stop the run as no number. Here the key is set aside
  // before its value is read, so a note is all that follows.
  parse(r, "OPTIONS = DATA=COR, TYPE=1, CILEVEL=abc;", 2);
  EXPECT_TRUE(r.report.str().empty());
  EXPECT_EQ(lines_of(r.output.str()),
            (std::vector<std::string>{
                "Note: the OPTIONS key FOO is not known and is ignored.",
                "Note: the OPTIONS key NFX is not known and is ignored.",
                "Note: the OPTIONS key BLOCKLENX is not known and is ignored.",
                "Note: the OPTIONS key CILEVEL belongs to the first model's OPTIONS and is ignored here.",
            }));
}

TEST(ParseOptions, EachIgnoredItemGetsOneNote) {
  std::string filler = "OPTIONS = DATA=RAW, TYPE=1,";
  // X3 to X32 are 30 pairs, which with DATA and TYPE fill all 32 places; NF and NLAG in the last
  // case then come too late.
  for (int k = 3; k <= 32; ++k) filler += " X" + std::to_string(k) + "=1,";
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // OPTIONS lines of model 1, in order
    std::vector<std::string> notes;  // the output file afterwards
  };
  // Blank pieces and brackets earn no note. Quoted text appears with its blanks removed, so "NF 2"
  // is reported as NF2. A repeated key is noted whether it comes on the same line or a later one,
  // and the wording depends on whether the value changes: NT goes from 100 to 90, then is given as
  // 90 again.
  const Case cases[] = {
      {"brackets, blank pieces and a final separator", {"OPTIONS = (DATA = RAW, TYPE = 1, NF = 2),, ;"}, {}},
      {"an unlisted value",
       {"OPTIONS = DATA=RAW, TYPE=1, SPEAR=1, DATA=POLYCHORIC;"},
       {"Note: the value 1 of the OPTIONS key SPEAR is not one of YES, NO and is ignored.",
        "Note: the value POLYCHORIC of the OPTIONS key DATA is not one of RAW, COR, POLYCHOR and is ignored."}},
      {"a key given again on its line and on a later line",
       {"OPTIONS = DATA=RAW, TYPE=1, NT=100, NT=90;", "OPTIONS = NT=90, TYPE=2;"},
       {"Note: the OPTIONS key NT is given again: NT=90 replaces NT=100.",
        "Note: the OPTIONS key NT is given again, with the same value 90.",
        "Note: the OPTIONS key TYPE is given again: TYPE=2 replaces TYPE=1."}},
      {"text without = and after the last separator",
       {"OPTIONS = DATA=RAW, TYPE=1, NF 2, NLAG=3"},
       {"Note: the OPTIONS text \"NF2\" has no \"=\" and is ignored.",
        "Note: the OPTIONS text \"NLAG=3\" after the last \",\" or \";\" of its line is ignored: end every pair "
        "with \",\" or \";\"."}},
      {"a pair without a key", {"OPTIONS = DATA=RAW, TYPE=1, =4;"},
       {"Note: the OPTIONS text \"=4\" has no key and is ignored."}},
      {"pairs after the 32nd", {filler + " NF=4, NLAG=2;"},
       {"Note: the OPTIONS pair NF=4 is ignored: one OPTIONS line takes 32 pairs; give the others on another "
        "OPTIONS line.",
        "Note: the OPTIONS pair NLAG=2 is ignored: one OPTIONS line takes 32 pairs; give the others on another "
        "OPTIONS line."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRun r;
    // The lines of one case share a run, so that the second line can repeat keys of the first.
    for (const std::string& line : c.lines) parse(r, line);
    std::vector<std::string> notes;
    // The filler keys get notes of their own as unknown keys and are left out here. A case that
    // expects a note on a key must therefore not use one that starts with X.
    for (const std::string& line : lines_of(r.output.str()))
      if (line.substr(0, 6) == "Note: " && line.find(" key X") == std::string::npos) notes.push_back(line);
    EXPECT_EQ(notes, c.notes);
    EXPECT_TRUE(r.report.str().empty());
  }
}

TEST(ParseOptions, PrintLevel20EchoesTheSettings) {
  StreamRun r;
  parse(r, "OPTIONS = DATA=RAW, TYPE=1, PRINT=20, MV=6, NF=2, NAR=1, NT=200, NLAG=2, NSUB=1, ROT=9, RTYPE=2;");
  const std::vector<std::string> lines = lines_of(r.report.str());
  ASSERT_EQ(lines.size(), 7u);
  // Free-format lines: compare the numbers they carry.
  const std::vector<std::vector<std::string>> words = {
      {"dtype:", "1", "fatype:", "1", "spear:", "5"},
      {"mv:", "6", "nf:", "2", "nma:", "0", "nar:", "1"},
      {"nt:", "200", "nlag:", "2", "nsubject:", "1"},
      {"rot_criterion:", "9", "rotate_type:", "2", "printtype:", "20", "load_free:", "0"},
  };
  for (std::size_t k = 0; k < words.size(); ++k) {
    std::istringstream in(lines[k]);
    std::vector<std::string> got;
    for (std::string w; in >> w;) got.push_back(w);
    EXPECT_EQ(got, words[k]);
  }
  std::istringstream fifth(lines[4]);
  std::string label;
  double kappa = 0.0;
  fifth >> label >> kappa;
  EXPECT_EQ(label, "rotate_parameter");
  EXPECT_DOUBLE_EQ(kappa, 0.01);
  EXPECT_EQ(lines[5], "ISTEPGS=  10  ISTEPGN=  10  NSTOPGS= 100  NSTOPGN= 100");
  // RMINGS keeps its default 1e-4, printed in the Fortran manner with a zero before the point:
  // 0.1000E-03 is 0.1 times 10 to the -3. This line and the one before it are compared as exact
  // text, spacing included.
  EXPECT_EQ(lines[6], "RMinGS=  0.1000E-03");
  // PRINT is not named here and stays at 20 from the first line, so seven more lines join the
  // first seven.
  parse(r, "OPTIONS = ISTEPGS=3;");
  EXPECT_EQ(lines_of(r.report.str()).size(), 14u);  // echoed again while PRINT is 20
}

}  // namespace
