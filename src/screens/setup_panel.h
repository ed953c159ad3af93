#pragma once
// The program's own setup panel: what the main window hands script errors and list setups to
// when no plug-in panel is installed. A panel script places it (the demo's item -1609); it
// joins the main window while it lives. It shows a list's name, or a stored script with the
// line of its error marked, or an error text; the project menu items stay disabled. A list's
// setup is its id, name, parameters and a line per field (caption, visibility, width, format).
#include "core/setup_panel_operations.h"
#include "platform/ui/extctrls.h"

class TLabel;
class TListDesc;
class TMemo;

class TSetupPanel : public TPanel, public SetupPanelOps {
  ORV_CLASS(TSetupPanel, TPanel)
  explicit TSetupPanel(TComponent* owner);
  ~TSetupPanel() override;
  void AfterConstruction() override;
  IInterface* QueryInterface(const TGUID& iid) override;

  void SetSetupKey(const QString& listName) override;
  void ShowScript(const QString& scriptOrError, int line, TObject* object) override;
  void PrepareProjectItems(TComponent* item, TComponent* excludeItem, int itemId,
                           bool subtree) override;

  QString Title() const;
  QString Text() const;
  // The line shown marked (1-based), 0 for none.
  int MarkedLine() const { return markedLine_; }

  TLabel* TitleLabel = nullptr;
  TMemo* TextMemo = nullptr;

 private:
  int markedLine_ = 0;
};

namespace orvsetupfr {
// The setup text of a list (a line saying so for none).
QString ListSetupText(TListDesc* list);
}  // namespace orvsetupfr
