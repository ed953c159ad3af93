// List datasets opened through their list controls on the demo: the fields as the
// descriptions give them (titles, visibility, tags, calculated and lookup fields), key
// fields, defaults of new records seen from a second session, the default keywords, and the
// description following the rows of a "-LISTID-" column.
#include "core/routines.h"
#include "db/metadata_registry.h"
#include "db/list_controls.h"
#include "db/dataset_routines.h"
#include "db/lookups.h"
#include "db/list_dataset.h"
#include "db/query_datasets.h"
#include "db/value_store.h"
#include "platform/data/zquery.h"
#include "lists_fixture.h"
#include "platform/data/datasource.h"
#include "platform/rtl/datetime.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/data/params.h"
#include "platform/rtl/exceptions.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <functional>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace liststest;

namespace {

class ListControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    ResetDatabaseState();
    connection = DemoConnection();
    registry = LoadRegistry(connection);
    orvlookup::Initialize();
    observer = Observer();
  }
  void TearDown() override {
    orvlookup::Finalize();
    ResetDatabaseState();
  }

  TListDesc* List(const char* id) {
    TListDesc* l = registry->FindListDesc(S(id));
    EXPECT_NE(l, nullptr) << id;
    return l;
  }
  TPropDesc* Prop(const char* list, const char* field) {
    return List(list)->Props()->FindOrAdd(QLatin1String(field));
  }
  std::unique_ptr<TOrvZeosSPList> Open(const char* id) {
    auto ds = std::make_unique<TOrvZeosSPList>(nullptr);
    BindList(*ds, connection, S(id));
    ds->SetUniqueKeyFields(QStringLiteral("ID"));
    ds->Open();
    return ds;
  }
  QString Db(const QString& sql) { return Scalar(*observer, sql); }

  TRootEnvScope env;
  TZConnection* connection = nullptr;
  TOrvDescList* registry = nullptr;
  std::unique_ptr<DbConnection> observer;
};

TEST_F(ListControls, OpeningAListGivesItsFieldsTheDescriptions) {
  Prop("справочник_организации", "NOTE")->GetDefaultView()->SetVisible(false);
  auto ds = Open("справочник_организации");
  TOrvZeosControl* c = ds->ListControl();
  EXPECT_EQ(c->ListID(), S("справочник_организации"));

  TField* name = ds->FieldByName(QStringLiteral("NAME"));
  EXPECT_EQ(name->DisplayLabel(), S("Наименование"));
  EXPECT_TRUE(name->Visible());
  EXPECT_TRUE(name->Required());
  EXPECT_EQ(name->Tag(), Prop("справочник_организации", "NAME")->Companion()->Tag());
  EXPECT_FALSE(ds->FieldByName(QStringLiteral("NOTE"))->Visible());
  EXPECT_FALSE(ds->FieldByName(QStringLiteral("ID"))->Visible());  // the demo hides keys
  // Every field has its property control bound to its description.
  EXPECT_EQ(orvdblists::FieldPropDesc(name), Prop("справочник_организации", "NAME"));

  // Without titles the result keeps its own labels and visibility.
  auto plain = std::make_unique<TOrvZeosSPList>(nullptr);
  BindList(*plain, connection, S("справочник_организации"));
  plain->ListControl()->AssignTitles = false;
  plain->Open();
  EXPECT_EQ(plain->FieldByName(QStringLiteral("NAME"))->DisplayLabel(), QStringLiteral("NAME"));
  EXPECT_TRUE(plain->FieldByName(QStringLiteral("NOTE"))->Visible());

  // IListFields answers for the dataset; an unknown name raises the list's own text.
  IListFields* fields = Supports<IListFields>(ds.get());
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->FindField(QStringLiteral("name")), name);
  EXPECT_EQ(fields->GetListDesc(), List("справочник_организации"));
  try {
    fields->FieldByName(QStringLiteral("NOPE"));
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), S("Поле/свойство 'NOPE' не найдено"));
  }
}

TEST_F(ListControls, FormatsGoToTheFieldsPublishedFormatProperties) {
  Prop("документы", "SUMMA")->DisplayFormat = QStringLiteral("0.0");
  Prop("документы", "SUMMA")->SetEditFormat(QStringLiteral("0.00"));
  Prop("документы", "VAT")->DisplayFormat = QStringLiteral(" ");  // blank: left alone
  Prop("документы", "DOCDATE")->SetEditFormat(QStringLiteral("!99.99.9999"));
  auto ds = Open("документы");
  TField* summa = ds->FieldByName(QStringLiteral("SUMMA"));
  EXPECT_EQ(summa->DisplayFormat(), QStringLiteral("0.0"));
  EXPECT_EQ(summa->EditFormat(), QStringLiteral("0.00"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("VAT"))->DisplayFormat(), QString());
  // No edit format under the date display format "dd.mm.yyyy".
  EXPECT_EQ(ds->FieldByName(QStringLiteral("DOCDATE"))->EditMask(), QString());
}

TEST_F(ListControls, DescriptionsAddCalculatedAndLookupFields) {
  TPropDesc* extra = Prop("документы", "EXTRA");
  extra->SetParamName(QStringLiteral("=A20"));
  extra->DefaultValue = S("всегда");
  Prop("документы", "ORGINN")->SelfFieldName = QStringLiteral("ORGID.INN");
  Prop("документы", "NOLINK")->SelfFieldName = QStringLiteral("NUM.NAME");
  Prop("документы", "NORESULT")->SelfFieldName = QStringLiteral("ORGID.NOPE");
  // A column the query returns keeps showing its own values, whatever its description's
  // default (that goes only into new records).
  TPropDesc* num = Prop("документы", "NUM");
  num->SetParamName(QStringLiteral("=A20"));
  num->DefaultValue = S("новый");
  // The description's calculation handler runs after the control wrote the default.
  struct CalcSink : public TObject {
    QString seen;
    int calls = 0;
    void Calc(TDataSet* d) {
      ++calls;
      seen = d->FieldByName(QStringLiteral("EXTRA"))->AsString();
    }
  } sink;
  auto* component = dynamic_cast<TOrvDataListDesc*>(List("документы")->Companion());
  ASSERT_NE(component, nullptr);
  component->OnCalcFields.Bind<&CalcSink::Calc>(&sink);
  auto ds = Open("документы");

  TField* calc = ds->FindField(QStringLiteral("EXTRA"));
  ASSERT_NE(calc, nullptr);
  EXPECT_TRUE(calc->Calculated());
  EXPECT_EQ(calc->DataType(), ftString);
  EXPECT_EQ(calc->Size(), 20);
  EXPECT_EQ(calc->DisplayText(), S("всегда"));
  EXPECT_EQ(calc->AsString(), S("всегда"));  // the value itself, not only its text
  EXPECT_GT(sink.calls, 0);
  EXPECT_EQ(sink.seen, S("всегда"));
  component->OnCalcFields.Clear();
  TField* numField = ds->FieldByName(QStringLiteral("NUM"));
  EXPECT_FALSE(numField->Calculated());
  ds->First();
  EXPECT_EQ(numField->DisplayText(),
            Db(QStringLiteral("select num from documents where id = ") +
               ds->FieldByName(QStringLiteral("ID"))->AsString()));
  EXPECT_NE(numField->DisplayText(), S("новый"));

  TField* inn = ds->FindField(QStringLiteral("ORGINN"));
  ASSERT_NE(inn, nullptr);
  EXPECT_TRUE(inn->Lookup());
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const QString org = ds->FieldByName(QStringLiteral("ORGID"))->AsString();
    const QString want =
        Db(QStringLiteral("select coalesce(inn, '<none>') from orgs where id = ") + org);
    EXPECT_EQ(inn->IsNull() ? QStringLiteral("<none>") : inn->AsString(), want)
        << org.toStdString();
  }
  // Without a link or without the result field nothing is made and nothing raised.
  EXPECT_EQ(ds->FindField(QStringLiteral("NOLINK")), nullptr);
  EXPECT_EQ(ds->FindField(QStringLiteral("NORESULT")), nullptr);

  // A lookup dataset of the list gets no fields of the descriptions.
  TDataSet* lookup = List("документы")->Links()->LookupDataSet();
  ASSERT_NE(lookup, nullptr);
  lookup->Open();
  EXPECT_EQ(lookup->FindField(QStringLiteral("EXTRA")), nullptr);
  EXPECT_EQ(lookup->FindField(QStringLiteral("ORGINN")), nullptr);
}

// Every read of the lookup dataset behind a lookup field names one key and brings at most
// its row: the organisations list is never read whole to show the organisations of documents.
TEST_F(ListControls, ALookupFieldAsksTheServerForEachKeyAlone) {
  Prop("документы", "ORGNAME2")->SelfFieldName = QStringLiteral("ORGID.NAME");
  TDataSet* lookup = List("справочник_организации")->Links()->LookupDataSet();
  ASSERT_NE(lookup, nullptr);
  struct Reads : public TObject {
    int opens = 0, keyless = 0, most = 0;
    void Opened(TDataSet* d) {
      ++opens;
      const TParam* key = static_cast<TOrvZeosSPList*>(d)->Params().FindParam(QStringLiteral("ID"));
      // Opened for its columns only, it reads no rows without a key.
      if ((key == nullptr || key->IsNull()) && d->RecordCount() > 0) ++keyless;
      most = std::max(most, d->RecordCount());
    }
  } reads;
  lookup->AfterOpen.Bind<&Reads::Opened>(&reads);
  auto ds = Open("документы");
  TField* org = ds->FindField(QStringLiteral("ORGNAME2"));
  ASSERT_NE(org, nullptr);
  EXPECT_TRUE(org->Lookup());
  int rows = 0;
  for (ds->First(); !ds->Eof() && rows < 30; ds->Next(), ++rows) {
    const QString id = ds->FieldByName(QStringLiteral("ORGID"))->AsString();
    EXPECT_EQ(org->AsString(), Db(QStringLiteral("select name from orgs where id = ") + id))
        << id.toStdString();
    EXPECT_EQ(org->AsString(), ds->FieldByName(QStringLiteral("ORGNAME"))->AsString());
  }
  lookup->AfterOpen.Clear();
  EXPECT_GT(reads.opens, 1);
  EXPECT_EQ(reads.keyless, 0);
  EXPECT_LE(reads.most, 1);
  // A lookup by the result text (typing a name) reads the rows again, all of them.
  const QString name = Db(QStringLiteral("select name from orgs where id = 297"));
  EXPECT_EQ(lookup->Lookup(QStringLiteral("NAME"), Variant(name), QStringLiteral("ID")).ToInt(),
            297);
  EXPECT_EQ(QString::number(lookup->RecordCount()),
            Db(QStringLiteral("select count(*) from orgs")));
}

// The list opened again after its lookup was closed (as the end of a transaction closes it)
// asks the lookup for its columns once more: the first row's key, the one the lookup read
// last, still shows its name.
TEST_F(ListControls, ALookupFieldShowsItsNameWhenTheListIsOpenedAgain) {
  Prop("документы", "ORGNAME2")->SelfFieldName = QStringLiteral("ORGID.NAME");
  TDataSet* lookup = List("справочник_организации")->Links()->LookupDataSet();
  ASSERT_NE(lookup, nullptr);
  for (int round = 0; round < 2; ++round) {
    lookup->Close();
    auto ds = Open("документы");
    TField* org = ds->FindField(QStringLiteral("ORGNAME2"));
    ASSERT_NE(org, nullptr);
    ds->First();
    EXPECT_FALSE(org->AsString().isEmpty()) << "round " << round;
    EXPECT_EQ(org->AsString(), ds->FieldByName(QStringLiteral("ORGNAME"))->AsString());
  }
}

TEST_F(ListControls, KeyFieldNamesComeFromThePrimaryFieldsThenTheLinksThenTheDefault) {
  auto ds = Open("справочник_организации");
  QString names;
  ds->ListControl()->GetKeyFieldNames(names, QStringLiteral("ID"));
  EXPECT_EQ(names, QStringLiteral("ID"));

  // A list without primary fields: the longest lookup key of the links into it.
  TListDesc* bare = registry->AddListDesc(QStringLiteral("bare"));
  TPropDesc* a = Prop("документы", "BAREA");
  TPropDesc* b = Prop("документ_строки", "BAREB");
  auto linkInto = [&](TPropDesc* p, const QString& keys) {
    p->Link()->Setup(QStringLiteral("bare"), keys, p->GetName(), QString(), QString(), QString());
  };
  linkInto(a, QStringLiteral("ID"));
  linkInto(b, QStringLiteral("ID;KIND"));
  TOrvZeosSPList other(nullptr);
  other.ListControl()->SetDesc(bare);
  other.ListControl()->GetKeyFieldNames(names, QStringLiteral("ID"));
  EXPECT_EQ(names, QStringLiteral("ID;KIND"));
}

TEST_F(ListControls, ANewRecordGetsItsDefaultsAndIsSavedWithThem) {
  Prop("справочник_организации", "ID")->SetParamName(QStringLiteral("COUNTER"));
  Prop("справочник_организации", "NOTE")->DefaultValue = S("новая");
  Prop("справочник_организации", "PHONE")->SetParamName(QStringLiteral("@NO_SUCH_KEY"));
  Prop("справочник_организации", "ADDRESS")->SetParamName(QStringLiteral("@NO_SUCH_KEY"));
  Prop("справочник_организации", "ADDRESS")->DefaultValue = S("не указан");
  auto ds = Open("справочник_организации");
  ds->Insert();
  TField* id = ds->FieldByName(QStringLiteral("ID"));
  ASSERT_FALSE(id->IsNull());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("NOTE"))->AsString(), S("новая"));
  // A value-store key without a row gives the description's default, else the empty text.
  EXPECT_EQ(ds->FieldByName(QStringLiteral("ADDRESS"))->AsString(), S("не указан"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("PHONE"))->AsString(), QString());

  // "*" never overwrites; a list of names overwrites what it names.
  ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("typed"));
  ds->ListControl()->SetDefaultValues(QStringLiteral("*"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("typed"));
  const int key = id->AsInteger();
  ds->ListControl()->SetDefaultValues(QStringLiteral("PHONE;note"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("NOTE"))->AsString(), S("новая"));
  EXPECT_EQ(id->AsInteger(), key);  // a counter never replaces a number

  ds->FieldByName(QStringLiteral("NAME"))->SetAsString(S("ООО «По умолчанию»"));
  ds->Post();
  EXPECT_EQ(Db(QStringLiteral("select name || '/' || note from orgs where id = %1").arg(key)),
            S("ООО «По умолчанию»/новая"));
}

// A field named after a field of its master takes that field's value in a new record, one
// level up per leading dot; a field the master chain lacks goes on to the other rules.
TEST_F(ListControls, ANewDetailRecordTakesItsMastersFields) {
  auto docs = Open("документы");
  docs->Last();
  TDataSource docSource(nullptr);
  docSource.SetDataSet(docs.get());
  TOrvZeosSPList lines(nullptr);
  BindList(lines, connection, S("документ_строки"));
  lines.SetDataSource(&docSource);
  lines.Open();
  TDataSource lineSource(nullptr);
  lineSource.SetDataSet(&lines);
  TOrvZeosQLocation marks(nullptr);
  marks.SetConnection(connection);
  marks.SetSQLText(S("select 0 as \"LINEID\", ''::text as \"DOCNUM\", ''::text as \"NOTE\""));
  marks.SetDataSource(&lineSource);
  TListDesc* own = registry->AddListDesc(S("отметки_строки"));
  own->Props()->FindOrAdd(S("LINEID"))->SetParentFieldName(S("ID"));
  own->Props()->FindOrAdd(S("DOCNUM"))->SetParentFieldName(S(".NUM"));
  TPropDesc* note = own->Props()->FindOrAdd(S("NOTE"));
  note->SetParentFieldName(S("NO_SUCH_FIELD"));
  note->DefaultValue = S("без родителя");
  marks.ListControl()->SetDesc(own);
  marks.Open();
  lines.First();
  ASSERT_FALSE(lines.IsEmpty());
  // A query dataset has no new-record step of its own: the defaults are asked for as a grid
  // or a script asks for them.
  marks.Insert();
  marks.ListControl()->SetDefaultValues(S("*"));
  EXPECT_EQ(marks.FieldByName(S("LINEID"))->AsInteger(), lines.FieldByName(S("ID"))->AsInteger());
  EXPECT_EQ(marks.FieldByName(S("DOCNUM"))->AsString(), docs->FieldByName(S("NUM"))->AsString());
  EXPECT_EQ(marks.FieldByName(S("NOTE"))->AsString(), S("без родителя"));
  marks.Cancel();

  // "PARENTDATE": the master's date field, the working date when the master has none.
  orvlib::SetOrvDefaultDate(EncodeDate(2001, 1, 1));
  TListDesc* dated = registry->AddListDesc(S("даты_строки"));
  dated->Props()->FindOrAdd(S("PD"))->SetParamName(S("PARENTDATE"));
  for (TDataSource* master : {&docSource, &lineSource}) {
    TOrvZeosQLocation q(nullptr);
    q.SetConnection(connection);
    q.SetSQLText(S("select null::date as \"PD\""));
    q.SetDataSource(master);
    q.ListControl()->SetDesc(dated);
    q.Open();
    q.Insert();
    q.ListControl()->SetDefaultValues(S("*"));
    EXPECT_EQ(q.FieldByName(S("PD"))->AsDateTime(),
              master == &docSource ? docs->FieldByName(S("DOCDATE"))->AsDateTime()
                                   : EncodeDate(2001, 1, 1));
    q.Cancel();
  }
  orvlib::SetOrvDefaultDate(0);

  Prop("документ_строки", "DOCID")->SetParentFieldName(S("ID"));
  lines.Insert();
  EXPECT_EQ(lines.FieldByName(S("DOCID"))->AsInteger(), docs->FieldByName(S("ID"))->AsInteger());
  lines.Cancel();
}

// The defaults a new record gets by a field's name, type and keyword, and the list's own id
// in its "-LISTID-" column; a list of names leaves that column alone.
TEST_F(ListControls, DefaultsByNameTypeAndKeywordFillANewRecord) {
  const TDateTime workday = EncodeDate(2024, 3, 15);
  orvlib::SetOrvDefaultDate(workday);
  TListDesc* own = registry->AddListDesc(S("умолчания"));
  for (const char* f : {"DATE", "ADATE", "PRICEMUL", "PRICEDIV", "STAMP", "KEY16", "KEY41", "TM",
                        "TXT", "-LISTID-"})
    own->Props()->FindOrAdd(S(f));
  own->Props()->FindDesc(S("STAMP"))->SetParamName(S("now"));
  own->Props()->FindDesc(S("KEY16"))->SetParamName(S("NOW16"));
  own->Props()->FindDesc(S("KEY41"))->SetParamName(S("NOW41"));
  own->Props()->FindDesc(S("TM"))->SetParamName(S("TIME"));
  own->Props()->FindDesc(S("TXT"))->SetParamName(S("DATE"));  // not a date: stays empty
  TOrvZeosQLocation ds(nullptr);
  ds.SetConnection(connection);
  ds.SetSQLText(S("select null::date as \"DATE\", null::date as \"ADATE\", "
                  "null::numeric(10,2) as \"PRICEMUL\", null::numeric(10,2) as \"PRICEDIV\", "
                  "null::timestamp as \"STAMP\", null::text as \"KEY16\", "
                  "null::text as \"KEY41\", null::time as \"TM\", null::text as \"TXT\", "
                  "null::text as \"-LISTID-\""));
  ds.ListControl()->SetDesc(own);
  ds.Open();
  ds.Insert();
  const TDateTime before = Now();
  const QString key16 = orvlib::TimeStampKey(16), key41 = orvlib::TimeStampKey(41);
  ds.ListControl()->SetDefaultValues(S("*"));
  const TDateTime after = Now();
  const auto f = [&](const char* name) { return ds.FieldByName(S(name)); };
  EXPECT_EQ(f("DATE")->AsDateTime(), workday);
  EXPECT_EQ(f("ADATE")->AsDateTime(), workday);
  EXPECT_EQ(f("PRICEMUL")->AsFloat(), 1.0);
  EXPECT_EQ(f("PRICEDIV")->AsFloat(), 1.0);
  EXPECT_GE(f("STAMP")->AsDateTime(), before - 1.0 / 86400);
  EXPECT_LE(f("STAMP")->AsDateTime(), after + 1.0 / 86400);
  EXPECT_EQ(f("KEY16")->AsString().size(), key16.size());
  EXPECT_EQ(f("KEY41")->AsString().size(), key41.size());
  EXPECT_FALSE(f("TM")->IsNull());
  EXPECT_TRUE(f("TXT")->IsNull());
  EXPECT_EQ(f("-LISTID-")->AsString(), S("умолчания"));

  // A list of names sets what it names, present or not, and not the list's own column.
  f("-LISTID-")->Clear();
  f("PRICEMUL")->SetAsFloat(5);
  ds.ListControl()->SetDefaultValues(S("pricemul;-LISTID-"));
  EXPECT_EQ(f("PRICEMUL")->AsFloat(), 1.0);
  EXPECT_TRUE(f("-LISTID-")->IsNull());
  ds.Cancel();
  orvlib::SetOrvDefaultDate(0);
}

// "@" + a key of the value store: the new record takes that value as text.
TEST_F(ListControls, AValueStoreKeyGivesANewRecordItsValue) {
  TZQuery values(nullptr);
  values.SetConnection(connection);
  values.SetSQLText(QStringLiteral("select * from val_vallist"));
  orvvalues::AddValueTable(&values);
  Prop("справочник_организации", "NOTE")->SetParamName(S("@названиеорганизации"));
  Prop("справочник_организации", "ADDRESS")->SetParamName(S("@СтавкаНДС"));
  auto ds = Open("справочник_организации");
  ds->Insert();
  EXPECT_EQ(ds->FieldByName(S("NOTE"))->AsString(), S("Демо-организация"));
  EXPECT_EQ(ds->FieldByName(S("ADDRESS"))->AsString(), S("20"));
  ds->Cancel();
  orvvalues::ClearValueTables();
}

TEST_F(ListControls, DefaultKeywordsWriteTheirValues) {
  auto ds = Open("документы");
  TListControl* c = ds->ListControl();
  ds->Insert();
  TField* num = ds->FieldByName(QStringLiteral("NUM"));
  TField* date = ds->FieldByName(QStringLiteral("DOCDATE"));
  TField* note = ds->FieldByName(QStringLiteral("NOTE"));
  TField* id = ds->FieldByName(QStringLiteral("ID"));

  id->SetAsInteger(5);
  c->ApplyDefaultKeyword(id, QStringLiteral("counter"));
  EXPECT_EQ(id->AsInteger(), 5);
  id->Clear();
  c->ApplyDefaultKeyword(id, QStringLiteral("COUNTER"));
  EXPECT_FALSE(id->IsNull());

  c->ApplyDefaultKeyword(num, QStringLiteral("NOW"));
  EXPECT_EQ(num->AsString().size(), 20);
  c->ApplyDefaultKeyword(note, QStringLiteral("SPACE"));
  EXPECT_TRUE(!note->IsNull() && note->AsString().isEmpty());
  c->ApplyDefaultKeyword(note, QStringLiteral("CLEAR"));
  EXPECT_TRUE(note->IsNull());
  // Without a master the working date.
  c->ApplyDefaultKeyword(date, QStringLiteral("PARENTDATE"));
  EXPECT_EQ(date->AsDateTime(), orvlib::OrvDefaultDate());
  date->Clear();
  c->ApplyDefaultKeyword(num, QStringLiteral("DATE"));  // not a date field
  EXPECT_EQ(num->AsString().size(), 20);
  // ":name" takes the dataset's parameter.
  ds->Params().ParamByName(QStringLiteral("ORDER"))->SetAsString(QStringLiteral("docdate"));
  c->ApplyDefaultKeyword(note, QStringLiteral(":ORDER"));
  EXPECT_EQ(note->AsString(), QStringLiteral("docdate"));
  ds->Cancel();
}

TEST_F(ListControls, AppendWithSaveCarriesTheCopyableValues) {
  auto ds = Open("справочник_организации");
  ds->First();
  const QString name = ds->FieldByName(QStringLiteral("NAME"))->AsString();
  Supports<IListFields>(ds.get())->AppendWithSave();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), name);
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("ID"))->IsNull());
  ds->Cancel();
}

TEST_F(ListControls, ADescriptionIsChosenByKeyNameOrFieldValue) {
  TListDesc* stores = List("справочник_склады");
  stores->ListKey = 17;
  TMemDataSet values(nullptr);
  values.FieldDefs().Add(QStringLiteral("T"), ftString, 40);
  values.FieldDefs().Add(QStringLiteral("I"), ftInteger);
  values.FieldDefs().Add(QStringLiteral("F"), ftFloat);
  values.CreateDataSet();
  values.Append();
  values.FieldByName(QStringLiteral("T"))->SetAsString(S("  справочник_единицы "));
  values.FieldByName(QStringLiteral("I"))->SetAsInteger(17);
  values.FieldByName(QStringLiteral("F"))->SetAsFloat(17);

  TOrvZeosSPList ds(nullptr);
  TListControl* c = ds.ListControl();
  EXPECT_EQ(c->ListID(), QStringLiteral(" "));
  c->SetDescByObject(values.FieldByName(QStringLiteral("T")));
  EXPECT_EQ(c->ListDesc(), List("справочник_единицы"));
  c->SetDescByObject(values.FieldByName(QStringLiteral("I")));
  EXPECT_EQ(c->ListDesc(), stores);
  c->SetDescByObject(values.FieldByName(QStringLiteral("F")));
  EXPECT_EQ(c->ListDesc(), nullptr);
  c->SetDescByKey(17);
  EXPECT_EQ(c->ListKey(), 17);
  c->SetDescByObject(&values);  // any other object changes nothing
  EXPECT_EQ(c->ListDesc(), stores);
  values.Cancel();
}

// Counts the property changes that name a description.
class TSwitchWatch : public TOrvZeosQLocation {
 public:
  TSwitchWatch() : TOrvZeosQLocation(nullptr) {}
  void ListEvent(quint32 event, TObject* info) override {
    if (dynamic_cast<TListDesc*>(info) != nullptr) ++Switches;
    TOrvZeosQLocation::ListEvent(event, info);
  }
  int Switches = 0;
};

// Rows naming their own list in "-LISTID-": the description follows the row, once per change.
TEST_F(ListControls, TheDescriptionFollowsTheListOfTheRow) {
  for (const char* id : {"справочник_единицы", "справочник_склады"})
    Prop(id, "-LISTID-")->GetDefaultView()->SetVisible(false);
  // What the user sees follows the row: each list titles the key column its own way.
  Prop("справочник_единицы", "ID")->SetCaptions(S("Код единицы"), S(""), S(""));
  Prop("справочник_склады", "ID")->SetCaptions(S("Код склада"), S(""), S(""));
  TSwitchWatch ds;
  ds.SetConnection(connection);
  ds.SetSQLText(
      S("select * from (values (1, 'справочник_единицы'), (2, 'справочник_склады'), "
        "(3, 'справочник_склады')) v(\"ID\", \"-LISTID-\") order by 1"));
  ds.ListControl()->SetDesc(List("справочник_единицы"));
  ds.Open();
  ASSERT_NE(ds.ListControl()->SubListField(), nullptr);
  const int afterOpen = ds.Switches;
  EXPECT_EQ(ds.ListControl()->ListID(), S("справочник_единицы"));
  EXPECT_EQ(ds.FieldByName(S("ID"))->DisplayLabel(), S("Код единицы"));
  ds.Next();
  EXPECT_EQ(ds.ListControl()->ListID(), S("справочник_склады"));
  EXPECT_EQ(ds.FieldByName(S("ID"))->DisplayLabel(), S("Код склада"));
  EXPECT_EQ(ds.Switches, afterOpen + 1);
  ds.Next();
  EXPECT_EQ(ds.ListControl()->ListID(), S("справочник_склады"));
  EXPECT_EQ(ds.Switches, afterOpen + 1);
}

// The tail walk follows the next-field chain of the source list's link; a cycle in the
// setup rows (A -> B -> A) ends the walk instead of hanging the row change.
TEST_F(ListControls, ACycleInTheLinkChainEndsTheTailWalk) {
  TListDesc* own = registry->AddListDesc(QStringLiteral("own"));
  own->SetAliasID(QStringLiteral("ORV"));
  TPropDesc* linkField = own->Props()->FindOrAdd(QStringLiteral("LINKF"));
  linkField->Link()->Setup(S("справочник_единицы"), QStringLiteral("ID"), QStringLiteral("LINKF"),
                           QStringLiteral("SRCLIST"), QString(), QStringLiteral("L"));
  linkField->Link()->SetLinkIDChain(QStringLiteral("L"));
  TListDesc* src = registry->AddListDesc(QStringLiteral("src"));
  TPropDesc* a = src->Props()->FindOrAdd(QStringLiteral("A"));
  TPropDesc* b = src->Props()->FindOrAdd(QStringLiteral("B"));
  for (TPropDesc* p : {a, b}) {
    p->Link()->Setup(S("справочник_единицы"), QStringLiteral("ID"), p->GetName(), QString(),
                     QString(), QStringLiteral("L"));
    p->Link()->SetLinkIDChain(QStringLiteral("L"));
  }
  a->Link()->SetNextPropDesc(b);
  b->Link()->SetNextPropDesc(a);

  TSwitchWatch ds;
  ds.SetConnection(connection);
  ds.SetSQLText(
      QStringLiteral("select 1 as \"ID\", 'src' as \"SRCLIST\", 'x' as \"A\", "
                     "'y' as \"B\""));
  ds.ListControl()->SetDesc(own);
  ds.ListControl()->SetLinkID(QStringLiteral("L"));
  ds.ListControl()->SetLinkBase(lbLinkID);
  ds.Open();
  EXPECT_EQ(ds.ListControl()->SourceList(), src);
  ds.ListControl()->SwitchListForRow();
  EXPECT_EQ(ds.ListControl()->ListDesc(), own);
}

TEST_F(ListControls, TheSourceLinkReadsRootListIdAndNeedsIt) {
  auto ds = Open("справочник_организации");
  TListControl* c = ds->ListControl();
  c->SetLinkID(S("Источник"));
  c->SetLinkBase(lbLinkID);
  QString name;
  try {
    c->FindLinkDesc(name);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), S("Поле/свойство 'ROOTLISTID' не найдено"));
  }
  // Any other link id never reads that field.
  c->SetLinkID(QStringLiteral("ORGID"));
  EXPECT_FALSE(c->FindLinkDesc(name));

  // With the field: the ROOTID link of the registry list that points where the row says.
  TPropDesc* root = Prop("справочник_единицы", "ROOTID");
  root->Link()->Setup(S("справочник_склады"), QStringLiteral("ID"), QStringLiteral("ROOTID"),
                      QString(), QString(), QString());
  TOrvZeosQLocation rows(nullptr);
  rows.SetConnection(connection);
  rows.SetSQLText(S("select 1 as \"ID\", 'справочник_склады' as \"ROOTLISTID\""));
  rows.ListControl()->SetDesc(List("справочник_организации"));
  rows.Open();
  rows.ListControl()->SetLinkID(S("Источник"));
  rows.ListControl()->SetLinkBase(lbLinkID);
  ASSERT_TRUE(rows.ListControl()->FindLinkDesc(name));
  EXPECT_EQ(name, S("справочник_склады"));
}

// The aliases go before their connections at a shutdown: a list dataset bound through an
// alias, open on its connection, loses its control with the alias and is then closed by the
// connection and freed on its own, without touching the control again.
TEST_F(ListControls, AListBoundThroughAnAliasOutlivesTheAliases) {
  for (const char* alias : {"ORV", "  SETUP  "}) {
    SCOPED_TRACE(alias);
    ResetDatabaseState();
    connection = DemoConnection();
    registry = LoadRegistry(connection);
    auto* rows = new TOrvZeosQLocation(nullptr);
    rows->AfterConstruction();
    rows->SetConnection(connection);
    rows->SetListIDText(QLatin1String(alias));
    ASSERT_TRUE(rows->HasAlias());
    rows->SetSQLText(QStringLiteral("select 1 as \"ID\""));
    rows->Open();
    ResetDatabaseState();
    EXPECT_FALSE(rows->Active());
    EXPECT_EQ(rows->ListControl(), nullptr);
    EXPECT_EQ(rows->ListID(), QStringLiteral(" "));
    rows->Free();
  }
}

// A field whose name begins with FILEPATH and whose description names a parent field: a
// path to an existing file stores that file, compressed, in the parent field; a path to no
// file leaves it; an emptied path clears it.
TEST_F(ListControls, AFilePathLoadsItsFileIntoTheParentField) {
  Prop("фп_документфайл", "FILEPATH")->SetParentFieldName(QStringLiteral("DATA"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scan.txt"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("scanned page ") + QByteArray(200, '*'));
  }
  TOrvZeosSelectProc files(nullptr);
  files.SetConnection(connection);
  files.SetListIDText(S("фп_документфайл"));
  files.SetSQLText(QStringLiteral(
      "select 1 as \"ID\", ''::varchar(255) as \"FILEPATH\", 'old'::bytea as \"DATA\""));
  files.Open();
  files.Edit();
  auto* data = dynamic_cast<TBlobField*>(files.FieldByName(QStringLiteral("DATA")));
  ASSERT_NE(data, nullptr);
  TField* filePath = files.FieldByName(QStringLiteral("FILEPATH"));

  filePath->SetAsString(path);
  const QByteArray stored = data->AsBytes();
  EXPECT_EQ(stored.left(2), QByteArray("\x78\x9c", 2)) << "one zlib stream";
  EXPECT_LT(stored.size(), 100);
  EXPECT_EQ(orvdbutils::UncompressBlob(data),
            QStringLiteral("scanned page ") + QString(200, QLatin1Char('*')));
  filePath->SetAsString(dir.filePath(QStringLiteral("missing.txt")));
  EXPECT_EQ(data->AsBytes(), stored);
  filePath->SetAsString(QString());
  EXPECT_TRUE(data->IsNull());
  files.Cancel();
}



// A list's setup text may carry a search of its own ("~filter;caption~"): it is the list's
// current search from the start, so the list opens with only its rows, the server doing the
// filtering, and date macros stand for days back from today.
TEST(ListSetupSearch, APredefinedSearchFiltersTheListOnTheServer) {
  ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
  TRootEnvScope env;
  ResetDatabaseState();
  auto observer = Observer();
  const auto setup = [&](const char* list, const QString& text) {
    Exec(*observer, QStringLiteral("update setup_lists set ttlaliases = %1 where rootid = '%2'")
                        .arg(text.isNull() ? S("null") : QLatin1Char('\'') + text + QLatin1Char('\''),
                             S(list)));
  };
  struct Restore {
    std::function<void()> Do;
    ~Restore() { Do(); }
  } restore{[&] {
    setup("справочник_организации", QString());
    setup("документы", QString());
  }};
  setup("справочник_организации", S("~NAME LIKE ''ООО%'';Только ООО~"));
  setup("документы", S("~DOCDATE >= @800@;Последние~"));
  TZConnection* connection = DemoConnection();
  TOrvDescList* registry = LoadRegistry(connection);
  orvlookup::Initialize();
  const auto rows = [&](const char* list, const char* field) {
    TOrvZeosSPList ds(nullptr);
    BindList(ds, connection, S(list));
    ds.Open();
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next()) values << ds.FieldByName(S(field))->AsString();
    return values;
  };
  TListDesc* orgs = registry->FindListDesc(S("справочник_организации"));
  ASSERT_EQ(orgs->SearchObjects()->Count(), 1);
  EXPECT_EQ(orgs->SearchObjects()->Item(0)->DisplayText, S("Только ООО"));
  const QStringList names = rows("справочник_организации", "NAME");
  const auto count = [&](const char* sql) { return Scalar(*observer, S(sql)).toInt(); };
  EXPECT_EQ(names.size(), count("select count(*) from orgs where name ilike 'ооо%'"));
  EXPECT_LT(names.size(), count("select count(*) from orgs"));
  for (const QString& n : names) EXPECT_TRUE(n.startsWith(S("ООО"), Qt::CaseInsensitive)) << n.toStdString();

  const QStringList dates = rows("документы", "DOCDATE");
  EXPECT_EQ(dates.size(), count("select count(*) from documents where docdate >= current_date - 800"));
  EXPECT_LT(dates.size(), count("select count(*) from documents"));
  EXPECT_FALSE(dates.isEmpty());
  orvlookup::Finalize();
  ResetDatabaseState();
}

}  // namespace
