#pragma once
// The stored-job frame: the script of the job selected in the root's object list, saved or
// cancelled as edited, and run as a report key script with the status line showing the run's
// messages; the files the run produced are listed under the script, each opened by a double
// click or Enter.
#include "action_frames.h"
#include "platform/ui/stdctrls.h"

class TDataSource;
class TDataSet;
class TField;
class TOrvDBMemo;

class TJobFrame : public TActionFrame {
  ORV_CLASS(TJobFrame, TActionFrame)
  // The object data source of the root that ran last is the job list.
  explicit TJobFrame(TComponent* owner);
  void AfterConstruction() override;

  // Asks, then runs the job's script; the status line follows the run.
  void RunOneJobActionExecute(TObject* sender);
  // A modified record is posted, one without changes cancelled.
  void PostJobActionExecute(TObject* sender);
  void CanceJobActionExecute(TObject* sender);
  void OnRepsMessage(const QString& text);
  // A double click or Enter on a listed result opens its file; one that does not open is told.
  void ResultListDblClick(TObject* sender);
  void ResultListKeyDown(TObject* sender, quint16& key, TShiftState shift);
  void OpenResult(int index);

  TAction* CanceJobAction = nullptr;
  TAction* PostJobAction = nullptr;
  TAction* RunOneJobAction = nullptr;
  TWinControl* GroupBox = nullptr;
  TOrvDBMemo* JobDBMemo = nullptr;
  TDataSource* JobTextDS = nullptr;
  TListBox* ResultList = nullptr;

 private:
  TDataSource* ObjectSource() const;
  // The dataset whose field "Name" names the job.
  TDataSet* ObjectDataSet() const;
  // The job whose results the list shows: another job chosen clears them.
  QString JobId() const;
  void JobTextDataChange(TObject* sender, TField* field);
  qint64 objectSource_ = 0;
  QString resultsJob_;
};
