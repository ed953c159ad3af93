// A data grid over a list read on demand: the grid opens on the first rows read, its bar has
// five places until the server has counted the rest, the list's box shows the count once it
// is in, and a title click orders the list anew on the record that was current.
#include "dbgrid_fixture.h"

#include "controls/group_boxes.h"
#include "db/data_source.h"
#include "db/list_dataset.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/screen.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

class OnDemandDemo : public dbgridtest::DemoList {
 protected:
  // The statements sent ahead (the cursor's COMMIT, the count) have run and their call-backs
  // have been delivered, as the event loop would.
  void AnswersIn() {
    (void)connection->Driver().InTransactionBlock();  // waits for the connection's worker
    QCoreApplication::processEvents();
  }
  // A grid over the numbers 1..n read on demand by q.
  TFDBGrid* GridOverNumbers(int n, TZQuery*& q) {
    q = new TZQuery(owner.get());
    q->SetConnection(connection);
    q->SetReadOnDemand(true);
    q->SetSQLText(QStringLiteral("select i as \"ID\" from generate_series(1, %1) i").arg(n));
    auto* ds = new TOrvDataSource(owner.get());
    ds->SetDataSet(q);
    q->Open();
    return dbgridtest::GridOver(owner.get(), ds);
  }
};

TEST_F(OnDemandDemo, TheBarAndTheCaptionShowTheCountOnceTheServerHasIt) {
  // Rows past the first hundred take the server 4 s to set aside and count.
  auto* q = new TZQuery(owner.get());
  q->SetConnection(connection);
  q->SetReadOnDemand(true);
  q->SetSQLText(
      "select i as \"ID\", 'n' || i as \"NAME\" from generate_series(1, 300) i "
      "where i <= 100 or pg_sleep(0.02) is not null");
  auto* ds = new TOrvDataSource(owner.get());
  ds->SetDataSet(q);
  auto* box = new TOrvFilterGroupBox(owner.get());
  box->SetCaption(S("Строки"));
  box->SetDataSource(ds);
  q->Open();
  TFDBGrid* g = dbgridtest::GridOver(owner.get(), ds);
  ASSERT_TRUE(q->ReadsOnDemand());
  EXPECT_FALSE(q->IsSequenced());
  EXPECT_EQ(box->Caption(), S("Строки"));
  EXPECT_EQ(g->ScrollBarInfo(SB_VERT), (TScrollBarInfo{0, 4, 0, 1}));
  EXPECT_EQ(g->DataLink()->RecordCount(), g->VisibleRowCount());

  AnswersIn();
  ASSERT_TRUE(q->IsSequenced());
  EXPECT_EQ(box->Caption(), S("Строки [300]"));
  EXPECT_EQ(g->ScrollBarInfo(SB_VERT), (TScrollBarInfo{1, 300, 1, g->VisibleRowCount()}));
  EXPECT_EQ(q->ViewCount(), 100);  // counted, not read
  auto* area = dynamic_cast<QAbstractScrollArea*>(g->Widget());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 300);

  // The thumb dropped near the end reads that far.
  g->ScrollAction(SB_VERT, SB_THUMBPOSITION, 280);
  EXPECT_EQ(q->RecNo(), 280);
  EXPECT_EQ(q->FieldByName("NAME")->AsString(), "n280");
}

// A list shorter than the grid: the bar's page is the grid's room, so its thumb fills the
// track and says there is nothing below, before and after the count is in.
TEST_F(OnDemandDemo, AShortListFillsTheBar) {
  TZQuery* q = nullptr;
  TFDBGrid* g = GridOverNumbers(5, q);
  AnswersIn();
  ASSERT_TRUE(q->IsSequenced());
  const int room = g->DataLink()->BufferCount();
  ASSERT_GT(room, 5);
  EXPECT_EQ(g->ScrollBarInfo(SB_VERT), (TScrollBarInfo{1, 5, 1, room}));
  q->Last();
  EXPECT_EQ(g->ScrollBarInfo(SB_VERT), (TScrollBarInfo{1, 5, 5, room}));
  // On the screen the bar has nothing to scroll.
  auto* area = dynamic_cast<QAbstractScrollArea*>(g->Widget());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->verticalScrollBar()->maximum(), area->verticalScrollBar()->minimum());
}

// Ctrl+End on a list read on demand reads the rest of it: the busy cursor shows from the read
// until the program is idle again, and a move among the rows read shows none.
TEST_F(OnDemandDemo, ReadingTheRestShowsTheBusyCursorUntilIdle) {
  TZQuery* q = nullptr;
  TFDBGrid* g = GridOverNumbers(3000, q);
  ShowBusyCursorWhileRowsAreRead();
  const ScopeExit unhook([] {
    SetDemandReadHook({});
    DbSetWaitHook({});
  });
  QWidget* w = g->Widget();
  w->show();
  w->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(q->RecNo(), 3000);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Screen()->Cursor(), crDefault);
}

// A statement that keeps the server busy (a long list ordered anew) shows it too.
TEST_F(OnDemandDemo, AStatementTheServerKeepsShowsTheBusyCursorUntilIdle) {
  ShowBusyCursorWhileRowsAreRead();
  const ScopeExit unhook([] {
    SetDemandReadHook({});
    DbSetWaitHook({});
  });
  connection->Driver().Execute("select 1", {});
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  connection->Driver().Execute("select pg_sleep(0.3)", {});
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Counts the scrolls of the dataset it is bound to.
class TScrollCounter : public TComponent {
 public:
  using TComponent::TComponent;
  void Scrolled(TDataSet*) { ++Count; }
  int Count = 0;
};

// A key the list does not hold (the record of another register, after F9) is looked for
// without a move onto every record: the list's scroll events run once, for its first record.
TEST_F(OnDemandDemo, AKeyNotThereIsLookedForWithoutAScrollARecord) {
  Open(QStringLiteral("документы"));
  list->SetUniqueKeyFields(QStringLiteral("ID"));  // as a list frame sets it
  ASSERT_GT(list->RecordCount(), 1000);
  list->SetRecNo(900);
  const Variant far = list->KeyValues();
  const QString num = list->FieldByName("NUM")->AsString();
  list->SetRecNo(500);
  auto* counter = new TScrollCounter(owner.get());
  list->AfterScroll.Bind<&TScrollCounter::Scrolled>(counter);
  EXPECT_FALSE(list->Locate(list->UniqueKeyFields(), Variant(-12345), 0));
  EXPECT_EQ(list->RecNo(), 1);
  EXPECT_EQ(counter->Count, 1);
  EXPECT_TRUE(list->Locate(list->UniqueKeyFields(), far, 0));
  EXPECT_EQ(list->FieldByName("NUM")->AsString(), num);
  EXPECT_EQ(counter->Count, 2);
}

TEST_F(OnDemandDemo, ATitleClickOrdersAnewOnTheSameRecord) {
  Open(QStringLiteral("документы"));
  ASSERT_TRUE(list->ReadsOnDemand());
  const int n = list->RecordCount();
  list->SetRecNo(700);
  const int id = list->FieldByName("ID")->AsInteger();
  int column = -1;
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    if (grid->Column(i)->FieldName() == "NUM") column = i;
  ASSERT_GE(column, 0);
  QThread::msleep(110);  // past the time a column drag ends in
  const TRect r = grid->CellRect(grid->VectorToGrid(column), grid->GetFixedRows() - 1);
  grid->DoMouseDown(mbLeft, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  grid->DoMouseUp(mbLeft, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(grid->CurrentOrder(), " NUM ");
  EXPECT_EQ(list->FieldByName("ID")->AsInteger(), id);
  EXPECT_EQ(list->RecordCount(), n);
  const QString num = list->FieldByName("NUM")->AsString();
  list->Prior();
  EXPECT_LE(list->FieldByName("NUM")->AsString(), num);
}

}  // namespace
