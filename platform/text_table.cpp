#include "platform/text_table.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {

void TextTable::Create(double last_row, double last_column) {
  Step([&] {
    long r = std::lround(last_row), c = std::lround(last_column);
    // Rows are bounded by memory only: today's drives hold far more than
    // 32,767 directories, one row each.
    if (r < 0 || c < 0 || r > 100'000'000 || c > 32767)
      Raise(kSubscriptOutOfRange, "table bounds " + std::to_string(r) + "," + std::to_string(c));
    std::vector<Span> fresh;
    try {
      fresh.resize(static_cast<size_t>(r + 1) * static_cast<size_t>(c + 1));
    } catch (const std::bad_alloc&) {
      Raise(kOutOfMemory, "table of " + std::to_string(r + 1) + " rows");
    }
    cells_.swap(fresh);
    std::string().swap(arena_);
    rows_ = static_cast<int>(r + 1);
    columns_ = static_cast<int>(c + 1);
  });
}

bool TextTable::Index(double row, double column, size_t& at) const {
  return Step([&] {
    long r = std::lround(row), c = std::lround(column);
    if (r < 0 || c < 0 || r >= rows_ || c >= columns_)
      Raise(kSubscriptOutOfRange, "table element " + std::to_string(r) + "," + std::to_string(c));
    at = static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
  });
}

std::string TextTable::Get(double row, double column) const {
  size_t at;
  if (!Index(row, column, at)) return {};
  return arena_.substr(cells_[at].offset, cells_[at].length);
}

void TextTable::Set(double row, double column, std::string_view text) {
  size_t at;
  if (!Index(row, column, at)) return;
  Span& cell = cells_[at];
  if (cell.length == text.size()) {
    arena_.replace(cell.offset, cell.length, text);
    return;
  }
  Step([&] {
    if (arena_.size() + text.size() > UINT32_MAX) Raise(kOutOfStringSpace, "table texts");
    cell.offset = static_cast<uint32_t>(arena_.size());
    cell.length = static_cast<uint32_t>(text.size());
    arena_.append(text);
  });
}

}  // namespace glimmon
