#pragma once
// The object data module of the object tree: ObjTable holds the one current tree item
// ("дерево_элемент"), and three more lists give the tree view its roots ("дерево_корни"),
// the children of a node ("дерево_потомки") and the path from a root to an item
// ("дерево_путь"). The browser frame moves the current item by id (LocateId); the most
// recently made module is LastTreeDM, which frames without one of their own take.
#include "object_data.h"

class TTreeDM : public TObjDM {
  ORV_CLASS(TTreeDM, TObjDM)
  explicit TTreeDM(TComponent* owner);
  ~TTreeDM() override;
  void AfterConstruction() override;

  TDataSet* NodesQ() const;
  TDataSet* PathQ() const;
  TDataSet* RootQ() const;
  // The roots' first parameter (":Root"), 0 when unassigned; writing relocates ObjTable to
  // that root (0: to the current root again).
  int RootIdent() const;
  void SetRootIdent(int value);
  // Moves ObjTable to the item (an array id fills the first parameters); nothing for an
  // empty or null id, nor for the id it already has unless forced. Id 0 always reopens.
  virtual void LocateId(const Variant& id, bool force);
  void RefreshDataSet(TDataSet* dataSet) override;

  void RootQBeforeScroll(TDataSet* dataSet);
  void RootQAfterScroll(TDataSet* dataSet);

  TOrvDataSource* RootDS = nullptr;
  TOrvDataSource* PathDS = nullptr;
  TOrvDataSource* NodesDS = nullptr;

  static TTreeDM* LastTreeDM();

 private:
  int ReadRootId() const;
  int currentRootId_ = 0;
};
