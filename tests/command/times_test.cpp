// Dates and times of the entry lines in the zone the program runs in, over
// many instants and around the changes of daylight saving time.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

// What the entry line should show, from the C library in the same zone.
std::string DosTime(int64_t t) {
  time_t tt = static_cast<time_t>(t);
  struct tm tm;
  localtime_r(&tt, &tm);
  int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d  %2d:%02d%c", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year % 100, h12, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
  return buf;
}

class CommandZones : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    saved_ = old ? old : "";
    had_ = old != nullptr;
  }
  void TearDown() override {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

TEST_P(CommandZones, EntryTimesAgreeWithTheCLibrary) {
  const std::string zone = GetParam();
  if (zone.find(',') == std::string::npos && zone.find('/') != std::string::npos) {
    struct stat st;
    if (stat(("/usr/share/zoneinfo/" + zone).c_str(), &st) != 0) GTEST_SKIP() << "no tzdata for " << zone;
  }
  std::vector<int64_t> times;
  // Every half hour across two days of each change in the northern and
  // southern spring and autumn of 2021, and random instants of 1980-2037.
  for (const char* day : {"2021-03-13 00:00", "2021-03-27 00:00", "2021-04-03 00:00",
                          "2021-09-25 00:00", "2021-10-02 00:00", "2021-10-30 00:00",
                          "2021-11-06 00:00"})
    for (int i = 0; i < 96; ++i) times.push_back(Utc(day) + i * 1800 + 59);
  // Every half hour across the last day of months, years and Februaries,
  // where a zone east of UTC moves to the next date within the UTC day.
  for (const char* day : {"2024-02-28 00:00", "2023-02-28 00:00", "2100-02-28 00:00", "2000-02-28 00:00",
                          "2021-04-30 00:00", "2021-12-31 00:00", "1969-12-31 00:00", "1901-12-31 00:00"})
    for (int i = 0; i < 96; ++i) times.push_back(Utc(day) + i * 1800 + 59);
  std::mt19937_64 rng(7);
  for (int i = 0; i < 400; ++i) times.push_back(315532800 + static_cast<int64_t>(rng() % 1800000000));

  TempDir t;
  for (size_t i = 0; i < times.size(); ++i) {
    std::string name = t / ("T" + std::to_string(i));
    MakeFile(name, 0);
    SetTime(name, times[i]);
  }
  Outcome run = RunLine("DIR X:\\*.*", t.path(), WithEnv("TZ", zone));
  ASSERT_EQ(run.status, 0) << run.err;

  setenv("TZ", zone.c_str(), 1);
  tzset();
  size_t checked = 0;
  for (const std::string& l : Lines(run.out)) {
    if (l.size() != 39 || l[0] != 'T') continue;
    size_t i = std::stoul(l.substr(1, 7));
    EXPECT_EQ(l.substr(23), DosTime(times[i])) << zone << " at " << times[i];
    ++checked;
  }
  EXPECT_EQ(checked, times.size());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandZones,
                         ::testing::Values("UTC0", "EST5EDT,M3.2.0,M11.1.0", "<+0530>-5:30",
                                           "NZST-12NZDT,M9.5.0,M4.1.0/3", "America/New_York",
                                           "Europe/Dublin", "Australia/Lord_Howe", "<+14>-14", "<-12>12",
                                           "Asia/Kathmandu"));

}  // namespace
}  // namespace glimmon::command::testing
