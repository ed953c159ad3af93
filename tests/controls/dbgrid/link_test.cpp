// The data grid over an in-memory dataset: which fields become columns, text colours, and
// fast scrolling that gives the dataset's other controls their events back.
#include "dbgrid_fixture.h"

#include "controls/data_grid_dates.h"
#include "core/root_environment.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/graphics.h"
#include "platform/ui/images.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

namespace {

// A table of ID, NAME, SUMMA, TEXTCOLOR, NOTE with n records.
TMemDataSet* Table(TComponent* owner, int n) {
  // Every object here is owned by owner and freed with it; SUMMA is negative on every third record
  // (record 3 holds -4.5, record 2 holds 3.0), and TEXTCOLOR and NOTE start null, which the colour
  // tests rely on.
  auto* ds = new TMemDataSet(owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->FieldDefs().Add("SUMMA", ftFloat);
  ds->FieldDefs().Add("TEXTCOLOR", ftInteger);
  ds->FieldDefs().Add("NOTE", ftString, 20);
  ds->CreateDataSet();
  for (int i = 1; i <= n; ++i)
    ds->AppendRecord({Variant(i), Variant(QStringLiteral("Строка %1").arg(i)),
                      Variant(i % 3 == 0 ? -1.5 * i : 1.5 * i), Variant(), Variant()});
  // The tests count from record 1: ten Downs from here reach record 11.
  ds->First();
  return ds;
}

// Columns() holds only the data columns, in order; the indicator column is not in it, which is why
// GetVectorCount is one more.
QStringList ColumnNames(TOrvCustomDBGrid* grid) {
  QStringList names;
  for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
  return names;
}

class GridLink : public ::testing::Test {
 protected:
  // Each test gets a fresh 50-record table, data source and 640 x 400 grid.
  void SetUp() override {
    ds = Table(&owner, 50);
    source = new TDataSource(&owner);
    source->SetDataSet(ds);
    grid = dbgridtest::GridOver(&owner, source);
  }
  TComponent owner{nullptr};
  TMemDataSet* ds = nullptr;
  TDataSource* source = nullptr;
  TFDBGrid* grid = nullptr;
};

TEST_F(GridLink, ColumnsFollowTheFieldListAndTheHiddenAndVisibleLists) {
  EXPECT_EQ(ColumnNames(grid), (QStringList{"ID", "NAME", "SUMMA", "TEXTCOLOR", "NOTE"}));
  EXPECT_EQ(grid->TextColorFieldName(), "TEXTCOLOR") << "found in the field list";
  // A field made invisible loses its column before any hidden or visible list is set.
  ds->FieldByName("NOTE")->SetVisible(false);
  EXPECT_EQ(ColumnNames(grid), (QStringList{"ID", "NAME", "SUMMA", "TEXTCOLOR"}));
  struct Case {
    const char *hidden, *visible;
    QStringList columns;
  };
  // The hidden list matches names in any case. "*" hides every field. Visible names come back in
  // field order, not list order, and override hidden ones. NOTE, hidden by its own Visible flag,
  // returns when it is named in the visible list.
  const Case cases[] = {
      {"", "", {"ID", "NAME", "SUMMA", "TEXTCOLOR"}},
      {"summa;textcolor", "", {"ID", "NAME"}},
      {"*", "NAME;ID", {"ID", "NAME"}},
      {"*", "*", {"ID", "NAME", "SUMMA", "TEXTCOLOR", "NOTE"}},
      {"NAME", "NAME", {"ID", "NAME", "SUMMA", "TEXTCOLOR"}},
      {"", "NOTE", {"ID", "NAME", "SUMMA", "TEXTCOLOR", "NOTE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hidden) + " / " + c.visible);
    grid->SetHiddenFields(c.hidden);
    grid->SetVisibleFields(c.visible);
    EXPECT_EQ(ColumnNames(grid), c.columns);
    // The indicator column counts here, so four columns give 5.
    EXPECT_EQ(grid->GetVectorCount(), c.columns.size() + 1) << "plus the indicator";
  }
  // The form-wide switch reaches every data grid of the form; switched off, each grid shows
  // its own fields again.
  grid->SetHiddenFields("*");
  grid->SetVisibleFields("ID;NAME");
  // The owner-wide "*" shows all five fields over this grid's own lists. The second empty call
  // checks that switching it off never overwrites the grid's VisibleFields.
  orvdbgrid::SetFormGridsVisibleFields(&owner, "*");
  EXPECT_EQ(ColumnNames(grid).size(), 5);
  orvdbgrid::SetFormGridsVisibleFields(&owner, "");
  EXPECT_EQ(ColumnNames(grid), (QStringList{"ID", "NAME"}));
  orvdbgrid::SetFormGridsVisibleFields(&owner, "");
  EXPECT_EQ(grid->VisibleFields(), "ID;NAME");
}

TEST_F(GridLink, TextColourFromTheColourFieldAndRedNegatives) {
  TOrvDBVector* name = grid->Column(1);
  TOrvDBVector* summa = grid->Column(2);
  ASSERT_EQ(summa->FieldName(), "SUMMA");
  struct Case {
    Variant colour;
    TColor name, summa;  // on a record whose SUMMA is negative
  };
  // NAME's colour follows TEXTCOLOR. Null gives 0; 4 and -4 give the same 0x0000FF; -1 stays -1;
  // 20 and 0x123456 pass through; 1 gives 0x800000. SUMMA stays 0x0000FF throughout because this
  // record's sum is negative.
  const Case cases[] = {
      {Variant(), 0, 0x0000FF},        {Variant(4), 0x0000FF, 0x0000FF},
      {Variant(-4), 0x0000FF, 0x0000FF}, {Variant(-1), -1, 0x0000FF},
      {Variant(20), 20, 0x0000FF},     {Variant(1), 0x800000, 0x0000FF},
      {Variant(0x123456), 0x123456, 0x0000FF},
  };
  // Record 3: 3 % 3 == 0, so SUMMA = -1.5 * 3 = -4.5.
  ds->SetRecNo(3);  // SUMMA -4.5
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour.IsNull() ? std::string("null") : std::to_string(c.colour.ToInt()));
    // Edit and Post each case so the grid reads the stored value, not an edit buffer.
    ds->Edit();
    ds->FieldByName("TEXTCOLOR")->SetValue(c.colour);
    ds->Post();
    EXPECT_EQ(grid->GetCellColor(name), c.name);
    EXPECT_EQ(grid->GetCellColor(summa), c.summa);
  }
  // With red negatives off, SUMMA takes the row colour left by the last case, 0x123456.
  grid->SetSummaRedColor(false);
  EXPECT_EQ(grid->GetCellColor(summa), 0x123456);
  // Record 2 (SUMMA 3.0) was never edited, so its TEXTCOLOR is null and the colour is 0, as in the
  // null case.
  ds->SetRecNo(2);
  grid->SetSummaRedColor(true);
  EXPECT_EQ(grid->GetCellColor(summa), 0) << "positive sums keep the row's colour";
}

// Counts the data events another control of the dataset hears.
class TCountingLink : public TDataLink {
 public:
  int Changes = 0;
  int Scrolls = 0;

 protected:
  // Counts the whole-dataset notices this link gets.
  void DataSetChanged() override { ++Changes; }
  // Counts the scroll notices, whatever the distance.
  void DataSetScrolled(int) override { ++Scrolls; }
};

TEST_F(GridLink, FastScrollHoldsOneDisableAndGivesItBack) {
  TCountingLink detail;
  detail.SetDataSource(source);
  // A 200 ms pause ends a run of moves.
  grid->SetScrollDisableInterval(200);
  // The read-back only equals the set value when FASTSCROLL allows it; "N" or "0" would give 0
  // (see the setting table below).
  ASSERT_EQ(grid->ScrollDisableInterval(), 200) << "FASTSCROLL defaults to Y";
  for (int i = 0; i < 10; ++i) {
    quint16 key = VK_DOWN;
    grid->SendKeyDown(key, {});
    // The grid's row follows each move. Record 2 with a first buffered record of 0 is row 2 - 1 -
    // 0 = 1.
    EXPECT_EQ(grid->GetRecordIndex(), ds->RecNo() - 1 - grid->DataLink()->FirstRecord());
  }
  EXPECT_EQ(ds->RecNo(), 11);
  EXPECT_TRUE(ds->ControlsDisabled()) << "detail controls stay quiet while the key is held";
  EXPECT_EQ(detail.Changes + detail.Scrolls, 0);
  quint16 key = VK_DOWN;
  // Releasing the key ends the run at once, without waiting for the timer.
  grid->KeyUp(key, {});
  EXPECT_FALSE(ds->ControlsDisabled()) << "ten moves, one disable, one enable";
  // The one enable brings a single change notice instead of ten scroll notices.
  EXPECT_EQ(detail.Changes, 1) << "the detail hears the moves once, when they pause";
  // Leaving the grid ends a run of moves too.
  grid->MoveByDistance(5);
  EXPECT_TRUE(ds->ControlsDisabled());
  grid->DoExit();
  EXPECT_FALSE(ds->ControlsDisabled());
  // So does a pause in the moves (the timer).
  grid->MoveByDistance(-3);
  EXPECT_TRUE(ds->ControlsDisabled());
  // Polls up to 50 x 10 ms, past the 200 ms interval, processing events so the pause timer can
  // fire.
  QCoreApplication::processEvents();
  for (int i = 0; i < 50 && ds->ControlsDisabled(); ++i) {
    QThread::msleep(10);
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(ds->ControlsDisabled());
  // 11 + 5 - 3 = 13.
  EXPECT_EQ(ds->RecNo(), 13);
}

// Freed in the middle of a run of moves, the grid gives the dataset's controls back; its
// pause timer went with its owned components before its destructor ran (a use after free
// that AddressSanitizer showed).
TEST_F(GridLink, AGridFreedWhileScrollingFastGivesTheDisableBack) {
  grid->SetScrollDisableInterval(200);
  // Two Downs from record 1 leave record 3 and start a run with controls disabled.
  for (int i = 0; i < 2; ++i) {
    quint16 key = VK_DOWN;
    grid->SendKeyDown(key, {});
  }
  ASSERT_TRUE(ds->ControlsDisabled());
  // Freed mid-run: the dataset's controls must come back enabled even though no key-up or pause
  // ended the run.
  grid->Free();
  grid = nullptr;
  EXPECT_FALSE(ds->ControlsDisabled());
  EXPECT_EQ(ds->RecNo(), 3);
}

TEST_F(GridLink, CommitEditorWritesTheTypedTextWithoutPosting) {
  // Column 1 is NAME in the fixture's field order.
  grid->SetVectorIndex(1);  // NAME
  grid->ShowEditor();
  ASSERT_TRUE(grid->EditorMode());
  grid->EditorTextChanged(QStringLiteral("Новое имя"));
  EXPECT_EQ(ds->State(), dsEdit) << "typing puts the record in edit state";
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Строка 1") << "not written while typing";
  // CommitEditor(true) moves the editor text into the field but leaves the record in dsEdit;
  // nothing posts here.
  grid->CommitEditor(true);
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Новое имя");
  EXPECT_EQ(ds->State(), dsEdit) << "the caller decides when to post";
  ds->Post();
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Новое имя");
}

class TFakeParams : public IrParams {
 public:
  QString fastScroll;
  QString ReadString(const QString&, const QString&, const QString& def) override { return def; }
  // Only FASTSCROLL gets an answer; every other read returns its default.
  QString Value(const QString& name) override { return name == "FASTSCROLL" ? fastScroll : ""; }
  int ReadInteger(const QString&, const QString&, int def) override { return def; }
};

TEST(GridFastScrollSetting, TheSettingDecidesTheInterval) {
  TRootEnvScope env;
  TFakeParams params;
  // The env scope lives for the whole test, so every grid below reads these params.
  env.Env().Params = &params;
  struct Case {
    const char* setting;
    int set, expected;
  };
  // "N" and "0" force 0 whatever is set. A numeric setting replaces a positive interval (5 with 1
  // gives 5) but not 0 or a negative one. "Y", "1", empty and unknown text keep the set value.
  const Case cases[] = {{"N", 5, 0}, {"0", 5, 0}, {"5", 1, 5}, {"5", 0, 0}, {"5", -2, -2},
                        {"Y", 7, 7}, {"1", 9, 9}, {"", 3, 3},  {"x", 4, 4}};
  TComponent owner(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    params.fastScroll = c.setting;
    // Reset before each grid so its interval comes from this case's setting.
    TOrvCustomDBGrid::ResetFastScrollSetting();
    auto* grid = new TFDBGrid(&owner);
    grid->SetScrollDisableInterval(c.set);
    EXPECT_EQ(grid->ScrollDisableInterval(), c.expected);
  }
  // Reset again so the last case's "x" does not reach other tests.
  TOrvCustomDBGrid::ResetFastScrollSetting();
}

TEST(GridDates, TypedPartsCompleteToADate) {
  TDateTime today = 0;
  // The completion day is 10.12.2026; missing parts come from it.
  ASSERT_TRUE(TryEncodeDate(2026, 12, 10, today));
  struct Case {
    const char* typed;
    const char* completed;  // nullptr: no such date
  };
  // Missing month and year come from the day given ("5" gives 05.12.2026). Mask blanks are
  // ignored. Year 5 becomes 2005. A time is kept and gets seconds 00. 29.02 passes in 2024 but not
  // in 2025. A day, hour or letter out of range refuses the text.
  const Case cases[] = {
      {"5", "05.12.2026 00:00:00"},
      {"5 .  .     ", "05.12.2026 00:00:00"},
      {"1.2", "01.02.2026 00:00:00"},
      {"1.2.5", "01.02.2005 00:00:00"},
      {"01.02.1999 10:20:30", "01.02.1999 10:20:30"},
      {"01.02. 12:30", "01.02.2026 12:30:00"},
      {"29.02.2024", "29.02.2024 00:00:00"},
      {"31.02", nullptr},
      {"29.02.2025", nullptr},
      {"1.1.2020 25:00", nullptr},
      {"1a.2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QString out;
    // out is only checked when completion succeeds.
    const bool ok = orvdbgrid::CompleteDateText(c.typed, today, out);
    EXPECT_EQ(ok, c.completed != nullptr);
    if (c.completed != nullptr) {
      EXPECT_EQ(out, c.completed);
    }
  }
}

// What the rows look like: each record's texts painted in its TEXTCOLOR (a number below 16
// names a colour of the table, -1 the format's own), negative sums red.
class TTextColourCanvas : public TRecordingCanvas {
 public:
  void TextRect(const TRect&, int, int, const QString& text) override {
    // Keyed by text, so a text painted twice keeps the colour of its last painting.
    Texts[text] = Font()->Color();
  }
  QHash<QString, TColor> Texts;
};

TEST(GridRowColours, EachRecordIsPaintedInItsTextColour) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->FieldDefs().Add("SUMMA", ftFloat);
  ds->FieldDefs().Add("TEXTCOLOR", ftInteger);
  ds->CreateDataSet();
  struct Row {
    int colour;
    double summa;
    TColor painted;  // the name's colour; the sum's is red when negative
  };
  // Row 0 shows TEXTCOLOR 0 gives 0, and row 3 shows -1 also paints 0 here. 4 and -4 paint
  // 0x0000FF, 20 paints 20 and 1 paints 0x800000; SUMMA is red on rows 2 and 4.
  const Row rows[] = {{0, 1, 0},      {4, 1, 0x0000FF}, {-4, -1, 0x0000FF},
                      {-1, 1, 0},     {20, -1, 20},     {1, 1, 0x800000}};
  for (int i = 0; i < 6; ++i)
    ds->AppendRecord({Variant(QStringLiteral("r%1").arg(i)), Variant(rows[i].summa),
                      Variant(rows[i].colour)});
  ds->First();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  // TEXTCOLOR has no column yet still colours each row.
  grid->SetHiddenFields("TEXTCOLOR");
  TTextColourCanvas canvas;
  grid->PaintTo(canvas);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const QString name = QStringLiteral("r%1").arg(i);
    ASSERT_TRUE(canvas.Texts.contains(name));
    EXPECT_EQ(canvas.Texts[name], rows[i].painted);
  }
  // Rows 2 and 4 both paint "-1", both red.
  EXPECT_EQ(canvas.Texts["-1"], 0x0000FF);
  // Rows 0, 1, 3 and 5 paint "1"; the hash keeps row 5's colour, 0x800000.
  EXPECT_EQ(canvas.Texts["1"], 0x800000) << "the last positive sum keeps its row's colour";
}

// A field named in ImageListFields shows the picture its value numbers instead of the value.
TEST(GridImageColumns, TheListedFieldIsDrawnAsPictures) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("NAME", ftString, 10);
  ds->FieldDefs().Add("PIC", ftInteger);
  ds->CreateDataSet();
  // PIC holds 7, 8 and 9.
  for (int i = 0; i < 3; ++i) ds->AppendRecord({Variant(QStringLiteral("n%1").arg(i)), Variant(i + 7)});
  ds->First();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  TCustomImageList images(nullptr);
  TBitmap strip;
  // A blank 160 x 16 strip, ten 16-pixel cells wide, enough for the values 7 to 9.
  strip.SetSize(16 * 10, 16);
  images.Add(&strip, nullptr);
  grid->SetImages(&images);
  // Counts the recorded canvas calls whose text contains the given piece.
  const auto painted = [grid](const QString& what) {
    TRecordingCanvas canvas;
    grid->PaintTo(canvas);
    return int(canvas.Calls.filter(what).size());
  };
  // Before PIC is listed, record 2's value paints as the text '8'.
  EXPECT_EQ(painted("'8'"), 1);
  EXPECT_EQ(painted("Draw "), 1) << "the indicator's glyph only";
  // The name matches PIC in any case.
  grid->SetImageListFields("pic");
  EXPECT_EQ(painted("'8'"), 0);
  EXPECT_EQ(painted("16x16"), 3) << "one picture a record";
  EXPECT_EQ(painted("'n1'"), 1);
  // images is destroyed before owner frees the grid, so the grid must drop its pointer first.
  grid->SetImages(nullptr);
}

}  // namespace
