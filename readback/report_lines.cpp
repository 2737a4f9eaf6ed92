/*
 * Splits a stored report into lines of code page 437 text. CheckHead looks at the first two lines
 * and tells from the bytes of the double rule which form the text is in. Lines::Split runs that
 * check first, then either points at the caller's text or decodes each line into its own buffer.
 * The views therefore last only as long as that text or that buffer stays in place.
 */
#include "readback/report_lines.h"

#include "codepage/cp437.h"
#include "codepage/glyphs.h"
#include "codepage/utf8.h"
#include "model/glimmon.h"

namespace glimmon::readback {
namespace {

constexpr size_t kNameWidth = 10;  // the title's name column

// Drops one CR at the end, so CR LF and LF files compare alike; a CR elsewhere stays in the line.
std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Appends the code page 437 form of one UTF-8 line; false for a byte or a
// character that the report's UTF-8 form never holds.
bool Decode(std::string_view line, std::string& out) {
  while (!line.empty()) {
    unsigned char c = static_cast<unsigned char>(line.front());
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      line.remove_prefix(1);
      continue;
    }
    // Control characters, tab and 0x7F included, end the decoding here.
    if (c < 0x80) return false;
    Utf8Char ch = DecodeUtf8(line);
    if (ch.status != Utf8Char::kValid) return false;
    std::optional<uint8_t> byte = UnicodeToCp437(ch.code_point);
    if (!byte || *byte == 0) return false;
    // Several UTF-8 bytes become one: E2 95 90, the double line U+2550, is appended as CD.
    out += static_cast<char>(*byte);
    line.remove_prefix(ch.length);
  }
  return true;
}

}  // namespace

bool CheckHead(std::string_view head, bool& utf8, std::string& error) {
  std::string title(kProgramName);
  title.resize(kNameWidth, ' ');
  size_t end = head.find('\n');
  if (!WithoutCr(head.substr(0, end)).starts_with(title) || head.size() <= title.size()) {
    error = "no GLIMMON report: it does not begin with GLIMMON's title line";
    return false;
  }
  if (end == std::string_view::npos) {
    error = "cut short: no double rule under the title";
    return false;
  }
  std::string_view rest = head.substr(end + 1);
  size_t rule_end = rest.find('\n');
  std::string_view rule = WithoutCr(rest.substr(0, rule_end));
  const std::string cp437_rule(kRuleLength, glyph::kDoubleLine);
  const std::string utf8_rule = Cp437ToUtf8(cp437_rule);
  // An empty or partly written second line counts as cut short, not as a foreign file.
  // ReportFile::Open tests for the words "cut short" and lets such a file through to the full
  // read, so the message must keep that start.
  if (rule_end == std::string_view::npos && (cp437_rule.starts_with(rule) || utf8_rule.starts_with(rule))) {
    error = "cut short: no double rule under the title";
    return false;
  }
  if (rule != cp437_rule && rule != utf8_rule) {
    error = "no GLIMMON report: line 2 is not the double rule under its title";
    return false;
  }
  utf8 = rule == utf8_rule;
  return true;
}

bool Lines::Split(std::string_view text, bool& utf8, std::string& error) {
  lines_.clear();
  decoded_.clear();
  if (text.empty()) {
    error = "no GLIMMON report: the file is empty";
    return false;
  }
  if (!CheckHead(text, utf8, error)) return false;
  if (text.back() != '\n') {
    error = "cut short: its last line has no line end";
    return false;
  }
  // The last LF ends a line and opens none: "a\nb\n" gives two lines, not a third, empty one.
  text.remove_suffix(1);
  std::vector<size_t> ends;  // where each line ends in decoded_, for the views
  // Enough for the whole text, since each character decodes to one byte and takes at least one in
  // UTF-8.
  if (utf8) decoded_.reserve(text.size());
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    std::string_view line = WithoutCr(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (utf8) {
      if (!Decode(line, decoded_)) {
        error = "no GLIMMON report: line " + std::to_string(ends.size() + 1) + " is not code page 437 text in UTF-8";
        return false;
      }
      ends.push_back(decoded_.size());
    } else {
      lines_.push_back(line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Views into decoded_ once it no longer moves.
  for (size_t i = 0, start = 0; i < ends.size(); start = ends[i++]) lines_.emplace_back(decoded_.data() + start, ends[i] - start);
  return true;
}

}  // namespace glimmon::readback
