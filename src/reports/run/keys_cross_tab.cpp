// Cross-tab keys: CROSS (HORIZONTAL is its older name) and the sub-keys that give its cases,
// their order, the grid limits and the direction in which the grid fills.
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/model/cross_tabs.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_KeyArgs::RawArg;

// The newest cross of the current part. Every sub-key acts on it, so Hors must hold at least one
// entry.
THors& Cross(TRepsRun& run) { return *R(run).CurPart->Cross.Hors.back(); }

// Parses the trimmed text; an empty or non-numeric text gives def.
int IntOr(const QString& text, int def) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : def;
}

// The catalogue row of a key path, used below to read argument codes.
int KeyOf(const char* path) { return orvReps_KeyDefs::KeyByPath(QString::fromLatin1(path)); }

// The first cross of a part replaces the last slot; later ones append. CrossIndex is the cross's
// position in Hors. HORIZONTAL runs this too but has no after-procedure, so FinishCross is not run
// for it.
void KeyCross(TRepsRun& run) {
  TReportPart& p = *R(run).CurPart;
  if (p.Cross.Hors.size() > 1 || p.Cross.HasCross)
    p.Cross.Hors.push_back(std::make_unique<THors>());
  else
    p.Cross.Hors.back() = std::make_unique<THors>();
  THors& h = *p.Cross.Hors.back();
  h.CrossIndex = static_cast<qint32>(p.Cross.Hors.size()) - 1;
  p.Cross.HasCross = true;
  h.HeadFieldsText = Arg(run);
  h.BodyFieldsText = Arg(run);
}

void KeyCrossAfter(TRepsRun& run) {
  orvReps_KeyProcs::FinishCross(*R(run).CurPart, Cross(run));
}

// An empty or non-numeric count gives 1.
void KeyMainHeadCount(TRepsRun& run) { Cross(run).MainHeadCount = IntOr(Arg(run), 1); }

void KeyFormula(TRepsRun& run) {
  Cross(run).Formula = orvReps_CellWriters::CompileFormula(R(run).Out(), Arg(run));
}

void KeyArrange(TRepsRun& run) {
  THors& h = Cross(run);
  h.ArrangeXYXY = orvReps_Lib::SameText(Arg(run).trimmed(), QStringLiteral("XYXY"));
  h.ArrangeGiven = true;
}

void KeyOrderBy(TRepsRun& run) { Cross(run).OrderByText = Arg(run); }

void KeyOrder(TRepsRun& run) {
  // The argument is translated through argument code 0 of the HORIZONTAL.ORDER catalogue row.
  Cross(run).Ascending = orvReps_KeyDefs::ArgCodeValue(KeyOf("HORIZONTAL.ORDER"), 0, Arg(run));
}

// FIX sets the minimum and maximum to the same number; a non-numeric argument gives -1 for both.
template <qint32 THors::*Min, qint32 THors::*Max>
void KeyFixCount(TRepsRun& run) {
  THors& h = Cross(run);
  h.*Min = h.*Max = IntOr(Arg(run), -1);
}

template <qint32 THors::*Limit>
void KeyLimit(TRepsRun& run) {
  Cross(run).*Limit = IntOr(Arg(run), -1);
}

// Only DOWNRIGHT, in any case, sets Direction; any other word clears it.
void KeyDirection(TRepsRun& run) {
  Cross(run).Direction = orvReps_Lib::SameText(Arg(run).trimmed(), QStringLiteral("DOWNRIGHT"));
}

void KeyFillEmpty(TRepsRun& run) {
  Cross(run).FillEmpty = orvReps_Values::IsTrueWord(Arg(run).trimmed());
}

void KeyCase(TRepsRun& run) {
  const QString conds = Arg(run);
  const QString heads = Arg(run);
  orvReps_KeyProcs::AddCrossCase(run, Cross(run), false, conds, heads);
}

void KeyElse(TRepsRun& run) {
  orvReps_KeyProcs::AddCrossCase(run, Cross(run), true, Arg(run), QString());
}

// The two formats are read as written, so they are compiled here and run once per row against the
// current record. An unknown alias returns after all three arguments are consumed. An inactive
// table adds no cases, and a format that failed to compile leaves its text empty.
void KeyCasesByTable(TRepsRun& run) {
  TRF& rf = R(run);
  const QString alias = orvReps_Lib::UpperCase(Arg(run).trimmed());
  const QString condText = RawArg(run);
  const QString headText = RawArg(run);
  TRepsData* d = rf.FindData(alias);
  if (!d) return;
  const auto compile = [&rf](const QString& text) {
    auto f = orvReps_FormatString::CompileFormatString(text, rf.Out(), false, false, false,
                                                       false, false);
    if (f) f->BindReferences();
    return f;
  };
  const auto conds = compile(condText);
  const auto heads = compile(headText);
  if (!d->IsActive()) return;
  for (d->First(); !d->Eof(); d->Next()) {
    QString c, h;
    if (conds) conds->Execute(c, 10, 10, 10, false, nullptr, -1);
    if (heads) heads->Execute(h, 10, 10, 10, false, nullptr, -1);
    orvReps_KeyProcs::AddCrossCase(run, Cross(run), false, c, h);
  }
}

const TKeyBinding kBindings[] = {
    {"CROSS", KeyCross, KeyCrossAfter},
    {"HORIZONTAL", KeyCross, nullptr},
    {"HORIZONTAL.MAINHEADCOUNT", KeyMainHeadCount, nullptr},
    {"HORIZONTAL.FORMULA", KeyFormula, nullptr},
    {"HORIZONTAL.ARRANGE", KeyArrange, nullptr},
    {"HORIZONTAL.ORDERBY", KeyOrderBy, nullptr},
    {"HORIZONTAL.ORDER", KeyOrder, nullptr},
    {"HORIZONTAL.FIXCOLSCOUNT", KeyFixCount<&THors::MinCols, &THors::MaxCols>, nullptr},
    {"HORIZONTAL.FIXROWSCOUNT", KeyFixCount<&THors::MinRows, &THors::MaxRows>, nullptr},
    {"HORIZONTAL.MINCOLSCOUNT", KeyLimit<&THors::MinCols>, nullptr},
    {"HORIZONTAL.MAXCOLSCOUNT", KeyLimit<&THors::MaxCols>, nullptr},
    {"HORIZONTAL.MINROWSCOUNT", KeyLimit<&THors::MinRows>, nullptr},
    {"HORIZONTAL.MAXROWSCOUNT", KeyLimit<&THors::MaxRows>, nullptr},
    {"HORIZONTAL.DIRECTION", KeyDirection, nullptr},
    {"HORIZONTAL.FILLEMPTY", KeyFillEmpty, nullptr},
    {"HORIZONTAL.CASE", KeyCase, nullptr},
    {"HORIZONTAL.CASESBYTABLE", KeyCasesByTable, nullptr},
    {"HORIZONTAL.ELSE", KeyElse, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// Any explicit case turns off AutoCross. For ELSE, argument code 1 makes an automatic else and
// marks the part as having automatic cases. Otherwise the rest after the code becomes the
// captions.
void AddCrossCase(TRepsRun& run, THors& h, bool isElse, const QString& conds,
                  const QString& heads) {
  h.AutoCross = false;
  TSaveDetermineCrossCase def;
  if (isElse) {
    QString rest;
    const int kind = orvReps_KeyDefs::ArgCodeOrPrefix(KeyOf("HORIZONTAL.ELSE"), 0, conds, rest);
    def.Conds.push_back({kind == 1 ? hsElseAuto : hsElse, {}, {}});
    if (kind != 1) def.Captions = rest;
    if (kind == 1) R(run).CurPart->Cross.HasAutoCases = true;
  } else {
    QStringList pieces;
    // Conditions are separated by ';'. Each piece starts with a sign, and a piece with no sign
    // raises recBadDetermineCrossPar. Range signs split the rest into two bounds: "1,10" gives
    // Text1 "1" and Text2 "10". A missing second bound is empty.
    orvReps_Lib::SplitList(pieces, conds, QLatin1Char(';'));
    for (const QString& piece : pieces) {
      int len = 0;
      const THorSigns sign = orvReps_Cross::SignOfPiece(piece, len);
      if (len == 0) RaiseRepsError(run, recBadDetermineCrossPar, {conds}, false);
      TCrossCaseStringCond c{sign, piece.mid(len), {}};
      if (sign >= hsInt11) {
        QStringList range;
        orvReps_Lib::SplitList(range, c.Text1, QLatin1Char(','), 2);
        c.Text1 = range.value(0);
        c.Text2 = range.value(1);
      }
      def.Conds.push_back(std::move(c));
    }
    def.Captions = heads;
  }
  h.CaseDefs.push_back(std::move(def));
}

// FinishKeys runs first because SingleRow and AutoCross are read after it.
void FinishCross(TReportPart& p, THors& h) {
  h.FinishKeys();
  if (!h.SingleRow) p.Cross.HasRectCross = true;
  if (!h.SingleRow && h.FillEmpty) p.Cross.HasFillEmptyCross = true;
  if (h.AutoCross) p.Cross.HasAutoCases = true;
}

std::span<const TKeyBinding> CrossBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
