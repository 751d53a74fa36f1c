/*
 * Turns the text behind the "=" of an OPTIONS line's head into settings in RunState. The line is
 * first cut into key, "=" and value slots; each key is then looked up in tables that pair a
 * keyword with a pointer into run, so a match writes straight to the field. Defaults go in before
 * the pairs of a model's first line, and options_seen keeps later lines from applying them again,
 * so settings accumulate over several lines. Ignored pairs are reported as notes, while an
 * unusable number or a missing DATA or TYPE stops the run.
 */
#include "run/parse_options.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "run/specification_checks.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/free_format_reader.h"

namespace {

constexpr int kTokenSlots = 100;
// Triples starting in slots 1..96 are matched, so a 33rd pair is stored but
// never takes effect.
constexpr int kLastMatchedSlot = 96;
// 33 triples fill slots 1 to 99. A 34th would start at slot 100 and run to 102, past the end of
// the vector, so this bound depends on kTokenSlots.
constexpr int kMaxStoredPairs = 33;
// Limit on the text of a numeric value, counted after blanks and closing brackets are dropped. The
// words of listed keywords are not measured against it.
constexpr std::size_t kTokenWidth = 8;

// option_tokens: slot n (1-based) holds the text of one key, "=" or value,
// blanks and brackets already dropped; an unused slot is empty. Besides the
// slots, the line's text that no pair takes, for the notes.
struct OptionTokens {
  // One element more than kTokenSlots, because slot 0 stays unused to keep the numbering 1-based.
  std::vector<std::string> slots = std::vector<std::string>(kTokenSlots + 1);
  // Can exceed the number of stored triples, so it must be capped before it is used to index
  // slots, as take_pairs does.
  int pairs = 0;                            // the pairs of the line, those beyond the slots included
  std::vector<std::string> beyond_slots;    // "KEY=VALUE" of the pairs after the 32nd
  std::vector<std::string> without_equal;   // pieces without "="
  std::string after_last_separator;         // the text after the last "," or ";", blanks dropped
};

// Blanks go whatever dropped is, including those inside a word: "N F" becomes "NF". Passing ' '
// removes blanks alone.
std::string without(std::string_view text, char dropped) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != dropped) kept += c;
  return kept;
}

// Splits the line behind the head's "=" into pieces ended by "," or ";" and
// every "=" of a piece into one key/"="/value triple.
OptionTokens tokenize_options(const std::string& line, int eq_pos) {
  OptionTokens tokens;
  std::vector<std::string>& slots = tokens.slots;
  const int length = static_cast<int>(line.size());
  int s = eq_pos + 1;  // 1-based start of the current piece
  // The end column is exclusive, so text(s, s) is empty. The view points into line and must not
  // outlive it.
  const auto text = [&](int from, int to) {  // columns from..to-1
    return std::string_view(line).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
  };
  for (int p = eq_pos + 1; p <= length; ++p) {
    const char c = line[static_cast<std::size_t>(p - 1)];
    if (c != ',' && c != ';') continue;
    bool has_equal = false;
    // Each "=" is paired with the whole piece on both sides of it, not just with its neighbours.
    // "A=B=C," gives two triples: key "A" with value "B=C", then key "A=B" with value "C".
    for (int q = s; q < p; ++q) {
      if (line[static_cast<std::size_t>(q - 1)] != '=') continue;
      has_equal = true;
      const std::string key = without(text(s, q), '(');
      const std::string value = without(text(q + 1, p), ')');
      // The count goes up before the test, so pairs without a slot are still counted. Pair 34 and
      // later go to beyond_slots alone, and the continue keeps them away from the slot writes
      // below.
      if (++tokens.pairs > kMaxStoredPairs) {
        tokens.beyond_slots.push_back(key + "=" + value);
        continue;
      }
      // Pair 1 starts at slot 1, pair 2 at slot 4, pair 32 at slot 94 and pair 33 at slot 97.
      const int slot = 3 * (tokens.pairs - 1) + 1;
      // True for pair 33 alone, whose slot 97 lies above 96. It is stored and also listed here, so
      // that its note appears with those of the later pairs.
      if (slot > kLastMatchedSlot) tokens.beyond_slots.push_back(key + "=" + value);
      slots[static_cast<std::size_t>(slot)] = key;
      slots[static_cast<std::size_t>(slot + 1)].assign(1, '=');
      slots[static_cast<std::size_t>(slot + 2)] = value;
    }
    // Both brackets are dropped before the test, so an empty piece, as between two commas or in "(
    // ),", is passed over without a note.
    const std::string piece = without(without(text(s, p), '('), ')');
    if (!has_equal && !piece.empty()) tokens.without_equal.push_back(piece);
    s = p + 1;
  }
  // When the last separator stands in the final column, s is length + 1 and nothing is left to
  // take. Trailing padding reduces to an empty string, which note_ignored_text skips.
  if (s <= length) tokens.after_last_separator = without(text(s, length + 1), ' ');
  return tokens;
}

// A keyword whose value must be one of a few words. The code paired with the matching word is
// written through field, which points into the RunState and is valid only as long as that object.
struct ListedKeyword {
  const char* key;
  int* field;
  std::vector<std::pair<const char*, int>> values;
};

// A keyword with a number as value. The pointer type held by field decides whether the text is
// parsed as an integer or as a real, so it follows from the type of the target member.
struct NumericKeyword {
  const char* key;
  std::variant<int*, double*> field;
  int* given = nullptr;  // set to 1 when the keyword is taken
};

struct Keywords {
  std::vector<ListedKeyword> listed;
  std::vector<NumericKeyword> numeric;
};

// Builds the tables afresh for one model, with pointers to that model's own specification and
// iteration settings. Bootstrap, smoothing and PFACTOR keywords are added for model 1 alone, which
// is why model 2 cannot change them. Building the tables writes nothing to run.
Keywords model_keywords(RunState& run, int model) {
  ModelSpecification& spec = run.spec(model);
  IterationControl& it = model == 1 ? run.iteration : run.iteration_model2;
  Keywords k;
  k.listed = {
      {"DATA", &spec.dtype, {{"RAW", kRawData}, {"COR", kCorrelationData}, {"POLYCHOR", kPolychoricData}}},
      {"SPEAR", &spec.spear, {{"YES", kSpearYes}, {"NO", kSpearNo}}},
      {"PWEIGHT", &spec.PWEIGHT, {{"YES", 1}}},
  };
  if (model == 1) {
    BootstrapOptions& b = run.boot;
    SmoothingControl& sm = run.smoothing;
    k.listed.push_back({"BOOTTYPE", &b.BOOTTYPE, {{"PB", kParametricBootstrap}, {"MBB", kMovingBlockBootstrap}}});
    k.listed.push_back({"PFACTOR", &spec.PFACTOR, {{"YES", 1}}});
    k.listed.push_back(
        {"CITYPE", &b.CITYPE, {{"NORMAL", kNormalTheoryIntervals}, {"PERCENT", kPercentileIntervals},
                      {"BIASCOR", kBiasCorrectedIntervals}, {"DENSITY", kDensityIntervals}}});
    k.listed.push_back({"SIMPLEX", &sm.SIMPLEX, {{"NO", 0}}});
    // This assigns the whole list, so it has to come before the inserts below, which append to it.
    k.numeric = {
        {"VALPAR1", &sm.VALPAR1, &sm.valpar_given[0]}, {"VALPAR2", &sm.VALPAR2, &sm.valpar_given[1]},
        {"VALPAR3", &sm.VALPAR3, &sm.valpar_given[2]}, {"VALPAR4", &sm.VALPAR4, &sm.valpar_given[3]},
    };
  }
  const std::vector<NumericKeyword> both = {
      {"MV", &spec.mv},         {"NF", &spec.nf},           {"NMA", &spec.nma},
      {"NAR", &spec.nar},       {"NT", &spec.nt},           {"NLAG", &spec.nlag},
      {"NSUB", &spec.nsubject}, {"ROT", &spec.rot_criterion}, {"TYPE", &spec.fatype},
      {"PRINT", &spec.printtype}, {"KAPPA", &spec.rotate_parameter}, {"SHOCK", &spec.shock},
      {"LOADFREE", &spec.load_free}, {"ROTSTART", &spec.rotstart}, {"RTYPE", &spec.rotate_type},
      {"INBINA", &spec.inbina}, {"OUTBINA", &spec.outbina}, {"MAXIT", &spec.MAXIT},
      {"CSD", &spec.CSD},       {"NLCF", &spec.NLCF},       {"ISTEPGS", &it.ISTEPGS},
      {"ISTEPGN", &it.ISTEPGN}, {"NSTOPGS", &it.NSTOPGS},   {"NSTOPGN", &it.NSTOPGN},
      {"RMINGS", &it.RMINGS},   {"RMINGN", &it.RMINGN},     {"RTOL", &it.RTOL},
      {"NDECIMAL", &spec.NDECIMAL}, {"MERRORBL", &spec.MERRORBL},
  };
  k.numeric.insert(k.numeric.end(), both.begin(), both.end());
  if (model == 1) {
    BootstrapOptions& b = run.boot;
    SmoothingControl& sm = run.smoothing;
    const std::vector<NumericKeyword> first = {
        {"BLOCKLEN", &b.BLOCKLEN}, {"BNUMBER", &b.BNUMBER},   {"MBBOPT", &b.MBBOPT},
        {"KILLFILE", &b.KILLFILE}, {"RSEED", &b.RSEED},       {"ISAMPLE", &b.ISAMPLE},
        {"GENMAN", &b.GENMAN},     {"BOUTPUT", &b.BOUTPUT},   {"CILEVEL", &b.CILEVEL},
        {"CITARGET", &sm.CITARGET}, {"FTARGET", &sm.FTARGET}, {"CIORDER", &sm.CIORDER},
        {"FORDER", &sm.FORDER},    {"BOOTTEST", &b.BOOTTEST},
    };
    k.numeric.insert(k.numeric.end(), first.begin(), first.end());
  }
  return k;
}

// Fields not set here, such as mv, nf and fatype, keep what run already holds. PFACTOR is set for
// the first model alone, matching the keyword table, where only model 1 has that key.
void apply_model_defaults(ModelSpecification& spec, IterationControl& it, bool first_model) {
  spec.dtype = kOptionNotGiven;
  spec.nt = kDefaultToClock;
  spec.spear = kOptionNotGiven;
  spec.printtype = kPrintLevelStandard;
  spec.shock = 0;
  spec.load_free = 0;
  spec.inbina = 0;
  spec.outbina = 0;
  spec.MAXIT = 200;
  spec.NLCF = 0;
  spec.NDECIMAL = 3;
  // The keyword table lists YES as the one word for PWEIGHT, so this default is the way to get 0.
  // PWEIGHT=NO draws a note and leaves the field as it was.
  spec.PWEIGHT = 0;
  if (first_model) spec.PFACTOR = 0;
  spec.CSD = 1e-10;
  spec.rotate_parameter = 0.01;
  spec.MERRORBL = 0.0;
  it.ma_start_status = 0;
  it.ISTEPGS = 10;
  it.ISTEPGN = 10;
  it.NSTOPGS = 100;
  it.NSTOPGN = 100;
  it.RMINGS = 1e-4;
  it.RMINGN = 1e-4;
  it.RTOL = 1e-4;
}

void apply_run_defaults(BootstrapOptions& b, SmoothingControl& sm) {
  b.GENMAN = kContinuousSamples;
  b.BOOTTYPE = kParametricBootstrap;
  b.BLOCKLEN = kBlockLengthNotGiven;
  b.BNUMBER = 1000;
  b.MBBOPT = kConcatenatedBlocks;
  b.KILLFILE = 1;
  b.RSEED = kDefaultToClock;
  b.ISAMPLE = 1;
  b.BOUTPUT = 1;
  b.CILEVEL = 90;
  b.CITYPE = kBiasCorrectedIntervals;
  b.BOOTTEST = kNoBootstrapTest;
  sm.start_mode = -10;
  // Cleared here and set to 1 by take_numeric, so a VALPAR given by the user can be told from one
  // that was not given.
  sm.valpar_given = {0, 0, 0, 0};
  sm.SIMPLEX = 1;
  sm.CITARGET = kNormalTarget;
  sm.CIORDER = 5;
  sm.FTARGET = kNormalTarget;
  sm.FORDER = 5;
}

// The console gets a short pointer and the report gets the actual message. Callers put no return
// after it and rely on control not coming back.
[[noreturn]] void stop_with(RunState& run, const std::string& message) {
  write_free(run.console(), {std::string("Error Stop, Look at your output file")});
  stop_with_lines(run.report_unit(), free_format_line({message}));
}

// A value that is not a number of the field's kind is refused rather than
// taken as 0, so a mistyped option never changes an analysis silently.
void take_numeric(RunState& run, const NumericKeyword& k, const std::string& value) {
  const std::string key = k.key;
  if (value.empty()) stop_with(run, "The option " + key + " has no value");
  // The length is tested before parsing, so "0.0000001", with 9 characters, stops the run even
  // though it is a number; "1E-7" passes this test.
  if (value.size() > kTokenWidth)
    stop_with(run, "The value of the option " + key + " is longer than 8 characters: " + value);
  // The value is parsed into a local and stored after success, so the field never holds a partly
  // read number.
  if (int* const* field = std::get_if<int*>(&k.field)) {
    int v = 0;
    if (!parse_free_integer(value, v)) stop_with(run, "The value of the option " + key + " is not an integer: " + value);
    **field = v;
  } else {
    double v = 0.0;
    if (!parse_free_real(value, v)) stop_with(run, "The value of the option " + key + " is not a number: " + value);
    *std::get<double*>(k.field) = v;
  }
  // Reached only once the value is stored, so the flag cannot be set for a refused value.
  if (k.given != nullptr) *k.given = 1;
}

// What an OPTIONS line gives and the reader ignores is kept as the reader's
// rules say; a note in the output file tells the user, and the run goes on
// with the defaults or the earlier values.
void note(RunState& run, const std::string& text) { run.output_unit() << "Note: " << text << '\n'; }

std::string listed_values(const ListedKeyword& k) {
  std::string list;
  for (const auto& [text, code] : k.values) list += (list.empty() ? "" : ", ") + std::string(text);
  return list;
}

// Tells take_pairs what to do next: record the pair, explain the unknown key, or nothing more,
// since take_pair has already written the note for an unlisted value.
enum class PairUse { taken, unknown_key, unlisted_value };

// Looks through the listed keywords first, then the numeric ones, and stops at the first equal
// key. Comparison is exact, so keys and words must already be in upper case. A listed key with a
// wrong word ends the search with a note, whereas a bad number does not return at all.
PairUse take_pair(RunState& run, const Keywords& keywords, const std::string& key, const std::string& value) {
  for (const ListedKeyword& k : keywords.listed) {
    if (key != k.key) continue;
    for (const auto& [text, code] : k.values) {
      if (value != text) continue;
      *k.field = code;
      return PairUse::taken;
    }
    note(run, "the value " + value + " of the OPTIONS key " + key + " is not one of " + listed_values(k) +
                  " and is ignored.");
    return PairUse::unlisted_value;
  }
  for (const NumericKeyword& k : keywords.numeric) {
    if (key != k.key) continue;
    take_numeric(run, k, value);
    return PairUse::taken;
  }
  return PairUse::unknown_key;
}

bool is_keyword(const Keywords& keywords, const std::string& key) {
  for (const ListedKeyword& k : keywords.listed)
    if (key == k.key) return true;
  for (const NumericKeyword& k : keywords.numeric)
    if (key == k.key) return true;
  return false;
}

// Called after the key has failed the model's own table. For model 2 the key is therefore tried
// against model 1's table: RSEED, for instance, is known there and gets the note about the first
// model's OPTIONS.
void note_unknown_key(RunState& run, int model, const std::string& key, const std::string& value) {
  if (key.empty())
    note(run, "the OPTIONS text \"=" + value + "\" has no key and is ignored.");
  else if (model == 2 && is_keyword(model_keywords(run, 1), key))
    note(run, "the OPTIONS key " + key + " belongs to the first model's OPTIONS and is ignored here.");
  else
    note(run, "the OPTIONS key " + key + " is not known and is ignored.");
}

// A later pair of the same key replaces the earlier value.
void note_if_given_again(RunState& run, ModelSpecification& spec, const std::string& key, const std::string& value) {
  // The list spans all OPTIONS lines of the model and holds taken pairs only, so an ignored value
  // never counts as given. Values are compared as text: 0.01 after .01 is reported as a
  // replacement although the number is the same.
  for (auto& [given_key, given_value] : spec.options_given) {
    if (given_key != key) continue;
    if (value == given_value)
      note(run, "the OPTIONS key " + key + " is given again, with the same value " + value + ".");
    else
      note(run, "the OPTIONS key " + key + " is given again: " + key + "=" + value + " replaces " + key + "=" +
                    given_value + ".");
    given_value = value;
    return;
  }
  spec.options_given.emplace_back(key, value);
}

void note_ignored_text(RunState& run, const OptionTokens& tokens) {
  for (const std::string& pair : tokens.beyond_slots)
    note(run, "the OPTIONS pair " + pair +
                  " is ignored: one OPTIONS line takes 32 pairs; give the others on another OPTIONS line.");
  for (const std::string& piece : tokens.without_equal)
    note(run, "the OPTIONS text \"" + piece + "\" has no \"=\" and is ignored.");
  if (!tokens.after_last_separator.empty())
    note(run, "the OPTIONS text \"" + tokens.after_last_separator +
                  "\" after the last \",\" or \";\" of its line is ignored: end every pair with \",\" or \";\".");
}

void take_pairs(RunState& run, int model, const OptionTokens& tokens) {
  const Keywords keywords = model_keywords(run, model);
  // 96 / 3 gives 32, the number of complete triples that count. With 40 pairs on the line the loop
  // runs to 32, and the other 8 are named by note_ignored_text.
  const int matched = std::min(tokens.pairs, kLastMatchedSlot / 3);
  for (int pair = 1; pair <= matched; ++pair) {
    // The key's slot, the same as 3 * (pair - 1) + 1 in tokenize_options: pair 2 has its key in
    // slot 4 and its value in slot 6.
    const auto at = static_cast<std::size_t>(3 * pair - 2);
    const std::string& key = tokens.slots[at];
    const std::string& value = tokens.slots[at + 2];
    switch (take_pair(run, keywords, key, value)) {
      case PairUse::taken: note_if_given_again(run, run.spec(model), key, value); break;
      case PairUse::unknown_key: note_unknown_key(run, model, key, value); break;
      case PairUse::unlisted_value: break;
    }
  }
  note_ignored_text(run, tokens);
}

// Runs after every OPTIONS line, not once at the end, so DATA and TYPE have to be known by the end
// of the model's first line.
void check_data_and_type(RunState& run, const ModelSpecification& spec) {
  if (spec.dtype < 1 || spec.dtype > 4) stop_with(run, "The DATA specification is not valid");
  if (spec.fatype != kExploratory && spec.fatype != kConfirmatory)
    stop_with(run, "The type of analysis is not specified");
}

void echo_options(std::ostream& report, const ModelSpecification& s, const IterationControl& it) {
  write_free(report, {std::string("dtype: "), s.dtype, std::string("       fatype: "), s.fatype,
                      std::string("         spear: "), s.spear});
  write_free(report, {std::string("mv: "), s.mv, std::string("       nf: "), s.nf, std::string("        nma: "),
                      s.nma, std::string("     nar: "), s.nar});
  write_free(report, {std::string("nt: "), s.nt, std::string("     nlag: "), s.nlag,
                      std::string("        nsubject: "), s.nsubject});
  write_free(report, {std::string("rot_criterion: "), s.rot_criterion, std::string("    rotate_type:"),
                      s.rotate_type, std::string("        printtype: "), s.printtype,
                      std::string("      load_free: "), s.load_free});
  write_free(report, {std::string("rotate_parameter"), s.rotate_parameter, std::string("        shock"), s.shock,
                      std::string("     rotstart"), s.rotstart, std::string("   inbina"), s.inbina,
                      std::string("   outbina"), s.outbina});
  write_formatted(report, "(A,I4,2X,A,I4,2X,A,I4,2X,A,I4)",
                  {std::string("ISTEPGS="), it.ISTEPGS, std::string("ISTEPGN="), it.ISTEPGN,
                   std::string("NSTOPGS="), it.NSTOPGS, std::string("NSTOPGN="), it.NSTOPGN},
                  Overflow::fit);
  write_formatted(report, "(A,E12.4)", {std::string("RMinGS="), it.RMINGS});
}

// The counts are held at 0 or above because a negative one would turn into a huge size when
// converted to the unsigned count of assign. Names start as 8 blanks and weights as 1.0. With nma
// 1 and nar 2, RegWeight gets 4 elements.
void allocate_name_and_weight_arrays(ModelSpecification& spec) {
  const std::string blank_name(8, ' ');
  spec.mnames.assign(std::max(spec.mv, 0), blank_name);
  spec.fnames.assign(std::max(spec.nf, 0), blank_name);
  spec.LagWeight.assign(std::max(spec.nlag + 1, 0), 1.0);
  spec.RegWeight.assign(std::max(spec.nma + spec.nar + 1, 0), 1.0);
}

}  // namespace

void parse_options(RunState& run, int model, const std::string& line, int eq_pos) {
  ModelSpecification& spec = run.spec(model);
  IterationControl& it = model == 1 ? run.iteration : run.iteration_model2;
  const OptionTokens tokens = tokenize_options(line, eq_pos);
  // The defaults must precede take_pairs, or they would overwrite what the line gives. The
  // run-wide ones depend on model 1's first line, so reading model 2 leaves the bootstrap and
  // smoothing settings alone.
  if (spec.options_seen == 0) {
    apply_model_defaults(spec, it, model == 1);
    if (model == 1) apply_run_defaults(run.boot, run.smoothing);
    spec.options_given.clear();
  }
  take_pairs(run, model, tokens);
  check_data_and_type(run, spec);
  // PRINT stays in force between lines, so each later OPTIONS line of the model echoes the
  // settings again, as they stand after that line.
  if (spec.printtype == kPrintLevelTrace) echo_options(run.report_unit(), spec, it);
  // options_seen is still 0 here on the first line because it is raised last. The extents are
  // checked before the arrays are sized from the same counts.
  if (spec.options_seen == 0) {
    check_array_extents(run, model);
    allocate_name_and_weight_arrays(spec);
    spec.options_seen = 1;
  }
}
