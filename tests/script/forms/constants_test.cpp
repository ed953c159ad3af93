// Every constant the runtime library registers, read by a script: its value and the Variant
// type it carries (stored scripts compare and pass them on to natives that read the type).
#include "core/root_environment.h"
#include "platform/classes/rtlclasses.h"
#include "platform/ui/dialogservice.h"
#include "script/lib/runtime_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// One expected constant: its script name, its value widened to 64 bits, and the Variant type code
// the script must see.
struct ConstCase {
  const char* name;
  qint64 value;
  int type;
};

// Short aliases for the four Variant type codes, keeping each table row to a single line.
constexpr int I64 = varInt64, I32 = varInteger, I16 = varSmallint, I8 = varShortInt;

// clang-format off
const ConstCase kConstants[] = {
    // Classes
    {"ssShift", 0, I64}, {"ssAlt", 1, I64}, {"ssCtrl", 2, I64}, {"ssLeft", 3, I64},
    {"ssRight", 4, I64}, {"ssMiddle", 5, I64}, {"ssDouble", 6, I64}, {"dupIgnore", 0, I64},
    {"dupAccept", 1, I64}, {"dupError", 2, I64},
    // Controls: colours 32-bit, cursors 16-bit, enumerations 64-bit
    {"clNavy", 8388608, I32}, {"crDefault", 0, I16}, {"crArrow", -2, I16}, {"crCross", -3, I16},
    {"crSize", -22, I16}, {"crIBeam", -4, I16}, {"crHourglass", -11, I16}, {"crDrag", -12, I16},
    {"alNone", 0, I64}, {"alTop", 1, I64}, {"alBottom", 2, I64}, {"alLeft", 3, I64},
    {"alRight", 4, I64}, {"alClient", 5, I64}, {"dmAutomatic", 1, I64}, {"dmManual", 0, I64},
    {"mbLeft", 0, I64}, {"mbRight", 1, I64}, {"mbMiddle", 2, I64},
    // DB: field types, including those the field classes add, and the dataset enumerations
    {"ftUnknown", 0, I64}, {"ftString", 1, I64}, {"ftSmallint", 2, I64}, {"ftInteger", 3, I64},
    {"ftWord", 4, I64}, {"ftBoolean", 5, I64}, {"ftFloat", 6, I64}, {"ftCurrency", 7, I64},
    {"ftBCD", 8, I64}, {"ftDate", 9, I64}, {"ftTime", 10, I64}, {"ftDateTime", 11, I64},
    {"ftBytes", 12, I64}, {"ftVarBytes", 13, I64}, {"ftAutoInc", 14, I64}, {"ftBlob", 15, I64},
    {"ftMemo", 16, I64}, {"ftGraphic", 17, I64}, {"ftFmtMemo", 18, I64},
    {"ftParadoxOle", 19, I64}, {"ftDBaseOle", 20, I64}, {"ftTypedBinary", 21, I64},
    {"ftCursor", 22, I64}, {"ftFixedChar", 23, I64}, {"ftWideString", 24, I64},
    {"ftLargeint", 25, I64}, {"upWhereAll", 0, I64}, {"upWhereChanged", 1, I64},
    {"upWhereKeyOnly", 2, I64}, {"ixPrimary", 0, I64}, {"ixUnique", 1, I64},
    {"ixDescending", 2, I64}, {"ixExpression", 4, I64}, {"ixCaseInsensitive", 3, I64},
    {"ukModify", 0, I64}, {"ukInsert", 1, I64}, {"ukDelete", 2, I64}, {"ptUnknown", 0, I64},
    {"ptInput", 1, I64}, {"ptOutput", 2, I64}, {"ptInputOutput", 3, I64}, {"ptResult", 4, I64},
    // DBCtrls
    {"nbFirst", 0, I64}, {"nbPrior", 1, I64}, {"nbNext", 2, I64}, {"nbLast", 3, I64},
    {"nbInsert", 4, I64}, {"nbDelete", 5, I64}, {"nbEdit", 6, I64}, {"nbPost", 7, I64},
    {"nbCancel", 8, I64}, {"nbRefresh", 9, I64},
    // Dialogs
    {"mtWarning", 0, I64}, {"mtError", 1, I64}, {"mtInformation", 2, I64}, {"mtCustom", 4, I64},
    {"mtConfirmation", 3, I64}, {"mbYes", 0, I64}, {"mbNo", 1, I64}, {"mbOK", 2, I64},
    {"mbCancel", 3, I64}, {"mbAbort", 4, I64}, {"mbRetry", 5, I64}, {"mbIgnore", 6, I64},
    {"mbAll", 7, I64}, {"mbHelp", 10, I64}, {"clBlack", 0, I32}, {"clGreen", 32768, I32},
    {"clGray", 8421504, I32}, {"clRed", 255, I32}, {"clBlue", 16711680, I32},
    {"clWhite", 16777215, I32}, {"clMaroon", 128, I32}, {"prAllPages", 0, I64},
    {"prSelection", 1, I64}, {"prPageNums", 2, I64},
    // ExtCtrls (bsNone and bsSingle are registered here first and keep these values)
    {"stEllipse", 4, I64}, {"stRectangle", 0, I64}, {"stRoundRect", 2, I64},
    {"stRoundSquare", 3, I64}, {"stSquare", 1, I64}, {"stCircle", 5, I64}, {"bsBox", 0, I64},
    {"bsFrame", 1, I64}, {"bsTopLine", 2, I64}, {"bsBottomLine", 3, I64}, {"bsLeftLine", 4, I64},
    {"bsRightLine", 5, I64}, {"bsLowered", 0, I64}, {"bsRaised", 1, I64}, {"bvNone", 0, I64},
    {"bvLowered", 1, I64}, {"bvRaised", 2, I64}, {"bsNone", 0, I64}, {"bsSingle", 1, I64},
    // Forms: modal results 8-bit signed
    {"caNone", 0, I64}, {"caHide", 1, I64}, {"caFree", 2, I64}, {"caMinimize", 3, I64},
    {"fsNormal", 0, I64}, {"fsMDIChild", 1, I64}, {"fsMDIForm", 2, I64}, {"fsStayOnTop", 3, I64},
    {"mrCancel", 2, I8}, {"mrNone", 0, I8}, {"mrOk", 1, I8}, {"mrAbort", 3, I8},
    {"mrRetry", 4, I8}, {"mrIgnore", 5, I8}, {"mrYes", 6, I8}, {"mrNo", 7, I8}, {"mrAll", 8, I8},
    {"bsDialog", 3, I64}, {"bsSizeable", 2, I64}, {"bsToolWindow", 4, I64},
    {"bsSizeToolWin", 5, I64}, {"sbHorizontal", 0, I64}, {"sbVertical", 1, I64},
    // StdCtrls
    {"taLeftJustify", 0, I64}, {"taCenter", 2, I64}, {"taRightJustify", 1, I64},
    {"ecUpperCase", 1, I64}, {"ecLowerCase", 2, I64}, {"ecNormal", 0, I64}, {"ssNone", 0, I64},
    {"ssHorizontal", 1, I64}, {"ssVertical", 2, I64}, {"ssBoth", 3, I64},
    {"csDropDown", 0, I64}, {"csSimple", 1, I64}, {"csDropDownList", 2, I64},
    {"csOwnerDrawFixed", 3, I64}, {"csOwnerDrawVariable", 4, I64}, {"cbUnchecked", 0, I64},
    {"cbChecked", 1, I64}, {"cbGrayed", 2, I64}, {"lbStandard", 0, I64},
    {"lbOwnerDrawFixed", 1, I64}, {"lbOwnerDrawVariable", 2, I64},
};
// clang-format on

class ScriptConstants : public ::testing::Test {
 protected:
  // Members are built in declaration order, before this initializer: the dialogs, then the dialog
  // scope that points at them, then env. So CreateRegistry runs inside the root environment with
  // headless dialogs already installed.
  ScriptConstants() : root(orvcodeh::CreateRegistry()) {
    // Registers the runtime library's constants before the compiler is installed on root, so the
    // formulas below can name them.
    orvopf::RegisterRuntimeLibrary();
    orvcode2::InstallCompiler(root);
  }
  // Runs before any member is destroyed, so the registry is freed while env and the dialog scope
  // are still in place.
  ~ScriptConstants() override { root->Free(); }
  // Declared before scope, which holds its address, so it is built before that scope and destroyed
  // after it.
  THeadlessDialogs dialogs;
  TDialogServiceScope scope{&dialogs};
  TRootEnvScope env;
  TRootCls* root;
};

// Each constant is compiled as a bare formula of its own name. SCOPED_TRACE labels any failure
// with that name, and both checks are EXPECTs, so a wrong type and a wrong value are reported
// together.
TEST_F(ScriptConstants, EveryConstantReachesScriptsWithItsValueAndWidth) {
  for (const ConstCase& c : kConstants) {
    SCOPED_TRACE(c.name);
    const Variant v = root->CalcFormula(QLatin1String(c.name));
    EXPECT_EQ(v.VType(), c.type);
    // Compared at 64 bits, so negative entries keep their sign whatever width they carry; for
    // example crSize must be -22 carried as a 16-bit value.
    EXPECT_EQ(v.ToInt64(), c.value);
  }
  // pi is checked only for its type, which must be double rather than one of the integer widths
  // above.
  EXPECT_EQ(root->CalcFormula(QStringLiteral("pi")).VType(), varDouble);
}

}  // namespace
