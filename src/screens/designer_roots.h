#pragma once
// The designer of the client: without a root object it shows, after the application, the
// script application, the text styles, the database aliases and the owner of the script
// classes. Registering it makes it the class every designer opens with.
#include "designer_form.h"

class TOrvDesignerForm : public TOrvSysDesignerForm {
  ORV_CLASS(TOrvDesignerForm, TOrvSysDesignerForm)
  explicit TOrvDesignerForm(TComponent* owner) : TOrvSysDesignerForm(owner) {}

 protected:
  void FillRoots() override;
};

namespace orvdsgn {
// Registers both designer classes and routes the forms' designer items to them.
void RegisterDesigner();
}  // namespace orvdsgn
