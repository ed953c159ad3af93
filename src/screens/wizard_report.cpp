/*
 * Registers the report wizard's data module and page in both class registries. Once construction
 * ends, it builds the module's two list data sets: the object list, bound to the master source
 * captured in the constructor, and the report list, which has no master.
 */
#include "wizard_report.h"

#include "core/root_environment.h"
#include "db/data_source.h"
#include "db/dataset_routines.h"
#include "fields.h"
#include "detail_data.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"

// The two table properties are derived from the data sources and not stored. Tag goes through
// SetWizTag, so setting it also updates the object list's parameter.
ORV_DESCRIBE(TWizReportDM) {
  c.Field("ObjDS", &TWizReportDM::ObjDS);
  c.Field("RepDS", &TWizReportDM::RepDS);
  c.Prop("ObjTable", &TWizReportDM::ObjTable).Stored(false);
  c.Prop("RepTable", &TWizReportDM::RepTable).Stored(false);
  c.Prop("Tag", &TWizReportDM::WizTag, &TWizReportDM::SetWizTag).Default(0);
}

ORV_DESCRIBE(TWizReportForm) {}

TWizReportDM::TWizReportDM(TComponent* owner) : TActionDM(owner) {
  // Before the module joins a root of its own: the master is the root the script ran last.
  if (TDataSource* source = TCompDM::RootObjectSource()) master_ = source->ObjectHandle();
}

void TWizReportDM::AfterConstruction() {
  TActionDM::AfterConstruction();
  screens::BindFields(this);
  // At design time neither data set is built, so both table properties stay empty.
  if (ComponentState().Contains(csDesigning)) return;
  auto* master = dynamic_cast<TDataSource*>(TObject::FromHandle(master_));
  if (TDataSet* obj = orvdbutils::CreateListDataSetFor(
          ObjDS, QStringLiteral("ObjTable"), QString::fromUtf8("отчет_к"),
          QStringLiteral("NULL, :BASEID, :SPBASEID"), QStringLiteral("ID"), master))
    obj->SetTag(-1);
  // Only the object list gets the master source. Each tag is set only when CreateListDataSetFor
  // returned a data set.
  if (TDataSet* rep = orvdbutils::CreateListDataSetFor(
          RepDS, QStringLiteral("RepTable"), QString::fromUtf8("фп_отчеты"),
          QStringLiteral("NULL, :BASEID, NULL, NULL, NULL"), QStringLiteral("ID"), nullptr))
    rep->SetTag(0);
}

TDataSet* TWizReportDM::ObjTable() const { return orvdbutils::DataSetOf(ObjDS); }
TDataSet* TWizReportDM::RepTable() const { return orvdbutils::DataSetOf(RepDS); }

// SPBASEID is written only while the object list exists, and AfterConstruction never copies an
// earlier tag into it, so a tag set before the list was built reaches the parameter only when set
// again.
void TWizReportDM::SetWizTag(qint64 tag) {
  SetTag(tag);
  if (TDataSet* obj = ObjTable())
    orvdbutils::SetParamValueByName(obj, QStringLiteral("SPBASEID"), Variant(tag));
}

namespace orvwizrep {

void RegisterReportWizard() {
  const std::initializer_list<TClass> classes = {TWizReportDM::StaticClass(),
                                                 TWizReportForm::StaticClass()};
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
}

}  // namespace orvwizrep
