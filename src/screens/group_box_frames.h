#pragma once
// The frames most screens are built of: an action frame whose whole area is a filter group
// box, with one "view" action. Dropped into a page control (directly, through a tab frame or
// onto a tab sheet) the frame makes or adopts a tab sheet of its own, shows its caption on
// the tab, and opens (and, when asked, closes) the datasets of its controls as pages are
// switched. TDBGroupBoxFrame adds the group box's data source.
#include "action_frames.h"

class TDataSource;
class TOrvFilterGroupBox;
class TTabSheet;

class TGroupBoxFrame : public TActionFrame {
  ORV_CLASS(TGroupBoxFrame, TActionFrame)
  explicit TGroupBoxFrame(TComponent* owner) : TActionFrame(owner) {}
  void AfterConstruction() override;
  void SetParentComponent(TComponent* value) override;
  void Notification(TComponent* component, TOperation operation) override;

  QString Caption() const;
  virtual void SetCaption(const QString& value);
  int ImageIndex() const;
  void SetImageIndex(int value);
  QString ShortCut() const;
  void SetShortCut(const QString& text);
  TDataSource* VisDataSource() const;
  void SetVisDataSource(TDataSource* source);

  // The show event of the frame's tab sheet: the view action with that sender.
  virtual void TabShow(TObject* sender);
  // The hide event of the tab sheet: a frame that asks for it closes its datasets.
  void TabHide(TObject* sender);
  virtual void ViewFrameActionExecute(TObject* sender);
  // The open and close walks over the frame's child controls.
  void OpenFrameDataSets();
  void CloseFrameDataSets();
  // The page the frame made or adopted; nullptr when it lives on none.
  TTabSheet* TabSheet() const;

  TOrvFilterGroupBox* GroupBox = nullptr;
  TAction* ViewFrameAction = nullptr;
  bool CloseDataSets = false;
  bool OpenDataSets = true;
  QString VisField;

 protected:
  void VisibleChanging() override;
  // Moves the frame back onto its tab sheet when something else became its parent.
  void BackOntoTabSheet();

 private:
  void AdoptTabSheet(TTabSheet* sheet);
  qint64 tabSheet_ = 0;
  qint64 visDataSource_ = 0;
};

class TDBGroupBoxFrame : public TGroupBoxFrame {
  ORV_CLASS(TDBGroupBoxFrame, TGroupBoxFrame)
  explicit TDBGroupBoxFrame(TComponent* owner) : TGroupBoxFrame(owner) {}
  TDataSource* DataSource() const;
  virtual void SetDataSource(TDataSource* value);
  void ViewFrameActionExecute(TObject* sender) override;
  // The data source at a path ("TreeDM.ObjDS") under the most recent script root, or nullptr:
  // a frame (or a page) takes it before it joins a root of its own.
  static TDataSource* RootSourceAt(const QString& path);

 protected:
  // Whether the view may open the group box's dataset (a frame denied its list may not).
  virtual bool DataSetAllowed() { return true; }
};
