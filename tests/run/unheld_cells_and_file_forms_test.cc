// What a user writes that the program cannot take as written, fed to the
// built program as a user runs it: pattern cells the fit does not hold as
// they read (equality groups of Psi cells, a fixed cell without a value),
// two names that one DMNAMES name deletes together, and files that are not
// plain text with LF or CR LF line ends. Each must say so where the user
// looks: a note in the output file while the run goes on, or a stop before
// any fit that says what the file is.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/text_files.h"

namespace {

// Where a message must stand; it must be absent from the other places.
enum Where { kConsole = 1, kOutput = 2, kReport = 4 };

struct Case {
  const char* what;
  const char* example;  // the input is a changed copy of examples/<example>.inp
  std::function<std::string(std::string)> bytes;  // changes the example's text
  std::string message;
  int where;
  int status;  // the exit status, or kRefusedBeforeFits
};

// A stop (exit status 1) before the first fit begins.
constexpr int kRefusedBeforeFits = -1;

// The text with its first from replaced; the test's own mistake if none.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no \"" << from << "\" in the example";
    return text;
  }
  return text.replace(at, from.size(), to);
}

std::string with_line_ends(std::string text, const std::string& end) {
  std::string out;
  for (const char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

// UTF-16 of an ASCII text: each byte with a NUL after it (little-endian)
// or before it (big-endian).
std::string utf16(const std::string& text, bool little_endian) {
  std::string out;
  for (const char c : text) out += little_endian ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
  return out;
}

const std::string kBom = "\xEF\xBB\xBF";
const std::string kBomLine =
    " The bytes <EF><BB><BF> of the head are a UTF-8 byte-order mark: only one at the start of the file is skipped; "
    "remove this one.";
const std::string kPlainText =
    "; the program reads plain text (ASCII or UTF-8) whose lines end in LF or CR LF. Save the file in that form and "
    "run again.";
const std::string kPsiGroup =
    " in equality group 1, which is not held: Psi is estimated through its L D L' parts, which no equality group "
    "joins, so these elements are estimated on their own.";

std::vector<Case> cases() {
  return {
      // Constraints the fit does not hold as written: the run goes on, and
      // the output file says what the fit takes instead.
      {"#1 on both diagonal cells of PSI", "confirmatory_patterns",
       [](std::string t) { return replaced(t, "PSI =\n?\n0  ?\n", "PSI =\n#1\n0  #1\n"); },
       "Note: The PSI paragraph puts Psi(1, 1) and Psi(2, 2)" + kPsiGroup, kOutput, 0},
      {"(1, *) on both diagonal cells of PARA:PSI", "confirmatory_patterns",
       [](std::string t) { return replaced(t, "PSI =\n?\n0  ?\n", "PARA:PSI =\n(1, *)\n(0, 0) (1, *)\n"); },
       "Note: The PARA:PSI paragraph puts Psi(1, 1) and Psi(2, 2)" + kPsiGroup, kOutput, 0},
      // A loading of 100 leaves the fit with AR weights that are not
      // stationary, and the bootstrap stops: the note says why.
      {"a loading fixed by (0, *)", "confirmatory_patterns",
       [](std::string t) { return replaced(t, "(0, 0)   (*, *)", "(0, *)   (*, *)"); },
       "Note: The LOADINGS paragraph fixes the element (4, 1) at 100: a fixed cell (0, *) means the value 100, not a "
       "default.",
       kOutput, 1},
      {"one DMNAMES name for two names cut to the same 8 bytes", "exploratory_raw",
       [](std::string t) {
         return replaced(t, "MNAMES = V1, V2, V3, V4, V5, V6;\n",
                         "MNAMES = V1, V2, V3, TEMPERATURE1, TEMPERATURE2, V6;\nDMNAMES = TEMPERATURE1;\n");
       },
       "Note: the DMNAMES name \"TEMPERAT\" matches the MNAMES names \"TEMPERATURE1\" (variable 4) and "
       "\"TEMPERATURE2\" (variable 5), and deletes both.",
       kOutput, 0},

      // Files that are not plain text with LF or CR LF ends: a stop before
      // the first line is taken, saying what the file is.
      {"CR line ends", "lagged_cor", [](std::string t) { return with_line_ends(t, "\r"); },
       " The specification file ends its lines with a carriage return (CR) alone, as old Mac OS editors wrote them, "
       "so its lines cannot be told apart" + kPlainText,
       kOutput | kReport, kRefusedBeforeFits},
      {"UTF-16, little-endian with its byte-order mark", "lagged_cor",
       [](std::string t) { return "\xFF\xFE" + utf16(t, true); },
       " The specification file is UTF-16 text: it begins with the byte-order mark FF FE" + kPlainText,
       kOutput | kReport, kRefusedBeforeFits},
      {"UTF-16, big-endian with its byte-order mark", "lagged_cor",
       [](std::string t) { return "\xFE\xFF" + utf16(t, false); },
       " The specification file is UTF-16 text: it begins with the byte-order mark FE FF" + kPlainText,
       kOutput | kReport, kRefusedBeforeFits},
      {"UTF-16 without a byte-order mark", "lagged_cor", [](std::string t) { return utf16(t, true); },
       " The specification file holds NUL bytes: it is UTF-16 text without a byte-order mark, or not a text file" +
           kPlainText,
       kOutput | kReport, kRefusedBeforeFits},
      // Heads that hold bytes the eye misses show them.
      {"a second byte-order mark before TITLE", "lagged_cor", [](std::string t) { return kBom + kBom + t; },
       " <EF><BB><BF>TITLE is not recognized as a paragraph head/or OPTIONS have been specified\n" + kBomLine,
       kOutput | kReport, 0},
      {"a second byte-order mark before OPTIONS", "lagged_cor",
       [](std::string t) { return kBom + kBom + t.erase(0, t.find('\n') + 1); },  // no TITLE line
       " The head names for some paragraph is too long\n The head of line 1 is \"<EF><BB><BF>OPTIONS\", with the "
       "bytes that are not plain ASCII shown as <XX>.\n" + kBomLine,
       kConsole | kOutput, kRefusedBeforeFits},
  };
}

bool holds(const std::string& text, const std::string& message) { return text.find(message) != std::string::npos; }

TEST(UnheldCellsAndFileForms, EachIsSaidWhereTheUserLooksWithItsExitStatus) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const ProgramRun run(c.example, c.bytes(example_text(c.example)));
    const std::string output = read_text(run.path("out"));
    EXPECT_EQ(run.status, c.status == kRefusedBeforeFits ? 1 : c.status) << run.console;
    const std::string& message = c.message;
    EXPECT_EQ(holds(run.console, message), (c.where & kConsole) != 0) << message << "\n--- console:\n" << run.console;
    EXPECT_EQ(holds(output, message), (c.where & kOutput) != 0) << message << "\n--- output:\n" << output;
    EXPECT_EQ(holds(run.report, message), (c.where & kReport) != 0) << message;
    if (c.status == 0) {
      EXPECT_TRUE(holds(output, "Computing time is ")) << "the run goes on to its end";
    }
    if (c.status == kRefusedBeforeFits) {
      EXPECT_FALSE(holds(run.console, " Estimate the Model")) << run.console;
    }
  }
}

}  // namespace
