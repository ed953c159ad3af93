#pragma once
// Rowset: the rows of a result kept compactly. Each row is one block of bytes: a null bitmap,
// the end offsets of its cells and the cells' bytes (the server's text form, or raw bytes
// for binary columns). No per-cell objects; texts become QString only when read.
#include "platform/data/fieldtypes.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

struct RowsetColumn {
  QString name;
  unsigned typeOid = 0;  // the server's type, 0 for columns made by the program
  int typeMod = -1;
  TFieldType type = ftUnknown;
  int size = 0;  // characters of a string column; scale of a numeric one
  int precision = 0;
  bool binary = false;    // cells hold raw bytes, not text
  unsigned tableOid = 0;  // the table a column is read from (0 for expressions)
  int tableColumn = 0;    // its column number in that table
  // Times of day with a zone: read into and written in this zone (seconds east of UTC);
  // their cells keep the server's text, offset included, so keys still match exactly.
  std::optional<int> zoneOffset;
};

// One cell handed to the rowset when a row is stored.
struct RowsetCell {
  const char* data = nullptr;
  qsizetype size = 0;
  bool null = true;
};

class Rowset {
 public:
  Rowset() = default;
  explicit Rowset(std::vector<RowsetColumn> columns) : columns_(std::move(columns)) {}
  Rowset(const Rowset&) = delete;
  Rowset& operator=(const Rowset&) = delete;

  const std::vector<RowsetColumn>& Columns() const { return columns_; }
  std::vector<RowsetColumn>& Columns() { return columns_; }
  int ColumnCount() const { return int(columns_.size()); }
  int RowCount() const { return int(rows_.size()); }

  // Inline: a walk asks both for every field of every record.
  bool IsNull(int row, int column) const {
    return (static_cast<unsigned char>(rows_[size_t(row)][1 + column / 8]) >> (column % 8)) & 1;
  }
  QByteArrayView Cell(int row, int column) const;  // empty for Null

  // Rows are stored from exactly ColumnCount() cells.
  void Append(const RowsetCell* cells);
  void Insert(int row, const RowsetCell* cells);
  void Replace(int row, const RowsetCell* cells);
  void Remove(int row);
  void Clear();
  // Moves row `from` to position `to` (used by local sorting).
  void Reorder(const std::vector<int>& order);  // new row i is old row order[i]
  // Appends the rows of other (the same columns) and takes over the memory that holds them,
  // leaving other empty: a block read later joins the rows read before without a copy.
  void Absorb(Rowset& other);

  // Bytes held, row table included (for the memory figures of the benchmark).
  qsizetype BytesUsed() const;

  // A row written in place, its cells coming one by one in column order, at most maxData
  // bytes of them in all: a reader that has the cells' bytes at hand copies them once, with
  // no list of cells in between. Commit appends the row after exactly ColumnCount() cells;
  // a writer gone without it appends nothing.
  class RowWriter {
   public:
    RowWriter(Rowset& rows, qsizetype maxData);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Where the next cell's bytes go; EndCell then takes that many of them.
    char* Next() { return data_ + end_; }
    void EndCell(qsizetype size) {
      end_ += quint32(size);
      PutOffset();
    }
    void NullCell() {
      row_[1 + column_ / 8] = char(row_[1 + column_ / 8] | (1 << (column_ % 8)));
      PutOffset();
    }
    void Commit();

   private:
    void PutOffset() {
      if (wide_) {
        std::memcpy(offsets_ + 4 * column_, &end_, 4);
      } else {
        const quint16 v = quint16(end_);
        std::memcpy(offsets_ + 2 * column_, &v, 2);
      }
      ++column_;
    }

    Rowset& rows_;
    qsizetype size_ = 0;  // the block taken, for the room a shorter row gives back
    qsizetype head_ = 0;  // format byte, bitmap and offsets
    char* row_ = nullptr;
    char* offsets_ = nullptr;
    char* data_ = nullptr;
    quint32 end_ = 0;
    int column_ = 0;
    bool wide_ = false;
    bool committed_ = false;
  };

 private:
  static quint32 EndOffset(const char* row, int bitmapBytes, int column) {
    const char* p = row + 1 + bitmapBytes;
    if (row[0] == 0) {
      quint16 v;
      std::memcpy(&v, p + 2 * column, 2);
      return v;
    }
    quint32 v;
    std::memcpy(&v, p + 4 * column, 4);
    return v;
  }

  const char* Store(const RowsetCell* cells);
  char* Allocate(qsizetype bytes);
  // The end of the block last allocated goes back to the free run, from `used` bytes on.
  void GiveBack(char* block, qsizetype size, qsizetype used);

  std::vector<RowsetColumn> columns_;
  std::vector<const char*> rows_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* free_ = nullptr;
  qsizetype freeLeft_ = 0;
  qsizetype allocated_ = 0;
};

// Row block: [format byte][null bitmap][end offsets][cell bytes]. Format 0 keeps the offsets
// in 16 bits, format 1 in 32 bits (rows of 64 KiB and more).
inline QByteArrayView Rowset::Cell(int row, int column) const {
  const char* r = rows_[size_t(row)];
  const int n = ColumnCount();
  const int bitmap = (n + 7) / 8;
  const quint32 start = column == 0 ? 0 : EndOffset(r, bitmap, column - 1);
  const quint32 end = EndOffset(r, bitmap, column);
  const char* data = r + 1 + bitmap + n * (r[0] == 0 ? 2 : 4);
  return QByteArrayView(data + start, qsizetype(end - start));
}
