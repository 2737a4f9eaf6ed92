// The stage numbers the generic error report shows ("in line 70"); the
// platform keeps the one in force as a plain number.
#pragma once

namespace glimmon::stage {

inline constexpr int kMainSequence = 10;  // also the recovery's own steps
inline constexpr int kSoundCues = 20;
inline constexpr int kIntroduction = 30;
inline constexpr int kVersionCommand = 31;
inline constexpr int kVersionRead = 32;
inline constexpr int kDriveSelection = 33;  // also the command that looks for the drive
inline constexpr int kNumberFormatting = 40;
inline constexpr int kMainMenu = 50;
inline constexpr int kReportWriter = 60;
inline constexpr int kListingCapture = 70;
inline constexpr int kListingParser = 80;
inline constexpr int kSeparator = 90;
inline constexpr int kPrintMenu = 100;
inline constexpr int kProgramEnd = 110;
inline constexpr int kScreenViewer = 120;
inline constexpr int kTestPage = 130;
inline constexpr int kScreenFrame = 140;

}  // namespace glimmon::stage
