/*
 * Implements the report-level lists: frames looked up by upper-cased name, separator rules
 * searched newest first, stored key arguments, the produced reports with their files, and the
 * report parts, whose Index always equals their position. AddReport creates the report list on
 * first use, and Last and Truncate let the build driver amend or drop the newest entries.
 * PrepKeyArgs appends one entry per executed key, and later key handlers overwrite the Option of
 * that last entry.
 */
#include "reports/run/run_lists.h"

#include "platform/rtl/sysutils.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

TReportFrame& TReportFrames::AddFrame(const QString& name, const QString& style,
                                      const QString& text, bool asFrameCommand, bool cover) {
  // A frame whose upper-cased name already exists is overwritten in place, keeping its Prepared
  // sub-columns and slot values; only a new name appends a frame.
  const QString u = orvReps_Lib::UpperCase(name);
  TReportFrame* f = FindByName(u);
  if (!f) f = &items_.emplace_back();
  f->Name = u;
  f->Style = style;
  f->Text = text;
  f->AsFrameCommand = asFrameCommand;
  f->Cover = cover;
  return *f;
}

TReportFrame* TReportFrames::FindByName(const QString& name) {
  const QString u = orvReps_Lib::UpperCase(name);
  for (TReportFrame& f : items_)
    if (f.Name == u) return &f;
  return nullptr;
}

TIfMoreLine& TIfMoreLines::Add(const QString& cols, quint8 direction, qint32 count,
                               const QString& text1, const QString& text2) {
  return items_.emplace_back(TIfMoreLine{cols, direction, count, text1, text2});
}

const TIfMoreLine* TIfMoreLines::FindFor(quint8 direction, const QString& colName,
                                         const QString& colField) const {
  // The scan runs from the newest rule back, so a later rule for the same direction wins over an
  // earlier one; the field name, when given, is matched instead of the column name, and a rule
  // counts only when the match is positive and include is set.
  for (int i = Count() - 1; i >= 0; --i) {
    const TIfMoreLine& r = items_[i];
    if (r.Direction != direction) continue;
    bool include = false;
    const QString name = colField.isEmpty() ? colName : colField;
    if (orvReps_Values::MatchInList(0, -1, QStringLiteral("A"), name, r.Cols, include) > 0 &&
        include)
      return &r;
  }
  return nullptr;
}

TprepArgsKey& TprepArgsKeys::Add3(qint32 key, const QString& a1, const QString& a2,
                                  const QString& a3) {
  return items_.emplace_back(TprepArgsKey{key, a1, a2, a3, 0});
}

// ---- Produced reports -----------------------------------------------------------------------

bool TReport::DeleteFiles() {
  // A report with no files counts as deleted and its folder is left alone; otherwise State becomes
  // 2 only when every file and the folder were removed, else 1.
  if (Files.isEmpty()) return true;
  bool all = true;
  for (const QString& f : Files)
    if (!QFile::remove(f)) all = false;
  if (!FilesDir.isEmpty() && !QDir().rmdir(FilesDir)) all = false;
  State = all ? 2 : 1;
  return all;
}

void TReports::SetLastFilesDir(const QString& dir) {
  if (TReport* r = Last()) r->FilesDir = dir;
}

void TReports::AddFileToLast(const QString& fileName) {
  if (TReport* r = Last()) r->Files.append(fileName);
}

TReport& TReports::Add() { return *items_.emplace_back(std::make_unique<TReport>()); }

void TReports::Truncate(int count) {
  // Counts that are negative or not below the size change nothing; e.g. Truncate(3) on five
  // reports keeps the first three, which lets BuildReport drop reports listed by a failed build.
  if (count >= 0 && count < Count()) items_.resize(static_cast<size_t>(count));
}

void TReports::Assign(const TReports& source) {
  // Copies are appended after the reports already listed; State is not copied, so each copy starts
  // at 0.
  for (const auto& s : source.items_) {
    TReport& r = Add();
    r.Files = s->Files;
    r.FilesDir = s->FilesDir;
    r.Title = s->Title;
    r.Opened = s->Opened;
    r.Showing = s->Showing;
    r.RepType = s->RepType;
  }
}

void orvReps_OutClasses::AddReport(std::unique_ptr<TReports>& reports, const QString& fileName,
                                   const QString& filesDir, const QString& title, bool showing,
                                   TRepType repType) {
  // The list is created on the first report, so callers may pass an empty pointer.
  if (!reports) reports = std::make_unique<TReports>();
  TReport& r = reports->Add();
  r.Files.append(fileName);
  r.FilesDir = filesDir;
  r.Title = title;
  r.Showing = showing;
  r.RepType = repType;
}

// ---- Parts ----------------------------------------------------------------------------------

TReportPart::TReportPart() = default;
TReportPart::~TReportPart() = default;

void TPartPacks::Clear() {
  PackVars.clear();
  PackVarLevels.clear();
  LevelPackVars.clear();
  DeepestPackVarLevel = -1;
  NextSavePackVar = 0;
  SavedPackVars.Clear();
  PacksOn = AveragePacks = HasPackVars = false;
}

void TPartMarks::Clear() {
  Marks.clear();
  HasMarks = HasForMarks = HasLevelMarks = HasRowMarks = false;
  HasGlobalMarks = HasGlobalLevelMarks = false;
  BodyMarkLevel = -1;
}

void TPartUnions::Clear() {
  UnionCols.clear();
  UnionRaisedTops.clear();
  HasNumUnions = false;
}

void TReportPart::ResetSettings() {
  // Data sources, links, the query number and the character width are kept; the grouping levels
  // are cut back to the first one, which gets its defaults again.
  Cross.Clear();
  IfMoreLines.Clear();
  HasEmptyRowRules = false;
  SheetOptions = {};
  Build.Clear();
  Pass.AdvanceDeferred = false;
  RowState.Clear();
  GroupProcs = false;
  CalcStage1Used = CalcStage2Used = CalcStage3Used = CalcStage4Used = false;
  RefreshDatasEachRow = false;
  AutoWidthAtEnd = false;
  RowSpansUsed = false;
  LevelPropsTurned = false;
  Packs.Clear();
  MarkSet.Clear();
  Unions.Clear();
  CaseMode = 0;
  DosOutput = false;
  LineBreaks = true;
  StickTail = false;
  LevelRows.Clear();
  Layout.Clear();
  ColKeys.Clear();
  Replace.Clear();
  Cols.Clear();
  CalcCols = TCalcCols();
  GroupBys.DeleteFrom(1);
  GroupBys.GetItem(0).InitDefaults();
}

TReportPart& TReportParts::Add() {
  auto& p = items_.emplace_back(std::make_unique<TReportPart>());
  // The index is taken after insertion, so the first part gets 0.
  p->Index = Count() - 1;
  return *p;
}

void TReportParts::DeleteAllExcept(const TReportPart* keep) {
  std::erase_if(items_, [keep](const auto& p) { return p.get() != keep; });
  // Renumbering keeps Index equal to position, which NextPendingPart uses to find where to start
  // its circular search.
  for (int i = 0; i < Count(); ++i) items_[i]->Index = i;
}

// ---- Prepared key arguments -----------------------------------------------------------------

void orvReps_RepClasses::PrepKeyArgs(TRF& rf, qint32 option, bool expand) {
  const int key = rf.Pars->CurKey;
  QString a1, a2, a3;
  // The first argument is always read expanded; only the second and third follow the expand flag.
  rf.NextKeyArg(a1);
  const int n = KeyDefs[key].ArgCount;
  auto read = [&](QString& s) { expand ? rf.NextKeyArg(s) : rf.NextRawArg(s); };
  TprepArgsKey* e;
  // A key defined with one argument or none stores one, two stores two, and three or more store
  // three.
  if (n <= 1) {
    e = &rf.Prep.PrepArgsKeys.Add1(key, a1);
  } else if (n == 2) {
    read(a2);
    e = &rf.Prep.PrepArgsKeys.Add2(key, a1, a2);
  } else {
    read(a2);
    read(a3);
    e = &rf.Prep.PrepArgsKeys.Add3(key, a1, a2, a3);
  }
  e->Option = option;
}

void orvReps_RepClasses::KeyTotal(TRepsRun& run) { PrepKeyArgs(static_cast<TRF&>(run), 0, true); }

void orvReps_RepClasses::SetPrepArgsFlagsFromKey(TRepsRun& run) {
  TRF& rf = static_cast<TRF&>(run);
  // Nothing happens without a stored entry or without a key history entry; otherwise the last
  // entry takes the flags of the top history entry.
  if (rf.Prep.PrepArgsKeys.Count() == 0 || rf.Pars->TopEntry < 0) return;
  rf.Prep.PrepArgsKeys.GetItem(rf.Prep.PrepArgsKeys.Count() - 1).Option =
      rf.Pars->KeyHistory[rf.Pars->TopEntry].Flags;
}

void orvReps_RepClasses::KeyColsIfLevel(TRepsRun& run) {
  TRF& rf = static_cast<TRF&>(run);
  QString a;
  rf.NextKeyArg(a);
  const int level = StrToInt(a);
  // The level replaces the Option of the last stored key arguments; with none stored the argument
  // is read and dropped.
  if (rf.Prep.PrepArgsKeys.Count() > 0)
    rf.Prep.PrepArgsKeys.GetItem(rf.Prep.PrepArgsKeys.Count() - 1).Option = level;
}
