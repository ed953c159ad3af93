// The accountant's invoice on a small desktop's screen (1024x700, main.cpp), the main window as
// the client opens it there: the card's captions whole, two-line ones with both lines, and the
// lines' columns inside their grid.
#include "workday.h"

#include "screens/record_tree_frames.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace {

// The fixture as the other workday tests use it, but with LargeWindow false, so the main window
// opens at the size the client picks for this screen.
class SmallScreen : public Workday {
 protected:
  bool LargeWindow() const override { return false; }
};

TEST_F(SmallScreen, TheInvoicesCardAndLinesShowTheirTextsWhole) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The screen must be exactly 1024x700, and the window's frame, decorations included, must fit
  // inside it.
  ASSERT_EQ(area.size(), QSize(1024, 700));
  EXPECT_TRUE(area.contains(client().Window()->Widget()->frameGeometry()));
  Reach({200, 210, 2101});
  Shot(QStringLiteral("buh-invoice-1024x700.png"));

  auto* card = Panel<TRecGridFrame>("DocFrame");
  ASSERT_NE(card, nullptr);
  TOrvObjGrid* fields = card->DBGrid;
  // Captions are measured in the card's title font, both their height per line and each line's
  // width.
  const QFontMetrics titles(fields->TitleFont()->ToQFont());
  const int room = Area(fields)->viewport()->height();
  int twoLines = 0;
  for (int i = 0; i < fields->Columns()->Count(); ++i) {
    TOrvDBVector* field = fields->Column(i);
    if (!field->Visible()) continue;
    const QString caption = field->Title()->Caption();
    SCOPED_TRACE(caption.toStdString());
    // Any of the three line breaks splits a caption; a caption with one break needs twice the
    // font's height.
    const QStringList lines = caption.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() > 1) ++twoLines;
    // The card lists its fields down its rows, so each field's caption sits in column 0 of that
    // field's row.
    const TRect r = fields->CellRect(0, fields->VectorToGrid(i));
    EXPECT_FALSE(r.IsEmpty()) << "the caption is on screen";
    EXPECT_LE(r.Bottom, room) << "the caption ends inside the card";
    EXPECT_GE(r.Height(), int(lines.size()) * titles.height()) << "room for every line";
    for (const QString& line : lines) EXPECT_LE(titles.horizontalAdvance(line), r.Width());
  }
  EXPECT_GE(twoLines, 2) << "Сумма с НДС, В т.ч. НДС";

  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  const int width = Area(grid)->viewport()->width();
  int shown = 0;
  for (int i = 0; i < grid->Columns()->Count(); ++i) {
    TOrvDBVector* column = grid->Column(i);
    // Columns with no field are skipped and not counted.
    if (!column->Visible() || column->Field() == nullptr) continue;
    ++shown;
    SCOPED_TRACE(column->Title()->Caption().toStdString());
    // The last fixed row is the column's title, so the check holds even when the grid has no
    // lines.
    const TRect r = grid->CellRect(grid->VectorToGrid(i), grid->GetFixedRows() - 1);
    EXPECT_FALSE(r.IsEmpty()) << "the column is on screen";
    EXPECT_LE(r.Right, width) << "the column ends inside the grid";
  }
  EXPECT_GE(shown, 6);
}

}  // namespace
