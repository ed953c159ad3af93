#pragma once
// The data module behind every screen that shows a current object: ObjTable over a list,
// the delete/edit/insert rights of its data source read from the record ("DA", "EA", "IA"),
// and the client panels of the record. Three ids of the current row decide what the screen
// shows (OBJLISTID, SCRIPTID, PANELSCRIPTID); when they differ from the ones applied last the
// module posts 0x5766 to its form once, and the form's handler rebuilds the panels
// (RefreshPanels): panel scripts between "..ПанельПеред" and "..ПанельПосле" in a panel host,
// the client script in the contents area, or a client form for a panel id with one ".".
#include "data_modules.h"

class TDataSet;
class TOrvDataSource;
class TField;
class TWinControl;
class TCustomForm;
class TOrvApp;

struct TClientPanelIdents {
  QString ObjListId;
  QString PanelScriptId;
  QString ScriptId;
  bool operator==(const TClientPanelIdents&) const = default;
};

// Rows being edited in datasets owned under the areas (or shown through their data sources)
// are posted, unchanged ones cancelled; false, with the reason shown, when a post fails.
bool PostEditedRows(std::initializer_list<TComponent*> areas);

class TObjDM : public TActionDM {
  ORV_CLASS(TObjDM, TActionDM)
  explicit TObjDM(TComponent* owner);
  ~TObjDM() override;
  void AfterConstruction() override;
  void Notification(TComponent* component, TOperation operation) override;
  void SetParentComponent(TComponent* parent) override;

  TDataSet* ObjTable() const;
  void ObjTableAfterOpen(TDataSet* dataSet);
  // Rebuilds the client panels for the dataset's current row; without apply it answers
  // whether there is something to show. See the header comment.
  bool RefreshPanels(TDataSet* dataSet, bool apply);
  // The node's item could not be read: what the previous node showed goes, so that no list
  // stays under another node's caption; the next node opened builds its panels anew.
  void ClearPanels();
  // Rows being edited in what the node shows are posted (unchanged ones cancelled) before it
  // goes; false, with the reason shown, when a post fails and the node is to stay.
  bool PostShown();
  bool RefreshOwnPanels(bool apply);
  void RequestClientView();
  void ReleaseClientView();
  // Called at the start of a rebuild: controls that fast scrolling left disabled come back.
  virtual void RefreshDataSet(TDataSet* dataSet);
  QString GetPanelScriptId() const { return applied_.PanelScriptId; }
  const TClientPanelIdents& AppliedIds() const { return applied_; }
  TWinControl* OwnerControl() const;
  TWinControl* PanelHost() const;
  TControl* HostControl() const override;

  void ObjDAExecute(TObject*) {}
  void ObjEAExecute(TObject*) {}
  void ObjIAExecute(TObject*) {}
  void ObjDAUpdate(TObject* sender);
  void ObjEAUpdate(TObject* sender);
  void ObjIAUpdate(TObject* sender);
  void ViewClientActionExecute(TObject* sender);

  TOrvDataSource* ObjDS = nullptr;
  TAction* ObjDA = nullptr;
  TAction* ObjEA = nullptr;
  TAction* ObjIA = nullptr;
  TAction* ViewClientAction = nullptr;

  // The update-clients message the module posts to its form.
  enum : quint32 { AM_UPDATECLIENTS = 0x5766, AM_CLIENTFORM = 0x5770 };
  // The row read for the panels: PARENTID of access-element rows.
  static constexpr int kAccessElementParent = -300000;
  // The three ids of the dataset's current row (OBJLISTID only when withList).
  static TClientPanelIdents ReadIds(TDataSet* dataSet, bool withList);
  // The hook the main window's 0x5766 handler calls.
  static void InstallUpdateClientsHandler();

 protected:
  bool Busy() const;
  TCustomForm* FindOwnerForm();

 private:
  void UpdateRight(TAction* action, int slot, const QString& name, bool fromMaster);
  void ClearContents(TComponent* area);
  // Clears the contents area and the panel host; answers the contents panel, if any.
  TWinControl* ClearShown(TWinControl* ownerControl);
  // The contents panel (set in contents, nullptr when none) or else "TreeViewPanel".
  TWinControl* ContentsArea(TWinControl* ownerControl, TWinControl*& contents) const;
  TWinControl* EnsurePanelHost();
  void RunPanels(TComponent* root);
  static void RequireScript(TOrvApp* app, const QString& id);
  // The script that failed last, with its line, goes to the main window's setup panel.
  static void HandOverScriptErrors(TOrvApp* app, int line);
  bool ListViewed() const;

  qint64 ownerControl_ = 0;
  qint64 panelHost_ = 0;
  qint64 ownerForm_ = 0;
  int clientViewRequests_ = 0;
  TClientPanelIdents applied_;
  // The DA/EA/IA fields found: 0 not looked yet, -1 not found, else the field's handle.
  qint64 rightFields_[3] = {0, 0, 0};
};
