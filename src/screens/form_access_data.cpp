/*
 * Builds the access data module's three chained lists when the module is made outside the
 * designer. The constructor keeps the master source as a handle, and AfterConstruction looks it up
 * again. Users follow that source, operations follow the users, and one operation's sources follow
 * the operations.
 */
#include "form_access_data.h"

#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "access_form.h"
#include "detail_data.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

// The three tables are derived from their data sources on each read, so they are published
// unstored.
ORV_DESCRIBE(TCompAccessDM) {
  c.Prop("UserTable", &TCompAccessDM::UserTable).Stored(false);
  c.Prop("OperTable", &TCompAccessDM::OperTable).Stored(false);
  c.Prop("OneOperTable", &TCompAccessDM::OneOperTable).Stored(false);
  c.Field("UserDS", &TCompAccessDM::UserDS);
  c.Field("OperDS", &TCompAccessDM::OperDS);
  c.Field("OneOperDS", &TCompAccessDM::OneOperDS);
  c.Field("OperDA", &TCompAccessDM::OperDA);
  c.Field("OperEA", &TCompAccessDM::OperEA);
  c.Field("OperIA", &TCompAccessDM::OperIA);
  c.Method("OperDAExecute", &TCompAccessDM::OperDAExecute);
  c.Method("OperEAExecute", &TCompAccessDM::OperEAExecute);
  c.Method("OperIAExecute", &TCompAccessDM::OperIAExecute);
}

TCompAccessDM::TCompAccessDM(TComponent* owner) : TActionDM(owner) {
  // Before the module joins a root of its own: the users follow the root the script ran last.
  if (TDataSource* source = TCompDM::RootObjectSource()) master_ = source->ObjectHandle();
}

void TCompAccessDM::AfterConstruction() {
  TActionDM::AfterConstruction();
  if (ComponentState().Contains(csDesigning)) return;
  // The master is found again by handle, so a source freed since construction gives nullptr here.
  auto* objects = dynamic_cast<TDataSource*>(TObject::FromHandle(master_));
  // Each entry gives a data source, its table property, a query name, its parameter list, its key
  // fields and the source it follows.
  orvaccessf::CreateLists(
      {{UserDS, "UserTable", "доступ_пользователи", ":ID, :FILTER, :ORDER", "UID", objects},
       {OperDS, "OperTable", "доступ_операции_н", ":ID, :UID, -1, :FILTER,1", "TYPEID", UserDS},
       {OneOperDS, "OneOperTable", "доступ_операция", ":PARENTID, :TYPEID, :FILTER, :ORDER",
        "PARENTID;TYPEID;SENDER", OperDS}});
  // The operations ask for kNoUser until a user is chosen.
  if (TDataSet* opers = OperTable())
    orvdbutils::SetParamValueByName(opers, QStringLiteral("UID"), Variant(kNoUser));
}

TDataSet* TCompAccessDM::UserTable() const { return orvdbutils::DataSetOf(UserDS); }
TDataSet* TCompAccessDM::OperTable() const { return orvdbutils::DataSetOf(OperDS); }
TDataSet* TCompAccessDM::OneOperTable() const { return orvdbutils::DataSetOf(OneOperDS); }
