#pragma once
// The run's clock: the local time of day, which times the run and, when no
// seed is given, picks the random stream.

inline constexpr int kHundredthsPerDay = 8640000;

// Hundredths of a second since local midnight: hour × 360000 + minute × 6000
// + second × 100 + millisecond ÷ 10, from 0 to 8,639,999.
int time_of_day_hundredths();
