#pragma once
// The setup panel's operations after the list key of IrSetupFr (which shows a list's setup):
// a script opened, or a script error shown, at a line; and the project menu items of a tree
// item prepared. A panel that offers them derives from this class; callers ask with a cast.
#include "core/root_environment.h"

class SetupPanelOps : public IrSetupFr {
 public:
  // Opens the script of that id, or shows the text as an error when no script has that id;
  // line (1-based, 0 for none) is marked; object is what the script was run for, or nullptr.
  virtual void ShowScript(const QString& scriptOrError, int line, TObject* object) = 0;
  // Prepares the item that adds a tree item (with its subtree, or the item alone) to the
  // project, and the item that excludes it.
  virtual void PrepareProjectItems(TComponent* item, TComponent* excludeItem, int itemId,
                                   bool subtree) = 0;
};
