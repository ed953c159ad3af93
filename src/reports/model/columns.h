#pragma once
// Report columns: binding, totals per grouping level, widths, automatic widths and their
// placement on horizontal pages; calculated columns in calculation order.
#include "platform/rtl/variant.h"
#include "reports/model/exact_sum.h"
#include "reports/model/marks.h"
#include "reports/model/packed_fields.h"
#include "reports/model/joined_cells.h"
#include "reports/model/layout_types.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TRepsField;
class TCompileCode;
class THor;
class TFormatCommands;

enum TTtlType : qint32 {
  ttNone,
  ttSum,
  ttSumExist,
  ttSumVisible,
  ttAverage,
  ttAverageExist,
  ttAverageNotNull,
  ttAverageNotZero,
  ttCount,
  ttCountExist,
  ttCountNotNull,
  ttCountNotZero,
  ttCalcNotShow
};

struct TTtlSum {
  TExactSum Sum;
  qint32 ExistCount = 0, NotNullCount = 0, NotZeroCount = 0;
  bool IsEmpty() const {
    return ExistCount == 0 && NotNullCount == 0 && NotZeroCount == 0 && Sum.IsZero();
  }
};

struct TAutoWidth {
  qint32 Width = 0;
  qint32 Count = 0;
};

class TCol {
 public:
  // Identity and binding.
  QString Alias = QStringLiteral("A");
  QString FieldName;
  qint32 DataIndex = 0, FieldIndex = 0;
  TRepsField* DataField = nullptr;
  qint32 ValueType = 0;
  bool IsNumeric = false;
  QString DisplayName;
  qint32 Kind = 0;
  // 0 read from its source; 1 AFTERALL, 2 default, 3 FORALLROW, 4 FOREACHREC; 5 a case's body
  // field; 6 constant; 7 FOREACHREC inside a case, computed when the case takes a record.
  qint32 CalcKind = 0, CalcOrder = 0;

  // Values of the row being built and of the previous row.
  Variant Value, PrevValue, CaseValue, TotalValue;
  bool HasValue = false;
  // The value kept aside while the row goes on (multi-record rows, empty rows), the records
  // that came into the row's value and the packed text of the row.
  Variant SavedValue;
  qint32 RecCount = 0;
  QString PackText;
  // Where values read or computed for the row go: the current value, a scratch value while
  // empty rows are written, a value being formatted.
  Variant* ValueTarget = &Value;
  bool SavedHasValue = false;
  qint32 SavedRecCount = 0;
  bool Packed = false, PackTextReady = false;
  QString SavedPackText;
  // The column's copy of the PACK definition that names it.
  TPackField PackField;
  // The values the part tests the column against, and whether the value is among them.
  std::vector<Variant> ValueSet;
  bool InSet = true;
  // Cross-tabs: a body column's case and its place among the body fields; the case is shown
  // (it took a record, was declared or fills the grid); the case took the record being read.
  THor* Hor = nullptr;
  qint32 CaseColIndex = -1;
  bool CaseFilled = false;
  bool CaseRead = false;
  // A case column's CAP or COLTITLE text as written: its references are expanded per case.
  QString CaptionSource;
  // Printed on the horizontal page being written.
  bool OnCurPage = false;

  // Visibility.
  bool Visible = true, Hidden = false, SavedVisible = true, SavedHidden = false;
  qint32 OutlineLevel = -1, SavedOutlineLevel = -1;

  // Totals: one accumulator per grouping level (0 = the whole part).
  TTtlType TotalKind = ttNone;
  qint32 TotalLevel = -1;
  std::vector<TTtlSum> Totals;
  TTtlSum SavedTotal;
  // What ValueTarget pointed at before a head showed the level's totals through it.
  Variant* SavedValuePtr = nullptr;

  // Cell properties per layer, the ones in force, and the current cell text.
  TCellProp BodyProps, HeadProps, TotalProps;
  const TCellProp* CurProps = &BodyProps;
  // The marks and cases that reach the column, and the properties they left for the row.
  TColMarks Marks;
  const TCellProp* RowProps = nullptr;
  QString Text, HeadText, TotalText;

  // Text conversion.
  QString NumberFormat, TrueText, FalseText, NullText;

  // Widths.
  qint32 Width = -1, MinWidth = -1, MaxWidth = -1, DefaultWidth = 0, AddWidth = 0;
  qint32 MaxLines = -1, MaskSpan = 1, CurMaskSpan = 1;
  // Separators around the cell (text output: their texts and lengths; markup: border widths).
  QString LeftSep, RightSep, BottomSep;
  qint32 LeftSepWidth = 0, RightSepWidth = 0;

  // Automatic width.
  bool AutoWidth = false, AutoMaskSpan = false;
  double AutoWidthPercent = 100;
  bool AutoWidthHead = true, AutoWidthTotal = true;
  qint32 AutoWidthCount = 0;
  std::vector<TAutoWidth> AutoWidths;  // ascending widths, unique

  // Options of column setup: replacements (value, text), red negatives, skip-null, the
  // COLSIF rule (condition 0-3, action, level or -1), separators of texts taller than a line
  // count (side texts left/right, then top/bottom), body and total format strings, the
  // calculated column's formula or constant, the row-span mode (3 none applied yet).
  std::vector<std::pair<Variant, QString>> Replacements;
  bool RedNegatives = false, SkipNull = false, HasCellFormats = false;
  qint32 ColsIfCond = 0, ColsIfAction = 0, ColsIfLevel = -1;
  qint32 MoreLinesSide = 32000, MoreLinesVert = 32000;
  QString MoreLinesLeft, MoreLinesRight, MoreLinesTop, MoreLinesBottom;
  std::shared_ptr<TFormatCommands> BodyFormat, TotalFormat;
  // Spreadsheet cell formulas with format commands (head, body, total); a plain formula stays
  // in the area's TCellProp::Formula.
  std::shared_ptr<TFormatCommands> CellFormulas[3];
  std::shared_ptr<TCompileCode> Formula;
  Variant ConstValue;
  TColRowSpan RowSpan;
  bool IsNumbering = false, IsKeyField = false;
  // Head and total cells of every grouping level (level 0 also in HeadProps, TotalProps);
  // the compiled caption.
  std::vector<TCellProp> LevelHeadProps, LevelTotalProps;
  std::shared_ptr<TFormatCommands> HeadFormat;

  // Horizontal pages: the 1-based number among visible columns and the values that PAGE
  // EMPTY treats as empty.
  bool OnAllPages = false;
  qint32 HPage = 0, Together = 0;
  std::vector<qint32> HPageOffsets;
  qint32 VisibleNo = 0;
  std::vector<Variant> EmptyValues;
  // A head of several rows (COLORDER with ";") or a grid of cases: the head rows the column's
  // cells cover (kind 1 one row, 2 several, 3 down to the last) and the mask columns they span
  // on the page being built (0: CurMaskSpan). A column under another one in such a head goes
  // to that one's page and adds nothing to the page's width.
  qint32 HeadRowFirst = 0, HeadRowLast = 1000000, HeadRowKind = 3, PlacedSpan = 0;
  qint32 PageExtraSpan = 0;
  TCol* StackedUnder = nullptr;

  // A copy of every setting but the width histogram.
  void Assign(const TCol& source);
  // RecCount is the level's record count; kind -1 is the column's own kind.
  double GetTotal(int level, int recCount, int kind = -1) const;
  // The total as the column's value type: integer columns an integer, others a double.
  Variant GetTotalValue(int level, int recCount) const;
  void ClearTotals(int fromLevel);
  // Adds the row's value to every level; hadRecord: the column took a record for the row.
  void AddToTotals(const Variant& value, bool hadRecord);
  void ClampWidth();
  // COLSIF on the level's counts: hides, removes or shows the column; the configured state
  // returns when the level has values of the kind.
  void ApplyHideIfTotals(int level);
  void AddAutoWidthSample(int width);
  int GetAutoWidth() const;
  bool IsOnHPage(int page) const { return Visible && (OnAllPages || HPage == page); }
  int GetHPagePos(int page, bool start) const;
  // The reference, already upper case: NAME or ALIAS.NAME.
  bool MatchesHeadRef(const QString& ref) const;
};

class TCols {
 public:
  TCol& Add();
  // A new column at index (appended past the end).
  TCol& Insert(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  TCol& GetItem(int i) const { return *items_.at(i); }
  int IndexOf(const TCol* col) const;
  // Moves the column at from to index to (the last index when to is past the end).
  void Move(int from, int to);
  TCol* FindCol(const QString& ref) const;
  int IndexOfRefFrom(const QString& ref, int start) const;
  // The first column of that alias and field name, in any case; for a column of a cross case
  // (from), the body columns of its own case come first.
  TCol* FindColByFieldAlias(const QString& alias, const QString& fieldName,
                            const TCol* from = nullptr) const;
  void ClampWidths(bool all);
  void ApplyHideIfTotals(int level);
  // The n-th (1-based) column on the page; nullptr when there are fewer.
  TCol* ColOnHPage(int n, int page) const;
  int GetHPageOffset(int n, int page, bool start) const;
  void SizeTotals(int levels);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TCol>> items_;
};

class TCalcCols {
 public:
  void Add(TCol* col) { items_.push_back(col); }
  // Before the first column with a larger order: equal orders keep their arrival order.
  void InsertByOrder(TCol* col);
  void Remove(const TCol* col);
  int Count() const { return static_cast<int>(items_.size()); }
  TCol* GetItem(int i) const { return items_.at(i); }

 private:
  std::vector<TCol*> items_;
};
