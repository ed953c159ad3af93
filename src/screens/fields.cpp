/*
 * Sets each described field of the class and its ancestors to the owned component of the same
 * name, or nullptr.
 */
#include "fields.h"

#include "platform/classes/component.h"
#include "platform/rtl/classinfo.h"

namespace screens {

void BindFields(TComponent* root) {
  for (TClass c = root->ClassType(); c != nullptr; c = c->ClassParent())
    for (const auto& f : c->OwnFields())
      if (f->Set) f->Set(root, root->FindComponent(f->Name));
}

}  // namespace screens
