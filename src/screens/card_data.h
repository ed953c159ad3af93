#pragma once
// The data of a document card: its states, the resolutions of each state, the resolutions
// that may follow and its attachments (TCardDM); the documents it is based on (TLCardDM); the
// deadlines of its states and the computed schedule (TMCardDM); and, for a registration card,
// the registers it is entered in and its files (TRegCardDM). Document-level lists follow
// "ObjDM.ObjDS" of the script root that ran last when the module was made.
//
// The actions of the card's data sources only carry rights: their handlers do nothing, and
// each next-resolution row brings its own delete, edit and insert rights ("DA", "EA", "IA").
#include "detail_data.h"
#include "data_modules.h"

class TAction;
class TDataSet;
class TOrvDataSource;

class TCardDM : public TActionDM {
  ORV_CLASS(TCardDM, TActionDM)
  explicit TCardDM(TComponent* owner);
  void AfterConstruction() override;

  TDataSet* StatesTable() const;
  TDataSet* EventsTable() const;
  TDataSet* NextEventsTable() const;
  TDataSet* ChildTable() const;

  void StateEAUpdate(TObject* sender);
  void NextEventsTableADOAfterScroll(TDataSet* dataSet);
  void NoAction(TObject*) {}

  TOrvDataSource* StateDS = nullptr;
  TOrvDataSource* EventDS = nullptr;
  TOrvDataSource* NextEventsDS = nullptr;
  TOrvDataSource* ChildDS = nullptr;
  TAction* StateDA = nullptr;
  TAction* StateEA = nullptr;
  TAction* StateIA = nullptr;
  TAction* EventDA = nullptr;
  TAction* EventEA = nullptr;
  TAction* EventIA = nullptr;
  TAction* NextEventDA = nullptr;
  TAction* NextEventEA = nullptr;
  TAction* NextEventIA = nullptr;

 protected:
  // "ObjDM.ObjDS" of the root that ran last when the module was made, or nullptr.
  TDataSource* Master() const;

 private:
  qint64 master_ = 0;
};

class TLCardDM : public TCardDM {
  ORV_CLASS(TLCardDM, TCardDM)
  explicit TLCardDM(TComponent* owner) : TCardDM(owner) {}
  void AfterConstruction() override;
  TDataSet* LinksTable() const;
  TOrvDataSource* LinkDS = nullptr;
};

class TMCardDM : public TLCardDM {
  ORV_CLASS(TMCardDM, TLCardDM)
  explicit TMCardDM(TComponent* owner) : TLCardDM(owner) {}
  void AfterConstruction() override;
  TDataSet* StateDatesTable() const;
  TDataSet* SPCalcReglTable() const { return calcRegl_; }
  TOrvDataSource* StateDatesDS = nullptr;

 private:
  TDataSet* calcRegl_ = nullptr;  // owned by the module
};

class TRegCardDM : public TCompDM {
  ORV_CLASS(TRegCardDM, TCompDM)
  explicit TRegCardDM(TComponent* owner);
  void AfterConstruction() override;
  TDataSet* RegTable() const;
  TDataSet* DocFileQuery() const { return docFiles_; }

  void RegCardObjTableAfterScroll(TDataSet* dataSet);
  void FileOpenActionExecute(TObject*) {}
  void SelectFileActionExecute(TObject*) {}
  // The file list follows the client view.
  void ViewClientActionExecute(TObject* sender);

  TOrvDataSource* RegDS = nullptr;
  TAction* FileOpenAction = nullptr;
  TAction* SelectFileAction = nullptr;

 private:
  TDataSet* docFiles_ = nullptr;  // owned by the module
  qint64 master_ = 0;             // "ObjDM.ObjDS" before the module joined its root
};

namespace orvcarddm {
void RegisterCardModules();
}  // namespace orvcarddm
