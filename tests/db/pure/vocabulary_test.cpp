// Lookup caches, edit rights, guards, parameters and list switching, without a server.
#include "db/connections.h"
#include "db/description_model.h"
#include "db/interfaces.h"
#include "db/live_connections.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A one-field list keys by a scalar and a two-field list ("A;B") by a variant array, so a key
// whose element count differs from the field count is never found. A hit far enough from the end
// moves its item to the end.
TEST(LookupCache, KeysMatchByCountAndFarHitsMoveToTheEnd) {
  TOrvLookupList one("ID");
  // Add returns the new item, and Lookup answers that item's Value and sets found.
  one.Add(Variant(5))->Value = Variant("five");
  bool found = false;
  EXPECT_EQ(one.Lookup(Variant(5), found).ToString(), "five");
  EXPECT_TRUE(found);
  // A Null key finds nothing: the result is Null and found is cleared.
  EXPECT_TRUE(one.Lookup(Variant::Null(), found).IsNull());
  EXPECT_FALSE(found);
  // Two elements against one key field do not match, even though the first element is 5.
  EXPECT_EQ(one.Find(VarArrayOf({Variant(5), Variant(1)})), nullptr);

  TOrvLookupList two("A;B");
  // Before any Find, item i holds the key (i, "k").
  for (int i = 0; i < 60; ++i) two.Add(VarArrayOf({Variant(i), Variant("k")}));
  // Count 60: index 9 is 51 from the end and moves, index 10 (50 from the end) stays.
  EXPECT_NE(two.Find(VarArrayOf({Variant(10), Variant("k")})), nullptr);
  // Item 10 was hit but stays in place.
  EXPECT_EQ(two.Item(10)->Key.ArrayGet(0).ToInt(), 10);
  // Item 9 was hit and moved to index 59, so every later item shifted down one and index 9 now
  // holds key 10.
  EXPECT_NE(two.Find(VarArrayOf({Variant(9), Variant("k")})), nullptr);
  EXPECT_EQ(two.Item(59)->Key.ArrayGet(0).ToInt(), 9);
  EXPECT_EQ(two.Item(9)->Key.ArrayGet(0).ToInt(), 10);
  // A scalar key on a two-field list is refused rather than compared with the first element.
  EXPECT_EQ(two.Find(Variant(3)), nullptr);
}

// Asking for a result field the list has not seen yet drops the cached items. Asking for a known
// one keeps them. KeepItems spares exactly one Clear.
TEST(LookupCache, KeepItemsSurvivesOneClearAndNewResultFieldsClear) {
  TOrvLookupList list("ID");
  // This item is lost when NAME becomes the first result field.
  list.Add(Variant(1));
  EXPECT_EQ(list.IndexOfResultField("NAME"), 0);
  EXPECT_EQ(list.Count(), 0);
  // NAME is already known, so this item stays.
  list.Add(Variant(1));
  EXPECT_EQ(list.IndexOfResultField("NAME"), 0);
  EXPECT_EQ(list.Count(), 1);
  // The flag absorbs this Clear and resets itself, so the next Clear empties the list.
  list.KeepItems = true;
  list.Clear();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.KeepItems);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Add(Variant(1));
  // CODE is new: it gets index 1 and the item added just before it is dropped.
  EXPECT_EQ(list.IndexOfResultField("CODE"), 1);
  EXPECT_EQ(list.Count(), 0);
  // The result fields come back in the order they were added, joined by ";".
  EXPECT_EQ(list.ResultFieldsText(), "NAME;CODE");
}

// A dataset that answers edit rights of its own.
class TRightsDataSet : public TMemDataSet, public IEditRights {
 public:
  explicit TRightsDataSet(TComponent* owner) : TMemDataSet(owner) {}
  // Every right defaults to allowed, so a test only flips the one it checks.
  bool del = true, edit = true, ins = true;
  bool CanDelete() override { return del; }
  bool CanEdit() override { return edit; }
  bool CanInsert() override { return ins; }
  // orvdbintf finds the rights through this interface; every other IID goes to the base dataset.
  IInterface* QueryInterface(const TGUID& iid) override {
    if (iid == IEditRights::IID) return static_cast<IEditRights*>(this);
    return TMemDataSet::QueryInterface(iid);
  }
};

// With no source or no dataset every right is refused. A dataset without IEditRights and with a
// record allows all three. A dataset with IEditRights answers for itself, except that editing an
// empty dataset counts as inserting.
TEST(EditRights, SourceThenDataSetThenEmptyMeansInsert) {
  TDataSource src(nullptr);
  EXPECT_FALSE(orvdbintf::CanDelete(nullptr));
  EXPECT_FALSE(orvdbintf::CanEdit(&src));  // no dataset
  TMemDataSet plain(nullptr);
  plain.FieldDefs().Add("ID", ftInteger);
  plain.CreateDataSet();
  plain.AppendRecord({Variant(1)});
  src.SetDataSet(&plain);
  // TMemDataSet does not answer IEditRights, so nothing denies these rights.
  EXPECT_TRUE(orvdbintf::CanDelete(&src));
  EXPECT_TRUE(orvdbintf::CanEdit(&src));
  EXPECT_TRUE(orvdbintf::CanInsert(&src));

  TRightsDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.CreateDataSet();
  src.SetDataSet(&ds);
  // Only insert is denied here, yet the CanEdit below fails because the dataset has no record.
  ds.ins = false;
  EXPECT_FALSE(orvdbintf::CanEdit(&src));  // empty: editing is inserting
  ds.AppendRecord({Variant(1)});
  // With a record, CanEdit answers from the edit flag, which is still true.
  EXPECT_TRUE(orvdbintf::CanEdit(&src));
  ds.del = false;
  EXPECT_FALSE(orvdbintf::CanDelete(&src));
  // ds is declared after src, so it is destroyed first; detaching it here keeps src from referring
  // to a destroyed dataset.
  src.SetDataSet(nullptr);
}

// A smallint counts as ftInteger and currency as ftFloat. A value of 2^40 needs 64 bits, so it
// gives ftLargeint. Null and an unassigned variant both give ftUnknown.
TEST(Vocabulary, FieldTypeOfVariant) {
  const std::pair<Variant, TFieldType> cases[] = {
      {Variant(1), ftInteger},
      {Variant::FromSmallint(2), ftInteger},
      {Variant(1.5), ftFloat},
      {Variant(Currency::FromRaw(1)), ftFloat},
      {Variant::FromDate(1), ftDateTime},
      {Variant("x"), ftString},
      {Variant(true), ftBoolean},
      {Variant(qint64(1) << 40), ftLargeint},
      {Variant::Null(), ftUnknown},
      {Variant(), ftUnknown},
  };
  for (const auto& [v, t] : cases) EXPECT_EQ(orvdbintf::FieldTypeOfVariant(v), t);
  // For Null the second argument is returned in place of ftUnknown.
  EXPECT_EQ(orvdbintf::FieldTypeOfVariant(Variant::Null(), ftString), ftString);
}

// Logs each transaction call in order, so a test can check which of commit and rollback a guard
// chose.
class TRecordingTrn : public TComponent, public ITransactionControl {
 public:
  TRecordingTrn() : TComponent(nullptr) {}
  QStringList log;
  // Commit logs first and then throws, so a failed commit still shows up in the log.
  bool failCommit = false;
  void StartTransaction() override { log << "start"; }
  void Commit() override {
    log << "commit";
    if (failCommit) throw EDatabaseError("refused");
  }
  void Rollback() override { log << "rollback"; }
  // The guard finds this object's transaction methods only through this interface.
  IInterface* QueryInterface(const TGUID& iid) override {
    if (iid == ITransactionControl::IID) return static_cast<ITransactionControl*>(this);
    return TComponent::QueryInterface(iid);
  }
};

// The guard starts a transaction when it is made and commits at normal scope exit. When an
// exception leaves the scope it rolls back instead.
TEST(Guards, AutoSaveCommitsOnNormalExitAndRollsBackOnAnException) {
  TRecordingTrn trn;
  { auto g = orvdbintf::AutoSaveTransaction(&trn); }
  EXPECT_EQ(trn.log, QStringList({"start", "commit"}));
  trn.log.clear();
  // The exception passes through the guard's scope, so the log shows a rollback and no commit.
  EXPECT_THROW(
      {
        auto g = orvdbintf::AutoSaveTransaction(&trn);
        throw std::runtime_error("half done");
      },
      std::runtime_error);
  EXPECT_EQ(trn.log, QStringList({"start", "rollback"}));
  trn.log.clear();
  // The error thrown by Commit during the guard's scope exit reaches the caller.
  trn.failCommit = true;
  EXPECT_THROW({ auto g = orvdbintf::AutoSaveTransaction(&trn); }, EDatabaseError);
  // A component without ITransactionControl yields an empty guard, and nothing is started.
  TComponent none(nullptr);
  auto g = orvdbintf::AutoSaveTransaction(&none);
  EXPECT_FALSE(g);
}

// Only the guard that actually disabled the controls enables them again. A guard made while they
// are already disabled is empty and leaves them as they are.
TEST(Guards, OnlyTheOutermostEnableControlsGuardEnables) {
  TMemDataSet ds(nullptr);
  {
    // Controls were enabled, so this guard disables them and owns the enable.
    auto outer = orvdbintf::AutoEnableControls(&ds, true);
    EXPECT_TRUE(ds.ControlsDisabled());
    {
      auto inner = orvdbintf::AutoEnableControls(&ds, true);
      // The controls were already disabled, so this guard is empty, and its exit below leaves them
      // disabled.
      EXPECT_FALSE(inner);
    }
    EXPECT_TRUE(ds.ControlsDisabled());
  }
  EXPECT_FALSE(ds.ControlsDisabled());
  // These controls were disabled outside any guard, so the guard after this line does not enable
  // them.
  ds.DisableControls();
  { auto g = orvdbintf::AutoEnableControls(&ds, true); }
  EXPECT_TRUE(ds.ControlsDisabled());
  // This balances the DisableControls above.
  ds.EnableControls();
}

// Parameters come from the SQL text, and lookup by name ignores case. A missing name gives null
// from Find and an EDatabaseError from ParamByName. Setting a value through the interface reaches
// the query and marks ParamsChanged.
TEST(Parameters, ByNameThroughTheListControl) {
  TZQuery q(nullptr);
  q.SetSQLText("select * from f(:ID, :Filter)");
  // The control is not owned here; Free at the end releases it.
  auto* control = new TOrvZeosControl(&q);
  EXPECT_EQ(control->ParamCount(), 2);
  // "filter" finds the parameter written ":Filter", and GetName returns the spelling used in the
  // SQL.
  EXPECT_EQ(control->FindParamIntf("filter")->GetName(), "Filter");
  EXPECT_EQ(control->FindParamIntf("NOPE"), nullptr);
  try {
    control->ParamByNameIntf("NOPE");
    FAIL();
  } catch (const EDatabaseError& e) {
    // The message quotes the requested name.
    EXPECT_TRUE(e.Message().contains("Parameter \"NOPE\" not found"));
  }
  // The flag is cleared first, so the check below sees only the SetValue.
  control->ParamsChanged = false;
  IDataParamRef p = control->GetParam(0);
  p->SetValue(Variant(7));
  EXPECT_TRUE(control->ParamsChanged);
  // The value set through the interface lands in the query's own parameter.
  EXPECT_EQ(q.ParamByName("ID")->Value().ToInt(), 7);
  EXPECT_EQ(p->GetIndex(), 0);
  // The dataset answers its list control's interfaces.
  EXPECT_EQ(Supports<IDBControl>(&q), static_cast<IDBControl*>(control));
  p->SetDataType(ftInteger);
  // The string "7" does not match the integer parameter, so the comparison does not convert text
  // to the parameter's type.
  EXPECT_TRUE(orvdbintf::ParamEquals(p.get(), Variant(7)));
  EXPECT_FALSE(orvdbintf::ParamEquals(p.get(), Variant(8)));
  EXPECT_FALSE(orvdbintf::ParamEquals(p.get(), Variant("7")));
  control->Free();
}

// A query that answers IListDataSet with its list control.
class TListQuery : public TZQuery, public IListDataSet {
 public:
  explicit TListQuery(TComponent* owner) : TZQuery(owner) {}
  // This works because the query answers its list control's interfaces, as the Parameters test
  // checks.
  IDBControl* GetListControl() override { return Supports<IDBControl>(this); }
  void RefreshParams() override {}
  void Reserved() override {}
  // Exposing IListDataSet lets orvdbintf::FindParam reach parameters through GetListControl.
  IInterface* QueryInterface(const TGUID& iid) override {
    if (iid == IListDataSet::IID) return static_cast<IListDataSet*>(this);
    return TZQuery::QueryInterface(iid);
  }
};

// Parameters are found through a dataset that answers IListDataSet. A parameter value can be
// copied into a field, and a field can be found by a value in its description's parameters.
TEST(Parameters, ListParametersFillFieldsAndDescriptionsFindFields) {
  TListQuery q(nullptr);
  q.SetSQLText("select :KIND as k");
  // Without a list control, GetListControl would return null and FindParam would find nothing.
  auto* control = new TOrvZeosControl(&q);
  q.ParamByName("KIND")->SetAsInteger(4);
  // FindParam ignores case: "kind" finds ":KIND".
  EXPECT_EQ(orvdbintf::FindParam(&q, "kind")->GetValue().ToInt(), 4);
  EXPECT_EQ(orvdbintf::FindParam(&q, "none"), nullptr);
  TZQuery plain(nullptr);
  EXPECT_EQ(orvdbintf::FindParam(&plain, "KIND"), nullptr);

  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("A", ftInteger);
  ds.FieldDefs().Add("B", ftInteger);
  ds.CreateDataSet();
  // Append puts ds into insert state so its fields accept values; Cancel at the end drops the
  // record.
  ds.Append();
  EXPECT_TRUE(orvdbintf::AssignParamToField(ds.FieldByName("B"), &q, "KIND"));
  EXPECT_EQ(ds.FieldByName("B")->AsInteger(), 4);
  // A missing parameter returns false and leaves the field Null.
  EXPECT_FALSE(orvdbintf::AssignParamToField(ds.FieldByName("A"), &q, "none"));
  EXPECT_TRUE(ds.FieldByName("A")->IsNull());

  TDataSetDescList list;
  auto* dsDesc = static_cast<TDataSetDesc*>(list.FindOrAdd("L"));
  auto* fieldDesc = static_cast<TFieldDesc*>(dsDesc->Props()->FindOrAdd("B"));
  // The field description for B carries TAG = "Total", and FindFieldByParam matches that value.
  fieldDesc->ParamValues()->SetValues("TAG", "Total");
  TDataSetControl dsControl(nullptr, &ds);
  auto* fc = new TFieldControl(&dsControl, ds.FieldByName("B"));
  fc->SetDesc(fieldDesc);
  new TFieldControl(&dsControl, ds.FieldByName("A"));  // no description: skipped
  // "total" matches "Total", so the value comparison ignores case. Field A is passed over because
  // its control has no description.
  EXPECT_EQ(orvdbintf::FindFieldByParam(&ds, "TAG", "total"), ds.FieldByName("B"));
  EXPECT_EQ(orvdbintf::FindFieldByParam(&ds, "TAG", "other"), nullptr);
  // Field controls are found by field name regardless of case.
  EXPECT_EQ(dsControl.FieldControlByName("b"), fc);
  EXPECT_EQ(Supports<IFieldControlRef>(ds.FieldByName("B"))->GetFieldName(), "B");
  ds.Cancel();
  control->Free();
}

// SwitchList without an alias raises an error naming the dataset. Fixed object and database
// options make SwitchList a no-op and stop prefixing. The dataset also answers ILocationControl,
// whose states form a bit set.
TEST(LocationControl, SwitchListNeedsAnAliasAndFixedOptionsChangeNothing) {
  TRootEnvScope env;
  // This clears process-wide alias state so the test starts without an alias; the reset at the end
  // keeps this test's alias away from later tests.
  orvdb::ResetState();
  TZQuery q(nullptr);
  // The name is used in the error message checked below.
  q.SetName("Q1");
  auto* control = new TOrvZeosControl(&q);
  try {
    control->SwitchList("x", false);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Q1.AliasDesc = nil");
  }
  // With no alias, Activate fails and raises nothing.
  EXPECT_FALSE(control->Activate(false));
  control->SetDescByName("ORV");
  EXPECT_EQ(control->AliasID(), "ORV");
  // With both fixed options, SwitchList returns false, and QualifiedObjectName leaves the name
  // unprefixed even though a prefix is set below.
  control->Options = TOrvDataSetControlOptions{dcoFixedObjectName, dcoFixedDatabaseName};
  EXPECT_FALSE(control->SwitchList("x", false));
  EXPECT_EQ(control->QualifiedObjectName("F"), "F");
  control->Options = {};
  control->Alias()->SetObjectPrefix("dbo.");
  EXPECT_EQ(control->QualifiedObjectName("F"), "dbo.F");
  // An empty name is not prefixed.
  EXPECT_EQ(control->QualifiedObjectName(""), "");
  auto* state = Supports<ILocationControl>(&q);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->EnterState(3));
  // Entering a state the dataset is already in returns false.
  EXPECT_FALSE(state->EnterState(3));
  EXPECT_TRUE(state->LeaveState(3));
  state->SetFlag5(true);
  // State 3 was left above, so bit 5 (value 32) is the only one set.
  EXPECT_EQ(state->GetStates(), 1u << 5);
  control->Free();
  orvdb::ResetState();
}

// An owner that brings an alias list of its own.
class TListOwner : public TComponent, public IAliasListRef {
 public:
  explicit TListOwner(TOrvAliasList* list) : TComponent(nullptr), list_(list) {}
  TOrvAliasList* GetAliasList() override { return list_; }
  // GetAliasList on a component walks up to an owner that answers this interface.
  IInterface* QueryInterface(const TGUID& iid) override {
    if (iid == IAliasListRef::IID) return static_cast<IAliasListRef*>(this);
    return TComponent::QueryInterface(iid);
  }

 private:
  TOrvAliasList* list_;
};

// An alias list created after a transaction control is published leaves that control in place and
// makes itself VerCtrl. The list is found from an owned component, becomes the process list, and
// is reached by a location control whose dataset has that owner.
TEST(Aliases, AnOwnersListWinsAndPlaceholdersTakeOnlyEmptySlots) {
  TRootEnvScope env;
  orvdb::ResetState();
  // Stands for the main data module's control, published first.
  struct TWorking : IrTrnCtrl {
    bool IsOn() override { return true; }
    bool TurnOn() override { return true; }
    bool TurnOff() override { return true; }
    void SetManualCommit(bool) override {}
    bool Commit() override { return true; }
    bool Rollback() override { return true; }
    void SetActive(bool) override {}
  } working;
  // The control is published before the alias list exists.
  IrTrnCtrl* published = &working;
  env.Env().TrnCtrl = published;
  auto* own = new TOrvAliasList();
  // Creating the list did not replace the control that was already published.
  EXPECT_EQ(env.Env().TrnCtrl, published);
  EXPECT_EQ(env.Env().VerCtrl, static_cast<IrVerCtrl*>(own));
  TListOwner owner(own);
  TComponent child(&owner);
  // child has no list of its own, so the lookup goes up to owner.
  EXPECT_EQ(orvdb::GetAliasList(&child), own);
  EXPECT_EQ(orvdb::GetAliasList(), own);  // it became the process list
  EXPECT_EQ(orvdb::GetAliasListRef(&owner)->GetAliasList(), own);
  TMemDataSet ds(&owner);
  TOrvLocationControl control(nullptr, &ds);
  // The dataset's owner supplies the list, even though the control itself has no owner.
  EXPECT_EQ(control.GetAliasList(), own);
  // Without a process counter nothing is filled.
  ds.FieldDefs().Add("N", ftInteger);
  ds.CreateDataSet();
  ds.Append();
  // Append makes the field writable. With no process counter, AssignCounterValue fills nothing and
  // returns false.
  EXPECT_FALSE(control.AssignCounterValue(ds.FieldByName("N")));
  ds.Cancel();
  // Clearing this before the reset keeps the environment from holding the local `working` past
  // this test.
  env.Env().TrnCtrl = nullptr;
  orvdb::ResetState();
  // The reset removes the process alias list.
  EXPECT_EQ(env.Env().Aliases, nullptr);
}

// Records the data events it receives.
class TEventDataSet : public TMemDataSet {
 public:
  explicit TEventDataSet(TComponent* owner) : TMemDataSet(owner) {}
  // Each pair is an event kind and the info value that came with it.
  std::vector<std::pair<TDataEvent, qintptr>> events;
  // Only the three change kinds are recorded. Every event still goes to the base class, so the
  // dataset behaves as usual.
  void DataEvent(TDataEvent event, qintptr info) override {
    if (event == deDataSetChange || event == deLayoutChange || event == dePropertyChange)
      events.emplace_back(event, info);
    TMemDataSet::DataEvent(event, info);
  }
};

// A field description notifies the open datasets of its controls. Closing a dataset frees its
// default fields, which removes their controls from the dataset control and from the description.
TEST(Controls, FieldDescriptionsNotifyOpenDataSetsAndFreedFieldsDropTheirControls) {
  TEventDataSet ds(nullptr);
  ds.FieldDefs().Add("A", ftInteger);
  ds.CreateDataSet();
  TFieldDescList props(TFieldDesc::StaticClass(), nullptr);
  auto* desc = static_cast<TFieldDesc*>(props.FindOrAdd("A"));
  auto* dsControl = new TDataSetControl(nullptr, &ds);
  auto* fc = new TFieldControl(dsControl, ds.FieldByName("A"));
  fc->SetDesc(desc);
  // true sends deLayoutChange and false sends deDataSetChange, each carrying the given info.
  desc->NotifyDataSets(7, true);
  desc->NotifyDataSets(8, false);
  ASSERT_EQ(ds.events.size(), 2u);
  EXPECT_EQ(ds.events[0], std::make_pair(deLayoutChange, qintptr(7)));
  EXPECT_EQ(ds.events[1], std::make_pair(deDataSetChange, qintptr(8)));
  EXPECT_EQ(dsControl->FieldControlCount(), 1);
  ds.Close();  // frees its default fields
  EXPECT_EQ(dsControl->FieldControlCount(), 0);
  EXPECT_EQ(desc->Controls()->Count(), 0);  // the field's control went with its field
  // The description now has no controls, so no dataset receives this.
  desc->NotifyDataSets(9, false);
  EXPECT_EQ(ds.events.size(), 2u);
  dsControl->Free();
}

// A second control registered under a name replaces the first, which goes: left alive, it
// pointed at the dataset control after that was freed, and its collection's teardown used
// the freed one (AddressSanitizer showed it).
TEST(Controls, AControlRegisteredUnderATakenNameReplacesTheFirst) {
  // The two datasets each have a field A, so both controls register under the same name.
  TEventDataSet ds(nullptr), other(nullptr);
  for (TEventDataSet* d : {&ds, &other}) {
    d->FieldDefs().Add("A", ftInteger);
    d->CreateDataSet();
  }
  TFieldDescList props(TFieldDesc::StaticClass(), nullptr);
  auto* desc = static_cast<TFieldDesc*>(props.FindOrAdd("A"));
  auto* dsControl = new TDataSetControl(nullptr, &ds);
  auto* first = new TFieldControl(dsControl, ds.FieldByName("A"));
  first->SetDesc(desc);
  // The handle lets the test check the first control after it is freed without touching the freed
  // pointer.
  const qint64 firstHandle = first->ObjectHandle();
  auto* second = new TFieldControl(dsControl, other.FieldByName("A"));
  second->SetDesc(desc);
  EXPECT_EQ(dsControl->FieldControlByName("a"), second);
  EXPECT_EQ(dsControl->FieldControlCount(), 1);
  // FromHandle returns null, which shows the first control was freed when the second took its
  // name.
  EXPECT_EQ(TObject::FromHandle(firstHandle), nullptr);
  EXPECT_EQ(desc->Controls()->Count(), 1);
  dsControl->Free();
  // Freeing the dataset control also removes its field control from the description.
  EXPECT_EQ(desc->Controls()->Count(), 0);
}

// A location control notifies or refreshes only while it is not switching. A notify sends one
// event carrying the dataset, and a refresh with no alias closes the dataset.
TEST(LocationControl, IdleRefreshAndNotifyWaitForASwitch) {
  TRootEnvScope env;
  orvdb::ResetState();
  TEventDataSet ds(nullptr);
  ds.FieldDefs().Add("A", ftInteger);
  ds.CreateDataSet();
  auto* control = new TOrvLocationControl(nullptr, &ds);
  control->NotifyIfIdle();
  ASSERT_EQ(ds.events.size(), 1u);
  // The info is the dataset's address taken as TObject*.
  EXPECT_EQ(ds.events[0].second, qintptr(static_cast<TObject*>(&ds)));
  control->SetState(lsSwitching, true);
  control->NotifyIfIdle();
  control->RefreshIfIdle();
  // While lsSwitching is set, neither call sends an event, and the dataset stays open.
  EXPECT_EQ(ds.events.size(), 1u);
  EXPECT_TRUE(ds.Active());
  // With switching cleared, the refresh below acts.
  control->SetState(lsSwitching, false);
  control->RefreshIfIdle();  // no alias: the dataset closes
  EXPECT_FALSE(ds.Active());
  control->Free();
  orvdb::ResetState();
}

// A table found under an alias points back to it and answers ITransactionControl. Without a
// connection its transaction calls do nothing and raise nothing.
TEST(Aliases, TablesHandOutTheirAliasTransactions) {
  TRootEnvScope env;
  orvdb::ResetState();
  // After the reset, the process list still hands out the "ORV" alias.
  TAliasDesc* alias = orvdb::GetAliasList()->GetAlias("ORV");
  TTableDesc* table = alias->Tables()->FindOrAdd("T");
  EXPECT_EQ(table->Alias(), alias);
  EXPECT_NE(Supports<ITransactionControl>(table), nullptr);
  table->StartTransaction();  // no connection: nothing to start, nothing raised
  table->Rollback();
  table->Commit();
  // A table added by FindOrAdd starts with no indexes.
  EXPECT_EQ(table->Indexes()->Count(), 0);
  orvdb::ResetState();
}

// The field named "ID" and the largeint field are not copyable, while "id2" is. A field that is
// otherwise copyable stops being so once it is read-only.
TEST(LocationControl, CopyableFields) {
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("id2", ftInteger);
  ds.FieldDefs().Add("NAME", ftString, 10);
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("B", ftBlob);
  ds.FieldDefs().Add("L", ftLargeint);
  ds.CreateDataSet();
  TOrvLocationControl control(nullptr, &ds);
  EXPECT_FALSE(control.IsCopyableField(ds.FieldByName("ID")));
  EXPECT_TRUE(control.IsCopyableField(ds.FieldByName("id2")));
  EXPECT_TRUE(control.IsCopyableField(ds.FieldByName("NAME")));
  EXPECT_TRUE(control.IsCopyableField(ds.FieldByName("D")));
  EXPECT_TRUE(control.IsCopyableField(ds.FieldByName("B")));
  EXPECT_FALSE(control.IsCopyableField(ds.FieldByName("L")));
  ds.FieldByName("NAME")->SetReadOnly(true);
  EXPECT_FALSE(control.IsCopyableField(ds.FieldByName("NAME")));
}

}  // namespace
