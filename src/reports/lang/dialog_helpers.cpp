/*
 * Small helpers for report dialog controls: text extents on a canvas, the height a list box's
 * items need, the nearest windowed ancestor of a class, and a drop-shadow class style that is
 * never added here.
 */
#include "reports/lang/dialog_helpers.h"

#include "platform/classes/typinfo.h"

namespace orvReps_Lib {

void MeasureText(TCanvas* canvas, TFont* font, const QString& text, int& width, int& height) {
  if (font != nullptr) canvas->SetFont(font);
  width = canvas->TextWidth(text);
  height = canvas->TextHeight(text);
}

int ListItemsHeight(TCustomListBox* list) {
  // With no BorderStyle property the border counts as 2, and with one, any style other than
  // bsSingle gives 0.
  int border = 2;
  if (const TPropInfo* p = GetPropInfo(list, QStringLiteral("BorderStyle")))
    border = GetOrdProp(list, p) == bsSingle ? 2 : 0;
  int total = border;
  for (int i = 0; i < list->Items()->Count(); ++i) {
    int h = list->ItemHeight();
    // Each item starts from ItemHeight and the handler may change it: three items of 16 under a
    // single border give 2 + 48 = 50.
    list->OnMeasureItem(list, i, h);
    total += h;
  }
  return total;
}

TWinControl* FindParentOfClass(TControl* control, TClass cls) {
  // The walk starts at the parent, so the control itself is never returned even when it is of the
  // class.
  for (TWinControl* p = control != nullptr ? control->Parent() : nullptr; p != nullptr;
       p = p->Parent())
    if (p->InheritsFrom(cls)) return p;
  return nullptr;
}

bool SystemSupportsDropShadow() { return false; }

void AddDropShadow(TCreateParams& params) {
  if (SystemSupportsDropShadow()) params.WindowClassStyle |= kDropShadowClassStyle;
}

}  // namespace orvReps_Lib
