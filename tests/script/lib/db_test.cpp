// The DB group as scripts use it on an in-memory table: navigation and fields through the
// compiler, record lists, bookmarks, tryPOST, parameters and the class checks.
#include "fixture.h"

#include "core/toolbox.h"
#include "platform/data/datasource.h"
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/data/params.h"
#include "platform/data/zquery.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogservice.h"
#include "script/compiler_names.h"

namespace {

// Fixture for every test below: a fresh compiler installed in root and ds filled with three rows,
// cursor on the first, so each test starts from the same table whatever the one before did.
class DbTest : public LibTest {
 protected:
  // The compiler goes in before any Run or Routine call can compile. Fill leaves the cursor on ID
  // 1, which the navigation cases and the bookmark test count on.
  DbTest() {
    orvcode2::InstallCompiler(root);
    Fill(ds);
  }
  // Static so the bookmark test can build a second table with the same rows. Rows are ID 1, 2, 3.
  // NAME is the field the tryPost test clears to make Post fail.
  static void Fill(TMemDataSet& table) {
    table.FieldDefs().Add("ID", ftInteger);
    table.FieldDefs().Add("NAME", ftString, 20, true);
    table.FieldDefs().Add("BIG", ftLargeint);
    table.CreateDataSet();
    // 5000000000 does not fit in 32 bits, so the AsInteger case on this row expects the whole
    // value back. The Null BIG of the second row serves the VarIsNull and IsNull checks.
    table.AppendRecord({1, "Анна", qint64(5000000000)});
    table.AppendRecord({2, "борис", Variant::Null()});
    table.AppendRecord({3, "Вера", qint64(-7)});
    // AppendRecord leaves the cursor on the row it wrote, as the record-list test reads back, so
    // First is needed to start on ID 1.
    table.First();
  }
  // "<Variant type> <text>" of the statements' result, run in a routine whose parameter d is
  // the dataset, or the error.
  QString Run(const QString& statements) {
    // The counter gives every call a routine name not used before in this fixture (Case1, Case2,
    // ...), so a later Run never finds an earlier routine by mistake.
    const QString name = QStringLiteral("Case%1").arg(++cases_);
    // The empty main block makes the program valid; only the named function is ever called.
    return Routine(QStringLiteral("function %1(d: TDataSet): Variant; begin %2 end; begin end.")
                       .arg(name, statements),
                   name);
  }
  // A routine of a compiled program called with the dataset as its one argument.
  QString Routine(const QString& program, const QString& name) {
    // A compile error comes back as "compile " plus its text. An exception while running comes
    // back as "error " plus the first line of its message, so location lines after the first CRLF
    // do not enter the comparison.
    try {
      const QString error = root->Compile(program);
      if (!error.isEmpty()) return QStringLiteral("compile ") + error;
      // Looked up by the name it was compiled under; its one argument is ds wrapped by ObjToVar,
      // matching the routine's TDataSet parameter.
      auto* entry = dynamic_cast<TEntryItem*>(root->FindOwnItem(name));
      VariantArgs args{orvcls::ObjToVar(&ds)};
      return Describe(entry->Call(nullptr, args));
    } catch (const Exception& e) {
      return QStringLiteral("error ") + e.Message().section(QStringLiteral("\r\n"), 0, 0);
    }
  }
  static QString Describe(const Variant& v) {
    // For example, a Boolean True result reads "11 True": the type code, a space, then VarToStr's
    // text.
    return QString::number(v.VType()) + QLatin1Char(' ') + VarToStr(v);
  }
  // Element 0 the count, then the values.
  static Variant Values(const VariantArgs& values, int count) {
    // Bounds 0..size give one slot more than the values, for the count at 0. Values({1, x}, 5)
    // builds [5, 1, x] with high bound 2. The count is passed apart from the values, so a test can
    // claim more values than the array holds.
    Variant array = VarArrayCreate(0, int(values.size()));
    array.ArrayPut(0, count);
    for (size_t i = 0; i < values.size(); ++i) array.ArrayPut(int(i) + 1, values[i]);
    return array;
  }
  TMemDataSet ds{nullptr};
  int cases_ = 0;
};

// With three rows, MoveBy(5) from the first moves only two rows and returns 2. Lookup returns the
// third name while ID still reads 1, so the cursor does not move. The filter ID > 1 leaves two
// rows.
TEST_F(DbTest, ScriptsNavigateAndReadFields) {
  // Each case goes on from where the one before left the dataset.
  const std::pair<const char*, const char*> cases[] = {
      {"d.Last; Result := d.FieldByName('NAME').AsString;", "256 Вера"},
      {"d.First; d.Next; Result := d.FieldByName('id').Value;", "3 2"},
      {"d.First; Result := d.MoveBy(5);", "3 2"},
      {"Result := d.FindField('NOPE') = nil;", "11 True"},
      {"Result := d.FieldByName('NOPE').AsString;", "error Field not found : NOPE"},
      {"d.First; Result := d.FieldByName('BIG').AsInteger;", "20 5000000000"},
      {"Result := d.FieldByName('ID').AsInteger;", "3 1"},
      {"d.Next; Result := VarIsNull(d.FieldByName('BIG').AsVariant);", "11 True"},
      {"d.First; Result := d.FieldValues['NAME'];", "256 Анна"},
      {"d.Edit; d.FieldValues['NAME'] := 'Ася'; Result := d.State;", "20 2"},
      {"d.Cancel; Result := d.State;", "20 1"},
      {"Result := d.RecordCount + d.FieldCount;", "3 6"},
      // No options are read: the search stays case-sensitive.
      {"Result := d.Locate('NAME', 'БОРИС', 1);", "11 False"},
      {"Result := d.Locate('NAME', 'борис', 1) and (d.FieldByName('ID').AsInteger = 2);",
       "11 True"},
      {"d.First; Result := d.Lookup('ID', 3, 'NAME') +"
       " IntToStr(d.FieldByName('ID').AsInteger);",
       "256 Вера1"},
      {"Result := VarIsNull(d.Lookup('ID', 9, 'NAME'));", "11 True"},
      {"d.Filter := 'ID > 1'; d.Filtered := True; Result := d.RecordCount;", "3 2"},
      {"d.Filtered := False; d.Active := False; Result := d.State;", "20 0"},
  };
  // The cases run in order on one dataset, so reordering them changes what each one sees. The
  // failing statement is streamed with the mismatch.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(Run(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

// Every property and function of the group that the group gives as Boolean reaches scripts
// as a Boolean Variant (type 11), not as an ordinal.
TEST_F(DbTest, BooleanMembersAreBooleans) {
  // Only the type prefix is checked, not the value. Each member then needs just to run after
  // d.First without error.
  for (const char* expr :
       {"d.Bof", "d.Eof", "d.CanModify", "d.Found", "d.Modified", "d.Active", "d.Filtered",
        "d.ControlsDisabled", "d.FindFirst", "d.FindLast", "d.FindNext", "d.FindPrior",
        "d.Locate('ID', 2, [])", "d.FieldByName('ID').AsBoolean",
        "d.FieldByName('ID').CanModify", "d.FieldByName('ID').IsIndexField",
        "d.FieldByName('BIG').IsNull"}) {
    // The expression becomes the right side of a Result assignment after d.First.
    const QString got = Run(QStringLiteral("d.First; Result := %1;").arg(QLatin1String(expr)));
    EXPECT_TRUE(got.startsWith(QStringLiteral("11 "))) << expr << " -> " << got.toStdString();
  }
}

// Good lists write a row. Every bad list is rejected before a row is added or an edit is left
// open.
TEST_F(DbTest, RecordListsAreCheckedBeforeAnythingIsWritten) {
  // The count 3 matches the three values. The new row becomes current, so NAME reads back the
  // appended text.
  Call(S("TDATASET.APPENDRECORD"), {Values({9, S("Юрий"), Null()}, 3)}, &ds);
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), S("Юрий"));
  // Two values for three fields: ID and NAME are set and BIG is left unset. The inserted row is
  // current, so ID reads 8.
  Call(S("TDATASET.INSERTRECORD"), {Values({8, S("Ян")}, 2)}, &ds);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 8);
  EXPECT_EQ(ds.RecordCount(), 5);

  // 102 values with count 102 go past the stated limit of 101.
  VariantArgs many(102, Variant(1));
  EXPECT_EQ(ErrorOf([&] { Call(S("TDATASET.APPENDRECORD"), {Values(many, 102)}, &ds); }),
            S("TOrvError: TDATASET.APPENDRECORD: VarArrayToArgs: argument count 102 outside "
              "0..101 (at most 101 values)"));
  EXPECT_EQ(ErrorOf([&] {
              // Claims five values while the array's high bound is 2, so the allowed range is
              // 0..2.
              Call(S("TDATASET.INSERTRECORD"), {Values({1, S("x")}, 5)}, &ds);
            }),
            S("TOrvError: TDATASET.INSERTRECORD: VarArrayToArgs: argument count 5 outside 0..2 "
              "(at most 101 values)"));
  // A plain integer is not an array at all, so the failure is EVariantError, not the group's own
  // count error.
  EXPECT_TRUE(
      ErrorOf([&] { Call(S("TDATASET.APPENDRECORD"), {7}, &ds); }).startsWith(S("EVariantError")));
  EXPECT_EQ(ds.RecordCount(), 5);
  // The compiler's list literal below uses the same layout: its 2 is the count, so 7 goes to ID
  // and the text to NAME.
  EXPECT_EQ(ds.State(), dsBrowse);
  // The same list through the compiler.
  EXPECT_EQ(Run(S("d.AppendRecord([2, 7, 'Зоя']); Result := d.FieldByName('NAME').AsString;")),
            S("256 Зоя"));
}

TEST_F(DbTest, BookmarksNameOneRecordOfOneOpening) {
  ds.Last();
  // The bookmark is a Variant array, taken while the cursor is on ID 3.
  const Variant mark = Get(S("TDATASET.BOOKMARK"), &ds);
  ASSERT_TRUE(mark.IsArray());
  ds.First();
  Set(S("TDATASET.BOOKMARK"), &ds, mark);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);

  // Same rows, different table, cursor on ID 2. The mark from ds is rejected there, and the cursor
  // does not move.
  TMemDataSet other(nullptr);
  Fill(other);
  other.Next();
  EXPECT_TRUE(ErrorOf([&] {
                Set(S("TDATASET.BOOKMARK"), &other, mark);
              }).startsWith(S("TOrvError: TDATASET.BOOKMARK: not a bookmark")));
  EXPECT_EQ(other.FieldByName("ID")->AsInteger(), 2);

  // A copy whose last element is changed must raise some error. The test does not fix which one.
  Variant forged = mark;
  forged.ArrayPut(forged.ArrayHighBound(), 1);  // the row number's high byte
  ds.First();
  EXPECT_FALSE(ErrorOf([&] { Set(S("TDATASET.BOOKMARK"), &ds, forged); }).startsWith("no error"));
  // An element-by-element copy with element 5 set to 300, a value no byte holds. It assumes the
  // mark has at least six elements.
  Variant wide = VarArrayCreate(0, mark.ArrayHighBound());
  for (int i = 0; i <= mark.ArrayHighBound(); ++i) wide.ArrayPut(i, mark.ArrayGet(i));
  wide.ArrayPut(5, 300);
  EXPECT_TRUE(
      ErrorOf([&] { Set(S("TDATASET.BOOKMARK"), &ds, wide); }).startsWith(S("EVariantError")));
  // A string is not an array, so it also fails with EVariantError.
  EXPECT_TRUE(
      ErrorOf([&] { Set(S("TDATASET.BOOKMARK"), &ds, S("abc")); }).startsWith(S("EVariantError")));
  // None of the rejected marks moved the cursor from ID 1.
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);

  // Reopening gives the same rows, yet the old mark is refused: a bookmark names one record of one
  // opening only.
  ds.Close();
  ds.Open();
  EXPECT_TRUE(ErrorOf([&] {
                Set(S("TDATASET.BOOKMARK"), &ds, mark);
              }).startsWith(S("TOrvError: TDATASET.BOOKMARK: not a bookmark")));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
  // Through the compiler the byte array travels in a Variant.
  EXPECT_EQ(Routine(S("function Back(d: TDataSet): Variant; var b: Variant;\n"
                      "begin d.Last; b := d.Bookmark; d.First; d.Bookmark := b;\n"
                      "Result := d.FieldByName('ID').AsInteger; end; begin end."),
                    S("Back")),
            S("3 3"));
}

// A failed tryPost returns False, shows one dialog naming the field, and stays in edit. A later
// good tryPost returns True, goes back to browse, and shows no dialog.
TEST_F(DbTest, TryPostShowsTheFailureOnceAndKeepsTheEdit) {
  THeadlessDialogs dialogs;
  // Routes dialog requests to the headless recorder for this test's scope, so no real dialog
  // appears.
  TDialogServiceScope scope(&dialogs);
  EXPECT_EQ(Run(S("d.Edit; d.FieldByName('NAME').Clear; Result := d.tryPost;")), S("11 False"));
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_TRUE(dialogs.Requests[0].Text.contains(S("NAME")))
      << dialogs.Requests[0].Text.toStdString();
  // Staying in edit lets the script correct the field and post again without losing its changes.
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(Run(S("d.FieldByName('NAME').AsString := 'А'; Result := d.tryPost;")), S("11 True"));
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(dialogs.Requests.size(), 1u);
}

TEST_F(DbTest, ParametersThroughTheGroup) {
  // Two parameters: A (string 'x') and B (made through p.Create with ptOutput, set to 5).
  // ParamByName('b') finds B though the case differs. The 2 and 3 at the end are the ordinals the
  // script reads for B's ParamType and DataType.
  EXPECT_EQ(Routine(S("function Params(d: TDataSet): Variant; var ps: TParams; p: TParam;\n"
                      "begin ps := ps.Create; p := ps.CreateParam(ftString, 'A', ptInput);\n"
                      "p.AsString := 'x'; p := p.Create(ps, ptOutput); p.Name := 'B';\n"
                      "p.AsInteger := 5;\n"
                      "Result := IntToStr(ps.Count) + ps.ParamByName('b').AsString +\n"
                      "IntToStr(ps.ParamByName('B').ParamType) + IntToStr(p.DataType); ps.Free;\n"
                      "end; begin end."),
                    S("Params")),
            S("256 2523"));
  // Natively, an Int64 written into an ftLargeint parameter reads back as varInt64, while an
  // ftInteger parameter reads back as varInteger.
  TParams params;
  TParam* big = params.CreateParam(ftLargeint, "BIG", ptInput);
  Set(S("TPARAM.ASINTEGER"), big, qint64(6000000000));
  EXPECT_EQ(Get(S("TPARAM.ASINTEGER"), big).VType(), varInt64);
  EXPECT_EQ(Get(S("TPARAM.ASINTEGER"), big).ToInt64(), 6000000000);
  TParam* small = params.CreateParam(ftInteger, "S", ptInput);
  Set(S("TPARAM.ASINTEGER"), small, 12);
  EXPECT_EQ(Get(S("TPARAM.ASINTEGER"), small).VType(), varInteger);
  EXPECT_EQ(ErrorOf([&] { Call(S("TPARAMS.PARAMBYNAME"), {S("Z")}, &params); }),
            S("EDatabaseError: Parameter \"Z\" not found"));
  // A DataType value of 99 is refused with a range error.
  EXPECT_EQ(ErrorOf([&] { Set(S("TPARAM.DATATYPE"), big, 99); }).left(11), S("ERangeError"));
  // COUNT and MOVEBY are expected to be items of the same class.
  EXPECT_EQ(Item(S("TPARAMS.COUNT"))->ClassName(), Item(S("TDATASET.MOVEBY"))->ClassName());
  TList list;
  // The names "S;BIG" are taken in order, so the list holds small first, then big.
  Call(S("TPARAMS.GETPARAMLIST"), {orvcls::ObjToVar(&list), S("S;BIG")}, &params);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0), small);
}

TEST_F(DbTest, SourcesFieldNamesAndConstants) {
  TDataSource source(nullptr);
  Set(S("TDATASOURCE.DATASET"), &source, orvcls::ObjToVar(&ds));
  EXPECT_TRUE(Call(S("TDATASOURCE.ISLINKEDTO"), {orvcls::ObjToVar(&ds)}, &source).ToBool());
  TStringList names;
  // "old" is there first so the result shows GetFieldNames replaces the list's contents rather
  // than adding to them.
  names.Add(S("old"));
  Call(S("TDATASET.GETFIELDNAMES"), {orvcls::ObjToVar(&names)}, &ds);
  EXPECT_EQ(names.CommaText(), S("ID,NAME,BIG"));
  // Each constant must read as varInt64 with the paired value.
  const std::pair<const char*, qint64> consts[] = {{"ftTypedBinary", 21}, {"ixCaseInsensitive", 3},
                                                   {"ixExpression", 4},   {"ukDelete", 2},
                                                   {"upWhereKeyOnly", 2}, {"ptResult", 4}};
  for (const auto& [name, value] : consts) {
    const Variant v = dynamic_cast<TConstItem*>(Item(S(name)))->GetValue(nullptr);
    EXPECT_EQ(v.VType(), varInt64) << name;
    EXPECT_EQ(v.ToInt64(), value) << name;
  }
  // A plain table reached by no source yields nil here, and nil from FindFieldByParam too.
  EXPECT_EQ(orvcls::VarToObj(Call(S("TDataSet.GetDataSource"), {}, &ds)), nullptr);
  EXPECT_EQ(orvcls::VarToObj(Call(S("TDataSet.FindFieldByParam"), {S("K"), S("V")}, &ds)), nullptr);
  EXPECT_NE(orvcodeh::FindCls(S("TGraphicField")), nullptr);
  // The group's rows serve every field and dataset class, mirrored before or after them.
  const std::pair<TClass, const char*> members[] = {{TIntegerField::StaticClass(), "AsInteger"},
                                                    {TLargeintField::StaticClass(), "AsInteger"},
                                                    {TMemDataSet::StaticClass(), "Active"},
                                                    {TDataSource::StaticClass(), "DataSet"}};
  // Each member must resolve to a TPropItem that is not a TSysPropItem.
  for (const auto& [cls, member] : members) {
    TCompItem* item = orvcodeh::GetClsOf(cls)->FindItem(S(member));
    EXPECT_NE(orvcodeh::As<TPropItem>(item), nullptr) << member;
    EXPECT_EQ(orvcodeh::As<TSysPropItem>(item), nullptr) << member;
  }
}

TEST_F(DbTest, EveryMemberChecksItsClass) {
  TStringList other;
  const char* const members[] = {"TDATASET.FIRST", "TDATASOURCE.EDIT", "TFIELD.CLEAR",
                                 "TPARAM.CLEAR",   "TPARAMS.CLEAR",    "TField.RefreshLookupList"};
  // A TStringList self must fail with the "is not" message, and no self at all with the "Slf =
  // nil" one.
  for (const char* member : members) {
    EXPECT_TRUE(ErrorOf([&] { Call(S(member), {}, &other); }).contains(S("\"is not\""))) << member;
    EXPECT_TRUE(ErrorOf([&] { Call(S(member)); }).contains(S("\"Slf = nil\""))) << member;
  }
  // A field getter on a dataset and a dataset getter on nil both fail with the group's own error.
  EXPECT_TRUE(ErrorOf([&] { Get(S("TFIELD.ASSTRING"), &ds); }).startsWith(S("TOrvError")));
  EXPECT_TRUE(ErrorOf([&] { Get(S("TDATASET.STATE"), nullptr); }).startsWith(S("TOrvError")));
}

// DataSource has no setter on TDataSet: a dataset reached through a name of that type is
// written through the property its own class publishes, as through a name of its own type;
// a dataset whose class publishes none fails on the line that writes it.
TEST_F(DbTest, DataSourceWritesReachTheDatasetsOwnPropertyOrFail) {
  // Three ways to write a dataset's DataSource: through a TDataSet name, a TZQuery name, and a
  // chain through TDataSource.DataSet.
  const QString program = S(
      "procedure Typed(d: TDataSet; s: TDataSource); begin d.DataSource := s; end;\n"
      "procedure Exact(d: TZQuery; s: TDataSource); begin d.DataSource := s; end;\n"
      "procedure Chained(h: TDataSource; s: TDataSource); begin\n"
      "  h.DataSet.DataSource := s;\n"
      "end;\n"
      "begin end.");
  ASSERT_EQ(root->Compile(program), QString());
  // Returns ErrorOf's text, with "no error" expected when the routine runs cleanly.
  auto run = [&](const char* routine, TObject* first, TObject* second) {
    return ErrorOf([&] {
      VariantArgs args{orvcls::ObjToVar(first), orvcls::ObjToVar(second)};
      dynamic_cast<TEntryItem*>(root->FindOwnItem(S(routine)))->Call(nullptr, args);
    });
  };
  TZQuery query(nullptr);
  TDataSource master(nullptr), holder(nullptr);
  // Holder links to query, so the chained routine reaches the same query as the other two.
  holder.SetDataSet(&query);
  const std::pair<const char*, TObject*> ways[] = {
      {"Typed", &query}, {"Exact", &query}, {"Chained", &holder}};
  // Each way first sets master, then nil, and both writes must land on query.
  for (const auto& [routine, first] : ways) {
    EXPECT_EQ(run(routine, first, &master), S("no error")) << routine;
    EXPECT_EQ(query.DataSource(), &master) << routine;
    EXPECT_EQ(run(routine, first, nullptr), S("no error")) << routine;
    EXPECT_EQ(query.DataSource(), nullptr) << routine;
  }
  // The table's class publishes no DataSource, so the write fails with the full message, location
  // line included, and ds stays unlinked.
  EXPECT_EQ(run("Typed", &ds, &master),
            S("EPropertyError: Property DATASOURCE is read-only\r\nTyped.2:tiSetExt"));
  EXPECT_EQ(ds.GetDataSource(), nullptr);
  // A nil dataset fails with the same read-only error.
  EXPECT_EQ(run("Typed", nullptr, &master),
            S("EPropertyError: Property DATASOURCE is read-only\r\nTyped.2:tiSetExt"));
}

}  // namespace

#include "db/metadata_registry.h"
#include "script/lib/bind_datasets.h"

namespace {

// The rows over the metadata registry on a table without descriptions.
TEST_F(DbTest, MetadataRowsWithoutDescriptions) {
  // Starts the registry empty, so the lookups below find nothing.
  orvdblists::FreeDescList();
  EXPECT_EQ(orvcls::VarToObj(Call(S("FindListDesc"), {S("NO_SUCH_LIST")})), nullptr);
  TField* field = ds.FieldByName("ID");
  // On a plain table's field all three return nil.
  for (const char* member : {"TField.PropControl", "TField.PropDesc", "TField.PropDescOwner"})
    EXPECT_EQ(orvcls::VarToObj(Call(S(member), {}, field)), nullptr) << member;
  // Called on a dataset instead of a field, it fails the class check.
  EXPECT_TRUE(ErrorOf([&] { Call(S("TField.PropDesc"), {}, &ds); }).startsWith("TOrvError"));
  EXPECT_TRUE(Call(S("RefreshTempLists")).IsEmpty());
  // A plain table has no list control: parameters read empty and write nothing.
  EXPECT_TRUE(Call(S("TDataSet.GetParVal"), {0}, &ds).IsNull());
  // Writing a parameter on a plain table must not raise.
  Call(S("TDataSet.SetParVal"), {S("X"), 1}, &ds);
  // The Latin "c" of the setter's help text is the vocabulary's own.
  const QString help = Item(S("TDataSet.SetParVal"))->GetCaption();
  EXPECT_EQ(help.at(1), QLatin1Char('c'));
  EXPECT_EQ(help.mid(2), S("тановка параметра"));
  EXPECT_EQ(Item(S("FindListDesc"))->GetCaption(), S("Поиск описателя списка по его коду"));
  EXPECT_EQ(Item(S("TDataSet.SetParVals"))->GetCaption().mid(2), S("тановка параметров"));
  Call(S("TDataSet.SetParVals"), {S("A;B"), VarArrayOf({1, 2})}, &ds);  // no IParamValues
  // Each class must be found by name.
  for (const char* cls : {"TOrvZeosSPList", "TZAbstractRODataset", "TOrvLookup", "TOrvLookupZeos",
                          "TOrvPanel", "TOrvGroupBox", "TOrvFilterGroupBox", "TSplitterPanel",
                          "TFDBGrid", "TFCustomDBGrid"})
    EXPECT_NE(orvcodeh::FindCls(S(cls)), nullptr) << cls;

  // tyUpdateLinks answers its after phase and resolves the links once.
  tyUpdateLinks links(nullptr);
  // Run returns 0 and marks the links resolved.
  TYA args;
  EXPECT_FALSE(orvdblists::GetDescList()->LinksUpdated);
  EXPECT_EQ(links.Run(&args), 0);
  EXPECT_TRUE(orvdblists::GetDescList()->LinksUpdated);
  // Empties the registry again so later tests start without descriptions.
  orvdblists::FreeDescList();
}

}  // namespace
