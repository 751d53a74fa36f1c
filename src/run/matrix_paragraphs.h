#pragma once
// Readers of the paragraph bodies of a model specification: the name lists,
// the target matrices, the parameter patterns in their two syntaxes and the
// weights. Each reads its body lines (256-character records) from io.in
// directly after the head line and leaves the input after the last line it
// used; none upper-cases or echoes its lines, except a row it cannot read.
// Every error writes its message to io.report and stops the run (FatalStop),
// except the second "+" notice of TARGETL. Notes go to io.output.
#include <iosfwd>
#include <string>
#include <vector>

#include "run/model_specification.h"

struct ParagraphStreams {
  std::istream& in;
  std::ostream& report;
  std::ostream& console;
  std::ostream& output;  // the output file
};

// Names stored so far in mnames, fnames and Dmnames by the current reading of
// one model; successive paragraphs of one kind continue one list.
struct NameCounters {
  int mnames = 0;
  int fnames = 0;
  int Dmnames = 0;
  // The MNAMES tokens as written (blanks around them trimmed), one per name
  // stored, so that a note can tell names apart that one name now stands for.
  std::vector<std::string> mnames_written;
};

inline constexpr int kNameListMnames = 1;
inline constexpr int kNameListFnames = 2;
inline constexpr int kNameListDmnames = 3;

// Takes the names of an (upper-cased) MNAMES, FNAMES or DMNAMES head line:
// the tokens after the "=" at the 1-based column eq_pos, each ended by "," or
// ";", blanks dropped from its first 16 columns, at most the first 8 bytes
// kept and never part of a UTF-8 character. A name that does not hold its
// token's text whole gets one "Note:" line in io.output with the text as
// written and the name kept. DMNAMES marks every mnames entry it matches in
// Deleted_variables (which, with Dmnames, the caller has created) and stops
// the run for a name not on the list; a name that matches several entries
// (names cut to the same 8 bytes, or one name given twice) gets one "Note:"
// line in io.output naming every variable it deletes. More names than a
// list holds stop the run.
void read_name_list(ParagraphStreams& io, ModelSpecification& spec, NameCounters& counters, int kind,
                    const std::string& line, int eq_pos);

// TARGETL: mv rows of nf cells ("?" unspecified, "+" unspecified and the
// column's sign row, or a number) into mtarget (mv x nf) and column_sign,
// both created here. Blank lines before a row are skipped (at most 49).
void read_target_loadings(ParagraphStreams& io, ModelSpecification& spec);

// TARGETA and TARGETB: nar (nma) blocks of nf rows of nf cells, lag 1 first,
// into Atarget (Btarget), created here; "?" is unspecified (9.0).
void read_target_ar(ParagraphStreams& io, ModelSpecification& spec);
void read_target_ma(ParagraphStreams& io, ModelSpecification& spec);

// One pattern matrix: fix, equ and val share their shape (rows x columns) and
// are first set to not given (100, 0, 100.0). read_pattern_paren reads one
// line per row of (E, V) cells; read_pattern_compact one non-blank line per
// row of compact cells (?, *v, #k or v; #k gives code 1 with the value left
// not given). With symmetric, row r holds r cells (the lower triangle),
// mirrored to the upper one. Elements that no cell gives (a paren row with
// fewer cells, a compact row not found within 50 lines) stay not given.
// head names the paragraph in messages.
void read_pattern_paren(ParagraphStreams& io, const std::string& head, IntMatrix& fix, IntMatrix& equ,
                        Matrix& val, int rows, bool symmetric);
void read_pattern_compact(ParagraphStreams& io, const std::string& head, IntMatrix& fix, IntMatrix& equ,
                          Matrix& val, int rows, bool symmetric);

// RWEIGHT and LWEIGHT: as many free-format numbers as the array has
// elements, from the lines after the head line. A "/" ends the list early
// and leaves the remaining weights as they were.
void read_weights(ParagraphStreams& io, const std::string& head, Vector& weights);
