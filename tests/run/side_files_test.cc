/*
 * Checks how side files are named, opened, read back and deleted, using real files in a scratch
 * directory. The names come from the input file's name cut at a dot, and the unit functions then
 * find each file by its unit number. Record units are written, reopened or rewound, and read; two
 * of them open by themselves at first use. Failures are tested as closely as successes: a stop
 * throws FatalStop and the console text is compared to the letter, so it is emptied between
 * attempts.
 */
#include "run/side_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "driver_test_support.h"
#include "run/run_state.h"
#include "support/text_files.h"
#include "util/fatal_stop.h"

namespace {

struct NameCase {
  const char* input;
  const char* base;  // "" when the name has no usable "."
};

// The name goes in padded with blanks, which must not reach the base. In "run.1.txt" the first dot
// wins over the last, giving "run."; in "dir.d/" the last component is empty, so there is no base
// although the directory has a dot.
TEST(SideFileBase, CutsAtTheFirstDotOfTheLastPathComponent) {
  const NameCase cases[] = {
      {"run3.dat", "run3."},
      {"run.1.txt", "run."},
      {"study.", "study."},
      {"dir.v2/study.txt", "dir.v2/study."},        // a "." of the directory part does not cut
      {"../runs/study.inp", "../runs/study."},      // the directory part is kept
      {"..\\runs\\study.txt", "."},                // a backslash is no separator here
      {"/abs/path/x.y.z", "/abs/path/x."},
      {"study", ""},
      {"../runs/study", ""},
      {"dir.d/", ""},
      {"", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(side_file_base(padded_name(c.input)), c.base);
  }
}

TEST(SideFileNames, EveryExtensionBlankPaddedTo256) {
  const auto names = side_file_names("run3.");
  const char* expected[] = {"run3.gof", "run3.sps", "run3.srd", "run3.ste", "run3.spb",
                            "run3.bpb", "run3.blc", "run3.tou", "run3.tts", "run3.r",
                            "run3.slc", "run3.spk", "run3.bpk", "run3.stv", "run3.pth"};
  // The names stand in the order of the expected list. The bound is the program's own count, so a
  // new side file needs its entry in the list, or the loop reads past its end.
  for (int k = 0; k < kSideFileCount; ++k) {
    SCOPED_TRACE(expected[k]);
    EXPECT_EQ(names[k], padded_name(expected[k]));
  }
}

// Names are padded to 256 characters, but a longer one must keep its whole extension. With "r" the
// name has exactly 256 and takes no blanks.
TEST(SideFileNames, ALongBaseIsNeverCut) {
  // The "." in column 255: base and extension need 258 characters.
  const std::string base = std::string(254, 'a') + ".";
  const auto names = side_file_names(base);
  EXPECT_EQ(names[static_cast<int>(SideFile::gof)], base + "gof");
  EXPECT_EQ(names[static_cast<int>(SideFile::r)], base + "r");
}

// The only dot is in the directory part, which gives no base. The side names must still be empty
// after the stop.
TEST(BuildSideFileNames, ANameWithoutDotStopsWithItsMessageOnBothUnits) {
  RunState run;
  std::ostringstream console, output;
  run.console_out = &console;
  run.output = &output;
  run.files.input_file_name = padded_name("runs.d/study");
  EXPECT_THROW(build_side_file_names(run), FatalStop);
  EXPECT_EQ(console.str(), " Please include the extension in the input file name\n");
  EXPECT_EQ(output.str(), " Please include the extension in the input file name\n");
  EXPECT_TRUE(run.files[SideFile::gof].empty());
}

// Files are compared by what they refer to, not by spelling: ./run.tou and run.tou clash though
// neither exists yet, and run.spk clashes because it is a link to out.txt.
TEST(RefuseSideFileClash, ASideFileThatIsTheInputOrTheOutputFileStops) {
  ScratchDirectory dir;
  write_text(dir.path("run.gof"), "the user's specification\n");
  write_text(dir.path("out.txt"), "");
  std::filesystem::create_symlink(dir.path("out.txt"), dir.path("run.spk"));
  struct Case {
    const char* what;
    std::string input, output, base;
    std::string message;  // "" when accepted
  };
  const std::string d = dir.dir().string() + "/";
  // The first row also has out.txt as output, to which run.spk links, yet one message is expected:
  // the first clash found stops the run. The accepted row takes run.out, since out.txt would clash
  // through the link.
  const Case cases[] = {
      {"input named like the report", d + "run.gof", d + "out.txt", d + "run.",
       "  ERROR: SIDE FILE " + d + "run.gof IS THE INPUT FILE\n"},
      {"output spelled with ./", d + "run.inp", d + "./run.tou", d + "run.",
       "  ERROR: SIDE FILE " + d + "run.tou IS THE OUTPUT FILE\n"},
      {"output reached through a link", d + "run.inp", d + "out.txt", d + "run.",
       "  ERROR: SIDE FILE " + d + "run.spk IS THE OUTPUT FILE\n"},
      {"relative names of files not yet made", "rel.inp", "./rel.tou", "rel.",
       "  ERROR: SIDE FILE rel.tou IS THE OUTPUT FILE\n"},
      {"no clash", d + "run.inp", d + "run.out", d + "run.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream console;
    if (c.message.empty()) {
      EXPECT_NO_THROW(refuse_side_file_clash(side_file_names(c.base), c.input, c.output, console));
    } else {
      EXPECT_THROW(refuse_side_file_clash(side_file_names(c.base), c.input, c.output, console), FatalStop);
    }
    EXPECT_EQ(console.str(), c.message);
  }
  // The check must not empty the files it compares, so the specification named in the first clash
  // is still intact.
  EXPECT_EQ(read_text(dir.path("run.gof")), "the user's specification\n");
}

// Fills the side names straight from a base, so the unit functions are tested without an input
// file name or the clash check.
class UnitTableTest : public ::testing::Test {
 protected:
  void use_base(const std::string& base) { run.files.side = side_file_names(base); }

  ScratchDirectory dir;
  RunState run;
  std::ostringstream console;
  void SetUp() override {
    run.console_out = &console;
    use_base(dir.path("run."));
  }
};

TEST_F(UnitTableTest, EveryFailedOpeningNamesItsFile) {
  struct Case {
    int unit;
    const char* extension;
    const char* message;
  };
  const Case creating[] = {
      {kReportUnit, "gof", "  ERROR: GOF FILE CANNOT BE OPENED"},
      {kTableUnit, "tou", "  ERROR: TOU FILE CANNOT BE OPENED"},
      {kTestValuesUnit, "tts", "  ERROR: TTS FILE CANNOT BE OPENED"},
      {kRScriptUnit, "r", "  ERROR: OUTPUT RSCRIPT FILE CANNOT BE OPENED"},
      {kFittedModelUnit, "sps", "  ERROR: SPS FILE CANNOT BE OPENED"},
      {kRawSeriesUnit, "srd", "  ERROR: SRD FILE CANNOT BE OPENED"},
      {kThresholdUnit, "ste", "  ERROR: STE FILE CANNOT BE OPENED"},
      {kSampleResultsUnit, "spb", "  ERROR: SPB FILE CANNOT BE OPENED"},
      {kSampleLaggedUnit, "slc", "  ERROR: OUTPUT SLC FILE CANNOT BE OPENED"},
      {kBootstrapSamplesUnit, "blc", "  ERROR: OUTPUT BLC FILE CANNOT BE OPENED"},
      {kBootstrapResultsUnit, "bpb", "  ERROR: OUTPUT BPB FILE CANNOT BE OPENED"},
      {kSampleExportUnit, "spk", "  ERROR: SPK FILE CANNOT BE OPENED"},
      {kBootstrapExportUnit, "bpk", "  ERROR: BPK FILE CANNOT BE OPENED"},
  };
  // A folder that does not exist makes creation fail for each unit in turn. The console gets the
  // unit's own line, then the cause, which names the missing folder as well as the file.
  use_base(dir.path("missing-directory/run."));
  for (const Case& c : creating) {
    SCOPED_TRACE(c.message);
    console.str("");
    EXPECT_THROW(open_side_file(run, c.unit), FatalStop);
    EXPECT_EQ(console.str(), std::string(c.message) + "\n The file " + dir.path("missing-directory/run.") +
                                 c.extension + " cannot be opened: no such folder " + dir.path("missing-directory") +
                                 ".\n");
  }

  // Reopening for reading needs the file that was written.
  const Case reading[] = {
      {kFittedModelUnit, "sps", "  ERROR: SPS FILE CANNOT BE OPENED"},
      {kRawSeriesUnit, "srd", "  ERROR: SRD FILE CANNOT BE OPENED"},
      {kThresholdUnit, "ste", "  ERROR: STE FILE CANNOT BE OPENED"},
      {kSampleLaggedUnit, "slc", "  ERROR: INPUT SLC FILE CANNOT BE OPENED"},
      {kBootstrapSamplesUnit, "blc", "  ERROR: INPUT BLC FILE CANNOT BE OPENED"},
  };
  use_base(dir.path("run."));
  for (const Case& c : reading) {
    SCOPED_TRACE(c.message);
    open_side_file(run, c.unit);
    // The file must be created and then removed behind the run's back for the reopening to find
    // nothing. For slc and blc the message says INPUT here and OUTPUT above, which tells the two
    // openings apart.
    std::filesystem::remove(record_unit(run, c.unit).path());
    console.str("");
    EXPECT_THROW(reopen_for_reading(run, c.unit), FatalStop);
    EXPECT_EQ(console.str(), std::string(c.message) + "\n The file " + dir.path("run.") + c.extension +
                                 " cannot be opened: no such file.\n");
  }
}

// Tests two ways back to the first record: blc is reopened for reading, while spb is only rewound
// after its writing.
TEST_F(UnitTableTest, WrittenRecordsAreReadBackAfterReopeningAndRewinding) {
  open_side_file(run, kBootstrapSamplesUnit);
  open_side_file(run, kSampleResultsUnit);
  for (int k = 1; k <= 3; ++k) {
    RecordWriter record;
    record.put_int(k);
    record_unit(run, kBootstrapSamplesUnit).write_record(record, std::cout);
    record_unit(run, kSampleResultsUnit).write_record(record, std::cout);
  }
  reopen_for_reading(run, kBootstrapSamplesUnit);
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    for (int unit : {kBootstrapSamplesUnit, kSampleResultsUnit}) {
      // spb is rewound ahead of each pass. blc already stands at its start after the reopening and
      // is rewound at the end of the pass, after a read that met the end of the file; that must
      // not block the reads of the next pass.
      if (unit == kSampleResultsUnit) rewind_unit(run, unit);
      RecordReader record;
      for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(record_unit(run, unit).read_record(record, std::cout));
        EXPECT_EQ(record.get_int(), k);
      }
      EXPECT_FALSE(record_unit(run, unit).read_record(record, std::cout));
    }
    rewind_unit(run, kBootstrapSamplesUnit);
  }
}

// Four deletions are asked for, but only gof and sps were opened by this run. The slc file must
// survive, and tou, neither opened nor present, must be passed over without a stop.
TEST_F(UnitTableTest, OnlyFilesThisRunOpenedAreDeleted) {
  write_text(dir.path("run.slc"), "left by an earlier run");
  open_side_file(run, kReportUnit);
  run.report_unit() << "report text\n";
  open_side_file(run, kFittedModelUnit);
  close_and_delete_unit(run, kReportUnit);
  close_and_delete_unit(run, kFittedModelUnit);
  close_and_delete_unit(run, kSampleLaggedUnit);
  close_and_delete_unit(run, kTableUnit);
  EXPECT_FALSE(std::filesystem::exists(dir.path("run.gof")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("run.sps")));
  EXPECT_EQ(read_text(dir.path("run.slc")), "left by an earlier run");
  // What is still written to the report after its deletion goes nowhere.
  run.report_unit() << "late text\n";
  EXPECT_FALSE(std::filesystem::exists(dir.path("run.gof")));
}

// No open_side_file call is made for these two units: record_unit opens them for reading when
// first asked, and a missing file stops the run there.
TEST_F(UnitTableTest, StartValuesAndPopulationThresholdsOpenOnFirstUse) {
  EXPECT_THROW(record_unit(run, kStartValuesUnit), FatalStop);
  EXPECT_EQ(console.str(), "  ERROR: STV FILE CANNOT BE OPENED\n The file " + dir.path("run.stv") +
                               " cannot be opened: no such file.\n");
  console.str("");
  EXPECT_THROW(record_unit(run, kPopulationThresholdUnit), FatalStop);
  EXPECT_EQ(console.str(), "  ERROR: PTH FILE CANNOT BE OPENED\n The file " + dir.path("run.pth") +
                               " cannot be opened: no such file.\n");

  // An earlier run's fitted models, copied to the stv name, are read in order.
  {
    // The writer has a block of its own so that it is gone before the unit opens the same file.
    // The failed attempt above must not keep the unit from opening now that the file exists.
    RecordFile earlier;
    ASSERT_TRUE(earlier.open_create_for_writing(dir.path("run.stv")));
    for (int k = 1; k <= 2; ++k) {
      RecordWriter record;
      record.put_double(0.5 * k);
      earlier.write_record(record, std::cout);
    }
  }
  RecordReader record;
  for (int k = 1; k <= 2; ++k) {
    // The second call has to go on in the file already open; opening it anew would give 0.5 again
    // instead of 1.0.
    ASSERT_TRUE(record_unit(run, kStartValuesUnit).read_record(record, std::cout));
    EXPECT_EQ(record.get_double(), 0.5 * k);
  }
}

// Report and output follow the streams the run points to, here strings, while the export unit has
// its own file. The exact comparisons show that the kNoPrintUnit text reached neither string. The
// flush is needed because the file is read while still open.
TEST_F(UnitTableTest, TextUnitsReachTheirFiles) {
  std::ostringstream report, output;
  run.report = &report;
  run.output = &output;
  open_side_file(run, kSampleExportUnit);
  text_unit(run, kReportUnit) << "r";
  text_unit(run, kOutputUnit) << "o";
  text_unit(run, kNoPrintUnit) << "discarded";
  text_unit(run, kSampleExportUnit) << "spk line\n";
  text_unit(run, kSampleExportUnit).flush();
  EXPECT_EQ(report.str(), "r");
  EXPECT_EQ(output.str(), "o");
  EXPECT_EQ(read_text(dir.path("run.spk")), "spk line\n");
}

// A full disk, as /dev/full gives it: every text file is checked, and the
// first one whose writes failed stops the run, named on the console.
TEST_F(UnitTableTest, ATextFileWhoseWritesFailedStopsTheRunNamingIt) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // Pointers to members let one loop put the failing device in the place of each text file in
  // turn, so a file left out of the check would be noticed.
  TextFile RunUnits::* const files[] = {&RunUnits::output, &RunUnits::report, &RunUnits::table,
                                        &RunUnits::test_values, &RunUnits::r_script, &RunUnits::sample_export,
                                        &RunUnits::bootstrap_export};
  for (std::size_t failing = 0; failing < std::size(files); ++failing) {
    SCOPED_TRACE(failing);
    RunState state;
    std::ostringstream messages;
    state.console_out = &messages;
    for (std::size_t k = 0; k < std::size(files); ++k) {
      TextFile& file = state.units.*files[k];
      // /dev/full can be opened and refuses data only when it is written out, so the error of one
      // short line may not show until the buffer is flushed.
      ASSERT_TRUE(file.open_replace_for_writing(k == failing ? "/dev/full" : dir.path("f" + std::to_string(k))));
      file.io() << "one line\n";
    }
    EXPECT_THROW(check_text_files_written(state), FatalStop);
    EXPECT_EQ(messages.str(), " ERROR: file /dev/full cannot be written\n");
    (state.units.*files[failing]).close();
    EXPECT_NO_THROW(check_text_files_written(state));  // the others took their lines
    // Picks a file other than the failing one: f0 does not exist in round 0, where /dev/full took
    // its place, so f1 is read instead.
    EXPECT_EQ(read_text(dir.path("f" + std::to_string(failing == 0 ? 1 : 0))), "one line\n");
  }
}

}  // namespace
