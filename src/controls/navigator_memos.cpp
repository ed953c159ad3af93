/*
 * Adds rights checks to the navigator's buttons and registers the navigator and both memo classes.
 */
#include "navigator_memos.h"

#include "control_registration.h"

#include "core/root_environment.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

ORV_DESCRIBE(TOrvDBNavigator) { c.Implements<IEditRights>(); }
ORV_DESCRIBE(TOrvDBMemo) {}
ORV_DESCRIBE(TSynDBMemo) {}

void TOrvDBNavigator::BtnClick(int index) {
  TDataSource* source = DataSource();
  // Rights are checked only against an active dataset. With no source, no dataset or a closed one,
  // every click goes to the standard handler.
  if (source != nullptr && source->DataSet() != nullptr && source->DataSet()->Active()) {
    // A denied insert, delete or edit returns before the standard handler runs, so the button does
    // nothing.
    if (index == nbInsert && !orvdbintf::CanInsert(source)) return;
    if (index == nbDelete && !orvdbintf::CanDelete(source)) return;
    if (index == nbEdit && !orvdbintf::CanEdit(source)) return;
  }
  TDBNavigator::BtnClick(index);
}

bool TOrvDBNavigator::CanDelete() { return orvdbintf::CanDelete(DataSource()); }
bool TOrvDBNavigator::CanEdit() { return orvdbintf::CanEdit(DataSource()); }
bool TOrvDBNavigator::CanInsert() { return orvdbintf::CanInsert(DataSource()); }

namespace orvdbnavigator {
void Initialize() {
  // Registers the same three classes through both RegisterClasses and orvcls::RegisterClasses.
  RegisterClasses(
      {TOrvDBNavigator::StaticClass(), TOrvDBMemo::StaticClass(), TSynDBMemo::StaticClass()});
  orvcls::RegisterClasses(
      {TOrvDBNavigator::StaticClass(), TOrvDBMemo::StaticClass(), TSynDBMemo::StaticClass()});
}
}  // namespace orvdbnavigator
