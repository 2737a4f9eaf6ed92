/*
 * Builds one complete listing in memory, saves it and three altered copies, and pairs shell
 * commands that leave a whole or damaged work file with the flaw expected for it. The cut points
 * are searched for in the listing's own text, so they follow the layout of the writers behind it.
 * The saved files must outlive the commands, since cat and head read them only when a command
 * runs.
 */
#include "tests/support/cut_listings.h"

#include <fstream>

#include "tests/support/dos_listing.h"

namespace glimmon::testing {

std::string WholeListing() {
  using namespace dos;
  // The figures agree with one another: one file each of 200, 300 and 400 bytes gives the closing
  // 3 files and 900 bytes, while B holds only a subdirectory and sums to 0.
  return Join({"", Volume("WORK"), Serial(), "",
               Header(""), "", Dir("A"), Dir("B"), File("X", "TXT", 200), Summary(1, "200"), "",
               Header("A"), "", Dir("."), Dir(".."), File("Y", "TXT", 300), Summary(1, "300"), "",
               Header("B"), "", Dir("."), Dir(".."), Dir("C"), Summary(0, "0"), "",
               Header("B\\C"), "", Dir("."), Dir(".."), File("Z", "TXT", 400), Summary(1, "400"), "", "",
               TotalHeading(), Summary(3, "900"), Free()});
}

std::vector<ListingCase> ListingCases(const std::filesystem::path& folder) {
  const std::string whole = WholeListing();
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // command reads it.
  std::ofstream(folder / "whole.txt", std::ios::binary) << whole;
  std::ofstream(folder / "blank_after.txt", std::ios::binary) << whole << "\r\n  \r\n";
  // The closing summary is a listing's last lines: entries after any of
  // them belong to a listing that went on.
  const std::string entry = dos::Join({dos::File("LATE", "TXT", 1)});
  std::ofstream(folder / "entry_after.txt", std::ios::binary) << whole << "\r\n" << entry;
  // Goes back from the words to the line end before them and past its two bytes, to the start of
  // the free line.
  const size_t free_at = whole.rfind("\r\n", whole.find("bytes free")) + 2;
  std::ofstream(folder / "entry_inside.txt", std::ios::binary)
      << whole.substr(0, free_at) << entry << whole.substr(free_at);
  // Opens a single quote that each command closes after the file name.
  const std::string from = "'" + folder.string() + "/";
  auto cut = [&](size_t bytes) { return "head -c " + std::to_string(bytes) + " " + from + "whole.txt' > GLIMMON.TMP"; };
  const size_t total = whole.find(dos::TotalHeading()), free = whole.find("bytes free");
  const size_t drive_summary = whole.find("\r\n", total) + 2, free_line = whole.find("\r\n", drive_summary) + 2;
  return {
      {"whole", "cat " + from + "whole.txt' > GLIMMON.TMP", Flaw::kNone},
      {"whole, blank lines after it", "cat " + from + "blank_after.txt' > GLIMMON.TMP", Flaw::kNone},
      {"no file at all", ":", Flaw::kNothing},
      {"an empty file", ": > GLIMMON.TMP", Flaw::kNothing},
      {"volume lines only", "printf ' Volume in drive C is WORK\\r\\n Volume Serial Number is 1A2B-3C4D\\r\\n' > GLIMMON.TMP",
       Flaw::kNoDirectory},
      {"binary garbage", "printf '\\001\\377\\376\\033[2J\\000\\r\\n\\217\\r' > GLIMMON.TMP", Flaw::kNoDirectory},
      {"one 5 MB line", "head -c 5000000 /dev/zero | tr '\\000' x > GLIMMON.TMP", Flaw::kNoDirectory},
      {"cut after 300 bytes", cut(300), Flaw::kCut},
      {"cut before the closing summary", cut(total), Flaw::kCut},
      {"cut after the grand total heading", cut(drive_summary), Flaw::kCut},
      {"cut inside the drive's summary", cut(drive_summary + 12), Flaw::kCut},
      {"cut before the free line", cut(free_line), Flaw::kCut},
      {"cut inside the free line", cut(free + 5), Flaw::kCut},
      {"whole, an entry after it", "cat " + from + "entry_after.txt' > GLIMMON.TMP", Flaw::kCut},
      {"an entry before the free line", "cat " + from + "entry_inside.txt' > GLIMMON.TMP", Flaw::kCut},
  };
}

}  // namespace glimmon::testing
