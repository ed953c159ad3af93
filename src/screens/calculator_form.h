#pragma once
// The calculator: one formula of the script language typed into a combo box with a history,
// its value shown by type. Opened with a number (the search form does) it returns the last
// numeric result on OK. Formulas ":Language: expression" name an external script language;
// none is available on this platform, which the user is told.
#include "tool_windows.h"

#include "platform/rtl/variant.h"

class TComboBox;
class TLabel;

// The display text of a result and, for numbers, the text copied into the formula box.
struct TCalcResultText {
  QString display;
  QString copy;  // a single blank when the result gives none
};
TCalcResultText CalcResultText(const Variant& value);
// Whether a result of that type may be returned (OK).
bool IsCalcNumber(const Variant& value);

class TCalculatorForm : public TResultForm {
  ORV_CLASS(TCalculatorForm, TResultForm)
  explicit TCalculatorForm(TComponent* owner) : TResultForm(owner) {}

  void FormShow(TObject* sender);
  void CalcComboBoxKeyPress(TObject* sender, QChar& key);
  void CalcComboBoxChange(TObject* sender);
  void OkBtnClick(TObject* sender) override;

  // Evaluates the formula and shows its value.
  void Evaluate(const QString& formula);
  void ShowResult(const Variant& value);
  const Variant& LastResult() const { return lastResult_; }

  TPanel* CalcPanel = nullptr;
  TPanel* Panel2 = nullptr;
  TComboBox* CalcComboBox = nullptr;
  TLabel* ResultLabel = nullptr;
  TLabel* ResultValue = nullptr;

 private:
  Variant lastResult_;
  QString copyText_ = QStringLiteral(" ");
  QString lastFormula_;
};
