#pragma once
// The access settings of a client form's current object, embedded in the form: the users of
// the access data module ("CompAccessDM") beside the operations of the chosen user, where a
// click on "GRANTED" or "DENIED" (or the space key on them) grants or denies. The frame's
// "Доступ" action shows and hides it, opening and closing the lists with it; "Операция"
// swaps the users for where the current operation's setting comes from.
#include "group_box_frames.h"

class TDataSet;
class TFDBGrid;
class TOrvGroupBox;
class TOrvSplitter;
class TPanel;

class TCompAccessFrame : public TGroupBoxFrame {
  ORV_CLASS(TCompAccessFrame, TGroupBoxFrame)
  explicit TCompAccessFrame(TComponent* owner) : TGroupBoxFrame(owner) {}
  void AfterConstruction() override;

  // After the operations open: the actions (and the main window's access action) are
  // enabled only when there are operations to set.
  void SetAccessEnabled(TDataSet* dataSet);
  void ViewAccessActionExecute(TObject* sender);
  void OneOperViewActionExecute(TObject* sender);
  void OperDBGridCellClick(TObject* column);
  void OperDBGridKeyPress(TObject* sender, QChar& key);

  TFDBGrid* UserDBGrid = nullptr;
  TOrvSplitter* OperSplitter = nullptr;
  TPanel* OperPanel = nullptr;
  TOrvGroupBox* OperGroupBox = nullptr;
  TFDBGrid* OperDBGrid = nullptr;
  TAction* ViewAccessAction = nullptr;
  TAction* OneOperViewAction = nullptr;

 private:
  TDataSet* Users() const;
  TDataSet* Operations() const;
  // The component of that name in the module that owns the operations' data source.
  TComponent* ModuleComponent(const QString& name) const;
};
