// The document card frames on the demo's panels: the states and resolutions of the current
// document, hidden and shown by the frame's view; the registration cards that follow the
// register chosen beside them. The tests log in: the file runs after those that need a client
// that never logged in.
#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "db/data_source.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "platform/classes/actions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/panels.h"
#include "platform/ui/splitters.h"
#include "screens/card_data.h"
#include "screens/card_frames.h"
#include "script/symbols.h"
#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the datasets it is told about, in order.
class TDataSetLog : public TObject {
  ORV_CLASS(TDataSetLog, TObject)
  TDataSetLog() = default;
  void Seen(TDataSet* ds) { Names << (ds != nullptr ? ds->Name() : QStringLiteral("?")); }
  QStringList Names;
};

ORV_DESCRIBE(TDataSetLog) {}

class CardFrames : public DemoPanels {
 protected:
  void SetUp() override {
    DemoPanels::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(LogIn("buh"));
  }
  static int Count(const QString& sql) {
    std::unique_ptr<TDataSet> q(orvdbutils::CreateQuery(nullptr));
    orvdbutils::SetListID(q.get(), QStringLiteral("ORV"));
    orvdbutils::SetSQL(q.get(), sql);
    q->Open();
    return q->Fields().Fields(0)->AsInteger();
  }
};

// ---- The card frame ---------------------------------------------------------------------

TEST_F(CardFrames, TheCardShowsTheStatesOfTheCurrentDocumentAndItsViewClosesAndOpensThem) {
  Open(730);
  auto* card = Panel<TCardFrame>("CardFrame");
  auto* docs = Panel<TGridFrame>("CardsFrame");
  ASSERT_TRUE(card && docs);
  ASSERT_NE(card->StatesDBGrid->DataSet(), nullptr) << "bound to CardDM.StateDS";
  ASSERT_NE(card->EventsDBGrid->DataSet(), nullptr) << "bound to CardDM.EventDS";
  TDataSet* states = card->StatesDBGrid->DataSet();
  TDataSet* events = card->EventsDBGrid->DataSet();
  EXPECT_EQ(orvdbutils::GetListID(states), "карточка_состояния");
  EXPECT_EQ(orvdbutils::GetListID(events), "карточка_резолюции");
  EXPECT_TRUE(card->StatesDBGrid->GetReadOnly());
  EXPECT_TRUE(card->EventsDBGrid->GetReadOnly());
  EXPECT_TRUE(card->StatesDBGrid->Options().Contains(dgCancelOnExit));
  EXPECT_EQ(card->StatesDBGrid->Hint(), "Перечень состояний документа");
  EXPECT_EQ(card->GroupBox->Width(), 266);

  // The states are those of the document current in the list beside the card.
  TDataSet* list = docs->DBGrid->DataSet();
  ASSERT_TRUE(list != nullptr && list->Active() && states->Active());
  auto statesOf = [&] {
    const int doc = list->FieldByName("ID")->AsInteger();
    EXPECT_EQ(states->RecordCount(),
              Count(QStringLiteral("select count(*) from docstates where docid = %1").arg(doc)))
        << "document " << doc;
    for (states->First(); !states->Eof(); states->Next())
      EXPECT_EQ(states->FieldByName("BASEID")->AsInteger(), doc);
  };
  statesOf();
  list->Next();
  statesOf();
  Shot("card-frame.png");
  // The registers of the module follow the object of the screen, not the module's own cards
  // (reading the cards again would close them).
  auto* regDM = dynamic_cast<TRegCardDM*>(docs->DBGrid->GetDataSource()->Owner());
  ASSERT_NE(regDM, nullptr);
  ASSERT_NE(orvdbintf::GetMasterDataSource(regDM->RegTable()), nullptr);
  EXPECT_NE(orvdbintf::GetMasterDataSource(regDM->RegTable()), regDM->ObjDS);

  TDataSetLog log;
  states->AfterOpen.Bind<&TDataSetLog::Seen>(&log);
  events->AfterOpen.Bind<&TDataSetLog::Seen>(&log);
  TWinControl* holder = card->Parent();
  ASSERT_TRUE(holder->Visible());
  card->ViewCardAction->Execute();
  EXPECT_FALSE(holder->Visible());
  EXPECT_FALSE(states->Active());
  EXPECT_FALSE(events->Active());
  EXPECT_FALSE(card->ViewCardAction->Checked());
  EXPECT_EQ(log.Names, QStringList());

  card->ViewCardAction->Execute();
  EXPECT_TRUE(holder->Visible());
  EXPECT_TRUE(states->Active());
  EXPECT_TRUE(events->Active());
  EXPECT_TRUE(card->ViewCardAction->Checked());
  EXPECT_EQ(log.Names, (QStringList{states->Name(), events->Name()})) << "states first";
  auto* stateDS = dynamic_cast<TOrvDataSource*>(card->StatesDBGrid->GetDataSource());
  ASSERT_NE(stateDS, nullptr);
  EXPECT_EQ(stateDS->UserCount(), 1) << "the frame uses its lists while shown";
  EXPECT_TRUE(card->EventsDBGrid->HiddenFields().contains("SENDER_NAME"));
  statesOf();

  card->ViewCardAction->Execute();
  EXPECT_EQ(stateDS->UserCount(), 0);
  EXPECT_FALSE(states->Active());
  states->AfterOpen.Clear();
  events->AfterOpen.Clear();
}

// The module's ObjTable is typed TDataSet, which has no DataSource setter: a script's write
// still reaches the list's own DataSource.
TEST_F(CardFrames, AScriptSetsTheMasterOfTheModulesListThroughObjTable) {
  Open(730);
  auto* docs = Panel<TGridFrame>("CardsFrame");
  ASSERT_NE(docs, nullptr);
  auto* regDM = dynamic_cast<TRegCardDM*>(docs->DBGrid->GetDataSource()->Owner());
  ASSERT_NE(regDM, nullptr);
  TRootCls* root = orvcodeh::Registry();
  ASSERT_EQ(root->Compile(QStringLiteral("procedure SetMaster(M: TRegCardDM; X: TDataSource);\n"
                                         "begin\n  M.ObjTable.DataSource := X;\nend;\n"
                                         "begin end.")),
            QString());
  auto* setMaster = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("SetMaster")));
  TDataSource master(nullptr);
  for (TDataSource* x : {&master, static_cast<TDataSource*>(nullptr)}) {
    VariantArgs args{orvcls::ObjToVar(regDM), orvcls::ObjToVar(x)};
    setMaster->Call(nullptr, args);
    EXPECT_EQ(orvdbintf::GetMasterDataSource(regDM->ObjTable()), x);
  }
}

// ---- The registration card frame --------------------------------------------------------

class RegCardFrames : public CardFrames {
 protected:
  void SetUp() override {
    CardFrames::SetUp();
    if (IsSkipped()) return;
    Open(740);
    reg = Panel<TRegCardFrame>("RegCardFrame");
    ASSERT_NE(reg, nullptr);
    regs = reg->RegTable();
    cards = reg->DBGrid->DataSet();
    ASSERT_TRUE(regs != nullptr && cards != nullptr);
    ASSERT_TRUE(regs->Active()) << "registers";
    ASSERT_TRUE(cards->Active()) << "cards " << orvdbutils::GetListID(cards).toStdString();
  }
  Variant RegId() {
    IDataParamRef p = orvdbintf::FindParam(cards, QStringLiteral("REGID"));
    return p ? p->GetValue() : Variant::Null();
  }
  // REGID unassigned: the list reads it as NULL.
  bool NoRegister() {
    const Variant v = RegId();
    return v.IsEmpty() || v.IsNull();
  }
  // The document types of the cards listed, each once.
  QStringList CardTypes() {
    QStringList types;
    for (cards->First(); !cards->Eof(); cards->Next()) {
      const QString t = cards->FieldByName("DOCTYPEID")->AsString();
      if (!types.contains(t)) types << t;
    }
    return types;
  }

  TRegCardFrame* reg = nullptr;
  TDataSet* regs = nullptr;
  TDataSet* cards = nullptr;
};

TEST_F(RegCardFrames, ChoosingARegisterListsItsCardsOnly) {
  EXPECT_TRUE(reg->RegViewAction->Enabled());
  EXPECT_TRUE(reg->RegViewAction->Checked());
  EXPECT_TRUE(reg->RegGroupBox->Visible());
  EXPECT_TRUE(reg->RegSplitter->Visible());
  EXPECT_EQ(reg->RegSplitter->Left(), reg->RegGroupBox->Left() + reg->RegGroupBox->Width());
  Shot("reg-card-frame.png");

  const int total = Count(QStringLiteral("select count(*) from documents"));
  for (regs->First(); !regs->Eof(); regs->Next()) {
    const int type = regs->FieldByName("ID")->AsInteger();
    SCOPED_TRACE(type);
    EXPECT_EQ(RegId().ToInt(), type);
    EXPECT_EQ(cards->RecordCount(),
              Count(QStringLiteral("select count(*) from documents where typeid = %1").arg(type)));
    if (!cards->IsEmpty()) {
      EXPECT_EQ(CardTypes(), QStringList{QString::number(type)});
    }
  }

  // Ungrouped: every card, and REGID is unassigned again.
  reg->RegViewAction->Execute();
  EXPECT_FALSE(reg->RegViewAction->Checked());
  EXPECT_TRUE(reg->RegViewAction->Enabled());
  EXPECT_FALSE(reg->RegGroupBox->Visible());
  EXPECT_FALSE(reg->RegSplitter->Visible());
  EXPECT_TRUE(NoRegister());
  EXPECT_EQ(cards->RecordCount(), total);
  reg->RegViewAction->Execute();
  EXPECT_TRUE(reg->RegGroupBox->Visible());
  EXPECT_EQ(RegId().ToInt(), regs->FieldByName("ID")->AsInteger());
}

TEST_F(RegCardFrames, TheSameRegisterAgainReadsNothingAnew) {
  TDataSetLog log;
  cards->AfterRefresh.Bind<&TDataSetLog::Seen>(&log);
  reg->RegTableAfterScroll(regs);
  regs->First();
  EXPECT_EQ(log.Names.size(), 0) << "still the first register";
  regs->Next();
  EXPECT_EQ(log.Names.size(), 1) << "another register reads the cards once";
  reg->RegViewAction->Execute();  // ungrouped: every card
  EXPECT_EQ(log.Names.size(), 2);
  reg->RegTableAfterScroll(regs);
  EXPECT_EQ(log.Names.size(), 2) << "still no register";
  cards->AfterRefresh.Clear();
}

TEST_F(RegCardFrames, NoRegistersHideThePanelAndListEveryCard) {
  const int total = Count(QStringLiteral("select count(*) from documents"));
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "empty");
    if (closed) {
      regs->Close();
    } else {
      regs->SetFilter(QStringLiteral("ID < 0"));
      regs->SetFiltered(true);
    }
    reg->RegTableAfterScroll(regs);
    EXPECT_FALSE(reg->RegViewAction->Enabled());
    EXPECT_TRUE(reg->RegViewAction->Checked()) << "the user's choice stays";
    EXPECT_FALSE(reg->RegGroupBox->Visible());
    EXPECT_FALSE(reg->RegSplitter->Visible());
    EXPECT_TRUE(NoRegister());
    EXPECT_EQ(cards->RecordCount(), total);
    regs->SetFiltered(false);
    regs->Open();
    reg->RegTableAfterScroll(regs);
    EXPECT_TRUE(reg->RegGroupBox->Visible());
  }
}

TEST_F(RegCardFrames, TheRegisterListKeepsItsOwnScrollHandler) {
  // A second frame on the same registers takes the first one's handler over and chains it;
  // when it goes, the list gets that handler back.
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  auto* second =
      static_cast<TRegCardFrame*>(CreateComponentOfClass(TRegCardFrame::StaticClass(), host));
  second->SetParent(static_cast<TWinControl*>(host));
  second->RegGroupBox->SetDataSource(reg->RegGroupBox->DataSource());
  second->SetDataSource(reg->DataSource());
  second->Loaded();
  EXPECT_TRUE(second->RegGroupBox->Visible()) << "run at once: the registers are open";
  const TDataSetNotifyEvent chained = regs->AfterScroll;
  reg->RegViewAction->Execute();  // the first frame ungroups: the cards are every card
  EXPECT_TRUE(NoRegister());
  regs->Next();  // both frames follow: the second one sets the register again
  EXPECT_EQ(RegId().ToInt(), regs->FieldByName("ID")->AsInteger());
  EXPECT_FALSE(reg->RegGroupBox->Visible()) << "ran first, with its own choice";
  second->Free();
  EXPECT_FALSE(regs->AfterScroll == chained);
  regs->Next();
  EXPECT_TRUE(NoRegister()) << "only the first frame follows now";
}

}  // namespace
