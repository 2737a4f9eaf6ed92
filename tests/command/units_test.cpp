// The pieces of the interpreter that have rules of their own, called in
// process: code page 437, 8.3 aliases, wildcards, switches, line layout,
// the calendar and the drive letters.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codepage/cp437.h"
#include "command/file_times.h"
#include "command/dir_options.h"
#include "command/drives.h"
#include "command/listing_lines.h"
#include "command/listing_names.h"
#include "command/pattern.h"
#include "command/short_names.h"

namespace glimmon::command {
namespace {

// Calls the interpreter's helpers directly, without starting the program, and compares results
// with tables of inputs and expected values. The code page, pattern, layout and calendar checks
// use plain functions or a matcher built for each case. The alias maker keeps state: it is begun
// with a size, offered the names for an exact fit, then begun again for numbering. The drive check
// passes in the mount table, the environment and the block device test as arguments, so the
// machine's own mounts do not matter.
TEST(CommandCp437, CharactersOfTheCodePageBecomeTheirBytesAllElseAQuestionMark) {
  struct Case {
    std::string utf8, cp437;
  };
  // A sequence that starts validly but is cut short counts as one character: E2 94 followed by x
  // gives "?x", with the x kept. Bytes that can never form a character count one by one, so the
  // surrogate ED A0 80 gives three marks. Backslash, CR, LF, tab and DEL become marks as well.
  const Case cases[] = {
      {"plain ASCII 123 ~!", "plain ASCII 123 ~!"},
      {"\xc3\xa9\xc3\xbc\xc3\xb1\xc2\xa3", "\x82\x81\xa4\x9c"},   // é ü ñ £
      {"\xe2\x94\x80\xe2\x95\x90\xe2\x94\x94", "\xc4\xcd\xc0"},   // ─ ═ └
      {"\xce\xb1\xc3\x9f\xe2\x88\x9e\xc2\xa0", "\xe0\xe1\xec\xff"},  // α ß ∞ no-break space
      {"a\\b\rc\nd\te\x7f", "a?b?c?d?e?"},
      {"\xe2\x98\xba", "?"},              // ☺ only stands for a control byte
      {"\xf0\x9f\x98\x80", "?"},          // an emoji: one character, one mark
      {"\xff\xfe", "??"},                 // bytes that start nothing
      {"\xc0\xaf", "??"},                 // an overlong slash
      {"\xed\xa0\x80", "???"},            // a surrogate
      {"\xe2\x94", "?"},                  // cut short: one mark for the whole piece
      {"\xe2\x94x", "?x"},
      {"\xc3", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(CommandCp437, EveryCharacterOfTheUpperHalfBecomesItsByte) {
  for (int b = 0x80; b < 0x100; ++b)
    EXPECT_EQ(Cp437Byte(static_cast<long>(Cp437ToUnicode(static_cast<uint8_t>(b)))), b) << b;
  for (long cp : {0x9FL, 0x2601L, 0x4E2DL, 0x1F600L, 0x110000L}) EXPECT_EQ(Cp437Byte(cp), 0) << cp;
}

TEST(CommandShortNames, AliasesFollowTheLongNames) {
  struct Case {
    std::vector<std::string> names;  // one directory, in listing order
    std::vector<std::string> aliases;
    bool folded = false;  // in DIR /O:N's order
  };
  const Case cases[] = {
      {{"README.TXT", "readme.txt", "a b.c"}, {"README.TXT", "README~1.TXT", "AB~1.C"}},
      {{".bashrc", ".config.yaml", "foo.tar.gz", "x."}, {"BASHRC~1", "CONFIG~1.YAM", "FOOTAR~1.GZ", "X~1"}},
      {{"caf\xc3\xa9", "d\xc3\xa9j\xc3\xa0", "na\xc3\xafve"}, {"CAF\x90", "D\x90JA~1", "NAIVE~1"}},
      {{"ab<>|.t\"x", "...", "12345678.1234"}, {"AB___~1.T_X", "~1", "123456~1.123"}},
      {{"Makefile", "makefile.am"}, {"MAKEFILE", "MAKEFILE.AM"}},
      // The edges of the 8.3 form: eight and three characters, one dot, the
      // characters an alias may hold.
      {{"12345678.123", "123456789", "abc.defg", "A-Z_{}~!.#$%", "x y", "tab\t", "a.b.c", "ab.", "1234567.8",
        "`^@.()", "ab|c", "ab\x7f", "1234.5678"},
       {"12345678.123", "123456~1", "ABC~1.DEF", "A-Z_{}~!.#$%", "XY~1", "TAB_~1", "AB~1.C", "AB~1", "1234567.8",
        "`^@.()", "AB_C~1", "AB_~1", "1234~1.567"}},
      // A letter of the code page is one character, however many bytes it
      // takes: eight of them are a whole name.
      {{"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "x.\xc3\xa9\xc3\xa9\xc3\xa9",
        "abcdefghijklmno\xc3\xa9"},
       {"\x90\x90\x90\x90\x90\x90\x90\x90", "X.\x90\x90\x90", "ABCDEF~1"}},
      // Letters of two and three bytes, letters the code page lacks or holds
      // but an alias does not, and sequences cut short or too long.
      {{"\xc3\xa9t\xc3\xa9", "caf\xc3", "a\xe0\x80\xaf" "b", "\xe2\x94\x80x", "\xce\xb1.\xce\xb2",
        "\xe2\x82\xa7", "\xf0\x9f\x98\x80.a"},
       {"\x90T\x90", "CAF_~1", "A___B~1", "_X~1", "_~1._", "_~1", "_~1.A"}},
      // What follows a base's sixth character counts for nothing, whatever it is.
      {{"abcdefgh\xc3\xa9ij.t\xc3\xa9xt", "ab cdefghijk", "abcdefg\xff\xfe.c.\xc3\xa9", "abcdef.g.h"},
       {"ABCDEF~1.T\x90X", "ABCDEF~1", "ABCDEF~1.\x90", "ABCDEF~1.H"}},
      // Folded order keeps ASCII case variants together, not those of other
      // letters: CAF\xc9 and caf\xe9 share an alias with a name between them.
      {{"A.B", "a.b", "A~1.B", "a~1.b", "AA.B", "CAF\xc3\x89", "caf\xc3\x90x", "caf\xc3\xa9", "Zz", "zZ"},
       {"A.B", "A~2.B", "A~1.B", "A~1~1.B", "AA.B", "CAF\x90", "CAF_X~1", "CAF\x90~1", "ZZ", "ZZ~1"},
       true},
  };
  for (const Case& c : cases) {
    // Both ways in: back to back in one buffer with room after the last
    // name, as a directory's names are held, and each name on its own.
    std::string packed;
    std::vector<size_t> at;
    for (const std::string& name : c.names) {
      at.push_back(packed.size());
      packed.append(name).push_back('\0');
    }
    packed.append(ShortNames::kReadable, '\0');
    for (const bool alone : {false, true}) {
      ShortNames maker;
      maker.Begin(c.names.size(), c.folded);
      std::vector<ShortName> got(c.names.size());
      std::vector<bool> exact(c.names.size());
      for (size_t i = 0; i < c.names.size(); ++i)
        exact[i] = alone ? maker.TryExact(c.names[i], got[i]) : maker.TryExact(packed.data() + at[i], got[i]);
      maker.BeginNumbered(c.names.size());
      for (size_t i = 0; i < c.names.size(); ++i)
        if (!exact[i]) got[i] = maker.Numbered(c.names[i]);
      for (size_t i = 0; i < c.names.size(); ++i) {
        std::string alias(got[i].Name());
        if (got[i].ext_len) alias += "." + std::string(got[i].Ext());
        EXPECT_EQ(alias, c.aliases[i]) << c.names[i] << (alone ? " alone" : " packed");
      }
    }
  }
}

TEST(CommandShortNames, EveryAsciiCharacterIsKeptOrRefusedInEveryPlace) {
  // An alias holds letters (upper-cased), digits and these; a dot only once,
  // between its parts.
  const std::string kept = "!#$%&'()-@^_`{}~";
  for (int c = 1; c < 0x80; ++c) {
    if (c == '.') continue;
    const char ch = static_cast<char>(c);
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         kept.find(ch) != std::string::npos;
    const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : ch;
    struct Place {
      std::string name, alias;
    };
    const Place places[] = {
        {std::string(1, ch), std::string(1, up)},
        {"1234567" + std::string(1, ch) + ".ab", "1234567" + std::string(1, up) + ".AB"},
        {"a." + std::string(1, ch), "A." + std::string(1, up)},
        {"abcdefgh.a" + std::string(1, ch) + "b", "ABCDEFGH.A" + std::string(1, up) + "B"},
    };
    for (const Place& p : places) {
      ShortName alias;
      ASSERT_EQ(ShortNames::ExactForm(p.name, alias), allowed) << c << " in " << p.name;
      if (!allowed) continue;
      std::string got(alias.Name());
      if (alias.ext_len) got += "." + std::string(alias.Ext());
      EXPECT_EQ(got, p.alias) << c;
      const char zeros[8] = {};
      EXPECT_EQ(std::memcmp(alias.name + alias.name_len, zeros, 8 - alias.name_len), 0) << c;
      EXPECT_EQ(std::memcmp(alias.ext + alias.ext_len, zeros, 3 - alias.ext_len), 0) << c;
    }
  }
}

TEST(CommandShortNames, NumbersGrowAndShortenTheBase) {
  ShortNames maker;
  maker.Begin(1);  // fewer than it gets: the table grows on the way
  maker.BeginNumbered(1);
  std::vector<std::string> got;
  // Call i gets number i + 1. The base gives up a letter for each further digit to stay within
  // eight characters: LONGFI~1 is 6 + 2, LONGF~10 is 5 + 3, LONG~100 is 4 + 4.
  for (int i = 0; i < 120; ++i) got.emplace_back(maker.Numbered("long file name " + std::to_string(i)).Name());
  EXPECT_EQ(got[0], "LONGFI~1");
  EXPECT_EQ(got[8], "LONGFI~9");
  EXPECT_EQ(got[9], "LONGF~10");
  EXPECT_EQ(got[99], "LONG~100");
  // Sorting brings equal aliases together, which std::unique needs to find them. It also loses the
  // order of the calls, so the checks by index have to come first.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
}

TEST(CommandPattern, WildcardsMatchLongNamesWithoutCase) {
  struct Case {
    std::string pattern, name;
    bool match;
  };
  // "*.*" also takes names without a dot, and "FOO.*" takes "foo" but not "foobar". A "?" needs a
  // character to stand for, so "A?.C" refuses "a.c". The pattern must reach the end of the name,
  // which is why "*.TXT" refuses "readme.txt.bak".
  const Case cases[] = {
      {"*.*", "anything", true},         {"*.*", ".hidden", true},   {"*", "no.dot.s", true},
      {"*.TXT", "readme.txt", true},     {"*.TXT", "readme.txt.bak", false},
      {"ZQV.XX", "zqv.xx", true},        {"ZQV.XX", "ZQV.XXX", false},
      {"A?.C", "a1.c", true},            {"A?.C", "a.c", false},     {"FOO.*", "foo", true},
      {"FOO.*", "foobar", false},        {"*e*e*", "Eleven", true},  {"f*x", "fab", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.match) << c.pattern << " " << c.name;
}

TEST(CommandDirArguments, MinusFormsTurnOptionsOff) {
  DirOptions o;
  // A result that tests as false means the arguments were accepted. Here /a without letters still
  // sets attributes.given, and /-o leaves the sort order empty.
  ASSERT_FALSE(ParseDirArguments(" C:\\*.* /-p /-w /a /-o /s /-b /-l", o));
  EXPECT_EQ(o.spec, "C:\\*.*");
  EXPECT_TRUE(o.recurse);
  EXPECT_TRUE(o.attributes.given);
  EXPECT_FALSE(o.pause || o.wide || o.bare || o.lower);
  EXPECT_TRUE(o.order.empty());

  DirOptions p;
  // Switches may run together without spaces, and the later one wins: /s then /-s leaves recurse
  // off. A minus inside a list applies to the next letter alone, so -SgN reverses the size key but
  // not the group key. A want of -1 records an attribute asked for with a minus.
  ASSERT_FALSE(ParseDirArguments("/s/b/L/-s /A:-D-h /O:-SgN /w /-w", p));
  EXPECT_FALSE(p.recurse);
  EXPECT_TRUE(p.bare && p.lower && !p.wide);
  EXPECT_EQ(p.attributes.want[kDirectory], -1);
  EXPECT_EQ(p.attributes.want[kHidden], -1);
  ASSERT_EQ(p.order.size(), 3u);
  EXPECT_TRUE(p.order[0].key == SortKey::kSize && p.order[0].reverse);
  EXPECT_TRUE(p.order[1].key == SortKey::kGroup && !p.order[1].reverse);
  EXPECT_EQ(p.spec, "");

  DirOptions q;
  ASSERT_FALSE(ParseDirArguments("\"X:\\with space\\*.*\" /O", q));
  // The quotes are removed and the space inside them stays part of the path.
  EXPECT_EQ(q.spec, "X:\\with space\\*.*");
  ASSERT_EQ(q.order.size(), 2u);  // /O alone: directories first, then names
  EXPECT_EQ(q.order[0].key, SortKey::kGroup);
}

TEST(CommandLayout, TheTimeColonStaysInColumn36) {
  struct Case {
    uint64_t size;
    int hour;
    std::string line;
  };
  const Case cases[] = {
      {0, 0, "NAME     EXT         0 07-04-76  12:05a\r\n"},
      {9999999999, 11, "NAME     EXT9999999999 07-04-76  11:05a\r\n"},
      {10000000000, 12, "NAME     EXT  9765625K 07-04-76  12:05p\r\n"},
      {18446744073709551615ULL, 23, "NAME     EXT 16777215T 07-04-76  11:05p\r\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendEntry(out, "NAME", "EXT", false, c.size, LocalTime{1976, 7, 4, c.hour, 5});
    EXPECT_EQ(out, c.line);
    EXPECT_EQ(out[35], ':');
  }
}

TEST(CommandLayout, SummaryCountsRunOnPastTheirColumnsWithEveryDigit) {
  struct Case {
    uint64_t files;
    ByteCount bytes;
    std::string line;
  };
  const ByteCount past64 = static_cast<ByteCount>(UINT64_MAX) * 1000 + 999;
  const Case cases[] = {
      {0, 0, "        0 file(s)          0 bytes\r\n"},
      {12, 123456789012, "       12 file(s) 123456789012 bytes\r\n"},
      {UINT64_MAX, past64, "18446744073709551615 file(s) 18446744073709551615999 bytes\r\n"},
  };
  for (const Case& c : cases) {
    std::string summary = "before";
    AppendSummary(summary, c.files, c.bytes);
    EXPECT_EQ(summary, "before" + c.line);
  }
}

TEST(CommandLayout, AWholeLineShowsOnlyTheNameAndExtensionItIsGiven) {
  // The name and extension are read as whole words; what lies past their
  // lengths (bytes of a longer name here) must become blanks.
  struct Case {
    size_t name_len, ext_len;
    std::string line;
  };
  const Case cases[] = {
      {8, 3, "ABCDEFGH XYZ        12 12-31-99  11:59p\r\n"},
      {1, 1, "A        X          12 12-31-99  11:59p\r\n"},
      {7, 2, "ABCDEFG  XY         12 12-31-99  11:59p\r\n"},
      {0, 0, "                    12 12-31-99  11:59p\r\n"},
  };
  const dirlisting::EntryStamp when{dirlisting::DateCode(1999, 12, 31), 23 * 60 + 59};
  for (const Case& c : cases) {
    char line[dirlisting::kEntryLineSize + 1];
    std::memset(line, '#', sizeof line);
    dirlisting::PutEntry(line, "ABCDEFGH", c.name_len, "XYZW", c.ext_len, false, 12, when);
    EXPECT_EQ(std::string(line, dirlisting::kEntryLineSize), c.line);
    EXPECT_EQ(line[dirlisting::kEntryLineSize], '#') << "a byte past the line";
  }
}

TEST(CommandClock, CivilDatesOfKnownInstants) {
  struct Case {
    int64_t t;
    LocalTime want;
  };
  // One second before the epoch must fall on the previous day, so the division into days has to
  // round down, not towards zero. 2000 is a leap year because 400 divides it. Leftover seconds are
  // dropped: 1700000000 is 22:13:20.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0}},          {-1, {1969, 12, 31, 23, 59}},
      {951782400, {2000, 2, 29, 0, 0}}, {4102444800, {2100, 1, 1, 0, 0}},
      {1700000000, {2023, 11, 14, 22, 13}},
  };
  for (const Case& c : cases) {
    LocalTime got = CivilFromSeconds(c.t);
    EXPECT_EQ((std::vector<int>{got.year, got.month, got.day, got.hour, got.minute}),
              (std::vector<int>{c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute}))
        << c.t;
  }
}

TEST(CommandDrives, LettersFollowTheMountPoints) {
  // Letters from D on follow the sorted mount points, not the order of the table: /boot, /media,
  // /mnt. Three mounts get none: /srv/bind shows only a subfolder of its device, /dev/shm has
  // major number 0, and /work repeats the device of the root. The \040 is the table's octal form
  // of a space.
  const std::string mountinfo =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "31 28 8:1 /sub /srv/bind rw - ext4 /dev/sdb1 rw\n"
      "30 28 8:1 / /mnt/data rw shared:1 - ext4 /dev/sdb1 rw\n"
      "32 28 0:25 / /dev/shm rw - tmpfs tmpfs rw\n"
      "33 28 8:17 / /boot rw - ext4 /dev/sdb2 rw\n"
      "34 28 8:33 / /media/usb\\040stick rw - vfat /dev/sdc1 rw\n"
      "35 28 254:0 / /work rw - ext4 /dev/vda rw\n";
  auto block = [](unsigned major, unsigned, const std::string&, const std::string&) { return major != 0; };
  auto no_env = [](const char*) -> const char* { return nullptr; };
  DriveMap map = MapDrives(mountinfo, no_env, block);
  EXPECT_EQ(map['C' - 'A'], "/");
  EXPECT_EQ(map['D' - 'A'], "/boot");
  EXPECT_EQ(map['E' - 'A'], "/media/usb stick");
  EXPECT_EQ(map['F' - 'A'], "/mnt/data");
  EXPECT_FALSE(map['G' - 'A']);
  EXPECT_FALSE(map['A' - 'A']);

  auto env = [](const char* name) -> const char* {
    std::string n = name;
    if (n == "GLIMMON_DRIVE_E") return "";
    if (n == "GLIMMON_DRIVE_Z") return "/tmp";
    if (n == "GLIMMON_DRIVE_C") return "/home";
    return nullptr;
  };
  // The variables change single letters after the mounts are dealt out: C is replaced and Z added.
  // E loses its drive, yet F keeps /mnt/data instead of moving up.
  DriveMap set = MapDrives(mountinfo, env, block);
  EXPECT_EQ(set['C' - 'A'], "/home");
  EXPECT_FALSE(set['E' - 'A']);
  EXPECT_EQ(set['F' - 'A'], "/mnt/data");
  EXPECT_EQ(set['Z' - 'A'], "/tmp");
}

}  // namespace
}  // namespace glimmon::command
