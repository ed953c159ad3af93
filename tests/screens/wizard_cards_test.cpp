// The data modules of a document card over the demo installation: the lists of a card and
// how they hang together, and the rights that actions and rows carry.
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "platform/classes/actions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "screens/card_data.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CardModules : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
  }
  template <class T>
  T* Make() {
    auto* dm = static_cast<T*>(CreateComponentOfClass(T::StaticClass(), nullptr));
    made_.emplace_back(dm->ObjectHandle());
    return dm;
  }
  void TearDown() override {
    for (qint64 h : made_)
      if (TObject* o = TObject::FromHandle(h)) o->Free();
  }
  static QString Id(TDataSet* ds) { return ds != nullptr ? orvdbutils::GetListID(ds) : "<none>"; }
  // An id of the first row of the query.
  static int FirstId(const char* sql) {
    std::unique_ptr<TDataSet> q(orvdbutils::CreateQuery(nullptr));
    orvdbutils::SetListID(q.get(), QStringLiteral("ORV"));
    orvdbutils::SetSQL(q.get(), QString::fromLatin1(sql));
    q->Open();
    return q->Fields().Fields(0)->AsInteger();
  }

  uidriver::TClient client{uidriver::DemoTemplate()};
  std::vector<qint64> made_;
};

TEST_F(CardModules, EachCardModuleHasItsLists) {
  auto* m = Make<TMCardDM>();
  const QStringList lists = {Id(m->StatesTable()),     Id(m->EventsTable()),
                             Id(m->NextEventsTable()), Id(m->ChildTable()),
                             Id(m->LinksTable()),      Id(m->StateDatesTable()),
                             Id(m->SPCalcReglTable())};
  EXPECT_EQ(lists, QString::fromUtf8("карточка_состояния|карточка_резолюции|карточка_резолюции_с|"
                                     "карточка_приложения|фп_перечень_предков|фп_сост_окончания|"
                                     "фп_расч_регламент")
                       .split('|'));
  auto* reg = Make<TRegCardDM>();
  EXPECT_EQ(Id(reg->ObjTable()), QString::fromUtf8("фп_карточки"));
  EXPECT_EQ(orvdbutils::GetSPParams(reg->ObjTable()), ":ID, :REGID, :FILTER, :ORDER");
  EXPECT_EQ(Id(reg->RegTable()), QString::fromUtf8("фп_реестры"));
  EXPECT_EQ(Id(reg->DocFileQuery()), QString::fromUtf8("фп_документфайл"));
  EXPECT_EQ(reg->FileOpenAction->Caption(), QString::fromUtf8("Файл"));
}

TEST_F(CardModules, ActionsStartWithTheirRightsAndRowsBringTheirOwn) {
  auto* card = Make<TCardDM>();
  const struct {
    TAction* action;
    bool enabled;
  } initial[] = {{card->StateDA, false},    {card->StateEA, false},     {card->StateIA, true},
                 {card->EventDA, false},    {card->EventEA, true},      {card->EventIA, false},
                 {card->NextEventDA, true}, {card->NextEventEA, true},  {card->NextEventIA, false}};
  for (const auto& c : initial) {
    SCOPED_TRACE(c.action->Name().toStdString());
    EXPECT_EQ(c.action->Enabled(), c.enabled);
  }
  // The states of a document, then the resolutions that may follow its first state: the demo's
  // rows carry no "DA", "EA" or "IA", so every right of the row is off.
  TDataSet* states = card->StatesTable();
  // Away from the tree's current item: the states of the first document that has some.
  orvfields::SetMasterSource(states, nullptr, false);
  orvdbutils::SetParamValueByName(states, "ID", FirstId("select min(docid) from docstates"));
  states->Open();
  ASSERT_FALSE(states->IsEmpty());
  TDataSet* next = card->NextEventsTable();
  next->Open();  // follows the current state
  ASSERT_FALSE(next->IsEmpty());
  EXPECT_FALSE(card->NextEventDA->Enabled());
  EXPECT_FALSE(card->NextEventEA->Enabled());
  EXPECT_FALSE(card->NextEventIA->Enabled());
  // The state's edit right is on exactly while a state is being inserted.
  card->StateEA->Update();
  EXPECT_FALSE(card->StateEA->Enabled());
}

}  // namespace
