// Expected report files, kept readable under tests/report/expected/ (UTF-8,
// LF line ends) and turned into the program's bytes (code page 437, CR LF)
// for byte-for-byte comparison.
#pragma once
#include <string>
#include <string_view>

namespace glimmon::testing {

// The report's five box characters in code page 437; any other non-ASCII
// character is a mistake in the test and fails it.
std::string ToCp437(std::string_view utf8);

// tests/report/expected/<name>.txt in the program's bytes.
std::string ExpectedReport(const std::string& name);

}  // namespace glimmon::testing
