/*
 * Places a frame either in its own group box or on a tab sheet of a page control, which may be
 * held by a tab frame. Once the frame has a tab sheet, it follows the page control's owner and
 * shows its caption and image on the sheet; otherwise they go to the group box and the view
 * action. Showing the tab, or running the view action, opens the datasets of the frame's
 * data-aware tree views and makes its grids reapply access. Hiding the tab closes the datasets
 * behind its controls when CloseDataSets is set. The data-aware variant keeps its data source on
 * the group box and opens that dataset once DataSetAllowed agrees.
 */
#include "group_box_frames.h"

#include "controls/access_aware_controls.h"
#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "core/toolbox.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/ui/forms.h"
#include "platform/ui/pagecontrols.h"
#include "platform/ui/treeviews.h"
#include "controls/db_tree_view.h"
#include "script/application.h"

// Each entry publishes a field, an accessor pair or a method under a name; CloseDataSets and
// OpenDataSets go straight through the frame's public flags.
ORV_DESCRIBE(TGroupBoxFrame) {
  c.Field("GroupBox", &TGroupBoxFrame::GroupBox);
  c.Field("ViewFrameAction", &TGroupBoxFrame::ViewFrameAction);
  c.Prop("Caption", &TGroupBoxFrame::Caption, &TGroupBoxFrame::SetCaption);
  c.Prop(
       "CloseDataSets", [](const TGroupBoxFrame* f) { return f->CloseDataSets; },
       [](TGroupBoxFrame* f, bool v) { f->CloseDataSets = v; })
      .Default(0);
  c.Prop("ImageIndex", &TGroupBoxFrame::ImageIndex, &TGroupBoxFrame::SetImageIndex).Default(-1);
  c.Prop(
       "OpenDataSets", [](const TGroupBoxFrame* f) { return f->OpenDataSets; },
       [](TGroupBoxFrame* f, bool v) { f->OpenDataSets = v; })
      .Default(1);
  c.Prop("ShortCut", &TGroupBoxFrame::ShortCut, &TGroupBoxFrame::SetShortCut);
  c.Prop(
      "VisField", [](const TGroupBoxFrame* f) { return f->VisField; },
      [](TGroupBoxFrame* f, const QString& v) { f->VisField = v; });
  c.Prop("VisDataSource", &TGroupBoxFrame::VisDataSource, &TGroupBoxFrame::SetVisDataSource);
  c.Method("ViewFrameActionExecute", &TGroupBoxFrame::ViewFrameActionExecute);
  c.Method("TabShow", &TGroupBoxFrame::TabShow);
  c.Method("TabHide", &TGroupBoxFrame::TabHide);
}

ORV_DESCRIBE(TDBGroupBoxFrame) {
  c.Prop("DataSource", &TDBGroupBoxFrame::DataSource, &TDBGroupBoxFrame::SetDataSource);
}


namespace {

// A tab frame counts through the page control it holds, so either owner sends the frame onto a tab
// sheet.
TPageControl* PageControlOf(TComponent* value) {
  if (auto* pc = dynamic_cast<TPageControl*>(value)) return pc;
  if (auto* tabs = dynamic_cast<TTabFrame*>(value)) return tabs->PageControl;
  return nullptr;
}

// Runs back to front, closing the dataset behind any child's DataSource property, then recursing;
// a tree view is skipped together with everything inside it.
void CloseWalk(TWinControl* parent) {
  for (int i = parent->ControlCount() - 1; i >= 0; --i) {
    auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (child == nullptr || dynamic_cast<TTreeView*>(child) != nullptr) continue;
    auto* source = dynamic_cast<TDataSource*>(
        orvsys::GetObjectPropByName(QStringLiteral("DataSource"), child, TDataSource::StaticClass()));
    if (TDataSet* ds = orvdbutils::DataSetOf(source)) ds->Close();
    CloseWalk(child);
  }
}

// Unlike CloseWalk, it opens only the datasets of data-aware tree views, grids just reapply their
// access, and every child is recursed into.
void OpenWalk(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (child == nullptr) continue;
    if (auto* tree = dynamic_cast<TDBTreeView*>(child)) {
      if (TDataSet* ds = orvdbutils::DataSetOf(tree->DataSource())) ds->Open();
    } else if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(child)) {
      grid->ApplyAccess();
    }
    OpenWalk(child);
  }
}

}  // namespace

void TGroupBoxFrame::AfterConstruction() {
  TActionFrame::AfterConstruction();
  OpenDataSets = true;
  // A frame created by a page control or a tab frame puts itself on a tab sheet at once.
  if (TPageControl* pc = PageControlOf(Owner())) SetParentComponent(pc);
}

// The sheet is held as an object handle and looked up on each call, so Notification can forget it
// by zeroing the handle.
TTabSheet* TGroupBoxFrame::TabSheet() const {
  return dynamic_cast<TTabSheet*>(TObject::FromHandle(tabSheet_));
}

TDataSource* TGroupBoxFrame::VisDataSource() const {
  return dynamic_cast<TDataSource*>(TObject::FromHandle(visDataSource_));
}
void TGroupBoxFrame::SetVisDataSource(TDataSource* source) {
  visDataSource_ = source != nullptr ? source->ObjectHandle() : 0;
}

// A sheet already in a page control is adopted. A page control gets the frame's current sheet, or
// a new one owned by the control's owner. Anything else becomes a plain parent.
void TGroupBoxFrame::SetParentComponent(TComponent* value) {
  if (auto* sheet = dynamic_cast<TTabSheet*>(value)) {
    if (sheet->PageControl() != nullptr) AdoptTabSheet(sheet);
    return;
  }
  if (TPageControl* pc = PageControlOf(value)) {
    TTabSheet* sheet = TabSheet();
    if (sheet == nullptr) {
      sheet = new TOrvTabSheet(pc->Owner());
      sheet->SetPageControl(pc);
    }
    if (sheet->PageControl() != nullptr) AdoptTabSheet(sheet);
    return;
  }
  TActionFrame::SetParentComponent(value);
}

void TGroupBoxFrame::AdoptTabSheet(TTabSheet* sheet) {
  // The free notification moves with the frame to its new sheet, so Notification zeroes the right
  // handle.
  if (TTabSheet* old = TabSheet(); old != nullptr && old != sheet) old->RemoveFreeNotification(this);
  tabSheet_ = sheet->ObjectHandle();
  sheet->FreeNotification(this);
  sheet->OnShow.Bind<&TGroupBoxFrame::TabShow>(this);
  sheet->OnHide.Bind<&TGroupBoxFrame::TabHide>(this);
  // The frame belongs where its page control belongs, like the sheet.
  TComponent* target = sheet->PageControl()->Owner();
  if (target != nullptr && target != Owner() && target != this) {
    if (Owner() != nullptr) Owner()->RemoveComponent(this);
    target->InsertComponent(this);
  }
  SetParent(sheet);
  // Setting the caption again, now under a tab sheet, moves it onto the sheet and leaves the group
  // box showing only "&".
  SetCaption(Caption());
  SetImageIndex(-1);
}

void TGroupBoxFrame::Notification(TComponent* component, TOperation operation) {
  TActionFrame::Notification(component, operation);
  if (operation == opRemove && component != nullptr && component->ObjectHandle() == tabSheet_)
    tabSheet_ = 0;
}

void TGroupBoxFrame::BackOntoTabSheet() {
  TTabSheet* sheet = TabSheet();
  if (sheet != nullptr && Parent() != sheet) SetParent(sheet);
}

QString TGroupBoxFrame::Caption() const {
  return ViewFrameAction != nullptr ? ViewFrameAction->Caption() : QString();
}

// On a sheet, the sheet shows the caption, and the view action is hidden but keeps the text.
// Otherwise the caption "&" hides the view action.
void TGroupBoxFrame::SetCaption(const QString& value) {
  BackOntoTabSheet();
  if (auto* sheet = dynamic_cast<TTabSheet*>(Parent())) {
    if (ViewFrameAction != nullptr) ViewFrameAction->SetVisible(false);
    sheet->SetCaption(value);
    if (ViewFrameAction != nullptr) ViewFrameAction->SetCaption(value);
    if (GroupBox != nullptr) GroupBox->SetText(QStringLiteral("&"));
    return;
  }
  if (ViewFrameAction != nullptr) {
    ViewFrameAction->SetVisible(value != QLatin1String("&"));
    ViewFrameAction->SetCaption(value);
  }
  if (GroupBox != nullptr) GroupBox->SetText(value);
}

int TGroupBoxFrame::ImageIndex() const {
  return ViewFrameAction != nullptr ? ViewFrameAction->ImageIndex() : -1;
}

void TGroupBoxFrame::SetImageIndex(int value) {
  BackOntoTabSheet();
  if (auto* sheet = dynamic_cast<TTabSheet*>(Parent())) sheet->SetImageIndex(value);
  if (ViewFrameAction == nullptr) return;
  ViewFrameAction->SetImageIndex(value);
  // Any image change shows the view action again, also on a tab sheet where SetCaption hid it.
  ViewFrameAction->SetVisible(true);
}

QString TGroupBoxFrame::ShortCut() const {
  return ViewFrameAction != nullptr ? ShortCutToText(ViewFrameAction->ShortCut()) : QString();
}
void TGroupBoxFrame::SetShortCut(const QString& text) {
  if (ViewFrameAction != nullptr) ViewFrameAction->SetShortCut(TextToShortCut(text));
}

void TGroupBoxFrame::VisibleChanging() {
  TActionFrame::VisibleChanging();
  auto* sheet = dynamic_cast<TTabSheet*>(Parent());
  // A sheet outside a page control or without a tab (TabIndex -1) is left alone. Otherwise a
  // visibility change brings the sheet to the front and lets a tab frame owner fit its height.
  if (sheet == nullptr || sheet->PageControl() == nullptr || sheet->TabIndex() == -1) return;
  sheet->PageControl()->SetActivePage(sheet);
  if (auto* tabs = dynamic_cast<TTabFrame*>(sheet->Owner())) tabs->AdjustHeight();
}

// A handler assigned to the view action replaces the default show, so a tab switch and the menu
// run the same code.
void TGroupBoxFrame::TabShow(TObject* sender) {
  if (ViewFrameAction != nullptr && ViewFrameAction->OnExecute.Assigned())
    ViewFrameAction->OnExecute(sender);
  else
    ViewFrameActionExecute(sender);
}

void TGroupBoxFrame::TabHide(TObject*) {
  if (CloseDataSets) CloseFrameDataSets();
}

void TGroupBoxFrame::ViewFrameActionExecute(TObject* sender) {
  BackOntoTabSheet();
  auto* sheet = dynamic_cast<TTabSheet*>(Parent());
  if (sheet != nullptr && sheet->PageControl() != nullptr) {
    TPageControl* pc = sheet->PageControl();
    // From the menu, the page being left closes its datasets when its frame asks for it.
    // A user's switch shows the new page after the old one has gone (TabHide closes it).
    TTabSheet* leaving = dynamic_cast<TBasicAction*>(sender) != nullptr ? pc->ActivePage() : nullptr;
    if (leaving != nullptr && leaving->ControlCount() > 0)
      if (auto* frame = dynamic_cast<TGroupBoxFrame*>(leaving->Controls(0));
          frame != nullptr && frame->CloseDataSets)
        frame->CloseFrameDataSets();
    if (dynamic_cast<TBasicAction*>(sender) != nullptr && sheet->TabIndex() != -1)
      pc->SetActivePage(sheet);
  } else if (Parent() != nullptr) {
    // Outside a page control the action toggles the parent's visibility, and the action's check
    // mark follows it.
    Parent()->SetVisible(!Parent()->Visible());
    if (ViewFrameAction != nullptr) ViewFrameAction->SetChecked(Parent()->Visible());
  }
  // OpenDataSets is set in AfterConstruction, so by default every show opens the frame's tree view
  // datasets.
  if (OpenDataSets) OpenFrameDataSets();
}

void TGroupBoxFrame::OpenFrameDataSets() { OpenWalk(this); }
void TGroupBoxFrame::CloseFrameDataSets() { CloseWalk(this); }

// Null when there is no application or no root, or when what the path names is not a data source.
TDataSource* TDBGroupBoxFrame::RootSourceAt(const QString& path) {
  TOrvApp* app = orvlib99::FindOrvApp();
  TOrvRoot* root = app != nullptr ? app->GetLastRoot() : nullptr;
  return root != nullptr ? dynamic_cast<TDataSource*>(orvsys::FindComponentByPath(root, path))
                         : nullptr;
}

TDataSource* TDBGroupBoxFrame::DataSource() const {
  return GroupBox != nullptr ? GroupBox->DataSource() : nullptr;
}

void TDBGroupBoxFrame::SetDataSource(TDataSource* value) {
  if (GroupBox != nullptr) GroupBox->SetDataSource(value);
}

void TDBGroupBoxFrame::ViewFrameActionExecute(TObject* sender) {
  TGroupBoxFrame::ViewFrameActionExecute(sender);
  // The frame's own dataset opens after the walk whatever OpenDataSets says, but only when
  // DataSetAllowed agrees.
  if (TDataSet* ds = orvdbutils::DataSetOf(DataSource()); ds != nullptr && DataSetAllowed())
    ds->Open();
}
