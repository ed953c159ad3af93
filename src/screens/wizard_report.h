#pragma once
// The report-choice wizard: a page that scripts fill with report grids and commands, and a
// data module with the reports of the current object (ObjTable, a detail of the most recent
// root's "ObjDM.ObjDS") and the general report list (RepTable). Setting the module's Tag
// chooses the report group: it becomes ObjTable's "SPBASEID".
#include "data_modules.h"
#include "wizard.h"

class TDataSet;
class TOrvDataSource;

class TWizReportDM : public TActionDM {
  ORV_CLASS(TWizReportDM, TActionDM)
  explicit TWizReportDM(TComponent* owner);
  void AfterConstruction() override;

  TDataSet* ObjTable() const;
  TDataSet* RepTable() const;
  qint64 WizTag() const { return Tag(); }
  void SetWizTag(qint64 tag);

  TOrvDataSource* ObjDS = nullptr;
  TOrvDataSource* RepDS = nullptr;

 private:
  qint64 master_ = 0;
};

class TWizReportForm : public TWizForm {
  ORV_CLASS(TWizReportForm, TWizForm)
  explicit TWizReportForm(TComponent* owner) : TWizForm(owner) {}
};

namespace orvwizrep {
void RegisterReportWizard();
}  // namespace orvwizrep
