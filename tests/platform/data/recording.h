/*
 * Subclasses of the in-memory dataset and of the data link that record each overridden step or
 * callback as text, in call order. Every dataset override appends its name to log and then calls
 * the base version. InternalPost also runs an optional callback after the base store. The link
 * keeps two records: the raw event numbers in events, taken in DataEvent before the base dispatch,
 * and the named callbacks with their arguments in log.
 */
#pragma once
// Datasets and links that write down the steps they see, for the sequence tests.
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"

#include <QtCore/QStringList>

// An in-memory dataset that logs every overridden step.
class TRecordingDataSet : public TMemDataSet {
 public:
  // The owner is passed straight to the in-memory base, and the log starts empty.
  explicit TRecordingDataSet(TComponent* owner = nullptr) : TMemDataSet(owner) {}
  // One entry per overridden step, appended in call order. Nothing here clears it, so entries pile
  // up across opens, edits and posts until the owner clears it.
  QStringList log;
  // Run inside InternalPost after the record is stored (a list dataset re-reads there).
  std::function<void()> afterInternalPost;

 protected:
  // The name goes in before the base call, so the entry is logged even if the base step raises.
  void DoBeforeOpen() override {
    log << "BeforeOpen";
    TMemDataSet::DoBeforeOpen();
  }
  void DoAfterOpen() override {
    log << "AfterOpen";
    TMemDataSet::DoAfterOpen();
  }
  void DoBeforeClose() override {
    log << "BeforeClose";
    TMemDataSet::DoBeforeClose();
  }
  void DoAfterClose() override {
    log << "AfterClose";
    TMemDataSet::DoAfterClose();
  }
  void OpenCursor(bool info) override {
    log << "OpenCursor";
    TMemDataSet::OpenCursor(info);
  }
  void InternalOpen() override {
    log << "InternalOpen";
    TMemDataSet::InternalOpen();
  }
  void InternalInitFieldDefs() override {
    log << "InternalInitFieldDefs";
    TMemDataSet::InternalInitFieldDefs();
  }
  void CreateFields() override {
    log << "CreateFields";
    TMemDataSet::CreateFields();
  }
  void DoBeforeEdit() override {
    log << "BeforeEdit";
    TMemDataSet::DoBeforeEdit();
  }
  void DoAfterEdit() override {
    log << "AfterEdit";
    TMemDataSet::DoAfterEdit();
  }
  void DoBeforeInsert() override {
    log << "BeforeInsert";
    TMemDataSet::DoBeforeInsert();
  }
  void DoAfterInsert() override {
    log << "AfterInsert";
    TMemDataSet::DoAfterInsert();
  }
  void DoOnNewRecord() override {
    log << "OnNewRecord";
    TMemDataSet::DoOnNewRecord();
  }
  void DoBeforePost() override {
    log << "BeforePost";
    TMemDataSet::DoBeforePost();
  }
  // Logs, stores through the base, and only then runs afterInternalPost when one is set. Anything
  // that callback logs lands after the InternalPost entry, and an empty function is skipped.
  void InternalPost() override {
    log << "InternalPost";
    TMemDataSet::InternalPost();
    if (afterInternalPost) afterInternalPost();
  }
  void DoAfterPost() override {
    log << "AfterPost";
    TMemDataSet::DoAfterPost();
  }
  void DoBeforeCancel() override {
    log << "BeforeCancel";
    TMemDataSet::DoBeforeCancel();
  }
  void DoAfterCancel() override {
    log << "AfterCancel";
    TMemDataSet::DoAfterCancel();
  }
  void DoBeforeDelete() override {
    log << "BeforeDelete";
    TMemDataSet::DoBeforeDelete();
  }
  void InternalDelete() override {
    log << "InternalDelete";
    TMemDataSet::InternalDelete();
  }
  void DoAfterDelete() override {
    log << "AfterDelete";
    TMemDataSet::DoAfterDelete();
  }
  void DoBeforeScroll() override {
    log << "BeforeScroll";
    TMemDataSet::DoBeforeScroll();
  }
  void DoAfterScroll() override {
    log << "AfterScroll";
    TMemDataSet::DoAfterScroll();
  }
};

// A link that logs its notifications with the numbers of the events behind them.
class TRecordingLink : public TDataLink {
 public:
  // Names of the link callbacks, with their arguments, in the order they were called.
  QStringList log;
  // The event number is taken before the base dispatch, so events lists each incoming event
  // whichever named callback, if any, it leads to.
  void DataEvent(TDataEvent event, qintptr info) override {
    events << int(event);
    TDataLink::DataEvent(event, info);
  }
  // One int per DataEvent call, duplicates kept.
  QList<int> events;

 protected:
  void ActiveChanged() override { log << QStringLiteral("Active=%1").arg(Active()); }
  void EditingChanged() override { log << QStringLiteral("Editing=%1").arg(Editing()); }
  void DataSetChanged() override { log << "DataSetChanged"; }
  void DataSetScrolled(int d) override { log << QStringLiteral("Scrolled(%1)").arg(d); }
  // A null field is logged as nil rather than dereferenced.
  void RecordChanged(TField* f) override {
    log << QStringLiteral("RecordChanged(%1)").arg(f ? f->FieldName() : "nil");
  }
  void LayoutChanged() override { log << "LayoutChanged"; }
  void RecordCountChanged() override { log << "RecordCountChanged"; }
};
