/*
 * Checks the number ErrorFromErrno gives for a table of errno values, where several may share one:
 * ENOSPC, EDQUOT and EFBIG all give 61.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace glimmon {
namespace {

TEST(ErrorFromErrno, MapsEveryRowOfTheTable) {
  struct Row { int err; int number; };
  const Row rows[] = {
      {ENOENT, 53}, {EACCES, 70}, {EPERM, 70}, {EROFS, 70}, {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61}, {EMFILE, 67},
      {ENFILE, 67}, {ENAMETOOLONG, 64}, {ENOTDIR, 76}, {EISDIR, 75}, {EIO, 57},
      {EXDEV, 75}, {ELOOP, 75},  // anything else
  };
  // A mismatch does not end the loop, so one run names every wrong row.
  for (const Row& r : rows) EXPECT_EQ(ErrorFromErrno(r.err), r.number) << "errno " << r.err;
}

}  // namespace
}  // namespace glimmon
