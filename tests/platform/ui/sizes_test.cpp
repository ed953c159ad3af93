// Sizes of a component text at and past the ends of their ranges: the largest ones read, one
// more is refused naming the property and its line, and nothing overflows on the way.
#include "ui_test.h"

#include "platform/classes/reader.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/coords.h"
#include "platform/ui/panels.h"

namespace {

class Sizes : public UiTest {};

// A form with one panel; property is "Name.Prop = value" on the form or the panel.
QString FormText(const QString& formProp, const QString& panelProp) {
  return QStringLiteral("object F: TForm\n  %1\n  object P: TPanel\n    %2\n  end\nend\n")
      .arg(formProp, panelProp);
}

}  // namespace

TEST_F(Sizes, ExtremeSizesAreRefusedWithThePropertyNamed) {
  const struct {
    const char* form;
    const char* panel;
    const char* said;  // empty: reads
  } cases[] = {
      {"ClientWidth = 2147483647", "Left = 0",
       "Value 2147483647 is out of range for property ClientWidth of TForm (-1048576..1048576) "
       "at line 2"},
      {"Font.Height = -2147483648", "Left = 0",
       "Value -2147483648 is out of range for property Height of TFont (-16384..16384) at line 2"},
      {"ClientHeight = 10", "Width = -2147483648",
       "Value -2147483648 is out of range for property Width of TPanel (-1048576..1048576) at "
       "line 4"},
      {"Left = 0", "Font.Size = 2147483647", "property Size of TFont"},
      {"ClientWidth = 1048576", "Font.Height = -16384", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const QString text = FormText(QLatin1String(c.form), QLatin1String(c.panel));
    if (*c.said == 0) {
      TComponent* read = ReadComponentText(text, nullptr);
      auto* form = dynamic_cast<TForm*>(read);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Width(), kMaxCoord);  // the frame's width cut off at the range's end
      auto* panel = dynamic_cast<TPanel*>(form->FindComponent(QStringLiteral("P")));
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->Font()->ToQFont().pixelSize(), kMaxFontHeight);
      form->Free();
      continue;
    }
    try {
      ReadComponentText(text, nullptr);
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.said))) << e.Message().toStdString();
    }
  }
}

// Setters called by the program itself clamp what the text would refuse.
TEST_F(Sizes, SettersClampWhatTheTextRefuses) {
  TForm* form = NewForm(QStringLiteral("F"));
  form->SetClientWidth(2147483647);
  form->SetClientHeight(2147483647);
  EXPECT_EQ(form->Width(), kMaxCoord);
  EXPECT_EQ(form->Height(), kMaxCoord);
  form->Font()->SetHeight(-2147483647 - 1);
  EXPECT_EQ(form->Font()->ToQFont().pixelSize(), kMaxFontHeight);
  form->Font()->SetSize(2147483647);
  EXPECT_EQ(form->Font()->Height(), -kMaxFontHeight);
}
