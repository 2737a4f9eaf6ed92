#include "command/file_times.h"

#include <atomic>
#include <ctime>

namespace glimmon::command {
namespace {

constexpr int64_t kDay = 86400;
constexpr int kSlotBits = 14;
constexpr size_t kSlots = size_t{1} << kSlotBits;  // some 44 years of distinct days

// One slot per UTC day, one atomic word, so that threads that race to fill
// it agree on what they read: bits 63-50 the day's bits above the slot's
// number plus one (0: an empty slot), bits 49-33 the local time of day at
// the day's first second, in seconds, bits 31-16 the DateCode of the local
// date then, and bits 15-0 that of the next local date, which the day
// reaches when its offset is not a whole number of days. Filled only for a
// day with one offset all day long; other days, and days too far from 1970
// for the tag, ask the C library.
std::atomic<uint64_t> g_days[kSlots];

constexpr int kTagAt = 50, kStartAt = 33;
constexpr int64_t kDayBias = int64_t{1} << 26;  // days before 1970 are cached as well
constexpr uint64_t kCachedDays = ((uint64_t{1} << (64 - kTagAt)) - 1) << kSlotBits;

// By a positive constant, so that the division is a multiplication: this
// runs for every entry of a listing.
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

namespace {

dirlisting::EntryStamp StampOf(const LocalTime& t) {
  return {dirlisting::DateCode(t.year, t.month, t.day), static_cast<uint16_t>(t.hour * 60 + t.minute)};
}

// Apart from the lookup, so that the lookup needs no registers of its own
// saved: it runs for every entry of a listing.
[[gnu::noinline]] dirlisting::EntryStamp Uncached(int64_t utc_seconds) {
  return StampOf(CivilFromSeconds(utc_seconds + OffsetAt(utc_seconds)));
}

// The slot's word for the day, stored; 0 for a day that changes its offset.
[[gnu::noinline]] uint64_t FillDay(std::atomic<uint64_t>& slot, int64_t day, uint64_t tag) {
  const int32_t offset = OffsetAt(day * kDay);
  if (OffsetAt(day * kDay + kDay - 1) != offset) return 0;
  const int64_t start = day * kDay + offset;
  const auto start_in_day = static_cast<uint64_t>(start - FloorDiv<kDay>(start) * kDay);
  const uint64_t v = tag | start_in_day << kStartAt | uint64_t{StampOf(CivilFromSeconds(start)).date} << 16 |
                     StampOf(CivilFromSeconds(start + kDay)).date;
  slot.store(v, std::memory_order_relaxed);
  return v;
}

// Counted from a day long before 1970, so that the divisions are of
// numbers without a sign.
constexpr int64_t kFrom = -kDayBias * kDay, kTo = static_cast<int64_t>(kCachedDays) * kDay + kFrom;

struct Day {
  uint64_t since;   // seconds since kFrom
  uint64_t biased;  // days since kFrom
  uint64_t tag;
  std::atomic<uint64_t>* slot;
};

[[gnu::always_inline]] inline Day DayOf(int64_t utc_seconds) {
  Day d;
  d.since = static_cast<uint64_t>(utc_seconds - kFrom);
  d.biased = d.since / kDay;
  d.tag = ((d.biased >> kSlotBits) + 1) << kTagAt;
  d.slot = &g_days[d.biased & (kSlots - 1)];
  return d;
}

[[gnu::always_inline]] inline dirlisting::EntryStamp StampIn(const Day& d, uint64_t v) {
  uint64_t in_day = d.since - d.biased * kDay + (v >> kStartAt & ((uint64_t{1} << 17) - 1));
  uint16_t date = static_cast<uint16_t>(v >> 16);
  if (in_day >= kDay) {
    in_day -= kDay;
    date = static_cast<uint16_t>(v);
  }
  return {date, static_cast<uint16_t>(in_day / 60)};
}

// A day not in the cache yet: its slot filled, then read. Apart, and
// reached by a jump, so that the lookup saves no registers of its own.
[[gnu::noinline]] dirlisting::EntryStamp FillAndStamp(int64_t utc_seconds) {
  const Day d = DayOf(utc_seconds);
  const uint64_t v = FillDay(*d.slot, static_cast<int64_t>(d.biased) - kDayBias, d.tag);
  return v ? StampIn(d, v) : Uncached(utc_seconds);
}

}  // namespace

dirlisting::EntryStamp LocalStampOf(int64_t utc_seconds) {
  if (utc_seconds < kFrom || utc_seconds >= kTo) return Uncached(utc_seconds);
  const Day d = DayOf(utc_seconds);
  const uint64_t v = d.slot->load(std::memory_order_relaxed);
  if ((v & ~((uint64_t{1} << kTagAt) - 1)) != d.tag) return FillAndStamp(utc_seconds);
  return StampIn(d, v);
}

}  // namespace glimmon::command
