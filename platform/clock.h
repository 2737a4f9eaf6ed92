// The clock: local date and time in the program's text forms.
#pragma once
#include <string>

namespace glimmon {

class Clock {
 public:
  virtual ~Clock() = default;
  // mm-dd-yyyy
  virtual std::string Date() = 0;
  // hh:mm:ss on the 24-hour clock; hundredths of 50 or more round the
  // seconds up.
  virtual std::string Time() = 0;
};

class SystemClock : public Clock {
 public:
  std::string Date() override;
  std::string Time() override;
};

// Formats a moment given as seconds since the epoch plus hundredths,
// in local time: the clock's rounding in one testable place.
std::string FormatDate(long long epoch_seconds, int hundredths);
std::string FormatTime(long long epoch_seconds, int hundredths);

class FixedClock : public Clock {
 public:
  FixedClock(std::string date, std::string time) : date_(std::move(date)), time_(std::move(time)) {}
  std::string Date() override { return date_; }
  std::string Time() override { return time_; }

 private:
  std::string date_, time_;
};

}  // namespace glimmon
