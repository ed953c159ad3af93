#include "detail_data.h"

#include "core/toolbox.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "script/application.h"

ORV_DESCRIBE(TCompDM) {
  c.Prop(
       "RefreshTree", [](const TCompDM* m) { return m->RefreshTree; },
       [](TCompDM* m, bool v) { m->RefreshTree = v; })
      .Default(0);
  c.Prop(
       "NoRefreshTree", [](const TCompDM* m) { return m->NoRefreshTree; },
       [](TCompDM* m, bool v) { m->NoRefreshTree = v; })
      .Default(0);
  c.Method("ObjTableBeforeInsert", &TCompDM::ObjTableBeforeInsert);
  c.Method("ObjTableAfterDelete", &TCompDM::ObjTableAfterDelete);
  c.Method("ObjTableAfterPost", &TCompDM::ObjTableAfterPost);
  c.Method("ObjTableAfterScroll", &TCompDM::ObjTableAfterScroll);
  c.Method("ObjTableBeforeOpen", &TCompDM::ObjTableBeforeOpen);
  c.Method("ObjTableBeforeScroll", &TCompDM::ObjTableBeforeScroll);
}

TDataSource* TCompDM::RootObjectSource() {
  TOrvApp* app = orvlib99::FindOrvApp();
  TOrvRoot* root = app != nullptr ? app->GetLastRoot() : nullptr;
  // The script roots resolve "ObjDM" to their module of that class (a tree module is one).
  return root != nullptr ? dynamic_cast<TDataSource*>(
                               orvsys::FindComponentByPath(root, QStringLiteral("ObjDM.ObjDS")))
                         : nullptr;
}

TCompDM::TCompDM(TComponent* owner) : TObjDM(owner) {
  // Before the module joins a root of its own: the master is the root the script ran last.
  if (TDataSource* source = RootObjectSource()) master_ = source->ObjectHandle();
}

void TCompDM::AfterConstruction() {
  TObjDM::AfterConstruction();
  TDataSet* table = ObjTable();
  if (table == nullptr || ComponentState().Contains(csDesigning)) return;
  if (auto* master = dynamic_cast<TDataSource*>(TObject::FromHandle(master_)))
    orvfields::SetMasterSource(table, master, false);
  table->AfterDelete.Bind<&TCompDM::ObjTableAfterDelete>(this);
  table->AfterPost.Bind<&TCompDM::ObjTableAfterPost>(this);
  table->AfterScroll.Bind<&TCompDM::ObjTableAfterScroll>(this);
  table->BeforeInsert.Bind<&TCompDM::ObjTableBeforeInsert>(this);
  table->BeforeOpen.Bind<&TCompDM::ObjTableBeforeOpen>(this);
  table->BeforeScroll.Bind<&TCompDM::ObjTableBeforeScroll>(this);
  orvdbutils::SetListID(table, QStringLiteral("фп_компоненты"));
  orvdbutils::SetSPParams(table, QStringLiteral(":ID, NULL, :FILTER, :ORDER"));
  orvsys::SetStrPropByName(QStringLiteral("UniqueKeyFields"), table, QStringLiteral("ID"));
  // Scripts stream their module's text over this one: the list its items come from.
  orvsys::ReadComponentText(
      QStringLiteral("inherited ") + Name() +
          QStringLiteral(": TComponent  inherited ObjTable: TDataSet  "
                         "ListID = #1092#1087'_'#1101#1083#1077#1084#1077#1085#1090#1099  end end"),
      this);
  // The list changes, its call stays the one made for the component list.
  orvdbutils::SetSPParams(table, QStringLiteral(":ID, NULL, :FILTER, :ORDER"));
}

void TCompDM::ObjTableBeforeInsert(TDataSet*) {
  TDataSet* master = orvdbutils::DataSetOf(orvdbintf::GetMasterDataSource(ObjTable()));
  if (master != nullptr && master->State() == dsInsert) master->Post();
}
