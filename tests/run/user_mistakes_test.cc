// The mistakes a user makes in a first specification file, each made in a
// copy of a valid example and fed to the built program as a user runs it
// (the two file names typed at the prompts): the message, the files that
// hold it (console, output file, report) and the exit status. Whatever the
// console says, the output file it names holds the reason of a stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

// A specification file as lines, with the numbers the messages give.
struct SpecificationLines {
  // Lines are held without their line ends, since text() puts an LF after each. File line n is
  // lines[n - 1], so an edit that removes or adds a line shifts the numbers of all lines below it.
  std::vector<std::string> lines;

  // The file line (1-based) of the k-th line after the last "***" line.
  int data_line(int k) const {
    // Stays 0 when no line holds "***", and then data_line(k) is simply k.
    int marker = 0;
    for (int i = 1; i <= static_cast<int>(lines.size()); ++i)
      if (lines[static_cast<std::size_t>(i - 1)].find("***") != std::string::npos) marker = i;
    return marker + k;
  }
  // Takes a 1-based file line. A number past the end throws from at(), and so does 0, since -1
  // becomes a huge index; a wrong number thus ends the test instead of touching other memory.
  std::string& line(int number) { return lines.at(static_cast<std::size_t>(number - 1)); }

  // Replaces the first occurrence of from; the test's own mistake if none.
  void replace(const std::string& from, const std::string& to) {
    // The search goes line by line, so from can never span a line end. Only one place changes,
    // even if later lines hold the same text.
    for (std::string& l : lines) {
      const std::size_t at = l.find(from);
      if (at == std::string::npos) continue;
      l.replace(at, from.size(), to);
      return;
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so the program still runs on the
    // unchanged text.
    ADD_FAILURE() << "no \"" << from << "\" in the example";
  }

  // Each line gets an LF, the last one too, so the file written for the program always ends with a
  // line end.
  std::string text() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

// Reads the example again on each call, so the mistake made in one copy never reaches the next
// run.
SpecificationLines example_lines(const std::string& name) {
  return {lines_of(read_required_text(example_path(name + ".inp")))};
}

// Where a message must stand; it must be absent from the other places.
enum Where { kConsole = 1, kOutput = 2, kReport = 4 };

// One row of kMistakes. The message comes from make and not from a field because many messages
// name line numbers, which are known only from the lines of the edited example.
struct Mistake {
  const char* what;
  // The name without its extension. It also names the .inp, .out and .gof files of the run.
  const char* example;
  // Makes the mistake and returns the message it must give.
  std::function<std::string(SpecificationLines&)> make;
  // A set of Where bits, tested both ways: kConsole | kOutput also demands that the report does
  // not hold the message.
  int where;
  // The exact exit status. With 0 the output file must also hold the line on computing time, as
  // proof that the run reached its end.
  int status;
  // The answers typed at the prompts; empty for <example>.inp and <example>.out.
  std::string answers = {};
  // A folder made in the run's directory before the run.
  std::string folder = {};
};

const std::string kLookAtOutput = "Error Stop, Look at your output file";
const std::string kRawError = "*** Error: cannot read the raw series of data set    1, individual    1: ";
const std::string kCorError = " ERROR: the lagged correlation matrices of data set 1, individual 1 cannot be read: ";
// Ends before the case number, which each user of the constant adds, followed by the rest of the
// sentence.
const std::string kCaseError = "*** Data set 1, individual 1: case ";

std::string line_text(int number) { return "line " + std::to_string(number); }

// Drops the last value of the k-th data line, which holds MV = per_line.
std::function<std::string(SpecificationLines&)> one_value_short(int k, int per_line, const std::string& prefix,
                                                                const std::string& record) {
  // The capture is by value because the function is stored in kMistakes and called long after
  // prefix and record, which are references here, have gone.
  return [=](SpecificationLines& s) {
    std::string& line = s.line(s.data_line(k));
    // The inner search skips blanks at the end of the line and the outer one finds the blank
    // before the last value. In "1 2 3 4 " they give 6 and 5, and erasing from 5 leaves "1 2 3". A
    // line with a single value and no blank before it would make erase throw.
    line.erase(line.find_last_of(' ', line.find_last_not_of(' ')));
    // With per_line = 6 the message says 5 values against MV = 6. The k given must not be 1,
    // because the text relies on the first line of the block still holding the full count.
    return prefix + line_text(s.data_line(k)) + " holds " + std::to_string(per_line - 1) +
           " values, but the first line of the block holds MV = " + std::to_string(per_line) + " (one " + record +
           " per line), so every line of the block must hold " + std::to_string(per_line) + ".";
  };
}

int last_data_line(const SpecificationLines& s) { return static_cast<int>(s.lines.size()) - s.data_line(0); }

// The line that says what BOOTTEST = 2 needs when the file holds one model;
// the first model's paragraphs end on its "***" line.
std::string second_model_needed(const SpecificationLines& s, const std::string& where) {
  // Call it after the edits, so that the marker's number is that of the file the program reads.
  // The full stop is added here, so where is a clause without one.
  return " The nested-model test (BOOTTEST = 2) needs a second model: its paragraphs and its own *** line after "
         "line " +
         std::to_string(s.data_line(0)) + ", where the first model's paragraphs end, and before the data; " + where +
         ".";
}

// The exploratory example with CSD = 0 and its third series made constant,
// at a value whose rounded mean misses it; without_names drops MNAMES.
std::string constant_series_kept(SpecificationLines& s, bool without_names) {
  s.replace("KILLFILE=0;", "KILLFILE=0, CSD=0;");
  // The example has NT=200 with one occasion per line, so these are all its data lines.
  for (int k = 1; k <= 200; ++k) {
    std::string& line = s.line(s.data_line(k));
    std::istringstream values(line);
    // The values are split as text, not as numbers, so the other five series keep the digits they
    // were written with. The stream has its own copy of the line, which can therefore be cleared
    // below.
    std::vector<std::string> v{std::istream_iterator<std::string>(values), {}};
    // 0.7 has no exact binary form, so adding it 200 times gathers rounding error and the
    // deviations from the mean can come out tiny instead of 0. A value such as 0.5 would sum
    // exactly and not try this.
    v.at(2) = "0.7";
    line.clear();
    for (const std::string& x : v) line += "  " + x;
  }
  // rfind with position 0 matches only at the start of a line, so a DMNAMES line would stay.
  // Removing the line moves the data up, which does no harm here: the loop is done and the message
  // gives no line number.
  if (without_names) std::erase_if(s.lines, [](const std::string& l) { return l.rfind("MNAMES", 0) == 0; });
  return std::string(" ERROR: variable ") + (without_names ? "number 3" : "V3 (number 3)") +
         " of data set 1, individual 1 has no variance: its standard deviation is 0, and its series cannot be "
         "scaled to correlations";
}

// A questionnaire item named in Cyrillic: "Q1_" and two-byte letters, the
// third across byte 8.
const std::string kCutInsideACharacter = "Q1_\u0422\u0420\u0415\u0412\u041E\u0413\u0410";
// "Q1_" takes bytes 1 to 3 and the first two letters bytes 4 to 7. The third letter would need
// bytes 8 and 9, so it is dropped whole and 7 bytes remain, not 8.
const std::string kKeptWhole = "Q1_\u0422\u0420";

// Writes a value after the last one of the k-th data line.
std::function<std::string(SpecificationLines&)> one_value_too_many(int k, const std::string& prefix,
                                                                   const std::string& after) {
  // The added 1 is valid both as a number and as an ordinal code, so only the count of values can
  // be at fault. The line keeps its number, and after carries the counts written out, such as 7
  // against MV = 6.
  return [=](SpecificationLines& s) {
    s.line(s.data_line(k)) += " 1";
    return prefix + line_text(s.data_line(k)) + after;
  };
}

// The rows use kRawError and the other strings while the table is being built at program start.
// Those strings must stay above it, since objects of one source file are initialised in the order
// they are written. Rows that leave out answers and folder get empty strings.
const Mistake kMistakes[] = {
    // Stops whose reason used to stand in the console or the report alone.
    {"an exploratory model without RTYPE", "exploratory_raw",
     [](SpecificationLines& s) {
       // The comma and the blank go with the pair, so the rest of the OPTIONS line stays well
       // formed.
       s.replace("RTYPE=2, ", "");
       return std::string(" Errors in specifying RTYPE");
     },
     kConsole | kOutput, 1},
    {"DATA misspelt", "exploratory_raw",
     [](SpecificationLines& s) {
       s.replace("DATA=RAW", "DATA=RAWW");
       return std::string(" The DATA specification is not valid");
     },
     kOutput | kReport, 1},
    {"TYPE missing", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("TYPE=2, ", "");
       return std::string(" The type of analysis is not specified");
     },
     kOutput | kReport, 1},
    {"NF above MV", "exploratory_raw",
     [](SpecificationLines& s) {
       // 7 is the smallest value above MV = 6, so the case sits right at the limit.
       s.replace("NF=2", "NF=7");
       return std::string(" The option NF is 7; it must not exceed MV = 6.");
     },
     kOutput | kReport, 1},
    {"a head of nine characters", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("FNAMES =", "FACTNAMES =");
       return std::string(" The head names for some paragraph is too long");
     },
     kConsole | kOutput, 1},
    {"a paragraph line without its head", "confirmatory_patterns",
     [](SpecificationLines& s) {
       s.replace("AR1 =", "");
       return std::string(" The equal sign did not appear, check your input lines.");
     },
     kOutput | kReport, 1},
    {"TARGET rotation without a target", "exploratory_raw",
     [](SpecificationLines& s) {
       s.replace("ROT=9", "ROT=10");
       return std::string(" Target rotation is used, but some target matrix for loadings is missing");
     },
     kOutput | kReport, 1},
    {"an oblique-only criterion with RTYPE = 1", "exploratory_raw",
     [](SpecificationLines& s) {
       // The three pairs must stand side by side on one line of the example, or replace finds
       // nothing.
       s.replace("ROT=9, KAPPA=0.01, RTYPE=2", "ROT=11, RTYPE=1");
       return std::string(" Specified rotation function is beyond the legitimate region!");
     },
     kConsole | kOutput, 1},
    {"a numeric option that is not a number", "lagged_cor",
     [](SpecificationLines& s) {
       // The new value has two capital letters O in place of the zeros.
       s.replace("NT=200", "NT=2OO");
       return std::string(" The value of the option NT is not an integer: 2OO");
     },
     kOutput | kReport, 1},
    // Messages that send the user to the place of the mistake.
    {"a byte-order mark before the first head", "lagged_cor",
     [](SpecificationLines& s) {
       // The expected text is the example's title, not a complaint: it shows that the first head
       // was recognised behind the mark and the run went on.
       s.line(1) = "\xEF\xBB\xBF" + s.line(1);
       return std::string(" * ONE-FACTOR AR(2) MODEL FITTED TO LAGGED CORRELATION MATRICES; *");
     },
     kOutput | kReport, 0},
    {"a raw data line one value short, in a block that ends the file", "exploratory_raw",
     one_value_short(30, 6, kRawError, "occasion"), kConsole | kOutput | kReport, 1},
    {"the last raw data line one value short", "exploratory_raw",
     [](SpecificationLines& s) { return one_value_short(last_data_line(s), 6, kRawError, "occasion")(s); },
     kConsole | kOutput | kReport, 1},
    {"the last ordinal case one code short", "ordinal_polychor",
     [](SpecificationLines& s) {
       // The wrapper is needed because the last line is known only once the example is read, not
       // when the table is built. With one case per line, the case number equals the k of the data
       // line.
       return one_value_short(last_data_line(s), 4, kCaseError + std::to_string(last_data_line(s)) +
                                                        " could not be read: ",
                              "case")(s);
     },
     kConsole | kOutput | kReport, 1},
    {"a correlation row one value short, in matrices that end the file", "lagged_cor",
     one_value_short(9, 4, kCorError, "matrix row"), kConsole | kOutput | kReport, 1},
    {"BOOTTEST = 2 with one model", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTTEST=2;");
       // The line after the marker is where a second model would begin, so the first data line is
       // the one named as holding no "=".
       return second_model_needed(s, line_text(s.data_line(1)) + " holds no \"=\"");
     },
     kOutput | kReport, 1},
    {"BOOTTEST = 2 with one model and no data", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTTEST=2;");
       // Keeping as many lines as the marker's number leaves the "***" line as the last of the
       // file.
       s.lines.resize(static_cast<std::size_t>(s.data_line(0)));
       return second_model_needed(s, "the file ends after " + line_text(s.data_line(0)));
     },
     kOutput | kReport, 1},
    {"an output file in a folder that does not exist", "lagged_cor",
     [](SpecificationLines&) {
       // Only the console can hold this message, because the output file is never opened. The
       // folder field stays empty, so the folder in the typed path does not exist.
       return std::string("  ERROR: OUTPUT FILE CANNOT BE OPENED\n The file no_such_folder/lagged_cor.out cannot be "
                          "opened: no such folder no_such_folder.");
     },
     kConsole, 1, "lagged_cor.inp\nno_such_folder/lagged_cor.out\n"},
    {"an input name that is a folder", "lagged_cor",
     [](SpecificationLines&) {
       // run_on still writes lagged_cor.inp, but the typed answer names the folder runs.inp
       // instead.
       return std::string("  ERROR: INPUT FILE CANNOT BE FOUND\n The file runs.inp cannot be opened: it is a folder.");
     },
     kConsole, 1, "runs.inp\nlagged_cor.out\n", "runs.inp"},
    {"a side file name that is a folder", "lagged_cor",
     [](SpecificationLines&) {
       // The folder takes the place of the .gof file the program wants to write. The answers are
       // given as "" only to reach the folder field, and so keep the default names.
       return std::string("  ERROR: GOF FILE CANNOT BE OPENED\n The file lagged_cor.gof cannot be opened: it is a "
                          "folder.");
     },
     kConsole | kOutput, 1, "", "lagged_cor.gof"},
    {"an unknown key: the console points to its note", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTYPE=MBB;");
       // The text stops before the line number, which depends on the layout of the output file.
       return std::string(" The output file lagged_cor.out holds 1 note, on line ");
     },
     kConsole, 0},
    {"two unknown keys and a stop in the data: the console counts the notes", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTYPE=MBB, NLGA=2;");
       // The x stops the run in the data, after both notes were made: the count must reach the
       // console even when the run fails.
       s.line(s.data_line(3)) = " 0.5 0.4 x 0.3";
       return std::string(" The output file lagged_cor.out holds 2 notes, the first on line ");
     },
     kConsole, 1},

    // The reading goes on after a head it does not know; the console sends
    // the user to the output file.
    {"a misspelt head", "lagged_cor",
     [](SpecificationLines& s) {
       // An unknown head of up to eight characters does not stop the run, unlike the nine
       // characters of FACTNAMES. The blanks after FNAMS in the message pad it to eight columns
       // and must match exactly.
       s.replace("FNAMES =", "FNAMS =");
       return std::string(" FNAMS    is not recognized as a paragraph head/or OPTIONS have been specified");
     },
     kOutput | kReport, 0},

    // Bootstrap settings under which the bootstrap has nothing to vary.
    {"a block as long as the series", "exploratory_raw",
     [](SpecificationLines& s) {
       // A block of length L in a series of 200 can start at 200 - L + 1 places: one for L = 200,
       // two for L = 199. With one start every resample would be the same.
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTTYPE=MBB, BLOCKLEN=200;");
       return std::string(" The option BLOCKLEN is 200; it must be within 1..NT - 1 = 199, so that a block has at "
                          "least two possible starts.");
     },
     kOutput | kReport, 1},
    {"individual differences of one individual", "confirmatory_patterns",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTTEST=3;");
       return std::string(" The option NSUB is 1; the test of individual differences (BOOTTEST = 3) needs at least 2 "
                          "individuals.");
     },
     kOutput | kReport, 1},

    // Smoothing targets that cannot serve what they smooth.
    {"a gamma scale that is negative", "confirmatory_patterns",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, CITYPE=DENSITY, CITARGET=2, VALPAR2=-1;");
       return std::string(" The option VALPAR2 is -1; the scale of the gamma target of the density-based limits "
                          "(CITARGET) must be positive.");
     },
     kOutput | kReport, 1},
    {"a normal SD far beyond the spread of the quantities", "confirmatory_patterns",
     [](SpecificationLines& s) {
       // Quantities with a spread of 1 or less, divided by 30000, would need a stretch of at least
       // 30000 to match the target, beyond the limit of 22026. This costs the limits but not the
       // run, so the status is 0.
       s.replace("KILLFILE=0;", "KILLFILE=0, CITYPE=DENSITY, VALPAR1=0.7, VALPAR2=30000;");
       return std::string(" Data set 1 : density-based limits are unavailable for 30 of the 30 quantities, shown "
                          "as asterisks (1e+11 in the tou file):\n 30 : their values, standardised by the target, "
                          "lie beyond what the smoothing can stretch (by exp(10) = 22026 either way) or shift (by "
                          "10) onto it (a given VALPAR2 far from their spread, or VALPAR1 from their centre)\n");
     },
     kOutput, 0},
    {"a goodness-of-fit test smoothed towards a beta target", "confirmatory_patterns",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, BOOTTEST=1, FTARGET=3;");
       return std::string(" Data set 1 : no smoothed p values (-1 in the R script's Pvalue), since the first "
                          "smoothing stage met an objective that is not finite (an infinite density at an end of "
                          "the target's support; the console's \"A Bug in the program!\")\n");
     },
     kOutput, 0},

    // Options that the reader's rules ignore.
    {"a misspelt KILLFILE", "exploratory_raw",
     [](SpecificationLines& s) {
       // The valid KILLFILE stays in place, so the unknown key is the only change.
       s.replace("KILLFILE=0;", "KILLFILE=0, KILFILE = 0;");
       return std::string("Note: the OPTIONS key KILFILE is not known and is ignored.");
     },
     kOutput, 0},
    {"a misspelt NLAG", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, NLGA = 2;");
       return std::string("Note: the OPTIONS key NLGA is not known and is ignored.");
     },
     kOutput, 0},
    {"a value that is not a listed word", "exploratory_raw",
     [](SpecificationLines& s) {
       // The value begins with the valid word PERCENT, so the case also shows that words are
       // compared whole.
       s.replace("CITYPE=PERCENT", "CITYPE = PERCENTILE");
       return std::string(
           "Note: the value PERCENTILE of the OPTIONS key CITYPE is not one of NORMAL, PERCENT, BIASCOR, DENSITY "
           "and is ignored.");
     },
     kOutput, 0},
    {"a key given twice", "exploratory_raw",
     [](SpecificationLines& s) {
       // The later value wins. The run still ends with status 0 although 50 data lines are then
       // left over.
       s.replace("KILLFILE=0;", "KILLFILE=0, NT=150;");
       return std::string("Note: the OPTIONS key NT is given again: NT=150 replaces NT=200.");
     },
     kOutput, 0},
    {"text after the last separator", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0; NLCF=3");
       return std::string(
           "Note: the OPTIONS text \"NLCF=3\" after the last \",\" or \";\" of its line is ignored: end every pair "
           "with \",\" or \";\".");
     },
     kOutput, 0},
    {"a pair without its equal sign", "lagged_cor",
     [](SpecificationLines& s) {
       s.replace("KILLFILE=0;", "KILLFILE=0, NLCF 3;");
       // The note shows the text without its blank: "NLCF 3" is reported as "NLCF3".
       return std::string("Note: the OPTIONS text \"NLCF3\" has no \"=\" and is ignored.");
     },
     kOutput, 0},
    {"a first-model option in the second model", "nested_models",
     [](SpecificationLines& s) {
       // The first match in the file must lie in the second model's OPTIONS, since replace changes
       // only that one. In the first model the key would be accepted without a note.
       s.replace("NT=200, NSUB=1;", "NT=200, NSUB=1, BNUMBER=10;");
       return std::string("Note: the OPTIONS key BNUMBER belongs to the first model's OPTIONS and is ignored here.");
     },
     kOutput, 0},

    // Data that would be misread.
    {"a raw data line with one value too many", "exploratory_raw",
     one_value_too_many(24, kRawError,
                        " holds 7 values, but the first line of the block holds MV = 6 (one occasion per line), so "
                        "every line of the block must hold 6."),
     kConsole | kOutput | kReport, 1},
    {"an ordinal data line with one value too many", "ordinal_polychor",
     one_value_too_many(24, kCaseError + "24 could not be read: ",
                        " holds 5 values, but the first line of the block holds MV = 4 (one case per line), so every "
                        "line of the block must hold 4."),
     kConsole | kOutput | kReport, 1},
    {"a correlation row with one value too many", "lagged_cor",
     one_value_too_many(7, kCorError,
                        " holds 5 values, but the first line of the block holds MV = 4 (one matrix row per line), so "
                        "every line of the block must hold 4."),
     kConsole | kOutput | kReport, 1},
    {"decimal commas", "exploratory_raw",
     [](SpecificationLines& s) {
       // Only data lines change, so options such as KAPPA=0.01 keep their points. All 200 lines
       // are wrong, but the reader stops at the first.
       for (int k = 1; k <= 200; ++k)
         for (char& c : s.line(s.data_line(k)))
           if (c == '.') c = ',';
       return kRawError + line_text(s.data_line(1)) +
              " uses a comma as a decimal point (3,14 is read as the two values 3 and 14); write 3.14.";
     },
     kConsole | kOutput | kReport, 1},
    {"a block that ends inside a line", "exploratory_raw",
     [](SpecificationLines& s) {
       // All the values of two occasions on one line: the first line no
       // longer holds MV values, and the last line one value too many.
       s.line(s.data_line(1)) += " " + s.line(s.data_line(2));
       s.line(s.data_line(2)) = "";
       s.line(s.data_line(200)) += " 1";
       return kRawError + line_text(s.data_line(200)) +
              " holds 7 values, and the block ends before the last of them: the values after its end would be "
              "skipped. Check NT and MV, and start every block on a new line.";
     },
     kConsole | kOutput | kReport, 1},
    {"NT smaller than the data", "exploratory_raw",
     [](SpecificationLines& s) {
       s.replace("NT=200", "NT=150");
       return "Note: 300 values follow the last data block, from line " + std::to_string(s.data_line(151)) +
              " of the input file on; no data set reads them. Check NT, NSUB and ISAMPLE.";
     },
     kConsole | kOutput, 0},
    {"a data section cut short", "exploratory_raw",
     [](SpecificationLines& s) {
       // 100 lines of 6 values give the 600 in the message, half of 200 * 6 = 1200.
       const int last = s.data_line(100);
       s.lines.resize(static_cast<std::size_t>(last));
       return kRawError + "600 of the NT*MV = 1200 values were read before the end of the file (after line " +
              std::to_string(last) + ").";
     },
     kConsole | kOutput | kReport, 1},
    {"a raw value that is not a number", "exploratory_raw",
     [](SpecificationLines& s) {
       // The second value starts with the letter O. The line still has six values, so the count is
       // right and the value itself is refused.
       s.line(s.data_line(40)) = "  0.1  O.2  0.3  0.4  0.5  0.6";
       return kRawError + line_text(s.data_line(40)) + ": \"O.2\" is not a number.";
     },
     kConsole | kOutput | kReport, 1},
    {"an ordinal code that is not an integer", "ordinal_polychor",
     [](SpecificationLines& s) {
       s.line(s.data_line(17)) = "1 2.5 3 4";
       return kCaseError + "17 could not be read: " + line_text(s.data_line(17)) + ": \"2.5\" is not an integer.";
     },
     kConsole | kOutput | kReport, 1},
    {"a correlation that is not a number", "lagged_cor",
     [](SpecificationLines& s) {
       s.line(s.data_line(3)) = " 0.5 0.4 x 0.3";
       return kCorError + line_text(s.data_line(3)) + ": \"x\" is not a number";
     },
     kConsole | kOutput | kReport, 1},
    {"a decimal comma in a correlation row", "lagged_cor",
     [](SpecificationLines& s) {
       // Taken as a separator, the comma would give five values, one too many. The expected
       // message names the comma, the real cause, instead of the count.
       s.line(s.data_line(3)) = " 0.5 0.4 1,0 0.3";
       return kCorError + line_text(s.data_line(3)) + " uses a comma as a decimal point (3,14 is read as the two "
                                                      "values 3 and 14); write 3.14.";
     },
     kConsole | kOutput | kReport, 1},

    // A series without variance, kept by CSD = 0.
    {"a constant series kept", "exploratory_raw", [](SpecificationLines& s) { return constant_series_kept(s, false); },
     kConsole | kOutput | kReport, 1},
    {"a constant series kept without MNAMES", "exploratory_raw",
     [](SpecificationLines& s) { return constant_series_kept(s, true); }, kConsole | kOutput | kReport, 1},

    // Names longer than a name holds.
    {"a name longer than 8 bytes", "exploratory_raw",
     [](SpecificationLines& s) {
       // The note shows the name in capitals, as the reader holds it: 11 letters, of which the
       // first 8 remain.
       s.replace("MNAMES = V1,", "MNAMES = Switzerland,");
       return std::string(
           "Note: the MNAMES name \"SWITZERLAND\" is cut to \"SWITZERL\": a name keeps at most 8 "
           "bytes, from the first 16 columns.");
     },
     kOutput, 0},
    {"a UTF-8 name whose byte 8 is inside a character", "exploratory_raw",
     [](SpecificationLines& s) {
       // The blank and the comma make the match a whole name. The letters are capitals already, so
       // the note shows them as written here.
       s.replace(" V2,", " " + kCutInsideACharacter + ",");
       return "Note: the MNAMES name \"" + kCutInsideACharacter + "\" is cut to \"" + kKeptWhole +
              "\": a name keeps at most 8 bytes, from the first 16 columns.";
     },
     kOutput, 0},
};

// The run with the output file <name>.out beside the input file.
struct RunResult {
  int status = -1;
  std::string console;
  std::string output;
  std::string report;
};

// Each run gets its own scratch directory, so no file of an earlier run can be read as this one's.
// All files are read into strings before the directory object goes out of scope.
RunResult run_on(const std::string& name, const std::string& text, const std::string& answers = "",
                 const std::string& folder = "") {
  ScratchDirectory scratch;
  write_text(scratch.path(name + ".inp"), text);
  // The folder must exist before the program starts. create_directory makes one level only, so the
  // name must not hold a path.
  if (!folder.empty()) std::filesystem::create_directory(scratch.path(folder));
  RunResult r;
  // The prompts are answered in order, input name then output name, each ended by an LF.
  r.status = run_program_in(scratch.dir(), answers.empty() ? name + ".inp\n" + name + ".out\n" : answers);
  r.console = read_text(scratch.path("console.txt"));
  // Read under the default name whatever the answers say, so answers that name another output file
  // leave this text without its content.
  r.output = read_text(scratch.path(name + ".out"));
  r.report = read_text(scratch.path(name + ".gof"));
  return r;
}

bool holds(const std::string& text, const std::string& message) { return text.find(message) != std::string::npos; }

TEST(UserMistakes, EachGivesItsMessageWhereTheUserLooksAndItsExitStatus) {
  for (const Mistake& m : kMistakes) {
    SCOPED_TRACE(m.what);
    SpecificationLines spec = example_lines(m.example);
    // make must run before spec.text() is taken, because it edits spec as well as returning the
    // message.
    const std::string message = m.make(spec);
    const RunResult r = run_on(m.example, spec.text(), m.answers, m.folder);
    EXPECT_EQ(r.status, m.status) << r.console;
    // Comparing two truth values checks both directions: a message missing where its bit is set
    // fails, and so does one that appears where the bit is not set.
    EXPECT_EQ(holds(r.console, message), (m.where & kConsole) != 0) << message << "\n--- console:\n" << r.console;
    EXPECT_EQ(holds(r.output, message), (m.where & kOutput) != 0) << message << "\n--- output:\n" << r.output;
    EXPECT_EQ(holds(r.report, message), (m.where & kReport) != 0) << message;
    // A stop never leaves the console's pointer to the output file unkept.
    if (holds(r.console, "ook at your output file")) {
      // The search text leaves out the first letter so that both "Look" and "look" match. This
      // holds even for a row whose where field lacks kOutput.
      EXPECT_TRUE(holds(r.output, message));
    }
    if (m.status == 0) {
      EXPECT_TRUE(holds(r.output, "Computing time is ")) << "the run goes on to its end";
    }
  }
}

// Checks the length of each character and its following bytes, which is what a letter cut in half
// breaks. An empty text passes.
bool is_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length: 0xD0 & 0xE0 is 0xC0, so a Cyrillic letter
    // has 2 bytes. A following byte (0x80 to 0xBF) where a character should start gives 0.
    const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // The length test must come before the loop below, which would otherwise read past the end
    // when the text stops inside a character.
    if (n == 0 || i + n > text.size()) return false;
    // Half a letter followed by a blank fails here: 0x20 & 0xC0 is 0, not 0x80.
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A name cut at byte 8 would have left half a letter in every table that
// prints it.
TEST(UserMistakes, ANameCutInsideACharacterLeavesTheFilesUtf8) {
  SpecificationLines spec = example_lines("exploratory_raw");
  spec.replace(" V2,", " " + kCutInsideACharacter + ",");
  const RunResult r = run_on("exploratory_raw", spec.text());
  // ASSERT leaves the test at once, since the files of a failed run would say nothing about the
  // name.
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(is_utf8(r.output));
  EXPECT_TRUE(is_utf8(r.report));
  // Needed beside the two checks above, which empty files would pass. The blanks right after the 7
  // kept bytes show that nothing of the third letter follows.
  EXPECT_TRUE(holds(r.output, "\n " + kKeptWhole + "        0.750")) << "the kept name labels its loadings";
}

// The valid examples give no note at all: every note names a mistake.
TEST(UserMistakes, ValidExamplesGiveNoNoteOfTheReader) {
  for (const char* example : {"exploratory_raw", "confirmatory_patterns", "ordinal_polychor", "lagged_cor",
                              "nested_models"}) {
    SCOPED_TRACE(example);
    const RunResult r = run_on(example, example_lines(example).text());
    EXPECT_EQ(r.status, 0) << r.console;
    // This is the common start of the notes on OPTIONS in kMistakes, and the text below is part of
    // the note on values left after the data, so each check covers its whole group.
    EXPECT_FALSE(holds(r.output, "Note: the OPTIONS"));
    EXPECT_FALSE(holds(r.output, "follow the last data block"));
  }
}

}  // namespace
