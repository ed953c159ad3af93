/*
 * Drives the value-pick dialog's two-column string grid. Column 0 is a narrow pointer column, and
 * column 1 holds the values, with the title in fixed row 0. SetItems fills the grid, and
 * SelectText and typed prefixes move the current row through ShowRow. OkBtnClick or a double click
 * ends the dialog with mrOk, and GetSelectedText then reads the current row. The typed prefix
 * lives in the form, but the tick source and the time of the last keystroke are file-scope, shared
 * by every instance.
 */
#include "search_value_form.h"

#include "controls/group_boxes.h"
#include "platform/ui/grids.h"
#include "platform/ui/graphics.h"
#include "platform/ui/typedchars.h"

#include <chrono>

ORV_DESCRIBE(TSearchSelectForm) {
  c.Field("DBGroupBox", &TSearchSelectForm::DBGroupBox);
  c.Field("SearchGrid", &TSearchSelectForm::SearchGrid);
  c.Method("SearchGridDblClick", &TSearchSelectForm::SearchGridDblClick);
  c.Method("OkBtnClick", &TSearchSelectForm::OkBtnClick);
  c.Method("WizCancelMIClick", &TSearchSelectForm::WizCancelMIClick);
  c.Method("SearchGridKeyPress", &TSearchSelectForm::SearchGridKeyPress);
  c.Method("SearchGridDrawCell", &TSearchSelectForm::SearchGridDrawCell);
  c.Method("SearchGridSelectCell", &TSearchSelectForm::SearchGridSelectCell);
}

namespace {

// Milliseconds of the steady clock, the default tick source; only differences between two readings
// are used.
qint64 SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Replaced through SetTickSource; a null source puts SteadyMs back.
TSearchSelectForm::TTickSource gTicks = &SteadyMs;
qint64 gLastTyped = 0;  // one for the whole program

// Drawing colors: the current row's pointer cell background, ordinary value cells, and the light
// and dark edges of the fixed cells' frame (the dark one also fills the pointer).
constexpr TColor kBack = 0xE6FFE6;
constexpr TColor kCell = 0xC0DCC0;
constexpr TColor kFrameLight = 0xF8AE2D;
constexpr TColor kFrameDark = 0xEA3A0F;

}  // namespace

void TSearchSelectForm::Loaded() {
  TResultForm::Loaded();
  if (SearchGrid == nullptr) return;
  // Column 0 only carries the current-row pointer, so it stays narrow.
  SearchGrid->SetColWidths(0, 11);
  SearchGrid->SetColWidths(1, 284);
  // The list has the keys: its first letters typed find a value (a blank among them would press
  // the button that had the focus otherwise).
  SetActiveControl(SearchGrid);
}

void TSearchSelectForm::SetTickSource(TTickSource source) {
  gTicks = source != nullptr ? source : &SteadyMs;
}

void TSearchSelectForm::SetItems(const QStringList& items) {
  if (SearchGrid == nullptr) return;
  // A list of the title alone still keeps one (empty) value row under the fixed one.
  SearchGrid->SetRowCount(std::max<int>(int(items.size()), 2));
  // Row 0 takes the title, so items {"Code","A","B"} give rows 0..2 with "A" on row 1; for items
  // {"Code"} alone, row 1 stays empty.
  for (int i = 0; i < items.size(); ++i) SearchGrid->SetCells(1, i, items[i]);
}

void TSearchSelectForm::ShowRow(int row) {
  SearchGrid->SetRow(row);
  // The highest top row that still fills the grid, never above 1. With 20 rows and 8 visible it is
  // 12, so row 15 shows from top row 12 while row 5 scrolls to the top.
  const int lastTop = std::max(1, SearchGrid->RowCount() - SearchGrid->VisibleRowCount());
  SearchGrid->SetTopRow(std::min(row, lastTop));
  SearchGrid->Invalidate();
}

void TSearchSelectForm::SelectText(const QString& text) {
  if (text.isEmpty() || SearchGrid == nullptr) return;
  // Only exact, case-sensitive matches count, and the title row is skipped; no match leaves the
  // current row as it was.
  for (int r = 1; r < SearchGrid->RowCount(); ++r) {
    if (SearchGrid->Cells(1, r) == text) {
      ShowRow(r);
      return;
    }
  }
}

QString TSearchSelectForm::GetSelectedText() const {
  return SearchGrid != nullptr ? SearchGrid->Cells(1, SearchGrid->Row()) : QString();
}

void TSearchSelectForm::SearchGridDblClick(TObject*) { SetModalResult(mrOk); }

void TSearchSelectForm::OkBtnClick(TObject* sender) {
  TResultForm::OkBtnClick(sender);
  SearchGridDblClick(sender);
}

void TSearchSelectForm::WizCancelMIClick(TObject*) {
  if (CancelBtn != nullptr) {
    CancelBtn->Click();
  } else {
    SetModalResult(mrCancel);
  }
}

void TSearchSelectForm::SearchGridKeyPress(TObject*, QChar& key) {
  // Backspace and Escape drop the typed prefix, and the next search starts again at the first
  // value row.
  if (key == QChar(8) || key == QChar(27)) {
    typed_.clear();
    searchStart_ = 1;
  } else if (IsTypedChar(key) && SearchGrid != nullptr) {
    const qint64 now = gTicks();
    // A pause of more than 2000 ms since the last key starts a new prefix; gLastTyped is shared by
    // every instance.
    if (now - gLastTyped > kPrefixPauseMs) {
      typed_.clear();
      searchStart_ = 1;
    }
    gLastTyped = now;
    // Once 32 characters are typed, further keys are swallowed without moving.
    if (typed_.size() < kMaxPrefix) {
      const QString prefix = typed_ + key;
      // The search starts at the row of the last match, so each extra letter only moves forward.
      // If the row found for "b" already begins with "be", typing "e" keeps it. The prefix grows
      // even when nothing matches.
      for (int r = searchStart_; r < SearchGrid->RowCount(); ++r) {
        if (SearchGrid->Cells(1, r).startsWith(prefix, Qt::CaseInsensitive)) {
          searchStart_ = r;
          ShowRow(r);
          break;
        }
      }
      typed_ = prefix;
    }
    gLastTyped = gTicks();
  }
  // The key is consumed in every case, so the grid's own handling never sees it.
  key = QChar();
}

void TSearchSelectForm::SearchGridDrawCell(TObject*, int col, int row, TRect rect,
                                           TGridDrawState state) {
  if (SearchGrid == nullptr) return;
  TCanvas* canvas = SearchGrid->Canvas();
  const bool current = row == SearchGrid->Row();
  const bool fixed = state.Contains(gdFixed);
  if (fixed) {
    canvas->Font()->SetColor(clCaptionText);
    // The current row's pointer cell gets the light background; other fixed cells get the grid's
    // fixed color.
    canvas->Brush()->SetColor(col == 0 && current ? kBack : SearchGrid->FixedColor());
  } else if (current && col == SearchGrid->Col() && SearchGrid->Focused()) {
    canvas->Font()->SetColor(clHighlightText);
    canvas->Brush()->SetColor(clHighlight);
  } else {
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetColor(kCell);
  }
  canvas->FillRect(rect);
  // The frame has light left and top edges and dark bottom and right ones; the current row's fixed
  // cell is drawn without it.
  if (fixed && !current) {
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(kFrameLight);
    canvas->MoveTo(rect.Left, rect.Top);
    canvas->LineTo(rect.Left, rect.Bottom - 1);
    canvas->Pen()->SetColor(kFrameDark);
    canvas->LineTo(rect.Right - 1, rect.Bottom - 1);
    canvas->LineTo(rect.Right - 1, rect.Top);
    canvas->Pen()->SetColor(kFrameLight);
    canvas->LineTo(rect.Left, rect.Top);
  }
  TRect inner{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  if (col == 0) {
    if (current && row > 0) {
      // The pointer of the current row.
      canvas->Brush()->SetColor(kFrameDark);
      const int mid = (inner.Top + inner.Bottom) / 2;
      canvas->FillRect(TRect{inner.Left + 1, mid - 3, inner.Left + 5, mid + 3});
    }
    return;
  }
  // Column 1 is the only text column; row 0's title is centered.
  const QString text = SearchGrid->Cells(1, row);
  int offset = 1;
  // Centering: an inner width of 282 and a text 100 wide give (282-100-1)/2+1 = 91. Text wider
  // than the cell starts at the inner left edge.
  if (fixed) offset = std::max(0, (inner.Right - inner.Left - canvas->TextWidth(text) - 1) / 2 + 1);
  canvas->TextRect(inner, inner.Left + offset, inner.Top + 1, text);
}

void TSearchSelectForm::SearchGridSelectCell(TObject*, int, int row, bool& canSelect) {
  if (SearchGrid != nullptr) {
    // The pointer cells of the old and the new current row are redrawn, so the pointer follows the
    // selection.
    SearchGrid->InvalidateCell(0, SearchGrid->Row());
    SearchGrid->InvalidateCell(0, row);
  }
  canSelect = true;
}
