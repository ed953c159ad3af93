/*
 * Declares the field classes, one per data type, each deriving from TField and overriding only the
 * typed getters, setters, text and width hooks its type needs. There are six families: strings,
 * integers (small, word, auto-increment and large), floats (currency and both BCD kinds),
 * booleans, date and time values, and binary data including blobs, memos and graphics. In several
 * classes the setters funnel into one setter, so one override decides how every input kind is
 * stored. DataSize gives the size each type reports, and subclasses narrow or widen it.
 */
#pragma once
// The field classes, one per data type. Each sets its type and overrides the conversions
// its type needs; the program derives its own field classes from these.
#include "platform/data/field.h"

class TStream;

class TStringField : public TField {
  ORV_CLASS(TStringField, TField)
  explicit TStringField(TComponent* owner);
  bool FixedChar() const { return fixedChar_; }
  void SetFixedChar(bool on) { fixedChar_ = on; }
  // Reports one more than Size, so a Size of 20 gives 21.
  int DataSize() const override { return Size() + 1; }

 protected:
  QString GetAsString() const override;
  int GetAsInteger() const override;
  qint64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsIntegerValue(int value) override;
  void SetAsLargeIntValue(qint64 value) override;
  void SetAsFloatValue(double value) override;
  void SetAsBooleanValue(bool value) override;
  void SetTextValue(const QString& text) override;
  // Caps the width at 64 and falls back to 20 when Size is 0 or less. A Size of 100 gives 64, a
  // Size of 10 gives 10, and a Size of 0 gives 20.
  int GetDefaultWidth() const override { return Size() > 0 ? qMin(Size(), 64) : 20; }

 private:
  bool fixedChar_ = false;
};

class TWideStringField : public TStringField {
  ORV_CLASS(TWideStringField, TStringField)
  explicit TWideStringField(TComponent* owner);
  // Doubles the string field's count, so a Size of 20 gives (20 + 1) * 2 = 42.
  int DataSize() const override { return (Size() + 1) * 2; }
};

// Base of the number fields: right-aligned, with display and edit formats.
class TNumericField : public TField {
  ORV_CLASS(TNumericField, TField)
  explicit TNumericField(TComponent* owner);

 protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString& value) override;
  void GetText(QString& text, bool displayText) const override;
  // The integer and float fields call this from IsValidChar, passing false and true for
  // allowPoint, so only the float family accepts a decimal point.
  bool IsNumberChar(QChar c, bool allowPoint) const;
};

class TIntegerField : public TNumericField {
  ORV_CLASS(TIntegerField, TNumericField)
  explicit TIntegerField(TComponent* owner);
  // Four for the plain integer; the smallint, word and large-integer subclasses override this with
  // 2, 2 and 8, while the auto-increment field inherits 4.
  int DataSize() const override { return 4; }
  qint64 MinValue() const { return minValue_; }
  qint64 MaxValue() const { return maxValue_; }
  void SetMinValue(qint64 v) { minValue_ = v; }
  void SetMaxValue(qint64 v) { maxValue_ = v; }
  // Passes false for allowPoint, so a decimal point is not a valid edit character here.
  bool IsValidChar(QChar c) const override { return IsNumberChar(c, false); }

 protected:
  // A whole number is taken digit for digit (a bigint beyond 2^53 too).
  void SetAsStringValue(const QString& value) override;
  int GetAsInteger() const override;
  qint64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  void SetVarValue(const Variant& value) override;
  void SetAsIntegerValue(int value) override;
  void SetAsLargeIntValue(qint64 value) override;
  void SetAsFloatValue(double value) override;
  void SetAsBooleanValue(bool value) override;
  // Stores a value after the range check of the field's type.
  void StoreInteger(qint64 value);
  // These bounds are protected and start at the int range, so a subclass can set its own type's
  // bounds in place of the int range.
  qint64 typeMin_ = INT_MIN;
  qint64 typeMax_ = INT_MAX;

 private:
  // These user bounds are separate from typeMin_ and typeMax_ and both start at 0.
  qint64 minValue_ = 0;
  qint64 maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
  ORV_CLASS(TSmallintField, TIntegerField)
  explicit TSmallintField(TComponent* owner);
  // Reports 2 bytes, half of the inherited 4.
  int DataSize() const override { return 2; }
};

class TWordField : public TIntegerField {
  ORV_CLASS(TWordField, TIntegerField)
  explicit TWordField(TComponent* owner);
  // Reports 2 bytes, the same as the smallint field.
  int DataSize() const override { return 2; }
};

class TAutoIncField : public TIntegerField {
  // Adds no overrides beyond its constructor, so it keeps the integer field's DataSize of 4 and
  // its conversions.
  ORV_CLASS(TAutoIncField, TIntegerField)
  explicit TAutoIncField(TComponent* owner);
};

class TLargeintField : public TIntegerField {
  ORV_CLASS(TLargeintField, TIntegerField)
  explicit TLargeintField(TComponent* owner);
  // Reports 8 bytes, twice the inherited 4.
  int DataSize() const override { return 8; }

 protected:
  // Fixed at 15 characters, while the integer base takes the TField default.
  int GetDefaultWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
  ORV_CLASS(TFloatField, TNumericField)
  explicit TFloatField(TComponent* owner);
  // Reports 8 bytes, and every subclass in the float family inherits this.
  int DataSize() const override { return 8; }
  int Precision() const { return precision_; }
  void SetPrecision(int p);
  bool Currency() const { return currency_; }
  void SetCurrency(bool on);
  // Passes true for allowPoint, so unlike the integer field it accepts a decimal point.
  bool IsValidChar(QChar c) const override { return IsNumberChar(c, true); }

 protected:
  int GetAsInteger() const override;
  qint64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  ::Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  void SetVarValue(const Variant& value) override;
  void SetAsFloatValue(double value) override;
  // The integer, large-integer, currency and boolean setters all route to SetAsFloatValue, so that
  // one method and the virtual StoreFloat decide storage. A qint64 beyond 2^53 is rounded when it
  // becomes a double, and a boolean becomes 1 or 0.
  void SetAsIntegerValue(int value) override { SetAsFloatValue(value); }
  void SetAsLargeIntValue(qint64 value) override { SetAsFloatValue(double(value)); }
  void SetAsCurrencyValue(::Currency value) override { SetAsFloatValue(value.ToDouble()); }
  void SetAsBooleanValue(bool value) override { SetAsFloatValue(value ? 1 : 0); }
  void GetText(QString& text, bool displayText) const override;
  // Stores the value in the field's own kind (a double, or Currency for BCD fields).
  virtual void StoreFloat(double value);

 private:
  // Starts at 15 places and is changed only through SetPrecision.
  int precision_ = 15;
  bool currency_ = false;
};

class TCurrencyField : public TFloatField {
  ORV_CLASS(TCurrencyField, TFloatField)
  explicit TCurrencyField(TComponent* owner);
};

// Exact decimals of up to four places, kept as Currency.
class TBCDField : public TFloatField {
  ORV_CLASS(TBCDField, TFloatField)
  explicit TBCDField(TComponent* owner);

 protected:
  void SetAsCurrencyValue(::Currency value) override;
  // Overrides StoreFloat, so every setter that TFloatField funnels through SetAsFloatValue ends
  // here for this class.
  void StoreFloat(double value) override;
};

// A numeric with up to 32 digits: Value and AsFloat are doubles, but AsString, the edit text
// and the stored value keep every digit the server sent.
class TFMTBCDField : public TFloatField {
  ORV_CLASS(TFMTBCDField, TFloatField)
  explicit TFMTBCDField(TComponent* owner);

 protected:
  // Overrides the string getter and setter and GetText, so text round-trips keep digits that a
  // double would drop.
  QString GetAsString() const override;
  void SetAsStringValue(const QString& value) override;
  void GetText(QString& text, bool displayText) const override;

 private:
  bool ExactText(QString& text) const;
};

class TBooleanField : public TField {
  ORV_CLASS(TBooleanField, TField)
  explicit TBooleanField(TComponent* owner);
  // Reports 2 bytes for a boolean value.
  int DataSize() const override { return 2; }
  // "yes-text;no-text"; empty gives "True;False".
  const QString& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const QString& values);

 protected:
  QString GetAsString() const override;
  bool GetAsBoolean() const override;
  // Gives 1 or 0 from the boolean value.
  int GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  void SetVarValue(const Variant& value) override;
  void SetAsStringValue(const QString& value) override;
  void SetAsBooleanValue(bool value) override;
  // Any nonzero integer is stored as true, so 5 and -1 both become true and 0 becomes false.
  void SetAsIntegerValue(int value) override { SetAsBooleanValue(value != 0); }
  int GetDefaultWidth() const override;

 private:
  QString displayValues_;
  // Starts with the pair that an empty DisplayValues stands for.
  QString trueText_ = QStringLiteral("True");
  QString falseText_ = QStringLiteral("False");
};

class TDateTimeField : public TField {
  ORV_CLASS(TDateTimeField, TField)
  explicit TDateTimeField(TComponent* owner);
  int DataSize() const override { return 8; }

 protected:
  QString GetAsString() const override;
  // Returns the date-time as its plain number through the TDateTime getter.
  double GetAsFloat() const override { return GetAsDateTime(); }
  TDateTime GetAsDateTime() const override;
  void SetVarValue(const Variant& value) override;
  void SetAsStringValue(const QString& value) override;
  void SetAsDateTimeValue(TDateTime value) override;
  // A double is taken as a date-time number and goes through the date-time setter.
  void SetAsFloatValue(double value) override { SetAsDateTimeValue(value); }
  void GetText(QString& text, bool displayText) const override;
  // Fixed at 18 characters; the date-only and time-only subclasses narrow this to 10.
  int GetDefaultWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
  ORV_CLASS(TDateField, TDateTimeField)
  explicit TDateField(TComponent* owner);
  // Reports 4 bytes, half the 8 of the date-time base.
  int DataSize() const override { return 4; }

 protected:
  int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  ORV_CLASS(TTimeField, TDateTimeField)
  explicit TTimeField(TComponent* owner);
  // Reports 4 bytes, the same as the date field.
  int DataSize() const override { return 4; }

 protected:
  int GetDefaultWidth() const override { return 10; }
};

// Bytes fields and blobs: the value is the raw bytes.
class TBinaryField : public TField {
  ORV_CLASS(TBinaryField, TField)
  explicit TBinaryField(TComponent* owner);
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& bytes);
  // Reports exactly Size; the variable-bytes subclass adds 2 and blobs report 0.
  int DataSize() const override { return Size(); }

 protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString& value) override;
  void GetText(QString& text, bool displayText) const override;
};

class TBytesField : public TBinaryField {
  ORV_CLASS(TBytesField, TBinaryField)
  explicit TBytesField(TComponent* owner);
};

class TVarBytesField : public TBytesField {
  ORV_CLASS(TVarBytesField, TBytesField)
  explicit TVarBytesField(TComponent* owner);
  // Adds 2 to Size, so a Size of 16 gives 18.
  int DataSize() const override { return Size() + 2; }
};

class TBlobField : public TBinaryField {
  ORV_CLASS(TBlobField, TBinaryField)
  explicit TBlobField(TComponent* owner);
  // Returns true for this class and for the memo and graphic fields that derive from it.
  bool IsBlob() const override { return true; }
  int BlobSize() const;
  // Reports 0, unlike the fixed-size binary fields above.
  int DataSize() const override { return 0; }
  // The whole stream (from its start) becomes the value; the value is written at the
  // stream's position.
  void LoadFromStream(TStream* stream);
  // Saves the value into the stream; the load and save file methods take a file name in place of a
  // stream.
  void SaveToStream(TStream* stream) const;
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName) const;
};

// Text kept as a blob; its value is the text.
class TMemoField : public TBlobField {
  ORV_CLASS(TMemoField, TBlobField)
  explicit TMemoField(TComponent* owner);

 protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString& value) override;
  void GetText(QString& text, bool displayText) const override;
};

class TGraphicField : public TBlobField {
  ORV_CLASS(TGraphicField, TBlobField)
  explicit TGraphicField(TComponent* owner);
};

// The default class of each data type (nullptr for types without one).
TClass DefaultFieldClass(TFieldType type);
