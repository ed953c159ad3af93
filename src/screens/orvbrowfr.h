#pragma once
// The browser frame's place in the main window: its own tab and window-menu item, the
// browser layer shown once the first frame arrives, and the actions that frames and data
// modules offer placed into its tool menu and right tool bar (actionbar.h). The tree and
// contents it shows are the tree browser's.
#include "actionbar.h"
#include "orvdm.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/toolbar.h"
#include "script/orvformsvc.h"

class TCustomBrowForm;

class TCustomBrowFrame : public TFrame, public IXOrvClientForm, public IXOrvActionBar {
  ORV_CLASS(TCustomBrowFrame, TFrame)
  // The owner is the browser window, or a script root opened from it: the frame then lives
  // on a new tab of that window (owned by the tab); otherwise it is an ordinary frame.
  explicit TCustomBrowFrame(TComponent* owner);
  ~TCustomBrowFrame() override;
  void AfterConstruction() override;
  void Loaded() override;
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }
  // The client-form host (IXOrvRoot): the current tree item's id and the panel script id
  // (the tree browser fills them), a control brought into view, the tree built again
  // (0x2B38 to the frame).
  int GetItemID() override { return 0; }
  void ShowClientControl(TComponent* control) override;
  void ReCreateTree() override;

  // The action bar: places one offered action; made collects the items and buttons.
  void AddAction(TCustomAction* action, std::vector<TComponent*>& made) override;
  // The tab and its menu item take the text of the node opened last.
  void SetNodeCaption(const QString& text, int imageIndex);

  TTabSheet* Tab() const;
  TMenuItem* WinMenuItem() const;
  TCustomBrowForm* Host() const;

  void TabShow(TObject*);
  void TabHide(TObject*);
  void WinMenuItemClick(TObject*);

  TToolBar* ToolBar = nullptr;
  TToolBar* RightToolBar = nullptr;
  TToolButton* StartMenuTB = nullptr;
  TToolButton* MainMenuTB = nullptr;
  TToolButton* WinMenuTB = nullptr;
  TPopupMenu* MainToolMenu = nullptr;
  TPanel* ContentsPanel = nullptr;

  // The browser window a frame made with that owner is hosted by, or nullptr.
  static TCustomBrowForm* HostOf(TComponent* owner);

 private:
  static TComponent* OwnerFor(TComponent* owner);
  qint64 tab_ = 0;
  qint64 menuItem_ = 0;
  qint64 host_ = 0;
};

class TBrowFrame : public TCustomBrowFrame {
  ORV_CLASS(TBrowFrame, TCustomBrowFrame)
  explicit TBrowFrame(TComponent* owner) : TCustomBrowFrame(owner) {}
};
