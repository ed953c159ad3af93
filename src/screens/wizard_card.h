#pragma once
// The document card wizards: the wizard page where a user works on a document's workflow.
// The script fills the client panel with the document; below it, on a panel that folds to
// its tab strip, are the resolutions of the current state beside the people who may receive
// the next ones, the attachments, and in the larger variants the basis documents
// (TWizLCardForm) and the state deadlines (TWizMCardForm). The lists come from the card data
// module the script made ("CardDM", "LCardDM", "MCardDM"); the document is "ObjDM.ObjDS".
//
// Giving a resolution whose type moves the document asks whether to move it now. The move
// appends the new state row, queues the notice letters of the state and clears the document's
// next state, all in one level of its own whatever the commit mode: a move the server refuses
// at any step or at COMMIT leaves the document where it was and says why.
#include "wizard.h"

#include <vector>

class TDataSet;
class TDataSource;
class TFDBGrid;
class TGroupBox;
class TMenuItem;
class TOrvDataSource;
class TOrvSplitter;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;

class TWizCardForm : public TWizForm {
  ORV_CLASS(TWizCardForm, TWizForm)
  explicit TWizCardForm(TComponent* owner) : TWizForm(owner) {}
  void AfterConstruction() override;

  bool DocAdminForm = false;

  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void NextStateBtnClick(TObject* sender);
  void NextEventsDBGridDblClick(TObject* sender);
  void AddSendersMIClick(TObject* sender);
  void PopupMenuPopup(TObject* sender);
  void WizCopyRecMIClick(TObject* sender) override;
  void CardPageControlMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    tabMouseDown_ = true;
  }
  void CardPageControlMouseUp(TObject* sender, TMouseButton, TShiftState, int, int);
  void CardPageControlChange(TObject* sender);
  void CardPageControlChanging(TObject*, bool&) {}
  void EventsSplitterDblClick(TObject*) { Collapse(); }

  // The resolutions' after-scroll; the larger variants keep it as it is.
  virtual void EventsAfterScroll(TDataSet* dataSet);
  // After a resolution is posted: a type that moves the document asks to move it.
  void ResolutionCheck(TDataSet* dataSet);
  void EventsBeforeScroll(TDataSet*) {}
  // Moves the document into the next state of the current resolution; false when nothing
  // moved (a refusal is shown to the user).
  bool Transition();

  bool Collapsed() const { return savedHeight_ != 0 && !AllGridsPanelShown(); }
  void Collapse();
  void Expand();

  TOrvSplitter* EventsSplitter = nullptr;
  TPanel* OperPanel = nullptr;
  TPanel* AllGridsPanel = nullptr;
  TPageControl* CardPageControl = nullptr;
  TTabSheet* EventsTabSheet = nullptr;
  TTabSheet* BasedTabSheet = nullptr;
  TSpeedButton* NextStateBtn = nullptr;
  TPanel* NextStatePanel = nullptr;
  TPanel* EventsPanel = nullptr;
  TGroupBox* EventsGroupBox = nullptr;
  TFDBGrid* EventsDBGrid = nullptr;
  TFDBGrid* NextEventsDBGrid = nullptr;
  TPanel* BasedPanel = nullptr;
  TFDBGrid* ChildDBGrid = nullptr;
  TMenuItem* AddSendersMI = nullptr;

 protected:
  // The data sources of the page's grids, resolved when it shows.
  struct TLink {
    qint64 source = 0;
    TOrvDataSource* Source() const;
    TDataSet* DataSet() const;
  };
  static TLink LinkOf(TFDBGrid* grid);
  static TLink MasterOf(TDataSet* ds);
  // A tab of the larger cards: its panel and the list its grid shows.
  struct TGridTab {
    TTabSheet* Tab;
    TPanel* Panel;
    TFDBGrid* Grid;
    TLink* Link;
  };
  // The tabs beyond the resolutions and the basis documents, in the order they were added.
  virtual std::vector<TGridTab> GridTabs() { return {}; }
  // The panel of the tab's grids and whether the tab's lists are in use.
  TPanel* TabPanel(TTabSheet* tab);
  void RegisterTabUsers(TTabSheet* tab);
  void UnregisterUsers();
  void CacheLinks();
  void SetUser(const TLink& link, bool add);

  TLink document_, states_, events_, next_, child_;

 private:
  bool AllGridsPanelShown() const;
  bool ListsOpen() const;
  void FitEventsGrid();
  void PlaceBelowSplitter();
  void ConfirmReading();
  // The document's next state: a new state row, its letters, the document's next state
  // cleared. Raises whatever the server refuses.
  void MoveDocument(qint64 newState);
  // Back to what the server holds after a refused move.
  void ReloadAfterRefusal();
  void ClosePage();

  int savedHeight_ = 0;
  bool tabMouseDown_ = false;
  bool recipientsAllowed_ = false;
  bool busy_ = false;
};

// With the basis documents ("LCardDM.LinkDS") on their own tab.
class TWizLCardForm : public TWizCardForm {
  ORV_CLASS(TWizLCardForm, TWizCardForm)
  explicit TWizLCardForm(TComponent* owner) : TWizCardForm(owner) {}
  void AfterConstruction() override;
  void FormShow(TObject* sender);

  TTabSheet* LinksTabSheet = nullptr;
  TPanel* LinksPanel = nullptr;
  TGroupBox* LinksGroupBox = nullptr;
  TFDBGrid* LinksDBGrid = nullptr;

 protected:
  std::vector<TGridTab> GridTabs() override;
  TLink links_;
};

// With the state deadlines ("MCardDM.StateDatesDS") and the schedule calculation the script
// binds to SPCalcReglDS, run after Next for the deadline row's document.
class TWizMCardForm : public TWizLCardForm {
  ORV_CLASS(TWizMCardForm, TWizLCardForm)
  explicit TWizMCardForm(TComponent* owner) : TWizLCardForm(owner) {}
  void AfterConstruction() override;
  void FormShow(TObject* sender);
  void WizNextMIClick(TObject* sender) override;

  TTabSheet* StateDatesTabSheet = nullptr;
  TPanel* StateDatesPanel = nullptr;
  TFDBGrid* StateDatesDBGrid = nullptr;
  TOrvDataSource* SPCalcReglDS = nullptr;

 protected:
  std::vector<TGridTab> GridTabs() override;
  TLink dates_;
};

namespace orvwizcard {
void RegisterCardWizards();
}  // namespace orvwizcard
