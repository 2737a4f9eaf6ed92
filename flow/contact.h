// The project's own notice and contact texts, in the lengths the screens,
// the report and the printouts lay them out in.
#pragma once
#include <array>
#include <string_view>

namespace glimmon::contact {

// Title line of the screen frame, from column 11.
inline constexpr std::string_view kFrameNotice =
    "The GLIMMON project - bugs: github.com/glimmon-project/glimmon/issues";
static_assert(kFrameNotice.size() == 69);

// Title line of the report, after "1.0" and ten blanks.
inline constexpr std::string_view kReportContact =
    "Bugs go to: github.com/glimmon-project/glimmon/issues";
static_assert(kReportContact.size() == 53);

// Four lines of the credits screen, from column 16, and the test page's
// closing lines (the first three, an empty line, the last two).
inline constexpr std::array<std::string_view, 5> kLines = {
    "The GLIMMON project",
    "Free software for Linux terminals",
    "https://github.com/glimmon-project/glimmon",
    "Bug reports: https://github.com/glimmon-project/glimmon/issues",
    "Suggestions are welcome there too.",
};

// The credits' closing line that gives where to write.
inline constexpr std::string_view kInvitation =
    "Open an issue at github.com/glimmon-project/glimmon/issues - we read them all.";
static_assert(kInvitation.size() <= 80);

}  // namespace glimmon::contact
