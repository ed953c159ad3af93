#pragma once
// The object data module of a detail list under the current object of a script root: its
// ObjTable follows "ObjDM.ObjDS" of the most recent root, and every change of its current
// record (open, scroll, post, delete) runs the client-panel check of the object module.
#include "object_data.h"

class TDataSource;

class TCompDM : public TObjDM {
  ORV_CLASS(TCompDM, TObjDM)
  explicit TCompDM(TComponent* owner);
  void AfterConstruction() override;

  void ObjTableBeforeInsert(TDataSet* dataSet);
  void ObjTableAfterDelete(TDataSet*) { ObjTableAfterOpen(ObjTable()); }
  void ObjTableAfterPost(TDataSet*) { ObjTableAfterOpen(ObjTable()); }
  void ObjTableAfterScroll(TDataSet*) { ObjTableAfterOpen(ObjTable()); }
  void ObjTableBeforeOpen(TDataSet*) {}
  void ObjTableBeforeScroll(TDataSet*) {}

  // Stored with the module for the scripts that read them.
  bool RefreshTree = false;
  bool NoRefreshTree = false;

  // "ObjDM.ObjDS" of the most recent script root, or nullptr.
  static TDataSource* RootObjectSource();

 private:
  qint64 master_ = 0;
};
