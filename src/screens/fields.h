#pragma once
// The published component fields of a form, frame or data module point at the components of
// those names once its layout is read (a name that is missing leaves the field empty).
class TComponent;

namespace screens {
void BindFields(TComponent* root);
}  // namespace screens
