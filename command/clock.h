// Local date and time of file times without a localtime call per file: the
// offset from UTC is looked up once per day and cached, and only days that
// hold a change of offset (daylight saving) go back to the C library.
#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

namespace glimmon::command {

struct LocalTime {
  int year, month, day, hour, minute;  // month 1-12, hour 0-23
};

// Civil date and time of `seconds` counted from 1970-01-01 00:00 (no zone).
LocalTime CivilFromSeconds(int64_t seconds);

// One per thread: the cache is not shared.
class LocalClock {
 public:
  LocalClock();
  LocalTime At(int64_t utc_seconds);

 private:
  struct Slot {
    int64_t day = INT64_MIN;
    int32_t offset = 0;
    bool uniform = false;  // one offset all day long
  };
  static int32_t OffsetAt(int64_t utc_seconds);
  std::vector<Slot> slots_;
};

}  // namespace glimmon::command
