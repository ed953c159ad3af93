/*
 * Two grid input helpers: one pastes text into an open cell editor a character at a time, and one
 * decides whether a typed key searches the current column.
 */
#include "controls/grid_input.h"

#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/grids.h"

namespace gridinput {

void PasteIntoOpenEditor(TCustomGrid* grid, const QString& text) {
  bool typedOver = false;
  for (const QChar ch : text) {
    if (!grid->EditorMode()) return;
    // Each character is tried as a type-over until one is accepted. After that, later characters
    // go through EditorKeyPress so they are added after it.
    if (typedOver ? grid->EditorKeyPress(ch) : grid->EditorTypeOver(ch)) typedOver = true;
  }
}

bool SearchesColumn(TOrvCustomDBGrid* grid) {
  if (dynamic_cast<TOrvFlatDBGrid*>(grid) == nullptr) return false;
  TField* field = grid->SelectedField();
  TDataSet* ds = grid->DataSet();
  return field != nullptr && ds != nullptr && !InEditOrInsert(ds->State()) &&
         field->FieldKind() == fkData &&
         (field->DataType() == ftString || field->DataType() == ftWideString ||
          field->DataType() == ftFixedChar);
}

}  // namespace gridinput
