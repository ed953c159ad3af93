/*
 * Builds the filter group box's displayed caption from its plain caption and the linked dataset's
 * record count and filter text. The data link calls UpdateCaption when the dataset opens, closes,
 * changes or changes its record count. Each setter calls it as well, so the shown text is always
 * rebuilt from stored state.
 */
#include "group_boxes.h"

#include "core/toolbox.h"
#include "db/interfaces.h"
#include "platform/data/dataset.h"

ORV_DESCRIBE(TOrvGroupBox) {
  c.Prop("BorderWidth", &TOrvGroupBox::BorderWidth, &TOrvGroupBox::SetBorderWidth).Default(1);
}

// BorderWidth starts at 1, which matches the default the description gives it.
TOrvGroupBox::TOrvGroupBox(TComponent* owner) : TGroupBox(owner) { SetBorderWidth(1); }

void TFilterGroupBoxDataLink::ActiveChanged() { box_->UpdateCaption(); }
void TFilterGroupBoxDataLink::DataSetChanged() { box_->UpdateCaption(); }
void TFilterGroupBoxDataLink::RecordCountChanged() { box_->UpdateCaption(); }

ORV_DESCRIBE(TOrvFilterGroupBox) {
  c.Prop("Caption", &TOrvFilterGroupBox::PlainCaption, &TOrvFilterGroupBox::SetText);
  c.Prop("DataSource", &TOrvFilterGroupBox::DataSource, &TOrvFilterGroupBox::SetDataSource);
  c.Prop("FilterVisible", &TOrvFilterGroupBox::FilterVisible, &TOrvFilterGroupBox::SetFilterVisible)
      .Default(1);
  c.Prop("RecCountVisible", &TOrvFilterGroupBox::RecCountVisible,
         &TOrvFilterGroupBox::SetRecCountVisible)
      .Default(1);
}

TOrvFilterGroupBox::TOrvFilterGroupBox(TComponent* owner)
    : TOrvGroupBox(owner), link_(std::make_unique<TFilterGroupBoxDataLink>(this)) {}

// Unhooks the link from its data source before the box and its owned link go away.
TOrvFilterGroupBox::~TOrvFilterGroupBox() { link_->SetDataSource(nullptr); }

void TOrvFilterGroupBox::SetText(const QString& v) {
  plainCaption_ = v;
  UpdateCaption();
}

void TOrvFilterGroupBox::SetDataSource(TDataSource* v) {
  // Assigning the current source again returns early, so no second free notification is requested.
  if (v == DataSource()) return;
  link_->SetDataSource(v);
  if (v != nullptr) v->FreeNotification(this);
  UpdateCaption();
}

void TOrvFilterGroupBox::SetFilterVisible(bool v) {
  filterVisible_ = v;
  UpdateCaption();
}

void TOrvFilterGroupBox::SetRecCountVisible(bool v) {
  recCountVisible_ = v;
  UpdateCaption();
}

void TOrvFilterGroupBox::UpdateCaption() {
  const QString current = TOrvGroupBox::GetText();
  QString text;
  // When either the shown caption or the plain one is exactly "&", the text stays empty and the
  // box shows no caption.
  if (current != QLatin1String("&") && plainCaption_ != QLatin1String("&")) {
    // Example: plain caption "Orders", 12 records and filter text "x" give "Orders [12]  x".
    text = plainCaption_;
    TDataSet* ds = link_->DataSet();
    if (ds != nullptr && ds->Active()) {
      // A count the server is still making shows once it is in.
      if (recCountVisible_ && ds->IsSequenced())
        text += QStringLiteral(" [%1]").arg(ds->RecordCount());
      IInterface* intf = nullptr;
      if (filterVisible_ && orvsys::GetIntf(ds, IListFilter::IID, intf))
        if (auto* filter = dynamic_cast<IListFilter*>(intf))
          text += QStringLiteral("  ") + filter->GetFilterText();
    }
  }
  // Compares against the shown caption, so an unchanged result leaves the box as it is.
  if (text != current) TOrvGroupBox::SetText(text);
}

void TOrvFilterGroupBox::Notification(TComponent* component, TOperation operation) {
  TOrvGroupBox::Notification(component, operation);
  // Once the watched data source is freed, the link lets go of it and no longer refers to a
  // removed component.
  if (operation == opRemove && component != nullptr && component == DataSource())
    link_->SetDataSource(nullptr);
}
