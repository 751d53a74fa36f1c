/*
 * Turns the system clock's current local time into a count of hundredths of a second since
 * midnight.
 */
#include "run/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

int time_of_day_hundredths() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds_now = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds_now, &local);
  // to_time_t may round; the milliseconds come from the time since that whole second.
  const auto whole_second = system_clock::from_time_t(seconds_now);
  long long millisecond = duration_cast<milliseconds>(now - whole_second).count();
  if (millisecond < 0) millisecond = 0;
  if (millisecond > 999) millisecond = 999;
  // Seconds are capped at 59 because tm_sec can be 60 in a leap second. 23:59:59.999 gives 8280000
  // + 354000 + 5900 + 99 = 8639999.
  return local.tm_hour * 360000 + local.tm_min * 6000 + std::min(local.tm_sec, 59) * 100 + static_cast<int>(millisecond) / 10;
}
