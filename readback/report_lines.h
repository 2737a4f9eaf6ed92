// The lines of a report, in code page 437 whichever form it was stored in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace glimmon::readback {

// False unless `head` begins with the report's title line and its double
// rule; `utf8` then says which form the rule is in. A head too short to
// hold both is cut short.
bool CheckHead(std::string_view head, bool& utf8, std::string& error);

class Lines {
 public:
  // The whole text, checked by CheckHead and decoded from UTF-8 when it
  // is in that form; each line without its LF or CR LF.
  bool Split(std::string_view text, bool& utf8, std::string& error);
  size_t Count() const { return lines_.size(); }
  std::string_view At(size_t i) const { return lines_[i]; }

 private:
  std::string decoded_;
  std::vector<std::string_view> lines_;
};

}  // namespace glimmon::readback
