#include "platform/ui/gridwidget.h"
#include "platform/ui/grids.h"
#include "platform/ui/maskedit.h"
#include "ui_test.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

// A grid that logs its hooks and can refuse cells.
class TLogGrid : public TCustomGrid {
 public:
  explicit TLogGrid(TComponent* owner = nullptr) : TCustomGrid(owner) {}
  QStringList Log;
  std::function<bool(int, int)> Allow;
  std::vector<std::pair<int, int>> Scrolls;

  void ScrollAction(int bar, int code, int pos) override {
    Scrolls.push_back({bar, code});
    TCustomGrid::ScrollAction(bar, code, pos);
  }

 protected:
  bool SelectCell(int col, int row) override {
    Log << QStringLiteral("select %1,%2").arg(col).arg(row);
    return !Allow || Allow(col, row);
  }
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override {
    QString s;
    if (state.Contains(gdFixed)) s += "F";
    if (state.Contains(gdSelected)) s += "S";
    if (state.Contains(gdFocused)) s += "C";
    Canvas()->TextOut(rect.Left, rect.Top, QStringLiteral("%1,%2%3").arg(col).arg(row).arg(s));
  }
  QString GetEditText(int col, int row) override {
    return QStringLiteral("t%1%2").arg(col).arg(row);
  }
  void SetEditText(int, int, const QString& text) override { Log << "set " + text; }
  void CommitEditText(int, int, const QString& text) override { Log << "commit " + text; }
  bool CanAcceptKey(QChar ch) override { return ch != QLatin1Char('!'); }
  int GetMaxLength() override { return 6; }
  void ColumnMoved(int from, int to) override {
    Log << QStringLiteral("moved %1->%2").arg(from).arg(to);
  }
};

// 10 columns of 50 and 100 rows of 20, lines of 1, client 300 x 200.
std::unique_ptr<TLogGrid> MakeGrid() {
  auto g = std::make_unique<TLogGrid>();
  g->SetDefaultColWidth(50);
  g->SetDefaultRowHeight(20);
  g->SetColCount(10);
  g->SetRowCount(100);
  g->SetBounds(0, 0, 300, 200);
  return g;
}

TEST(Grid, Geometry) {
  auto g = MakeGrid();
  EXPECT_EQ(g->CellRect(0, 0), Bounds(0, 0, 50, 20));
  EXPECT_EQ(g->CellRect(2, 3), Bounds(102, 63, 50, 20));
  EXPECT_EQ(g->VisibleRowCount(), 8);  // (200 - 21) / 21 whole rows
  EXPECT_EQ(g->VisibleColCount(), 4);
  EXPECT_EQ(g->MouseCoord(102, 63), (TGridCoord{2, 3}));
  EXPECT_EQ(g->MouseCoord(101, 62), (TGridCoord{1, 2}));  // on the lines
  EXPECT_EQ(g->MouseCoord(-1, 5), (TGridCoord{-1, -1}));

  // Sparse sizes: only the differing one is kept, and it shifts the cells after it.
  g->SetColWidths(1, 80);
  EXPECT_EQ(g->CellRect(2, 1).Left, 132);
  g->SetColWidths(1, 50);
  EXPECT_EQ(g->CellRect(2, 1).Left, 102);

  // Scrolled: rows above TopRow are not visible; the fixed row stays.
  g->SetTopRow(10);
  EXPECT_TRUE(g->CellRect(1, 5).IsEmpty());
  EXPECT_EQ(g->CellRect(1, 10), Bounds(51, 21, 50, 20));
  EXPECT_EQ(g->CellRect(1, 0), Bounds(51, 0, 50, 20));
  EXPECT_EQ(g->MouseCoord(60, 30), (TGridCoord{1, 10}));

  // Counts below the fixed part + 1 are raised; bad indexes raise.
  g->SetRowCount(0);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_THROW(g->ColWidths(10), EGridError);
  EXPECT_THROW(g->SetCol(-1), EGridError);
  EXPECT_THROW(g->SetFixedCols(10), EGridError);

  // A million rows cost nothing until one gets its own height.
  g->SetRowCount(1000000);
  g->SetTopRow(999999);
  EXPECT_EQ(g->TopRow(), 1000000 - g->VisibleRowCount());
}

TEST(Grid, KeyNavigation) {
  auto g = MakeGrid();
  struct Case {
    quint16 Key;
    TShiftState Shift;
    int Col, Row;
  };
  // Each starts where the previous one left.
  const Case cases[] = {
      {VK_DOWN, {}, 1, 2},  {VK_RIGHT, {}, 2, 2},      {VK_UP, {}, 2, 1},
      {VK_UP, {}, 2, 1},    {VK_LEFT, {}, 1, 1},       {VK_LEFT, {}, 1, 1},
      {VK_NEXT, {}, 1, 9},  {VK_NEXT, {}, 1, 17},      {VK_PRIOR, {}, 1, 9},
      {VK_END, {}, 9, 9},   {VK_HOME, {}, 1, 9},       {VK_END, {ssCtrl}, 1, 99},
      {VK_DOWN, {}, 1, 99}, {VK_HOME, {ssCtrl}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    quint16 key = c.Key;
    g->KeyDown(key, c.Shift);
    EXPECT_EQ(g->Col(), c.Col);
    EXPECT_EQ(g->Row(), c.Row);
    EXPECT_GE(g->Row(), g->TopRow());
    EXPECT_LT(g->Row(), g->TopRow() + g->VisibleRowCount());
  }
  // Tab walks only with goTabs, wrapping to the next row.
  quint16 key = VK_TAB;
  g->KeyDown(key, {});
  EXPECT_EQ(key, VK_TAB);
  g->SetOptions(g->Options() + TGridOptions{goTabs});
  g->SetCol(9);
  key = VK_TAB;
  g->KeyDown(key, {});
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 2);
  key = VK_TAB;
  g->KeyDown(key, {ssShift});
  EXPECT_EQ(g->Col(), 9);
  EXPECT_EQ(g->Row(), 1);
}

TEST(Grid, SelectCellVeto) {
  auto g = MakeGrid();
  g->Allow = [](int col, int) { return col != 3; };
  g->SetCol(3);
  EXPECT_EQ(g->Col(), 1);
  g->SetCol(4);
  EXPECT_EQ(g->Col(), 4);
  EXPECT_EQ(g->Log, (QStringList{"select 3,1", "select 4,1"}));
  // The mouse asks the same hook.
  g->Log.clear();
  const TRect r = g->CellRect(3, 2);
  g->DoMouseDown(mbLeft, {}, r.Left + 1, r.Top + 1);
  g->DoMouseUp(mbLeft, {}, r.Left + 1, r.Top + 1);
  EXPECT_EQ(g->Log, QStringList{"select 3,2"});
  EXPECT_EQ(g->Col(), 4);
  EXPECT_EQ(g->Row(), 1);
}

TEST(Grid, ScrollCodes) {
  auto g = MakeGrid();
  struct Case {
    int Code, Pos, Top;
  };
  const int last = g->RowCount() - g->VisibleRowCount();
  const Case cases[] = {{SB_LINEDOWN, 0, 2},     {SB_LINEUP, 0, 1},
                        {SB_LINEUP, 0, 1},       {SB_PAGEDOWN, 0, 9},
                        {SB_PAGEUP, 0, 1},       {SB_BOTTOM, 0, last},
                        {SB_TOP, 0, 1},          {SB_THUMBPOSITION, 40, 41},
                        {SB_THUMBTRACK, 10, 41}, {SB_THUMBPOSITION, 1000, last}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    g->ScrollAction(SB_VERT, c.Code, c.Pos);
    EXPECT_EQ(g->TopRow(), c.Top);
  }
  g->SetOptions(g->Options() + TGridOptions{goThumbTracking});
  g->ScrollAction(SB_VERT, SB_THUMBTRACK, 10);
  EXPECT_EQ(g->TopRow(), 11);
  g->ScrollAction(SB_HORZ, SB_LINEDOWN, 0);
  EXPECT_EQ(g->LeftCol(), 2);
  int max = 0, pos = 0, page = 0;
  g->ScrollRange(SB_VERT, max, pos, page);
  EXPECT_EQ(max, last - 1);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(page, 8);
}

TEST(Grid, PaintsVisibleCellsWithStates) {
  auto g = MakeGrid();
  g->SetBounds(0, 0, 160, 70);  // 3 columns, 3 rows
  g->SetOptions({});
  TRecordingCanvas canvas;
  g->PaintTo(canvas);
  QStringList texts;
  for (const QString& call : canvas.Calls)
    if (call.startsWith("TextOut")) texts << call.section('\'', 1, 1);
  EXPECT_EQ(texts.join(' '),
            "0,0F 1,0F 2,0F 3,0F 0,1F 1,1C 2,1 3,1 0,2F 1,2 2,2 3,2 0,3F 1,3 2,3 3,3")
      << canvas.Calls.join('\n').toStdString();
  EXPECT_FALSE(canvas.Calls.join('\n').contains("LineTo"));  // no line options

  g->SetOptions({goRowSelect, goVertLine});
  canvas.Calls.clear();
  g->PaintTo(canvas);
  const QString all = canvas.Calls.join('\n');
  EXPECT_TRUE(all.contains("'2,1S'")) << all.toStdString();
  EXPECT_TRUE(all.contains("LineTo 101,"));
}

TEST(Grid, EditorLifeCycle) {
  auto g = MakeGrid();
  g->ShowEditor();
  EXPECT_FALSE(g->EditorMode());  // not without goEditing
  g->SetOptions(g->Options() + TGridOptions{goEditing});
  quint16 key = VK_F2;
  g->KeyDown(key, {});
  ASSERT_TRUE(g->EditorMode());
  EXPECT_EQ(g->EditorText(), "t11");
  EXPECT_FALSE(g->EditorModified());

  EXPECT_TRUE(g->EditorKeyPress('a'));
  EXPECT_FALSE(g->EditorKeyPress('!'));  // the filter
  EXPECT_TRUE(g->EditorKeyPress('b'));
  EXPECT_TRUE(g->EditorKeyPress('c'));
  EXPECT_FALSE(g->EditorKeyPress('d'));  // six characters at most
  EXPECT_EQ(g->EditorText(), "t11abc");
  EXPECT_TRUE(g->EditorModified());

  // Moving commits the typed text; Escape drops it.
  key = VK_DOWN;
  g->KeyDown(key, {});
  EXPECT_FALSE(g->EditorMode());
  EXPECT_EQ(g->Log,
            (QStringList{"set t11a", "set t11ab", "set t11abc", "select 1,2", "commit t11abc"}));
  g->Log.clear();
  g->ShowEditor();
  g->EditorTextChanged("x");
  key = VK_ESCAPE;
  g->KeyDown(key, {});
  EXPECT_FALSE(g->EditorMode());
  EXPECT_EQ(g->Log, QStringList{"set x"});

  // Read-only: the editor shows, the text does not change.
  g->SetReadOnly(true);
  g->ShowEditor();
  g->EditorTextChanged("y");
  EXPECT_EQ(g->EditorText(), "t12");
  g->HideEditor();

  // Always-show: the editor follows the current cell.
  g->SetReadOnly(false);
  g->SetOptions(g->Options() + TGridOptions{goAlwaysShowEditor});
  EXPECT_TRUE(g->EditorMode());
  g->SetRow(5);
  EXPECT_TRUE(g->EditorMode());
  EXPECT_EQ(g->EditorText(), "t15");
}

// A cell with an edit mask: the editor shows literals and blanks, typing fills the positions
// that take input (the filter still applies), the cell gets the text as the mask keeps it, and
// a required position left blank keeps the editor open with the masked edit's message.
class TMaskGrid : public TLogGrid {
 public:
  QString Mask;
  QString Value;  // every cell's text

 protected:
  QString GetEditMask(int, int) override { return Mask; }
  QString GetEditText(int, int) override { return Value; }
  int GetMaxLength() override { return 0; }
};

TEST(Grid, MaskedEditor) {
  for (auto [mask, committed] : {std::pair{"00.00.0000;1;_", "12.03.2024"},
                                 std::pair{"00.00.0000;0;_", "12032024"}}) {
    SCOPED_TRACE(mask);
    TMaskGrid g;
    g.Mask = QString::fromLatin1(mask);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetBounds(0, 0, 300, 200);
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.ShowEditor();
    ASSERT_TRUE(g.EditorMode());
    EXPECT_EQ(g.EditorText(), "__.__.____");
    EXPECT_FALSE(g.EditorKeyPress('x')) << "a letter where a digit goes";
    for (QChar c : QStringLiteral("12"))
      EXPECT_TRUE(g.EditorKeyPress(c));
    EXPECT_EQ(g.EditorText(), "12.__.____");
    quint16 key = VK_RETURN;
    EXPECT_THROW(g.KeyDown(key, {}), EDBEditError);
    EXPECT_TRUE(g.EditorMode()) << "the editor stays for the missing digits";
    for (QChar c : QStringLiteral("032024"))
      EXPECT_TRUE(g.EditorKeyPress(c));
    EXPECT_FALSE(g.EditorKeyPress('9')) << "every position is filled";
    g.Log.clear();
    key = VK_RETURN;
    g.KeyDown(key, {});
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Log, QStringList{QStringLiteral("commit ") + QString::fromLatin1(committed)});

    // Escape brings back the cell's own text, in the mask.
    g.ShowEditor();
    g.EditorKeyPress('7');
    key = VK_ESCAPE;
    g.KeyDown(key, {});
    g.ShowEditor();
    EXPECT_EQ(g.EditorText(), "__.__.____");
  }
}

TEST(Grid, MouseSizesAndMovesColumns) {
  auto g = MakeGrid();
  g->SetOptions(g->Options() + TGridOptions{goColSizing, goColMoving});
  const TRect r = g->CellRect(2, 0);
  g->DoMouseDown(mbLeft, {}, r.Right - 1, 5);
  EXPECT_EQ(g->GridState(), gsColSizing);
  g->DoMouseMove({ssLeft}, r.Right + 19, 5);
  g->DoMouseUp(mbLeft, {}, r.Right + 19, 5);
  EXPECT_EQ(g->ColWidths(2), 70);
  EXPECT_EQ(g->GridState(), gsNormal);

  g->DoMouseDown(mbLeft, {}, g->CellRect(2, 0).Left + 5, 5);
  EXPECT_EQ(g->GridState(), gsColMoving);
  g->DoMouseUp(mbLeft, {}, g->CellRect(4, 0).Left + 5, 5);
  EXPECT_EQ(g->Log.last(), "moved 2->4");
  EXPECT_EQ(g->ColWidths(4), 70);  // the width went with its column
  EXPECT_EQ(g->ColWidths(2), 50);
}

// Keys typed into the line editor of a masked cell go where the mask places them.
TEST(GridWidget, MaskedTypingFillsTheMask) {
  TMaskGrid grid;
  grid.Mask = QStringLiteral("00.00.0000;1;_");
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetBounds(0, 0, 300, 200);
  grid.SetOptions(grid.Options() + TGridOptions{goEditing});
  auto* area = dynamic_cast<QAbstractScrollArea*>(grid.Widget());
  ASSERT_NE(area, nullptr);
  area->show();
  QApplication::processEvents();
  grid.ShowEditor();
  auto* edit = dynamic_cast<QLineEdit*>(gridwidget::EditorWidget(area));
  ASSERT_NE(edit, nullptr);
  edit->setCursorPosition(0);
  auto press = [&](int key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &e);
  };
  for (QChar c : QStringLiteral("1203"))
    press(Qt::Key_0 + (c.unicode() - '0'), QString(c));
  press(Qt::Key_A, QStringLiteral("a"));  // refused: a digit goes here
  EXPECT_EQ(edit->text(), "12.03.____");
  EXPECT_EQ(grid.EditorText(), "12.03.____");
  press(Qt::Key_Backspace, QString());
  EXPECT_EQ(grid.EditorText(), "12.0_.____");
  EXPECT_EQ(edit->cursorPosition(), 4);
}

// The cells are painted on the area's viewport: a move of the current cell by a key paints
// both cells there again (an update of the area alone leaves its opaque viewport as it was).
TEST(GridWidget, AKeyMovingTheCellRepaintsTheViewport) {
  TLogGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(4);
  grid.SetBounds(0, 0, 400, 200);
  auto* area = dynamic_cast<QAbstractScrollArea*>(grid.Widget());
  ASSERT_NE(area, nullptr);
  area->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(area));
  struct TPaints : QObject {
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } paints;
  area->viewport()->installEventFilter(&paints);
  QTest::qWait(20);
  paints.Painted = QRegion();
  const int col = grid.Col();
  QTest::keyClick(area, Qt::Key_Right);
  QTest::qWait(20);
  ASSERT_EQ(grid.Col(), col + 1);
  for (int c : {col, col + 1})
    EXPECT_TRUE(paints.Painted.contains(grid.CellRect(c, grid.Row()).ToQRect())) << c;
  area->viewport()->removeEventFilter(&paints);
}

TEST(StringGridWidget, FollowsTheCore) {
  TStringGrid grid(nullptr);
  grid.SetColCount(4);
  grid.SetRowCount(500);
  grid.SetBounds(0, 0, 300, 200);
  grid.SetOptions(grid.Options() + TGridOptions{goEditing});
  grid.SetCells(1, 1, "hello");
  auto* area = dynamic_cast<QAbstractScrollArea*>(grid.Widget());
  ASSERT_NE(area, nullptr);
  area->show();
  QApplication::processEvents();
  grid.SetViewportSize(area->viewport()->width(), area->viewport()->height());

  // A bar action arrives as its code.
  auto* probe = new TLogGrid(nullptr);
  probe->SetRowCount(500);
  auto* w = dynamic_cast<QAbstractScrollArea*>(probe->Widget());
  w->resize(300, 200);
  w->show();
  QApplication::processEvents();
  probe->SetViewportSize(w->viewport()->width(), w->viewport()->height());
  w->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_FALSE(probe->Scrolls.empty());
  EXPECT_EQ(probe->Scrolls.back(), (std::pair<int, int>{SB_VERT, SB_PAGEDOWN}));
  EXPECT_EQ(probe->TopRow(), 1 + probe->VisibleRowCount());
  EXPECT_EQ(w->verticalScrollBar()->value(), probe->TopRow() - 1);
  probe->Free();

  // The line editor shows the core's editor and reports typing back.
  grid.ShowEditor();
  auto* edit = dynamic_cast<QLineEdit*>(gridwidget::EditorWidget(area));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), "hello");
  EXPECT_EQ(TRect::FromQRect(edit->geometry()), grid.CellRect(1, 1));
  edit->setText("");
  edit->insert("bye");  // as typed: textEdited fires
  EXPECT_EQ(grid.EditorText(), "bye");
  EXPECT_EQ(grid.Cells(1, 1), "bye");
  grid.HideEditor();
  EXPECT_FALSE(edit->isVisible());

  // Painting through QPainter into an image does not fail.
  QImage image(300, 200, QImage::Format_RGB32);
  area->viewport()->render(&image);
}

// The canvas fills a straight line of one pixel instead of stroking it: the pixels are the
// stroker's, for every direction and length; other pens and transformed painters stroke.
TEST(Canvas, LinesDrawTheStrokersPixels) {
  struct Line {
    int X1, Y1, X2, Y2;
  };
  const Line lines[] = {{5, 5, 30, 5}, {30, 6, 5, 6},  {8, 2, 8, 35},  {9, 35, 9, 2},
                        {12, 12, 12, 12}, {-4, 20, 60, 20}, {3, 3, 30, 25}};
  const TPenStyle styles[] = {psSolid, psDot};
  for (const Line& l : lines) {
    for (int width : {0, 1, 2}) {
      for (TPenStyle style : styles) {
        for (bool moved : {false, true}) {
          SCOPED_TRACE(testing::Message() << l.X1 << "," << l.Y1 << "-" << l.X2 << "," << l.Y2
                                          << " width " << width << " style " << int(style)
                                          << (moved ? " translated" : ""));
          QImage ours(40, 40, QImage::Format_RGB32), qt(40, 40, QImage::Format_RGB32);
          ours.fill(Qt::white);
          qt.fill(Qt::white);
          {
            QPainter p(&ours);
            if (moved) p.translate(2, 3);
            TCanvas canvas;
            canvas.SetPainter(&p);
            canvas.Pen()->SetColor(clSilver);
            canvas.Pen()->SetWidth(width);
            canvas.Pen()->SetStyle(style);
            canvas.MoveTo(l.X1, l.Y1);
            canvas.LineTo(l.X2, l.Y2);
            EXPECT_EQ(canvas.PenPos(), (TPoint{l.X2, l.Y2}));
          }
          {
            QPainter p(&qt);
            if (moved) p.translate(2, 3);
            QPen pen(ToQColor(clSilver));
            pen.setWidth(width);
            if (style == psDot) pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.drawLine(l.X1, l.Y1, l.X2, l.Y2);
          }
          EXPECT_EQ(ours, qt);
        }
      }
    }
  }
}

// A text is cut at its rectangle and nothing drawn after it is: with or without a clip of
// the painter's own (a rectangle left out), which stays as it was.
TEST(Canvas, TextRectClipsItsTextOnly) {
  for (const bool excluded : {false, true}) {
    SCOPED_TRACE(excluded ? "a rectangle left out" : "no clip of the painter's own");
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      TCanvas canvas;
      canvas.SetPainter(&p);
      if (excluded) canvas.ExcludeClipRect(TRect{100, 0, 120, 40});
      canvas.Font()->SetHeight(-24);
      canvas.Brush()->SetStyle(bsClear);
      canvas.TextRect(TRect{0, 0, 12, 40}, 0, 0, QStringLiteral("WWWW"));
      canvas.Brush()->SetColor(clBlue);
      canvas.FillRect(TRect{40, 0, 120, 40});
      canvas.SetPainter(nullptr);
    }
    int inside = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 120; ++x) {
        const QRgb px = image.pixel(x, y) & 0xFFFFFF;
        if (x < 12) inside += px != 0xFFFFFF;
        else if (x < 40) ASSERT_EQ(px, 0xFFFFFFu) << x << "," << y;
        else if (excluded && x >= 100) ASSERT_EQ(px, 0xFFFFFFu) << x << "," << y;
        else ASSERT_EQ(px, 0x0000FFu) << x << "," << y;
      }
    }
    EXPECT_GT(inside, 20);
  }
}

// The widths measured are kept only while the font stays the same: a change of size, style
// or family measures anew, a change of colour alone does not change a width.
TEST(Canvas, TextWidthFollowsTheFont) {
  TCanvas canvas;
  const QString text = QStringLiteral("Организация 2969");
  const auto qtWidth = [&](const QString& t) {
    return QFontMetrics(canvas.Font()->ToQFont()).horizontalAdvance(t);
  };
  canvas.Font()->SetHeight(-11);
  const int narrow = canvas.TextWidth(text);
  EXPECT_EQ(narrow, qtWidth(text));
  EXPECT_EQ(canvas.TextWidth(text), narrow);
  EXPECT_EQ(canvas.TextWidth(text.left(5)), qtWidth(text.left(5)));
  canvas.Font()->SetHeight(-22);
  EXPECT_EQ(canvas.TextWidth(text), qtWidth(text));
  EXPECT_GT(canvas.TextWidth(text), narrow);
  canvas.Font()->SetStyle(TFontStyles{fsBold});
  EXPECT_EQ(canvas.TextWidth(text), qtWidth(text));
  TFont small;
  small.SetHeight(-11);
  canvas.Font()->Assign(&small);
  EXPECT_EQ(canvas.TextWidth(text), narrow);
  // Texts in turn, a colour between them, then another family under the same size.
  const QString digits = QStringLiteral("1234567890");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(canvas.TextWidth(digits), qtWidth(digits));
    EXPECT_EQ(canvas.TextWidth(text), narrow);
    small.SetColor(round == 0 ? clRed : clBlue);
    canvas.Font()->Assign(&small);
  }
  small.SetName(QStringLiteral("Courier New"));
  canvas.Font()->Assign(&small);
  const int mono = canvas.TextWidth(text);
  EXPECT_EQ(mono, qtWidth(text));
  EXPECT_NE(mono, narrow);
  canvas.Font()->SetName(QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(canvas.TextWidth(text), narrow);
}

// Characters typed into a cell, each where the focus is when it is typed: the first opens the
// editor in place of the cell's text (masked or not), the others follow it there.
TEST(StringGridWidget, TypingIntoACellReplacesItsText) {
  const auto typeAtFocus = [](const QString& text) {
    for (const QChar c : text) {
      QKeyEvent e(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &e);
    }
  };
  TStringGrid plain(nullptr);
  TMaskGrid masked;
  masked.Mask = QStringLiteral("00.00.0000;1;_");
  masked.Value = QStringLiteral("12.03.2024");
  struct Case {
    TCustomGrid* grid;
    const char* typed;
    const char* shown;
  } cases[] = {{&plain, "abc", "abc"}, {&masked, "0104", "01.04.____"}};
  plain.SetCells(1, 1, "hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TCustomGrid& grid = *c.grid;
    grid.SetBounds(0, 0, 300, 200);
    grid.SetOptions(grid.Options() + TGridOptions{goEditing});
    auto* area = dynamic_cast<QAbstractScrollArea*>(grid.Widget());
    ASSERT_NE(area, nullptr);
    area->show();
    QApplication::setActiveWindow(area);
    area->setFocus();
    QApplication::processEvents();
    grid.SetViewportSize(area->viewport()->width(), area->viewport()->height());
    typeAtFocus(QString::fromLatin1(c.typed));
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.EditorText(), c.shown);
    EXPECT_EQ(QApplication::focusWidget(), gridwidget::EditorWidget(area));
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(gridwidget::EditorWidget(plain.Widget()), &enter);
  EXPECT_EQ(plain.Cells(1, 1), "abc");
}

// A paint that fails (a lookup met a lost session) shows its error after the paint, not from
// inside it: the message box's loop would paint the window again within the paint. A grid and
// a control of its own painting alike.
class PaintErrors : public UiTest {};

TEST_F(PaintErrors, AFailedPaintShowsItsErrorAfterThePaint) {
  // Set once the widget is shown: its first paint succeeds.
  static bool failing = false;
  struct TFailingGrid : TStringGrid {
    using TStringGrid::TStringGrid;
    void DrawCell(int, int, const TRect&, TGridDrawState) override {
      if (failing) throw Exception(QStringLiteral("from a grid's paint"));
    }
  };
  struct TFailingControl : TCustomControl {
    using TCustomControl::TCustomControl;
    void Paint() override {
      if (failing) throw Exception(QStringLiteral("from a control's paint"));
    }
  };
  TFailingGrid grid(nullptr);
  TFailingControl control(nullptr);
  for (QWidget* w : {grid.Widget(), control.Widget()}) {
    failing = false;
    QWidget window;
    w->setParent(&window);
    w->setGeometry(0, 0, 200, 100);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid.SetViewportSize(200, 100);
    QApplication::processEvents();
    headless_.Requests.clear();
    failing = true;
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    (area != nullptr ? area->viewport() : w)->repaint();
    EXPECT_TRUE(headless_.Requests.empty()) << "a box from inside the paint";
    QApplication::processEvents();
    EXPECT_FALSE(headless_.Requests.empty());
    if (!headless_.Requests.empty()) {
      EXPECT_TRUE(headless_.Requests[0].Text.startsWith(QStringLiteral("from a ")))
          << headless_.Requests[0].Text.toStdString();
    }
    failing = false;
    w->setParent(nullptr);
  }
}

// After the failed paint's error the widget is painted again, so that what the failure left
// undrawn does not stay blank (the server came back); a paint that fails again tells nothing
// more, so a server still away brings one box, not one after every other.
TEST_F(PaintErrors, AFailedPaintIsPaintedAgainAfterItsErrorOnce) {
  struct TFlakyGrid : TStringGrid {
    using TStringGrid::TStringGrid;
    int failures = 0;
    int drawn = 0;
    void DrawCell(int, int, const TRect&, TGridDrawState) override {
      if (failures > 0) {
        --failures;
        throw Exception(QStringLiteral("lost"));
      }
      ++drawn;
    }
  };
  for (int failures : {1, 1000}) {
    TFlakyGrid grid(nullptr);
    QWidget window;
    grid.Widget()->setParent(&window);
    grid.Widget()->setGeometry(0, 0, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid.SetViewportSize(200, 100);
    QApplication::processEvents();
    headless_.Requests.clear();
    grid.failures = failures;
    grid.drawn = 0;
    static_cast<QAbstractScrollArea*>(grid.Widget())->viewport()->repaint();
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
    EXPECT_EQ(headless_.Requests.size(), 1u) << failures;
    if (failures == 1) {
      EXPECT_GT(grid.drawn, 0) << "not painted again after the error";
    }
    grid.Widget()->setParent(nullptr);
  }
}

// A closing editor hands the keyboard back to its grid, not to the next widget of the window:
// after Escape, and after a commit that brought up a message box over the window.
TEST(StringGridWidget, AClosingEditorGivesTheKeyboardBackToItsGrid) {
  QWidget window;
  auto* other = new QLineEdit(&window);  // first in the window's focus chain
  TStringGrid grid(nullptr);
  grid.SetOptions(grid.Options() + TGridOptions{goEditing});
  auto* area = dynamic_cast<QAbstractScrollArea*>(grid.Widget());
  ASSERT_NE(area, nullptr);
  area->setParent(&window);
  area->setGeometry(0, 30, 300, 200);
  window.show();
  QApplication::setActiveWindow(&window);
  area->setFocus();
  QApplication::processEvents();
  grid.SetViewportSize(area->viewport()->width(), area->viewport()->height());
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(area, &f2);
  QWidget* edit = gridwidget::EditorWidget(area);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), edit);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(edit, &escape);
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(QApplication::focusWidget(), area);

  grid.ShowEditor();
  ASSERT_EQ(QApplication::focusWidget(), edit);
  QWidget box;
  box.show();
  QApplication::setActiveWindow(&box);
  grid.HideEditor();
  QApplication::setActiveWindow(&window);  // the box closed
  EXPECT_EQ(QApplication::focusWidget(), area);
  EXPECT_NE(QApplication::focusWidget(), other);
}

}  // namespace

// The editor opens on what OnGetEditText gives, typing reaches the cell and OnSetEditText, and
// the objects kept with cells follow a moved column as the texts do.
TEST(StringGrid, EditTextEventsAndObjectsFollowTheCells) {
  TStringGrid grid(nullptr);
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetOptions(grid.Options() + TGridOptions{goEditing});
  TStringGrid marker(nullptr);
  grid.SetCells(1, 1, "shown");
  grid.SetObjects(1, 1, &marker);
  struct TProbe : TObject {
    QStringList log;
    void Get(TObject*, int col, int row, QString& value) {
      log << QStringLiteral("get %1,%2 %3").arg(col).arg(row).arg(value);
      value = "raw";
    }
    void Set(TObject*, int col, int row, const QString& value) {
      log << QStringLiteral("set %1,%2 %3").arg(col).arg(row).arg(value);
    }
  } probe;
  grid.OnGetEditText.Bind<&TProbe::Get>(&probe);
  grid.OnSetEditText.Bind<&TProbe::Set>(&probe);
  grid.FocusCell(1, 1, true);
  grid.ShowEditor();
  EXPECT_EQ(grid.EditorText(), "raw");
  grid.EditorTextChanged("typed");
  EXPECT_EQ(grid.Cells(1, 1), "typed");
  EXPECT_EQ(probe.log.join('|'), "get 1,1 shown|set 1,1 typed");
  grid.HideEditor();
  grid.MoveColumn(1, 2);
  EXPECT_EQ(grid.Cells(2, 1), "typed");
  EXPECT_EQ(grid.Objects(2, 1), &marker);
  EXPECT_EQ(grid.Objects(1, 1), nullptr);
}
