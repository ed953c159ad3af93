/*
 * Adds the client's roots after the base class's application node: the script application, the
 * text styles, the alias list with its items, and the owner of the class registry. Registration
 * makes this form the class that every designer is created from.
 */
#include "designer_roots.h"

#include "controls/text_styles.h"
#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "db/connections.h"
#include "platform/classes/classregistry.h"
#include "platform/ui/treeviews.h"
#include "script/application.h"

ORV_DESCRIBE(TOrvDesignerForm) {}

void TOrvDesignerForm::FillRoots() {
  TOrvSysDesignerForm::FillRoots();
  AddComponentNode(nullptr, orvlib99::OrvApp());
  AddComponentNode(nullptr, TextStyles());
  TOrvAliasList* aliases = orvdb::GetAliasList();
  // The alias node is added even without a list; it then has no object and no items.
  TTreeNode* node = AddObjectNode(nullptr, QStringLiteral("OrvAliases"),
                                  QString::fromUtf8("Список алиасов ORV"), aliases);
  if (aliases != nullptr) AddCollectionItems(node, aliases);
  TRootEnv* env = orvenv::GetRootEnv();
  if (IClsRoot* registry = env != nullptr ? env->ClsRoot : nullptr)
    if (TComponent* owner = registry->ClassOwner()) AddComponentNode(nullptr, owner);
}

namespace orvdsgn {

void RegisterDesigner() {
  RegisterClasses({TOrvSysDesignerForm::StaticClass(), TOrvDesignerForm::StaticClass(),
                   TPropValue::StaticClass()});
  orvdsgnf::SetDesignerFormClass(TOrvDesignerForm::StaticClass());
  orvdsgnf::InstallDesigner();
}

}  // namespace orvdsgn
