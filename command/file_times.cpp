#include "command/file_times.h"

#include <atomic>
#include <ctime>

namespace glimmon::command {
namespace {

constexpr int64_t kDay = 86400;
constexpr size_t kSlots = 1 << 14;  // some 44 years of distinct days

// One slot per day: bits 63-32 the day, bit 31 "filled", bit 30 "one offset
// all day long", bits 29-0 the offset in seconds plus 2^29. A slot is one
// atomic word, so threads that race to fill it agree on what they read.
std::atomic<uint64_t> g_days[kSlots];

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int32_t OffsetAt(int64_t utc_seconds) {
  time_t t = static_cast<time_t>(utc_seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int32_t>(tm.tm_gmtoff);
}

// The calendar date of each local day met, likewise: bits 63-32 the day,
// bit 31 "filled", bits 30-15 the year (0-65535 only), 14-11 the month,
// 10-6 the day of the month.
std::atomic<uint64_t> g_dates[kSlots];

// The date and time of a local time, its date looked up once per day.
LocalTime LocalCivil(int64_t local_seconds) {
  constexpr uint64_t kFilled = 1ULL << 31;
  const int64_t day = FloorDiv(local_seconds, kDay);
  const int64_t rest = local_seconds - day * kDay;
  const uint64_t tag = static_cast<uint64_t>(static_cast<uint32_t>(day)) << 32;
  std::atomic<uint64_t>& slot = g_dates[static_cast<uint32_t>(day) % kSlots];
  uint64_t v = slot.load(std::memory_order_relaxed);
  if ((v & kFilled) == 0 || (v & ~0xFFFFFFFFULL) != tag) {
    LocalTime date = CivilFromSeconds(day * kDay);
    if (date.year < 0 || date.year > 65535) return CivilFromSeconds(local_seconds);
    v = tag | kFilled | static_cast<uint64_t>(date.year) << 15 | static_cast<uint64_t>(date.month) << 11 |
        static_cast<uint64_t>(date.day) << 6;
    slot.store(v, std::memory_order_relaxed);
  }
  return LocalTime{static_cast<int>(v >> 15 & 0xFFFF), static_cast<int>(v >> 11 & 0xF),
                   static_cast<int>(v >> 6 & 0x1F), static_cast<int>(rest / 3600),
                   static_cast<int>(rest % 3600 / 60)};
}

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
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2);
  return LocalTime{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                   static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60)};
}

LocalTime LocalTimeOf(int64_t utc_seconds) {
  constexpr uint64_t kFilled = 1ULL << 31, kUniform = 1ULL << 30, kBias = 1ULL << 29;
  int64_t day = FloorDiv(utc_seconds, kDay);
  const uint64_t tag = static_cast<uint64_t>(static_cast<uint32_t>(day)) << 32;
  std::atomic<uint64_t>& slot = g_days[static_cast<uint32_t>(day) % kSlots];
  uint64_t v = slot.load(std::memory_order_relaxed);
  if ((v & kFilled) == 0 || (v & ~0xFFFFFFFFULL) != tag) {
    int32_t first = OffsetAt(day * kDay);
    bool uniform = OffsetAt(day * kDay + kDay - 1) == first;
    v = tag | kFilled | (uniform ? kUniform : 0) | (static_cast<uint64_t>(first + static_cast<int64_t>(kBias)) & (kUniform - 1));
    slot.store(v, std::memory_order_relaxed);
  }
  int64_t offset = (v & kUniform) ? static_cast<int64_t>(v & (kUniform - 1)) - static_cast<int64_t>(kBias)
                                  : OffsetAt(utc_seconds);
  return LocalCivil(utc_seconds + offset);
}

}  // namespace glimmon::command
