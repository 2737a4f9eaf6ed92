// What a stand-in interpreter may leave as the listing while it still ends
// with status 0: nothing, text without a directory, or a whole listing of
// four directories cut anywhere before its last line or gone on past its
// closing summary. Shared by the terminal and the batch tests, which must
// both refuse every one that is not whole.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace glimmon::testing {

// What is wrong with a listing, as the program tells it.
enum class Flaw { kNone, kNothing, kNoDirectory, kCut };

struct ListingCase {
  std::string what;
  std::string command;  // the stand-in's shell commands for the listing
  Flaw flaw;
};

// A whole listing of C:\, A, B and B\C, with its closing summary.
std::string WholeListing();

// Every case, the whole listing among them; the listings the commands
// copy are written into `folder` (absolute) first.
std::vector<ListingCase> ListingCases(const std::filesystem::path& folder);

}  // namespace glimmon::testing
