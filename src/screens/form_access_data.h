#pragma once
// The access settings of a client form's current object, as a data module scripts place: the
// users (under the object module of the newest script root), the operations of the object
// for the chosen user, and where each setting comes from. Until a user is chosen the
// operations ask for user kNoUser, which has none.
#include "data_modules.h"

class TDataSet;
class TOrvDataSource;

class TCompAccessDM : public TActionDM {
  ORV_CLASS(TCompAccessDM, TActionDM)
  explicit TCompAccessDM(TComponent* owner);
  void AfterConstruction() override;

  static constexpr int kNoUser = -49999739;

  TDataSet* UserTable() const;
  TDataSet* OperTable() const;
  TDataSet* OneOperTable() const;
  // The actions carry rights only: their handlers do nothing.
  void OperDAExecute(TObject*) {}
  void OperEAExecute(TObject*) {}
  void OperIAExecute(TObject*) {}

  TOrvDataSource* UserDS = nullptr;
  TOrvDataSource* OperDS = nullptr;
  TOrvDataSource* OneOperDS = nullptr;
  TAction* OperDA = nullptr;
  TAction* OperEA = nullptr;
  TAction* OperIA = nullptr;

 private:
  qint64 master_ = 0;
};
