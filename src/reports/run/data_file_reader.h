#pragma once
// Report data files: a whole file matched against a file format whose data area is read cell
// by cell into the run's hand-made data object, by field order or by field names written in
// the file. The reader reports its result as a code and a message; it never throws.
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <climits>
#include <memory>
#include <vector>

class TRepsData;
class TRepsField;
struct TAddFieldInfo;

enum TReadFileErrType { etNone = 0, etOther = 1, etCutCell = 2, etBadFormat = 3, etBadValue = 4 };

// Kinds of the parts of a format; the values are those of the format words.
enum TCellPartKind {
  pkValue = 0,
  pkName = 1,
  pkSomeSpace = 2,
  pkWhiteSpace = 3,
  pkSymbs = 4,
  pkValLen = 5,
  pkConstant = 6,
  pkData = 7,
};

// How far a part reaches before its matcher runs.
enum TCellLenMode {
  lmOwn,       // the matcher finds its own end (constants, runs, the data area)
  lmFixed,     // FixedLen bytes
  lmValLen,    // the length the format's VALLEN part read
  lmUpToNext,  // up to where the next part matches
};

struct TCellPart {
  int Start = 0, EndPos = 0;  // the byte range matched, 0-based, end excluded
  QByteArray Args;            // the bytes of SYMBS(...)
  int PartKind = pkConstant;
  QByteArray Constant;
  int LenMode = lmOwn;
  int FixedLen = 0;
  // The earliest byte from which this part was searched for and not found.
  int NoMatchFrom = INT_MAX;
};

// A format: parts matched in order.
class TCellParts {
 public:
  std::vector<TCellPart> Parts;
  int ValueLength = -1;  // set by a VALLEN part while the format is matched
  int FieldKind = -1;    // the report kind of the field the format belongs to
  TAddFieldInfo* FieldInfo = nullptr;

  // The parts of a format text ("VALUE + ';'"); false when an item is malformed (the parts up
  // to it stay).
  bool Parse(const QString& text);
  bool Empty() const { return Parts.empty(); }
  bool Has(int kind) const;
};

struct TReadDataCellProp {
  // Identity.
  int ByType = 0;   // 0 by field name, 1 by field type
  QString Name;     // upper case, "*" for all
  int ForMode = 0;  // 0 all, 1 nullable, 2 not nullable
  QString Filter;
  int Kind = -1;  // by type: the report kind of the type word, -1 for "*"

  bool HasFormat = false, HasNullFormat = false;
  QString Format, NullFormat;
  int LenBytes = -1, ValueLen = -1;
  int Encoding = 0;  // 0 unset, 1 binary, 2 Unicode, 3 code page, 4 ANSI
  int CodePage = 0;  // the table of encoding 3 (TDataCodePage)
  bool HasDecimalSep = false, HasDateSep = false, HasTimeSep = false;
  QChar DecimalSep, DateSep, TimeSep;
  int DateType = 0;  // 0 unset, 1 Date, 2 DateTime, 3 Time
  QString DateFormat;
  double DateZero = kUnsetDateZero;
  int DateBinaryFormat = 0;  // 0 unset, 1 Float8, 2 DaySec300

  static constexpr double kUnsetDateZero = -1000000000000.0;
};

class TReadDataCellProps {
 public:
  // The rule of that identity, added when missing.
  TReadDataCellProp& FindOrAdd(int byType, const QString& name, int forMode, const QString& filter);
  int Count() const { return int(items_.size()); }
  const TReadDataCellProp& Item(int i) const { return *items_.at(i); }

 private:
  std::vector<std::unique_ptr<TReadDataCellProp>> items_;
};

// Code pages a data file may be written in (encoding 3).
enum TDataCodePage { dcpNone = 0, dcpOem = 1, dcpKoi8R = 2, dcpKoi8U = 3, dcpIso = 4, dcpUtf8 = 5 };

struct TAddFieldInfo {
  int ValueLen = -1, LenBytes = -1;
  int Encoding = 4, CodePage = 0;
  TFormatSettings Settings;
  int DateType = 2;
  double DateZero = 0.0;
  int DateBinaryFormat = 1;
  TCellParts Format, NullFormat;
  TRepsField* Field = nullptr;
  int Kind = 0;  // the report kind of the field
  bool Seen = false;
  bool Through = false;
  Variant ThroughValue;
  bool Must = false;
};

struct TAddFieldInfos {
  std::vector<TAddFieldInfo> Items;
  TCellParts CommonFormat, CommonNullFormat;
  bool HasThrough = false, HasMust = false;
  bool FieldsOrdered = false;
};

class TRulesReadData {
 public:
  // Longest line of a text data file; a longer one is a damaged or wrong file.
  static constexpr int kMaxLineBytes = 1 << 20;

  bool ByOrder = true;
  TReadFileErrType ErrType = etNone;
  bool AtEnd = false;
  int Top = -1;
  QString ThroughFields, MustFields;
  QString FileName;
  TAddFieldInfos FieldInfos;
  int Relation = 0;  // 0 ByOrder, 1 ByName, 2 ByNameSensitive
  TReadDataCellProps CellProps;
  QString FileFormatText;
  bool HasFileFormat = false;
  bool ReplaceIn = false;
  QString ReplaceWhat, ReplaceWith;
  // The message of the result, as scripts compare it with the result's own text; ErrWhere
  // follows it in the run's log: what was wrong beyond that text, the file and the line.
  QString ErrText, ErrWhere;

  // What the keys of a CELLS sub-key hold until their after step.
  int PendingForMode = 0;
  QString PendingFilter, PendingArg1, PendingArg2;
  int PendingLine = 0;  // the script line of the pending key, for its messages
  bool PendingEncoding = false;
  bool EncodingByName = false;

  // Reads the file into the hand-made data object; the result with ErrText and ErrWhere set
  // for every result but etNone. A missing file, a data object without fields, a NUL or an
  // overlong line in a file of texts are errors too. ErrWhere names the file and, where it
  // applies, the line.
  TReadFileErrType ReadFile(TRepsData* data);
  // The same over bytes already loaded (tests and the fuzz target).
  TReadFileErrType ReadBuffer(const QByteArray& buffer, TRepsData& data);
  // Marks the rules as holding a malformed format.
  void MarkBadFormat() { badFormat_ = true; }

 private:
  bool badFormat_ = false;
};

namespace orvReps_ReadData {
// The message of a result ("" for etNone and etBadValue, whose text is built where it arises).
QString ErrTypeText(TReadFileErrType type);
// The encoding (and code page of encoding 3) of a DATAENCODING word.
int EncodingByWord(const QString& word, int& codePage);
}  // namespace orvReps_ReadData
