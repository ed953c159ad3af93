/*
 * Keeps a per-thread current run for formula evaluation, runs and frees compiled formulas, numbers
 * the colours of an RTF colour table, and writes cell borders and colour references with those
 * numbers. It also gives sheet names that differ ignoring case. TFormulaScope objects nest: each
 * remembers the run it replaced and restores it when destroyed, and TCompileCode::Execute opens
 * one for its own run.
 */
#include "reports/output/formulas_colours_sheets.h"

#include "core/environment_startup.h"
#include "core/root_environment.h"
#include "platform/rtl/tobject.h"
#include "reports/lang/routines.h"
#include "reports/output/styles.h"

namespace {
thread_local TRepsRun* tFormulaRun = nullptr;
}  // namespace

TFormulaScope::TFormulaScope(TRepsRun* run) : outer_(tFormulaRun) { tFormulaRun = run; }
TFormulaScope::~TFormulaScope() { tFormulaRun = outer_; }
TRepsRun* TFormulaScope::Run() { return tFormulaRun; }

TCompileCode::~TCompileCode() {
  // The entry goes to the root environment's class root when there is one; otherwise it is freed
  // directly, and only when it is a TObject.
  if (!Code) return;
  // Through the registry, which may be changing on another run's thread.
  if (TRootEnv* env = orvenv::GetRootEnv(); env && env->ClsRoot)
    env->ClsRoot->FreeFormula(Code);
  else if (auto* object = dynamic_cast<TObject*>(Code))
    object->Free();
}

void TCompileCode::Execute(Variant& result) {
  // Without code the result is an empty Variant and nothing is called.
  if (!Code) {
    result = Variant();
    return;
  }
  VariantArgs args(1);
  TFormulaScope scope(Run);
  result = Code->Call(nullptr, args);
}

int TRepColors::IndexOf(qint32 color) const {
  for (int i = 0; i < Count(); ++i)
    if (colors_[i] == color) return i;
  return -1;
}

int TRepColors::Append(qint32 color) {
  // A colour already present keeps its index, so each colour is stored once.
  const int i = IndexOf(color);
  if (i >= 0) return i;
  colors_.push_back(color);
  return Count() - 1;
}

int TRepColors::FindOrAdd(qint32 color) { return color == clNoColor ? -1 : Append(color); }

void TRepColors::IndexText(QString& text, qint32 color) { text = QString::number(Append(color)); }

void TRepColors::AddRtfColorRef(QString& text, qint32 color) {
  text += QLatin1String("\\cf") + QString::number(Append(color));
}

void TRepColors::WriteRtfCellBorderSide(QString& text, QChar side, int width, qint32 color,
                                        int style) {
  if (width > 0) {
    text += QLatin1String("\\clbrdr") + side + QLatin1String("\\brdr") +
            QLatin1String(orvReps_Styles::RtfBorderStyleWord(style)) + QLatin1String("\\brdrw") +
            QString::number(width);
  }
  if (color != clNoColor) text += QLatin1String("\\brdrcf") + QString::number(Append(color));
}

void TRepColors::WriteRtfCellBorders(QString& text, const TCellProp& props) {
  // Each letter's position matches the border arrays' indexes 0 to 3: left, top, right, bottom.
  static const char sides[] = "ltrb";
  for (int i = 0; i < 4; ++i)
    WriteRtfCellBorderSide(text, QLatin1Char(sides[i]), props.BorderWidths[i],
                           props.BorderColors[i], props.BorderStyles[i]);
  text += QLatin1Char(' ');
}

void TRepColors::WriteRtfColorTable(QString& text) const {
  text = QStringLiteral("{\\colortbl");
  for (qint32 c : colors_) {
    // Red is the low byte, green the next, blue the third: 0x00FF80 gives red 128, green 255, blue
    // 0.
    text += QLatin1String("\\red") + QString::number(c & 0xFF) + QLatin1String("\\green") +
            QString::number((c >> 8) & 0xFF) + QLatin1String("\\blue") +
            QString::number((c >> 16) & 0xFF) + QLatin1Char(';');
  }
  text += QLatin1Char('}');
}

bool TSheetNames::IsNameFree(const QString& name) const {
  for (const QString& n : names_)
    if (orvReps_Lib::SameText(n, name)) return false;
  return true;
}

void TSheetNames::AddUnique(QString& used, const QString& name) {
  used = name;
  // A taken name gets a number from 2 upward: with "Sum" and "Sum(2)" already used, "SUM" comes
  // out as "SUM(3)".
  for (int n = 2; !IsNameFree(used); ++n)
    used = name + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
  names_.append(used);
}
