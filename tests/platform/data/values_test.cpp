// Stored value forms, parameter lists and field conversions that need no server.
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/data/params.h"
#include "platform/data/rowset.h"
#include "platform/data/valuecodec.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Each case decodes a server text for one field type and must match both the Variant kind and the
// value. Currency cases expect raw counts of ten-thousandths: "$1,234.56" is 1234.56 × 10000 =
// 12345600. A parenthesized amount reads as negative, and "0.00005" rounds up to raw 1.
TEST(ValueCodec, ServerTextsDecodeToTheFieldKinds) {
  struct Case {
    TFieldType type;
    const char* text;
    Variant expected;
  };
  // Texts past a Currency's range, the 18-digit BCD and the last money case, are expected back as
  // doubles. "-Infinity" maps to -HUGE_VAL, and "24:00:00" maps to a full day, 1.0.
  const Case cases[] = {
      {ftSmallint, "-32768", Variant::FromSmallint(-32768)},
      {ftInteger, "2147483647", 2147483647},
      {ftLargeint, "-9223372036854775808", qint64(LLONG_MIN)},
      {ftFloat, "0.1", 0.1},
      {ftFloat, "-Infinity", -HUGE_VAL},
      {ftBCD, "-12.3456", Currency::FromRaw(-123456)},
      {ftBCD, "0.00005", Currency::FromRaw(1)},                // the fifth decimal rounds
      {ftBCD, "123456789012345678", 123456789012345678.0},     // beyond a Currency
      {ftCurrency, "$1,234.56", Currency::FromRaw(12345600)},  // money in its locale's form
      {ftCurrency, "-$0.50", Currency::FromRaw(-5000)},
      {ftCurrency, "($5.00)", Currency::FromRaw(-50000)},
      {ftCurrency, "1 234 567,8 \u20bd", Currency::FromRaw(12345678000)},
      {ftCurrency, "-$92,233,720,368,547,758.08", -92233720368547758.08},
      {ftBoolean, "t", true},
      {ftDate, "2024-02-29", Variant::FromDate(EncodeDate(2024, 2, 29))},
      {ftDateTime, "2024-02-29 13:45:30.5+03",
       Variant::FromDate(EncodeDateTime(2024, 2, 29, 13, 45, 30, 500))},
      {ftDateTime, "1899-12-29 06:00:00", Variant::FromDate(-1.25)},
      {ftTime, "24:00:00", Variant::FromDate(1.0)},
      {ftString, "Ёлка", "Ёлка"},
  };
  // In the datetime cases the +03 suffix leaves the written clock time, and ".5" reads as 500 ms.
  // Six o'clock on the day before the zero date is expected as -1.25, day -1 with the quarter day
  // added away from zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Variant v = valuecodec::Decode(c.type, QByteArrayView(c.text));
    // Checking the kind separately means the == below cannot pass on a value of the wrong kind,
    // whatever cross-kind comparison it allows.
    EXPECT_EQ(v.VType(), c.expected.VType());
    EXPECT_TRUE(v == c.expected) << v.ToString().toStdString();
  }
  // Refusals come as EConvertError: junk after the digits, a day February 2024 lacks, and a
  // currency symbol with no amount.
  EXPECT_THROW(valuecodec::Decode(ftInteger, "12x"), EConvertError);
  EXPECT_THROW(valuecodec::Decode(ftDate, "2024-02-30"), EConvertError);
  EXPECT_THROW(valuecodec::Decode(ftCurrency, "$"), EConvertError);
}

// Each value must survive Encode then Decode unchanged. So the text must keep enough digits for
// 1/3 and 1e300, the raw -5, 999 ms and a negative date.
TEST(ValueCodec, EncodeReadsBackTheSameValue) {
  const std::pair<TFieldType, Variant> cases[] = {
      {ftFloat, 1.0 / 3},
      {ftFloat, 1e300},
      {ftBCD, Currency::FromRaw(-5)},
      {ftDateTime, Variant::FromDate(EncodeDateTime(1999, 12, 31, 23, 59, 59, 999))},
      {ftDateTime, Variant::FromDate(-1.25)},
      {ftLargeint, qint64(1) << 40},
      {ftString, "a\tb"},
  };
  for (const auto& [type, value] : cases) {
    SCOPED_TRACE(value.ToString().toStdString());
    EXPECT_TRUE(valuecodec::Decode(type, valuecodec::Encode(type, value)) == value);
  }
  // With ftUnknown, ParamText picks the text form from the value's own kind: an ISO date, "t" for
  // true, "2.5" for the double.
  EXPECT_EQ(valuecodec::ParamText(Variant::FromDate(EncodeDate(2024, 1, 2)), ftUnknown),
            "2024-01-02");
  EXPECT_EQ(valuecodec::ParamText(Variant(true), ftUnknown), "t");
  EXPECT_EQ(valuecodec::ParamText(Variant(2.5), ftUnknown), "2.5");
  // Text that is no integer is refused on encoding; only the base Exception type is required here.
  EXPECT_THROW(valuecodec::Encode(ftInteger, Variant("abc")), Exception);
}

// Texts decode as Qt's UTF-8 decoder reads them, invalid and unusual sequences included.
TEST(ValueCodec, TextCellsReadAsUtf8) {
  const QByteArray cases[] = {
      "plain ASCII",
      "\xd0\xa0\xd0\xb5\xd0\xb3\xd0\xb8\xd0\xbe\xd0\xbd 7",  // Регион 7
      QByteArray("a\0b", 3),                                 // an embedded NUL stays
      "\xc2\xa0\xdf\xbf",                                    // the ends of two bytes
      "\xe2\x82\xac and \xf0\x9f\x98\x80",                   // three and four bytes
      "\xef\xbb\xbf-BOM",                                    // a byte order mark
      "cut \xd0",                                            // a sequence cut short
      "\xd0 space",                                          // a lead byte, no follower
      "\x80 lone",                                           // a continuation byte alone
      "\xc0\x80 \xc1\xbf",                                   // overlong forms
      "\xff\xfe",                                            // never in UTF-8
      QByteArray(300, 'x') + "\xd0\x96",                     // longer than a short text
  };
  for (const QByteArray& c : cases) {
    // Both string kinds must give exactly what QString::fromUtf8 gives, including replacement
    // characters for malformed bytes. The hex dump names the failing case.
    EXPECT_EQ(valuecodec::Decode(ftString, c).ToString(), QString::fromUtf8(c)) << c.toHex().data();
    EXPECT_EQ(valuecodec::Decode(ftWideString, c).ToString(), QString::fromUtf8(c));
  }
  // An empty cell gives an empty string, not an error.
  EXPECT_TRUE(valuecodec::Decode(ftString, "").ToString().isEmpty());
}

// Rows written in place read as stored ones; one given up leaves no row behind.
TEST(Rowset, RowsWrittenInPlaceKeepTheirCells) {
  // Three columns with default descriptions; only cell bytes and nulls are checked.
  Rowset rows(std::vector<RowsetColumn>(3));
  // Writes cell 0 from a, a null cell 1, and cell 2 from c straight into the rowset. The row
  // counts only if Commit runs before the writer goes out of scope.
  const auto write = [&rows](const QByteArray& a, const QByteArray& c, bool commit) {
    Rowset::RowWriter w(rows, 100);
    // Next gives where the cell's bytes go, and EndCell then sets the cell's length to the bytes
    // copied. An empty array copies nothing and leaves an empty, non-null cell.
    std::memcpy(w.Next(), a.constData(), size_t(a.size()));
    w.EndCell(a.size());
    w.NullCell();
    std::memcpy(w.Next(), c.constData(), size_t(c.size()));
    w.EndCell(c.size());
    if (commit) w.Commit();
  };
  write("first", "", true);
  // Not committed, so the writer's destruction must drop it, and the third write becomes row 1.
  write("given up", "x", false);
  write("", "third", true);
  // A row appended from prepared cells. The default-built middle cell must read as null, like the
  // written ones.
  RowsetCell cells[3] = {{"4", 1, false}, {}, {"four", 4, false}};
  rows.Append(cells);
  // Two committed rows plus the appended one; the abandoned row is absent.
  ASSERT_EQ(rows.RowCount(), 3);
  const char* expected[3][2] = {{"first", ""}, {"", "third"}, {"4", "four"}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(rows.Cell(r, 0).toByteArray(), QByteArray(expected[r][0]));
    EXPECT_TRUE(rows.IsNull(r, 1));
    // The empty texts, row 0 column 2 and row 1 column 0, stay non-null.
    EXPECT_FALSE(rows.IsNull(r, 0) || rows.IsNull(r, 2));
    EXPECT_EQ(rows.Cell(r, 2).toByteArray(), QByteArray(expected[r][1]));
  }
}

TEST(ValueCodec, TimesWithAZoneMoveIntoTheColumnsZone) {
  RowsetColumn column;
  column.type = ftTime;
  column.zoneOffset = 3 * 3600 + 1800;  // +03:30
  struct Case {
    const char* text;
    int h, m, s, ms;
  };
  // A zoned time goes to UTC, then into the column's +03:30. For example, 08:30+00 becomes 12:00.
  // 00:10+05 is 19:10 UTC the day before, which becomes 22:40. 12:00 − 4:02:33 = 07:57:27 UTC,
  // which becomes 11:27:27.
  const Case cases[] = {
      {"12:00:00+03:30", 12, 0, 0, 0},    {"08:30:00+00", 12, 0, 0, 0},
      {"23:15:00.125-01", 3, 45, 0, 125},  // past midnight: the time of day wraps
      {"00:10:00+05", 22, 40, 0, 0},      {"12:00:00+04:02:33", 11, 27, 27, 0},
      {"12:00:00", 12, 0, 0, 0},  // no zone: already the column's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(valuecodec::Decode(column, QByteArrayView(c.text)) ==
                Variant::FromDate(EncodeTime(c.h, c.m, c.s, c.ms)));
  }
  // 24:00 in the column's own zone stays a full day, 1.0, rather than wrapping to midnight.
  EXPECT_TRUE(valuecodec::Decode(column, "24:00:00+03:30") == Variant::FromDate(1.0));
  // Zone parts need two-digit hours and minutes, nothing trailing, and something after the sign.
  for (const char* bad : {"12:00:00+3", "12:00:00+03:3", "12:00:00+03x", "12:00+"})
    EXPECT_THROW(valuecodec::Decode(column, QByteArrayView(bad)), EConvertError) << bad;

  const Variant value = Variant::FromDate(EncodeTime(9, 5, 0, 0));
  // Encode appends the column's zone, and decoding that text returns the same time.
  EXPECT_EQ(valuecodec::Encode(column, value), "09:05:00+03:30");
  EXPECT_TRUE(valuecodec::Decode(column, valuecodec::Encode(column, value)) == value);
  // -(4·3600 + 2·60 + 33) = -14553 seconds, so the zone is written with a third, seconds field.
  column.zoneOffset = -(4 * 3600 + 2 * 60 + 33);
  EXPECT_EQ(valuecodec::Encode(column, value), "09:05:00-04:02:33");
}

TEST(Params, ParseKeepsSurvivorsAndOrder) {
  TParams params;
  // :a and :A count as one parameter, so three markers give two.
  params.ParseSQL("select :A, :B, :a", true);
  ASSERT_EQ(params.Count(), 2);
  // SetAsDate types the parameter ftDate (checked below), and the half day is gone on reading:
  // midnight comes back.
  params.ParamByName("B")->SetAsDate(EncodeDate(2020, 1, 1) + 0.5);
  params.ParamByName("A")->SetValue(7);
  EXPECT_EQ(params.ParamByName("A")->DataType(), ftInteger);  // typed by its first value
  EXPECT_EQ(params.ParamByName("B")->AsDateTime(), EncodeDate(2020, 1, 1));
  // The marker inside the -- comment is replaced and counted too. A keeps its 7, b keeps B's date
  // type under its new spelling, and C is new at the front.
  const QString text = params.ParseSQL("select :C, :b -- :A\n", true);
  EXPECT_EQ(text, "select ?, ? -- ?\n");
  ASSERT_EQ(params.Count(), 3);
  EXPECT_EQ(params.Items(0)->Name(), "C");
  EXPECT_EQ(params.Items(1)->Name(), "b");
  EXPECT_EQ(params.Items(1)->DataType(), ftDate);
  EXPECT_EQ(params.Items(2)->AsInteger(), 7);
  // An index at or past Count throws.
  EXPECT_THROW(params.Items(3), Exception);
  try {
    params.ParamByName("Z");
    FAIL();
  } catch (const EDatabaseError& e) {
    // The whole message is compared, with the missing name in quotes.
    EXPECT_EQ(e.Message(), "Parameter \"Z\" not found");
  }
  TParams copy;
  // Assign copies the list, and IsEqual compares names and values. Changing one value in the copy
  // breaks equality, and AssignValues restores it.
  copy.Assign(&params);
  EXPECT_TRUE(copy.IsEqual(&params));
  copy.ParamByName("C")->SetValue("x");
  EXPECT_FALSE(copy.IsEqual(&params));
  params.AssignValues(&copy);
  EXPECT_TRUE(copy.IsEqual(&params));
  // ParamValues takes semicolon-separated names and returns an array in that order, so element 0
  // is C.
  EXPECT_EQ(params.ParamValues("C;A").ArrayGet(0).ToString(), "x");
}

// Each refused setter must throw without writing, so N is still null afterwards.
TEST(FieldConversions, BadValuesRaiseAndLeaveTheRecord) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("N", ftInteger);
  ds.FieldDefs().Add("S", ftSmallint);
  ds.FieldDefs().Add("F", ftFloat);
  ds.FieldDefs().Add("B", ftBoolean);
  ds.FieldDefs().Add("D", ftDateTime);
  ds.CreateDataSet();
  ds.Append();
  TField* n = ds.FieldByName("N");
  EXPECT_THROW(n->SetAsString("abc"), EConvertError);
  // 40000 is past a smallint's 32767, a range error rather than a conversion error.
  EXPECT_THROW(ds.FieldByName("S")->SetAsInteger(40000), ERangeError);
  EXPECT_THROW(ds.FieldByName("B")->SetAsString("maybe"), EDatabaseError);
  EXPECT_THROW(ds.FieldByName("D")->SetAsString("31.02.2024"), EConvertError);
  EXPECT_THROW(n->AsDateTime(), EDatabaseError);  // no such conversion for integers
  EXPECT_TRUE(n->IsNull());
  // Blanks around the digits are accepted.
  n->SetAsString(" 12 ");
  ds.FieldByName("F")->SetValue("2.5");
  ds.FieldByName("B")->SetAsString("t");
  ds.FieldByName("D")->SetAsString("2024-02-29 10:00");
  ds.Post();
  EXPECT_EQ(n->AsInteger(), 12);
  EXPECT_EQ(ds.FieldByName("F")->AsFloat(), 2.5);
  EXPECT_TRUE(ds.FieldByName("B")->AsBoolean());
  // A true boolean prints as "True" whatever text set it.
  EXPECT_EQ(ds.FieldByName("B")->AsString(), "True");
  EXPECT_EQ(ds.FieldByName("D")->AsDateTime(), EncodeDateTime(2024, 2, 29, 10, 0, 0, 0));
  // The cast reaches SetDisplayFormat; F was created as ftFloat.
  static_cast<TFloatField*>(ds.FieldByName("F"))->SetDisplayFormat("0.00");
  EXPECT_EQ(ds.FieldByName("F")->DisplayText(), "2.50");
  EXPECT_EQ(ds.FieldByName("F")->Text(), "2.50");  // no edit format: the display format
}

TEST(FieldConversions, IntegerTextsAreTakenExactly) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("L", ftLargeint);
  ds.FieldDefs().Add("N", ftInteger);
  ds.CreateDataSet();
  ds.Append();
  TField* l = ds.FieldByName("L");
  // Beyond 2^53 a detour through a double would change the last digits.
  for (const char* text : {"9007199254740993", "-9223372036854775807", "+9223372036854775807"}) {
    SCOPED_TRACE(text);
    l->SetAsString(text);
    // Compared with QString's own exact 64-bit parse, so any loss through a double would show.
    EXPECT_EQ(l->AsLargeInt(), QString(text).toLongLong());
    // AsString writes the digits back in plain form; the leading + is dropped.
    EXPECT_EQ(l->AsString(), QString::number(QString(text).toLongLong()));
  }
  l->SetText(" 12345678901234567 ");
  EXPECT_EQ(l->AsLargeInt(), 12345678901234567LL);
  l->SetDisplayFormat("#,##0");
  EXPECT_EQ(l->DisplayText(), "12 345 678 901 234 567");  // shown with every digit too
  // 2147483648 is one past the integer maximum, so it raises a range error rather than a
  // conversion error.
  EXPECT_THROW(ds.FieldByName("N")->SetAsString("2147483648"), ERangeError);
  ds.FieldByName("N")->SetAsString("1e3");  // other whole number texts read as before
  EXPECT_EQ(ds.FieldByName("N")->AsInteger(), 1000);
  // A fraction is refused, not rounded, and the value stays.
  try {
    ds.FieldByName("N")->SetAsString("1.6");
    ADD_FAILURE() << "1.6 taken";
  } catch (const EConvertError& e) {
    // The message names the field in quotes.
    EXPECT_TRUE(e.Message().contains("\"N\"")) << e.Message().toStdString();
  }
  EXPECT_EQ(ds.FieldByName("N")->AsInteger(), 1000);
  // Empty text sets the field to null.
  ds.FieldByName("N")->SetAsString("");
  EXPECT_TRUE(ds.FieldByName("N")->IsNull());
}

// Typed text a field cannot take is refused in the user's language, with the text and the
// field's caption; the value stays.
TEST(FieldConversions, TypedTextIsRefusedInRussian) {
  TMemDataSet ds(nullptr);
  for (auto [name, type] : {std::pair{"F", ftFloat}, {"C", ftCurrency}, {"BC", ftBCD},
                            {"FB", ftFMTBcd}, {"N", ftInteger}, {"S", ftSmallint},
                            {"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}, {"B", ftBoolean}})
    ds.FieldDefs().Add(QString::fromLatin1(name), type);
  ds.CreateDataSet();
  ds.Append();
  // Each caption becomes "Поле " plus the name, so the messages quote the caption, not the field
  // name.
  for (int i = 0; i < ds.Fields().Count(); ++i)
    ds.Fields()[i]->SetDisplayLabel(QStringLiteral("Поле ") + ds.Fields()[i]->FieldName());
  // A dot and a comma both count as the decimal point, so text holding two of them ("1.5,5") is
  // refused. The smallint refusal also reports the limits.
  const struct {
    const char* field;
    const char* text;
    const char* message;
  } cases[] = {
      {"F", "1.2.3", "Неверное числовое значение \"1.2.3\" в поле \"Поле F\""},
      {"C", "12р", "Неверное числовое значение \"12р\" в поле \"Поле C\""},
      {"BC", "1,5,5", "Неверное числовое значение \"1,5,5\" в поле \"Поле BC\""},
      {"F", "1.5,5", "Неверное числовое значение \"1.5,5\" в поле \"Поле F\""},
      {"C", "1,5р", "Неверное числовое значение \"1,5р\" в поле \"Поле C\""},
      {"N", "7,5", "Неверное целое значение \"7,5\" в поле \"Поле N\""},
      {"FB", "--1", "Неверное числовое значение \"--1\" в поле \"Поле FB\""},
      {"N", "abc", "Неверное целое значение \"abc\" в поле \"Поле N\""},
      {"N", "2.5", "Неверное целое значение \"2.5\" в поле \"Поле N\""},
      {"S", "40000",
       "Значение 40000 в поле \"Поле S\" вне допустимых пределов: от -32768 до 32767"},
      {"D", "31.02.2024", "Неверная дата \"31.02.2024\" в поле \"Поле D\""},
      {"T", "25:61", "Неверное время \"25:61\" в поле \"Поле T\""},
      {"DT", "завтра", "Неверные дата и время \"завтра\" в поле \"Поле DT\""},
      {"B", "может", "Неверное логическое значение \"может\" в поле \"Поле B\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TField* f = ds.FieldByName(QString::fromLatin1(c.field));
    try {
      f->SetText(QString::fromUtf8(c.text));
      ADD_FAILURE() << "taken";
    } catch (const Exception& e) {
      // The whole message is compared, not a part.
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
    // Each refusal leaves the field null, since nothing was written.
    EXPECT_TRUE(f->IsNull());
  }
  // A field that may not be changed, and a required one left empty, are refused alike.
  const auto refusal = [](const std::function<void()>& act) {
    try {
      act();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  TField* fixed = ds.FieldByName("F");
  fixed->SetReadOnly(true);
  EXPECT_EQ(refusal([&] { fixed->SetText("1"); }), "Поле \"Поле F\" нельзя изменить");
  fixed->SetReadOnly(false);
  ds.FieldByName("N")->SetRequired(true);
  EXPECT_EQ(refusal([&] { ds.Post(); }), "Поле \"Поле N\" должно быть заполнено");
  // The refused Post leaves the dataset inserting, with the record still open for N to be filled.
  EXPECT_EQ(ds.State(), dsInsert);
}

// With no edit format a number's edit text is its display text, digit groups included: the
// user's edit of "4 640.20" reads back as the number typed plainly would; so does a decimal comma.
TEST(FieldConversions, DigitGroupsOfTheDisplayFormatReadBack) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("F", ftFloat);
  ds.FieldDefs().Add("B", ftFMTBcd);
  ds.FieldDefs().Add("N", ftInteger);
  ds.CreateDataSet();
  ds.Append();
  struct Case {
    const char* field;
    const char* format;
    Variant value;
    const char* shown;
    const char* edited;
    const char* plain;
  } cases[] = {
      {"F", "#,##0.00", Variant(4640.2), "4 640.20", "4 640.25", "4640.25"},
      {"F", "#,##0.00", Variant(-1234567.5), "-1 234 567.50", "-1 234 567.5", "-1234567.5"},
      {"B", "#,##0.00", Variant(4640.2), "4 640.20", "4 640.25", "4640.25"},
      {"N", "#,##0", Variant(12345), "12 345", "12 346", "12346"},
      // A decimal comma, as a Russian keyboard types it, is the decimal point.
      {"F", "#,##0.00", Variant(4640.2), "4 640.20", "77,5", "77.5"},
      {"F", "#,##0.00", Variant(4640.2), "4 640.20", "-1 234,25", "-1234.25"},
      {"B", "#,##0.00", Variant(4640.2), "4 640.20", "4 640,25", "4640.25"},
      {"B", "#,##0.00", Variant(4640.2), "4 640.20", ",5", "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    TField* f = ds.FieldByName(c.field);
    // All three fields are numeric, so the cast holds. "#,##0.00" groups thousands by blanks.
    static_cast<TNumericField*>(f)->SetDisplayFormat(c.format);
    f->SetValue(c.value);
    // With no edit format, Text shows the display form, groups included.
    EXPECT_EQ(f->Text(), c.shown);
    f->SetText(c.edited);
    const Variant grouped = f->Value();
    f->SetText(c.plain);
    // Compared as strings: "4 640.25" must give the same value as "4640.25", and ",5" the same as
    // "0.5".
    EXPECT_EQ(grouped.ToString(), f->Value().ToString());
  }
  // Blanks that group no digits are no number.
  for (const char* text : {"1 2", "12 34", "1234 567", "1 234 56"})
    EXPECT_THROW(ds.FieldByName("F")->SetText(text), EConvertError) << text;
}

TEST(FieldConversions, BlobsTravelThroughStreams) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("B", ftBlob);
  ds.CreateDataSet();
  ds.Append();
  // The length is given because the bytes hold a NUL.
  const QByteArray bytes("\x00\x80\xffz", 4);
  TMemoryStream in;
  in.WriteBuffer(bytes);  // the position is at the end: loading reads from the start
  auto* blob = static_cast<TBlobField*>(ds.FieldByName("B"));
  blob->LoadFromStream(&in);
  ds.Post();
  // All four bytes are kept, the NUL and high bytes included.
  EXPECT_EQ(blob->BlobSize(), 4);
  TMemoryStream out;
  blob->SaveToStream(&out);
  // Saving writes the same bytes back.
  EXPECT_EQ(out.Bytes(), bytes);
  TParam p(nullptr);
  // The same stream, already read by the blob, still gives the parameter all four bytes.
  p.LoadFromStream(&in, ftBlob);
  EXPECT_EQ(p.AsBlob(), bytes);
  // Loading with ftBlob also sets the parameter's type.
  EXPECT_EQ(p.DataType(), ftBlob);
}

}  // namespace
