#include "command/file_times.h"

#include <atomic>
#include <ctime>

namespace glimmon::command {
namespace {

constexpr int64_t kDay = 86400;
constexpr int kSlotBits = 14;
constexpr size_t kSlots = size_t{1} << kSlotBits;  // some 44 years of distinct days

// One slot per UTC day, one atomic word, so that threads that race to fill
// it agree on what they read: bits 63-46 the day's bits above the slot's
// number, bit 45 "filled", bits 44-27 the offset from UTC in seconds plus
// 2^17, bits 26-11 the year, 10-7 the month and 6-2 the day of the month of
// the local date at the day's first second. Filled only for a day with one
// offset all day long and a year of 0-65535; other days ask the C library.
std::atomic<uint64_t> g_days[kSlots];

constexpr uint64_t kFilled = uint64_t{1} << 45;
constexpr int64_t kOffsetBias = int64_t{1} << 17;

// By a positive constant, so that the division is a multiplication: this
// runs twice for every entry of a listing.
template <int64_t kBy>
constexpr int64_t FloorDiv(int64_t a) {
  static_assert(kBy > 0);
  return a / kBy - (a % kBy < 0);
}

int32_t OffsetAt(int64_t utc_seconds) {
  time_t t = static_cast<time_t>(utc_seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int32_t>(tm.tm_gmtoff);
}

bool LeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

LocalTime CivilFromSeconds(int64_t seconds) {
  int64_t days = FloorDiv<kDay>(seconds);
  int64_t rest = seconds - days * kDay;
  // Days to year, month and day in the proleptic Gregorian calendar.
  int64_t z = days + 719468;
  int64_t era = FloorDiv<146097>(z);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2);
  return LocalTime{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                   static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60)};
}

LocalTime LocalTimeOf(int64_t utc_seconds) {
  const int64_t day = FloorDiv<kDay>(utc_seconds);
  const auto bits = static_cast<uint32_t>(day);
  const uint64_t tag = static_cast<uint64_t>(bits >> kSlotBits) << 46;
  std::atomic<uint64_t>& slot = g_days[bits & (kSlots - 1)];
  uint64_t v = slot.load(std::memory_order_relaxed);
  if ((v & kFilled) == 0 || (v & ~((uint64_t{1} << 46) - 1)) != tag) {
    const int32_t offset = OffsetAt(day * kDay);
    if (OffsetAt(day * kDay + kDay - 1) != offset || offset <= -kOffsetBias || offset >= kOffsetBias) {
      const int64_t local = utc_seconds + OffsetAt(utc_seconds);  // a change of offset that day
      return CivilFromSeconds(local);
    }
    const LocalTime first = CivilFromSeconds(day * kDay + offset);
    if (first.year < 0 || first.year > 65535) return CivilFromSeconds(utc_seconds + offset);
    v = tag | kFilled | static_cast<uint64_t>(offset + kOffsetBias) << 27 | static_cast<uint64_t>(first.year) << 11 |
        static_cast<uint64_t>(first.month) << 7 | static_cast<uint64_t>(first.day) << 2;
    slot.store(v, std::memory_order_relaxed);
  }
  const int64_t offset = static_cast<int64_t>(v >> 27 & ((uint64_t{1} << 18) - 1)) - kOffsetBias;
  // The UTC day spans the local date at its first second and, from some
  // hour on, the next one.
  const int64_t local = utc_seconds + offset;
  const int64_t first_day = FloorDiv<kDay>(day * kDay + offset);
  const int64_t rest = local - first_day * kDay;
  LocalTime t{static_cast<int>(v >> 11 & 0xFFFF), static_cast<int>(v >> 7 & 0xF), static_cast<int>(v >> 2 & 0x1F), 0, 0};
  int64_t in_day = rest;
  if (rest >= kDay) {
    in_day -= kDay;
    if (t.day < DaysInMonth(t.year, t.month)) {
      ++t.day;
    } else if (t.month < 12) {
      ++t.month;
      t.day = 1;
    } else {
      ++t.year;
      t.month = t.day = 1;
    }
  }
  t.hour = static_cast<int>(in_day / 3600);
  t.minute = static_cast<int>(in_day % 3600 / 60);
  return t;
}

}  // namespace glimmon::command
