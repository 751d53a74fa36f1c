/*
 * Checks the text around a run: the framed banner and end box, the elapsed-time line, the
 * file-name dialogue and the pointer to notes. The dialogue tests call run_program inside the test
 * process with string streams, a scripted clock and services that do nothing, so what they see
 * comes from the driver itself. The last group starts the built program in a scratch directory and
 * reads its captured console and files. Expected texts are compared byte for byte, so blanks and
 * line ends count.
 */
#include "run/main_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "run/analysis_details.h"
#include "support/program_run.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/fatal_stop.h"

namespace {

// A line of `width` blanks with the given texts placed at 1-based columns.
std::string columns(std::size_t width, std::initializer_list<std::pair<std::size_t, std::string>> placed) {
  // Column 1 is index 0, hence the column - 1 below. A text that runs past the width makes the
  // line longer instead of being cut, so a badly placed text shows up as a mismatch.
  std::string line(width, ' ');
  for (const auto& [column, text] : placed) line.replace(column - 1, text.size(), text);
  return line;
}

TEST(StartupBanner, EightLinesInTheirColumns) {
  std::ostringstream out;
  write_startup_banner(out);
  // The rule is 1 + 64 + 1 = 66 characters; placed at column 5 it ends at column 70, right under
  // the closing bar of the framed lines.
  const std::string rule = "o" + std::string(64, '-') + "o";
  const std::string empty = columns(70, {{5, "|"}, {70, "|"}});
  const std::vector<std::string> expected = {
      columns(70, {{5, rule}}),
      columns(70, {{5, "|"}, {23, " Corvantide: The Bootstrap of DFA"}, {70, "|"}}),
      empty,
      columns(70, {{5, "|"}, {32, "Version: Beta"}, {70, "|"}}),
      columns(70, {{5, "|"}, {36, "Feb 2023"}, {70, "|"}}),
      empty,
      empty,
      columns(70, {{5, rule}}),
  };
  // Whole vectors are compared, so an additional or missing banner line fails as well as a shifted
  // one.
  EXPECT_EQ(lines_of(out.str()), expected);
}

// Reference lines from Python, rounding every step to single precision with
// struct.pack('f') and printing with "%4d hrs %4d mins %6.2f seconds.".
TEST(ComputingTime, HoursMinutesAndSecondsOfTheRun) {
  struct Case {
    const char* what;
    int t1, t2;
    const char* line;
  };
  // Clock readings count hundredths of a second, 8640000 to a day. A second reading below the
  // first means midnight passed: 125 - 8639950 + 8640000 = 175, or 1.75 seconds. Equal readings
  // give zero, not a full day. The long run is 4566891 hundredths: 12 hours leave 2468.91 seconds,
  // and 41 minutes leave 8.91.
  const Case cases[] = {
      {"across midnight", 8639950, 125, "Computing time is    0 hrs    0 mins   1.75 seconds."},
      {"equal readings", 4200, 4200, "Computing time is    0 hrs    0 mins   0.00 seconds."},
      {"exactly one hour", 100, 360100, "Computing time is    1 hrs    0 mins   0.00 seconds."},
      {"just under one hour", 0, 359999, "Computing time is    0 hrs   59 mins  59.99 seconds."},
      {"a long run", 1000, 4567891, "Computing time is   12 hrs   41 mins   8.91 seconds."},
      {"a day less 10 ms", 1, 0, "Computing time is   23 hrs   59 mins  59.99 seconds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    write_computing_time(out, c.t1, c.t2);
    EXPECT_EQ(out.str(), std::string(c.line) + "\n");
  }
}

TEST(EndBox, FiveFramedLinesBetweenEmptyLines) {
  std::ostringstream console;
  write_end_box(console);
  // Each framed line of the box ends in one blank after its right edge; that blank is part of the
  // expected text.
  const std::string indent(28, ' ');
  EXPECT_EQ(console.str(), "\n" + indent + "o----------------------o \n" + indent + "|                      | \n" +
                               indent + "|  END OF Corvantide   | \n" + indent + "|                      | \n" +
                               indent + "o----------------------o \n\n");
}

// Services that do nothing, so the dialogue is tested on its own.
class IdleServices : public RunServices {
 public:
  // With empty bodies here, the phase lines that the dialogue tests still find on the console must
  // come from run_program. A service that printed them too would double them in the built program.
  void read_input_specification(RunState&, int) override {}
  void print_analysis_details(RunState&, int) override {}
  void run_model_analysis(RunState&, int, bool, const AnalysisUnits&) override {}
  void generate_bootstrap_samples(RunState&) override {}
  void number_model_parameters(RunState&) override {}
  void summarize_dataset(RunState&) override {}
  void compute_bootstrap_tests(RunState&) override {}
  void free_summary_arrays(RunState&) override {}
};

// Both prompts are one constant because they appear together even when the first name turns out to
// be unusable: the names are judged after both answers. Typed text is not echoed, so nothing
// stands between them.
const char* const kPrompts =
    "  ENTER THE NAME OF YOUR INPUT FILE  : \n"
    "  ENTER THE NAME OF YOUR OUTPUT FILE : \n";
// Successful, refused and stopped runs in these tests all end with this notice. The scripted input
// holds no further line by then, so the run must be able to finish at end of input.
const char* const kEndNotice = "Program Completed\nPress Enter to Continue.\n";

class DialogueTest : public ::testing::Test {
 protected:
  // The input stream is not set here: it belongs to the single call, while the console and the
  // clock live as long as the fixture.
  void SetUp() override {
    write_text(dir.path("study.inp"), "the user's specification\n");
    run.console_out = &console;
    // The readings alternate: the first call gives 100, the second 2350. GoogleTest builds a new
    // fixture for each test, so each one begins at 100 again; an extra reading of the clock inside
    // the run would change the elapsed time.
    run.read_clock = [this] { return clock_readings[readings++ % 2]; };
  }

  // The stream and the services are locals, so console_in points to a live stream only until this
  // returns. A test that needs other services sets up its own stream and calls run_program
  // directly.
  int answer(const std::string& typed) {
    std::istringstream in(typed);
    run.console_in = &in;
    IdleServices services;
    return run_program(run, services);
  }

  // Members are destroyed in reverse order, so the run state goes before the directory that its
  // files lie in.
  ScratchDirectory dir;
  RunState run;
  std::ostringstream console;
  int clock_readings[2] = {100, 2350};
  int readings = 0;
};

TEST_F(DialogueTest, ANormalRunPrintsBannerTimeAndEndBox) {
  EXPECT_EQ(answer(dir.path("study.inp") + "\n" + dir.path("out.txt") + "\n"), 0);
  std::ostringstream banner, time, box;
  write_startup_banner(banner);
  write_computing_time(time, 100, 2350);
  write_end_box(box);
  // With idle services nothing separates the banner from the closing part, so the file can be
  // compared whole: the banner, six line ends, two rules of 80 dashes and the time line.
  EXPECT_EQ(read_text(dir.path("out.txt")),
            banner.str() + "\n\n\n\n\n\n" + std::string(80, '-') + "\n" + std::string(80, '-') + "\n" + time.str());
  // The expected file above was built with write_computing_time itself and would agree with a
  // wrong format too. This literal pins the result: 2350 - 100 = 2250 hundredths, 22.50 seconds.
  EXPECT_EQ(time.str(), "Computing time is    0 hrs    0 mins  22.50 seconds.\n");
  EXPECT_EQ(console.str(), std::string(kPrompts) +
                               " Read in options\n Estimate the Model\n Generate bootstrap samples\n"
                               " Analyze bootstrap samples\n Fitting the model to the bootstrap samples\n"
                               " Estimating DFA for bootstrap samples\n" +
                               box.str() + kEndNotice);
}

TEST_F(DialogueTest, RefusedNamesStopBeforeAnyFileIsWritten) {
  const std::string input = dir.path("study.inp");
  const std::string refused = "  OUTPUT FILE AND INPUT FILE MUST HAVE DIFFERENT NAMES\n";
  // This file serves as an input whose own name equals that of a side file: the stem run with .gof
  // gives run.gof again.
  write_text(dir.path("run.gof"), "a specification named like a report\n");
  struct Case {
    const char* what;
    std::string typed;
    std::string message;
  };
  // Two empty answers count as equal names, so they are refused without asking again. Names are
  // compared on 256 characters, which is why the x and y at position 257 make no difference. The
  // /./ spelling shows that the file is compared, not just its text. Side-file names come from the
  // input name: study.inp leads to study.bpk.
  const Case cases[] = {
      {"two empty answers", "\n\n", refused},
      {"equal names", input + "\n" + input + "\n", refused},
      {"equal in the first 256 columns", std::string(256, 'a') + "x\n" + std::string(256, 'a') + "y\n", refused},
      {"the input file under another spelling", input + "\n" + dir.dir().string() + "/./study.inp\n", refused},
      {"a side file would be the input file", dir.path("run.gof") + "\n" + dir.path("out.txt") + "\n",
       "  ERROR: SIDE FILE " + dir.path("run.gof") + " IS THE INPUT FILE\n"},
      {"a side file would be the output file", input + "\n" + dir.path("study.bpk") + "\n",
       "  ERROR: SIDE FILE " + dir.path("study.bpk") + " IS THE OUTPUT FILE\n"},
      {"a missing input file", dir.path("missing.inp") + "\n" + dir.path("out.txt") + "\n",
       "  ERROR: INPUT FILE CANNOT BE FOUND\n The file " + dir.path("missing.inp") +
           " cannot be opened: no such file.\n"},
      {"an output file that cannot be made", input + "\n" + dir.path("no-such-dir/out.txt") + "\n",
       "  ERROR: OUTPUT FILE CANNOT BE OPENED\n The file " + dir.path("no-such-dir/out.txt") +
           " cannot be opened: no such folder " + dir.path("no-such-dir") + ".\n"},
      {"input ends before the answers", input + "\n",
       " ERROR: end of input while reading a file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.str("");
    // A new state for each case keeps names and streams of the previous run out of the next one.
    RunState fresh;
    fresh.console_out = &console;
    std::istringstream in(c.typed);
    fresh.console_in = &in;
    IdleServices services;
    EXPECT_EQ(run_program(fresh, services), 1);
    EXPECT_EQ(console.str(), kPrompts + c.message + kEndNotice);
    // A refusal must come before any file is opened for writing, since opening could already empty
    // the user's input. Both possible inputs are therefore read back after each case.
    EXPECT_EQ(read_text(input), "the user's specification\n");
    EXPECT_EQ(read_text(dir.path("run.gof")), "a specification named like a report\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.txt")));
  }
}

TEST_F(DialogueTest, AnEmptyOutputAnswerIsAskedAgain) {
  // The first empty line answers the output prompt, the second answers the first repeat, and
  // late.txt answers the second repeat. The repeat prompt has no line end, so the first phase line
  // continues on the same console line.
  EXPECT_EQ(answer(dir.path("study.inp") + "\n\n\n" + dir.path("late.txt") + "\n"), 0);
  EXPECT_NE(console.str().find("  ENTER THE NAME OF YOUR OUTPUT FILE : \n"
                               "Please enter file name\n UNIT 106:Please enter file name\n UNIT 106: Read in options\n"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path("late.txt")));
}

TEST_F(DialogueTest, AnEmptyInputAnswerOpensTheFileAskedForButHasNoExtension) {
  // The third answer replies to the UNIT 2 prompt and does open a file, but the name kept for the
  // run stays blank, so the extension check stops it. By then the output file is open: it holds
  // the banner and the message, which also goes to the console.
  EXPECT_EQ(answer("\n" + dir.path("out.txt") + "\n" + dir.path("study.inp") + "\n"), 1);
  const std::string out = read_text(dir.path("out.txt"));
  std::ostringstream banner;
  write_startup_banner(banner);
  EXPECT_EQ(out, banner.str() + " Please include the extension in the input file name\n");
  EXPECT_EQ(console.str(), std::string(kPrompts) + "Please enter file name\n UNIT 2:" +
                               " Please include the extension in the input file name\n" + kEndNotice);
}

TEST_F(DialogueTest, AStopInAPhaseKeepsTheBannerAndWritesNoTime) {
  // The override replaces one phase and inherits the idle others. An empty FatalStop carries no
  // text, so run_program has nothing to add to the output file; it returns 1 and skips the time
  // and the end box.
  class StopInDetails : public IdleServices {
    void print_analysis_details(RunState& run, int) override {
      run.console() << " stopped" << std::endl;
      throw FatalStop{};
    }
  } services;
  std::istringstream in(dir.path("study.inp") + "\n" + dir.path("out.txt") + "\n");
  run.console_in = &in;
  EXPECT_EQ(run_program(run, services), 1);
  std::ostringstream banner;
  write_startup_banner(banner);
  EXPECT_EQ(read_text(dir.path("out.txt")), banner.str());
  EXPECT_EQ(console.str(), std::string(kPrompts) + " Read in options\n stopped\n" + kEndNotice);
}

TEST_F(DialogueTest, AStopsReasonIsCopiedIntoTheOutputFile) {
  class StopInDetails : public IdleServices {
    void print_analysis_details(RunState& run, int) override {
      run.output_unit() << "details so far\n";
      run.console() << " Error Stop, Look at your output file" << std::endl;
      // The text inside the exception goes to the output file after what the phase already wrote
      // there, and not to the console, whose expected text below lacks it.
      throw FatalStop{" the reason, which the report holds\n"};
    }
  } services;
  std::istringstream in(dir.path("study.inp") + "\n" + dir.path("out.txt") + "\n");
  run.console_in = &in;
  EXPECT_EQ(run_program(run, services), 1);
  std::ostringstream banner;
  write_startup_banner(banner);
  EXPECT_EQ(read_text(dir.path("out.txt")), banner.str() + "details so far\n the reason, which the report holds\n");
  EXPECT_EQ(console.str(),
            std::string(kPrompts) + " Read in options\n Error Stop, Look at your output file\n" + kEndNotice);
}

// The console's pointer to the notes of the output file: how many, the line
// of the first, nothing without notes; the standing notes of exploratory
// analyses are not counted.
TEST(NotesPointer, CountsTheNotesAndNamesTheFirstLine) {
  ScratchDirectory dir;
  const std::string file = dir.path("out.txt");
  const std::string one = " The output file " + file + " holds 1 note, on line ";
  const std::string some = " (lines that begin with \"Note:\").\n";
  struct Case {
    const char* what;
    std::string output;
    std::string console;
  };
  const Case cases[] = {
      {"no note", "Details\nNotes are kept below\n Note that\n", ""},
      {"one note", "Details\n\nNote: the OPTIONS key X is not known and is ignored.\n",
       one + "3 (a line that begins with \"Note:\").\n"},
      {"notes in free format and in columns", "a\n Note: one\nb\nNote: two\n   Note:three\n",
       " The output file " + file + " holds 3 notes, the first on line 2" + some},
      {"the standing notes of exploratory analyses",
       std::string(kExploratoryNamesNote) + "\n" + std::string(kExploratoryTargetNote) + "\nNote: a real one\n",
       one + "3 (a line that begins with \"Note:\").\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(file, c.output);
    std::ostringstream console;
    write_notes_pointer(console, file);
    EXPECT_EQ(console.str(), c.console);
  }
  std::ostringstream console;
  write_notes_pointer(console, dir.path("missing.txt"));
  // /dev/zero never reaches an end, so trying to read it line by line would hang the test.
  write_notes_pointer(console, "/dev/zero");
  EXPECT_EQ(console.str(), "") << "a missing file and a device are not read";
}

// End-to-end runs of the built program in a scratch directory, with the
// answers piped in as a user would type them.
class ProgramRunTest : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string console;
  };

  // The program runs with the scratch directory as its working directory, so answers such as x.inp
  // are relative names. Its console output is found in console.txt there.
  Result run_program_with(const std::string& answers) {
    const int status = run_program_in(dir.dir(), answers);
    return {status, read_text(dir.path("console.txt"))};
  }

  ScratchDirectory dir;
};

// MV = 3 and NLAG = 1 fix how much data follows the options: two matrices of three rows by three
// numbers. Changing either option needs matching rows.
const char* const kSmallSpecification =
    "TITLE = three variables, one factor, AR(1)\n"
    "OPTIONS = DATA = COR, TYPE = 1, MV = 3, NF = 1, NAR = 1, NLAG = 1, NT = 100, NSUB = 1, ROT = 2, RTYPE = 2,"
    " BNUMBER = 5, RSEED = 7;\n"
    "***\n"
    // Lagged correlation matrices of lags 0 and 1, which the analysis reads.
    "1.0 0.5 0.4\n0.5 1.0 0.3\n0.4 0.3 1.0\n"
    "0.3 0.2 0.1\n0.2 0.3 0.1\n0.1 0.2 0.3\n";

TEST_F(ProgramRunTest, PipedAnswersGiveThePhasesTheTimeAndTheEndBox) {
  write_text(dir.path("x.inp"), kSmallSpecification);
  const Result result = run_program_with("x.inp\nout.txt\n");
  EXPECT_EQ(result.status, 0) << result.console;
  const std::vector<std::string> phases = {
      "  ENTER THE NAME OF YOUR INPUT FILE  : ", "  ENTER THE NAME OF YOUR OUTPUT FILE : ", " Read in options",
      " Estimate the Model", " Generate bootstrap samples", " Analyze bootstrap samples",
      " Fitting the model to the bootstrap samples", " Estimating DFA for bootstrap samples",
      " Compute bootstrap standard errors         1"};
  const std::vector<std::string> console = lines_of(result.console);
  // The position only moves forward, so the phases must appear in this order, with other lines
  // allowed between them. Once a phase is missing, the position stays at the end and the later
  // ones fail too.
  std::size_t at = 0;
  for (const std::string& phase : phases) {
    SCOPED_TRACE(phase);
    while (at < console.size() && console[at] != phase) ++at;
    EXPECT_LT(at, console.size());
  }
  std::ostringstream box;
  write_end_box(box);
  const std::string ending = box.str() + kEndNotice;
  // An assertion, because the unsigned subtraction in the next line would wrap around for a
  // console text shorter than the ending.
  ASSERT_GE(result.console.size(), ending.size());
  EXPECT_EQ(result.console.substr(result.console.size() - ending.size()), ending);

  const std::string out = read_text(dir.path("out.txt"));
  std::ostringstream banner;
  write_startup_banner(banner);
  EXPECT_EQ(out.substr(0, banner.str().size()), banner.str());
  const std::vector<std::string> out_lines = lines_of(out);
  // Guards the indexing from the end, which would otherwise reach outside a short vector.
  ASSERT_GE(out_lines.size(), 4u);
  EXPECT_EQ(out_lines[out_lines.size() - 2], std::string(80, '-'));
  EXPECT_EQ(out_lines[out_lines.size() - 3], std::string(80, '-'));
  EXPECT_EQ(out_lines.back().substr(0, 18), "Computing time is ");
  // The time differs from run to run, so only its shape is checked: 18 characters of lead text
  // plus 34 for "%4d hrs %4d mins %6.2f seconds." make 52.
  EXPECT_EQ(out_lines.back().size(), 52u);
  // KILLFILE 1 by default: the report and the scratch files are gone.
  for (const char* gone : {"x.gof", "x.sps", "x.spb", "x.blc", "x.bpb", "x.tou", "x.tts"}) {
    SCOPED_TRACE(gone);
    EXPECT_FALSE(std::filesystem::exists(dir.path(gone)));
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path("x.spk")));
}

TEST_F(ProgramRunTest, RefusedRunsEndWithTheirMessageAndStatusOne) {
  write_text(dir.path("x.inp"), kSmallSpecification);
  write_text(dir.path("noext"), kSmallSpecification);
  struct Case {
    const char* what;
    const char* answers;
    const char* message;
  };
  // The side-file message shows x.tou although ./x.tou was typed: it names the file as derived
  // from x.inp. The name without extension is refused only after both files have been accepted.
  const Case cases[] = {
      {"equal names", "x.inp\nx.inp\n", "  OUTPUT FILE AND INPUT FILE MUST HAVE DIFFERENT NAMES\n"},
      {"the input file as ./x.inp", "x.inp\n./x.inp\n", "  OUTPUT FILE AND INPUT FILE MUST HAVE DIFFERENT NAMES\n"},
      {"a side file as ./x.tou", "x.inp\n./x.tou\n", "  ERROR: SIDE FILE x.tou IS THE OUTPUT FILE\n"},
      {"a missing input file", "y.inp\nout.txt\n",
       "  ERROR: INPUT FILE CANNOT BE FOUND\n The file y.inp cannot be opened: no such file.\n"},
      {"an input name without extension", "noext\nout.txt\n",
       " Please include the extension in the input file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result result = run_program_with(c.answers);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, std::string(kPrompts) + c.message + kEndNotice);
    EXPECT_EQ(read_text(dir.path("x.inp")), kSmallSpecification);
  }
  // The refused side file must not have been created, and a name without extension must not yield
  // a report named after the whole name or after an empty stem.
  EXPECT_FALSE(std::filesystem::exists(dir.path("x.tou")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("noext.gof")));
  EXPECT_FALSE(std::filesystem::exists(dir.path(".gof")));
}

}  // namespace
