#pragma once
// Grid frames over a list of their own: TParamFrame shows the default parameters of the
// current tree item ("дерево_параметры"), TBasedFrame the records that refer to the current
// object ("фп_ссылки") with commands that open a linked item or its folder in a new tree
// window.
#include "grid_frame.h"

class TOrvDataSource;

class TParamFrame : public TGridFrame {
  ORV_CLASS(TParamFrame, TGridFrame)
  explicit TParamFrame(TComponent* owner);
  void AfterConstruction() override;
  void ViewParamActionExecute(TObject*);
  void ParamActionExecute(TObject*) {}
  TDataSet* ParamTable() const;

  TOrvDataSource* ParamDS = nullptr;
  TAction* ParamDA = nullptr;
  TAction* ParamEA = nullptr;
  TAction* ParamIA = nullptr;
  TAction* ViewParamAction = nullptr;

 private:
  qint64 master_ = 0;
};

class TBasedFrame : public TGridFrame {
  ORV_CLASS(TBasedFrame, TGridFrame)
  explicit TBasedFrame(TComponent* owner);
  void AfterConstruction() override;
  TDataSet* BasedTable() const;

  void BasedTableADOAfterScroll(TDataSet*);
  void ViewRefsActionExecute(TObject*);
  void OpenItemMiClick(TObject*);
  void OpenParentItemMiClick(TObject*);
  void OpenItemWinMiClick(TObject*);
  void OpenParentItemWinMiClick(TObject*);
  void BasedDBGridDblClick(TObject* sender) { OpenItemMiClick(sender); }

  TDataSource* BasedDS = nullptr;
  TAction* ViewRefsAction = nullptr;
  TMenuItem* OpenItemMi = nullptr;
  TMenuItem* OpenParentItemMi = nullptr;
  TMenuItem* OpenItemWinMi = nullptr;
  TMenuItem* OpenParentItemWinMi = nullptr;

 private:
  // Shows or hides the frame's parent with the list opened or closed to match.
  bool ToggleView();
  // A new tree window opens on the second key and selects the first one (when set).
  void OpenInNewWindow(const Variant& second, const Variant& first);
  qint64 master_ = 0;
};
