#include "platform/data/rowset.h"

#include <cstring>

namespace {

// Chunks grow from small to large, so a result of a few rows (a block of a cursor, a lookup)
// takes little, and they are not zero-filled: each byte is written before it is read.
constexpr qsizetype FirstChunkSize = 16 << 10, ChunkSize = 1 << 20;

int OffsetBytes(char format) { return format == 0 ? 2 : 4; }

}  // namespace

char* Rowset::Allocate(qsizetype bytes) {
  if (bytes > freeLeft_) {
    const qsizetype grown = chunks_.empty() ? FirstChunkSize : qMin(ChunkSize, allocated_);
    const qsizetype size = bytes > grown / 4 ? bytes : grown;
    chunks_.push_back(std::unique_ptr<char[]>(new char[size_t(size)]));
    allocated_ += size;
    if (size == bytes) {  // a large row gets a chunk of its own; keep the current free run
      return chunks_.back().get();
    }
    free_ = chunks_.back().get();
    freeLeft_ = size;
  }
  char* p = free_;
  free_ += bytes;
  freeLeft_ -= bytes;
  return p;
}

const char* Rowset::Store(const RowsetCell* cells) {
  const int n = ColumnCount();
  const int bitmap = (n + 7) / 8;
  qsizetype data = 0;
  for (int i = 0; i < n; ++i)
    if (!cells[i].null) data += cells[i].size;
  const char format = data < 0x10000 ? 0 : 1;
  const int offBytes = OffsetBytes(format);
  char* row = Allocate(1 + bitmap + qsizetype(n) * offBytes + data);
  row[0] = format;
  char* bits = row + 1;
  std::memset(bits, 0, size_t(bitmap));
  char* offsets = bits + bitmap;
  char* out = offsets + n * offBytes;
  quint32 end = 0;
  for (int i = 0; i < n; ++i) {
    const RowsetCell& c = cells[i];
    if (c.null) {
      bits[i / 8] = char(bits[i / 8] | (1 << (i % 8)));
    } else if (c.size > 0) {
      std::memcpy(out + end, c.data, size_t(c.size));
      end += quint32(c.size);
    }
    if (format == 0) {
      const quint16 v = quint16(end);
      std::memcpy(offsets + 2 * i, &v, 2);
    } else {
      std::memcpy(offsets + 4 * i, &end, 4);
    }
  }
  return row;
}

void Rowset::Append(const RowsetCell* cells) { rows_.push_back(Store(cells)); }

void Rowset::GiveBack(char* block, qsizetype size, qsizetype used) {
  // A row with a chunk of its own, or one behind which more was taken, keeps its block.
  if (block + size != free_) return;
  free_ = block + used;
  freeLeft_ += size - used;
}

Rowset::RowWriter::RowWriter(Rowset& rows, qsizetype maxData) : rows_(rows) {
  const int n = rows.ColumnCount();
  const int bitmap = (n + 7) / 8;
  // Offsets of 16 bits while every end fits them, as Store keeps them.
  wide_ = maxData >= 0x10000;
  head_ = 1 + bitmap + qsizetype(n) * (wide_ ? 4 : 2);
  size_ = head_ + maxData;
  row_ = rows.Allocate(size_);
  row_[0] = wide_ ? 1 : 0;
  std::memset(row_ + 1, 0, size_t(bitmap));
  offsets_ = row_ + 1 + bitmap;
  data_ = row_ + head_;
}

Rowset::RowWriter::~RowWriter() {
  if (!committed_) rows_.GiveBack(row_, size_, 0);
}

void Rowset::RowWriter::Commit() {
  Q_ASSERT(column_ == rows_.ColumnCount());
  committed_ = true;
  rows_.GiveBack(row_, size_, head_ + qsizetype(end_));
  rows_.rows_.push_back(row_);
}

void Rowset::Insert(int row, const RowsetCell* cells) {
  rows_.insert(rows_.begin() + row, Store(cells));
}

// The old block stays in its chunk until the rowset is cleared: edits are few next to reads.
void Rowset::Replace(int row, const RowsetCell* cells) { rows_[size_t(row)] = Store(cells); }

void Rowset::Remove(int row) { rows_.erase(rows_.begin() + row); }

void Rowset::Clear() {
  rows_.clear();
  chunks_.clear();
  free_ = nullptr;
  freeLeft_ = 0;
  allocated_ = 0;
}

void Rowset::Reorder(const std::vector<int>& order) {
  std::vector<const char*> rows;
  rows.reserve(order.size());
  for (int i : order) rows.push_back(rows_[size_t(i)]);
  rows_.swap(rows);
}

void Rowset::Absorb(Rowset& other) {
  rows_.insert(rows_.end(), other.rows_.begin(), other.rows_.end());
  for (std::unique_ptr<char[]>& chunk : other.chunks_) chunks_.push_back(std::move(chunk));
  allocated_ += other.allocated_;
  other.rows_.clear();
  other.Clear();
}

qsizetype Rowset::BytesUsed() const {
  return allocated_ + qsizetype(rows_.capacity() * sizeof(const char*));
}
