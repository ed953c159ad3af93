/*
 * Builds the lookup selection for a report dialog cell: Start checks the list in the metadata
 * registry, creates a list dataset under a private holder component, sets its id and optional
 * parameters, opens it and hands a data source over it to a select-form start module. The holder
 * owns the list, source and start module, so the destructor releases all three at once. On each
 * early failure the unique_ptr destroys the half-built object, freeing whatever the holder already
 * owns. The dialog then polls IsSelectEnded until the start module's timer has stopped and its
 * form is gone, and reads fields with ObjFieldAsString.
 */
#include "screens/report_dialog_lookup.h"

#include "db/interfaces.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/timers.h"
#include "screens/select_form.h"

std::unique_ptr<TDlgLookupSelection> TDlgLookupSelection::Start(const QString& listId,
                                                                const QString& params,
                                                                const QString& caption,
                                                                QString& error) {
  TOrvDescList* registry = orvdblists::GetDescList();
  TListDesc* desc = registry != nullptr ? registry->FindListDesc(listId) : nullptr;
  // A list registered with an empty table name counts as not found.
  if (desc == nullptr || desc->TableName().isEmpty()) {
    error = QStringLiteral("Список \"%1\" для выбора не найден").arg(listId);
    return nullptr;
  }
  std::unique_ptr<TDlgLookupSelection> s(new TDlgLookupSelection);
  s->holder_ = new TComponent(nullptr);
  s->list_ = orvdbutils::CreateSPList(s->holder_);
  if (s->list_ == nullptr) {
    error = QStringLiteral("Список \"%1\" для выбора не открыт: нет соединения").arg(listId);
    return nullptr;
  }
  orvdbutils::SetListID(s->list_, listId);
  // Parameter text made only of spaces is ignored, so the list keeps its own parameters.
  if (!params.trimmed().isEmpty()) orvdbutils::SetSPParams(s->list_, params);
  try {
    s->list_->Open();
  } catch (const Exception& e) {
    error = QStringLiteral("Список \"%1\" для выбора не открыт:\n%2").arg(listId, e.Message());
    return nullptr;
  }
  auto* source = new TDataSource(s->holder_);
  source->SetDataSet(s->list_);
  s->start_ = new TSelectFormStartDM(s->holder_);
  // The dialog stays where it is: the main window is not swapped out for the form.
  s->start_->Start(source, caption.isEmpty() ? desc->DisplayName() : caption, true);
  return s;
}

TDlgLookupSelection::~TDlgLookupSelection() {
  if (holder_ != nullptr) holder_->Free();
}

void TDlgLookupSelection::IsSelectEnded(bool& chosen, bool& ended) {
  ended = !start_->Timer->Enabled() && start_->Form() == nullptr;
  // A record counts as chosen only once the selection has ended with a true start result and the
  // list is still open and not empty.
  chosen = ended && start_->Result() && list_->Active() && !list_->IsEmpty();
}

QString TDlgLookupSelection::ObjFieldAsString(const QString& field) {
  // The field name is trimmed, and a closed list yields an empty string just as a missing field
  // does.
  TField* f = list_->Active() ? list_->FindField(field.trimmed()) : nullptr;
  return f != nullptr ? f->AsString() : QString();
}

QString TDlgLookupSelection::KeyFields() const {
  auto* keys = Supports<IListKeys>(list_);
  // Lists that do not expose IListKeys fall back to the single key field ID.
  return keys != nullptr ? keys->KeyFieldNames() : QStringLiteral("ID");
}
