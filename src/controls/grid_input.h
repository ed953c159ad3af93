#pragma once
// Input a grid takes other than a key at a time: text pasted into a cell's editor, and the
// read-only columns a typed key searches.
#include <QtCore/QString>

class TCustomGrid;
class TOrvCustomDBGrid;

namespace gridinput {

// Text pasted into the editor just opened on a cell (its text selected): typed over it a
// character at a time, each through the filter a typed key passes (no control character,
// the cell's own refusals, its mask and length). The caller brings the editor's widget up to
// date.
void PasteIntoOpenEditor(TCustomGrid* grid, const QString& text);

// Whether a key typed on the grid's current read-only column searches it: the flat grid
// searches text columns of stored data while no record is being edited.
bool SearchesColumn(TOrvCustomDBGrid* grid);

}  // namespace gridinput
