/*
 * Evaluates one script formula at a time and shows its value. Enter runs Evaluate, which turns the
 * formula into an assignment to Result, runs it on the class root and passes the value to
 * ShowResult, or shows the compiler's message and position. ShowResult stores the value, adds the
 * box text to the history, displays it by variant type and keeps a copy text for numbers. FormShow
 * takes a starting value from the top argument and carries a previous copy text into the box. OK
 * hands the form, its sender and the last result back as pending arguments.
 */
#include "calculator_form.h"

#include "core/root_environment.h"
#include "core/messages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/labels.h"
#include "platform/ui/listboxes.h"
#include "script/application.h"
#include "script/function_components.h"
#include "script/scanner.h"

#include <algorithm>
#include <cmath>

ORV_DESCRIBE(TCalculatorForm) {
  c.Field("CalcPanel", &TCalculatorForm::CalcPanel);
  c.Field("Panel2", &TCalculatorForm::Panel2);
  c.Field("CalcComboBox", &TCalculatorForm::CalcComboBox);
  c.Field("ResultLabel", &TCalculatorForm::ResultLabel);
  c.Field("ResultValue", &TCalculatorForm::ResultValue);
  c.Method("FormShow", &TCalculatorForm::FormShow);
  c.Method("CalcComboBoxKeyPress", &TCalculatorForm::CalcComboBoxKeyPress);
  c.Method("CalcComboBoxChange", &TCalculatorForm::CalcComboBoxChange);
  c.Method("OkBtnClick", &TCalculatorForm::OkBtnClick);
}

// Both texts start as a single blank, and only integer, float and currency types fill the copy
// text; every other type leaves it blank, which FormShow reads as nothing to carry over. A double,
// for example, is displayed with six decimals and copied as FloatToStr's text.
TCalcResultText CalcResultText(const Variant& v) {
  TCalcResultText r{QStringLiteral(" "), QStringLiteral(" ")};
  switch (v.VType()) {
    case varSmallint:
    case varInteger:
    case varInt64:
      r.display = r.copy = QString::number(v.ToInt64());
      break;
    case varSingle:
      r.display = FormatFloat(QStringLiteral(",0.000"), v.ToDouble());
      r.copy = FloatToStr(v.ToDouble());
      break;
    case varDouble:
      r.display = FormatFloat(QStringLiteral(",0.000000"), v.ToDouble());
      r.copy = FloatToStr(v.ToDouble());
      break;
    case varCurrency:
      r.display = FormatFloat(QStringLiteral(",0.00"), v.ToDouble());
      r.copy = CurrToStr(v.ToCurrency());
      break;
    case varDate: {
      const double d = v.ToDateTime();
      const double days = std::trunc(d);
      // A zero day part shows only the time, a whole day only the date, anything else both: 0.5
      // shows 12:00:00.
      const QString format = days == 0 ? QStringLiteral("hh:nn:ss")
                             : d == days ? QStringLiteral("dd.mm.yyyy")
                                         : QStringLiteral("dd.mm.yyyy hh:nn:ss");
      r.display = FormatDateTime(format, d);
      break;
    }
    case varOleStr:
    case varString:
      r.display = QLatin1Char('\'') + v.ToString() + QLatin1Char('\'');
      break;
    case varBoolean:
      r.display = v.ToBool() ? QString::fromUtf8("Да!") : QString::fromUtf8("Нет!");
      break;
    case varDispatch: r.display = QStringLiteral("(VDispatch)"); break;
    case varError: r.display = QStringLiteral("(VError)"); break;
    case varUnknown: r.display = QStringLiteral("(VUnknown)"); break;
    default:
      // Other types, empty and null included, keep the blank display unless they are arrays or
      // by-reference values.
      if (v.IsArray()) r.display = QStringLiteral("(VArray)");
      else if ((v.VType() & varByRef) != 0) r.display = QStringLiteral("(VPointer)");
      break;
  }
  return r;
}

// An int64 result is displayed but not returnable here, and neither are dates, strings or
// booleans.
bool IsCalcNumber(const Variant& v) {
  switch (v.VType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency: return true;
    default: return false;
  }
}

void TCalculatorForm::FormShow(TObject* sender) {
  TUtilForm::FormShow(sender);
  // The top argument is resolved first; only a string, float or integer is shown, and any other
  // type leaves the result as it was.
  if (TYR* top = Args() != nullptr && Args()->Count() > 0 ? Args()->Top() : nullptr) {
    top = top->Resolve();
    if (auto* s = dynamic_cast<tyrString*>(top)) ShowResult(Variant(s->Value));
    else if (auto* f = dynamic_cast<tyrFloat*>(top)) ShowResult(Variant(f->Value));
    else if (auto* i = dynamic_cast<tyrInteger*>(top)) ShowResult(Variant(i->Value));
  }
  // The copy text from a result shown earlier becomes both the box text and lastFormula_, so
  // CalcComboBoxChange keeps OK enabled for it.
  if (copyText_ != QLatin1String(" ")) {
    lastFormula_ = copyText_;
    if (CalcComboBox != nullptr) CalcComboBox->SetText(copyText_);
  }
  // Reset so the next show carries over only a value shown after this one.
  copyText_ = QStringLiteral(" ");
}

void TCalculatorForm::CalcComboBoxKeyPress(TObject*, QChar& key) {
  // Only Enter, character 13, evaluates, and an empty box is ignored.
  if (key != QChar(13) || CalcComboBox == nullptr) return;
  const QString formula = CalcComboBox->GetText();
  if (!formula.isEmpty()) Evaluate(formula);
}

void TCalculatorForm::CalcComboBoxChange(TObject*) {
  // This test looks only at the text: any edit disables OK until Enter evaluates again.
  if (OkBtn != nullptr && CalcComboBox != nullptr)
    OkBtn->SetEnabled(!lastFormula_.isEmpty() && CalcComboBox->GetText() == lastFormula_);
}

void TCalculatorForm::OkBtnClick(TObject* sender) {
  TUtilForm::OkBtnClick(sender);
  orvlib99::PendingArgs() =
      new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                TVarRec(static_cast<const TObject*>(sender)),
                                TVarRec(lastResult_)});
}

void TCalculatorForm::Evaluate(const QString& formula) {
  // For ":X: 1+1" the user is told that language X is unavailable; a formula with no second colon
  // does nothing.
  if (formula.startsWith(QLatin1Char(':'))) {
    const QString rest = formula.mid(1);
    const qsizetype p = rest.indexOf(QLatin1Char(':'));
    if (p < 0) return;
    // No engine for other script languages exists here.
    orvmsg::ShowAttention(QString::fromUtf8("Язык сценариев \"%1\" недоступен").arg(rest.left(p)));
    return;
  }
  IClsRoot* registry = orvcls::RootEnv().ClsRoot;
  // Without a class root the formula is dropped without a message.
  if (registry == nullptr) return;
  // "2*3" runs as "Result := 2*3;", so the compiler's positions count from the start of this
  // 10-character prefix.
  static constexpr QStringView kHead = u"Result := ";
  try {
    ShowResult(registry->RunFormula(nullptr, kHead.toString() + formula + QLatin1Char(';')));
  } catch (const std::exception& e) {
    // A formula error, not the server's: its texts stand as they are (no server phrase is
    // translated in them), and the debug trace stays as it was. Not given as a message: a
    // colon in the formula would cut it there.
    const auto* own = dynamic_cast<const Exception*>(&e);
    QString text = QStringLiteral("Формула не вычислена: %1\r\n").arg(formula);
    if (const auto* compile = dynamic_cast<const ECompilerError*>(&e);
        compile != nullptr && compile->Position >= 0) {
      // Where the compiler stopped, counted in the formula as typed (past its end: the end).
      const qsizetype at = std::clamp<qsizetype>(compile->Position - kHead.size(), 1,
                                                 formula.size() + 1);
      text += QStringLiteral("Ошибка в позиции %1\r\n").arg(at);
    }
    // The library's own exceptions give their Message; any other std::exception gives its what()
    // text.
    text += own != nullptr ? own->Message() : QString::fromUtf8(e.what());
    orvmsg::MsgBox(text, QStringLiteral("Ошибка в формуле"), mbOKOnly | mbIconExclamation);
  }
}

void TCalculatorForm::ShowResult(const Variant& value) {
  lastResult_ = value;
  if (CalcComboBox != nullptr) {
    const QString text = CalcComboBox->GetText();
    // Whatever the box holds joins the history once, even when the value came from FormShow's
    // arguments.
    if (CalcComboBox->Items()->IndexOf(text) < 0) CalcComboBox->Items()->Add(text);
  }
  const TCalcResultText t = CalcResultText(value);
  copyText_ = t.copy;
  if (ResultValue != nullptr) ResultValue->SetCaption(t.display);
  if (CalcComboBox != nullptr) lastFormula_ = CalcComboBox->GetText();
  // OK also needs the form to have been opened with arguments.
  if (OkBtn != nullptr)
    OkBtn->SetEnabled(Args() != nullptr && Args()->Count() > 0 && IsCalcNumber(value));
}
