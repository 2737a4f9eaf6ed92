/*
 * Turns the command text into DirOptions and later decides whether an entry's attributes pass the
 * filter. The text is split into words first, then the words are applied from left to right, so a
 * later switch overrides an earlier one for the same option. Parsing stops at the first bad word,
 * and `out` keeps what the words before it set.
 */
#include "command/dir_options.h"

#include "codepage/ascii.h"

namespace glimmon::command {
namespace {

// Splits the arguments into words: blanks separate, "/" starts a switch
// even without a blank before it, and double quotes keep blanks in a name.
std::vector<std::string> Words(std::string_view s) {
  // The text /s/b "a b" becomes three words: /s, /b and a b.
  std::vector<std::string> words;
  std::string cur;
  // `any` tells a word that has begun from none at all: "" yields an empty word, while a run of
  // blanks yields nothing.
  bool quoted = false, any = false;
  auto flush = [&] {
    if (any) words.push_back(cur);
    cur.clear();
    any = false;
  };
  for (char c : s) {
    if (c == '"') {
      // Quotes are dropped and may open in mid-word; an unclosed one lasts to the end of the text.
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == ',' || c == ';')) {
      flush();
    } else if (!quoted && c == '/') {
      flush();
      cur.push_back(c);
      any = true;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  flush();
  return words;
}

// Starts from a fresh filter, so a second /A replaces the first. A minus covers only the letter
// after it: "-HS" sets hidden to -1 and system to +1.
bool ParseAttributes(std::string_view p, AttributeFilter& f) {
  // A letter's position here is its index in `want`, so the order must match the Attribute enum.
  static constexpr std::string_view kLetters = "DHSRA";
  f = AttributeFilter{};
  f.given = true;
  if (!p.empty() && p.front() == ':') p.remove_prefix(1);
  for (size_t i = 0; i < p.size(); ++i) {
    int8_t sense = 1;
    if (p[i] == '-') {
      sense = -1;
      if (++i == p.size()) return false;
    }
    size_t at = kLetters.find(AsciiUpper(p[i]));
    if (at == std::string_view::npos) return false;
    f.want[at] = sense;
  }
  return true;
}

bool ParseOrder(std::string_view p, std::vector<SortStep>& order) {
  order.clear();
  if (!p.empty() && p.front() == ':') p.remove_prefix(1);
  if (p.empty()) {
    order = {{SortKey::kGroup, false}, {SortKey::kName, false}};
    return true;
  }
  // Steps keep the order typed: "-SN" gives size reversed, then name ascending.
  for (size_t i = 0; i < p.size(); ++i) {
    bool reverse = false;
    if (p[i] == '-') {
      reverse = true;
      if (++i == p.size()) return false;
    }
    SortKey key;
    switch (AsciiUpper(p[i])) {
      case 'N': key = SortKey::kName; break;
      case 'E': key = SortKey::kExtension; break;
      case 'S': key = SortKey::kSize; break;
      case 'D': key = SortKey::kDate; break;
      case 'G': key = SortKey::kGroup; break;
      case 'C': key = SortKey::kCompression; break;
      default: return false;
    }
    order.push_back({key, reverse});
  }
  return true;
}

bool ApplySwitch(std::string_view sw, DirOptions& o) {
  bool off = !sw.empty() && sw.front() == '-';
  if (off) sw.remove_prefix(1);
  if (sw.empty()) return false;
  char letter = AsciiUpper(sw.front());
  std::string_view rest = sw.substr(1);
  if (letter == 'A') {
    if (off) {
      // "/-A" goes back to the default, which leaves hidden and system entries out; "/A" alone
      // shows them.
      o.attributes = AttributeFilter{};
      return rest.empty();
    }
    return ParseAttributes(rest, o.attributes);
  }
  if (letter == 'O') {
    if (off) {
      o.order.clear();
      return rest.empty();
    }
    return ParseOrder(rest, o.order);
  }
  // The remaining switches are a single letter, so "/SB" is refused, whereas Words has already
  // split "/S/B" in two.
  if (!rest.empty()) return false;
  bool* flag = nullptr;
  switch (letter) {
    case 'P': flag = &o.pause; break;
    case 'W': flag = &o.wide; break;
    case 'S': flag = &o.recurse; break;
    case 'B': flag = &o.bare; break;
    case 'L': flag = &o.lower; break;
    case 'C': flag = &o.compression; break;
    default: return false;
  }
  *flag = !off;
  return true;
}

}  // namespace

bool AttributeFilter::Admits(const std::array<bool, kAttributeCount>& has) const {
  if (!given) return !has[kHidden] && !has[kSystem];
  for (int i = 0; i < kAttributeCount; ++i)
    if ((want[i] > 0 && !has[i]) || (want[i] < 0 && has[i])) return false;
  return true;
}

std::optional<std::string> ParseDirArguments(std::string_view args, DirOptions& out) {
  bool have_spec = false;
  for (const std::string& w : Words(args)) {
    if (!w.empty() && w.front() == '/') {
      // The message shows the whole word in capitals, slash included.
      if (!ApplySwitch(std::string_view(w).substr(1), out)) return "Invalid switch - " + AsciiUpper(w);
    } else if (have_spec) {
      return "Too many parameters - " + w;
    } else {
      out.spec = w;
      have_spec = true;
    }
  }
  return std::nullopt;
}

}  // namespace glimmon::command
