/*
 * Makes the UI component classes known to the class registry in one call, RegisterUIClasses, which
 * gathers the classes declared across the control, form, menu, graphics, grid and toolbar headers.
 * It first maps the controls' item-list type to the string list class, then registers two lists of
 * classes. The data-aware controls and the dialogs are left to the registration functions of their
 * own headers.
 */
#include "uiclasses.h"

#include "comctrls.h"
#include "dbctrls.h"
#include "dialogs.h"
#include "forms.h"
#include "grids.h"
#include "menus.h"
#include "notebook.h"
#include "picture.h"
#include "richedits.h"
#include "toolbar.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/rtlclasses.h"

void RegisterUIClasses() {
  // The item lists of the controls are string lists to scripts and component text.
  RegisterClassForType(typeid(TControlStrings), StringListClass());
  // The ground the other classes stand on: control base classes, forms, frames and data modules,
  // menus, the drawing objects (font, pen, brush, canvas, bitmap, picture, icon) and the
  // application and screen objects. In this and the next list a class with a Custom ancestor
  // follows that ancestor, for example TCustomForm before TForm.
  RegisterClasses(
      {TControl::StaticClass(),       TWinControl::StaticClass(), TGraphicControl::StaticClass(),
       TCustomControl::StaticClass(), TCustomForm::StaticClass(), TForm::StaticClass(),
       TCustomFrame::StaticClass(),   TFrame::StaticClass(),      TDataModule::StaticClass(),
       TMenuItem::StaticClass(),      TMenu::StaticClass(),       TMainMenu::StaticClass(),
       TPopupMenu::StaticClass(),     TFont::StaticClass(),       TPen::StaticClass(),
       TBrush::StaticClass(),         TCanvas::StaticClass(),     TBitmap::StaticClass(),
       TPicture::StaticClass(),       TIcon::StaticClass(),       TApplication::StaticClass(),
       TScreen::StaticClass()});
  // The standard and common controls, from labels, edits and buttons through panels, image lists,
  // page controls, tree and list views, notebooks and toolbars to the month calendar and the
  // string grid.
  RegisterClasses({TCustomLabel::StaticClass(),
                   TLabel::StaticClass(),
                   TCustomEdit::StaticClass(),
                   TEdit::StaticClass(),
                   TCustomMemo::StaticClass(),
                   TMemo::StaticClass(),
                   TRichEdit::StaticClass(),
                   TCustomComboBox::StaticClass(),
                   TComboBox::StaticClass(),
                   TCustomListBox::StaticClass(),
                   TListBox::StaticClass(),
                   TButtonControl::StaticClass(),
                   TButton::StaticClass(),
                   TCustomCheckBox::StaticClass(),
                   TCheckBox::StaticClass(),
                   TRadioButton::StaticClass(),
                   TScrollBar::StaticClass(),
                   TCustomGroupBox::StaticClass(),
                   TGroupBox::StaticClass(),
                   TCustomPanel::StaticClass(),
                   TPanel::StaticClass(),
                   TBevel::StaticClass(),
                   TShape::StaticClass(),
                   TImage::StaticClass(),
                   TPaintBox::StaticClass(),
                   TSplitter::StaticClass(),
                   TTimer::StaticClass(),
                   TCustomRadioGroup::StaticClass(),
                   TRadioGroup::StaticClass(),
                   TRadioGroupEx::StaticClass(),
                   TBitBtn::StaticClass(),
                   TSpeedButton::StaticClass(),
                   TScrollingWinControl::StaticClass(),
                   TScrollBox::StaticClass(),
                   TCustomImageList::StaticClass(),
                   TImageList::StaticClass(),
                   TTabSheet::StaticClass(),
                   TPageControl::StaticClass(),
                   TStatusBar::StaticClass(),
                   TProgressBar::StaticClass(),
                   TCustomTreeView::StaticClass(),
                   TTreeView::StaticClass(),
                   TCustomListView::StaticClass(),
                   TListView::StaticClass(),
                   TPage::StaticClass(),
                   TNotebook::StaticClass(),
                   TTabControl::StaticClass(),
                   TToolBar::StaticClass(),
                   TToolButton::StaticClass(),
                   TMonthCalendar::StaticClass(),
                   TStringGrid::StaticClass()});
  // The data-aware controls and the dialog components keep their class lists beside them, and both
  // are registered after all the plain controls above.
  RegisterDBControlClasses();
  RegisterDialogClasses();
}
