#pragma once
// The access-aware controls of the screens and the containers whose captions name the
// controls inside them for the access registry.
//
// A tab sheet shows its tab exactly when its view is allowed under its caption; a denied
// active page gives way to the next page with a tab (none left: no page shows), so denied
// content never stays on screen. A speed button is enabled exactly when its view is allowed
// under its caption path, rights given below that path included. Without the application's
// registry both stay as they are.
#include "controls/script_panels.h"
#include "db/access_controls.h"
#include "platform/ui/pagecontrols.h"

class TOrvTabSheet : public TTabSheet, public IAccessObject {
  ORV_CLASS(TOrvTabSheet, TTabSheet)
  ORV_INTERFACES
  explicit TOrvTabSheet(TComponent* owner) : TTabSheet(owner) {}
  static constexpr int AccessID = -300350;

  // Reads False; True makes the sheet the active page, False on the active page moves to
  // the next page (wrapping to the first).
  bool Active() const { return false; }
  void SetActive(bool on);

  void ApplyAccess() override;
  int GetAccessID() override { return AccessID; }
};

class TOrvSpeedButton : public TAlignedSpeedButton, public IAccessObject {
  ORV_CLASS(TOrvSpeedButton, TAlignedSpeedButton)
  ORV_INTERFACES
  explicit TOrvSpeedButton(TComponent* owner) : TAlignedSpeedButton(owner) {}
  static constexpr int AccessID = -300490;

  void ApplyAccess() override;
  int GetAccessID() override { return AccessID; }
};

namespace orvaccessctrls {
// Registers the program's group box, the tab sheet and the form as caption containers, in
// that order, and the two controls for component text and scripts.
void Initialize();
}  // namespace orvaccessctrls
