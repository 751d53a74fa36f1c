// Bad input fed to the built program as a user runs it: numbers that overflow,
// file names the system refuses, sizes typed by mistake, a full disk, one
// manifest variable, options outside their meaning. Each case is a copy of
// a valid example with one mistake made in it, or a name typed at a prompt;
// the run must end with its message and status, never with a crash, an
// exception, gigabytes allocated or written, or a success that printed a
// number that is not finite. The campaign that found these faults mutated
// the examples the same way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;

// The example's lines, the data lines counted after its last "***" line.
struct Example {
  std::vector<std::string> lines;

  explicit Example(const std::string& name) : lines(lines_of(read_required_text(example_path(name + ".inp")))) {}

  std::size_t data_index(int k) const {
    std::size_t marker = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find("***") != std::string::npos) marker = i;
    return marker + static_cast<std::size_t>(k);
  }
  std::string& data_line(int k) { return lines.at(data_index(k)); }
  // Replaces the first occurrence of from; the test's own mistake if none.
  Example& replace(const std::string& from, const std::string& to) {
    for (std::string& l : lines) {
      const std::size_t at = l.find(from);
      if (at == std::string::npos) continue;
      l.replace(at, from.size(), to);
      return *this;
    }
    ADD_FAILURE() << "no \"" << from << "\" in the example";
    return *this;
  }
  // Adds options at the end of the first OPTIONS line (before its ";" or
  // after its last ",").
  Example& option(const std::string& pairs) {
    for (std::string& l : lines) {
      if (l.rfind("OPTIONS", 0) != 0) continue;
      l.insert(l.find_last_of(",;"), ", " + pairs);
      return *this;
    }
    ADD_FAILURE() << "no OPTIONS line";
    return *this;
  }
  std::string text() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

// The model of one variable: the first series of confirmatory_patterns.
std::string one_variable(int nlag) {
  Example e("confirmatory_patterns");
  std::string text = "TITLE = One manifest variable;\nOPTIONS = DATA=RAW, TYPE=2, MV=1, NF=1, NAR=1, NLAG=" +
                     std::to_string(nlag) +
                     ", NT=200, NSUB=1, BNUMBER=10, RSEED=5, KILLFILE=0;\nMNAMES = CALM;\nFNAMES = MOOD;\n"
                     "LAMBDA =\n*0.7\nAR1 =\n*0.5\n***\n";
  for (int t = 1; t <= 200; ++t) text += e.data_line(t).substr(0, e.data_line(t).find('.') + 5) + "\n";
  return text;
}

// Where a message must stand.
enum Where { kConsole = 1, kOutput = 2, kReport = 4 };

struct Case {
  const char* what;
  const char* name;    // the input is <name>.inp, the output <name>.out
  std::function<std::string()> input;
  const char* message;  // empty: no message to look for
  int where;
  int status;
};

// The first word of the text that writes a number that is not finite, empty
// when there is none.
std::string words_not_finite(const std::string& text) {
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    while (!word.empty() && std::string(",;:()=").find(word.back()) != std::string::npos) word.pop_back();
    if (!word.empty() && word.front() == '-') word.erase(0, 1);
    if (word == "NaN" || word == "nan" || word == "Inf" || word == "inf" || word == "Infinity") return word;
  }
  return "";
}

std::vector<Case> cases() {
  return {
      // Numbers whose squares overflow: the lagged matrices, or the fit
      // value at the start, stop the run with the data set named.
      {"raw values of 1e160", "exploratory_raw",
       [] {
         Example e("exploratory_raw");
         e.data_line(1) = " 1e160 -2e160 1e160 1e160 -1e160 1e160";
         return e.text();
       },
       " ERROR: the lagged matrices of data set 1, individual 1 are not finite at lag 0 (V1 with V1)",
       kConsole | kOutput | kReport, 1},
      {"a raw value as large as a double goes", "confirmatory_patterns",
       [] {
         Example e("confirmatory_patterns");
         e.data_line(3) = "  0.9963   0.2905   0.8040  -0.6025  -0.0284   1.7976931348623157e308";
         return e.text();
       },
       " ERROR: the lagged matrices of data set 1, individual 1 are not finite at lag 0 (AWAKE with AWAKE)",
       kConsole | kOutput | kReport, 1},
      {"an exploratory model whose correlations are not finite", "exploratory_raw",
       [] {
         Example e("exploratory_raw");
         e.data_line(7) = "  0.8032   0.9665   0.0569   1.3578   0.1888   1.7976931348623157e308";
         return e.text();
       },
       " ERROR: the lagged matrices of data set 1, individual 1 are not finite at lag 0 (V6 with V6)",
       kConsole | kOutput | kReport, 1},
      {"a lag-0 variance of 1e-308", "lagged_cor",
       [] {
         Example e("lagged_cor");
         e.data_line(1) = " 1e-308  0.56311  0.51529  0.50497";
         return e.text();
       },
       " ERROR: the model cannot be fitted to data set 1: the sum of squared residuals at the starting values is "
       "not finite",
       kConsole | kOutput | kReport, 1},
      {"a lagged correlation of 1e160", "lagged_cor",
       [] {
         Example e("lagged_cor");
         e.data_line(5) = " 1e160  0.41414  0.31040  0.33494";
         return e.text();
       },
       " ERROR: the model cannot be fitted to data set 1: the sum of squared residuals at the starting values is "
       "not finite",
       kConsole | kOutput | kReport, 1},

      // Sizes typed by mistake are refused before anything is allocated,
      // or meet the data that cannot carry them.
      {"MV of 10^8", "lagged_cor", [] { return Example("lagged_cor").replace("MV=4", "MV=99999999").text(); },
       " The option MV is 99999999; it must not exceed 46340.", kOutput | kReport, 1},
      {"NF of 10^8", "lagged_cor", [] { return Example("lagged_cor").replace("NF=1", "NF=99999999").text(); },
       " The option NF is 99999999; it must not exceed 46340.", kOutput | kReport, 1},
      {"NLAG of 10^8", "lagged_cor", [] { return Example("lagged_cor").replace("NLAG=2", "NLAG=99999999").text(); },
       " The option NLAG is 99999999; (NLAG + 1) MV must not exceed 46340", kOutput | kReport, 1},
      {"NLCF of 10^8", "lagged_cor", [] { return Example("lagged_cor").option("NLCF=99999999").text(); },
       " The option NLCF is 99999999; the lagged matrices of 4 variables over so many lags exceed the 46340 rows",
       kOutput | kReport, 1},
      {"SHOCK of 10^8", "confirmatory_patterns",
       [] { return Example("confirmatory_patterns").option("SHOCK=99999999").text(); },
       " The option SHOCK is 99999999; it must be within 0..100 (or -1000: no shock-factor representation).",
       kOutput | kReport, 1},
      {"NSUB of 10^8", "exploratory_raw",
       [] { return Example("exploratory_raw").replace("NSUB=1", "NSUB=99999999").text(); },
       "*** Error: cannot read the raw series of data set    1, individual    2: 0 of the NT*MV = 1200 values were "
       "read before the end of the file",
       kConsole | kOutput | kReport, 1},
      {"NT of 10^8", "exploratory_raw",
       [] { return Example("exploratory_raw").replace("NT=200", "NT=99999999").text(); },
       "*** Error: cannot read the raw series of data set    1, individual    1: 1200 of the NT*MV = 599999994 values "
       "were read before the end of the file",
       kConsole | kOutput | kReport, 1},
      {"step halvings of 10^8", "confirmatory_patterns",
       [] { return Example("confirmatory_patterns").option("ISTEPGN=99999999").text(); },
       " The option ISTEPGN is 99999999; it must be within 1..1075: a step halved more often is 0.",
       kOutput | kReport, 1},

      // Lags the series cannot carry: no pair of occasions at lag NT.
      {"NLCF of NT", "exploratory_raw", [] { return Example("exploratory_raw").option("NLCF=200").text(); },
       " The option NLCF is 200; every lag read (NLAG, NAR + NMA, NLCF) must be below NT = 200",
       kOutput | kReport, 1},
      {"lagged correlations with lags beyond their NT", "lagged_cor",
       [] { return Example("lagged_cor").replace("NT=200", "NT=2").text(); },
       " The option NLAG is 2; every lag read (NLAG, NAR + NMA, NLCF) must be below NT = 2, since the simulated "
       "samples of NT occasions have no pair of occasions at lag NT or beyond.",
       kOutput | kReport, 1},

      // Numeric options outside their meaning.
      {"NLCF of -1", "lagged_cor", [] { return Example("lagged_cor").option("NLCF=-1").text(); },
       " The option NLCF is -1; it must be at least 0 (0: the lags of NLAG).", kOutput | kReport, 1},
      {"SHOCK of -1", "lagged_cor", [] { return Example("lagged_cor").option("SHOCK=-1").text(); },
       " The option SHOCK is -1; it must be within 0..100", kOutput | kReport, 1},
      {"ISTEPGS of 0", "lagged_cor", [] { return Example("lagged_cor").option("ISTEPGS=0").text(); },
       " The option ISTEPGS is 0; it must be at least 1.", kOutput | kReport, 1},
      {"NSTOPGS of -1", "lagged_cor", [] { return Example("lagged_cor").option("NSTOPGS=-1").text(); },
       " The option NSTOPGS is -1; it must be at least 0.", kOutput | kReport, 1},
      {"NSTOPGN of -1", "lagged_cor", [] { return Example("lagged_cor").option("NSTOPGN=-1").text(); },
       " The option NSTOPGN is -1; it must be at least 0.", kOutput | kReport, 1},
      {"CSD of -1", "lagged_cor", [] { return Example("lagged_cor").option("CSD=-1").text(); },
       " The option CSD is -1; it must be at least 0.", kOutput | kReport, 1},
      {"RTOL of -1", "lagged_cor", [] { return Example("lagged_cor").option("RTOL=-1").text(); },
       " The option RTOL is -1; it must be at least 0.", kOutput | kReport, 1},
      {"RMINGS of -1", "lagged_cor", [] { return Example("lagged_cor").option("RMINGS=-1").text(); },
       " The option RMINGS is -1; it must be at least 0.", kOutput | kReport, 1},
      {"MERRORBL of -1", "lagged_cor", [] { return Example("lagged_cor").option("MERRORBL=-1").text(); },
       " The option MERRORBL is -1; it must be at least 0.", kOutput | kReport, 1},
      {"ROTSTART of 2", "exploratory_raw", [] { return Example("exploratory_raw").option("ROTSTART=2").text(); },
       " The option ROTSTART is 2; it must be 0 or 1.", kOutput | kReport, 1},
      {"LOADFREE of -1", "exploratory_raw", [] { return Example("exploratory_raw").option("LOADFREE=-1").text(); },
       " The option LOADFREE is -1; it must be 0 or 1.", kOutput | kReport, 1},
      {"INBINA of 2", "lagged_cor", [] { return Example("lagged_cor").option("INBINA=2").text(); },
       " The option INBINA is 2; it must be 0 or 1.", kOutput | kReport, 1},
      {"OUTBINA of -1", "lagged_cor", [] { return Example("lagged_cor").option("OUTBINA=-1").text(); },
       " The option OUTBINA is -1; it must be 0 or 1.", kOutput | kReport, 1},
      {"BOOTTEST of 7", "lagged_cor", [] { return Example("lagged_cor").option("BOOTTEST=7").text(); },
       "Information: the bootstrap test is reset to be no test because BOOTTEST = 7 is not 1, 2 or 3.", kOutput, 0},

      // A fit the samples cannot be drawn from: an explosive AR process
      // (fixed beyond the unit circle, or run to the bounds of the fit by
      // a correlation typed as 2^31) stops before the first sample.
      {"an AR weight fixed at 1.1", "confirmatory_patterns",
       [] { return Example("confirmatory_patterns").replace("*0.5", "1.1").text(); },
       " ERROR: no bootstrap sample of data set 1 can be drawn from its fitted model: its AR weights are not "
       "stationary (the largest eigenvalue modulus of their companion matrix is 1.1, not below 1)",
       kConsole | kOutput | kReport, 1},
      {"an AR weight fixed at 1", "confirmatory_patterns",
       [] { return Example("confirmatory_patterns").replace("*0.5", "1.0").text(); },
       " ERROR: no bootstrap sample of data set 1 can be drawn from its fitted model: its AR weights are not "
       "stationary (the largest eigenvalue modulus of their companion matrix is 1, not below 1)",
       kConsole | kOutput | kReport, 1},
      {"a lagged correlation of 2147483648", "lagged_cor",
       [] { return Example("lagged_cor").replace("0.25610", "2147483648").text(); },
       " ERROR: no bootstrap sample of data set 1 can be drawn from its fitted model: its AR weights are not "
       "stationary (the largest eigenvalue modulus of their companion matrix is 80.",
       kConsole | kOutput | kReport, 1},

      // Measures that are not defined are left out with a note, never NaN.
      {"one manifest variable", "one_variable", [] { return one_variable(1); },
       "Note: With one manifest variable lag 0 has no off-diagonal residual: its RMR(P) is not defined and shown "
       "as 0.",
       kReport, 0},
      {"one manifest variable at lag 0 alone", "one_variable", [] { return one_variable(0); },
       "Note: With one manifest variable lag 0 has no off-diagonal residual: its RMR(P) is not defined and shown "
       "as 0.",
       kReport, 0},
      // Outliers from the campaign whose fits (of the data or of a bootstrap
      // sample) end on a bound: a shock without variance, a factor without
      // model-free variance, an indefinite lag-0 matrix.
      {"an outlier of 39640", "confirmatory_patterns",
       [] { return Example("confirmatory_patterns").replace("-0.3964", "-0.3964e5").text(); }, "", 0, 0},
      {"an outlier of -50450", "confirmatory_patterns",
       [] { return Example("confirmatory_patterns").replace("-0.5045", "-0.50E5").text(); }, "", 0, 0},
      {"an indefinite lag-0 matrix under PRINT = 20", "lagged_cor",
       [] {
         Example e("lagged_cor");
         e.option("PRINT=20").replace("0.23186  0.29438", "0.23186  -0");
         const std::string row = e.data_line(2);  // written twice: every later row moves on by one
         e.lines.insert(e.lines.begin() + static_cast<std::ptrdiff_t>(e.data_index(2)), row);
         return e.text();
       },
       "Note: The lag-0 correlation matrix is singular; each SMC is replaced by the largest absolute correlation of "
       "its variable.",
       kReport, 0},
  };
}

struct RunFiles {
  int status = -1;
  std::string console, output, report;
};

bool holds(const std::string& text, const std::string& message) { return text.find(message) != std::string::npos; }

TEST(BadInput, EachEndsWithItsMessageAndStatusAndNoSuccessPrintsANumberThatIsNotFinite) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const ProgramRun run(c.name, c.input());
    const std::string output = read_text(run.path("out"));
    EXPECT_EQ(run.status, c.status) << run.console;
    const std::string message = c.message;
    if (!message.empty()) {
      EXPECT_EQ(holds(run.console, message), (c.where & kConsole) != 0) << message << "\n--- console:\n" << run.console;
      EXPECT_EQ(holds(output, message), (c.where & kOutput) != 0) << message << "\n--- output:\n" << output;
      EXPECT_EQ(holds(run.report, message), (c.where & kReport) != 0) << message;
    }
    if (c.status != 0) continue;
    EXPECT_TRUE(holds(output, "Computing time is ")) << "the run goes on to its end";
    for (const char* extension : {"out", "gof", "tou", "tts", "spk", "bpk", "r"}) {
      SCOPED_TRACE(extension);
      EXPECT_EQ(words_not_finite(read_text(run.path(extension))), "");
    }
  }
}

// A run in dir on the two answers typed at the prompts: its exit status and
// its console.
RunFiles run_with_answers(const ScratchDirectory& dir, const std::string& answers) {
  RunFiles r;
  r.status = run_program_in(dir.dir(), answers);
  r.console = read_text(dir.path("console.txt"));
  return r;
}

// Names the system refuses are files that cannot be opened, as a missing
// one is: the stop of a missing file, never an uncaught filesystem error.
TEST(BadInput, FileNamesTheSystemRefusesGiveTheStopOfAFileThatCannotBeOpened) {
  const std::string spec = read_required_text(example_path("lagged_cor.inp"));
  struct NameCase {
    const char* what;
    std::string answers;
    const char* message;
  };
  const std::vector<NameCase> names = {
      {"an input name longer than the file system allows", std::string(255, 'b') + ".inp\nx.out\n",
       "  ERROR: INPUT FILE CANNOT BE FOUND"},
      {"an input file that is a loop of links", "loop_a\nx.out\n", "  ERROR: INPUT FILE CANNOT BE FOUND"},
      {"an input file below a loop of links", "loop_a/x.inp\nx.out\n", "  ERROR: INPUT FILE CANNOT BE FOUND"},
      {"an output file below a loop of links", "x.inp\nloop_a/x.out\n", "  ERROR: OUTPUT FILE CANNOT BE OPENED"},
  };
  for (const NameCase& n : names) {
    SCOPED_TRACE(n.what);
    ScratchDirectory dir;
    write_text(dir.path("x.inp"), spec);
    fs::create_symlink("loop_b", dir.path("loop_a"));
    fs::create_symlink("loop_a", dir.path("loop_b"));
    const RunFiles r = run_with_answers(dir, n.answers);
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_TRUE(holds(r.console, n.message)) << r.console;
    EXPECT_FALSE(holds(r.console, "filesystem")) << r.console;
  }
  // The start values of INBINA = 1 are read from <name>.stv, opened on first use.
  ScratchDirectory dir;
  std::string with_start_values = spec;
  with_start_values.insert(with_start_values.find(';', with_start_values.find("OPTIONS")), ", INBINA=1");
  write_text(dir.path("x.inp"), with_start_values);
  fs::create_symlink("x.stv", dir.path("x.stv"));
  const RunFiles r = run_with_answers(dir, "x.inp\nx.out\n");
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_TRUE(holds(r.console, "  ERROR: STV FILE CANNOT BE OPENED")) << r.console;
}

// A full disk, as /dev/full gives it: the run stops naming the file, both
// for the output file and for a side file, instead of ending as a success.
TEST(BadInput, AFileWhoseWritesFailStopsTheRunNamingIt) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string spec = read_required_text(example_path("lagged_cor.inp"));
  {
    ScratchDirectory dir;
    write_text(dir.path("x.inp"), spec);
    const RunFiles r = run_with_answers(dir, "x.inp\n/dev/full\n");
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_TRUE(holds(r.console, " ERROR: file /dev/full cannot be written")) << r.console;
  }
  {
    ScratchDirectory dir;
    write_text(dir.path("x.inp"), spec);
    fs::create_symlink("/dev/full", dir.path("x.gof"));
    const RunFiles r = run_with_answers(dir, "x.inp\nx.out\n");
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_TRUE(holds(r.console, " ERROR: file x.gof cannot be written")) << r.console;
    EXPECT_TRUE(holds(read_text(dir.path("x.out")), " ERROR: file x.gof cannot be written"));
  }
}

// A sample file larger than the free space: BNUMBER = 99999999 samples of 6
// variables at lags 0..100 need 99999999 (8 + 8 101 36) bytes, about 2.9
// TB. The run stops before its first sample; a limit on the file size
// keeps a run that does not from filling the disk.
TEST(BadInput, ASampleFileLargerThanTheFreeSpaceStopsBeforeTheFirstSample) {
  ScratchDirectory dir;
  const std::uintmax_t need = 99999999ull * (8 + 8 * 101 * 36);
  if (fs::space(dir.dir()).available >= need) GTEST_SKIP() << "the scratch folder has " << need << " bytes free";
  write_text(dir.path("x.inp"),
             Example("exploratory_raw").replace("BNUMBER=50", "BNUMBER=99999999").option("NLCF=100").text());
  write_text(dir.path("answers"), "x.inp\nx.out\n");
  const std::string command = "cd '" + dir.dir().string() + "' && ulimit -f 100000 && '" +
                              std::string(CORVANTIDE_BINARY) + "' < answers > console.txt 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "the run was ended by a signal: it went on writing";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string message = " ERROR: the bootstrap samples (BNUMBER = 99999999 per data set) need " +
                              std::to_string(need) + " bytes in the file x.blc, but its folder has only ";
  EXPECT_TRUE(holds(read_text(dir.path("console.txt")), message)) << read_text(dir.path("console.txt"));
  EXPECT_TRUE(holds(read_text(dir.path("x.out")), message));
  EXPECT_EQ(fs::file_size(dir.path("x.blc")), 0u);
}

// An allocation the machine cannot give: the parametric samples of 10^8
// occasions under a limit of 1 GB of address space. The sanitizers reserve
// more address space than any such limit allows, so their build skips it.
TEST(BadInput, AnAllocationThatFailsStopsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
  ScratchDirectory dir;
  write_text(dir.path("x.inp"), Example("lagged_cor").replace("NT=200", "NT=99999999").text());
  write_text(dir.path("answers"), "x.inp\nx.out\n");
  const std::string command = "cd '" + dir.dir().string() + "' && ulimit -v 1000000 && '" +
                              std::string(CORVANTIDE_BINARY) + "' < answers > console.txt 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string message = " ERROR: the arrays of this analysis need more memory than the machine can give";
  EXPECT_TRUE(holds(read_text(dir.path("console.txt")), message)) << read_text(dir.path("console.txt"));
  EXPECT_TRUE(holds(read_text(dir.path("x.out")), message));
#endif
}

}  // namespace
