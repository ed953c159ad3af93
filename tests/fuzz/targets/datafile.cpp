// Report data files: the input is the reader's rules, a line each, then "\n====\n" and the
// file's bytes. Any rules over any bytes end in a result and a message, never in a crash, a
// hang or an exception; a failed read says why.
//   fields NAME t,...   (t: s i f d b)     relation N      top N      ordered
//   fileformat TEXT     format NAMES TEXT  null NAMES TEXT
//   enc NAMES WORD      vlen NAMES N       lenbytes NAMES N           must LIST / through LIST
#include "fuzz.h"

#include "platform/rtl/codepage.h"
#include "reports/run/data_objects.h"
#include "reports/run/data_file_reader.h"

#include <QtCore/QStringList>

namespace {

TFieldType KindOf(const QString& letter) {
  if (letter == QLatin1String("i")) return ftInteger;
  if (letter == QLatin1String("f")) return ftFloat;
  if (letter == QLatin1String("d")) return ftDateTime;
  if (letter == QLatin1String("b")) return ftBoolean;
  return ftString;
}

void ApplyLine(const QString& line, TRulesReadData& rules, TRepsData& data) {
  const QString word = line.section(QLatin1Char(' '), 0, 0);
  const QString rest = line.section(QLatin1Char(' '), 1);
  const QString names = rest.section(QLatin1Char(' '), 0, 0);
  const QString arg = rest.section(QLatin1Char(' '), 1);
  auto each = [&](auto set) {
    for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
      set(rules.CellProps.FindOrAdd(0, n, 0, QString()));
  };
  if (word == QLatin1String("fields")) {
    data.Fields.Clear();
    for (const QString& f : rest.split(QLatin1Char(','), Qt::SkipEmptyParts))
      data.Fields.AddValueField(f.trimmed().section(QLatin1Char(' '), 0, 0),
                                KindOf(f.trimmed().section(QLatin1Char(' '), 1, 1)), 4);
  } else if (word == QLatin1String("relation")) {
    rules.Relation = rest.toInt() % 3;
  } else if (word == QLatin1String("top")) {
    rules.Top = rest.toInt();
  } else if (word == QLatin1String("ordered")) {
    rules.FieldInfos.FieldsOrdered = true;
  } else if (word == QLatin1String("must")) {
    rules.MustFields = rest;
  } else if (word == QLatin1String("through")) {
    rules.ThroughFields = rest;
  } else if (word == QLatin1String("fileformat")) {
    rules.FileFormatText = rest;
    rules.HasFileFormat = true;
  } else if (word == QLatin1String("format")) {
    each([&](TReadDataCellProp& p) { p.HasFormat = true, p.Format = arg; });
  } else if (word == QLatin1String("null")) {
    each([&](TReadDataCellProp& p) { p.HasNullFormat = true, p.NullFormat = arg; });
  } else if (word == QLatin1String("enc")) {
    int page = 0;
    const int encoding = orvReps_ReadData::EncodingByWord(arg, page);
    each([&](TReadDataCellProp& p) { p.Encoding = encoding, p.CodePage = page; });
  } else if (word == QLatin1String("vlen")) {
    each([&](TReadDataCellProp& p) { p.ValueLen = arg.toInt() % 64; });
  } else if (word == QLatin1String("lenbytes")) {
    each([&](TReadDataCellProp& p) { p.LenBytes = arg.toInt() % 16; });
  }
}

}  // namespace

ORV_FUZZ_TARGET(datafile) {
  QByteArray rulesText, file;
  orvfuzz::Split(orvfuzz::Bytes(data, size), rulesText, file);
  TRepsData repsData;
  repsData.BindKind(TRepsData::KindHand);
  TRulesReadData rules;
  rules.FileName = QStringLiteral("fuzz.txt");
  for (const QString& line : QString::fromUtf8(rulesText).split(QLatin1Char('\n')))
    ApplyLine(line.trimmed(), rules, repsData);
  const TReadFileErrType result = rules.ReadBuffer(file, repsData);
  if (result != etNone && rules.ErrText.isEmpty()) orvfuzz::Fail("a failed read says nothing");
  if (repsData.Records)
    for (const TRepsRecord& r : *repsData.Records)
      if (int(r.Values.size()) != repsData.Fields.Count()) orvfuzz::Fail("a record of another size");
}
