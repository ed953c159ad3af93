// The menu item class of menu entries, apart from the entry descriptions (list_menus.cpp): the
// metadata reads entries also in programs without a window, which never link the menus.
#include "db/list_menus.h"

#include "core/root_environment.h"

namespace orvmenus {
void RegisterClasses() { orvcls::RegisterClasses({TOrvMenuItem::StaticClass()}); }
}  // namespace orvmenus

ORV_DESCRIBE(TOrvMenuItem) {
  c.Prop("ScriptID", &TOrvMenuItem::ScriptID);
  c.Prop("ShortCutText", &TOrvMenuItem::ShortCutText, &TOrvMenuItem::SetShortCutText);
}
