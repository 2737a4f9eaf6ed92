/*
 * Formats a moment as local date or time text, rounded to the nearest second. Date and Time each
 * read the system clock afresh and hand it to the formatters, which share Local and so round
 * alike.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace glimmon {
namespace {
// 23:59:59 with 50 hundredths becomes 00:00:00 of the next day, so the date needs the rounding
// too.
std::tm Local(long long epoch_seconds, int hundredths) {
  // Rounding can carry into the minute, hour and even the date.
  std::time_t t = static_cast<std::time_t>(epoch_seconds + (hundredths >= 50 ? 1 : 0));
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void Now(long long& seconds, int& hundredths) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  seconds = tv.tv_sec;
  // Cut, not rounded: 499999 microseconds give 49, which still rounds down.
  hundredths = static_cast<int>(tv.tv_usec / 10000);
}
}  // namespace

std::string FormatDate(long long epoch_seconds, int hundredths) {
  std::tm tm = Local(epoch_seconds, hundredths);
  char buf[48];
  // tm_mon counts from 0 and tm_year from 1900.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

std::string FormatTime(long long epoch_seconds, int hundredths) {
  std::tm tm = Local(epoch_seconds, hundredths);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string SystemClock::Date() {
  long long s;
  int h;
  Now(s, h);
  return FormatDate(s, h);
}

std::string SystemClock::Time() {
  long long s;
  int h;
  Now(s, h);
  return FormatTime(s, h);
}

}  // namespace glimmon
