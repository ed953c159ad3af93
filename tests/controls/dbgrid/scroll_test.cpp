// The data grid over a list of 100,000 organisations: every move goes through the dataset,
// the grid reads only the records of its window, and the current row always shows the
// dataset's current record.
#include "dbgrid_fixture.h"

#include "db/list_dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/ui/graphics.h"
#include "support/test_support.h"

#include <functional>
#include <set>

namespace {

class ScrollDemo : public dbgridtest::DemoList {
 protected:
  static void SetUpTestSuite() {
    if (testsupport::PgHost().isEmpty()) return;
    auto admin = dbgridtest::Observer();
    admin->Execute(
        "INSERT INTO orgs (id, name) SELECT 5000000 + i, 'Организация ' || lpad(i::text, 6, '0') "
        "FROM generate_series(1, 100000) i ON CONFLICT DO NOTHING",
        {});
  }
};

TEST_F(ScrollDemo, MovesThroughAHundredThousandRowsWithOnlyTheWindowRead) {
  Open(QStringLiteral("справочник_организации"));
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgEditing});  // Down at the end appends nothing
  ASSERT_GE(list->RecordCount(), 100000);
  TOrvGridDataLink* link = grid->DataLink();
  const int visible = grid->VisibleRowCount();
  ASSERT_GT(visible, 5);
  EXPECT_EQ(link->BufferCount(), visible) << "one screen of records";
  EXPECT_EQ(grid->GetLogicalRecordCount(), visible);
  TField* name = list->FieldByName("NAME");
  TOrvDBVector* nameColumn = nullptr;
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    if (grid->Column(i)->Field() == name) nameColumn = grid->Column(i);
  ASSERT_NE(nameColumn, nullptr);

  const auto key = [&](quint16 k, TShiftState s = {}) {
    return [this, k, s] {
      quint16 key = k;
      grid->SendKeyDown(key, s);
      quint16 up = k;
      grid->KeyUp(up, s);
    };
  };
  struct Move {
    const char* what;
    std::function<void()> act;
    int recNo;  // expected, 0: not checked
  };
  const int n = list->RecordCount();
  const std::vector<Move> moves = {
      {"Down", key(VK_DOWN), 2},
      {"PgDn", key(VK_NEXT), 2 + visible},
      {"Ctrl+End", key(VK_END, {ssCtrl}), n},
      {"Down at the end", key(VK_DOWN), n},
      {"Up", key(VK_UP), n - 1},
      {"PgUp", key(VK_PRIOR), n - 1 - visible},
      {"wheel up", [&] { grid->DoMouseWheelUp({}, {}); }, n - 2 - visible},
      {"bar: page up", [&] { grid->ScrollAction(SB_VERT, SB_PAGEUP, 0); }, n - 2 - 2 * visible},
      {"bar: thumb", [&] { grid->ScrollAction(SB_VERT, SB_THUMBPOSITION, 50000); }, 50000},
      {"wheel down", [&] { grid->DoMouseWheelDown({}, {}); }, 50001},
      {"another control sets RecNo", [&] { list->SetRecNo(77777); }, 77777},
      {"click on the first data row",
       [&] { grid->SetRow(grid->GetFixedRows()); }, 0},
      {"Ctrl+Home", key(VK_HOME, {ssCtrl}), 1},
      {"Up at the start", key(VK_UP), 1},
      {"bar: bottom", [&] { grid->ScrollAction(SB_VERT, SB_BOTTOM, 0); }, n},
      {"bar: top", [&] { grid->ScrollAction(SB_VERT, SB_TOP, 0); }, 1},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    const int before = list->RecNo();
    m.act();
    if (m.recNo > 0) {
      EXPECT_EQ(list->RecNo(), m.recNo);
    } else {
      EXPECT_LE(list->RecNo(), before);
    }
    // The current row is the dataset's current record.
    const int first = link->FirstRecord();
    EXPECT_EQ(grid->GetRecordIndex(), list->RecNo() - 1 - first);
    EXPECT_GE(grid->GetRecordIndex(), 0);
    EXPECT_LT(grid->GetRecordIndex(), link->RecordCount());
    EXPECT_LE(link->RecordCount(), visible);
    // The bar shows the record among all records, not the row in the window.
    EXPECT_EQ(grid->ScrollBarInfo(SB_VERT), (TScrollBarInfo{1, n, list->RecNo(), visible}));
    const QString current = name->AsString();
    // What the grid shows in the current row is what the dataset's fields read.
    grid->MoveToRecord(grid->GetRecordIndex());
    EXPECT_EQ(nameColumn->GetDisplayText(), current);
    grid->MoveToRecord(grid->GetCurrentRecord());
    // Painting reads only the window's records and leaves the cursor where it was.
    grid->Reads.clear();
    TRecordingCanvas canvas;
    grid->PaintTo(canvas);
    QStringList texts;
    for (const QString& call : canvas.Calls)
      if (call.startsWith("TextRect")) texts << call.section('\'', 1, 1);
    EXPECT_TRUE(texts.contains(current)) << current.toStdString();
    EXPECT_EQ(list->RecNo() - 1, list->CursorPos());
    EXPECT_EQ(name->AsString(), current);
    int shownNames = 0;
    for (const QString& t : texts)
      if (t.startsWith(QStringLiteral("Организация "))) ++shownNames;
    EXPECT_LE(shownNames, visible);
    ASSERT_FALSE(grid->Reads.empty());
    EXPECT_GE(*grid->Reads.begin(), first);
    EXPECT_LT(*grid->Reads.rbegin(), first + visible);
  }
}

}  // namespace
