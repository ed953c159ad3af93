// The program's own utility functions as scripts call them, their help texts, and typed
// field access by name.
#include "fixture.h"

#include "core/routines.h"
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/ui/dialogservice.h"
#include "script/compiler_names.h"

namespace {

// Each test starts with the compiler installed into root, which both CalcFormula and Compile below
// rely on.
class UtilityTest : public LibTest {
 protected:
  UtilityTest() { orvcode2::InstallCompiler(root); }
  // Calc evaluates a formula and returns its value as text. An Exception is caught and turned into
  // "ClassName: Message", so a table row can expect an error by its class name alone.
  QString Calc(const char* formula) {
    try {
      return VarToStr(root->CalcFormula(QString::fromUtf8(formula)));
    } catch (const Exception& e) {
      return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
  }
};

TEST_F(UtilityTest, FunctionsAsScriptsCallThem) {
  // Each row pairs a formula with the text Calc should return. The date rows cross year and month
  // ends: BeginOfNextMonth of 17 December 2024 gives 01.01.2025, and EndOfPrevMonth of 3 March
  // 2024 gives the leap day 29.02.2024.
  const std::pair<const char*, const char*> cases[] = {
      {"CheckNameList('price', 'AMOUNT;PRICE')", "True"},
      {"CheckNameList('pri', 'AMOUNT;PRICE')", "False"},
      {"CheckFieldNameList(5, 'A')", "False"},
      {"CheckFieldNameList('x', 'A')", "False"},
      {"FormatDateTime('dd.mm.yyyy', BeginOfYear(EncodeDate(2024, 5, 17)))", "01.01.2024"},
      {"FormatDateTime('dd.mm.yyyy', BeginOfMonth(EncodeDate(2024, 5, 17)))", "01.05.2024"},
      {"FormatDateTime('dd.mm.yyyy', BeginOfNextMonth(EncodeDate(2024, 12, 17)))", "01.01.2025"},
      {"FormatDateTime('dd.mm.yyyy', EndOfMonth(EncodeDate(2024, 2, 3)))", "29.02.2024"},
      {"FormatDateTime('dd.mm.yyyy', EndOfPrevMonth(EncodeDate(2024, 3, 3)))", "29.02.2024"},
      {"SqrPow(2, 10)", "1024"},
      {"SqrPow(-1, 2)", "EInvalidOp"},
      {"GetMonthStr(EncodeDate(2024, 3, 7))", "март 2024"},
      {"BuildDateString(EncodeDate(2024, 3, 7))", "7 марта 2024 г."},
      {"fname2name('Иванов Иван Петрович')", "Иванов И.П."},
      {"GetWord('a;b;c', ';', 2)", "b"},
      {"GetWord('abc', ';', 1)", "abc"},
      {"BuildCurrencyNumString(1234.7, True)", "        1234-70"},
      {"str2md5('')", "d41d8cd98f00b204e9800998ecf8427e"},
      {"str2md5('Привет') = str2md5(fromoem(tooem('Привет')))", "True"},
      {"Length(tooem('Ёж')) = 2", "True"},
      {"tooem('Ж') <> 'Ж'", "True"},
      {"VarIsEmpty(SetOrvDefaultDate(0))", "True"},
  };
  for (const auto& [formula, expected] : cases) {
    const QString got = Calc(formula);
    // A plain value must match exactly. An error row matches when the result starts with the
    // expected class and ": ", so "SqrPow(-1, 2)" passes with any message after "EInvalidOp: ".
    EXPECT_TRUE(got == S(expected) || got.startsWith(S(expected) + S(": ")))
        << formula << " " << got.toStdString();
  }
}

TEST_F(UtilityTest, DefaultDateAndQuestions) {
  // SetOrvDefaultDate(0) resets the default rather than storing a zero date: OrvDefaultDate then
  // equals today's Date.
  Calc("SetOrvDefaultDate(EncodeDate(2020, 1, 2))");
  EXPECT_EQ(Calc("FormatDateTime('yyyy-mm-dd', OrvDefaultDate)"), S("2020-01-02"));
  Calc("SetOrvDefaultDate(0)");
  EXPECT_EQ(Calc("OrvDefaultDate = Date"), S("True"));

  // The callback answers every dialog request. It gives Yes only for the exact text "Да?" and No
  // otherwise, and it always offers one file, which SelectFile returns as its result.
  THeadlessDialogs dialogs([](const TDialogRequest& r) {
    TDialogAnswer answer;
    answer.Button = r.Text == S("Да?") ? idYes : idNo;
    answer.Files = {S("/tmp/a.txt")};
    return answer;
  });
  // While the scope lives, DlgYN and SelectFile reach the headless callback above.
  TDialogServiceScope scope(&dialogs);
  EXPECT_EQ(Calc("DlgYN('Да?')"), S("True"));
  EXPECT_EQ(Calc("DlgYN('Нет?')"), S("False"));
  EXPECT_EQ(Calc("SelectFile('Тексты|*.txt')"), S("/tmp/a.txt"));
}

TEST_F(UtilityTest, HelpTextsAreTheVocabularysOwn) {
  // Each name must exist, and its caption must equal the text exactly; an empty text expects an
  // empty caption. A name with a class prefix, such as "TDataSet.GetDataSource", is looked up as a
  // member of that class.
  const std::pair<const char*, const char*> help[] = {
      {"DlgYN", "Запрос в виде Yes/No"},
      {"SelectFiles", "Выбор файла по расширению"},
      {"SetOrvDefaultDate", "Дата по умолчанию"},
      {"SqrPow", "Число в любой степени (Result := Exp(Ln(Value) * Pow))"},
      {"GetMonthStr", "Дата в виде строки \"месяц ГГГГ\""},
      {"BuildDateString", "Дата в виде строки \"ДД месяца ГГГГ г.\""},
      {"dsp", "Возвражает IDispatch для заданного объекта"},
      {"tooem", ""},
      {"RunObjScript", "Запуск SCRIPT'а"},
      {"TDataSet.GetDataSource", "Получение DataSource/MasterSource"},
      {"fromoem", ""},
  };
  for (const auto& [name, text] : help) {
    // ASSERT ends the test at the first missing name, before the next line dereferences it.
    ASSERT_NE(Item(S(name)), nullptr) << name;
    EXPECT_EQ(Item(S(name))->GetCaption(), S(text)) << name;
  }
}

TEST_F(UtilityTest, TypedFieldsByName) {
  // The data set has one float, one boolean and one date-time field, and one appended record for
  // the typed setters to write into.
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("SUM", ftFloat);
  ds.FieldDefs().Add("OK", ftBoolean);
  ds.FieldDefs().Add("D", ftDateTime);
  ds.CreateDataSet();
  ds.Append();
  // TDataSet.AsFloat takes the field name as its index. It is fetched once and reused below for
  // writes, reads and the error cases.
  auto* asFloat = dynamic_cast<TArrayItem*>(Item(S("TDataSet.AsFloat")));
  ASSERT_NE(asFloat, nullptr);
  asFloat->SetValue(&ds, {S("SUM")}, 0.5);
  EXPECT_EQ(ds.FieldByName("SUM")->AsFloat(), 0.5);
  // Both 1e-13 and 0 leave the field null, while 0.5 is stored as it is, so this setter writes
  // near-zero amounts as null.
  asFloat->SetValue(&ds, {S("SUM")}, 1e-13);
  EXPECT_TRUE(ds.FieldByName("SUM")->IsNull());
  asFloat->SetValue(&ds, {S("SUM")}, 0);
  EXPECT_TRUE(ds.FieldByName("SUM")->IsNull());
  // The same through the compiler.
  ASSERT_EQ(root->Compile(S("function Fill(d: TDataSet): Variant;\n"
                            "begin d.AsBoolean['ok'] := True; d.F['D'] := EncodeDate(2024, 1, 2);\n"
                            "d.AsString['SUM'] := '2.5';\n"
                            "Result := d.AsString['OK'] + ' ' +\n"
                            "FormatDateTime('dd.mm.yyyy', d.AsDateTime['D']) + ' ' +\n"
                            "FloatToStr(d.AsFloat['SUM'] * 2); end; begin end.")),
            QString());
  // Fill writes through AsBoolean, F and AsString, using field names in another case ('ok'). It
  // then reads them back as 'True', the date as 02.01.2024, and 2.5 * 2 printed as 5, joined by
  // spaces.
  EXPECT_EQ(Call(S("Fill"), {orvcls::ObjToVar(&ds)}).ToString(), S("True 02.01.2024 5"));
  // RefreshLookups raises TOrvError both for an empty Variant and for this data set; only the
  // class prefix is checked.
  EXPECT_TRUE(ErrorOf([&] { Call(S("RefreshLookups"), {Variant()}); }).startsWith("TOrvError"));
  EXPECT_TRUE(
      ErrorOf([&] { Call(S("RefreshLookups"), {orvcls::ObjToVar(&ds)}); }).startsWith("TOrvError"));
  // A nil field makes CheckFieldNameList return False instead of raising.
  EXPECT_EQ(root->CalcFormula(S("CheckFieldNameList(nil, 'SUM')")).ToBool(), false);
  // An unknown field name brings up the data set's own EDatabaseError, with the name appended.
  EXPECT_EQ(ErrorOf([&] { asFloat->GetValue(&ds, {S("NONE")}); }),
            S("EDatabaseError: Field not found : NONE"));
  // An object that is no data set is rejected with a TOrvError.
  TComponent notADataSet(nullptr);
  EXPECT_TRUE(
      ErrorOf([&] { asFloat->GetValue(&notADataSet, {S("SUM")}); }).startsWith("TOrvError"));

  // Given a field object, CheckFieldNameList matches the field's name against the semicolon list
  // regardless of case, so "OK" is found in "sum;ok".
  VariantArgs args{orvcls::ObjToVar(ds.FieldByName("OK")), S("sum;ok")};
  EXPECT_TRUE(Call(S("CheckFieldNameList"), args).ToBool());
  ds.Cancel();
  ds.SetKey();
  args = {orvcls::ObjToVar(ds.FieldByName("OK")), S("ok")};
  // After Cancel and SetKey, the same check on the same field returns False, so the result depends
  // on the data set's state as well as the name.
  EXPECT_FALSE(Call(S("CheckFieldNameList"), args).ToBool());
}

TEST_F(UtilityTest, DspCallsMembersByName) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("A", ftInteger);
  ds.CreateDataSet();
  ds.AppendRecord({7});
  // dsp wraps the data set in a dispatch Variant. Its members are then called by name through
  // Invoke, with their arguments passed as a VariantArgs list.
  const Variant d = Call(S("dsp"), {orvcls::ObjToVar(&ds)});
  ASSERT_EQ(d.VType(), varDispatch);
  auto* late = dynamic_cast<IOrvDispatch*>(d.ToDispatch());
  ASSERT_NE(late, nullptr);
  VariantArgs none;
  // RecordCount takes no arguments. AsInteger takes the field name and returns 7, the value of the
  // single record.
  EXPECT_EQ(late->Invoke(S("RecordCount"), none).ToInt(), 1);
  VariantArgs name{S("A")};
  EXPECT_EQ(late->Invoke(S("AsInteger"), name).ToInt(), 7);
}

}  // namespace
