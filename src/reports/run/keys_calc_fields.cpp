// Calculated-field keys: CALCFIELD and the numbering columns PP and GP, whose formulas the
// keys build from the numbering functions.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_KeyArgs::RawArg;

// The numbering being built lives in the run's calculated-field state, so PP or GP, their sub-keys
// and KeyNumberingAfter all read and write the same draft.
TRunCalcFields::TNumberingDraft& Draft(TRepsRun& run) { return R(run).Calc.Numbering; }

// Matching ignores case and surrounding spaces. DATE maps to a date-time type. When no word
// matches, the function returns false and leaves type as it was.
bool FieldTypeByName(const QString& word, TFieldType& type) {
  const QString w = orvReps_Lib::UpperCase(word.trimmed());
  static const std::pair<const char*, TFieldType> kTypes[] = {{"DATE", ftDateTime},
                                                              {"FLOAT", ftFloat},
                                                              {"INTEGER", ftInteger},
                                                              {"BOOLEAN", ftBoolean},
                                                              {"STRING", ftString}};
  for (const auto& [name, t] : kTypes)
    if (w == QLatin1String(name)) {
      type = t;
      return true;
    }
  return false;
}

// Kind 1 (CALCFIELD, or a numbering of all rows) is stage 2; the others stage 1, after every
// other field.
void AddCalcField(TRepsRun& run, TRunCalcFields& calc, TReportPart& p, const QString& name,
                  const QString& typeWord, const QString& formula, int kind) {
  // Every calculated field marks stage 2 as used, whatever stage it ends in. Stage 1 is marked in
  // addition below when chosen.
  p.CalcStage2Used = true;
  TRunCalcFields::TFieldDef def;
  // Names are stored without the "@." prefix, so "@.PP1" is kept as "PP1". KeyNumberingAfter adds
  // the prefix back when it builds column references.
  def.Name = name.startsWith(QLatin1String("@.")) ? name.mid(2) : name;
  // An unknown type word is reported through RaiseRepsError, with the word as its argument.
  if (!FieldTypeByName(typeWord, def.Type)) RaiseRepsError(run, recBadFieldType, {typeWord}, false);
  def.Formula = formula;
  // Only kind 1 gives stage 2. Numbering kinds 2 and 3, and any other value, give stage 1.
  def.Stage = kind == 1 ? 2 : 1;
  if (def.Stage == 1) p.CalcStage1Used = true;
  calc.Fields.push_back(def);
}

// All three arguments are taken as written, in the order name, type, formula, so the formula text
// reaches the field unsubstituted.
void KeyCalcField(TRepsRun& run) {
  const QString name = RawArg(run);
  const QString type = RawArg(run);
  const QString formula = RawArg(run);
  AddCalcField(run, R(run).Calc, *R(run).CurPart, name, type, formula, 1);
}

// Re-stages the field added most recently, whichever key added it. Before any field exists it does
// nothing. The template argument picks which part flag is set: 1, 3 or 4.
template <int Stage>
void KeyCalcStage(TRepsRun& run) {
  TRF& rf = R(run);
  if (rf.Calc.Fields.empty()) return;
  rf.Calc.Fields.back().Stage = Stage;
  TReportPart& p = *rf.CurPart;
  (Stage == 1 ? p.CalcStage1Used : Stage == 3 ? p.CalcStage3Used : p.CalcStage4Used) = true;
}

// Resets the whole draft first, so nothing from an earlier PP or GP carries over. Default names:
// PP with levels "1" gives "PP1"; GP with levels "1,2" drops the commas and gives "GP12". GP
// defaults to STRING because its formula joins numbers with '.'.
template <bool Compound>
void KeyNumbering(TRepsRun& run) {
  TRunCalcFields::TNumberingDraft& d = Draft(run);
  d = {};
  d.Compound = Compound;
  d.Levels = Arg(run);
  d.Name = Compound ? QStringLiteral("GP") + QString(d.Levels).remove(QLatin1Char(','))
                    : QStringLiteral("PP") + d.Levels;
  d.TypeWord = Compound ? QStringLiteral("STRING") : QStringLiteral("INTEGER");
  d.Caption = QStringLiteral("П/п");
  d.HAlignWord = QStringLiteral("LEFT");
  d.VAlignWord = QStringLiteral("TOP");
}

// Each of these sub-keys overwrites one field of the shared draft, the one KeyNumberingAfter later
// uses.
void KeyNumName(TRepsRun& run) { Draft(run).Name = Arg(run); }
void KeyNumType(TRepsRun& run) { Draft(run).TypeWord = Arg(run); }
void KeyNumFormula(TRepsRun& run) { Draft(run).Formula = Arg(run); }
void KeyNumCap(TRepsRun& run) { Draft(run).Caption = Arg(run); }
void KeyNumLeadZero(TRepsRun& run) { Draft(run).LeadZero = Arg(run); }

// An unrecognised row word (RowKindByName not above 0) falls back to kind 2. The kind selects the
// function family in NumberingFormula: 1 gives PP/GP, 3 gives Visible*, and anything else gives
// Exist*.
void KeyNumForRows(TRepsRun& run) {
  const int kind = orvReps_Values::RowKindByName(orvReps_Lib::UpperCase(Arg(run).trimmed()));
  Draft(run).RowKind = kind > 0 ? kind : 2;
}

// One word sets either the horizontal or the vertical alignment, depending on which table knows
// it; horizontal is tried first. Words neither table knows are ignored. The word is kept as
// written and translated again in KeyNumberingAfter.
void KeyNumAlign(TRepsRun& run) {
  const QString word = Arg(run);
  const QString upper = orvReps_Lib::UpperCase(word.trimmed());
  if (orvReps_Values::HAlignByName(upper) != 0)
    Draft(run).HAlignWord = word;
  else if (orvReps_Values::VAlignByName(upper) != 0)
    Draft(run).VAlignWord = word;
}

// Takes the draft by reference because a lead-zero width turns TypeWord into STRING. Simple case:
// RowKind 2 with Levels "1" gives "ExistPP(1)". Adding LeadZero "3" gives
// "LeadZero(3,ExistPP(1))", which is text, so the type changes.
QString NumberingFormula(TRunCalcFields::TNumberingDraft& d) {
  const QString p = d.RowKind == 1   ? QStringLiteral("PP")
                    : d.RowKind == 3 ? QStringLiteral("VisiblePP")
                                     : QStringLiteral("ExistPP");
  const QString g = d.RowKind == 1   ? QStringLiteral("GP")
                    : d.RowKind == 3 ? QStringLiteral("VisibleGP")
                                     : QStringLiteral("ExistGP");
  if (!d.Compound) {
    QString f = p + QLatin1Char('(') + d.Levels + QLatin1Char(')');
    if (!d.LeadZero.isEmpty()) {
      f = QStringLiteral("LeadZero(%1,%2)").arg(StrToInt(d.LeadZero.trimmed())).arg(f);
      d.TypeWord = QStringLiteral("STRING");
    }
    return f;
  }
  // Compound numbering: each level but the last gets a group piece and the last gets a row piece.
  // With Levels "1,2", RowKind 1 and no widths, the result is
  // "IntToStr(GP(1))+'.'+IntToStr(PP(2))".
  QStringList levels, widths;
  QString item;
  int pos = 1;
  for (bool more = !d.Levels.isEmpty(); more;) {
    more = orvReps_Lib::NextUnescapedItem(item, d.Levels, pos, QLatin1Char(','));
    levels << item;
  }
  // Empty Levels produce no items in the loop above, so one empty level is used and the functions
  // get an empty argument.
  if (levels.isEmpty()) levels << QString();
  // Each open() takes the next width, and the last width repeats once they run out. Widths "2"
  // over three levels pad every piece to 2.
  if (!d.LeadZero.trimmed().isEmpty()) widths = d.LeadZero.split(QLatin1Char(','));
  int next = 0;
  const auto open = [&]() {
    if (widths.isEmpty()) return QStringLiteral("IntToStr(");
    const QString w = widths.at(qMin<int>(next++, widths.size() - 1)).trimmed();
    return QStringLiteral("LeadZero(") + w + QLatin1Char(',');
  };
  QString f;
  const auto groupPiece = [&](const QString& level) {
    f += open() + g + QLatin1Char('(') + level + QStringLiteral("))+'.'+");
  };
  for (int i = 0; i + 1 < levels.size(); ++i) groupPiece(levels[i]);
  // A single level still gets both pieces on that level: Levels "1" gives
  // "IntToStr(GP(1))+'.'+IntToStr(PP(1))".
  if (levels.size() == 1) groupPiece(levels.last());
  f += open() + p + QLatin1Char('(') + levels.last() + QStringLiteral("))");
  return f;
}

// A formula given by PP.FORMULA is used as it stands; only an empty one is built from the draft.
// RowKind is passed as the kind, so kind 1 first lands in stage 2 before the step below moves it.
void KeyNumberingAfter(TRepsRun& run) {
  TRunCalcFields& calc = R(run).Calc;
  TRunCalcFields::TNumberingDraft& d = calc.Numbering;
  if (d.Formula.isEmpty()) d.Formula = NumberingFormula(d);
  AddCalcField(run, calc, *R(run).CurPart, d.Name, d.TypeWord, d.Formula, d.RowKind);
  // A row's number in its group exists once the group has broken and the row is counted:
  // earlier (stage 2, where a numbering of all rows would go) the first row of every group
  // took the last number of the group before it.
  TRunCalcFields::TFieldDef& f = calc.Fields.back();
  if (f.Stage != 1) {
    f.Stage = 1;
    R(run).CurPart->CalcStage1Used = true;
  }
  // Each numbering appends "@.<name>," to NumberingList, trailing comma included. Its column
  // records the reference, the caption and the alignments translated from the stored words.
  const QString ref = QStringLiteral("@.") + d.Name;
  calc.NumberingList += ref + QLatin1Char(',');
  calc.NumberingCols.push_back(
      {ref, d.Caption, orvReps_Values::HAlignByName(orvReps_Lib::UpperCase(d.HAlignWord.trimmed())),
       orvReps_Values::VAlignByName(orvReps_Lib::UpperCase(d.VAlignWord.trimmed()))});
}

// Each entry holds a key path, its procedure and an optional after-procedure. The PP.* procedures
// write the shared draft, so they act on whichever PP or GP last reset it.
const TKeyBinding kBindings[] = {
    {"CALCFIELD", KeyCalcField, nullptr},
    {"CALCFIELD.FOREACHREC", KeyCalcStage<4>, nullptr},
    {"CALCFIELD.FORALLROW", KeyCalcStage<3>, nullptr},
    {"CALCFIELD.AFTERALL", KeyCalcStage<1>, nullptr},
    {"PP", KeyNumbering<false>, KeyNumberingAfter},
    {"GP", KeyNumbering<true>, KeyNumberingAfter},
    {"PP.NAME", KeyNumName, nullptr},
    {"PP.TYPE", KeyNumType, nullptr},
    {"PP.FORMULA", KeyNumFormula, nullptr},
    {"PP.FORROWS", KeyNumForRows, nullptr},
    {"PP.CAP", KeyNumCap, nullptr},
    {"PP.ALIGN", KeyNumAlign, nullptr},
    {"PP.LEADZERO", KeyNumLeadZero, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// The span views a static table and stays valid for the whole program.
std::span<const TKeyBinding> CalcBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
