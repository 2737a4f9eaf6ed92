// Local date and time of file times without a localtime call per file: the
// offset from UTC and the date are looked up once per day and cached, and
// only days that hold a change of offset (daylight saving) go back to the C
// library.
#pragma once
#include <cstdint>

#include "dirlisting/layout.h"

namespace glimmon::command {

using LocalTime = dirlisting::EntryTime;  // what an entry line shows

// Civil date and time of `seconds` counted from 1970-01-01 00:00 (no zone).
LocalTime CivilFromSeconds(int64_t seconds);

// The local date and time of a file time as an entry line shows them, in
// the zone the process runs in (TZ). Safe to call from several threads:
// they share one cache.
dirlisting::EntryStamp LocalStampOf(int64_t utc_seconds);

}  // namespace glimmon::command
