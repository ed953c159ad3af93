#pragma once
// The select form: one record of a list picked, usually the value of a field that refers to
// another list. It opens the list its script root names (MasterListID), positioned on the
// current value of the root's master field (a property control), and on OK or a double click
// leaves the chosen key in PendingArgs as (form, sender, value). Cancel leaves nothing. An
// edit of the list is posted first; a failed post keeps the form open.
//
// TSelectFormStartDM shows a select form over a data source of its caller's, from a one-shot
// timer, modally in place of the main window; Result tells whether a record was chosen.
#include "tool_windows.h"

class TDataSet;
class TDataSource;
class TFDBGrid;
class TOrvDataSource;
class TTimer;

class TSelectForm : public TResultForm {
  ORV_CLASS(TSelectForm, TResultForm)
  explicit TSelectForm(TComponent* owner) : TResultForm(owner) {}
  void AfterConstruction() override;

  TDataSet* ObjTable() const;
  void FormShow(TObject* sender);
  void OkBtnClick(TObject* sender) override;
  void DBGridDblClick(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void WizNextMIClick(TObject* sender) override;
  void WizCancelMIClick(TObject* sender) override;

  TOrvDataSource* ObjDS = nullptr;
  TFDBGrid* DBGrid = nullptr;

 private:
  // The names the chosen value is taken from (the link's key names, ";"-separated).
  QString keyNames_;
  bool keepOpen_ = false;
};

class TSelectFormStartDM : public TDataModule {
  ORV_CLASS(TSelectFormStartDM, TDataModule)
  explicit TSelectFormStartDM(TComponent* owner);

  void DataModuleCreate(TObject*);
  void TimerTimer(TObject*);
  // Starts the timer that shows the form over source.
  void Start(TDataSource* source, const QString& caption, bool keepMainWindow);
  bool Result() const { return result_; }
  TSelectForm* Form() const;
  // The form closing forgets itself here; the form sets the result.
  void FormClosed() { form_ = 0; }
  void SetResult(bool on) { result_ = on; }

  TTimer* Timer = nullptr;

 private:
  TDataSource* source_ = nullptr;
  QString caption_;
  bool keepMainWindow_ = false;
  qint64 form_ = 0;
  bool result_ = false;
};

namespace orvselectf {
// Makes the select form and its start module known by class, to component text and scripts.
void RegisterSelectForms();
}  // namespace orvselectf
