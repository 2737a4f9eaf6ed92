/*
 * Writes a listing piece by piece, hands what can be read after each piece to one branch table
 * builder, and finishes that builder once the rest is read.
 */
#include "tests/tree/feed.h"

#include <fstream>
#include <string_view>

#include "flow/flow.h"
#include "platform/follow.h"
#include "tree/builder.h"

namespace glimmon::testing {

void FeedListing(Glimmon& g, const std::string& listing, size_t piece) {
  if (piece == 0) piece = listing.size() + 1;
  std::ofstream out("GLIMMON.TMP", std::ios::binary);
  ListingBuilder builder(g);
  GrowingFile file(kWorkFile);
  // The pass's failures are the parser's, as in the capture.
  auto feed = [&](std::string_view lines) {
    StageScope scope(stage::kListingParser);
    builder.Lines(lines);
  };
  for (size_t at = 0; at < listing.size(); at += piece) {
    // Without the flush, the piece could stay in the stream's buffer, unseen by the next read.
    out << listing.substr(at, piece) << std::flush;
    file.ReadLines(feed);
  }
  file.ReadRest(feed);
  StageScope scope(stage::kListingParser);
  builder.Finish();
}

}  // namespace glimmon::testing
