#include "platform/text_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {
namespace {
// Rows are bounded by memory only: today's drives hold far more than
// 32,767 directories, one row each.
constexpr long kMostRows = 100'000'000;
}  // namespace

void TextTable::Create(double last_row, double last_column) {
  Step([&] {
    long r = std::lround(last_row), c = std::lround(last_column);
    // Checked before anything is cleared, so refused bounds leave the old table whole.
    if (r < 0 || c < 0 || r > kMostRows || c > 32767)
      Raise(kSubscriptOutOfRange, "table bounds " + std::to_string(r) + "," + std::to_string(c));
    chunks_.clear();
    blocks_.clear();
    long_.clear();
    // Counts as a full block, so the first nonempty short text opens one.
    used_ = kBlock;
    rows_ = 0;
    columns_ = static_cast<int>(c + 1);
    if (!Resized(r)) {
      // With no columns, Resize refuses until a Create succeeds.
      columns_ = 0;
      Raise(kOutOfMemory, "table of " + std::to_string(r + 1) + " rows");
    }
  });
}

// Adds or drops chunks for rows 0..last_row; false when memory ran out
// (the table is then as it was). Rows dropped are emptied, so that rows
// that come back are empty; rows in a fresh chunk already are.
bool TextTable::Resized(long last_row) {
  const size_t rows = static_cast<size_t>(last_row + 1), had_rows = static_cast<size_t>(rows_);
  const size_t columns = static_cast<size_t>(columns_), chunk_cells = kChunkRows * columns;
  const size_t chunks = (rows + kChunkRows - 1) / kChunkRows;
  const size_t had = chunks_.size();
  try {
    while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<Span[]>(chunk_cells));
  } catch (const std::bad_alloc&) {
    chunks_.resize(had);
    return false;
  }
  for (size_t r = rows; r < had_rows && r / kChunkRows < chunks; ++r)
    std::fill_n(&CellOf(r, 0), columns, Span{});
  chunks_.resize(chunks);
  rows_ = static_cast<int>(rows);
  return true;
}

void TextTable::Resize(double last_row) {
  Step([&] {
    long r = std::lround(last_row);
    if (r < 0 || r > kMostRows || columns_ == 0)
      Raise(kSubscriptOutOfRange, "table bounds " + std::to_string(r));
    if (!Resized(r)) Raise(kOutOfMemory, "table of " + std::to_string(r + 1) + " rows");
  });
}

// Whole indexes within the bounds, as nearly every access gives, need
// neither rounding nor a step; the rest are rounded, out of the way of
// the cells' every access.
inline bool TextTable::Index(double row, double column, Span*& cell) const {
  if (row >= 0 && row < rows_ && column >= 0 && column < columns_) {
    const size_t at = static_cast<size_t>(row), c = static_cast<size_t>(column);
    if (static_cast<double>(at) == row && static_cast<double>(c) == column) {
      cell = &CellOf(at, c);
      return true;
    }
  }
  return RoundedIndex(row, column, cell);
}

bool TextTable::RoundedIndex(double row, double column, Span*& cell) const {
  return Step([&] {
    long r = std::lround(row), c = std::lround(column);
    if (r < 0 || c < 0 || r >= rows_ || c >= columns_)
      Raise(kSubscriptOutOfRange, "table element " + std::to_string(r) + "," + std::to_string(c));
    cell = &CellOf(static_cast<size_t>(r), static_cast<size_t>(c));
  });
}

std::string TextTable::Get(double row, double column) const { return std::string(View(row, column)); }

std::string_view TextTable::View(double row, double column) const {
  Span* cell;
  if (!Index(row, column, cell)) return {};
  const std::span<char> text = TextIn(*cell);
  return {text.data(), text.size()};
}

std::span<char> TextTable::Chars(double row, double column) {
  Span* cell;
  if (!Index(row, column, cell)) return {};
  return TextIn(*cell);
}

void TextTable::Set(double row, double column, std::string_view text) {
  Span* cell;
  if (Index(row, column, cell)) Store(*cell, text);
}

void TextTable::StoreNew(Span& cell, std::string_view text) {
  Step([&] {
    if (text.size() > kBlock) {
      if (long_.size() >= UINT32_MAX || text.size() >= kLong) Raise(kOutOfStringSpace, "table texts");
      long_.emplace_back(text);
      cell = {static_cast<uint32_t>(long_.size() - 1), static_cast<uint32_t>(text.size()) | kLong};
      return;
    }
    if (used_ + text.size() > kBlock) {
      // The offsets of the blocks reach 4 GiB, as one arena's did.
      if ((blocks_.size() + 1) * kBlock > UINT32_MAX) Raise(kOutOfStringSpace, "table texts");
      try {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
      } catch (const std::bad_alloc&) {
        Raise(kOutOfStringSpace, "table texts");
      }
      used_ = 0;
    }
    size_t offset = (blocks_.size() - 1) * kBlock + used_;
    std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
    used_ += text.size();
    cell = {static_cast<uint32_t>(offset), static_cast<uint32_t>(text.size())};
  });
}

}  // namespace glimmon
