// Key procedures of the run: variables, the build and result-file keys, REPNEW, the data and
// query keys, TOTAL/TOTALLEVEL; and the binding table of every procedure bound so far.
#include "reports/run/keys.h"
#include "reports/run/report_steps.h"
#include "reports/run/keys_columns.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/run/run.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/queries.h"
#include "db/query_datasets.h"

#include <QtCore/QElapsedTimer>

namespace {

using orvReps_KeyArgs::R;
using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::RawArg;

using orvReps_KeyProcs::Ticks;

// Stores a variable through the parameter definitions. Kind dkScript is used unless the caller
// passes another kind, such as dkSystem or dkSynonym.
void SetVar(TRF& rf, const QString& name, const QString& value, qint32 kind = dkScript) {
  rf.Pars->Defs.SetDef(name, value, kind, true);
}

// LastErrText is kept as a system variable (dkSystem). ExecStatement clears it before each
// statement and fills it when the statement fails.
void SetLastErr(TRF& rf, const QString& text) {
  SetVar(rf, QStringLiteral("LastErrText"), text, dkSystem);
}

// Doubles every single quote, so it's becomes it''s. ExecStatement passes error text through this
// before storing it in LastErrText.
QString Doubled(const QString& s) {
  return QString(s).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// ---- Variable keys --------------------------------------------------------------------------

void KeyDef(TRepsRun& run) {
  // DEF splits its raw argument at the first comma. For example, "X,a,b" gives the name X and the
  // value "a,b". Without a comma the name is empty and the whole argument is the value. The value
  // is expanded by FormatText before it is stored.
  TRF& rf = R(run);
  const QString a = RawArg(run);
  const int comma = a.indexOf(QLatin1Char(','));
  const QString name = comma >= 0 ? a.left(comma) : QString();
  const QString value = comma >= 0 ? a.mid(comma + 1) : a;
  QString expanded;
  orvReps_FormatString::FormatText(expanded, value, rf.Out(), false, -1, 10, -1, false, false);
  SetVar(rf, name, expanded);
}

// Unlike DEF, LET stores the value text exactly as written, with no expansion.
void KeyLet(TRepsRun& run) {
  const QString name = RawArg(run);
  const QString value = RawArg(run);
  SetVar(R(run), name, value);
}

// The expression is evaluated as a formula and its result text is stored, as SetDefByFormula
// shows.
void KeySet(TRepsRun& run) {
  const QString name = Arg(run);
  const QString expr = Arg(run);
  orvReps_KeyProcs::SetDefByFormula(R(run), name, expr);
}

// The synonym name is upper-cased, so later lookups work in any case. Its text stays raw.
void KeySyn(TRepsRun& run) {
  const QString name = orvReps_Lib::UpperCase(RawArg(run));
  const QString text = RawArg(run);
  SetVar(R(run), name, text, dkSynonym);
}

// With an unknown variable, the two remaining arguments are skipped so the argument stream stays
// aligned for the next key. An empty search text leaves the value unchanged.
void KeyReplaceInVar(TRepsRun& run) {
  TRF& rf = R(run);
  TDef* def = rf.Pars->Defs.FindDef(Arg(run));
  if (!def) {
    run.SkipKeyArgs(2);
    return;
  }
  const QString search = Arg(run);
  const QString repl = Arg(run);
  if (!search.isEmpty()) def->Value = orvReps_Lib::ReplaceAll(def->Value, search, repl);
}

// ---- Build and result-file keys -------------------------------------------------------------

void KeyRepBuild(TRepsRun& run) { R(run).Produced.Continued = false; }
// NOLAST marks the build as continued, so the following REPBUILD does not treat its part as the
// last one.
void KeyRepBuildNoLast(TRepsRun& run) { R(run).Produced.Continued = true; }
// Only ON, YES or TRUE, in any case, turn continuation on. Any other word turns it off.
void KeyRepBuildContinued(TRepsRun& run) {
  const QString w = orvReps_Lib::UpperCase(Arg(run));
  R(run).Produced.Continued =
      w == QLatin1String("ON") || w == QLatin1String("YES") || w == QLatin1String("TRUE");
}

// LastPart is set before building, from the flag that the REPBUILD sub-keys left. The Finally
// guard resets CyclicPart and adds the elapsed ticks to BuildTime even when BuildReport throws.
void KeyRepBuildAfter(TRepsRun& run) {
  TRF& rf = R(run);
  const qint64 start = Ticks();
  rf.CurPart->Build.LastPart = !rf.Produced.Continued;
  struct Finally {
    TRF& rf;
    qint64 start;
    ~Finally() {
      rf.Produced.CyclicPart = false;
      rf.Produced.BuildTime += Ticks() - start;
    }
  } fin{rf, start};
  rf.BuildReport();
  if (!rf.Log.OkText.isEmpty() && rf.Log.ShowAll)
    rf.WriteMes(QStringLiteral("\r") + rf.Log.OkText, true, true);
}

// While FilesDir is set, FILE is ignored and its argument skipped. Otherwise the previous compiled
// name format is unregistered before it is replaced, and the name limit drops back to 0 until
// FILE.LIMIT sets it again.
void KeyFile(TRepsRun& run) {
  TRF& rf = R(run);
  if (!rf.Output.FilesDir.isEmpty()) {
    run.SkipKeyArgs(1);
    return;
  }
  const QString text = RawArg(run);
  if (rf.Output.FileFormat) orvReps_FormatString::UnregisterFormat(rf.Output.FileFormat.get());
  rf.Output.FileFormat =
      orvReps_FormatString::CompileFormatString(text, rf.Out(), false, false, false, true, false);
  if (rf.Output.FileFormat) rf.Output.FileFormat->BindReferences();
  rf.Output.FileNameLimit = 0;
}

// The limit applies to the format that the preceding FILE compiled, since FILE resets it to 0.
void KeyFileLimit(TRepsRun& run) { R(run).Output.FileNameLimit = StrToInt(Arg(run)); }

void KeyRepNew(TRepsRun& run) { R(run).Produced.RepNewNoClose = false; }
void KeyRepNewNoClose(TRepsRun& run) { R(run).Produced.RepNewNoClose = true; }

// Puts a part's query numbering back to its start. The next REPQ then reuses or adds data objects
// from index 0, and LINK starts from pair 1.
void StartPart(TRF& rf) {
  rf.DataKeys.PartQueryIndex = 0;
  rf.CurPart->QueryNo = 0;
  rf.CurPart->Links.clear();
}

// In a continued build, the current part is prepared and a fresh part is added and selected, while
// the old parts are kept. Otherwise every other part is deleted. Unless NOCLOSE was given, the
// current part's data objects are cleared too. CurData is forgotten first if it is one of them, so
// it cannot point at a deleted object.
void KeyRepNewAfter(TRepsRun& run) {
  TRF& rf = R(run);
  rf.Produced.FirstReport = false;
  if (rf.Produced.Continued) {
    rf.Steps().PreparePart(rf);
    rf.SelectPart(&rf.Parts.Add());
    rf.ResetReportSettings();
    StartPart(rf);
    return;
  }
  rf.Parts.DeleteAllExcept(rf.CurPart);
  rf.ResetReportSettings();
  if (!rf.Produced.RepNewNoClose) {
    TRepsDatas& d = rf.CurPart->Datas;
    for (int i = 0; i < d.Count(); ++i)
      if (d.GetItem(i) == rf.DataKeys.CurData) rf.DataKeys.CurData = nullptr;
    d.Clear();
    StartPart(rf);
  }
}

// ---- Data keys ------------------------------------------------------------------------------

void KeyDB(TRepsRun& run) {
  // DB both names the database for later queries and connects with the given user and password.
  // DBQ only sets the name.
  TRF& rf = R(run);
  rf.DataKeys.DBName = Arg(run);
  const QString user = Arg(run), password = Arg(run);
  rf.Reading.DBLinks.Connect(rf.DataKeys.DBName, user, password);
}

void KeyDBQ(TRepsRun& run) { R(run).DataKeys.DBName = Arg(run); }

// The raw SQL is kept alongside its expanded form, so REFRESHBY can compile it again later.
// RefreshBy -2 means no REFRESHBY was given; REFRESHBY itself stores -1 or a number.
void DefineQuery(TRF& rf) {
  rf.DataKeys.QueryRawSQL = RawArg(rf);
  rf.DataKeys.QuerySQL = rf.FormatArg(rf.DataKeys.QueryRawSQL);
  rf.DataKeys.CurData = nullptr;
  rf.DataKeys.QueryFields.clear();
  rf.DataKeys.FieldsFromPending = false;
  rf.DataKeys.RefreshBy = -2;
}

void KeyOpen(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.QueryStartTick = Ticks();
  rf.DataKeys.QueryAlias = Arg(run);
  rf.DataKeys.SaveToFile.clear();
  DefineQuery(rf);
  rf.DataKeys.CashFields.clear();
}

// A REPQ alias is a letter derived from the part's query number: 1 gives A, 2 gives B. QueryNo is
// raised to at least 1 so the first alias is A.
void KeyRepQ(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.QueryStartTick = Ticks();
  TReportPart& p = *rf.CurPart;
  if (p.QueryNo < 1) p.QueryNo = 1;
  rf.DataKeys.QueryAlias = QString(QChar('A' - 1 + p.QueryNo));
  rf.DataKeys.SaveToFile.clear();
  if (rf.Log.ShowAll) rf.WriteMes(QString());
  DefineQuery(rf);
  rf.DataKeys.SkipFormula.clear();
}

// False when the key history is empty. Otherwise it compares the key of the top history entry.
bool TopKeyIs(TRF& rf, int key) {
  TRepsPars& p = *rf.Pars;
  if (p.TopEntry < 0) return false;
  return p.Item(p.KeyHistory[p.TopEntry].ItemIndex).Key == key;
}

// Sub-keys under REPQ work on the current part's data objects. Under any other key they work on
// the run-wide reading list.
TRepsDatas& ListOfKey(TRF& rf) {
  return TopKeyIs(rf, orvReps_KeyDefs::KeyByPath(QStringLiteral("REPQ"))) ? rf.CurPart->Datas
                                                                          : rf.Reading.RepsDatas;
}

// SAVETOFILE of REPQ, EXEC and TRYEXEC: the statement as the query holds it, every line
// ended by CR LF, the last one too.
void SaveStatement(const QString& file, TDataSet& ds) {
  // Line ends are first folded to LF and then widened to CR LF, so mixed endings never double. For
  // example, "a\r\nb\n" becomes "a\r\nb\r\n".
  QString text = orvReps_Queries::SQLText(ds);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (!text.endsWith(QLatin1String("\r\n"))) text += QLatin1String("\r\n");
  orvReps_Lib::SaveStrToFile(file, text);
}

void OpenKeyEnd(TRF& rf, bool repq) {
  // When no FIELDS-type sub-key has already created the data object, it is created here with field
  // mode 0.
  if (!rf.DataKeys.CurData)
    orvReps_ParQuery::OpenData(rf, repq ? rf.CurPart->Datas : rf.Reading.RepsDatas, 0);
  TRepsData& d = *rf.DataKeys.CurData;
  // Only the REPQ path writes SAVETOFILE here. EXEC and TRYEXEC pass their file to ExecStatement.
  if (repq && !rf.DataKeys.SaveToFile.isEmpty() && d.Query())
    SaveStatement(rf.DataKeys.SaveToFile, *d.Query()->DataSet());
  // The part's first source keeps its statement until the part knows how it will read it.
  if (repq && d.Kind == TRepsData::KindSQL && rf.CurPart->Datas.Count() > 0 &&
      rf.CurPart->Datas.GetItem(0) == &d) {
    // The program counter of the opening key is recorded with the deferred open.
    d.PutOffOpen();
    d.OpenKeyPC = rf.Pars ? rf.Pars->PC : -1;
  }
  d.Open();
  if (repq) {
    // Advances the part's query index, so the next REPQ of this part reuses or adds the next data
    // object.
    ++rf.DataKeys.PartQueryIndex;
    if (!rf.DataKeys.SkipFormula.isEmpty())
      d.SkipCode = orvReps_CellWriters::CompileFormula(rf.Out(), rf.DataKeys.SkipFormula);
    // A REFRESHBY was given (-1 for EACHREC, or a number), so the raw SQL is compiled into a
    // format that can be expanded again on refresh.
    if (rf.DataKeys.RefreshBy > -2) {
      d.RefreshSQL = orvReps_FormatString::CompileFormatString(rf.DataKeys.QueryRawSQL, rf.Out(),
                                                               false, false, false, true, false);
      d.RefreshLevel = rf.DataKeys.RefreshBy;
    }
    rf.DataKeys.RepQTime += Ticks() - rf.DataKeys.QueryStartTick;
  } else {
    // The record cache is built only for OPEN, and only when OPEN.CASH named fields. The order
    // settings apply only if a cache was actually made.
    if (!rf.DataKeys.CashFields.isEmpty()) {
      orvReps_ParQuery::BuildCash(rf.DataKeys);
      if (!rf.DataKeys.CashOrdered.isEmpty() && d.CashRecs) {
        d.CashRecs->OrderIndex =
            d.CashRecs->IndexOfName(orvReps_Lib::UpperCase(rf.DataKeys.CashOrdered));
        d.CashRecs->Ascending = !rf.DataKeys.CashDesc;
      }
    }
    rf.DataKeys.OpenTime += Ticks() - rf.DataKeys.QueryStartTick;
  }
}

void KeyOpenAfter(TRepsRun& run) { OpenKeyEnd(R(run), false); }
void KeyRepQAfter(TRepsRun& run) { OpenKeyEnd(R(run), true); }

// The ORDERED and DESC settings are reset here, since their sub-keys run after OPEN.CASH.
void KeyCash(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.CashFields = Arg(run);
  rf.DataKeys.CashOrdered.clear();
  rf.DataKeys.CashDesc = false;
}
void KeyCashOrdered(TRepsRun& run) { R(run).DataKeys.CashOrdered = Arg(run); }
void KeyCashDesc(TRepsRun& run) { R(run).DataKeys.CashDesc = true; }

// Field mode 0: the fields are parsed from the FIELDS text.
void KeyFields(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.QueryFields = Arg(run);
  orvReps_ParQuery::OpenData(rf, ListOfKey(rf), 0);
}

// Field mode 1: the fields are copied from the table named by the argument.
void KeyFieldsOfTable(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.QueryFields = Arg(run);
  orvReps_ParQuery::OpenData(rf, ListOfKey(rf), 1);
}

// The five format slots are cleared, and the fields are built later by the after-step or by an
// earlier VALS, so the NAME to FILTER sub-keys can fill the slots first.
void KeyFieldsFrom(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.FieldsFromAlias = Arg(run);
  for (QString& f : rf.DataKeys.FieldsFromFormats) f.clear();
  rf.DataKeys.FieldsFromPending = true;
}

void FlushFieldsFrom(TRF& rf) {
  // The flag is cleared before opening, so the fields are built only once even when both VALS and
  // the after-step flush.
  if (!rf.DataKeys.FieldsFromPending) return;
  rf.DataKeys.FieldsFromPending = false;
  orvReps_ParQuery::OpenData(rf, ListOfKey(rf), 2);
}

void KeyFieldsFromAfter(TRepsRun& run) { FlushFieldsFrom(R(run)); }

template <int I>
void KeyFieldsFromFormat(TRepsRun& run) {
  R(run).DataKeys.FieldsFromFormats[I] = RawArg(run);
}

// Pending FIELDSFROM fields are built first, so the rows have fields to fill. Rows are appended
// only to a hand-made data object; otherwise the text argument is skipped.
void KeyVals(TRepsRun& run) {
  TRF& rf = R(run);
  FlushFieldsFrom(rf);
  if (rf.DataKeys.CurData && rf.DataKeys.CurData->Kind == TRepsData::KindHand)
    rf.DataKeys.CurData->AppendFromText(Arg(run));
  else
    run.SkipKeyArgs(1);
}

void KeySaveToFile(TRepsRun& run) { R(run).DataKeys.SaveToFile = Arg(run); }
void KeySkipRecords(TRepsRun& run) { R(run).DataKeys.SkipFormula = Arg(run); }
void KeyRefreshBy(TRepsRun& run) {
  const QString a = Arg(run);
  // EACHREC, in any case, is stored as -1. Any other text is read as an integer level.
  R(run).DataKeys.RefreshBy =
      orvReps_Lib::UpperCase(a) == QLatin1String("EACHREC") ? -1 : StrToInt(a);
}

void KeyClose(TRepsRun& run) {
  TRF& rf = R(run);
  const QString name = Arg(run);
  // The data object may be the one INSERT and VALS work on: forget it with the object.
  if (rf.DataKeys.CurData && rf.DataKeys.CurData == rf.Reading.RepsDatas.FindAnyCase(name))
    rf.DataKeys.CurData = nullptr;
  rf.Reading.RepsDatas.DeleteByName(name);
}

void KeyRec(TRepsRun& run) {
  TRF& rf = R(run);
  TRepsData* d = rf.FindData(Arg(run));
  // Both arguments are read before the null check, so an unknown name still consumes the step
  // word. Words other than NEXT and FIRST do nothing.
  const QString w = orvReps_Lib::UpperCase(Arg(run));
  if (!d) return;
  if (w == QLatin1String("NEXT"))
    d->Next();
  else if (w == QLatin1String("FIRST"))
    d->First();
}

void KeySqlTimeout(TRepsRun& run) { R(run).ReportTimeout() = StrToInt(Arg(run)); }

// Fields are split at commas and trimmed, and NameCount is the size of the second list. For
// example, with QueryNo 1 the list grows to 1, Links[0] takes the pair, and QueryNo becomes 2.
void KeyLink(TRepsRun& run) {
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  if (p.QueryNo < 1) p.QueryNo = 1;
  TRepsLinkPair link;
  orvReps_Lib::SplitList(link.Fields1, RawArg(run), QLatin1Char(','));
  orvReps_Lib::SplitList(link.Fields2, RawArg(run), QLatin1Char(','));
  for (QString& f : link.Fields1) f = f.trimmed();
  for (QString& f : link.Fields2) f = f.trimmed();
  link.NameCount = link.Fields2.size();
  // Pair n links query n and n+1; the list grows with the pairs given.
  if (int(p.Links.size()) < p.QueryNo) p.Links.resize(size_t(p.QueryNo));
  p.Links[size_t(p.QueryNo) - 1] = link;
  ++p.QueryNo;
}

void KeyExec(TRepsRun& run) {
  TRF& rf = R(run);
  // EXEC and TRYEXEC share this step. Clearing the path stops a previous SAVETOFILE from being
  // reused.
  rf.DataKeys.SaveToFile.clear();
  rf.DataKeys.ExecSQL = Arg(run);
}
void KeyExecAfter(TRepsRun& run) {
  TRF& rf = R(run);
  orvReps_ParQuery::ExecStatement(rf, rf.DataKeys.ExecSQL, false, rf.DataKeys.SaveToFile);
}
void KeyTryExecAfter(TRepsRun& run) {
  TRF& rf = R(run);
  orvReps_ParQuery::ExecStatement(rf, rf.DataKeys.ExecSQL, true, rf.DataKeys.SaveToFile);
}

// An unknown name skips the values argument. The object becomes CurData so that KeyVals appends to
// it. When it had no records before, is still at record 0 and is bound, it is opened again after
// the insert.
void KeyInsert(TRepsRun& run) {
  TRF& rf = R(run);
  TRepsData* d = rf.FindData(Arg(run));
  if (!d) {
    run.SkipKeyArgs(1);
    return;
  }
  rf.DataKeys.CurData = d;
  const int before = d->Bound() ? d->RecordCount() : 0;
  KeyVals(run);
  if (before < 1 && d->RecNo == 0 && d->Bound()) d->Open();
}

void KeyInsertIntoTable(TRepsRun& run) {
  TRF& rf = R(run);
  rf.DataKeys.InsertSource = Arg(run);
  rf.DataKeys.InsertTable = Arg(run);
  // The sub-key lists are cleared so that each INSERTINTOTABLE starts from its own DESTFIELDS,
  // SOURCEFIELDS and FORMAT.
  rf.DataKeys.InsertDestFields.clear();
  rf.DataKeys.InsertSourceFields.clear();
  rf.DataKeys.InsertFormats.clear();
}
void KeyInsertDest(TRepsRun& run) { R(run).DataKeys.InsertDestFields = Arg(run); }
void KeyInsertSource(TRepsRun& run) { R(run).DataKeys.InsertSourceFields = Arg(run); }
void KeyInsertFormat(TRepsRun& run) {
  const QString dest = Arg(run);
  const QString format = RawArg(run);
  // Each FORMAT adds one destination-and-format pair, in the order written. Repeats are all kept.
  R(run).DataKeys.InsertFormats.emplace_back(dest, format);
}
void KeyInsertIntoTableAfter(TRepsRun& run) { orvReps_ParQuery::InsertIntoTable(R(run)); }

// ---- The binding table ----------------------------------------------------------------------

const TKeyBinding kBindings[] = {
    {"DEF", KeyDef, nullptr},
    {"LET", KeyLet, nullptr},
    {"SET", KeySet, nullptr},
    {"SYN", KeySyn, nullptr},
    {"REPLACEINVAR", KeyReplaceInVar, nullptr},
    {"REPBUILD", KeyRepBuild, KeyRepBuildAfter},
    {"REPBUILD.NOLAST", KeyRepBuildNoLast, nullptr},
    {"REPBUILD.CONTINUED", KeyRepBuildContinued, nullptr},
    {"FILE", KeyFile, nullptr},
    {"FILE.LIMIT", KeyFileLimit, nullptr},
    {"REPNEW", KeyRepNew, KeyRepNewAfter},
    {"REPNEW.NOCLOSE", KeyRepNewNoClose, nullptr},
    {"DB", KeyDB, nullptr},
    {"DBQ", KeyDBQ, nullptr},
    {"OPEN", KeyOpen, KeyOpenAfter},
    {"OPEN.CASH", KeyCash, nullptr},
    {"OPEN.CASH.ORDERED", KeyCashOrdered, nullptr},
    {"OPEN.CASH.ORDERED.DESC", KeyCashDesc, nullptr},
    {"CLOSE", KeyClose, nullptr},
    {"EXEC", KeyExec, KeyExecAfter},
    {"EXEC.SAVETOFILE", KeySaveToFile, nullptr},
    {"TRYEXEC", KeyExec, KeyTryExecAfter},
    {"TRYEXEC.SAVETOFILE", KeySaveToFile, nullptr},
    {"REC", KeyRec, nullptr},
    {"SQLTIMEOUT", KeySqlTimeout, nullptr},
    {"LINK", KeyLink, nullptr},
    {"REPQ", KeyRepQ, KeyRepQAfter},
    {"REPQ.FIELDS", KeyFields, nullptr},
    {"REPQ.FIELDS.VALS", KeyVals, nullptr},
    {"REPQ.FIELDSOFTABLE", KeyFieldsOfTable, nullptr},
    {"REPQ.FIELDSFROM", KeyFieldsFrom, KeyFieldsFromAfter},
    {"REPQ.FIELDSFROM.NAME", KeyFieldsFromFormat<0>, nullptr},
    {"REPQ.FIELDSFROM.TYPE", KeyFieldsFromFormat<1>, nullptr},
    {"REPQ.FIELDSFROM.NULLABLE", KeyFieldsFromFormat<2>, nullptr},
    {"REPQ.FIELDSFROM.VALUELEN", KeyFieldsFromFormat<3>, nullptr},
    {"REPQ.FIELDSFROM.FILTER", KeyFieldsFromFormat<4>, nullptr},
    {"REPQ.SAVETOFILE", KeySaveToFile, nullptr},
    {"REPQ.SKIPRECORDS", KeySkipRecords, nullptr},
    {"REPQ.REFRESHBY", KeyRefreshBy, nullptr},
    {"INSERT", KeyInsert, nullptr},
    {"INSERTINTOTABLE", KeyInsertIntoTable, KeyInsertIntoTableAfter},
    {"INSERTINTOTABLE.DESTFIELDS", KeyInsertDest, nullptr},
    {"INSERTINTOTABLE.SOURCEFIELDS", KeyInsertSource, nullptr},
    {"INSERTINTOTABLE.FORMAT", KeyInsertFormat, nullptr},
    {"TOTAL", orvReps_RepClasses::KeyTotal, nullptr},
    {"TOTALLEVEL", orvReps_RepClasses::KeyTotal, nullptr},
    {"REPFORMAT", orvReps_OutKeys::KeyRepFormat, nullptr},
    {"UPPER", orvReps_OutKeys::KeyUpper, nullptr},
    {"LOWER", orvReps_OutKeys::KeyLower, nullptr},
    {"ASCII", orvReps_OutKeys::KeyAscii, nullptr},
    {"TAG", orvReps_OutKeys::KeyTag, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> RunBindings() { return kBindings; }

// Concatenates every family in the listed order into one list for binding.
std::vector<TKeyBinding> AllBindings() {
  std::vector<TKeyBinding> all;
  for (auto family :
       {RunBindings(), FlowBindings(), MesBindings(), FileBindings(), ResultBindings(),
        OptionBindings(), LevelBindings(), ColumnBindings(), CalcBindings(), LayoutBindings(),
        StyleBindings(), SampleBindings(), PageBindings(), SheetBindings(), CrossBindings(),
        ReadFileBindings(), PackBindings(), MarkBindings(), SpanBindings(), DialogBindings()})
    all.insert(all.end(), family.begin(), family.end());
  return all;
}

const TKeyProcs& KeyProcs() {
  // The table is built from all families on the first call and reused after that. The local static
  // is initialised only once.
  static const TKeyProcs procs = orvReps_KeyBinding::BindKeyProcs(AllBindings());
  return procs;
}

// The condition compiler leaves the result in v, and its text is stored with the default script
// kind.
void SetDefByFormula(TRF& rf, const QString& name, const QString& expression) {
  Variant v;
  orvReps_CellWriters::CompileCondition(v, rf.Out(), expression);
  SetVar(rf, name, orvReps_Lib::VarToStrDef(v));
}

}  // namespace orvReps_KeyProcs

// ---- Query services -------------------------------------------------------------------------

namespace orvReps_ParQuery {

// A hand-made table is chosen when the SQL is empty, or when FIELDS was given and the variable
// HandleQuery equals TRUE in any case. Any other case gives an SQL query.
int DecideKind(TRF& rf) {
  const bool handle =
      orvReps_Lib::UpperCase(rf.Pars->Defs.DefValue(QStringLiteral("HandleQuery"))) ==
      QLatin1String("TRUE");
  return (!rf.DataKeys.QueryFields.isEmpty() && handle) || rf.DataKeys.QuerySQL.isEmpty()
             ? TRepsData::KindHand
             : TRepsData::KindSQL;
}

std::unique_ptr<IRepQuery> NewQuery(TRF& rf, int kind, const QString& table) {
  std::unique_ptr<IRepQuery> q;
  // A run abort passes through unchanged. Any other library exception becomes recGeneralError with
  // its message. A factory that yields no query or no dataset also raises recGeneralError.
  try {
    q = kind == 1 ? orvReps_CellWriters::NewRepCommand(rf.Out(), table)
                  : orvReps_CellWriters::NewRepQuery(rf.Out());
  } catch (const ERepsAbort&) {
    throw;
  } catch (const Exception& e) {
    RaiseRepsError(rf, recGeneralError, {e.Message()}, false);
  }
  if (!q || !q->DataSet())
    RaiseRepsError(rf, recGeneralError,
                   {QStringLiteral("фабрика не дала набора данных вида %1").arg(kind)}, false);
  return q;
}

void OpenData(TRF& rf, TRepsDatas& list, int fieldMode) {
  const int kind = DecideKind(rf);
  // The reading list is searched by alias and grows on a miss. In a part's list, an item at an
  // index below Count() - 1 is reused, and it is closed first unless it is external. Otherwise a
  // new named item is added.
  if (&list == &rf.Reading.RepsDatas) {
    rf.DataKeys.CurData = list.FindOrAdd(rf.DataKeys.QueryAlias, kind, false);
  } else if (rf.DataKeys.PartQueryIndex < list.Count() - 1) {
    rf.DataKeys.CurData = list.GetItem(rf.DataKeys.PartQueryIndex);
    if (!rf.DataKeys.CurData->External) rf.DataKeys.CurData->Close();
  } else {
    rf.DataKeys.CurData = list.AddNamed(rf.DataKeys.QueryAlias, kind, false);
  }
  rf.DataKeys.CurData->Prepare(kind);
  PrepareQuery(rf, fieldMode);
}

void PrepareQuery(TRF& rf, int fieldMode) {
  TRepsData& d = *rf.DataKeys.CurData;
  // A hand-made object only gets its fields, and a bad type letter raises recBadTypeForField. An
  // SQL object gets a fresh query, whose text is set only when the dataset supports ISQLQuery.
  if (d.Kind == TRepsData::KindHand) {
    QString badName, badType;
    if (!BuildHandFields(rf, fieldMode, badName, badType))
      RaiseRepsError(rf, recBadTypeForField, {badName, badType}, false);
    return;
  }
  auto q = NewQuery(rf, 3, QString());
  TDataSet& ds = *q->DataSet();
  if (Supports<ISQLQuery>(&ds)) {
    if (rf.Log.ShowAll && !rf.Log.DoingText.isEmpty())
      rf.WriteMes(rf.Log.DoingText +
                  (rf.Log.SQLShowText.isEmpty() ? rf.DataKeys.QuerySQL : rf.Log.SQLShowText));
    // Colons of the statement are no parameters.
    orvReps_Queries::SetParamCheck(ds, false);
    orvReps_Queries::SetSQLText(ds, rf.DataKeys.QuerySQL);
  }
  d.SetQuery(std::move(q));
}

bool BuildHandFields(TRF& rf, int mode, QString& badName, QString& badType) {
  TRepsData& d = *rf.DataKeys.CurData;
  d.Fields.Clear();
  // Mode 0 splits at commas that are not escaped. A last word of exactly one letter is the type,
  // and the default is S. For example, "SUM N" gives SUM of type N, while "FULL NAME" is all name
  // of type S. The width is the name's length, at least 1.
  if (mode == 0) {
    const QString& list = rf.DataKeys.QueryFields;
    int pos = 1;
    QString item;
    bool more = !list.isEmpty();
    while (more) {
      more = orvReps_Lib::NextUnescapedItem(item, list, pos, QLatin1Char(','));
      item = orvReps_Lib::Trimmed(item);
      if (item.isEmpty()) continue;
      QString name = item, type = QStringLiteral("S");
      const int blank = item.lastIndexOf(QLatin1Char(' '));
      if (blank >= 0 && item.size() - blank - 1 == 1) {
        type = orvReps_Lib::UpperCase(item.mid(blank + 1));
        name = item.left(blank);
        while (name.endsWith(QLatin1Char(' '))) name.chop(1);
      }
      int kind = ftString;
      if (!orvReps_Values::FieldTypeByLetter(type, kind)) {
        badName = name;
        badType = type;
        return false;
      }
      d.Fields.AddValueField(name, TFieldType(kind), qMax(1, int(name.size())));
    }
  } else if (mode == 1) {
    // Mode 1 opens a dataset over the table named in QueryFields and copies each field's name,
    // mapped type and display width.
    auto q = NewQuery(rf, 1, rf.DataKeys.QueryFields);
    q->DataSet()->Open();
    TFields& fields = q->DataSet()->Fields();
    for (int i = 0; i < fields.Count(); ++i)
      d.Fields.AddValueField(fields[i]->FieldName(), FieldKindMap(fields[i]->DataType()),
                             fields[i]->DisplayWidth());
  } else {
    // Mode 2 adds one field per record of the source object, read through the five formats. A
    // missing source returns true with no fields.
    TRepsData* src = rf.FindData(orvReps_Lib::UpperCase(rf.DataKeys.FieldsFromAlias));
    if (!src) return true;
    std::unique_ptr<TFormatCommands> f[5];
    for (int i = 0; i < 5; ++i) {
      f[i] = orvReps_FormatString::CompileFormatString(rf.DataKeys.FieldsFromFormats[i], rf.Out(),
                                                       false, false, false, true, false);
      if (f[i]) f[i]->BindReferences();
    }
    auto run = [&](int i) {
      QString r;
      if (f[i]) f[i]->Execute(r, 10, 10, 10, false, nullptr, -1);
      return r;
    };
    for (src->First(); !src->Eof(); src->Next()) {
      int kind = ftString;
      orvReps_Values::FieldTypeByLetter(orvReps_Lib::UpperCase(run(1)), kind);
      TRepsHField& h = d.Fields.AddValueField(run(0), TFieldType(kind), 1);
      const QString nullable = orvReps_Lib::UpperCase(run(2).trimmed());
      // NULLABLE is false only for 0, FALSE, NO, N or OFF. Empty and anything else mean true. A
      // blank VALUELEN gives -1.
      h.Nullable = !(nullable == QLatin1String("0") || nullable == QLatin1String("FALSE") ||
                     nullable == QLatin1String("NO") || nullable == QLatin1String("N") ||
                     nullable == QLatin1String("OFF"));
      const QString len = run(3);
      h.ValueLen = len.trimmed().isEmpty() ? -1 : StrToInt(len);
      h.Filter = run(4);
    }
  }
  d.ClearRecords();
  return true;
}

void BuildCash(TRunDataKeys& keys) {
  TRepsData& d = *keys.CurData;
  d.CashRecs = std::make_unique<TCashRecs>();
  d.HasCash = true;
  TCashRecs& c = *d.CashRecs;
  // Fields are taken in order while they match the CASH list, up to MaxFields. Each gets a
  // comparison kind from its type, and any type not listed compares as a string.
  for (int i = 0; i < d.Fields.Count() && c.FieldCount < TCashRecs::MaxFields; ++i) {
    TRepsField& f = d.Fields.Item(i);
    bool include = false;
    if (orvReps_Values::MatchInList(0, -1, QStringLiteral("A"), f.Name, keys.CashFields, include) <=
            0 ||
        !include)
      continue;
    const int k = c.FieldCount++;
    c.FieldNames[k] = orvReps_Lib::UpperCase(f.Name);
    c.CacheFields[k] = &f;
    c.CompareKinds[k] = f.DataType == ftInteger    ? varInteger
                        : f.DataType == ftBoolean  ? varBoolean
                        : f.DataType == ftFloat    ? varDouble
                        : f.DataType == ftDateTime ? varDate
                                                   : varString;
  }
  if (c.FieldCount == 0) return;
  // Values are stored row by row, FieldCount per record. For example, 2 fields over 3 records give
  // 6 values.
  for (d.First(); !d.Eof(); d.Next())
    for (int k = 0; k < c.FieldCount; ++k) c.Values.emplace_back(c.CacheFields[k]->GetAsString());
}

void ExecStatement(TRF& rf, const QString& statement, bool tryOnly, const QString& file) {
  const qint64 start = Ticks();
  auto q = NewQuery(rf, 3, QString());
  TDataSet& ds = *q->DataSet();
  orvReps_Queries::SetParamCheck(ds, false);
  orvReps_Queries::SetSQLText(ds, statement);
  if (rf.Log.ShowAll && !rf.Log.DoingText.isEmpty())
    rf.WriteMes(rf.Log.DoingText + (rf.Log.SQLShowText.isEmpty()
                                        ? orvReps_Queries::SQLText(ds)
                                        : rf.Log.SQLShowText + QStringLiteral("\r\n")));
  if (!file.isEmpty()) SaveStatement(file, ds);
  // LastErrText is emptied before execution, so that after a successful run it is empty. On
  // failure it holds the message with quotes doubled and a trailing space.
  SetLastErr(rf, QString());
  try {
    orvReps_Queries::ExecSQL(ds);
  } catch (const ERepsAbort&) {
    throw;
  } catch (const Exception& e) {
    SetLastErr(rf, Doubled(e.Message()) + QLatin1Char(' '));
    // Only EXEC (tryOnly false) raises the error; TRYEXEC goes on.
    if (!tryOnly) RaiseRepsError(rf, recGeneralError, {e.Message()}, false);
    if (rf.Log.ShowAll && !rf.Log.TryExecText.isEmpty()) rf.WriteMes(rf.Log.TryExecText);
  }
  // This adds the statement's time to ExecTime after it returns, including a failed TRYEXEC.
  rf.DataKeys.ExecTime += Ticks() - start;
}

}  // namespace orvReps_ParQuery

qint64 orvReps_KeyProcs::Ticks() {
  // A single timer is started on the first call, so values count from that call. Only their
  // differences are meaningful.
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.elapsed();
}
