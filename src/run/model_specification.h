#pragma once
// What the specification reader takes from one model's paragraphs. The run
// holds two instances, model 1 and model 2, for its whole length.
#include <string>
#include <utility>
#include <vector>

#include "util/cell_tables.h"
#include "util/matrix.h"
#include "util/name_list.h"

inline constexpr int kNotGiven = 100;              // fix code and option sentinel
inline constexpr double kValueNotGiven = 100.0;    // val arrays
inline constexpr int kOptionNotGiven = 5;          // DATA and SPEAR
inline constexpr int kDefaultToClock = -100;       // RSEED, NT
inline constexpr int kBlockLengthNotGiven = -10;   // BLOCKLEN

// Codes of the options DATA, TYPE, SPEAR and RTYPE.
inline constexpr int kRawData = 1;
inline constexpr int kCorrelationData = 2;
inline constexpr int kPolychoricData = 3;
inline constexpr int kExploratory = 1;
inline constexpr int kConfirmatory = 2;
inline constexpr int kSpearYes = 1;
inline constexpr int kSpearNo = 2;
inline constexpr int kOrthogonalRotation = 1;  // RTYPE: the orthogonal identifications
inline constexpr int kObliqueRotation = 2;
inline constexpr int kNoShockLags = -1000;     // SHOCK: no shock-factor representation (as 0)

// Codes of the option ROT: 1..10 serve both rotation types, 11 and 20 the
// oblique rotation only.
inline constexpr int kCrawfer = 1;
inline constexpr int kGeomin = 9;
inline constexpr int kTargetCriterion = 10;
inline constexpr int kLastOrthogonalCriterion = 10;
inline constexpr int kEparsimax = 11;
inline constexpr int kMparsimax = 20;

// The criterion name of ROT code `code`: 1 CRAWFER, 2 CF-VARIMAX,
// 3 CF-QUARTIMAX, 4 CF-FACPARSIM, 5 CF-EQUAMAX, 6 CF-PARSIMAX, 7 MINENT1,
// 8 INFOMAX, 9 GEOMIN, 10 TARGET, 11 EPARSIMAX, 20 MPARSIMAX; nullptr for
// every other code.
inline const char* rotation_criterion_text(int code) {
  static constexpr const char* kNames[kLastOrthogonalCriterion] = {
      "CRAWFER", "CF-VARIMAX", "CF-QUARTIMAX", "CF-FACPARSIM", "CF-EQUAMAX",
      "CF-PARSIMAX", "MINENT1", "INFOMAX", "GEOMIN", "TARGET"};
  if (1 <= code && code <= kLastOrthogonalCriterion) return kNames[code - 1];
  if (code == kEparsimax) return "EPARSIMAX";
  if (code == kMparsimax) return "MPARSIMAX";
  return nullptr;
}

// Levels of the option PRINT. Most optional report sections print at 2, 3
// and 20, some at 3 and 20 only, the traces and dumps at 20 only, and a few
// tables of every individual at any level above 1.
inline constexpr int kPrintLevelStandard = 2;  // the default
inline constexpr int kPrintLevelDetailed = 3;
inline constexpr int kPrintLevelTrace = 20;

// The sections that print at 2, 3 and 20, and those that print at 3 and 20.
constexpr bool prints_optional_sections(int printtype) {
  return printtype == kPrintLevelStandard || printtype == kPrintLevelDetailed || printtype == kPrintLevelTrace;
}
constexpr bool prints_detailed_sections(int printtype) {
  return printtype == kPrintLevelDetailed || printtype == kPrintLevelTrace;
}

// Fix codes of a pattern element before the numbering (then 1000 + k).
inline constexpr int kFixFixed = 0;
inline constexpr int kFixFreeGivenStart = 1;
inline constexpr int kFixFreeDefaultStart = 2;
// Largest equality group number; the groups of all patterns share 1..100.
inline constexpr int kMaxEqualityGroup = 100;
// Largest NAR and NMA: the AR and MA patterns have lags 1..3.
inline constexpr int kMaxWeightOrder = 3;
// Free parameter k of a fit carries the fix code kFirstCode + k.
inline constexpr int kFirstCode = 1000;

struct ModelSpecification {
  // Option fields, set by the OPTIONS paragraph; 0 at program start. The
  // comment gives the default applied at the first OPTIONS line.
  int dtype = 0;          // DATA: 1 raw, 2 lagged correlations, 3 ordinal; default 5 (not given)
  int fatype = 0;         // TYPE: 1 exploratory, 2 confirmatory
  int mv = 0;             // MV
  int nf = 0;             // NF
  int nma = 0;            // NMA
  int nar = 0;            // NAR
  int nt = 0;             // NT; default -100
  int nlag = 0;           // NLAG
  int spear = 0;          // SPEAR: 1 yes, 2 no; default 5 (not given)
  int nsubject = 0;       // NSUB
  int rot_criterion = 0;  // ROT (rotation_criterion_text)
  int printtype = 0;      // PRINT (kPrintLevel...); default 2
  int shock = 0;          // SHOCK; default 0
  int load_free = 0;      // LOADFREE; default 0
  int rotstart = 0;       // ROTSTART
  int rotate_type = 0;    // RTYPE: 1 orthogonal, 2 oblique
  int inbina = 0;         // INBINA; default 0
  int outbina = 0;        // OUTBINA; default 0
  int MAXIT = 0;          // MAXIT; default 200
  int NLCF = 0;           // NLCF; default 0
  int NDECIMAL = 0;       // NDECIMAL; default 3
  int psi_diagonal = 0;   // set by the reader after the paragraphs
  int options_seen = 0;   // 1 once the model's first OPTIONS line is taken
  // KEY and value of every OPTIONS pair taken so far, for the note on a key
  // given again; cleared with the defaults.
  std::vector<std::pair<std::string, std::string>> options_given;
  int write_fit_record = 0;  // set by the driver
  int PWEIGHT = 0;        // PWEIGHT = YES -> 1; default 0
  int PFACTOR = 0;        // PFACTOR = YES -> 1 (first model only); default 0
  double CSD = 0.0;       // CSD; default 1e-10
  double rotate_parameter = 0.0;  // KAPPA; default 0.01
  double MERRORBL = 0.0;  // MERRORBL; default 0.0
  std::string rot_criterion_name = std::string(20, ' ');

  // Names.
  NameList mnames;    // (mv), from the first OPTIONS line
  NameList fnames;    // (nf), likewise
  NameList tfnames;   // (nf), kept by the details print
  NameList Dmnames;   // (mv), names of variables to delete
  IntVector Deleted_variables;  // (mv), 1 = delete variable k

  // Targets; 9.0 marks an unspecified cell. AR and MA targets lag first.
  Matrix mtarget;     // (mv, nf)
  Matrix3 Atarget;    // (nar, nf, nf)
  Matrix3 Btarget;    // (nma, nf, nf)
  IntVector column_sign;  // (nf): row of the "+" cell of each TARGETL column, 0 none

  Vector RegWeight;   // (nma + nar + 1), all 1.0 unless RWEIGHT
  Vector LagWeight;   // (nlag + 1), all 1.0 unless LWEIGHT; extended for every lag a fit reads

  // Parameter patterns. fix: 0 fixed, 1 free with the given start, 2 free
  // with a default start, 100 not given, 1000 + k free parameter k after the
  // numbering; equ: equality group, 0 none; val: value, 100.0 not given, the
  // current value during a fit. An empty array is one that was never created.
  IntMatrix loadfix, loadequ;   Matrix loadval;      // (mv, nf)
  IntMatrix3 Afix, Aequ;        Matrix3 Aval;        // (nar, nf, nf), lag first
  IntMatrix3 Bfix, Bequ;        Matrix3 Bval;        // (nma, nf, nf), lag first
  IntMatrix psifix, psiequ;     Matrix psival;       // (nf, nf), symmetric
  IntVector epsfix, epsequ;     Vector epsval;       // (mv)
  IntVector rhofix, rhoequ;     Vector rhoval;       // (mv), SPEAR = YES only
  IntVector xifix, xiequ;       Vector xival;        // (mv), SPEAR = YES only
  IntVector dpsifix, dpsiequ;   Vector dpsival;      // (nf)
  IntVector kpsifix, kpsiequ;   Vector kpsival;      // (nf(nf-1)/2), when psi_diagonal is 0
  IntVector dthetafix, dthetaequ;  Vector dthetaval;  // (r nf), r = max(nar, nma)
  IntVector kthetafix, kthetaequ;  Vector kthetaval;  // (n(n-1)/2), n = r nf
};
