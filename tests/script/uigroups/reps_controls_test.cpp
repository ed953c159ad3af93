// The report dialogs' control helpers.
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "reports/lang/dialog_helpers.h"

#include <gtest/gtest.h>

namespace {

// Item-height handler: item 1 gets 30, every other item keeps the height it was given.
class Measurer : public TComponent {
  ORV_CLASS(Measurer, TComponent)
  explicit Measurer(TComponent* owner = nullptr) : TComponent(owner) {}
  void Measure(TObject*, int index, int& height) { height = index == 1 ? 30 : height; }
};
ORV_DESCRIBE(Measurer) {}

TEST(RepsControls, TextExtentsListHeightsParentsAndShadows) {
  TRecordingCanvas canvas;
  TFont font;
  font.SetSize(14);
  int w = 0, h = 0;
  // The recording canvas gives fixed character sizes, so the three-letter text measures 3 *
  // CharWidth by CharHeight, and the canvas keeps the measured font's size 14.
  orvReps_Lib::MeasureText(&canvas, &font, "абв", w, h);
  EXPECT_EQ(w, 3 * TRecordingCanvas::CharWidth);
  EXPECT_EQ(h, TRecordingCanvas::CharHeight);
  EXPECT_EQ(canvas.Font()->Size(), 14);

  TListBox list(nullptr);
  list.SetItemHeight(16);
  list.Items()->SetText("a\r\nb\r\nc");
  // Two plus each item's height: 2 + 3 * 16 = 50; with the handler bound below, item 1 becomes 30,
  // giving 2 + 16 + 30 + 16 = 64.
  EXPECT_EQ(orvReps_Lib::ListItemsHeight(&list), 2 + 3 * 16);
  Measurer m;
  list.OnMeasureItem.Bind<&Measurer::Measure>(&m);
  EXPECT_EQ(orvReps_Lib::ListItemsHeight(&list), 2 + 16 + 30 + 16);

  auto* form = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetParent(panel);
  // The search goes up through the parents, edit to panel to form; a form matches TCustomForm as
  // its ancestor, and nullptr comes back when no parent matches or, for the form, when there is no
  // parent.
  EXPECT_EQ(orvReps_Lib::FindParentOfClass(edit, TPanel::StaticClass()), panel);
  EXPECT_EQ(orvReps_Lib::FindParentOfClass(edit, TCustomForm::StaticClass()), form);
  EXPECT_EQ(orvReps_Lib::FindParentOfClass(edit, TListBox::StaticClass()), nullptr);
  EXPECT_EQ(orvReps_Lib::FindParentOfClass(form, TPanel::StaticClass()), nullptr);
  form->Free();

  orvReps_Lib::TCreateParams params{1, 2, 3};
  orvReps_Lib::AddDropShadow(params);
  // Adding the drop shadow leaves this window class style at 3.
  EXPECT_EQ(params.WindowClassStyle, 3);
}

}  // namespace
