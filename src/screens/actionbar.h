#pragma once
// Placing an offered action into a host's tool menu and right tool bar by its category.
//
// The category's first character is the marker: "*" a menu item and a tool button, "0" the
// menu item only, "1" a tool button only (with its caption when the action's Tag is 1), any
// other character nothing. The rest is a path of "\"-introduced segments naming menu items
// from the top level down: "\" alone is the top level; an existing last segment takes the
// item (or, when that item is disabled, the item goes just before it); missing deeper
// segments are made (image 62); a missing first segment places nothing. Tool buttons are
// made only for the path "\" (the marker "1" always uses it). A placed action's Tag becomes
// 2 or more and a second offer is ignored.
#include "platform/classes/actions.h"
#include "platform/ui/menus.h"
#include "platform/ui/toolbar.h"

#include <vector>

struct TActionBarTarget {
  TPopupMenu* Menu = nullptr;     // the main tool menu (nullptr: a captioned button instead)
  TToolBar* RightBar = nullptr;   // the right tool bar
  TComponent* MenuOwner = nullptr;    // owns the menu items (the host window)
  TComponent* ButtonOwner = nullptr;  // owns the tool buttons (the frame)
};

// Places the action; every menu item and tool button made goes into made.
void PlaceAction(const TActionBarTarget& target, TCustomAction* action,
                 std::vector<TComponent*>& made);
