// The field routines over an in-memory dataset.
#include "core/routines_fields.h"

#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/memdataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

using namespace orvlib;

namespace {

// ID, NAME, AMOUNT, FLAG, D, BIG with one record of values and one of nulls.
class FieldsFixture : public ::testing::Test {
 protected:
  // Six fields of different types, so each reader and writer meets its own type.
  void SetUp() override {
    ds.FieldDefs().Add("ID", ftInteger);
    ds.FieldDefs().Add("NAME", ftString, 20);
    ds.FieldDefs().Add("AMOUNT", ftFloat);
    ds.FieldDefs().Add("FLAG", ftBoolean);
    ds.FieldDefs().Add("D", ftDate);
    ds.FieldDefs().Add("BIG", ftLargeint);
    ds.CreateDataSet();
    // AMOUNT is 0.00003, within the float tolerance of zero and of 0.00005, which the writer tests
    // rely on.
    ds.AppendRecord(
        {1, "Иван", 0.00003, true, Variant::FromDate(EncodeDate(2024, 3, 7)), qint64(-45358)});
    ds.AppendRecord({Null(), Null(), Null(), Null(), Null(), Null()});
    // Tests start on the record of values; Next moves to the all-null one.
    ds.First();
  }
  TField* F(const char* name) { return ds.FieldByName(name); }

  TMemDataSet ds{nullptr};
};

}  // namespace

TEST_F(FieldsFixture, ReadersWithDefaults) {
  EXPECT_EQ(FieldAsStringDef(F("NAME"), "x"), "Иван");
  // A missing field gives the default, but a null string field (below) gives "" rather than the
  // default.
  EXPECT_EQ(FieldAsStringDef(nullptr, "x"), "x");
  EXPECT_EQ(FieldAsIntegerDef(F("ID"), 9), 1);
  EXPECT_EQ(FieldAsIntegerDef(nullptr, 9), 9);
  EXPECT_TRUE(FieldAsBooleanDef(F("FLAG"), false));
  EXPECT_EQ(FieldAsDateTimeDef(F("BIG"), 0), 45358);  // integers count as days, sign dropped
  EXPECT_EQ(FieldAsDateTimeDef(F("D"), 0), EncodeDate(2024, 3, 7));
  EXPECT_EQ(FieldAsDateTimeDef(nullptr, 5), 5);
  ds.Next();
  EXPECT_EQ(FieldAsIntegerDef(F("ID"), 9), 9);  // null gives the default
  EXPECT_EQ(FieldAsFloatDef(F("AMOUNT"), 2.5), 2.5);
  EXPECT_EQ(FieldAsStringDef(F("NAME"), "x"), "");
  // True on the second record only, where every field is null.
  EXPECT_TRUE(AllFieldsNull(&ds));
  ds.First();
  EXPECT_FALSE(AllFieldsNull(&ds));
}

TEST_F(FieldsFixture, WritersWriteOnlyWhatDiffers) {
  // Setters return whether they wrote; an equal value writes nothing and leaves the dataset
  // browsing.
  EXPECT_FALSE(SetFieldString(F("NAME"), "Иван"));
  EXPECT_EQ(ds.State(), dsBrowse);                    // nothing written: still browsing
  EXPECT_FALSE(SetFieldFloat(F("AMOUNT"), 0.00005));  // equal within the tolerance
  EXPECT_FALSE(SetFieldInteger(nullptr, 5));

  EXPECT_TRUE(SetFieldString(F("NAME"), "Пётр"));
  // The first differing write puts the dataset into edit.
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_TRUE(SetFieldInteger(F("ID"), 2));
  EXPECT_TRUE(SetFieldLargeInt(F("BIG"), 7));
  EXPECT_TRUE(SetFieldBoolean(F("FLAG"), false));
  EXPECT_TRUE(SetFieldDateTime(F("D"), EncodeDate(2024, 3, 8)));
  EXPECT_TRUE(SetFieldVariant(F("NAME"), Variant("Анна")));
  // Writing the same text again is equal and reports false.
  EXPECT_FALSE(SetFieldVariant(F("NAME"), Variant("Анна")));
  EXPECT_TRUE(SetFieldFloat(F("AMOUNT"), 5));
  EXPECT_TRUE(SetFieldFloat(F("AMOUNT"), 0.00001));  // a zero clears a non-required field
  EXPECT_TRUE(F("AMOUNT")->IsNull());
  // Posts the pending changes and returns to browse; the values written above stay.
  PostIfEditing(&ds);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(F("NAME")->AsString(), "Анна");
  EXPECT_EQ(F("ID")->AsInteger(), 2);

  // A required null field is always written, even with an equal value.
  ds.Next();
  F("NAME")->SetRequired(true);
  F("AMOUNT")->SetRequired(true);
  // A required null field must be written, so even "" and 0 are stored rather than skipped or
  // turned into null.
  EXPECT_TRUE(MustWriteField(F("NAME")));
  EXPECT_TRUE(SetFieldString(F("NAME"), ""));
  EXPECT_FALSE(F("NAME")->IsNull());
  EXPECT_TRUE(SetFieldFloat(F("AMOUNT"), 0));  // required: gets the value
  EXPECT_FALSE(F("AMOUNT")->IsNull());
  PostIfEditing(&ds);
}

TEST_F(FieldsFixture, ClearCopyAndBooleanText) {
  // ClearField reports whether it nulled the field; a field already null and a required field are
  // left alone and give false.
  EXPECT_TRUE(ClearField(F("NAME")));
  EXPECT_TRUE(F("NAME")->IsNull());
  EXPECT_FALSE(ClearField(F("NAME")));  // already null
  F("ID")->SetRequired(true);
  EXPECT_FALSE(ClearField(F("ID")));

  EXPECT_TRUE(CopyFieldValue(F("NAME"), F("ID")));  // as text
  EXPECT_EQ(F("NAME")->AsString(), "1");
  // A null source copies nothing and gives false.
  EXPECT_FALSE(CopyFieldValue(F("NAME"), nullptr));

  struct Case {
    const char* text;
    bool answer;
    Variant value;
  };
  const Case cases[] = {
      {"Да", true, Variant(true)}, {"нет", true, Variant(false)}, {"+", true, Variant(true)},
      {"0", true, Variant(false)}, {"y", true, Variant(true)},    {"?", false, Variant(true)},
      {"", true, Null()},
  };
  for (const Case& c : cases) {
    // FLAG is reset to true before each case, so the false answer for "?" can be seen leaving it
    // unchanged; "Да", "+" and "y" give true, "нет" and "0" false, "" null.
    SetFieldBoolean(F("FLAG"), true);
    EXPECT_EQ(SetBooleanFieldText(F("FLAG"), QString::fromUtf8(c.text)), c.answer) << c.text;
    EXPECT_TRUE(F("FLAG")->Value() == c.value) << c.text;
  }
  F("FLAG")->SetRequired(true);
  // On a required field empty text stores false instead of null.
  EXPECT_TRUE(SetBooleanFieldText(F("FLAG"), ""));
  EXPECT_FALSE(F("FLAG")->IsNull());
  EXPECT_FALSE(F("FLAG")->AsBoolean());
  EXPECT_FALSE(SetBooleanFieldText(nullptr, "Y"));
  PostIfEditing(&ds);
}

TEST_F(FieldsFixture, DatasetStatesAndReferences) {
  TMemDataSet closed(nullptr);
  // Putting an inactive dataset into edit raises EDatabaseError.
  EXPECT_THROW(EditIfBrowsing(&closed), EDatabaseError);  // an inactive dataset
  EditIfBrowsing(&ds);
  // Repeated calls do no harm: a dataset already editing stays in edit, and closing a closed
  // dataset does nothing.
  EditIfBrowsing(&ds);  // already editing
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Cancel();
  CloseIfActive(&ds);
  EXPECT_FALSE(ds.Active());
  CloseIfActive(&ds);
  ds.Open();

  F("ID")->SetTag(3);
  F("NAME")->SetTag(-5);
  // References match field tags: "3" is ID's tag; "-3" finds ID through the positive tag and adds
  // the "OLD_" prefix; "-5" matches NAME's negative tag exactly and "5" also finds NAME. With no
  // match "-7" leaves only the prefix, "7" and "0" give "", and a non-numeric text comes back
  // unchanged.
  EXPECT_EQ(FieldRefToName(&ds, "3"), "ID");
  EXPECT_EQ(FieldRefToName(&ds, "-3"), "OLD_ID");
  EXPECT_EQ(FieldRefToName(&ds, "-5"), "NAME");
  EXPECT_EQ(FieldRefToName(&ds, "5"), "NAME");
  EXPECT_EQ(FieldRefToName(&ds, "-7"), "OLD_");
  EXPECT_EQ(FieldRefToName(&ds, "7"), "");
  EXPECT_EQ(FieldRefToName(&ds, "0"), "");
  EXPECT_EQ(FieldRefToName(&ds, "AMOUNT"), "AMOUNT");
}
