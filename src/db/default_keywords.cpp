/*
 * Turns a description's parameter name into a keyword and applies it to a field or parameter
 * through the TDefaultTarget interface. ParseKeyword only classifies the name. ApplyKeyword asks
 * the target for its data type and writes through it, returning false for the kinds the caller
 * must handle itself.
 */
#include "db/default_keywords.h"

#include "core/routines.h"
#include "db/counters.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace orvdefaults {

namespace {
QString AsciiUpper(const QString& text) {
  QString r = text;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return r;
}
}  // namespace

TKeyword ParseKeyword(const QString& paramName, bool forFields) {
  TKeyword k;
  const QString word = AsciiUpper(paramName);
  static const QString counter = QStringLiteral("COUNTER");
  if (word.startsWith(counter)) {
    k.Kind = TKeywordKind::Counter;
    // The prefix is matched, so "counter12" gives Number "12", and plain "COUNTER" gives ""
    // (counter 0).
    k.Number = word.mid(counter.size(), 10);
  } else if (word == QLatin1String("CLEAR")) {
    k.Kind = TKeywordKind::Clear;
  } else if (word == QLatin1String("SPACE")) {
    k.Kind = TKeywordKind::Space;
  } else if (word == QLatin1String("DATE")) {
    k.Kind = TKeywordKind::Date;
  } else if (word == QLatin1String("TIME")) {
    k.Kind = TKeywordKind::Time;
  } else if (word == QLatin1String("NOW")) {
    k.Kind = TKeywordKind::Now;
  } else if (word == QLatin1String("NOW0") || word == QLatin1String("NOW16") ||
             word == QLatin1String("NOW41")) {
    k.Kind = TKeywordKind::NowKey;
    // The digits after "NOW" give Form: 0, 16 or 41.
    k.Form = word.mid(3).toInt();
  } else if (forFields && word == QLatin1String("PARENTDATE")) {
    k.Kind = TKeywordKind::ParentDate;
  } else if (forFields && word.startsWith(QLatin1Char(':'))) {
    k.Kind = TKeywordKind::ParamRef;
    // The name is cut from the original text, so its case is kept: ":custId" gives "custId".
    k.Name = paramName.mid(1);
  }
  return k;
}

bool ApplyKeyword(const TKeyword& keyword, TDefaultTarget& target) {
  const TFieldType type = target.DataType();
  switch (keyword.Kind) {
    case TKeywordKind::Counter: {
      TOrvCounter* counter = orvcounter::ProcessCounter();
      // Without a process counter the keyword still counts as handled.
      if (counter == nullptr) return true;
      const int id = keyword.Number.isEmpty() ? 0 : StrToInt(keyword.Number);
      // Whether the counter assigned a value is not passed on; the result stays true.
      target.AssignCounter(counter, id);
      return true;
    }
    case TKeywordKind::Clear: target.ClearValue(); return true;
    case TKeywordKind::Space: target.SetValue(Variant(QString())); return true;
    case TKeywordKind::Date:
      if (type == ftDate || type == ftDateTime)
        target.SetValue(Variant::FromDate(orvlib::OrvDefaultDate()));
      return true;
    case TKeywordKind::Time:
      if (type == ftTime || type == ftDateTime) target.SetValue(Variant::FromDate(TimeOf(Now())));
      return true;
    case TKeywordKind::Now:
      // Only an ftDateTime target gets the current time; any other type gets TimeStampKey(0), the
      // same value as "NOW0".
      if (type == ftDateTime)
        target.SetValue(Variant::FromDate(Now()));
      else
        target.SetValue(Variant(orvlib::TimeStampKey(0)));
      return true;
    case TKeywordKind::NowKey:
      target.SetValue(Variant(orvlib::TimeStampKey(keyword.Form)));
      return true;
    // None, ParentDate and ParamRef fall here and return false.
    default: return false;
  }
}

}  // namespace orvdefaults
