#pragma once
// Small frames scripts place on client forms: TRecGridFrame shows one record as a card (a
// two-column record grid) with the system user's jumps to the list's setup and script;
// TTreeFrame is a data-aware tree over the tree module of the newest script root that moves
// the module to the node the user selects.
#include "group_box_frames.h"
#include "platform/ui/treeviews.h"

class TDBTreeView;
class TMenuItem;
class TOrvObjGrid;
class TPopupMenu;
class TTreeDM;

class TRecGridFrame : public TDBGroupBoxFrame {
  ORV_CLASS(TRecGridFrame, TDBGroupBoxFrame)
  explicit TRecGridFrame(TComponent* owner) : TDBGroupBoxFrame(owner) {}
  void AfterConstruction() override;
  void Loaded() override;
  void GridPopupMenuPopup(TObject*);
  void GoSetupMIClick(TObject*);
  void GoScriptMIClick(TObject*);

  TOrvObjGrid* DBGrid = nullptr;
  TPopupMenu* GridPopupMenu = nullptr;
  TMenuItem* GoSetupMI = nullptr;
  TMenuItem* GoScriptMI = nullptr;
};

class TTreeFrame : public TDBGroupBoxFrame {
  ORV_CLASS(TTreeFrame, TDBGroupBoxFrame)
  explicit TTreeFrame(TComponent* owner) : TDBGroupBoxFrame(owner) {}
  void AfterConstruction() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DBTreeViewChange(TObject* sender, TTreeNode* node);
  void DBTreeViewCustomDrawItem(TObject* sender, TTreeNode* node, TCustomDrawState state,
                                bool& defaultDraw);
  // The tree module the frame moves (known from the first change on).
  TTreeDM* TreeDM() const;

  TDBTreeView* DBTreeView = nullptr;

 private:
  qint64 treeDM_ = 0;
  bool binding_ = false;
};
