// The data grid's keys and clicks over an editable in-memory list: what each does to the
// current record, the current column, the editor, the selection and the records.
#include "dbgrid_fixture.h"

#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/memdataset.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/clipbrd.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>

#include <functional>

namespace {

class GridKeys : public ::testing::Test {
 protected:
  static constexpr int kRecords = 60;
  void SetUp() override {
    ds = new TMemDataSet(&owner);
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 40);
    ds->FieldDefs().Add("SUMMA", ftFloat);
    ds->CreateDataSet();
    for (int i = 1; i <= kRecords; ++i)
      ds->AppendRecord({Variant(i), Variant(QStringLiteral("Строка %1").arg(i)), Variant(i * 1.5)});
    ds->First();
    source = new TDataSource(&owner);
    source->SetDataSet(ds);
    grid = dbgridtest::GridOver(&owner, source);
    grid->SetOptions(grid->Options() + TOrvDBGridOptions{dgMultiSelect});
    grid->SetReadOnlyFields("ID");
  }
  void Key(quint16 key, TShiftState shift = {}) {
    grid->SendKeyDown(key, shift);
    quint16 up = key;
    grid->KeyUp(up, shift);
  }
  // The middle of the data cell of a column on a screen row (1-based).
  TPoint Cell(int column, int screenRow) {
    const TRect r =
        grid->CellRect(grid->VectorToGrid(column), grid->GetFixedRows() + screenRow - 1);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void Click(int column, int screenRow, TShiftState shift = {}) {
    const TPoint p = Cell(column, screenRow);
    grid->DoMouseDown(mbLeft, shift, p.X, p.Y);
    grid->DoMouseUp(mbLeft, shift, p.X, p.Y);
  }
  QString Name() { return ds->FieldByName("NAME")->AsString(); }

  THeadlessDialogs dialogs;
  TDialogServiceScope dialogScope{&dialogs};
  TComponent owner{nullptr};
  TMemDataSet* ds = nullptr;
  TDataSource* source = nullptr;
  TFDBGrid* grid = nullptr;
};

TEST_F(GridKeys, EachKeyMovesTheRecordTheColumnOrTheEditor) {
  const int last = grid->Columns()->Count() - 1;
  ASSERT_EQ(last, 2);
  struct Step {
    const char* what;
    std::function<void()> act;
    int recNo, column;
    TDataSetState state;
  };
  const auto key = [this](quint16 k, TShiftState s = {}) { return [this, k, s] { Key(k, s); }; };
  const std::vector<Step> steps = {
      {"Down", key(VK_DOWN), 2, 0, dsBrowse},
      {"End: the last column", key(VK_END), 2, last, dsBrowse},
      {"End on the last column: the last record", key(VK_END), kRecords, last, dsBrowse},
      {"Home: the first column", key(VK_HOME), kRecords, 0, dsBrowse},
      // ID is read-only: the new record starts where it can be typed into.
      {"Down at the end appends", key(VK_DOWN), 0, 1, dsInsert},
      {"Up on the untouched new record cancels it", key(VK_UP), kRecords, 1, dsBrowse},
      {"Home again", key(VK_HOME), kRecords, 0, dsBrowse},
      {"Ctrl+Home", key(VK_HOME, {ssCtrl}), 1, 0, dsBrowse},
      {"Shift+Tab on column 0: the prior record's last column",
       [&] {
         ds->SetRecNo(5);
         Key(VK_TAB, {ssShift});
       },
       4, last, dsBrowse},
      {"Tab on the last column: column 0 of the next record", key(VK_TAB), 5, 0, dsBrowse},
      {"Tab", key(VK_TAB), 5, 1, dsBrowse},
      {"Ctrl+Right", key(VK_RIGHT, {ssCtrl}), 5, last, dsBrowse},
      {"Left", key(VK_LEFT), 5, 1, dsBrowse},
      {"PgDn", key(VK_NEXT), 5 + grid->VisibleRowCount(), 1, dsBrowse},
      {"Insert", key(VK_INSERT), 0, 1, dsInsert},
      {"Esc cancels the new record", key(VK_ESCAPE), 0, 1, dsBrowse},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    if (s.recNo > 0) {
      EXPECT_EQ(ds->RecNo(), s.recNo);
    }
    EXPECT_EQ(grid->GetVectorIndex(), s.column);
    EXPECT_EQ(ds->State(), s.state);
    EXPECT_EQ(grid->GetRecordIndex(), grid->GetCurrentRecord()) << "the row follows the record";
  }
  EXPECT_EQ(ds->RecordCount(), kRecords) << "nothing appended stays";
  // Ctrl+Up and Ctrl+Down: the first and the last record on screen.
  const int first = ds->RecNo() - grid->DataLink()->ActiveRecord();
  Key(VK_DOWN, {ssCtrl});
  EXPECT_EQ(ds->RecNo(), first + grid->DataLink()->RecordCount() - 1);
  Key(VK_UP, {ssCtrl});
  EXPECT_EQ(ds->RecNo(), first);
  EXPECT_EQ(grid->GetRecordIndex(), 0);
}

TEST_F(GridKeys, F2EditsEscUndoesCtrlSPosts) {
  ds->SetRecNo(3);
  Key(VK_RIGHT);  // NAME
  Key(VK_F2);
  ASSERT_TRUE(grid->EditorMode());
  grid->EditorTextChanged(QStringLiteral("Правка"));
  Key(VK_ESCAPE);
  EXPECT_EQ(Name(), "Строка 3") << "Esc takes the editor's text back";
  Key(VK_ESCAPE);
  EXPECT_EQ(ds->State(), dsBrowse) << "a second Esc cancels the edit";
  EXPECT_FALSE(grid->EditorMode());

  Key(VK_F2);
  grid->EditorTextChanged(QStringLiteral("Правка"));
  grid->CommitEditor(true);
  Key('S', {ssCtrl});
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Name(), "Правка");

  // The read-only column opens no editor, and typing there edits nothing.
  Key(VK_LEFT);
  ASSERT_EQ(grid->Column(grid->GetVectorIndex())->FieldName(), "ID");
  Key(VK_F2);
  EXPECT_FALSE(grid->EditorMode());
  QChar typed('7');
  grid->KeyPress(typed);
  EXPECT_TRUE(typed.isNull());
  EXPECT_EQ(ds->State(), dsBrowse);
}

TEST_F(GridKeys, SelectionByShiftMovesCtrlLettersAndClicks) {
  const auto selected = [this] { return grid->Bookmarks()->Count(); };
  ds->SetRecNo(4);
  Key(VK_DOWN, {ssShift});
  Key(VK_DOWN, {ssShift});
  EXPECT_EQ(selected(), 3) << "records 4, 5 and 6";
  Key(VK_UP, {ssShift});
  EXPECT_EQ(selected(), 2) << "back toward the anchor unselects";
  Key(VK_DOWN);
  EXPECT_EQ(selected(), 0) << "a move without Shift clears";
  Key('A', {ssCtrl});
  EXPECT_EQ(selected(), kRecords);
  EXPECT_EQ(ds->RecNo(), 1);
  Key('I', {ssCtrl});
  EXPECT_EQ(selected(), 0);
  Key('I', {ssCtrl});
  Key('O', {ssCtrl});
  EXPECT_EQ(selected(), 0);

  Click(1, 3);
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  Click(1, 5, {ssCtrl});
  Click(1, 6, {ssCtrl});
  EXPECT_EQ(selected(), 3);
  Click(1, 5, {ssCtrl});
  EXPECT_EQ(selected(), 2) << "Ctrl+click on a selected record unselects it";
  Click(2, 2);
  EXPECT_EQ(selected(), 1) << "a plain click leaves only the clicked record";
  EXPECT_EQ(ds->RecNo(), 2);
}

TEST_F(GridKeys, CtrlDeleteAsksAndDeletesTheSelectedRecords) {
  Click(1, 2);
  Click(1, 3, {ssCtrl});
  Click(1, 4, {ssCtrl});
  ASSERT_EQ(grid->Bookmarks()->Count(), 3);
  dialogs.SetResponder([](const TDialogRequest&) { return TDialogAnswer{7}; });
  Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(ds->RecordCount(), kRecords) << "No keeps them";
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests.back().Text, "Удалить элементы?");
  dialogs.SetResponder(nullptr);
  Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(ds->RecordCount(), kRecords - 3);
  EXPECT_FALSE(ds->Locate("ID", Variant(3), {}));
  // One record, no confirmation asked when the option is off.
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgConfirmDelete});
  dialogs.Requests.clear();
  ds->SetRecNo(10);
  const int id = ds->FieldByName("ID")->AsInteger();
  Key(VK_DELETE, {ssCtrl});
  EXPECT_TRUE(dialogs.Requests.empty());
  EXPECT_EQ(ds->RecordCount(), kRecords - 4);
  EXPECT_FALSE(ds->Locate("ID", Variant(id), {}));
}

TEST_F(GridKeys, KeysOnAClosedDatasetDoNothing) {
  ds->Close();
  for (quint16 k : {VK_DOWN, VK_UP, VK_NEXT, VK_END, VK_INSERT, VK_F2, VK_TAB}) {
    quint16 key = k;
    EXPECT_NO_THROW(grid->SendKeyDown(key, {}));
    quint16 del = VK_DELETE;
    EXPECT_NO_THROW(grid->SendKeyDown(del, {ssCtrl}));
  }
  EXPECT_TRUE(dialogs.Requests.empty());
  EXPECT_FALSE(grid->EditorMode());
}

// A grid of the size over the dataset, on the form, shown.
TFDBGrid* ShownGridOver(TForm& form, TDataSet* ds, int width, int height) {
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  auto* grid = dbgridtest::GridOver(&form, source);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, width, height);
  form.SetBounds(0, 0, width + 40, height + 60);
  form.Show();
  return grid;
}

// A grid over an empty list, on a shown form: Right, Tab, End, a click on another column and a
// column change from code each select the column and nothing else (no record to move to).
TEST(EmptyGrid, ColumnMovesByKeysClicksAndCodeSelectTheColumn) {
  THeadlessDialogs dialogs;
  TDialogServiceScope dialogScope{&dialogs};
  TForm form(nullptr);
  auto* ds = new TMemDataSet(&form);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->FieldDefs().Add("SUMMA", ftFloat);
  ds->CreateDataSet();
  TFDBGrid* grid = ShownGridOver(form, ds, 600, 300);
  QWidget* w = grid->Widget();
  w->setFocus();
  ASSERT_EQ(grid->GetVectorIndex(), 0);
  QTest::keyClick(w, Qt::Key_Right);
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  QTest::keyClick(w, Qt::Key_Tab);
  EXPECT_EQ(grid->GetVectorIndex(), 2);
  QTest::keyClick(w, Qt::Key_Home);
  EXPECT_EQ(grid->GetVectorIndex(), 0);
  QTest::keyClick(w, Qt::Key_End);
  EXPECT_EQ(grid->GetVectorIndex(), 2);
  QTest::keyClick(w, Qt::Key_Left);
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  // Clicks on the first and the third column of the first data row (no record there).
  QWidget* vp = static_cast<QAbstractScrollArea*>(w)->viewport();
  for (int column : {0, 2}) {
    const TRect r = grid->CellRect(grid->VectorToGrid(column), grid->GetFixedRows());
    QTest::mouseClick(vp, Qt::LeftButton, {},
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(grid->GetVectorIndex(), column);
  }
  static_cast<TSimpleGrid*>(grid)->SelectVector(1);
  EXPECT_EQ(grid->GetVectorIndex(), 1);
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_TRUE(dialogs.Requests.empty());
}

// A click on a data cell is the cell's click, with the column clicked (the access window
// toggles a flag on it).
TEST(GridClicks, AClickOnADataCellIsItsCellClick) {
  THeadlessDialogs dialogs;
  TDialogServiceScope dialogScope{&dialogs};
  TForm form(nullptr);
  auto* ds = new TMemDataSet(&form);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 10);
  ds->CreateDataSet();
  for (int i = 1; i <= 3; ++i) ds->AppendRecord({Variant(i), Variant(QStringLiteral("N%1").arg(i))});
  ds->First();
  TFDBGrid* grid = ShownGridOver(form, ds, 400, 200);
  struct Sink : public TObject {
    QStringList clicked;
    void Click(TObject* column) {
      auto* c = dynamic_cast<TOrvDBVector*>(column);
      clicked << (c != nullptr ? c->FieldName() : QStringLiteral("?"));
    }
  } sink;
  grid->OnCellClick.Bind<&Sink::Click>(&sink);
  QWidget* vp = static_cast<QAbstractScrollArea*>(grid->Widget())->viewport();
  auto cell = [&](int column, int row) {
    const TRect r = grid->CellRect(grid->VectorToGrid(column), grid->GetFixedRows() + row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  QTest::mouseClick(vp, Qt::LeftButton, {}, cell(1, 2));
  EXPECT_EQ(sink.clicked, QStringList{QStringLiteral("NAME")});
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
  // Two clicks, not a double click.
  QTest::mouseClick(vp, Qt::LeftButton, {}, cell(0, 0), QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(vp, Qt::RightButton, {}, cell(1, 0));  // not a click of the cell
  EXPECT_EQ(sink.clicked, (QStringList{QStringLiteral("NAME"), QStringLiteral("ID")}));
  grid->OnCellClick.Clear();
}

// Typing into a lookup column picks the first lookup record whose title starts with the text
// typed so far; a pause of over two seconds starts a new text.
TEST(GridLookupSearch, TypingPicksTheLookupRecordByItsTitle) {
  THeadlessDialogs dialogs;
  TDialogServiceScope dialogScope{&dialogs};
  TComponent owner{nullptr};
  auto* cities = new TMemDataSet(&owner);
  cities->FieldDefs().Add("CODE", ftInteger);
  cities->FieldDefs().Add("TITLE", ftString, 20);
  cities->CreateDataSet();
  for (auto [code, title] : {std::pair{1, "Москва"}, {2, "Мурманск"}, {3, "Омск"}})
    cities->AppendRecord({Variant(code), Variant(QString::fromUtf8(title))});

  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("CITY", ftInteger);
  for (int i = 0; i < ds->FieldDefs().Count(); ++i) ds->FieldDefs().Items(i)->CreateField(ds);
  auto* look = new TStringField(ds);
  look->SetFieldName("CITYNAME");
  look->SetFieldKind(fkLookup);
  look->SetLookupDataSet(cities);
  look->SetKeyFields("CITY");
  look->SetLookupKeyFields("CODE");
  look->SetLookupResultField("TITLE");
  look->SetDataSet(ds);
  ds->CreateDataSet();
  ds->AppendRecord({Variant(1), Variant(3)});
  ds->First();
  ds->FieldByName("ID")->SetVisible(false);
  ds->FieldByName("CITY")->SetVisible(false);
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  ASSERT_EQ(grid->Columns()->Count(), 1);

  quint32 now = 100000;
  SetTickCountSource([&] { return now; });
  auto type = [&](QChar c) {
    QChar key = c;
    grid->KeyPress(key);
    return key.isNull();  // taken
  };
  auto city = [&] { return ds->FieldByName("CITY")->AsInteger(); };

  EXPECT_TRUE(type(QChar(0x043C)));  // "м"
  EXPECT_EQ(city(), 1);
  EXPECT_EQ(ds->State(), dsEdit);
  now += 300;
  EXPECT_TRUE(type(QChar(0x0443)));  // "у": "му"
  EXPECT_EQ(city(), 2);
  EXPECT_EQ(grid->KeyLocateText(), QString::fromUtf8("му"));
  now += 300;
  // No title starts with "муя": the key is spent, the link and the text stay, and no editor
  // opens (it would take no text).
  EXPECT_TRUE(type(QChar(0x044F)));
  EXPECT_EQ(grid->KeyLocateText(), QString::fromUtf8("му"));
  EXPECT_EQ(city(), 2);
  EXPECT_FALSE(grid->EditorMode());
  now += 2500;
  EXPECT_TRUE(type(QChar(0x041E))) << "after a pause the text starts again: \"О\"";
  EXPECT_EQ(city(), 3);
  EXPECT_FALSE(type(QChar(8)));
  EXPECT_TRUE(grid->KeyLocateText().isEmpty()) << "Backspace forgets the text";
  now += 300;
  EXPECT_TRUE(type(QChar(0x0443)));  // "у": no title starts so, "Мурманск" holds it
  EXPECT_EQ(city(), 2);
  now += 300;
  EXPECT_TRUE(type(QChar(0x0440)));  // "ур"
  EXPECT_EQ(city(), 2);

  grid->SetNotKeyLocate(true);
  ds->FieldByName("CITY")->SetAsInteger(3);
  now += 300;
  type(QChar(0x043C));
  EXPECT_EQ(city(), 3) << "NotKeyLocate turns the search off";
  grid->SetNotKeyLocate(false);
  ds->Post();
  grid->SetGridReadOnly(true);
  now += 2500;
  type(QChar(0x043C));
  EXPECT_EQ(city(), 3) << "a grid that may not change the record picks nothing";
  EXPECT_EQ(ds->State(), dsBrowse);
  SetTickCountSource(nullptr);
}

// Parts of a date typed into an empty masked cell complete to a whole date on Enter; a date
// that does not exist is refused with a box and the field keeps its value.
TEST(GridMaskedDate, TypedPartsCompleteOnEnter) {
  struct Case {
    const char* typed;
    int day, month;  // 0: refused
  };
  const Case cases[] = {{"5", 5, 0}, {"1502", 15, 2}, {"3102", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    THeadlessDialogs dialogs;
    TDialogServiceScope scope(&dialogs);
    TForm form(nullptr);
    auto* ds = new TMemDataSet(&form);
    ds->FieldDefs().Add("D", ftDateTime);
    ds->FieldDefs().Add("NAME", ftString, 10);
    ds->CreateDataSet();
    ds->AppendRecord({Variant(), Variant("x")});
    ds->First();
    TField* d = ds->FieldByName("D");
    d->SetEditMask("!99.99.9999;1;_");
    TFDBGrid* grid = ShownGridOver(form, ds, 400, 200);
    QApplication::setActiveWindow(grid->Widget()->window());
    grid->Widget()->setFocus();
    for (const QChar ch : QString::fromLatin1(c.typed)) {
      QKeyEvent press(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (c.day == 0) {
      EXPECT_TRUE(d->IsNull());
      ASSERT_EQ(dialogs.Requests.size(), 1u);
      EXPECT_EQ(dialogs.Requests[0].Text, QString::fromUtf8("Такой даты не существует"));
      continue;
    }
    EXPECT_TRUE(dialogs.Requests.empty());
    int y = 0, m = 0, dd = 0;
    DecodeDate(Date(), y, m, dd);
    EXPECT_EQ(d->AsDateTime(), EncodeDate(y, c.month != 0 ? c.month : m, c.day));
  }
}

// Characters typed into an open editor pass the cell's own test, each one: a letter typed into
// a number is dropped, a text cell takes it.
TEST(GridTypedChars, TheOpenEditorTakesOnlyWhatItsCellAccepts) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  TForm form(nullptr);
  auto* ds = new TMemDataSet(&form);
  ds->FieldDefs().Add("QTY", ftInteger);
  ds->FieldDefs().Add("PRICE", ftFloat);
  ds->FieldDefs().Add("NAME", ftString, 10);
  ds->CreateDataSet();
  ds->AppendRecord({Variant(1), Variant(2.0), Variant("x")});
  ds->First();
  TFDBGrid* grid = ShownGridOver(form, ds, 400, 200);
  QApplication::setActiveWindow(grid->Widget()->window());
  grid->Widget()->setFocus();
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {{"1x2", "12"}, {"3,5z", "3.5"}, {"a1b", "a1b"}};
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(cases[column].typed);
    grid->SetVectorIndex(column);
    for (const QChar ch : QString::fromLatin1(cases[column].typed)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ds->Fields()[column]->AsString(), cases[column].stored);
  }
  EXPECT_TRUE(dialogs.Requests.empty());
}

}  // namespace
