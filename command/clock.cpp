/*
 * Shifts UTC seconds by the offset cached for their UTC day, then splits the shifted count into
 * calendar fields by zone-free integer arithmetic.
 */
#include "command/clock.h"

namespace glimmon::command {
namespace {

constexpr int64_t kDay = 86400;
constexpr size_t kSlots = 4096;  // about eleven years of distinct days

// Rounds down, so second -1 falls on day -1 with 86399 seconds left, not on day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalTime CivilFromSeconds(int64_t seconds) {
  int64_t days = FloorDiv(seconds, kDay);
  int64_t rest = seconds - days * kDay;
  // Days to year, month and day in the proleptic Gregorian calendar.
  int64_t z = days + 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March: 1970-01-01 has doy 306, giving mp 10, January, and so the year after
  // yoe.
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2);
  return LocalTime{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                   static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60)};
}

LocalClock::LocalClock() : slots_(kSlots) {}

int32_t LocalClock::OffsetAt(int64_t utc_seconds) {
  time_t t = static_cast<time_t>(utc_seconds);
  struct tm tm;
  // A failed conversion leaves the time in UTC.
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int32_t>(tm.tm_gmtoff);
}

LocalTime LocalClock::At(int64_t utc_seconds) {
  int64_t day = FloorDiv(utc_seconds, kDay);
  // Day -1 wraps to slot 4095; days 4096 apart evict each other.
  Slot& slot = slots_[static_cast<uint64_t>(day) % kSlots];
  if (slot.day != day) {
    slot.day = day;
    slot.offset = OffsetAt(day * kDay);
    // Only the day's first and last seconds are compared.
    slot.uniform = OffsetAt(day * kDay + kDay - 1) == slot.offset;
  }
  int32_t offset = slot.uniform ? slot.offset : OffsetAt(utc_seconds);
  return CivilFromSeconds(utc_seconds + offset);
}

}  // namespace glimmon::command
