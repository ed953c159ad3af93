#pragma once
// Cross-tabs: the head values of a record choose one of a set of cases, and each case repeats
// the body columns. THors is one cross-tab (CROSS and its sub-keys), THor one case with its
// conditions on the deciding head fields.
//
// A case matches values v[0..n) when it is active and its first min(n, conditions, MatchCount)
// conditions hold; an hsElse condition matches exactly what no other case matches. Cases
// found from the data (hsAutoEqual on every head value) keep the cross-tab's order, so a
// search can stop at the first case the values sort before (CmpBefore).
#include "platform/rtl/variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TCol;
class TCols;
class TCalcCols;
class THors;
class TCompileCode;
class TFormatCommands;

// The numbers are those of the CASE signs ("=" 1 ... ")[" 14); stored texts use them.
enum THorSigns : qint32 {
  hsAutoEqual,
  hsEqual,
  hsNoEqual,
  hsMore1,
  hsMore0,
  hsLess1,
  hsLess0,
  hsInt11,
  hsInt00,
  hsInt10,
  hsInt01,
  hsInvInt11,
  hsInvInt00,
  hsInvInt10,
  hsInvInt01,
  hsElse,
  hsElseAuto
};

// One condition of a case on one head field.
struct TCrossCaseCond {
  THorSigns Sign = hsAutoEqual;
  Variant Value1, Value2;
  std::vector<Variant> Values;  // "=" and "<>" lists
  bool Holds(const Variant& v, bool* cmpBefore = nullptr) const;
};

// One condition as CASE wrote it, and one CASE (or ELSE) as written.
struct TCrossCaseStringCond {
  THorSigns Sign = hsAutoEqual;
  QString Text1, Text2;
};
struct TSaveDetermineCrossCase {
  std::vector<TCrossCaseStringCond> Conds;
  QString Captions;
};

class THor {
 public:
  std::vector<TCrossCaseCond> Conds;
  std::vector<TCol*> Cols;
  std::vector<TCol*> CalcCols;
  bool Active = true;
  bool Declared = false;
  qint32 RecCount = 0;
  // Copied by Assign and counted by a report function; nothing else sets it.
  bool Marked = false;
  void Assign(const THor& source);
  // With restore every column takes its saved visibility back, else every one is hidden.
  void RestoreColsVisible(bool restore);
  // The case is printed: it took a record, was declared or fills the grid.
  bool Shown() const;
  THors* Owner = nullptr;
};

class THors {
 public:
  THors();
  ~THors();
  THors(const THors&) = delete;
  THors& operator=(const THors&) = delete;

  qint32 CrossIndex = 0, DataIndex = 0;
  QString HeadFieldsText, BodyFieldsText, OrderByText;
  qint32 MainHeadCount = 1, MatchCount = 1, BodyColCount = 0, CalcColCount = 0;
  std::vector<TCol*> HeadCols;
  std::vector<qint32> OrderByIdx;
  bool HasOrderBy() const { return !OrderByIdx.empty(); }
  std::shared_ptr<TCompileCode> Formula;
  std::vector<TSaveDetermineCrossCase> CaseDefs;
  std::vector<Variant> Values;
  // Cases that took a record of the row being read, and those that took the latest record.
  std::vector<THor*> RowCases, RecordCases;
  // The caption of each body column as column setup gave it: automatic cases show it.
  std::vector<std::shared_ptr<TFormatCommands>> DefaultCaptions;

  bool AutoCross = true, Ascending = true, ArrangeXYXY = true, ArrangeGiven = false;
  bool BlockPlacement = true, FirstMatchOnly = false, Ordered = false, FirstCaseBlank = false;
  bool Started = false, CmpBefore = false;
  bool HasElseWithCases = false, HasCasesAndElseAuto = false;
  qint32 ElsePos = -1;

  // Grid of cases: limits (-1 none), DownRight, FILLEMPTY, no limit at all.
  bool SingleRow = true, Direction = false, FillEmpty = true;
  qint32 MinCols = -1, MaxCols = -1, MinRows = -1, MaxRows = -1;
  qint32 CaseCountInHead = 0, GridCols = 1, GridRows = 1;
  THor* CurCase = nullptr;

  int Count() const { return static_cast<int>(items_.size()); }
  THor& GetItem(int i) const { return *items_.at(size_t(i)); }
  int IndexOf(const THor* c) const;
  THor& Add();
  THor& Insert(int index);
  void Clear() { items_.clear(); }

  // After the sub-keys of CROSS: only ELSE AutoCross given makes it automatic again; the
  // grid limits decide SingleRow; without any limit FILLEMPTY has nothing to fill.
  void FinishKeys();

  bool Matches(const THor& c, const std::vector<Variant>& values);
  // The first matching case in order; with AutoCross none at the first case the values sort
  // before.
  THor* FindCase(const std::vector<Variant>& values);
  // The cases that take a record with these values (without FirstMatchOnly every matching
  // case does; Found is the last), else where a new automatic case goes: its index among the
  // cases (Count() appends), or -1 when the values fall into no case.
  struct TSearch {
    std::vector<THor*> Taken;
    THor* Found = nullptr;
    int NewAt = -1;
  };
  TSearch Search(const std::vector<Variant>& values);

  // Columns and rows of the grid for n cases, both at least 1.
  void GetGridSize(int n, int& cols, int& rows) const;

  // A bound on the cases one cross-tab makes: each case copies every body column, so a head
  // field with a value per record would otherwise grow the report without limit.
  static constexpr int kMaxCases = 10000;

  // A new case right after tmpl (after) or right before it, with a copy of tmpl's columns:
  // placed as one block beside tmpl's block (BlockPlacement) or each beside its source
  // column. An automatic case gets one hsAutoEqual condition per value; a filler (forFill)
  // is inactive and its columns are constants showing nothing.
  THor& NewCase(TCols& cols, TCalcCols& calcCols, THor& tmpl, bool after,
                const std::vector<Variant>& values, bool forFill, bool declared);

 private:
  std::vector<std::unique_ptr<THor>> items_;
};

namespace orvReps_Cross {

// The CASE sign at the start of a condition piece ("[]:", ">=:" ...); hsAutoEqual with len 0
// when the piece starts with none. Signs are tried in their table order.
THorSigns SignOfPiece(const QString& piece, int& len);

}  // namespace orvReps_Cross
