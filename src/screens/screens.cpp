#include "screens.h"

#include "core/orvcls.h"
#include "orvbrowf.h"
#include "orvbrowfr.h"
#include "orvmdm.h"
#include "orvopf.h"
#include "orvstatusf.h"
#include "platform/classes/classregistry.h"

void RegisterScreenResources();

namespace orvscreens {

void Initialize() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({TRootForm::StaticClass(), TBaseForm::StaticClass(), TPassForm::StaticClass(),
                   TMainForm::StaticClass(), TCustomBrowForm::StaticClass(),
                   TBrowForm::StaticClass(), TStatusForm::StaticClass(), TOpForm::StaticClass(),
                   TOrvMainDM::StaticClass(), TMainDM::StaticClass(),
                   TCustomBrowFrame::StaticClass(), TBrowFrame::StaticClass()});
  // Scripts name these.
  orvcls::RegisterClasses({TBaseForm::StaticClass(), TBrowForm::StaticClass(),
                           TCustomBrowFrame::StaticClass(), TBrowFrame::StaticClass()});
  TBaseForm::RegisterMessages();
  TMainForm::RegisterMessages();
  RegisterScreenResources();
}

}  // namespace orvscreens
