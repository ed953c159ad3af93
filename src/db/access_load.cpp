/*
 * Clears the registry, then, when the metadata registry describes the entries list, opens that
 * list through a list dataset and adds one registry entry per row in dataset order.
 */
#include "db/access_load.h"

#include "db/access_registry.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"

#include <memory>

namespace orvaccessload {

// Kept as UTF-8 bytes and converted with fromUtf8 at each use.
const char* const kEntriesListID = "доступ_элементы";

void LoadAccessEntries(TOrvAccessObjects* registry, TComponent* owner) {
  if (registry == nullptr) return;
  // The previous user's rights never outlive the login.
  registry->ClearEntries();
  // An installation without the list has no rights to apply.
  if (orvdblists::GetDescList()->FindListDesc(QString::fromUtf8(kEntriesListID)) == nullptr) return;
  // The unique_ptr frees the dataset on return and also when Open or FieldByName raises.
  std::unique_ptr<TDataSet> list(orvdbutils::CreateListDataSet(
      owner, QString(), QString::fromUtf8(kEntriesListID), QString(), QString(), nullptr));
  if (list == nullptr) return;
  list->Open();
  // Fields are looked up once before the loop; each row then passes them to AddEntry in this
  // order.
  TField* formID = list->FieldByName(QStringLiteral("FORMID"));
  TField* operation = list->FieldByName(QStringLiteral("TYPEID"));
  TField* allowed = list->FieldByName(QStringLiteral("ALLOWED"));
  TField* entryID = list->FieldByName(QStringLiteral("ID"));
  TField* parentID = list->FieldByName(QStringLiteral("PARENTID"));
  TField* objectID = list->FieldByName(QStringLiteral("OBJID"));
  TField* name = list->FieldByName(QStringLiteral("NAME"));
  for (list->First(); !list->Eof(); list->Next())
    registry->AddEntry(formID->AsInteger(), operation->AsInteger(), allowed->AsBoolean(),
                       entryID->AsInteger(), parentID->AsInteger(), objectID->AsInteger(),
                       name->AsString());
}

}  // namespace orvaccessload
