#include "platform/rtl/textfile.h"

#include <gtest/gtest.h>

namespace {

// Built from QChar: Qt's UTF-16 and UTF-8 conversions would skip a leading U+FEFF.
const QChar kMark(0xFEFF);

const char* Name(TTextFileEncoding e) {
  switch (e) {
    case TTextFileEncoding::Ansi: return "Ansi";
    case TTextFileEncoding::Utf8: return "Utf8";
    case TTextFileEncoding::Utf8Bom: return "Utf8Bom";
    case TTextFileEncoding::Utf16LeBom: return "Utf16LeBom";
  }
  return "?";
}

}  // namespace

// Only the first mark is the file's; a U+FEFF after it is text.
TEST(TextFile, ReadingDropsExactlyOneMark) {
  const TDecodedText three = DecodeTextFile("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF");
  EXPECT_EQ(three.encoding, TTextFileEncoding::Utf8Bom);
  EXPECT_EQ(three.text, QString(2, kMark));

  const TDecodedText wide = DecodeTextFile(QByteArray("\xFF\xFE\xFF\xFEx\0", 6));
  EXPECT_EQ(wide.encoding, TTextFileEncoding::Utf16LeBom);
  EXPECT_EQ(wide.text, kMark + QString("x"));
}

// Every text reads back as written; a text that its encoding would not carry back is written
// as marked UTF-8, and the others keep their encoding.
TEST(TextFile, WrittenTextReadsBack) {
  using E = TTextFileEncoding;
  const QString bomText = kMark + QString("text");
  const struct {
    QString text;
    E written, readsAs;
  } cases[] = {
      {"Привет\r\nline", E::Ansi, E::Ansi},
      {"Ёлка", E::Utf8, E::Utf8},
      {"Ёлка", E::Utf8Bom, E::Utf8Bom},
      {"", E::Utf8Bom, E::Utf8Bom},
      {"日本", E::Ansi, E::Utf8Bom},
      {QString(2, kMark), E::Utf8Bom, E::Utf8Bom},
      {bomText, E::Utf8, E::Utf8Bom},
      {bomText, E::Ansi, E::Utf8Bom},
      {bomText, E::Utf16LeBom, E::Utf16LeBom},
      {"п»їtext", E::Ansi, E::Utf8Bom},  // the 1251 bytes of a UTF-8 mark
      {"яюtext", E::Ansi, E::Utf8Bom},   // the 1251 bytes of a UTF-16 mark
      {"Рџ", E::Ansi, E::Utf8Bom},       // 1251 bytes D0 9F: UTF-8 for "П"
  };
  for (const auto& c : cases) {
    const TDecodedText back = DecodeTextFile(EncodeTextFile(c.text, c.written));
    EXPECT_EQ(back.text, c.text) << Name(c.written);
    EXPECT_EQ(back.encoding, c.readsAs)
        << c.text.toStdString() << " written as " << Name(c.written);
  }
}
