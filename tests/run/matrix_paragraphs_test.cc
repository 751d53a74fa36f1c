/*
 * Checks the readers that turn specification paragraphs into name lists, target matrices,
 * parameter patterns and weights. Each test sizes its destination first, feeds body lines through
 * a Paragraph, then compares the stored values and the texts on the separate report, console and
 * output streams. Input that cannot be used ends in FatalStop with its reason in the report, while
 * notes on accepted names go to the output file. Where a test reads the remaining input, it shows
 * that a reader leaves the following paragraph untouched.
 */
#include "run/matrix_paragraphs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "spec_test_support.h"
#include "support/name_lists.h"
#include "support/text_lines.h"
#include "util/fatal_stop.h"

namespace {

// Body lines, the report, the console and the output file of one paragraph
// read.
struct Paragraph {
  // Members are initialised in the order of declaration, so the four streams must stay above io,
  // which is built from them. Helpers take a Paragraph by reference; its streams cannot be copied.
  std::istringstream in;
  std::ostringstream report;
  std::ostringstream console;
  std::ostringstream output;
  ParagraphStreams io{in, report, console, output};
  explicit Paragraph(const std::string& body) : in(body) {}
  // Consumes what the reader left, so it is called last and shows where the next paragraph would
  // begin.
  std::string rest() { return rest_of(in); }
};

// Only the MNAMES and FNAMES lists are sized here, with names of 8 blanks. Tests of DMNAMES must
// size Dmnames and Deleted_variables themselves before reading.
ModelSpecification sized_spec(int mv, int nf, int nar = 0, int nma = 0) {
  ModelSpecification s;
  s.mv = mv;
  s.nf = nf;
  s.nar = nar;
  s.nma = nma;
  s.mnames.assign(mv, std::string(8, ' '));
  s.fnames.assign(nf, std::string(8, ' '));
  return s;
}

// The reader gets the position of the equals sign counted from 1: found at index 7, it is passed
// as 8. The text must therefore contain an equals sign. The counters come from the caller, so that
// several paragraphs can share them.
void read_names(Paragraph& p, ModelSpecification& s, NameCounters& counters, int kind, const std::string& text) {
  const std::string line = head_record(text);
  read_name_list(p.io, s, counters, kind, line, static_cast<int>(line.find('=')) + 1);
}

TEST(ReadNameList, TokensSeparatorsAndBlanks) {
  struct Case {
    const char* what;
    const char* line;
    NameList expected;
  };
  // A name is stored when its separator is met, which is why X3 without one is lost. Comma and
  // semicolon work alike: in "f 1; f 2," the semicolon does not end the list. Two separators in a
  // row use up an entry and leave it blank.
  const Case cases[] = {
      {"last name without separator is dropped", "MNAMES = X1, X2, X3", padded_name_list({"X1", "X2", ""})},
      {"final ; takes the last name", "MNAMES = X1, X2, X3;", padded_name_list({"X1", "X2", "X3"})},
      {"two separators give a blank name", "MNAMES = X1,, X3;", padded_name_list({"X1", "", "X3"})},
      {"first 8 characters", "MNAMES = ABCDEFGHIJ;", padded_name_list({"ABCDEFGH", "", ""})},
      {"blanks dropped and upper case", "mnames = f 1; f 2,", padded_name_list({"F1", "F2", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification s = sized_spec(3, 1);
    NameCounters counters;
    Paragraph p("");
    read_names(p, s, counters, kNameListMnames, c.line);
    EXPECT_EQ(s.mnames, c.expected);
  }
}

// A name longer than 8 bytes keeps whole characters only, and the output
// file says what was written and what is kept.
TEST(ReadNameList, ACutNameKeepsWholeCharactersAndIsNoted) {
  struct Case {
    const char* what;
    int kind;
    std::string line;
    std::string name;  // as stored, 8 bytes
    std::string note;  // empty: none
  };
  // The text begins with the quotation mark that closes the kept name in the expected notes.
  const std::string rule = "\": a name keeps at most 8 bytes, from the first 16 columns.\n";
  // In the Cyrillic case Q1_ takes 3 bytes and each letter 2, so the third letter would need bytes
  // 8 and 9; it is dropped whole and a blank fills byte 8. Four two-byte letters fill 8 bytes
  // exactly and need no note. In the column case the blank after the equals sign is column 1 and A
  // is column 2, so the last letter straddles columns 16 and 17.
  const Case cases[] = {
      {"ASCII", kNameListMnames, "MNAMES = Switzerland;", "SWITZERL",
       "Note: the MNAMES name \"SWITZERLAND\" is cut to \"SWITZERL" + rule},
      {"a two-byte character across byte 8", kNameListMnames, "MNAMES = Q1_\u0422\u0420\u0415\u0412\u041E;",
       "Q1_\u0422\u0420 ",
       "Note: the MNAMES name \"Q1_\u0422\u0420\u0415\u0412\u041E\" is cut to \"Q1_\u0422\u0420" + rule},
      {"eight bytes of two-byte characters", kNameListFnames, "FNAMES = \u00C4\u00D6\u00DC\u00C4;",
       "\u00C4\u00D6\u00DC\u00C4", ""},
      {"blanks inside", kNameListFnames, "FNAMES = new zealand;", "NEWZEALA",
       "Note: the FNAMES name \"NEW ZEALAND\" is cut to \"NEWZEALA" + rule},
      {"a character across column 16", kNameListMnames, "MNAMES = A" + std::string(13, ' ') + "\u00C4;", "A       ",
       "Note: the MNAMES name \"A" + std::string(13, ' ') + "\u00C4\" is cut to \"A" + rule},
      {"blanks dropped only", kNameListMnames, "MNAMES = f 1;", "F1      ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification s = sized_spec(1, 1);
    NameCounters counters;
    Paragraph p("");
    read_names(p, s, counters, c.kind, c.line);
    EXPECT_EQ(c.kind == kNameListMnames ? s.mnames(1) : s.fnames(1), c.name);
    EXPECT_EQ(p.output.str(), c.note);
    // A cut name is accepted, so the report, which takes the reasons for stops, stays empty.
    EXPECT_EQ(p.report.str(), "");
  }
}

TEST(ReadNameList, LaterParagraphsContinueTheListAndOverflowStops) {
  ModelSpecification s = sized_spec(3, 2);
  // The counters remember how many names each list already holds: C lands in entry 3 because the
  // first paragraph filled two, while FNAMES starts at its own first entry. D would be the fourth
  // name for MV = 3 and stops the run.
  NameCounters counters;
  Paragraph p("");
  read_names(p, s, counters, kNameListMnames, "MNAMES = A, B;");
  read_names(p, s, counters, kNameListMnames, "MNAMES = C;");
  read_names(p, s, counters, kNameListFnames, "FNAMES = F1, F2;");
  EXPECT_EQ(s.mnames, padded_name_list({"A", "B", "C"}));
  EXPECT_EQ(s.fnames, padded_name_list({"F1", "F2"}));
  EXPECT_THROW(read_names(p, s, counters, kNameListMnames, "MNAMES = D;"), FatalStop);
  EXPECT_EQ(lines_of(p.report.str()), std::vector<std::string>{" The MNAMES paragraphs give more names than MV = 3."});
}

TEST(ReadNameList, DeletedVariables) {
  ModelSpecification s = sized_spec(3, 1);
  s.mnames = padded_name_list({"X1", "X2", "X3"});
  s.Dmnames.assign(3, std::string(8, ' '));
  s.Deleted_variables.assign(3, 0);
  NameCounters counters;
  Paragraph p("");
  read_names(p, s, counters, kNameListDmnames, "DMNAMES = x3, X1;");
  // Deleted_variables is indexed by the variable's place in MNAMES, whereas Dmnames keeps the
  // order of the DMNAMES line. So x3, X1 marks variables 1 and 3 but is stored as X3, X1.
  IntVector deleted(3, 1);
  deleted(2) = 0;
  EXPECT_EQ(s.Deleted_variables, deleted);
  EXPECT_EQ(s.Dmnames, padded_name_list({"X3", "X1", ""}));
  EXPECT_THROW(read_names(p, s, counters, kNameListDmnames, "DMNAMES = X9;"), FatalStop);
  EXPECT_EQ(lines_of(p.report.str()),
            std::vector<std::string>{" The variable to be deleted, X9       , was not on the MNAMES list."});
}

// DMNAMES deletes every variable of its name; when that is more than one,
// the note names each as the MNAMES paragraph wrote it.
TEST(ReadNameList, ANameThatDeletesSeveralVariablesNamesThemAll) {
  struct Case {
    const char* what;
    const char* mnames;
    const char* dmnames;
    std::vector<int> deleted;
    std::vector<std::string> notes;  // after the notes on names that are cut
  };
  const Case cases[] = {
      {"two names cut to the same 8 bytes", "MNAMES = Temperature1, RAIN, Temperature 2;", "DMNAMES = TEMPERAT;",
       {1, 0, 1},
       {"Note: the DMNAMES name \"TEMPERAT\" matches the MNAMES names \"TEMPERATURE1\" (variable 1) and "
        "\"TEMPERATURE 2\" (variable 3), and deletes both."}},
      {"one name written three times", "MNAMES = X, X, X;", "DMNAMES = X;", {1, 1, 1},
       {"Note: the DMNAMES name \"X\" matches the MNAMES names \"X\" (variable 1), \"X\" (variable 2) and \"X\" "
        "(variable 3), and deletes all 3."}},
      {"one name for one variable", "MNAMES = X, Y, Z;", "DMNAMES = Y;", {0, 1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification s = sized_spec(3, 1);
    s.Dmnames.assign(3, std::string(8, ' '));
    s.Deleted_variables.assign(3, 0);
    NameCounters counters;
    Paragraph p("");
    // The names go through the MNAMES reader instead of being assigned directly, because the later
    // note quotes them as they were written, before the cut to 8 bytes.
    read_names(p, s, counters, kNameListMnames, c.mnames);
    // Reading long MNAMES already writes notes about cuts: two in the first case. Remembering
    // their number lets the comparison below begin at the notes from DMNAMES.
    const std::size_t cut_notes = lines_of(p.output.str()).size();
    read_names(p, s, counters, kNameListDmnames, c.dmnames);
    EXPECT_EQ(std::vector<int>(s.Deleted_variables.data(), s.Deleted_variables.data() + 3), c.deleted);
    const std::vector<std::string> output = lines_of(p.output.str());
    EXPECT_EQ(std::vector<std::string>(output.begin() + static_cast<std::ptrdiff_t>(cut_notes), output.end()), c.notes);
  }
}

TEST(ReadNameList, MoreDeletionsThanVariablesStop) {
  ModelSpecification s = sized_spec(2, 1);
  s.mnames = padded_name_list({"A", "A"});  // every deletion of A matches both entries
  s.Dmnames.assign(2, std::string(8, ' '));
  s.Deleted_variables.assign(2, 0);
  NameCounters counters;
  Paragraph p("");
  // Entries are counted by variables matched, not by names typed. The first A fills both entries
  // of Dmnames, so the second A exceeds MV = 2 although only two names were given.
  EXPECT_THROW(read_names(p, s, counters, kNameListDmnames, "DMNAMES = A, A;"), FatalStop);
  EXPECT_EQ(lines_of(p.report.str()), std::vector<std::string>{" The DMNAMES paragraphs give more names than MV = 2."});
  EXPECT_EQ(s.Dmnames, padded_name_list({"A", "A"}));
}

TEST(ReadTargetLoadings, CellsSignRowsAndBlankLines) {
  ModelSpecification s = sized_spec(3, 4);
  // The empty lines before the first row are skipped. A question mark leaves 9.0 in the cell, and
  // so does a plus, which also sets the sign of its column. The 99 lies beyond the fourth column
  // and is ignored, and 1D-1 is a Fortran-style exponent, read as 0.1.
  Paragraph p("\n\n?, 0.7, +, 0\n1 2 ? 3 99\n-1, ?, +, 1D-1\nNEXT\n");
  read_target_loadings(p.io, s);
  Matrix expected(3, 4, 9.0);
  expected(1, 2) = 0.7;
  expected(1, 4) = 0.0;
  expected(2, 1) = 1.0;
  expected(2, 2) = 2.0;
  expected(2, 4) = 3.0;
  expected(3, 1) = -1.0;
  expected(3, 4) = 0.1;
  EXPECT_EQ(s.mtarget, expected);
  IntVector sign(4, 0);
  sign(3) = 1;
  EXPECT_EQ(s.column_sign, sign);
  // The second plus in column 3 is reported, but reading goes on and the sign stays 1.
  EXPECT_EQ(lines_of(p.report.str()), std::vector<std::string>{"  More than one + is specified for the column No."});
  EXPECT_EQ(p.rest(), "NEXT\n");
}

TEST(ReadTargets, RowsThatCannotBeRead) {
  struct Case {
    const char* what;
    const char* body;
    bool loadings;  // TARGETL (3 x 2), otherwise TARGETA (nar 1, nf 2)
    std::vector<std::string> report;
  };
  // Blank lines are skipped only up to a limit: after 50 of them the row counts as blank, lacks
  // its cells and stops the run. When cells are missing, the row is echoed at a width of 256
  // before the message. A plus is accepted in loading targets alone, since the AR targets set no
  // column sign.
  const Case cases[] = {
      {"too few cells", "0.5\n", true, {pad_to("0.5", 256), " Errors in reading the above row."}},
      {"AR row still blank after 50 lines", "0.5 0.5\n" "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
       "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", false,
       {std::string(256, ' '), " Errors in reading the above row."}},
      {"cell that is not a number", "0.5 x\n? ?\n? ?\n", true,
       {" The cell \"x\" of the TARGETL paragraph is not a number."}},
      {"plus is a number cell in AR targets", "+ 0\n0 0\n", false,
       {" The cell \"+\" of the TARGETA paragraph is not a number."}},
      {"cell longer than 10 characters", "0.123456789012 0\n? ?\n? ?\n", true,
       {" The cell \"0.123456789012\" of the TARGETL paragraph is longer than 10 characters."}},
      {"end of file", "0.5 0.5\n", true, {" The specification file ended inside the TARGETL paragraph."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One size serves both readers: three rows of two loadings, or one lag of two rows by two
    // columns.
    ModelSpecification s = sized_spec(3, 2, 1);
    Paragraph p(c.body);
    EXPECT_THROW(c.loadings ? read_target_loadings(p.io, s) : read_target_ar(p.io, s), FatalStop);
    EXPECT_EQ(lines_of(p.report.str()), c.report);
  }
}

TEST(ReadTargets, ExtraCellsAreIgnoredAndWeightTargetsGoLagFirst) {
  ModelSpecification s = sized_spec(2, 2, 2, 1);
  {
    Paragraph p("1 2 3\n4 5 6\n");
    read_target_loadings(p.io, s);
    EXPECT_DOUBLE_EQ(s.mtarget(2, 2), 5.0);
  }
  {
    // The blank line between the two lags is skipped like any other. The first index is the lag,
    // so 7, the first cell of the fourth row of numbers, lands in (2, 2, 1).
    Paragraph p("1 2\n3 ?\n\n5 6\n7 8\n");
    read_target_ar(p.io, s);
    // Checked with an assertion, so that no cell of a second lag is read from an array that lacks
    // it.
    ASSERT_EQ(s.Atarget.dim1(), 2);
    EXPECT_DOUBLE_EQ(s.Atarget(1, 1, 2), 2.0);
    EXPECT_DOUBLE_EQ(s.Atarget(1, 2, 1), 3.0);
    EXPECT_DOUBLE_EQ(s.Atarget(1, 2, 2), 9.0);
    EXPECT_DOUBLE_EQ(s.Atarget(2, 2, 1), 7.0);
  }
  {
    Paragraph p("0.1, 0.2\n0.3, 0.4\n");
    read_target_ma(p.io, s);
    EXPECT_DOUBLE_EQ(s.Btarget(1, 2, 2), 0.4);
  }
}

// The three matrices are filled together, cell by cell: fix holds a status code, equ a group
// number and val a value, with 100 in val where no value was given.
struct Pattern {
  IntMatrix fix, equ;
  Matrix val;
  Pattern(int rows, int cols) : fix(rows, cols), equ(rows, cols), val(rows, cols) {}
};

TEST(ReadPatternParen, CellsSetFixEquAndVal) {
  Pattern m(2, 5);
  Paragraph p("(*,*) (0, 0.0) (1, .5) (1,*) (*, .3)\n( 0 , * )(-0,1E-1)\n");
  read_pattern_paren(p.io, "LOADINGS", m.fix, m.equ, m.val, 2, false);
  // In a cell (E,V), E = 0 gives fix 0. Otherwise V decides: a number gives fix 1 and a star gives
  // fix 2 with val 100. A positive integer E is also stored in equ, so (1, .5) becomes 1, 1, 0.5,
  // while (*, .3) becomes 1, 0, 0.3.
  const int fix[] = {2, 0, 1, 2, 1};
  const int equ[] = {0, 0, 1, 1, 0};
  const double val[] = {100.0, 0.0, 0.5, 100.0, 0.3};
  for (int c = 1; c <= 5; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(m.fix(1, c), fix[c - 1]);
    EXPECT_EQ(m.equ(1, c), equ[c - 1]);
    EXPECT_DOUBLE_EQ(m.val(1, c), val[c - 1]);
  }
  // Row 2: two cells given, the other columns not given.
  EXPECT_EQ(m.fix(2, 1), 0);
  EXPECT_DOUBLE_EQ(m.val(2, 1), 100.0);
  EXPECT_EQ(m.fix(2, 2), 0);
  EXPECT_DOUBLE_EQ(m.val(2, 2), 0.1);
  // A column without a cell has fix 100, which tells it apart from (0,*): there fix is 0 and just
  // the value is missing.
  EXPECT_EQ(m.fix(2, 3), 100);
  EXPECT_DOUBLE_EQ(m.val(2, 5), 100.0);
}

TEST(ReadPatternParen, SymmetricLowerTriangleIsMirrored) {
  Pattern m(3, 3);
  // With symmetry on, row r supplies r cells and the rest of the line is ignored, which is why
  // (9,9) does no harm. Each cell below the diagonal is copied across: (0,0.2) in row 3, column 2
  // also sets row 2, column 3.
  Paragraph p("(*,1) (9,9) ignored\n(*,*) (*,1)\n(0,0) (0,0.2) (*,1)\n");
  read_pattern_paren(p.io, "PARA:PSI", m.fix, m.equ, m.val, 3, true);
  EXPECT_EQ(m.fix(1, 2), 2);
  EXPECT_EQ(m.fix(2, 1), 2);
  EXPECT_EQ(m.fix(1, 3), 0);
  EXPECT_DOUBLE_EQ(m.val(2, 3), 0.2);
  EXPECT_DOUBLE_EQ(m.val(3, 2), 0.2);
  EXPECT_EQ(m.fix(1, 1), 1);
  EXPECT_DOUBLE_EQ(m.val(3, 3), 1.0);
}

TEST(ReadPatternParen, BlankLinesAreRowsWithoutCells) {
  Pattern m(2, 1);
  // Unlike the target and compact readers, this one takes an empty line as a row of its own. Row 1
  // therefore stays not given, and (0, 1) belongs to row 2.
  Paragraph p("\n(0, 1)\nNEXT\n");
  read_pattern_paren(p.io, "LOADINGS", m.fix, m.equ, m.val, 2, false);
  EXPECT_EQ(m.fix(1, 1), 100);
  EXPECT_EQ(m.fix(2, 1), 0);
  EXPECT_EQ(p.rest(), "NEXT\n");
}

TEST(ReadPatternParen, CellsThatCannotBeRead) {
  struct Case {
    const char* what;
    const char* row;
    std::string report;
  };
  // The number of commas in a cell is checked in both directions, and the limit of 8 characters
  // applies to the entry as typed: 0.123456789 has 11. In contrast to extra target cells, a cell
  // beyond the last column stops the run.
  const Case cases[] = {
      {"no comma", "(1 0.5)", "  Errors occur when specifying the parameters"},
      {"E not an integer", "(x, 0.5)", " The entry \"x\" of the LOADINGS paragraph is neither * nor an integer."},
      {"E empty", "(, 0.5)", " The entry \"\" of the LOADINGS paragraph is neither * nor an integer."},
      {"V not a number", "(1, a)", " The entry \"a\" of the LOADINGS paragraph is neither * nor a number."},
      {"V longer than 8", "(0, 0.123456789)",
       " The entry \"0.123456789\" of the LOADINGS paragraph is longer than 8 characters."},
      {"two commas", "(0, 1, 2)", " A cell of the LOADINGS paragraph holds more than one comma: (0, 1, 2)"},
      {"more cells than columns", "(0,1) (0,1) (0,1)", " Row 1 of the LOADINGS paragraph has more than 2 cells."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pattern m(1, 2);
    Paragraph p(std::string(c.row) + "\n");
    EXPECT_THROW(read_pattern_paren(p.io, "LOADINGS", m.fix, m.equ, m.val, 1, false), FatalStop);
    EXPECT_EQ(lines_of(p.report.str()), std::vector<std::string>{c.report});
  }
}

TEST(ReadPatternCompact, CellsSetFixEquAndVal) {
  Pattern m(1, 4);
  // The leading blank lines are skipped here, and the text after the fourth cell is ignored.
  Paragraph p("\n\n\n?, *0.5, #3, 0 extra\n");
  read_pattern_compact(p.io, "LAMBDA", m.fix, m.equ, m.val, 1, false);
  // A question mark gives fix 2, a star with a number gives fix 1 and that start value, #3 puts 3
  // into equ, and a plain number gives fix 0 with its value.
  const int fix[] = {2, 1, 1, 0};  // a group cell is free with its value not given
  const int equ[] = {0, 0, 3, 0};
  const double val[] = {100.0, 0.5, 100.0, 0.0};
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(m.fix(1, c), fix[c - 1]);
    EXPECT_EQ(m.equ(1, c), equ[c - 1]);
    EXPECT_DOUBLE_EQ(m.val(1, c), val[c - 1]);
  }
}

TEST(ReadPatternCompact, SymmetricRowsGrow) {
  Pattern m(2, 2);
  // Row 1 needs one cell and row 2 needs two. The plain 0.25 in row 2, column 1 is mirrored to row
  // 1, column 2. A cell that begins with a question mark is accepted whatever follows it.
  Paragraph p("*1 ignored\n0.25 ?x\n");
  read_pattern_compact(p.io, "PSI", m.fix, m.equ, m.val, 2, true);
  EXPECT_EQ(m.fix(1, 1), 1);
  EXPECT_EQ(m.fix(1, 2), 0);
  EXPECT_DOUBLE_EQ(m.val(1, 2), 0.25);
  EXPECT_EQ(m.fix(2, 2), 2);
}

TEST(ReadPatternCompact, FiftyBlankLinesLeaveTheRowNotGiven) {
  Pattern m(2, 1);
  // All 50 blank lines go to row 1, which stays not given, and 0.5 then fills row 2. The target
  // readers stop in the same situation.
  Paragraph p(std::string(50, '\n') + "0.5\n");
  read_pattern_compact(p.io, "LAMBDA", m.fix, m.equ, m.val, 2, false);
  EXPECT_EQ(m.fix(1, 1), 100);
  EXPECT_EQ(m.fix(2, 1), 0);
  EXPECT_DOUBLE_EQ(m.val(2, 1), 0.5);
}

TEST(ReadPatternCompact, CellsThatCannotBeRead) {
  struct Case {
    const char* what;
    const char* row;
    std::vector<std::string> report;
  };
  // The star must touch its number: in "* 0.5" the blank splits them, leaving an empty number in
  // the first cell. The paragraph name is passed with trailing blanks, which the messages leave
  // out.
  const Case cases[] = {
      {"too few cells", "*0.5", {pad_to("*0.5", 256), " Errors in reading the above row."}},
      {"star without number", "* 0.5", {" The cell \"\" of the AR1 paragraph is not a number."}},
      {"group without number", "#a 0", {" The cell \"#a\" of the AR1 paragraph has no group number."}},
      {"text", "0 abc", {" The cell \"abc\" of the AR1 paragraph is not a number."}},
      {"end of file", "", {" The specification file ended inside the AR1 paragraph."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pattern m(1, 2);
    // An empty row adds no line at all, so the reader meets the end of the file; a lone line end
    // would have been a blank line to skip.
    Paragraph p(std::string(c.row) + (std::string(c.row).empty() ? "" : "\n"));
    EXPECT_THROW(read_pattern_compact(p.io, "AR1     ", m.fix, m.equ, m.val, 1, false), FatalStop);
    EXPECT_EQ(lines_of(p.report.str()), c.report);
  }
}

TEST(ReadWeights, ValuesFollowTheHeadLine) {
  {
    SCOPED_TRACE("one line, rest skipped");
    Vector w(3, 1.0);
    // Three weights are needed; the two nines on the same line are discarded with it, and the next
    // line stays unread.
    Paragraph p("1 0.5 0.5 9 9\nNEXT\n");
    read_weights(p.io, "RWEIGHT", w);
    Vector expected(3, 0.5);
    expected(1) = 1.0;
    EXPECT_EQ(w, expected);
    EXPECT_EQ(p.rest(), "NEXT\n");
  }
  {
    SCOPED_TRACE("spread over lines");
    Vector w(4, 1.0);
    // The list continues over lines until all four weights are filled, with commas or blanks
    // between the values. 4D0 is read as 4.
    Paragraph p("2,\n3\n4D0 5\n");
    read_weights(p.io, "LWEIGHT", w);
    EXPECT_DOUBLE_EQ(w(1), 2.0);
    EXPECT_DOUBLE_EQ(w(4), 5.0);
  }
  {
    SCOPED_TRACE("slash ends the list early");
    Vector w(3, 1.0);
    // As in Fortran list-directed input, a slash ends the reading and leaves the remaining weights
    // as they were, here 1.0. Callers must therefore set defaults beforehand.
    Paragraph p("0.5 /\n");
    read_weights(p.io, "LWEIGHT", w);
    EXPECT_DOUBLE_EQ(w(1), 0.5);
    EXPECT_DOUBLE_EQ(w(2), 1.0);
  }
  struct Failure {
    const char* what;
    const char* body;
    const char* report;
  };
  const Failure failures[] = {
      {"not a number", "1 x 1\n", " The value \"x\" of the RWEIGHT paragraph is not a number."},
      {"end of file", "1\n", " The specification file ended inside the RWEIGHT paragraph."},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    Vector w(3, 1.0);
    Paragraph p(f.body);
    EXPECT_THROW(read_weights(p.io, "RWEIGHT", w), FatalStop);
    EXPECT_EQ(lines_of(p.report.str()), std::vector<std::string>{f.report});
    // The reason is in the report alone; the console just sends the user to the output file.
    EXPECT_EQ(trimmed_lines_of(p.console.str()), std::vector<std::string>{" Error Stop, Look at your output file"});
  }
}

}  // namespace
