/*
 * Puts a tab sheet and a speed button under the access registry. Each control reads its rights
 * under its caption whenever ApplyAccess is called, and does nothing while no registry is set.
 * Initialize registers the caption containers and both classes.
 */
#include "controls/access_aware_controls.h"

#include "controls/group_boxes.h"
#include "core/root_environment.h"
#include "db/access_registry.h"
#include "platform/classes/classregistry.h"
#include "platform/ui/forms.h"

ORV_DESCRIBE(TOrvTabSheet) {
  c.Implements<IAccessObject>();
  // Active is not stored in component text, because it always reads false.
  c.Prop("Active", &TOrvTabSheet::Active, &TOrvTabSheet::SetActive).Stored(false);
}

ORV_DESCRIBE(TOrvSpeedButton) { c.Implements<IAccessObject>(); }

void TOrvTabSheet::SetActive(bool on) {
  TPageControl* pc = PageControl();
  if (pc == nullptr) return;
  if (on) {
    pc->SetActivePage(this);
  } else if (pc->ActivePage() == this) {
    // On the last of three pages, index 2 moves to (2 + 1) % 3 = 0. The count is at least one
    // because this sheet is the active page.
    pc->SetActivePageIndex((PageIndex() + 1) % pc->PageCount());
  }
}

void TOrvTabSheet::ApplyAccess() {
  IAccessObjects* access = orvaccessutils::AccessObjects();
  if (access == nullptr) return;
  // Hiding the active page's tab moves the page control on (or shows no page at all).
  SetTabVisible(access->IsAllowed(this, Caption(), orvaccess::opView));
}

void TOrvSpeedButton::ApplyAccess() {
  IAccessObjects* access = orvaccessutils::AccessObjects();
  if (access == nullptr) return;
  // Rights given anywhere below the button's caption path enable it.
  SetEnabled(access->IsAllowedBelow(this, Caption(), orvaccess::opView));
}

namespace orvaccessctrls {

void Initialize() {
  // Group box, tab sheet and form are registered as caption containers, in this order.
  orvaccessutils::RegisterCaptionContainer(TOrvGroupBox::StaticClass());
  orvaccessutils::RegisterCaptionContainer(TTabSheet::StaticClass());
  orvaccessutils::RegisterCaptionContainer(TCustomForm::StaticClass());
  RegisterClasses({TOrvTabSheet::StaticClass(), TOrvSpeedButton::StaticClass()});
  orvcls::RegisterClasses({TOrvTabSheet::StaticClass(), TOrvSpeedButton::StaticClass()});
}

}  // namespace orvaccessctrls
