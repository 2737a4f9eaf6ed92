// Whether the programs under test carry a sanitizer's runtime. The runtimes
// open descriptors and start threads of their own (a pipe to test memory
// before they print it, a thread that looks for leaks at exit), so under a
// limit of open files or processes low enough to starve them they fail
// where the program itself would not. Such cases run in the plain build.
#pragma once

namespace glimmon::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Below this limit of open files a sanitized program may fail by itself.
inline constexpr int kSanitizerFdRoom = 8;

}  // namespace glimmon::testing
