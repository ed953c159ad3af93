// READFILE of REPQ and its sub-keys: they fill the rules of the data-file reader, and the
// READFILE after step reads the file into the query's hand-made data object.
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/data_file_reader.h"
#include "reports/run/keys.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_Lib::UpperCase;

// The open rules, or none after skipping the key's arguments.
TRulesReadData* Rules(TRepsRun& run) {
  // With no open READFILE, the current key's arguments are skipped so that argument reading stays
  // in step, and the caller gets null and returns.
  TRulesReadData* rules = R(run).DataKeys.ReadRules.get();
  if (!rules) run.SkipKeyArgs(KeyDefs[run.Pars->CurKey].ArgCount);
  return rules;
}

void KeyReadFile(TRepsRun& run) {
  TRF& rf = R(run);
  // A new READFILE replaces any rules object still left open.
  rf.DataKeys.ReadRules = std::make_unique<TRulesReadData>();
  rf.DataKeys.ReadRules->FileName = Arg(run);
}

void KeyReadFileAfter(TRepsRun& run) {
  TRF& rf = R(run);
  // The rules are moved out, so they are freed at the end of this step and later sub-keys find
  // none.
  std::unique_ptr<TRulesReadData> rules = std::move(rf.DataKeys.ReadRules);
  if (!rules) return;
  if (rf.DataKeys.FieldsFromPending) {
    rf.DataKeys.FieldsFromPending = false;
    // Pending fields are opened into the part's data before the file is read.
    orvReps_ParQuery::OpenData(rf, rf.CurPart->Datas, 2);
  }
  const TReadFileErrType result = rules->ReadFile(rf.DataKeys.CurData);
  // On success the text is empty, so LastErrText is cleared for the script.
  const QString text = result == etNone ? QString() : rules->ErrText;
  // The reader doubled the quotes of the names and messages it quotes; the script tests the
  // text and goes on. Where the error lies is the log's.
  rf.Pars->Defs.SetDef(QStringLiteral("LastErrText"), text, dkSystem, true);
  // The log gets a message only when both the error text and its place are known.
  if (!text.isEmpty() && !rules->ErrWhere.isEmpty()) rf.WriteMes(text + rules->ErrWhere);
}

// A blank format leaves HasFileFormat false; a non-blank one is parsed by a throwaway TCellParts
// only to check it, and on failure the text is kept but marked bad.
void KeyFileFormat(TRepsRun& run) {
  TRulesReadData* r = Rules(run);
  if (!r) return;
  r->FileFormatText = Arg(run);
  r->HasFileFormat = !r->FileFormatText.trimmed().isEmpty();
  TCellParts check;
  if (r->HasFileFormat && !check.Parse(r->FileFormatText)) r->MarkBadFormat();
}

// THROUGHFIELDS and MUSTFIELDS each store their raw argument in the field chosen by the member
// pointer.
template <QString TRulesReadData::*List>
void KeyFieldList(TRepsRun& run) {
  if (TRulesReadData* r = Rules(run)) r->*List = Arg(run);
}

void KeyFieldsOrdered(TRepsRun& run) {
  if (TRulesReadData* r = Rules(run))
    r->FieldInfos.FieldsOrdered = orvReps_Values::IsTrueWord(Arg(run));
}

// Unlike most arguments here, the text is not trimmed before StrToInt.
void KeyTop(TRepsRun& run) {
  if (TRulesReadData* r = Rules(run)) r->Top = StrToInt(Arg(run));
}

// BYNAME gives 1, BYNAMESENSITIVE gives 2, and any other word gives 0.
void KeyRelation(TRepsRun& run) {
  TRulesReadData* r = Rules(run);
  if (!r) return;
  const QString w = UpperCase(Arg(run).trimmed());
  r->Relation = w == QLatin1String("BYNAME") ? 1 : w == QLatin1String("BYNAMESENSITIVE") ? 2 : 0;
}

void KeyReplaceIn(TRepsRun& run) {
  TRulesReadData* r = Rules(run);
  if (!r) return;
  const QString what = UpperCase(Arg(run).trimmed());
  // The from and to texts are read whatever the first word is; only NAME makes them take effect.
  const QString from = Arg(run), to = Arg(run);
  if (what != QLatin1String("NAME")) return;
  r->ReplaceIn = true;
  r->ReplaceWhat = from;
  r->ReplaceWith = to;
}

// Calls set on the rule of every name (or type) of the pending list.
template <typename Set>
void ForEachRule(TRulesReadData& r, bool byType, Set set) {
  // Items are split on unescaped commas from position 1; blank items are skipped, so "A, ,B" sets
  // rules for A and B only, and an empty list sets none.
  int pos = 1;
  QString item;
  bool more = !r.PendingArg1.isEmpty();
  while (more) {
    more = orvReps_Lib::NextUnescapedItem(item, r.PendingArg1, pos, QLatin1Char(','));
    if (item.trimmed().isEmpty()) continue;
    set(r.CellProps.FindOrAdd(byType ? 1 : 0, item, r.PendingForMode, r.PendingFilter));
  }
}

// FORMAT, NULLFORMAT, LENBYTES, VALUELEN and their by-type forms hold their two arguments;
// the after step sets one property.
void KeyCellRule(TRepsRun& run) {
  // The FOR mode and filter are reset to all and none, and the key's line is kept for error texts;
  // the after step reads both arguments and whatever a FOR sub-key set.
  TRulesReadData* r = Rules(run);
  if (!r) return;
  r->PendingForMode = 0;
  r->PendingFilter.clear();
  r->PendingLine = run.Pars ? run.Pars->GetItemLine(run.Pars->PC) : 0;
  r->PendingArg1 = Arg(run);
  r->PendingArg2 = Arg(run);
}

enum TRuleProp { rpFormat, rpNullFormat, rpLenBytes, rpValueLen };

// It reads ReadRules directly rather than through Rules, because the after step has no arguments
// to skip.
template <TRuleProp Prop, bool ByType>
void KeyCellRuleAfter(TRepsRun& run) {
  TRulesReadData* r = R(run).DataKeys.ReadRules.get();
  if (!r) return;
  const QString arg = r->PendingArg2;
  if (Prop == rpFormat || Prop == rpNullFormat) {
    TCellParts check;
    if (!check.Parse(arg)) r->MarkBadFormat();
    // The data area is the file format's: inside a cell it would hold cells without end.
    if (check.Has(pkData)) {
      static const char* const names[] = {"Format", "FormatByType", "NullFormat",
                                          "NullFormatByType"};
      const QString key = QStringLiteral("-ReadFile Cells ") +
                          QLatin1String(names[(Prop == rpNullFormat ? 2 : 0) + (ByType ? 1 : 0)]);
      RaiseRepsError(run, recGeneralError,
                     {QStringLiteral("%1 %2: формат ячейки не может содержать DATA, область "
                                     "данных задаёт только FileFormat (строка %3)")
                          .arg(key, r->PendingArg1.trimmed())
                          .arg(r->PendingLine)},
                     false);
    }
  }
  // Only the two length properties go through StrToInt, so a format text is never parsed as a
  // number.
  const int number = Prop == rpLenBytes || Prop == rpValueLen ? StrToInt(arg) : 0;
  ForEachRule(*r, ByType, [&](TReadDataCellProp& p) {
    switch (Prop) {
      case rpFormat: p.HasFormat = true, p.Format = arg; break;
      case rpNullFormat: p.HasNullFormat = true, p.NullFormat = arg; break;
      case rpLenBytes: p.LenBytes = number; break;
      case rpValueLen: p.ValueLen = number; break;
    }
  });
}

// ALL, NULLABLE and NOTNULLABLE set the mode to 0, 1 and 2; "filter:abc" sets the filter "ABC",
// taken from the text after its first seven characters; an unknown word changes nothing.
void KeyFor(TRepsRun& run) {
  TRulesReadData* r = Rules(run);
  if (!r) return;
  const QString a = Arg(run).trimmed();
  const QString w = UpperCase(a);
  if (w == QLatin1String("ALL"))
    r->PendingForMode = 0;
  else if (w == QLatin1String("NULLABLE"))
    r->PendingForMode = 1;
  else if (w == QLatin1String("NOTNULLABLE"))
    r->PendingForMode = 2;
  else if (w.startsWith(QLatin1String("FILTER:")))
    r->PendingFilter = UpperCase(a.mid(7));
}

// The arguments are stored as for a cell rule, and the encoding is only marked pending; the first
// encoding setting sub-key or the after step applies it.
template <bool ByType>
void KeyDataEncoding(TRepsRun& run) {
  KeyCellRule(run);
  if (TRulesReadData* r = R(run).DataKeys.ReadRules.get()) {
    r->EncodingByName = !ByType;
    r->PendingEncoding = true;
  }
}

// The flag is cleared first, so the encoding is applied once even though both the sub-keys and the
// after step call this.
void ApplyPendingEncoding(TRulesReadData& r) {
  if (!r.PendingEncoding) return;
  r.PendingEncoding = false;
  int codePage = 0;
  const int encoding = orvReps_ReadData::EncodingByWord(r.PendingArg2, codePage);
  // EncodingByName is stored inverted, so this passes true for the by-type form.
  ForEachRule(r, !r.EncodingByName, [&](TReadDataCellProp& p) {
    p.Encoding = encoding;
    p.CodePage = codePage;
  });
}

void KeyDataEncodingAfter(TRepsRun& run) {
  if (TRulesReadData* r = R(run).DataKeys.ReadRules.get()) ApplyPendingEncoding(*r);
}

// The sub-keys of DATAENCODING: the encoding first, then one setting of the same rules.
enum TEncodingProp {
  epDecimal,
  epDateSep,
  epTimeSep,
  epDateType,
  epDateFormat,
  epDateZero,
  epBinary
};

// The pending encoding is applied first, so each setting lands on rules that already hold the
// encoding, and on the same name or type list.
template <TEncodingProp Prop>
void KeyEncodingSetting(TRepsRun& run) {
  TRulesReadData* r = Rules(run);
  if (!r) return;
  ApplyPendingEncoding(*r);
  const QString a = Arg(run);
  const QString w = UpperCase(a.trimmed());
  // DateZero stays at kUnsetDateZero except for the DATEZERO key, which parses the argument.
  double zero = TReadDataCellProp::kUnsetDateZero;
  if (Prop == epDateZero) {
    // "yyyy.mm.dd hh:nn:ss"
    TFormatSettings s = ProgramFormatSettings();
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    zero = StrToDateTime(a.trimmed(), s);
  }
  // An empty separator argument changes no rule, although the pending encoding has already been
  // applied.
  if ((Prop == epDecimal || Prop == epDateSep || Prop == epTimeSep) && a.isEmpty()) return;
  ForEachRule(*r, !r->EncodingByName, [&](TReadDataCellProp& p) {
    switch (Prop) {
      case epDecimal: p.HasDecimalSep = true, p.DecimalSep = a[0]; break;
      case epDateSep: p.HasDateSep = true, p.DateSep = a[0]; break;
      case epTimeSep: p.HasTimeSep = true, p.TimeSep = a[0]; break;
      case epDateType:
        // DATE gives 1, TIME gives 3, and any other word gives 2.
        p.DateType = w == QLatin1String("DATE") ? 1 : w == QLatin1String("TIME") ? 3 : 2;
        break;
      case epDateFormat: p.DateFormat = a; break;
      case epDateZero: p.DateZero = zero; break;
      // DAYSEC300 gives 2, and any other word gives 1.
      case epBinary: p.DateBinaryFormat = w == QLatin1String("DAYSEC300") ? 2 : 1; break;
    }
  });
}

// The prefix is joined to each key by literal concatenation and undefined after the table.
#define CELLS "REPQ.READFILE.CELLS."
// Every cell rule's FOR sub-key shares KeyFor, which only changes the pending mode and filter that
// the rule's after step then uses.
const TKeyBinding kBindings[] = {
    {"REPQ.READFILE", KeyReadFile, KeyReadFileAfter},
    {"REPQ.READFILE.FILEFORMAT", KeyFileFormat, nullptr},
    {"REPQ.READFILE.THROUGHFIELDS", KeyFieldList<&TRulesReadData::ThroughFields>, nullptr},
    {"REPQ.READFILE.MUSTFIELDS", KeyFieldList<&TRulesReadData::MustFields>, nullptr},
    {"REPQ.READFILE.FIELDSORDERED", KeyFieldsOrdered, nullptr},
    {"REPQ.READFILE.TOP", KeyTop, nullptr},
    {CELLS "FORMAT", KeyCellRule, KeyCellRuleAfter<rpFormat, false>},
    {CELLS "FORMATBYTYPE", KeyCellRule, KeyCellRuleAfter<rpFormat, true>},
    {CELLS "NULLFORMAT", KeyCellRule, KeyCellRuleAfter<rpNullFormat, false>},
    {CELLS "NULLFORMATBYTYPE", KeyCellRule, KeyCellRuleAfter<rpNullFormat, true>},
    {CELLS "LENBYTES", KeyCellRule, KeyCellRuleAfter<rpLenBytes, false>},
    {CELLS "LENBYTESBYTYPE", KeyCellRule, KeyCellRuleAfter<rpLenBytes, true>},
    {CELLS "VALUELEN", KeyCellRule, KeyCellRuleAfter<rpValueLen, false>},
    {CELLS "VALUELENBYTYPE", KeyCellRule, KeyCellRuleAfter<rpValueLen, true>},
    {CELLS "FORMAT.FOR", KeyFor, nullptr},
    {CELLS "FORMATBYTYPE.FOR", KeyFor, nullptr},
    {CELLS "NULLFORMAT.FOR", KeyFor, nullptr},
    {CELLS "NULLFORMATBYTYPE.FOR", KeyFor, nullptr},
    {CELLS "LENBYTES.FOR", KeyFor, nullptr},
    {CELLS "LENBYTESBYTYPE.FOR", KeyFor, nullptr},
    {CELLS "VALUELEN.FOR", KeyFor, nullptr},
    {CELLS "VALUELENBYTYPE.FOR", KeyFor, nullptr},
    {CELLS "RELATION", KeyRelation, nullptr},
    {CELLS "REPLACEIN", KeyReplaceIn, nullptr},
    {CELLS "DATAENCODING", KeyDataEncoding<false>, KeyDataEncodingAfter},
    {CELLS "DATAENCODINGBYTYPE", KeyDataEncoding<true>, KeyDataEncodingAfter},
    {CELLS "DATAENCODING.FOR", KeyFor, nullptr},
    {CELLS "DATAENCODING.SEPARATORDECIMAL", KeyEncodingSetting<epDecimal>, nullptr},
    {CELLS "DATAENCODING.SEPARATORDATE", KeyEncodingSetting<epDateSep>, nullptr},
    {CELLS "DATAENCODING.SEPARATORTIME", KeyEncodingSetting<epTimeSep>, nullptr},
    {CELLS "DATAENCODING.DATETYPE", KeyEncodingSetting<epDateType>, nullptr},
    {CELLS "DATAENCODING.DATEFORMAT", KeyEncodingSetting<epDateFormat>, nullptr},
    {CELLS "DATAENCODING.DATEZERO", KeyEncodingSetting<epDateZero>, nullptr},
    {CELLS "DATAENCODING.DATEBINARYFORMAT", KeyEncodingSetting<epBinary>, nullptr},
};
#undef CELLS

}  // namespace

namespace orvReps_KeyProcs {
std::span<const TKeyBinding> ReadFileBindings() { return kBindings; }
}  // namespace orvReps_KeyProcs
