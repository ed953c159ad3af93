// The built-in function components: arithmetic on the argument stack, dataset actions with
// the data source's rights, walkers, field-change hooks, fields and typed values, read from
// component text where they are used that way.
#include "fixture.h"

#include "core/messages.h"
#include "db/data_source.h"
#include "db/interfaces.h"
#include "db/value_store.h"
#include "platform/classes/actions.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/reader.h"
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "script/lib/components_arithmetic.h"
#include "script/lib/components_dataset.h"
#include "script/lib/components_field.h"
#include "script/lib/components_typed_value.h"
#include "support/test_support.h"

#include <QtCore/QFile>

#include <cmath>

namespace {

// An in-memory table that publishes OnFieldChange and calls it on every field change, and
// counts the transactions started on it.
class TChangeTable : public TMemDataSet, public ITransactionControl {
  ORV_CLASS(TChangeTable, TMemDataSet)
  explicit TChangeTable(TComponent* owner) : TMemDataSet(owner) {}
  // Forwards to the base class. The ITransactionControl entry is registered in the class
  // description further down.
  IInterface* QueryInterface(const TGUID& iid) override { return TMemDataSet::QueryInterface(iid); }
  // Counts each StartTransaction, so the action matrix can show which actions open a transaction.
  void StartTransaction() override { ++started; }
  void Commit() override {}
  void Rollback() override {}
  int started = 0;
  // The base handling runs first. Then a field change calls OnFieldChange with the changed field
  // taken from info. This is the only path by which a hook bound to the property sees changes.
  void DataEvent(TDataEvent event, qintptr info) override {
    TMemDataSet::DataEvent(event, info);
    if (event == deFieldChange) OnFieldChange(reinterpret_cast<TField*>(info));
  }
  TFieldNotifyEvent OnFieldChange;
};

// The form: a table of three records (ID, PRICE, QTY) and handlers that log.
class TYDataForm : public TComponent {
  ORV_CLASS(TYDataForm, TComponent)
  explicit TYDataForm(TComponent* owner) : TComponent(owner) {
    table = new TChangeTable(this);
    table->SetName(QStringLiteral("Table"));
    table->FieldDefs().Add("ID", ftInteger);
    table->FieldDefs().Add("PRICE", ftFloat);
    table->FieldDefs().Add("QTY", ftInteger);
    table->CreateDataSet();
    for (int i = 1; i <= 3; ++i) table->AppendRecord({i, i * 1.5, i * 10});
    table->First();
  }
  // Logs the sender's name with the current record's ID. It answers the incoming code unchanged,
  // so a child using it passes on what it got.
  int Note(TObject* sender, TObject*, int code) {
    log << static_cast<TComponent*>(sender)->Name() + QLatin1Char(':') +
               table->FieldByName("ID")->AsString();
    return code;
  }
  // Always raises, to test how the callers show a routine's failure.
  int Boom(TObject*, TObject*, int) { throw Exception(QStringLiteral("boom")); }
  void Changed(TField* field) { log << QStringLiteral("changed ") + field->FieldName(); }

  TChangeTable* table;
  QStringList log;
};

}  // namespace

// Publishes OnFieldChange so hooks can bind to it by name. The interface entry casts to
// ITransactionControl, so asking for it through the class info finds the counting methods.
ORV_DESCRIBE(TChangeTable) {
  c.Prop("OnFieldChange", &TChangeTable::OnFieldChange);
  c.Info().AddInterface(TInterfaceEntry{ITransactionControl::IID, [](TObject* o) -> IInterface* {
                                          return static_cast<ITransactionControl*>(
                                              static_cast<TChangeTable*>(o));
                                        }});
}
// Publishing the methods by name lets component text bind "BeforeIt = Note" and similar.
ORV_DESCRIBE(TYDataForm) {
  c.Method("Note", &TYDataForm::Note);
  c.Method("Boom", &TYDataForm::Boom);
  c.Method("Changed", &TYDataForm::Changed);
}

namespace {

class ComponentsTest : public LibTest {
 protected:
  // Initializes the four libraries and registers the test classes, so that ReadComponentText can
  // create them. The message log is sent to a temporary folder, where the dataset test reads it.
  ComponentsTest() {
    orvlib95::Initialize();
    orvlib96::Initialize();
    orvlib97::Initialize();
    orvlib98::Initialize();
    RegisterClasses({TYDataForm::StaticClass(), TChangeTable::StaticClass(),
                     TOrvDataSource::StaticClass(), TActionList::StaticClass(),
                     TAction::StaticClass()});
    orvmsg::ResetLog(testsupport::TempFolder());
  }
  ~ComponentsTest() override {
    if (form != nullptr) form->Free();
    orvmsg::ResetLog();
  }
  // Wraps the children in a TYDataForm named Form1, with no owner. The ASSERT ends only this
  // helper, so callers go on with a null form.
  void Read(const char* children) {
    form = dynamic_cast<TYDataForm*>(
        ReadComponentText(QStringLiteral("object Form1: TYDataForm\n") +
                              QString::fromUtf8(children) + QStringLiteral("end\n"),
                          nullptr));
    ASSERT_NE(form, nullptr);
  }
  template <class T = TY>
  T* Y(const char* name) const {
    return dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
  }
  QStringList Boxes() {
    QStringList texts;
    // Each shown box as "caption | text". Clearing the requests lets each check see only the boxes
    // since the last one.
    for (const TDialogRequest& r : dialogs.Requests) texts << r.Caption + S(" | ") + r.Text;
    dialogs.Requests.clear();
    return texts;
  }
  // Lists the entries from index 0, the first pushed, to the top. Every entry whose value cannot
  // be read as a Variant prints as "?".
  static QString Stack(const TYA& args) {
    QStringList parts;
    for (int i = 0; i < args.Count(); ++i) {
      TYR* item = args.GetItem(i);
      QString value;
      try {
        value = VarToStr(item->AsVariant());
      } catch (const Exception&) {
        value = QStringLiteral("?");  // a value that is no Variant
      }
      parts << item->ClassName() + QLatin1Char(' ') + value;
    }
    return parts.join(QStringLiteral(", "));
  }

  THeadlessDialogs dialogs;
  TDialogServiceScope dialogScope{&dialogs};
  TYDataForm* form = nullptr;
};

TEST_F(ComponentsTest, ArithmeticReplacesItsOperandsOrLeavesThem) {
  struct Case {
    TClass cls;
    double left, right;
    int code;
    const char* stack;
  };
  // The left operand is pushed first. Sub 2,3 gives -1, and Div 3,0 answers 1 and leaves both
  // entries. With a NaN, Min 4,NaN keeps 4, but Max NaN,9 keeps the NaN: both keep the left entry
  // whenever the comparison fails.
  const Case cases[] = {
      {tyAdd::StaticClass(), 2, 3, 0, "tyrFloat 5"},
      {tySub::StaticClass(), 2, 3, 0, "tyrFloat -1"},
      {tyMul::StaticClass(), 2, 3, 0, "tyrFloat 6"},
      {tyDiv::StaticClass(), 3, 2, 0, "tyrFloat 1.5"},
      {tyDiv::StaticClass(), 3, 0, 1, "tyrFloat 3, tyrFloat 0"},
      {tyMin::StaticClass(), 4, 3, 0, "tyrFloat 3"},
      {tyMin::StaticClass(), 4, NAN, 0, "tyrFloat 4"},
      {tyMax::StaticClass(), 4, 9, 0, "tyrFloat 9"},
      {tyMax::StaticClass(), NAN, 9, 0, "tyrFloat NAN"},
  };
  for (const Case& c : cases) {
    TYA args;
    args.Push(new tyrFloat(c.left));
    args.Push(new tyrFloat(c.right));
    auto* y = static_cast<TY*>(c.cls->Create(nullptr));
    EXPECT_EQ(y->Run(&args), c.code) << c.cls->ClassName().toStdString();
    EXPECT_EQ(Stack(args), S(c.stack)) << c.cls->ClassName().toStdString();
    y->Free();
  }
  // Operands of another kind are left alone.
  tyAdd add(nullptr);
  TYA mixed;
  mixed.Push(new tyrFloat(2));
  mixed.Push(new tyrInteger(3));
  // Operands of different kinds answer 1 without a box and without touching the stack.
  EXPECT_EQ(add.Run(&mixed), 1);
  EXPECT_EQ(Stack(mixed), S("tyrFloat 2, tyrInteger 3"));
  // A tie keeps the left entry itself.
  tyMin min(nullptr);
  TYA tie;
  tie.Push(new tyrFloat(4));
  tie.Push(new tyrFloat(4));
  EXPECT_EQ(min.Run(&tie), 0);
  EXPECT_EQ(Stack(tie), S("tyrFloat 4"));
  EXPECT_TRUE(Boxes().isEmpty());
  // Too short a stack: the list's index error, shown, answer 1.
  TYA one;
  one.Push(new tyrFloat(1));
  // With one entry, the lookup of a second fails. The failure is shown, answers 1, and the stack
  // keeps its entry.
  EXPECT_EQ(add.Run(&one), 1);
  const QStringList boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(S("Ошибка выполнения:"))) << boxes[0].toStdString();
  EXPECT_EQ(Stack(one), S("tyrFloat 1"));
}

TEST_F(ComponentsTest, SignAndRound) {
  tySign sign(nullptr);
  const std::pair<double, const char*> signs[] = {
      {-5, "tyrFloat -1"}, {0.25, "tyrFloat 1"}, {NAN, "tyrFloat -1"}, {0, "tyrFloat 0"}};
  for (const auto& [value, stack] : signs) {
    TYA args;
    args.Push(new tyrFloat(value));
    TYR* before = args.Top();
    EXPECT_EQ(sign.Run(&args), 0);
    EXPECT_EQ(Stack(args), S(stack)) << value;
    if (value == 0) {
      EXPECT_EQ(args.Top(), before);
    }
  }
  TYA text;
  text.Push(new tyrString(S("1")));
  EXPECT_EQ(sign.Run(&text), 1);

  // "RoundSum" reaches ROUNDSUM(amount, step, mode) by name.
  tyRound round(nullptr);
  // With Limit 0.01 and Mode 2, 1234.5678 becomes 1234.56.
  round.Limit = 0.01;
  round.Mode = 2;
  TYA amount;
  amount.Push(new tyrFloat(1234.5678));
  EXPECT_EQ(round.Run(&amount), 0);
  EXPECT_EQ(Stack(amount), S("tyrFloat 1234.56"));
  EXPECT_TRUE(Boxes().isEmpty());
  TYA notFloat;
  notFloat.Push(new tyrInteger(5));
  // Only floats are rounded. An integer answers 1 and stays on the stack.
  EXPECT_EQ(round.Run(&notFloat), 1);
  EXPECT_EQ(Stack(notFloat), S("tyrInteger 5"));
}

TEST_F(ComponentsTest, DataSetActionsFollowTheSourcesVisibleActions) {
  Read(R"(  object Actions: TActionList
    object DelAction: TAction
      Visible = False
    end
    object InsAction: TAction
    end
  end
  object Source: TOrvDataSource
    DataSet = Table
    DeleteAction = DelAction
    InsertAction = InsAction
  end
  object Del: tyDS
    Action = nbDelete
    DataSet = Table
  end
  object Ins: tyDS
    Action = nbAppend
    DataSet = Table
  end
  object Editing: tyDS
    Action = nbEdit
    DataSet = Table
  end
  object Posting: tyDS
    Action = nbPost
    DataSet = Table
  end
  object Last: tyDS
    Action = nbLast
    DataSet = Table
  end
  object Copy: tyDS
    Action = nbInsertCont
    DataSet = Table
  end
)");
  TYA args;
  ASSERT_EQ(Y<tyDS>("Del")->Source(), form->FindComponent(S("Source")));
  // DeleteAction points at an invisible action, so Del is refused: code 1, a box, the record kept,
  // and the refusal written to the message log.
  EXPECT_EQ(Y("Del")->Run(&args), 1);
  EXPECT_EQ(Boxes(), QStringList{S("Внимание! | Удаление запрещено!")});
  EXPECT_EQ(form->table->RecordCount(), 3);
  QFile log(orvmsg::LogFileName());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(FromAnsi(log.readAll()).contains(S("Внимание! : Удаление запрещено! (48 -> 1)")));

  EXPECT_EQ(Y("Last")->Run(&args), 0);
  EXPECT_EQ(form->table->FieldByName("ID")->AsInteger(), 3);
  // The source has no EditAction, and a missing action does not block.
  EXPECT_EQ(Y("Editing")->Run(&args), 0);  // no edit action: allowed
  EXPECT_EQ(form->table->State(), dsEdit);
  EXPECT_EQ(Y("Posting")->Run(&args), 0);
  EXPECT_EQ(form->table->State(), dsBrowse);
  EXPECT_EQ(Y("Ins")->Run(&args), 0);  // a visible insert action allows
  EXPECT_EQ(form->table->State(), dsInsert);
  form->table->Cancel();
  // The data source going leaves the dataset without rights to ask.
  form->FindComponent(S("Source"))->Free();
  EXPECT_EQ(Y<tyDS>("Del")->Source(), nullptr);
  EXPECT_EQ(Y("Del")->Run(&args), 0);
  EXPECT_EQ(form->table->RecordCount(), 2);
  // Copies need the dataset's list control: a plain table does nothing.
  EXPECT_EQ(Y("Copy")->Run(&args), 0);
  EXPECT_EQ(form->table->RecordCount(), 2);
  EXPECT_TRUE(Boxes().isEmpty());
  // Also checks the refusal text of an action this test does not run.
  EXPECT_EQ(orvlib96::RefusalText(nbAppendCont), S("Добавление полной копии запрещено!"));
}

// Version control of the application, recorded.
class TRecordingVer : public IrVerCtrl {
 public:
  // Only records the flag. Both TurnOn and TurnOff answer true.
  IInterface* QueryInterface(const TGUID&) override { return nullptr; }
  bool IsOn() override { return on; }
  bool TurnOn() override { return on = true; }
  bool TurnOff() override { return !(on = false); }
  void SetOn(bool value) override { on = value; }
  bool on = false;
};

// Every action on the second record, with all three rights hidden.
TEST_F(ComponentsTest, TheActionMatrix) {
  TRecordingVer ver;
  env.Env().VerCtrl = &ver;
  Read(R"(  object Actions: TActionList
    object Hidden: TAction
      Visible = False
    end
  end
  object Source: TOrvDataSource
    DataSet = Table
    DeleteAction = Hidden
    EditAction = Hidden
    InsertAction = Hidden
  end
  object Act: tyDS
    DataSet = Table
  end
)");
  TChangeTable* table = form->table;
  // code | box | state, record, controls disabled, transactions, version control
  auto outcome = [&](TDSActionType action) {
    table->Open();
    table->First();
    table->Next();
    Y<tyDS>("Act")->Action = action;
    TYA args;
    const int code = Y("Act")->Run(&args);
    const QStringList boxes = Boxes();
    const QString text = QStringLiteral("%1|%2|%3 %4 %5 %6 %7")
                             .arg(code)
                             .arg(boxes.join(','))
                             .arg(int(table->State()))
                             .arg(table->Active() ? table->FieldByName("ID")->AsString() : "-")
                             .arg(table->ControlsDisabled())
                             .arg(table->started)
                             .arg(ver.on);
    while (table->ControlsDisabled()) table->EnableControls();
    if (table->State() != dsBrowse && table->Active()) table->Cancel();
    table->started = 0;
    return text;
  };
  const std::pair<TDSActionType, const char*> matrix[] = {
      {nbFirst, "0||1 1 0 0 0"},
      {nbPrior, "0||1 1 0 0 0"},
      {nbNext, "0||1 3 0 0 0"},
      {nbLast, "0||1 3 0 0 0"},
      {nbInsert, "1|Внимание! | Вставка запрещена!|1 2 0 0 0"},
      {nbDelete, "1|Внимание! | Удаление запрещено!|1 2 0 0 0"},
      {nbEdit, "1|Внимание! | Редактирование запрещено!|1 2 0 0 0"},
      {nbPost, "0||1 2 0 0 0"},
      {nbCancel, "0||1 2 0 0 0"},
      {nbRefresh, "0||1 2 0 0 0"},
      {nbCheckBrowseMode, "0||1 2 0 0 0"},
      {nbDisableControls, "0||1 2 1 0 0"},
      {nbEnableControls, "0||1 2 0 0 0"},
      {nbOpen, "0||1 2 0 0 0"},
      {nbClose, "0||0 - 0 0 0"},
      {nbApplyChanges, "0||1 2 0 0 0"},
      {nbExecSQL, "0||1 2 0 1 0"},
      {nbStartTransaction, "0||1 2 0 1 0"},
      {nbCommit, "0||1 2 0 0 0"},
      {nbRollback, "0||1 2 0 0 0"},
      {nbAppend, "1|Внимание! | Добавление запрещено!|1 2 0 0 0"},
      {nbInsertCopy, "1|Внимание! | Вставка копии запрещена!|1 2 0 0 0"},
      {nbAppendCopy, "1|Внимание! | Добавление копии запрещено!|1 2 0 0 0"},
      {nbInsertCont, "1|Внимание! | Вставка полной копии запрещена!|1 2 0 0 0"},
      {nbAppendCont, "1|Внимание! | Добавление полной копии запрещено!|1 2 0 0 0"},
      {nbStartVerCtrl, "0||1 2 0 0 1"},
      {nbStopVerCtrl, "0||1 2 0 0 0"},
  };
  for (const auto& [action, expected] : matrix) EXPECT_EQ(outcome(action), S(expected)) << action;
  // None of the refused or other actions added or removed a record.
  EXPECT_EQ(table->RecordCount(), 3);
  env.Env().VerCtrl = nullptr;
}

// Transaction control of the application, counted.
class TCountingTrn : public IrTrnCtrl {
 public:
  IInterface* QueryInterface(const TGUID&) override { return nullptr; }
  bool IsOn() override { return true; }
  bool TurnOn() override { return true; }
  bool TurnOff() override { return true; }
  void SetManualCommit(bool) override {}
  bool Commit() override { return ++commits, true; }
  bool Rollback() override { return ++rollbacks, true; }
  void SetActive(bool) override {}
  int commits = 0, rollbacks = 0;
};

// Each action runs once with the dataset and once without. Only Commit and Rollback without a
// dataset reach the application's transaction control, so each counter ends at 1.
TEST_F(ComponentsTest, CommitAndRollbackOnlyWithoutADataSet) {
  TCountingTrn trn;
  env.Env().TrnCtrl = &trn;
  Read("");
  tyDS ds(form);
  TYA args;
  for (TDSActionType action : {nbCommit, nbRollback, nbApplyChanges, nbExecSQL}) {
    ds.Action = action;
    ds.SetDataSet(form->table);
    EXPECT_EQ(ds.Run(&args), 0);
    ds.SetDataSet(nullptr);
    EXPECT_EQ(ds.Run(&args), 0);
  }
  EXPECT_EQ(trn.commits, 1);
  EXPECT_EQ(trn.rollbacks, 1);
  env.Env().TrnCtrl = nullptr;
}

TEST_F(ComponentsTest, WalkersScanEveryRecordAndRestoreTheControls) {
  Read(R"(  object Forward: tyDSForward
    DataSet = Table
    ControlsDisabled = True
    object Each: TY
      BeforeIt = Note
    end
  end
  object Backward: tyDSBackward
    DataSet = Table
    object Back: TY
      BeforeIt = Note
    end
  end
  object Failing: tyDSForward
    DataSet = Table
    ControlsDisabled = True
    object Bad: TY
      BeforeIt = Boom
    end
  end
)");
  TYA args;
  // Forward walks IDs 1 to 3 with controls disabled and Backward walks 3 to 1. Both hand the
  // controls back afterwards.
  EXPECT_EQ(Y("Forward")->Run(&args), 0);
  EXPECT_EQ(Y("Backward")->Run(&args), 0);
  EXPECT_EQ(form->log.join(' '), S("Each:1 Each:2 Each:3 Back:3 Back:2 Back:1"));
  EXPECT_FALSE(form->table->ControlsDisabled());
  // Each record's failure is shown and the walk goes on; the last record's code answers.
  EXPECT_EQ(Y("Failing")->Run(&args), 1);
  EXPECT_FALSE(form->table->ControlsDisabled());
  EXPECT_EQ(Boxes().size(), 3);
  // A walk that fails itself gives the controls back too.
  form->table->Close();
  // On a closed table the walk itself fails: one box, code 1, and the controls are still given
  // back.
  EXPECT_EQ(Y("Failing")->Run(&args), 1);
  EXPECT_FALSE(form->table->ControlsDisabled());
  EXPECT_EQ(Boxes().size(), 1);
  form->table->Open();
  // An empty table answers the incoming code and runs no child.
  form->table->EmptyDataSet();
  form->log.clear();
  // An empty table or no dataset answers the incoming 0, and no child runs.
  EXPECT_EQ(Y("Forward")->Run(&args), 0);
  EXPECT_TRUE(form->log.isEmpty());
  Y<tyDSForward>("Forward")->SetDataSet(nullptr);
  EXPECT_EQ(Y("Forward")->Run(&args), 0);
}

TEST_F(ComponentsTest, FieldChangesBranchOnNamesAndChainHandlers) {
  Read(R"(  object Branch: TY
    object Hook: tyOnFieldChange
      DataSet = Table
    end
    object Listed: tyFieldNames
      FieldNames = 'AMOUNT;PRICE'
      object OnListed: TY
        BeforeIt = Note
      end
    end
  end
)");
  TChangeTable* table = form->table;
  // A handler the dataset had before the hook runs first; the hook was read after it.
  auto* hook = dynamic_cast<tyOnFieldChange*>(Y("Branch")->FindComponent(S("Hook")));
  ASSERT_NE(hook, nullptr);
  ASSERT_EQ(hook->DataSet(), table);
  TFieldNotifyEvent previous;
  previous.Bind<&TYDataForm::Changed>(form);
  hook->SetDataSet(nullptr);
  table->OnFieldChange = previous;
  hook->SetDataSet(table);

  table->Edit();
  table->FieldByName("price")->SetAsFloat(7);
  table->FieldByName("QTY")->SetAsInteger(7);
  table->Cancel();
  EXPECT_EQ(form->log.join(' '), S("changed PRICE OnListed:1 changed QTY"));

  // Freed while hooked: the dataset gets its former handler back.
  hook->Free();
  EXPECT_TRUE(table->OnFieldChange == previous);
  form->log.clear();
  table->Edit();
  table->FieldByName("PRICE")->SetAsFloat(8);
  table->Cancel();
  EXPECT_EQ(form->log.join(' '), S("changed PRICE"));

  // A freed Event is forgotten; the owner is the target again.
  auto* other = new tyOnFieldChange(Y("Branch"));
  auto* target = new TY(form);
  other->SetEvent(target);
  target->Free();
  EXPECT_EQ(other->Event(), nullptr);
  // A dataset freed first is forgotten without anything to give back.
  other->SetDataSet(table);
  table->Free();
  EXPECT_EQ(other->DataSet(), nullptr);
}

TEST_F(ComponentsTest, FieldsAndTypedValues) {
  Read(R"(  object Get: tyGetField
    DataSet = Table
    FieldName = 'PRICE'
  end
  object Check: tyCheckField
    DataSet = Table
    FieldName = 'PRICE'
  end
  object Assign: tyAssignField
    DataSet = Table
    FieldName = 'QTY'
  end
  object AsFloat: tyFieldAsFloat
    DataSet = Table
    FieldName = 'PRICE'
  end
  object NoField: tyFieldAsFloat
    DataSet = Table
    FieldName = 'NONE'
  end
  object Hundred: tyFloat
    Value = 100
  end
  object Text: tyString
    Value = 'Ёж'
  end
  object Yes: tyBoolean
    Value = True
  end
  object Stored: tyGetValueA
  end
  object Seven: tyInteger
    Value = 7
  end
  object Letter: tyChar
    Value = 'Ж'
  end
  object Day: tyDateTime
    Value = 45000.5
  end
  object Obj: tyObject
    Value = Get
  end
)");
  TYA args;
  // Get and AsFloat each push one entry; the top is record 1's PRICE, 1.5. NoField finds no field,
  // answers 1, and pushes nothing, so the count stays 2.
  EXPECT_EQ(Y("Get")->Run(&args), 0);
  EXPECT_EQ(Y("Check")->DoBeforeIt(&args), 0);
  EXPECT_EQ(Y("AsFloat")->Run(&args), 0);
  EXPECT_EQ(Y("NoField")->Run(&args), 1);  // nothing to read: the stack stays
  EXPECT_EQ(args.Count(), 2);
  EXPECT_EQ(args.Top()->AsFloat(), 1.5);
  // The top goes into QTY (edit mode first) and is dropped.
  EXPECT_EQ(Y("Hundred")->Run(&args), 0);
  EXPECT_EQ(Y("Assign")->Run(&args), 0);
  EXPECT_EQ(form->table->State(), dsEdit);
  EXPECT_EQ(form->table->FieldByName("QTY")->AsInteger(), 100);
  EXPECT_EQ(args.Count(), 2);
  form->table->Post();
  TYA empty;
  EXPECT_EQ(Y("Assign")->Run(&empty), 0);  // an empty stack clears the field
  EXPECT_TRUE(form->table->FieldByName("QTY")->IsNull());
  EXPECT_EQ(Y("Check")->Run(&empty), 1);  // no bottom entry: the index error, shown
  Boxes();
  TYA wrong;
  wrong.Push(new tyrObject(form->table->FieldByName("QTY")));
  // A field object that is not PRICE makes Check refuse with -1.
  EXPECT_EQ(Y("Check")->DoBeforeIt(&wrong), -1);
  EXPECT_EQ(Y("Text")->Run(&wrong), 0);
  EXPECT_EQ(Y("Yes")->Run(&wrong), 0);
  EXPECT_EQ(Stack(wrong).section(S(", "), 1), S("tyrString Ёж, tyrBoolean ?"));
  TYA typed;
  for (const char* name : {"Seven", "Letter", "Day", "Obj"}) EXPECT_EQ(Y(name)->Run(&typed), 0);
  EXPECT_EQ(Stack(typed), S("tyrInteger 7, tyrChar ?, tyrDateTime 15.3.23 12:00:00, tyrObject ?"));
  EXPECT_EQ(dynamic_cast<tyrChar*>(typed.GetItem(1))->Value, S("Ж").at(0));
  EXPECT_EQ(dynamic_cast<tyrObject*>(typed.GetItem(3))->Value(), Y("Get"));
  // The value store's reader under the component's own name: a default without a row.
  EXPECT_EQ(Y("Stored")->Run(&wrong), 0);
  EXPECT_EQ(Stack(wrong).section(S(", "), -1), S("tyrString "));
  EXPECT_TRUE(Boxes().isEmpty());
}

}  // namespace

namespace {

// A value table of the store with one row per key.
class ValueStoreTest : public ComponentsTest {
 protected:
  // One row keyed "Limit". The destructor unregisters every value table, so no test inherits this
  // one.
  ValueStoreTest() {
    values.FieldDefs().Add("ROOTID", ftString, 40);
    values.FieldDefs().Add("VSTRING", ftString, 100);
    values.FieldDefs().Add("VINTEGER", ftInteger);
    values.FieldDefs().Add("VFLOAT", ftFloat);
    values.FieldDefs().Add("VDATE", ftDateTime);
    values.FieldDefs().Add("VTIME", ftDateTime);
    values.FieldDefs().Add("VBOOLEAN", ftBoolean);
    values.CreateDataSet();
    values.AppendRecord({S("Limit"), S("запас"), 12, 2.5, Null(), Null(), true});
  }
  ~ValueStoreTest() override { orvvalues::ClearValueTables(); }
  TMemDataSet values{nullptr};
};

TEST_F(ValueStoreTest, ComponentsReadAndWriteUnderTheirKeys) {
  TComponent any(nullptr);
  // Without value tables a write goes nowhere: it raises naming the key.
  EXPECT_TRUE(ErrorOf([&] {
                Call(S("TComponent.SetValueI"), {S("Limit"), 3}, &any);
              }).contains(S("\"Limit\"")));
  orvvalues::AddValueTable(&values);
  // Keys are matched without case. A missing key reads as 0.
  EXPECT_EQ(Call(S("TComponent.GetValueA"), {S("limit")}, &any).ToString(), S("запас"));
  EXPECT_EQ(Call(S("TComponent.GetValueI"), {S("LIMIT")}, &any).ToInt(), 12);
  EXPECT_EQ(Call(S("TComponent.GetValueL"), {S("Limit")}, &any).ToBool(), true);
  EXPECT_EQ(Call(S("TComponent.GetValueN"), {S("Missing")}, &any).ToDouble(), 0);
  // The write to Limit updates its row, and the write to "Fresh" adds a second row.
  Call(S("TComponent.SetValueN"), {S("Limit"), 7.25}, &any);
  Call(S("TComponent.SetValueA"), {S("Fresh"), S("новый")}, &any);
  EXPECT_EQ(values.RecordCount(), 2);
  EXPECT_EQ(Call(S("TComponent.GetValueN"), {S("Limit")}, &any).ToDouble(), 7.25);
  EXPECT_EQ(Call(S("TComponent.GetValueD"), {S("Limit")}, &any).VType(), varDate);
  // Without a component the call raises a TOrvError.
  EXPECT_TRUE(ErrorOf([&] {
                Call(S("TComponent.GetValueA"), {S("Limit")}, nullptr);
              }).startsWith(S("TOrvError")));

  // Each component reads the key that is its own name: 7.25, "новый", and 0 for the missing
  // "Nothing".
  Read(R"(  object Limit: tyGetValueN
  end
  object Fresh: tyGetValueA
  end
  object Nothing: tyGetValueI
  end
)");
  TYA args;
  for (const char* name : {"Limit", "Fresh", "Nothing"}) EXPECT_EQ(Y(name)->Run(&args), 0);
  EXPECT_EQ(Stack(args), S("tyrFloat 7.25, tyrString новый, tyrInteger 0"));
}

}  // namespace

namespace {

// A tree read from component text alone: a change of PRICE, and only of PRICE, writes
// PRICE × 2 into QTY of the same record, which is what the user sees.
TEST_F(ComponentsTest, AFieldChangeTreeComputesAnotherField) {
  Read(R"(  object Branch: TY
    object Hook: tyOnFieldChange
      DataSet = Table
    end
    object Listed: tyFieldNames
      FieldNames = 'price'
      object Price: tyFieldAsFloat
        DataSet = Table
        FieldName = 'PRICE'
      end
      object Factor: tyFloat
        Value = 2
      end
      object Times: tyMul
      end
      object Store: tyAssignField
        DataSet = Table
        FieldName = 'QTY'
      end
    end
  end
)");
  TChangeTable* table = form->table;
  // On record 2, setting PRICE to 4.5 runs the listed branch: the branch pushes 4.5 and 2,
  // multiplies to 9, and writes 9 into QTY.
  table->Next();
  table->Edit();
  table->FieldByName("PRICE")->SetAsFloat(4.5);
  EXPECT_EQ(table->FieldByName("QTY")->AsString(), S("9"));
  // A change of QTY itself passes no branch.
  table->FieldByName("QTY")->SetAsInteger(5);
  EXPECT_EQ(table->FieldByName("QTY")->AsString(), S("5"));
  table->Post();
  // Record 1 keeps its QTY of 10, and record 2 keeps the posted 5.
  table->First();
  EXPECT_EQ(table->FieldByName("QTY")->AsString(), S("10"));
  table->Next();
  EXPECT_EQ(table->FieldByName("QTY")->AsString(), S("5"));
  EXPECT_TRUE(Boxes().isEmpty());
}

}  // namespace
