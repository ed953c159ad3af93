#pragma once
// Report-level lists of a run: named frames, separator rules, value ranges, key arguments kept
// for the preparation, database links, the produced reports and the report parts.
#include "reports/lang/argument_words.h"
#include "reports/model/head_cells.h"
#include "reports/model/cross_tabs.h"
#include "reports/model/grouping_levels.h"
#include "reports/model/preview_saves.h"
#include "reports/output/level_rows.h"
#include "reports/run/data_objects.h"
#include "reports/run/page_settings.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <memory>
#include <vector>

class TRF;

struct TReportFrame {
  QString Name;  // upper-cased
  QString Style;
  QString Text;
  bool AsFrameCommand = false;
  bool Cover = false;
  // The spreadsheet sub-columns of the frame, made by the first slot that binds it there,
  // with that slot's level, text area (0..3) and page variant.
  std::shared_ptr<TMaskSubCols> Prepared;
  qint32 PrepLevel = 0, PrepSlot = 0, PrepPos = 0;
};

class TReportFrames {
 public:
  TReportFrame& AddFrame(const QString& name, const QString& style, const QString& text,
                         bool asFrameCommand, bool cover);
  TReportFrame* FindByName(const QString& name);
  int Count() const { return static_cast<int>(items_.size()); }
  TReportFrame& GetItem(int i) { return items_.at(i); }

 private:
  std::vector<TReportFrame> items_;
};

struct TIfMoreLine {
  QString Cols;
  quint8 Direction = 0;  // 1 side separators, 0 above and below
  qint32 Count = 0;
  QString Text1, Text2;
};

class TIfMoreLines {
 public:
  TIfMoreLine& Add(const QString& cols, quint8 direction, qint32 count, const QString& text1,
                   const QString& text2);
  // The last rule of the direction whose list selects the column and does not exclude it.
  const TIfMoreLine* FindFor(quint8 direction, const QString& colName,
                             const QString& colField) const;
  int Count() const { return static_cast<int>(items_.size()); }
  const TIfMoreLine& GetItem(int i) const { return items_.at(i); }
  void Clear() { items_.clear(); }

 private:
  std::vector<TIfMoreLine> items_;
};

struct TprepArgsKey {
  qint32 Key = -1;
  QString Arg1, Arg2, Arg3;
  qint32 Option = 0;
};

class TprepArgsKeys {
 public:
  TprepArgsKey& Add1(qint32 key, const QString& a1) { return Add3(key, a1, {}, {}); }
  TprepArgsKey& Add2(qint32 key, const QString& a1, const QString& a2) {
    return Add3(key, a1, a2, {});
  }
  TprepArgsKey& Add3(qint32 key, const QString& a1, const QString& a2, const QString& a3);
  int Count() const { return static_cast<int>(items_.size()); }
  TprepArgsKey& GetItem(int i) { return items_.at(i); }

 private:
  std::vector<TprepArgsKey> items_;
};

// Links to other databases: no key makes one; DB's connect step does nothing.
class TDBLinks {
 public:
  int Connect(const QString&, const QString&, const QString&) { return 0; }
};

class TReport {
 public:
  QStringList Files;
  QString FilesDir;
  QString Title;
  bool Opened = false;
  bool Showing = true;
  TRepType RepType = rtNone;
  qint32 State = 0;
  bool DeleteFiles();
};

class TReports {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TReport& GetItem(int i) { return *items_.at(i); }
  TReport* Last() { return items_.empty() ? nullptr : items_.back().get(); }
  void SetLastFilesDir(const QString& dir);
  void AddFileToLast(const QString& fileName);
  static int GetReportNum(const TReports* reports) { return reports ? reports->Count() + 1 : 1; }
  void Assign(const TReports& source);
  TReport& Add();
  // Forgets the reports listed after the first count ones.
  void Truncate(int count);

 private:
  std::vector<std::unique_ptr<TReport>> items_;
};

namespace orvReps_OutClasses {
void AddReport(std::unique_ptr<TReports>& reports, const QString& fileName, const QString& filesDir,
               const QString& title, bool showing, TRepType repType);
}

// One LINK pair: fields of main query i and of query i+1.
struct TRepsLinkPair {
  QStringList Fields1, Fields2;
  int NameCount = 0;
};

class TFormatCommands;

// A column-list item with "~" of a column property key: the item, the plain item before the
// run of tilde items it belongs to, the key's final state bits and the key's place in the key
// history (its arguments are read from there when the item is applied).
struct TSpecField {
  QString Text, BaseText;
  bool Start = false;  // the first of its run; the others continue it
  qint32 Flags = 0;
  qint32 Entry = -1;
};

// The cell properties of a column as the script left them, before special fields applied.
struct TSpecSnapshot {
  TCellProp Body, Head, Total;
  std::vector<TCellProp> LevelHead, LevelTotal;
};

// PACKVAR over a part: the variables' definitions, the level that clears each (-1 until
// prepared), the variables each level clears and the deepest such level; what the preview
// saved of them and the next saved record the output pass restores. The part packs columns,
// averages packs, has pack variables.
struct TPartPacks {
  std::vector<TPackField> PackVars;
  std::vector<qint32> PackVarLevels;
  std::vector<std::vector<qint32>> LevelPackVars;
  qint32 DeepestPackVarLevel = -1, NextSavePackVar = 0;
  TSavePackVars SavedPackVars;
  bool PacksOn = false, AveragePacks = false, HasPackVars = false;
  void Clear();
};

// MARK over a part: the part's marks and what they hold: any mark, FOR marks, level marks, row
// marks, row marks without FOR, level marks without FOR; the level from which level cases
// style the body rows (-1 none).
struct TPartMarks {
  std::vector<std::unique_ptr<TMark>> Marks;
  bool HasMarks = false, HasForMarks = false, HasLevelMarks = false, HasRowMarks = false;
  bool HasGlobalMarks = false, HasGlobalLevelMarks = false;
  qint32 BodyMarkLevel = -1;
  void Clear();
};

// COLSPAN over a part: the part's column unions (some are given by column number), and in
// HTML the head properties whose top line a union above took over, with the width they had, so
// that each laying out of the heads starts from the columns' own lines.
struct TPartUnions {
  std::vector<TUnionCol> UnionCols;
  std::vector<std::pair<TCellProp*, qint16>> UnionRaisedTops;
  bool HasNumUnions = false;
  void Clear();
};

// What the level keys record of a part's text layout: columns formatting (NOCOL clears it), an
// underline every N lines; COPY: the level whose block repeats, the number of copies, the
// texts before, between and after the copies, and the copies being made.
struct TPartTextLayout {
  bool ColumnsFormatting = true;
  qint32 UnderlineEvery = 0;
  QString UnderlineMask;
  bool CopyOn = false;
  qint32 CopyLevel = 0, CopyCount = 2;
  std::shared_ptr<TFormatCommands> CopyTexts[3];
  std::unique_ptr<QStringList> Copies;
  void Clear() { *this = TPartTextLayout(); }
};

// What column property keys record over a part and what column setup derives from them: the
// special fields and the columns' properties before they applied, the text split, and which
// kinds of property were given; column layout keys: the spreadsheet grid columns' widths (-1
// not given), outline levels and visibility; COLORDER ADDCOLS: columns the order does not name
// follow the named ones (else they are dropped); the order has head rows (";"), whose cells
// HeadCells holds.
struct TPartColumnKeys {
  std::vector<TSpecField> SpecFields;
  std::map<const TCol*, TSpecSnapshot> SpecSnapshots;
  qint32 TextSplitLimit = 2147483647, TextSplitMode = 1;  // 1 none, 2 break, 3 wrap
  bool TotalsWanted = false, ColsIfUsed = false, AutoWidthUsed = false, MaskSpanUsed = false;
  bool AddWidthUsed = false, TotalFormatUsed = false, FormulaWithCommands = false;
  bool SkipNullUsed = false;
  std::vector<qint32> MaskWidths;
  std::unique_ptr<TValOnDiaps> MaskLevels, MaskVisible;
  bool AddCols = true, HeadLayout = false;
  std::unique_ptr<TCellDescs> HeadCells;
  void Clear() { *this = TPartColumnKeys(); }
};

// The cross-tabs of a part: the first exists from the start and the first CROSS takes it; the
// keys work on the last one. Flags: the part has a cross-tab, one with grid limits, one that
// fills its grid, one whose cases come from the data.
struct TPartCrossTabs {
  TPartCrossTabs() { Hors.push_back(std::make_unique<THors>()); }
  std::vector<std::unique_ptr<THors>> Hors;
  bool HasCross = false, HasRectCross = false, HasFillEmptyCross = false, HasAutoCases = false;
  void Clear() { *this = TPartCrossTabs(); }
};

// Row limits and row counts over a part's levels: what level keys record (sub-rows are
// counted, ROWSIF rules exist, the deepest level with a row limit), the level NEWHEADBY marked
// (0 none: each of its groups is a table with its own head), the rows of the whole part (all,
// existing, visible) counted while part totals are written, and the row counts of the group
// whose head is written, from its saved titles. A new report counts from nothing.
struct TPartLevelRows {
  bool CountsSubRows = false, HasRowsIf = false;
  qint32 LimitLevel = -1;
  qint32 NewHeadLevel = 0;
  bool HasNewHeadLevel = false;
  qint32 PartRowCount = 0, PartExistRowCount = 0, PartVisibleRowCount = 0;
  qint32 HeadRecCount = 0, HeadExistRowCount = 0, HeadVisibleRowCount = 0;
  void Clear() { *this = TPartLevelRows(); }
};

// REPLACEREP over a part: an empty main table is replaced by the text (or by SAMPLE's frame
// name); the text as its key compiled it.
struct TPartReplacement {
  bool ReplaceOnEmpty = false;
  QString ReplacementText;
  std::shared_ptr<TFormatCommands> Replacement;
  void Clear() { *this = TPartReplacement(); }
};

// Where a part's build stands: not built, stopped within a pass (a group break handed over to
// another part) or built; whether it is the report's last piece, whether its table is wanted,
// whether its data is at its end; the level a hand-over left it at and whether it resumes from
// there, and whether the row read before the hand-over is still to be written.
struct TPartBuildState {
  qint32 State = 0;  // 0 not built, 1 stopped within a pass, 2 built
  bool LastPart = true;
  bool TableWanted = true;
  bool EndOfData = false;
  qint32 ResumeLevel = -1;
  bool Resumed = false;
  bool ResumeInRow = false;
  void Clear() { *this = TPartBuildState(); }
};

// What the pass reading a part's records holds. Each pass sets it up as it starts (preparation
// rewinds the source indices), so a new report clears only the deferred advance.
struct TPartPassState {
  // The pass being run writes the output (false in the preview pass).
  bool OutputPass = false;
  // The source of the record the sources stand on, and the source of the row worked on.
  qint32 CurDataIndex = 0, MatchedDataIndex = 0;
  // A record read for the row belongs to the next one and waits; its values, by column.
  bool PendingRecord = false;
  std::vector<Variant> PendingValues;
  // EndOfData kept while the preview reads, packed fields build their texts.
  bool EndOfDataSaved = false, PackTextsWanted = true;
  // The row is read but the sources move on only after its group break (AdvanceRow).
  bool AdvanceDeferred = false;
  // A pass reads the rows: the sources stand past the row being worked on, whose fields are
  // in its columns.
  bool RowsReading = false;
  // Records read so far.
  qint64 ProcessedRecords = 0;
  // With linked sources, the values of the last main record read, by column: the rows of the
  // linked records that follow it belong to it.
  std::vector<Variant> MainRowValues;
};

// What the row services decide of the row being worked on: the first level its group break
// changed (-1 none), whether it exists, whether body rows are written at all, its action;
// whether it is visible, the level value handed to the body-row writer, the row limit with its
// value and action (limit 0 none), the default level value, the level from which hide-if
// conditions apply, the new-table level of the row, and what SaveRowState keeps of them. Every
// row sets what it reads, so a new report clears it as one.
struct TPartRowState {
  qint32 FirstChangedLevel = -1;
  bool RowExists = true, BodyRowsWritten = true;
  qint32 RowAction = 0;
  bool RowVisible = true;
  qint32 RowLevelValue = 0, RowLimit = 0, LimitValue = 0, LimitAction = 0;
  qint8 DefaultRowLevelValue = 0;
  qint32 HideIfStartLevel = 0, RowNewTableLevel = -1;
  qint32 SavedFirstChangedLevel = -1, SavedRowNewTableLevel = -1;
  void Clear() { *this = TPartRowState(); }
};

class TReportPart {
 public:
  TReportPart();
  ~TReportPart();
  TReportPart(const TReportPart&) = delete;
  TReportPart& operator=(const TReportPart&) = delete;

  int Index = 0;
  // Where the part's build stands.
  TPartBuildState Build;
  bool GroupProcs = false;
  bool CalcStage1Used = false, CalcStage2Used = false, CalcStage3Used = false,
       CalcStage4Used = false;
  bool RefreshDatasEachRow = false;
  bool AutoWidthAtEnd = false;
  bool RowSpansUsed = false;
  // What the row services decide of the row being worked on.
  TPartRowState RowState;
  qint32 CaseMode = 0;
  bool DosOutput = false;
  bool LineBreaks = true, StickTail = false;

  qint32 QueryNo = 0;
  std::vector<TRepsLinkPair> Links;  // pair i at index i-1
  TRepsDatas Datas;
  TIfMoreLines IfMoreLines;
  // Twips per character (CHARWIDTH); PAGE EMPTY rules were given.
  qint32 CharWidth = 120;
  bool HasEmptyRowRules = false;
  // The part's FREEZECOLS and THROUGHCOLS; the run's FREEZEROWS and THROUGHROWS as
  // preparation resolved them for this part.
  TSheetOptions SheetOptions;

  // Cross-tabs.
  TPartCrossTabs Cross;

  // The table: columns, grouping levels and the document tags.
  TCols Cols;
  TCalcCols CalcCols;
  TGroupBys GroupBys;
  QString TableTag, HeadTag, BodyTag;
  // Row limits and row counts over the levels.
  TPartLevelRows LevelRows;
  // Text output, underlines and COPY.
  TPartTextLayout Layout;

  // Column property and column layout keys.
  TPartColumnKeys ColKeys;
  // Derived by preparation for the passes and the writers.
  bool StyledOutput = false, MainDataEmpty = false, SeveralLevels = false;
  bool MultiRecordRows = false;
  bool RefreshPartEachRow = false, RefreshPartByLevel = false, RefreshDatasByLevel = false;
  bool LevelStatsNeeded = false, PreviewNeeded = false, SheetHeader = false;
  // The preview pass reads the records. A styled output needs a preview, but one that would
  // collect nothing (no level statistics, automatic widths, cross-tabs, spans or pack
  // variables) and run no code per record leaves the output exactly as it finds it: the
  // part's records are then read once.
  bool PreviewReads = false;
  // The levels' own RTF properties (set by keys, not rebuilt) are turned for rotated text.
  bool LevelPropsTurned = false;
  qint32 NewTableLevel = -1, RecordCount = 0;
  // What the pass reading the part's records holds.
  TPartPassState Pass;
  // What the preview keeps for the output pass: a title per closed group, a head per table
  // and the head being built or written (-1 none).
  TSaveTtls SaveTtls;
  TSaveHeads SaveHeads;
  qint32 CurSaveHead = -1;
  // Per linked source i (at i-1): the (main, linked) field indices of its link fields.
  std::vector<std::vector<std::pair<qint32, qint32>>> LinkFieldIndices;
  TCellProp DefaultProps;
  // Spreadsheet sub-columns the part's frames give, merged into every horizontal page.
  TMaskSubCols SheetMasks;
  // Level and COPY texts that already end with the output's line end: a part built again
  // must not end them twice.
  std::vector<std::weak_ptr<TFormatCommands>> LineEndedTexts;
  // REPLACEREP.
  TPartReplacement Replace;

  // PACKVAR, MARK and COLSPAN over the part.
  TPartPacks Packs;
  TPartMarks MarkSet;
  TPartUnions Unions;

  // Clears what belongs to one report.
  void ResetSettings();
};

class TReportParts {
 public:
  explicit TReportParts(TRF& run) : Run(run) {}
  TRF& Run;
  TReportPart& Add();
  int Count() const { return static_cast<int>(items_.size()); }
  TReportPart& GetItem(int i) const { return *items_.at(i); }
  void DeleteAllExcept(const TReportPart* keep);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TReportPart>> items_;
};

class TRepsRun;
namespace orvReps_RepClasses {
// Stores the arguments of the key being executed for the preparation.
void PrepKeyArgs(TRF& rf, qint32 option, bool expand);
void KeyTotal(TRepsRun& run);
void SetPrepArgsFlagsFromKey(TRepsRun& run);
void KeyColsIfLevel(TRepsRun& run);
}  // namespace orvReps_RepClasses
