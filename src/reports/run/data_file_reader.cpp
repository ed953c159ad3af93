// The data-file reader: formats parsed into parts, the rules applied to the fields, the file
// format and the cells matched over the loaded bytes, values converted by encoding and kind.
#include "reports/run/data_file_reader.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/run/data_objects.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstring>

namespace {

using orvReps_Lib::UpperCase;

QString Doubled(const QString& s) {
  // Doubles every apostrophe, so a'b becomes a''b.
  return QString(s).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// ISO 8859-5: Latin-1 below 0xA1, Cyrillic above but for three signs.
QString FromIso88595(const QByteArray& bytes) {
  QString s;
  s.reserve(bytes.size());
  for (char ch : bytes) {
    const uchar b = uchar(ch);
    // Bytes below 0xA1 keep their code. Apart from the three listed bytes, the rest are offset by
    // 0x360, so 0xB0 becomes U+0410.
    if (b < 0xA1)
      s += QChar(b);
    else if (b == 0xAD)
      s += QChar(0x00AD);
    else if (b == 0xF0)
      s += QChar(0x2116);
    else if (b == 0xFD)
      s += QChar(0x00A7);
    else
      s += QChar(0x0360 + b);
  }
  return s;
}

QString DecodeCodePage(const QByteArray& bytes, int codePage) {
  switch (codePage) {
    case dcpOem: return FromCodePage(bytes, TCodePage::Cp866);
    case dcpKoi8R: return FromCodePage(bytes, TCodePage::Koi8R);
    case dcpKoi8U: return FromCodePage(bytes, TCodePage::Koi8U);
    case dcpIso: return FromIso88595(bytes);
    case dcpUtf8: {
      QString s = QString::fromUtf8(bytes);
      // A round trip that changes the bytes means they were no UTF-8.
      if (s.toUtf8() != bytes) throw EConvertError(QStringLiteral("байты не в кодировке UTF-8"));
      return s;
    }
    // dcpNone and any unlisted code page decode as ANSI.
    default: return FromAnsi(bytes);
  }
}

// The data-file settings before any key: "." decimals, dates as "yyyy.mm.dd hh:nn:ss".
TFormatSettings DefaultSettings() {
  TFormatSettings s = ProgramFormatSettings();
  // An empty thousands separator.
  s.ThousandSeparator = QChar();
  s.DecimalSeparator = QLatin1Char('.');
  s.DateSeparator = QLatin1Char('.');
  s.TimeSeparator = QLatin1Char(':');
  s.ShortDateFormat = s.LongDateFormat = QStringLiteral("yyyy/mm/dd");
  s.ShortTimeFormat = s.LongTimeFormat = QStringLiteral("hh:nn:ss");
  return s;
}

bool RuleMatches(const TReadDataCellProp& r, const TRepsField& f, int kind) {
  // A by-type rule with Kind -1 fits every kind. A by-name rule fits "*" or the upper-cased field
  // name; FindOrAdd has already upper-cased the rule's name.
  if (r.ByType) {
    if (r.Kind != -1 && r.Kind != kind) return false;
  } else if (r.Name != QLatin1String("*") && r.Name != UpperCase(f.Name)) {
    return false;
  }
  // ForMode 1 fits only nullable fields and ForMode 2 only non-nullable ones; an empty Filter fits
  // every field.
  if ((r.ForMode == 1 && !f.Nullable) || (r.ForMode == 2 && f.Nullable)) return false;
  return r.Filter.isEmpty() || r.Filter == UpperCase(f.Filter);
}

void ApplyRule(const TReadDataCellProp& r, TAddFieldInfo& info) {
  // Only the settings the rule sets override the field's; negative lengths and zero kinds leave
  // them as they are. PrepareFields applies rules in order, so a later matching rule wins.
  if (r.ValueLen >= 0) info.ValueLen = r.ValueLen;
  if (r.LenBytes >= 0) info.LenBytes = r.LenBytes;
  // The code page is taken only together with an encoding.
  if (r.Encoding > 0) {
    info.Encoding = r.Encoding;
    info.CodePage = r.CodePage;
  }
  if (r.HasDecimalSep) info.Settings.DecimalSeparator = r.DecimalSep;
  if (r.HasDateSep) info.Settings.DateSeparator = r.DateSep;
  if (r.HasTimeSep) info.Settings.TimeSeparator = r.TimeSep;
  if (r.DateType > 0) info.DateType = r.DateType;
  if (!r.DateFormat.isEmpty()) {
    TFormatSettings& s = info.Settings;
    // One DateFormat replaces all four date and time formats.
    s.ShortDateFormat = s.LongDateFormat = s.ShortTimeFormat = s.LongTimeFormat = r.DateFormat;
  }
  if (r.DateZero != TReadDataCellProp::kUnsetDateZero) info.DateZero = r.DateZero;
  if (r.DateBinaryFormat > 0) info.DateBinaryFormat = r.DateBinaryFormat;
}

// The 1-based line of a 0-based byte position.
int LineOf(const QByteArray& buf, int pos) {
  const int end = qBound(0, pos, int(buf.size()));
  return 1 + int(std::count(buf.constData(), buf.constData() + end, '\n'));
}

// Matches the file format and the cells of the data area over the loaded bytes.
class TMatcher {
 public:
  TMatcher(TRulesReadData& rules, const QByteArray& buf, TRepsData& data)
      : r_(rules), buf_(buf), n_(int(buf.size())), data_(data) {}

  TReadFileErrType Run(TCellParts& fileFormat, int& errPos);

 private:
  bool MatchFormat(TCellParts& f, TReadFileErrType& err);
  bool Extent(const TCellPart& p, const TCellParts& f, int at, bool delimiting, int& end) const;
  void Apply(const TCellPart& p, TCellParts& f, int from, int to);
  bool ReadDataArea(TReadFileErrType& err);
  bool PrepareFields(TReadFileErrType& err);
  bool PrepareFormat(TCellParts& f, TAddFieldInfo* info, TReadFileErrType& err);
  bool ReadCellByOrder(TReadFileErrType& err, bool& stop);
  bool ReadCellByName(TReadFileErrType& err, bool& stop);
  void CompleteRecord();
  void StartRecord(int repeated);
  // A negative Top means no limit on stored records.
  bool TopReached() const { return r_.Top >= 0 && data_.StoredCount() >= r_.Top; }
  Variant Convert(const TAddFieldInfo& info, int from, int to) const;
  Variant ConvertText(const TAddFieldInfo& info, const QString& text) const;
  // The current field's rules; none before the data area prepared them: a NAME of the file
  // format finds a field, but its value has no cell to go to and is skipped.
  const TAddFieldInfo* CurrentInfo() const {
    return fieldIndex_ >= 0 && size_t(fieldIndex_) < r_.FieldInfos.Items.size()
               ? &r_.FieldInfos.Items[size_t(fieldIndex_)]
               : nullptr;
  }

  // The rules object, which the matcher also writes: AtEnd, FieldInfos and the error texts.
  TRulesReadData& r_;
  const QByteArray& buf_;
  const int n_;
  TRepsData& data_;
  int pos_ = 0;  // the next byte, 0-based
  // -1 means no current field.
  int fieldIndex_ = -1;
  // The value converted by the last VALUE part.
  Variant cellValue_;
  // Set once PrepareFields has succeeded, so that a second data area reuses the prepared rules.
  bool prepared_ = false;
  // A by-name record has been appended and not yet completed.
  bool recordOpen_ = false;

 public:
  // Run reports this position when a conversion throws.
  int ValuePos = 0;  // where the value being converted starts
};

bool TMatcher::Extent(const TCellPart& p, const TCellParts& f, int at, bool delimiting,
                      int& end) const {
  // end starts at at, so a part of no length reports at itself.
  end = at;
  switch (p.PartKind) {
    case pkConstant:
      // A constant must match its bytes exactly within the buffer.
      end = at + int(p.Constant.size());
      return end <= n_ && std::memcmp(buf_.constData() + at, p.Constant.constData(),
                                      size_t(p.Constant.size())) == 0;
    case pkWhiteSpace:
    case pkSymbs:
      // A whitespace run covers bytes below 32; a SYMBS run covers bytes listed in its Args.
      while (end < n_ &&
             (p.PartKind == pkWhiteSpace ? uchar(buf_[end]) < 32 : p.Args.contains(buf_[end])))
        ++end;
      // A run that ends a variable part is found where it covers a byte, or at the end.
      return !delimiting || end > at || at >= n_;
    case pkValLen: {
      // The length count comes from the current field's LenBytes, or from the format's field
      // before any field is current. It must be 1 to 8 bytes: with LenBytes 2 at byte 10, the part
      // ends at 12.
      const TAddFieldInfo* info = fieldIndex_ >= 0 ? CurrentInfo() : f.FieldInfo;
      const int len = info ? info->LenBytes : -1;
      end = at + len;
      return len > 0 && len <= 8 && end <= n_;
    }
    // The data area has no length here; MatchFormat reads it through ReadDataArea.
    case pkData: return true;
    default: break;
  }
  switch (p.LenMode) {
    case lmFixed: end = at + p.FixedLen; return end <= n_;
    // The value's length is the one that a VALLEN part of the same format read; -1 means none has
    // been read.
    case lmValLen: end = at + f.ValueLength; return f.ValueLength >= 0 && end <= n_;
    default: return true;  // a variable part found at once
  }
}

void TMatcher::Apply(const TCellPart& p, TCellParts& f, int from, int to) {
  switch (p.PartKind) {
    // A value without a current field is skipped without conversion.
    case pkValue: {
      const TAddFieldInfo* info = CurrentInfo();
      if (!info) return;
      ValuePos = from;
      cellValue_ = Convert(*info, from, to);
      return;
    }
    case pkName: {
      // The name is decoded as ANSI, optionally edited by the replace rule, and matched to the
      // first field by exact comparison when Relation is 2 and by case-insensitive comparison
      // otherwise; an unknown name leaves no current field.
      QString name = FromAnsi(buf_.mid(from, to - from));
      if (r_.ReplaceIn && !r_.ReplaceWhat.isEmpty())
        name = orvReps_Lib::ReplaceAll(name, r_.ReplaceWhat, r_.ReplaceWith);
      fieldIndex_ = -1;
      for (int i = 0; i < data_.Fields.Count() && fieldIndex_ < 0; ++i) {
        const QString& fieldName = data_.Fields.Item(i).Name;
        if (r_.Relation == 2 ? fieldName == name : orvReps_Lib::SameText(fieldName, name))
          fieldIndex_ = i;
      }
      return;
    }
    case pkValLen:
      // The top bit is masked off, so the length is never negative.
      f.ValueLength = int(orvReps_Lib::BufUIntLE(buf_, from + 1, to) & 0x7fffffff);
      return;
    default: return;
  }
}

bool TMatcher::MatchFormat(TCellParts& f, TReadFileErrType& err) {
  err = etNone;
  // An empty format, or a start at the end of the buffer, fails with no error.
  if (f.Empty() || pos_ >= n_) return false;
  // Reset so that a value of lmValLen matches only after a VALLEN part of this format.
  f.ValueLength = -1;
  int p = pos_;
  const size_t count = f.Parts.size();
  for (size_t i = 0; i < count; ++i) {
    TCellPart& part = f.Parts[i];
    part.Start = p;
    if (part.PartKind == pkData) {
      pos_ = p;
      // The data area reads from p and hands back where it stopped.
      if (!ReadDataArea(err)) return false;
      p = pos_;
    } else if (part.LenMode == lmUpToNext) {
      // A part running up to the next one, with no next part, takes the rest of the buffer.
      if (i + 1 == count) {
        Apply(part, f, p, n_);
        p = n_;
      } else {
        TCellPart& next = f.Parts[i + 1];
        int q = p, nextEnd = p;
        // NoMatchFrom remembers an earlier failed search for this next part from a lower byte.
        if (p >= next.NoMatchFrom) {
          q = n_ + 1;  // searched before from an earlier byte: nothing further on either
        } else if (next.PartKind == pkConstant && !next.Constant.isEmpty()) {
          q = int(buf_.indexOf(next.Constant, p));
          if (q < 0) q = n_ + 1;
          nextEnd = q + int(next.Constant.size());
        } else {
          while (q <= n_ && !Extent(next, f, q, true, nextEnd)) ++q;
        }
        if (q > n_) {
          // A constant or a run found nowhere after p is found nowhere after a later byte.
          if (next.PartKind == pkConstant || next.PartKind == pkWhiteSpace ||
              next.PartKind == pkSymbs)
            next.NoMatchFrom = qMin(next.NoMatchFrom, p);
          // AtEnd tells the callers that the buffer ran out; those that retry with another format
          // reset it.
          r_.AtEnd = true;
          Apply(part, f, p, n_);
          pos_ = n_;
          err = etCutCell;
          return false;
        }
        Apply(part, f, p, q);
        part.EndPos = q;
        p = q;
        // A variable or self-reading next part takes its own turn; any other is matched here.
        if (next.LenMode != lmUpToNext && next.PartKind != pkData) {
          next.Start = q;
          Apply(next, f, q, nextEnd);
          next.EndPos = p = nextEnd;
          ++i;
        }
        continue;
      }
    } else {
      int end = p;
      if (!Extent(part, f, p, false, end)) {
        pos_ = p;
        err = end > n_ ? etCutCell : etOther;
        return false;
      }
      Apply(part, f, p, end);
      p = end;
    }
    part.EndPos = p;
  }
  pos_ = p;
  return true;
}

// The reader's own wording of a value that does not convert: it reaches LastErrText.
[[noreturn]] void NotA(const QString& text, const char* what) {
  throw EConvertError(QStringLiteral("\"%1\" не является %2").arg(text, QString::fromUtf8(what)));
}

Variant TMatcher::ConvertText(const TAddFieldInfo& info, const QString& text) const {
  // Strings keep their spaces; other kinds are trimmed before parsing.
  if (info.Kind == ftString) return Variant(text);
  const QString t = text.trimmed();
  if (t.isEmpty()) return Variant::Null();  // an empty cell of a number or date is no value
  switch (info.Kind) {
    case ftInteger: {
      qint64 v = 0;
      if (!TryStrToInt64(t, v)) NotA(t, "целым числом");
      // A value that fits 32 bits is stored as int and a larger one as 64-bit: "3000000000" stays
      // qint64.
      return v >= INT32_MIN && v <= INT32_MAX ? Variant(int(v)) : Variant(v);
    }
    case ftFloat: {
      double v = 0;
      if (!TryStrToFloat(t, v, info.Settings)) NotA(t, "числом");
      return Variant(v);
    }
    case ftBoolean: return Variant(orvReps_Values::IsTrueWord(t));
    case ftDateTime: {
      TDateTime v = 0;
      // DateType 1 reads only a date and 3 only a time; every other value reads both.
      switch (info.DateType) {
        case 1:
          if (!TryStrToDate(t, v, info.Settings)) NotA(t, "датой");
          break;
        case 3:
          if (!TryStrToTime(t, v, info.Settings)) NotA(t, "временем");
          break;
        default:
          if (!TryStrToDateTime(t, v, info.Settings)) NotA(t, "датой и временем");
      }
      return Variant::FromDate(v);
    }
    default: return Variant(text);
  }
}

Variant TMatcher::Convert(const TAddFieldInfo& info, int from, int to) const {
  const QByteArray bytes = buf_.mid(from, to - from);
  const int len = to - from;
  switch (info.Encoding) {
    // A 4-byte integer is read by BufInt32; any other length up to 8 bytes is read by BufUIntLE
    // into 64 bits.
    case 1:  // binary
      switch (info.Kind) {
        case ftInteger:
          if (len == 4) return Variant(orvReps_Lib::BufInt32(buf_, from + 1));
          if (len > 8) throw EConvertError(QStringLiteral("целое длиннее 8 байт"));
          return Variant(qint64(orvReps_Lib::BufUIntLE(buf_, from + 1, to)));
        case ftFloat:
          if (len != 8) throw EConvertError(QStringLiteral("число не из 8 байт"));
          return Variant(orvReps_Lib::BufDouble(buf_, from + 1, 0.0));
        // A binary boolean is true when its first byte is nonzero; no bytes give false.
        case ftBoolean: return Variant(len > 0 && buf_[from] != 0);
        case ftDateTime:
          if (len != 8) throw EConvertError(QStringLiteral("дата не из 8 байт"));
          // DateBinaryFormat 2 selects BufDaySec300; otherwise the 8 bytes are read as a double.
          // Both are measured from DateZero.
          return Variant::FromDate(info.DateBinaryFormat == 2
                                       ? orvReps_Lib::BufDaySec300(buf_, from + 1, info.DateZero)
                                       : orvReps_Lib::BufDouble(buf_, from + 1, info.DateZero));
        default: return Variant(FromAnsi(bytes));
      }
    case 2:  // UTF-16LE
      return ConvertText(info, orvReps_Lib::BufWideStr(buf_, from + 1, to));
    default: {
      // Text must hold no NUL byte. Encoding 3 decodes by code page, and every other value,
      // including the 4 returned for unknown words, decodes as ANSI.
      if (bytes.contains('\0')) throw EConvertError(QStringLiteral("нулевой байт в тексте"));
      return ConvertText(
          info, info.Encoding == 3 ? DecodeCodePage(bytes, info.CodePage) : FromAnsi(bytes));
    }
  }
}

bool TMatcher::PrepareFormat(TCellParts& f, TAddFieldInfo* info, TReadFileErrType& err) {
  // A null info is used for the shared by-name formats.
  f.FieldInfo = info;
  f.FieldKind = info ? info->Kind : -1;
  // A cell holding the data area would read cells inside cells without end.
  if (f.Has(pkData)) {
    err = etBadFormat;
    return false;
  }
  const bool hasValLen = f.Has(pkValLen);
  for (TCellPart& p : f.Parts) {
    p.LenMode = lmOwn;
    // NAME and SOMESPACE run up to the next part; constants, runs and VALLEN keep their own
    // length.
    if (p.PartKind == pkName || p.PartKind == pkSomeSpace) p.LenMode = lmUpToNext;
    if (p.PartKind != pkValue) continue;
    // A VALUE takes the VALLEN length when the format has one, the rule's fixed length when cells
    // are read by order, and otherwise runs up to the next part. A binary non-string value with
    // none of these is rejected.
    if (hasValLen) {
      p.LenMode = lmValLen;
    } else if (r_.ByOrder && info && info->ValueLen >= 0) {
      p.LenMode = lmFixed;
      p.FixedLen = info->ValueLen;
    } else if (info && info->Encoding == 1 && info->Kind != ftString) {
      err = etBadFormat;  // a binary number needs its length
      return false;
    } else {
      p.LenMode = lmUpToNext;
    }
  }
  return true;
}

bool TMatcher::PrepareFields(TReadFileErrType& err) {
  TAddFieldInfos& infos = r_.FieldInfos;
  const int count = data_.Fields.Count();
  infos.Items.assign(size_t(count), TAddFieldInfo{});
  infos.HasThrough = infos.HasMust = false;
  // Relation 0 reads cells by order; any other value reads them by name.
  r_.ByOrder = r_.Relation == 0;
  QString commonFormat, commonNull;
  bool hasCommon = false, hasCommonNull = false;
  for (int i = 0; i < r_.CellProps.Count(); ++i) {
    const TReadDataCellProp& rule = r_.CellProps.Item(i);
    // The shared by-name formats come from rules for every field ("*" or all kinds); the last such
    // rule with a format wins.
    const bool forAll = rule.ByType ? rule.Kind == -1 : rule.Name == QLatin1String("*");
    if (r_.ByOrder || !forAll) continue;
    if (rule.HasFormat) hasCommon = true, commonFormat = rule.Format;
    if (rule.HasNullFormat) hasCommonNull = true, commonNull = rule.NullFormat;
  }
  for (int i = 0; i < count; ++i) {
    TAddFieldInfo& info = infos.Items[size_t(i)];
    TRepsField& field = data_.Fields.Item(i);
    info.Field = &field;
    info.Kind = FieldKindMap(field.DataType);
    info.Settings = DefaultSettings();
    QString format, nullFormat;
    bool hasFormat = false, hasNull = false;
    for (int k = 0; k < r_.CellProps.Count(); ++k) {
      const TReadDataCellProp& rule = r_.CellProps.Item(k);
      // All matching rules are applied in their order, so later ones override earlier ones.
      if (!RuleMatches(rule, field, info.Kind)) continue;
      ApplyRule(rule, info);
      if (rule.HasFormat) hasFormat = true, format = rule.Format;
      if (rule.HasNullFormat) hasNull = true, nullFormat = rule.NullFormat;
    }
    if (r_.ByOrder) {
      // Every field needs a cell format, or nothing of the file could be read.
      if (!hasFormat || !info.Format.Parse(format) || info.Format.Empty() ||
          (hasNull && !info.NullFormat.Parse(nullFormat))) {
        err = etBadFormat;
        return false;
      }
    }
    bool include = true;
    // MatchInList decides whether the field is carried over between records (Through) or required
    // for a record to be kept (Must).
    info.Through = orvReps_Values::MatchInList(0, -1, QStringLiteral("A"), field.Name,
                                               r_.ThroughFields, include) > 0 &&
                   include;
    info.Must = orvReps_Values::MatchInList(0, -1, QStringLiteral("A"), field.Name, r_.MustFields,
                                            include) > 0 &&
                include;
    infos.HasThrough |= info.Through;
    infos.HasMust |= info.Must;
  }
  // The lists are used up once the fields are marked.
  r_.ThroughFields.clear();
  r_.MustFields.clear();
  // By name, the shared format is required and must not be empty; both shared formats are then
  // prepared without field info.
  if (!r_.ByOrder) {
    if (!hasCommon || !infos.CommonFormat.Parse(commonFormat) || infos.CommonFormat.Empty() ||
        (hasCommonNull && !infos.CommonNullFormat.Parse(commonNull))) {
      err = etBadFormat;
      return false;
    }
    if (!PrepareFormat(infos.CommonFormat, nullptr, err) ||
        !PrepareFormat(infos.CommonNullFormat, nullptr, err))
      return false;
  }
  // Each field's own formats are prepared in either mode; an empty one prepares without error.
  for (TAddFieldInfo& info : infos.Items)
    if (!PrepareFormat(info.Format, &info, err) || !PrepareFormat(info.NullFormat, &info, err))
      return false;
  prepared_ = true;
  return true;
}

bool TMatcher::ReadCellByOrder(TReadFileErrType& err, bool& stop) {
  TAddFieldInfo& info = r_.FieldInfos.Items[size_t(fieldIndex_)];
  auto* field = static_cast<TRepsHField*>(info.Field);
  const int start = pos_;
  cellValue_ = Variant::Null();
  bool isNull = false;
  // The null format is tried first; when it fails, reading returns to the cell's start and the end
  // flag is cleared before the value format is tried.
  if (!info.NullFormat.Empty()) {
    isNull = MatchFormat(info.NullFormat, err);
    if (isNull) {
      field->Value = Variant::Null();
    } else {
      pos_ = start;
      r_.AtEnd = false;
    }
  }
  if (!isNull) {
    if (!MatchFormat(info.Format, err)) return false;
    // Values wait in the fields until the last field of the record is read.
    field->Value = cellValue_;
  }
  // After the last field, the record is stored, reading wraps to field 0 and the Top limit is
  // checked.
  if (++fieldIndex_ >= data_.Fields.Count()) {
    data_.AppendCurrent();
    fieldIndex_ = 0;
    stop = TopReached();
  }
  return true;
}

void TMatcher::CompleteRecord() {
  TAddFieldInfos& infos = r_.FieldInfos;
  TRepsRecord& rec = data_.Records->back();
  // A record is kept when there are no Must fields or when at least one Must field was seen; for
  // example, a record with a required field B that never appeared is deleted.
  bool keep = !infos.HasMust;
  for (const TAddFieldInfo& info : infos.Items) keep |= info.Must && info.Seen;
  for (size_t i = 0; i < infos.Items.size(); ++i) {
    TAddFieldInfo& info = infos.Items[i];
    if (!info.Through) continue;
    // A seen Through field becomes the carried value, and an unseen one in a kept record is filled
    // from it.
    if (info.Seen)
      info.ThroughValue = rec.Values[i];
    else if (keep)
      rec.Values[i] = info.ThroughValue;
  }
  if (!keep) data_.DeleteLast();
  recordOpen_ = false;
}

void TMatcher::StartRecord(int repeated) {
  TRepsRecord& rec = data_.AppendNull();
  recordOpen_ = true;
  TAddFieldInfos& infos = r_.FieldInfos;
  for (size_t i = 0; i < infos.Items.size(); ++i) {
    TAddFieldInfo& info = infos.Items[i];
    // With ordered fields, those before the field that restarted the record count as seen, and
    // Through ones are filled from their carried values.
    info.Seen = infos.FieldsOrdered && int(i) < repeated;
    if (info.Seen && info.Through) rec.Values[i] = info.ThroughValue;
  }
}

bool TMatcher::ReadCellByName(TReadFileErrType& err, bool& stop) {
  TAddFieldInfos& infos = r_.FieldInfos;
  const int start = pos_;
  fieldIndex_ = -1;
  cellValue_ = Variant::Null();
  bool matched = false;
  // The shared null format is tried first, and a failure rewinds to the cell's start.
  if (!infos.CommonNullFormat.Empty()) {
    matched = MatchFormat(infos.CommonNullFormat, err);
    if (matched) {
      cellValue_ = Variant::Null();
    } else {
      pos_ = start;
      r_.AtEnd = false;
      fieldIndex_ = -1;
    }
  }
  if (!matched && !MatchFormat(infos.CommonFormat, err)) return false;
  if (fieldIndex_ < 0) return true;  // a field the data object does not have
  TAddFieldInfo& info = infos.Items[size_t(fieldIndex_)];
  if (!recordOpen_) {
    StartRecord(0);
  } else if (info.Seen) {
    CompleteRecord();
    if (TopReached()) {
      stop = true;
      return true;
    }
    StartRecord(fieldIndex_);
  }
  data_.Records->back().Values[size_t(fieldIndex_)] = cellValue_;
  info.Seen = true;
  return true;
}

bool TMatcher::ReadDataArea(TReadFileErrType& err) {
  if (!prepared_ && !PrepareFields(err)) return false;
  const int count = data_.Fields.Count();
  // No fields or a Top of 0 read nothing and still succeed.
  if (count == 0 || r_.Top == 0) return true;
  if (!data_.Records) data_.Records = std::make_unique<TRepsRecords>();
  // Carried values, seen flags and field values start empty for each data area.
  for (TAddFieldInfo& info : r_.FieldInfos.Items) {
    info.Seen = false;
    info.ThroughValue = Variant::Null();
    static_cast<TRepsHField*>(info.Field)->Value = Variant::Null();
  }
  fieldIndex_ = r_.ByOrder ? 0 : -1;
  recordOpen_ = false;
  bool stop = false;
  while (!stop && pos_ < n_) {
    const int start = pos_;
    const bool ok = r_.ByOrder ? ReadCellByOrder(err, stop) : ReadCellByName(err, stop);
    if (!ok) {
      if (err == etNone) err = etOther;
      // A failed cell is rewound, so pos_ points at its start.
      pos_ = start;
      break;
    }
    if (pos_ == start) {  // a cell of no bytes would repeat for ever
      err = etOther;
      break;
    }
  }
  // A by-name record still open at the end is completed; when Top stopped reading, it was
  // completed already.
  if (!r_.ByOrder && recordOpen_ && !stop) CompleteRecord();
  return err == etNone;
}

TReadFileErrType TMatcher::Run(TCellParts& fileFormat, int& errPos) {
  TReadFileErrType err = etNone;
  // The file format's length modes are set here rather than by PrepareFormat, which rejects a data
  // part.
  for (TCellPart& p : fileFormat.Parts)
    p.LenMode = p.PartKind == pkName || p.PartKind == pkSomeSpace || p.PartKind == pkValue
                    ? lmUpToNext
                    : lmOwn;
  try {
    // Running out inside a final SOMESPACE counts as success.
    if (!MatchFormat(fileFormat, err) && err == etCutCell && !fileFormat.Empty() &&
        fileFormat.Parts.back().PartKind == pkSomeSpace)
      err = etNone;
  } catch (const std::exception& error) {
    const auto* ex = dynamic_cast<const Exception*>(&error);
    const QString message = ex ? ex->Message() : QString::fromUtf8(error.what());
    // A conversion that throws is reported at its value's position; the field number, the stored
    // record count and the 1-based byte go into the text, with apostrophes doubled.
    errPos = ValuePos;
    if (fieldIndex_ < 0 || size_t(fieldIndex_) >= r_.FieldInfos.Items.size()) {
      r_.ErrText = orvReps_ReadData::ErrTypeText(etOther);
      r_.ErrWhere = QStringLiteral(": ") + message;
      return etOther;
    }
    r_.ErrText = QStringLiteral(
                     "Ошибка при чтении значения поля №%1 \"%2\", в записи №%3, "
                     "порядковый номер байта: %4")
                     .arg(fieldIndex_)
                     .arg(Doubled(data_.Fields.Item(fieldIndex_).Name))
                     .arg(data_.StoredCount())
                     .arg(ValuePos + 1) +
                 QStringLiteral("\r\n\r\nС сообщением: ") + Doubled(message);
    return etBadValue;
  }
  errPos = pos_;
  return err;
}

// A NUL or an overlong line in a file of texts: the first one's 0-based position.
int FindDamage(const QByteArray& buf, QString& what) {
  const char* b = buf.constData();
  const int n = int(buf.size());
  int lineStart = 0;
  for (int i = 0; i < n; ++i) {
    if (b[i] == '\0') {
      what = QStringLiteral("нулевой байт");
      return i;
    }
    // A line is overlong once a byte's offset within it reaches kMaxLineBytes, and the line's
    // start is reported.
    if (b[i] == '\n')
      lineStart = i + 1;
    else if (i - lineStart >= TRulesReadData::kMaxLineBytes) {
      what = QStringLiteral("строка длиннее %1 байт").arg(TRulesReadData::kMaxLineBytes);
      return lineStart;
    }
  }
  return -1;
}

}  // namespace

// ---- formats and rules ----------------------------------------------------------------------

bool TCellParts::Has(int kind) const {
  for (const TCellPart& p : Parts)
    if (p.PartKind == kind) return true;
  return false;
}

bool TCellParts::Parse(const QString& text) {
  Parts.clear();
  // A part's kind is its word's index in this table; slot 6 has no word.
  static const char* const words[] = {"VALUE", "NAME",   "SOMESPACE", "WHITESPACE",
                                      "SYMBS", "VALLEN", nullptr,     "DATA"};
  int pos = 1;
  QString item;
  bool more = !text.isEmpty();
  while (more) {
    more = orvReps_Lib::NextUnescapedItem(item, text, pos, QLatin1Char('+'));
    item = item.trimmed();
    if (item.isEmpty()) continue;
    TCellPart part;
    // A quoted item becomes a constant without its first and last characters.
    if (item.startsWith(QLatin1Char('\''))) {
      part.Constant = ToAnsi(item.mid(1, item.size() - 2));
    } else {
      QString word, args;
      // Only an item whose call syntax does not split fails the parse. An unknown word keeps
      // TCellPart's initial kind, with the item's text as its constant.
      if (!orvReps_Values::SplitCallSyntax(item, word, args)) return false;
      word = UpperCase(word.trimmed());
      part.Constant = ToAnsi(item);
      for (int k = 0; k < 8; ++k)
        if (words[k] && word == QLatin1String(words[k])) part.PartKind = k;
      if (part.PartKind == pkSymbs) part.Args = ToAnsi(args);
    }
    Parts.push_back(part);
  }
  return true;
}

TReadDataCellProp& TReadDataCellProps::FindOrAdd(int byType, const QString& name, int forMode,
                                                 const QString& filter) {
  // Rules are keyed by mode, trimmed upper-cased name, ForMode and Filter, so a repeated key
  // returns the same rule to update.
  const QString upper = UpperCase(name.trimmed());
  for (auto& p : items_)
    if (p->ByType == byType && p->Name == upper && p->ForMode == forMode && p->Filter == filter)
      return *p;
  auto p = std::make_unique<TReadDataCellProp>();
  p->ByType = byType;
  p->Name = upper;
  p->ForMode = forMode;
  p->Filter = filter;
  // A by-type "*" gets Kind -1, which RuleMatches treats as every kind.
  if (byType) p->Kind = upper == QLatin1String("*") ? -1 : orvReps_Values::FieldKindByName(upper);
  items_.push_back(std::move(p));
  return *items_.back();
}

// ---- reading --------------------------------------------------------------------------------

TReadFileErrType TRulesReadData::ReadBuffer(const QByteArray& buffer, TRepsData& data) {
  ErrText.clear();
  ErrWhere.clear();
  AtEnd = false;
  // A text already set, such as the one Run writes for a bad value, is kept; the file and the line
  // of a position are appended to ErrWhere.
  auto fail = [&](TReadFileErrType type, int pos, const QString& detail) {
    ErrType = type;
    if (ErrText.isEmpty()) ErrText = orvReps_ReadData::ErrTypeText(type);
    if (!detail.isEmpty()) ErrWhere += QStringLiteral(": ") + detail;
    ErrWhere += QStringLiteral("\r\nФайл: %1").arg(FileName);
    if (pos >= 0) ErrWhere += QStringLiteral(", строка %1").arg(LineOf(buffer, pos));
    return type;
  };
  if (badFormat_) return fail(etBadFormat, -1, {});
  if (data.Kind != TRepsData::KindHand || data.Fields.Count() == 0)
    return fail(etOther, -1, QStringLiteral("нет полей для данных файла"));
  ErrType = etNone;
  // Without a file format, nothing is read and the read succeeds.
  if (!HasFileFormat) return etNone;
  TCellParts fileFormat;
  if (!fileFormat.Parse(FileFormatText)) return fail(etBadFormat, -1, {});
  // Files of texts are checked whole first: binary rules may hold any byte.
  bool textOnly = true;
  // Any binary or UTF-16 rule, or any length count, turns off the whole-file check for NUL bytes
  // and long lines.
  for (int i = 0; i < CellProps.Count(); ++i)
    textOnly &= CellProps.Item(i).Encoding != 1 && CellProps.Item(i).Encoding != 2 &&
                CellProps.Item(i).LenBytes <= 0;
  if (textOnly) {
    QString what;
    const int damaged = FindDamage(buffer, what);
    if (damaged >= 0) return fail(etOther, damaged, what);
  }
  TMatcher matcher(*this, buffer, data);
  int errPos = -1;
  const TReadFileErrType result = matcher.Run(fileFormat, errPos);
  if (result == etNone) return etNone;
  // A bad format is reported without a line.
  return fail(result, result == etBadFormat ? -1 : errPos, {});
}

TReadFileErrType TRulesReadData::ReadFile(TRepsData* data) {
  ErrText.clear();
  ErrWhere.clear();
  const auto fail = [this](const QString& text, const QString& detail) {
    ErrType = etOther;
    ErrText = text;
    ErrWhere = QStringLiteral(": ") + detail + QStringLiteral("\r\nФайл: ") + FileName;
    return etOther;
  };
  const QString other = orvReps_ReadData::ErrTypeText(etOther);
  if (!data) return fail(other, QStringLiteral("нет полей для данных файла"));
  QFile file(FileName);
  if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly)) {
    // An existing file that cannot be opened is reported with the system's message; a missing one
    // is reported as not found.
    if (QFileInfo::exists(FileName)) return fail(other, file.errorString());
    ErrType = etOther;
    ErrText = QStringLiteral("Не найден файл: ") + FileName;
    return etOther;
  }
  const QByteArray bytes = file.readAll();
  return ReadBuffer(bytes, *data);
}

namespace orvReps_ReadData {

QString ErrTypeText(TReadFileErrType type) {
  switch (type) {
    case etOther: return QStringLiteral("Ошибка при чтении данных");
    case etCutCell: return QStringLiteral("Досрочное окончание ячейки данных");
    case etBadFormat: return QStringLiteral("Задан неверный формат ячейки");
    // Other types, etBadValue among them, have no text here.
    default: return QString();
  }
}

int EncodingByWord(const QString& word, int& codePage) {
  static const struct {
    const char* Word;
    int Encoding, CodePage;
  } table[] = {{"BINARY", 1, dcpNone}, {"UNICODE", 2, dcpNone}, {"OEM", 3, dcpOem},
               {"KOI8R", 3, dcpKoi8R}, {"KOI8U", 3, dcpKoi8U},  {"ISO", 3, dcpIso},
               {"UTF8", 3, dcpUtf8},   {"UTF-8", 3, dcpUtf8}};
  // Words are compared trimmed and upper-cased, and both UTF8 and UTF-8 are accepted.
  const QString w = UpperCase(word.trimmed());
  for (const auto& t : table)
    if (w == QLatin1String(t.Word)) {
      codePage = t.CodePage;
      return t.Encoding;
    }
  // An unknown word gives encoding 4 with no code page, which Convert reads as ANSI text.
  codePage = dcpNone;
  return 4;
}

}  // namespace orvReps_ReadData
