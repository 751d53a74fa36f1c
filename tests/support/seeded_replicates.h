#pragma once
// Bootstrap replicates of a seeded run, for the tests of the smoothing, the
// density-based limits and their report: examples/confirmatory_patterns.inp
// with BNUMBER = 20 and CITYPE = DENSITY (the fits, hence the replicates, do
// not depend on the smoothing options), as its density limits received them.
#include <vector>

namespace seeded_replicates {
// Quantity 20, the covariance of the two predicted factors, which the model
// (a diagonal shock covariance and diagonal weights) holds at 0: what is left
// is rounding.
inline const std::vector<double> zero_covariance{
    -2.5929761567567832e-18, -5.1861040077869915e-19, -2.1881157582091882e-20, -6.8388560893128485e-19,
    8.998059570034547e-19,   -6.0020719676203664e-19, -1.1224979768583135e-18, -5.5657847105063423e-18,
    -3.7679074201397048e-18, 8.8914257313883476e-17,  -2.7647204612762466e-19, -2.1969525099017132e-18,
    -1.347808962554107e-19,  -1.0596210497744119e-15, -7.196288958366214e-18,  7.6601431575054898e-19,
    1.7984986386225445e-18,  5.101346215376623e-18,   5.7430001881871562e-19,  -9.7323550774691074e-15};
// Quantity 30, the second factor's lag-2 autocorrelation: its beta target
// (shapes fitted on these values, two below 0) has a first shape of 0.0126,
// whose infinite density at 0 the smoothing meets.
inline const std::vector<double> lag2_autocorrelation{
    0.25288218839645221,  0.13837262942008399,    0.2671193981927239,   -0.037673162748838758, 0.072811533130733561,
    -0.0048859193685886265, 0.00013779578798835316, 0.28087929348807039, 0.26854336253208116,  0.26119192884037334,
    0.087000731210153823, 0.15925175370751071,    0.19212304917092032,  0.23441639361637104,   0.28198335901252763,
    0.24818616474207245,  0.19902926870546972,    0.18805507747921166,  0.15399739230461187,   0.047319163423500024};
// Quantity 7, the first factor's AR weight: with the beta target (shapes
// fitted on these values, one below 0) the third stage of degree 5 starts
// where the objective is -Inf.
inline const std::vector<double> ar_weight{
    0.36567782780873093, 0.30117563918982426,  0.34302772690652572, 0.35556823083739098, 0.31281552816138464,
    0.29779069637421712, 0.39625400146322415,  0.048172709200277761, 0.28519307378288095, 0.38357361279360264,
    0.15226320356577314, 0.23594839355228731,  0.11855378492954206, -0.14692350665984463, 0.38433511142857268,
    0.41550317911674345, 0.23288048939404141,  0.57050736245047062, 0.073595496211491071, 0.36435117588815941};
}  // namespace seeded_replicates
