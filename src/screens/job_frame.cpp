/*
 * Ties a stored-job frame to the job list of the root that ran last. Its text source either shares
 * that list's dataset or gets a detail dataset kept under it, and the memo edits that text.
 * Running a job hands the memo's script to the report runner, shows each runner message on the
 * status line and fills the result list with the produced files. The list is tagged with the job's
 * id, so a later move to another job clears it. The constructor must capture the object source
 * before AfterConstruction wires the datasets; OpenResult serves both the double click and the
 * Enter handlers.
 */
#include "job_frame.h"

#include "controls/navigator_memos.h"
#include "core/root_environment.h"
#include "core/messages.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "detail_data.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "reports/run/opener.h"
#include "reports/run/runner.h"
#include "script/application.h"

#include <QtWidgets/QListWidget>

// Publishes the fields and handlers under their stored names, so a loaded form description can
// bind its components and events to these members.
ORV_DESCRIBE(TJobFrame) {
  c.Field("CanceJobAction", &TJobFrame::CanceJobAction);
  c.Field("GroupBox", &TJobFrame::GroupBox);
  c.Field("JobDBMemo", &TJobFrame::JobDBMemo);
  c.Field("JobTextDS", &TJobFrame::JobTextDS);
  c.Field("PostJobAction", &TJobFrame::PostJobAction);
  c.Field("RunOneJobAction", &TJobFrame::RunOneJobAction);
  c.Field("ResultList", &TJobFrame::ResultList);
  c.Method("CanceJobActionExecute", &TJobFrame::CanceJobActionExecute);
  c.Method("PostJobActionExecute", &TJobFrame::PostJobActionExecute);
  c.Method("RunOneJobActionExecute", &TJobFrame::RunOneJobActionExecute);
  c.Method("ResultListDblClick", &TJobFrame::ResultListDblClick);
  c.Method("ResultListKeyDown", &TJobFrame::ResultListKeyDown);
}

TJobFrame::TJobFrame(TComponent* owner) : TActionFrame(owner) {
  // Before the frame joins a root of its own: the jobs are those of the root that ran last.
  if (TDataSource* source = TCompDM::RootObjectSource()) objectSource_ = source->ObjectHandle();
}

// The source is held as a handle and looked up on each call; a zero handle gives nullptr without
// any lookup.
TDataSource* TJobFrame::ObjectSource() const {
  return objectSource_ ? dynamic_cast<TDataSource*>(TObject::FromHandle(objectSource_)) : nullptr;
}

void TJobFrame::AfterConstruction() {
  TActionFrame::AfterConstruction();
  // In design mode, or with no text source, the frame gets none of the data wiring and none of the
  // event bindings, the result list's handlers included.
  if (JobTextDS == nullptr || ComponentState().Contains(csDesigning)) return;
  TDataSource* objects = ObjectSource();
  if (orvcls::IsOracle()) {
    // There the object list carries the text itself.
    JobTextDS->SetDataSet(objects ? objects->DataSet() : nullptr);
  } else {
    // Elsewhere the text comes from a list dataset owned by the frame, which is set under the
    // object list so that it follows the current job; without an object list it stays unlinked.
    TDataSet* text = orvdbutils::CreateListDataSet(
        this, QStringLiteral("JobText"), QStringLiteral("поле_текст"),
        QStringLiteral(":BASEID, :TYPEID"), QStringLiteral("ID;TYPEID"), nullptr);
    if (text != nullptr && objects != nullptr) orvfields::SetMasterSource(text, objects, false);
    JobTextDS->SetDataSet(text);
  }
  // Opened only when not yet active, since the shared Oracle object dataset may already be open.
  if (TDataSet* ds = JobTextDS->DataSet(); ds != nullptr && !ds->Active()) ds->Open();
  JobTextDS->OnDataChange.Bind<&TJobFrame::JobTextDataChange>(this);
  if (ResultList != nullptr) {
    ResultList->OnDblClick.Bind<&TJobFrame::ResultListDblClick>(this);
    ResultList->OnKeyDown.Bind<&TJobFrame::ResultListKeyDown>(this);
  }
}

void TJobFrame::ResultListDblClick(TObject*) {
  if (ResultList == nullptr) return;
  // A click on the row that was already current changes no selection.
  int index = ResultList->ItemIndex();
  // ItemIndex can then be -1, so the widget's current row is used instead; a widget that is no
  // QListWidget keeps -1, and OpenResult then does nothing.
  if (auto* list = qobject_cast<QListWidget*>(ResultList->Widget()); index < 0 && list != nullptr)
    index = list->currentRow();
  OpenResult(index);
}

void TJobFrame::ResultListKeyDown(TObject*, quint16& key, TShiftState shift) {
  // Only a plain Enter opens a file; with any shift key held the key passes on unchanged.
  if (key != VK_RETURN || !shift.Empty() || ResultList == nullptr) return;
  // Zeroing the key consumes it, so the list and form do not also act on this Enter.
  key = 0;
  OpenResult(ResultList->ItemIndex());
}

// The opener runs on its own: the client is not held while the file's program stays open.
void TJobFrame::OpenResult(int index) {
  // An index out of range, including -1 for no selection, is ignored.
  if (ResultList == nullptr || index < 0 || index >= ResultList->Items()->Count()) return;
  const QString opener = orvReps_Run::RunSetup().Opener;
  // With no opener program set up, nothing opens and nothing is said.
  if (opener.isEmpty()) return;
  orvReps_KeyProcs::OpenWithoutWaiting(opener, ResultList->Items()->Strings(index));
}

// Empty when there is no object dataset or no "ID" field; the results check then compares empty
// strings.
QString TJobFrame::JobId() const {
  TDataSet* objects = ObjectDataSet();
  TField* id = objects ? objects->FindField(QStringLiteral("ID")) : nullptr;
  return id ? id->AsString() : QString();
}

void TJobFrame::JobTextDataChange(TObject*, TField* field) {
  // A call naming a field is an edit within the same record, such as typing in the memo. Only a
  // whole-record change can mean another job. Example: with the results of job 12 listed, moving
  // to job 15 gives "15" ≠ "12" and the list empties; moving back does not restore it.
  if (field != nullptr || ResultList == nullptr || ResultList->Items()->Count() == 0) return;
  if (JobId() != resultsJob_) ResultList->Items()->Clear();
}

// On Oracle the text dataset is the object list itself; elsewhere the object list is its master,
// and a text dataset without a master gives nullptr.
TDataSet* TJobFrame::ObjectDataSet() const {
  TDataSet* text = JobTextDS ? JobTextDS->DataSet() : nullptr;
  if (text == nullptr || orvcls::IsOracle()) return text;
  TDataSource* master = orvdbintf::GetMasterDataSource(text);
  return master ? master->DataSet() : nullptr;
}

void TJobFrame::RunOneJobActionExecute(TObject*) {
  TDataSet* objects = ObjectDataSet();
  TField* nameField = objects ? objects->FindField(QStringLiteral("Name")) : nullptr;
  const QString name =
      nameField ? QStringLiteral(" \"") + nameField->AsString() + QLatin1Char('"') : QString();
  // The name is quoted with a leading space, or left empty without a "Name" field. An answer of 7
  // stops here; any other answer runs the job.
  if (orvmsg::AskYesNo(QStringLiteral("Выполнить задание") + name + QLatin1Char('?')) == 7) return;
  SetStatusText(QStringLiteral("Выполняется задание") + name + QStringLiteral("... "));
  std::unique_ptr<TReports> reports;
  // The runner may leave reports empty, which the loop below guards.
  const bool ok = orvReps_Run::RunRepsCore(JobDBMemo ? JobDBMemo->GetText() : QString(), reports,
                                           [this](const QString& text) { OnRepsMessage(text); });
  if (ResultList != nullptr) {
    TStrings* items = ResultList->Items();
    items->Clear();
    // The list is cleared and tagged even when the run fails; then the files of each report are
    // added, in order.
    resultsJob_ = JobId();
    for (int i = 0; reports && i < reports->Count(); ++i)
      for (const QString& file : reports->GetItem(i).Files) items->Add(file);
  }
  // The verdict is appended to whatever the last runner message left on the status line.
  SetStatusText(StatusText() + (ok ? QStringLiteral(" Выполнение задания успешно окончено")
                                   : QStringLiteral(" Выполнение задания прервано!")));
}

void TJobFrame::PostJobActionExecute(TObject*) {
  TDataSet* ds = JobTextDS ? JobTextDS->DataSet() : nullptr;
  // Outside edit or insert there is nothing to post or cancel.
  if (ds == nullptr || !InEditOrInsert(ds->State())) return;
  // The script's editor keeps what was typed until it is left; the tool button takes no focus.
  ds->UpdateRecord();
  // An edit that changed nothing is cancelled instead of posted, so no write happens.
  if (ds->Modified())
    ds->Post();
  else
    ds->Cancel();
}

void TJobFrame::CanceJobActionExecute(TObject*) {
  TDataSet* ds = JobTextDS ? JobTextDS->DataSet() : nullptr;
  if (ds != nullptr && InEditOrInsert(ds->State())) ds->Cancel();
}

// Each message replaces the status text, so only the latest one shows until the verdict is
// appended.
void TJobFrame::OnRepsMessage(const QString& text) { SetStatusText(text); }
