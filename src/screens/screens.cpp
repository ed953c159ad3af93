#include "screens.h"

#include "controls/db_tree_view.h"
#include "controls/script_panels.h"
#include "core/root_environment.h"
#include "orvaccessf.h"
#include "orvactionfr.h"
#include "orvbrowf.h"
#include "orvbrowfr.h"
#include "orvcompdm.h"
#include "orvgridfr.h"
#include "orvgroupboxfr.h"
#include "orvlistfr.h"
#include "orvrecgridfr.h"
#include "orvsetupfr.h"
#include "orvdm.h"
#include "orvdsgn.h"
#include "orvcarddm.h"
#include "orvcardfr.h"
#include "orvwiz.h"
#include "orvwizcard.h"
#include "orvwizrep.h"
#include "orvmdm.h"
#include "orvobjdm.h"
#include "orvtreedm.h"
#include "orvjobfr.h"
#include "orvopf.h"
#include "orvrepsprogressf.h"
#include "orvrepsrunf.h"
#include "orvsearchf.h"
#include "orvselectf.h"
#include "orvstatusf.h"
#include "orvutilf.h"
#include "platform/classes/classregistry.h"

#include <QtWidgets/QApplication>

void RegisterScreenResources();

namespace orvscreens {

void Initialize() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterPanelClasses();
  RegisterDBTreeClasses();
  RegisterClasses({TRootForm::StaticClass(), TBaseForm::StaticClass(), TPassForm::StaticClass(),
                   TMainForm::StaticClass(), TCustomBrowForm::StaticClass(),
                   TBrowForm::StaticClass(), TStatusForm::StaticClass(), TOpForm::StaticClass(),
                   TOrvMainDM::StaticClass(), TMainDM::StaticClass(),
                   TCustomBrowFrame::StaticClass(), TBrowFrame::StaticClass(),
                   TUtilForm::StaticClass(), TResultForm::StaticClass(),
                   TOrvDataModule::StaticClass(), TActionDM::StaticClass(),
                   TActionFrame::StaticClass(), TToolFrame::StaticClass(),
                   TTabFrame::StaticClass(), TObjDM::StaticClass(),
                   TTreeDM::StaticClass(), TCompDM::StaticClass(),
                   TClientFrame::StaticClass(), TClientForm::StaticClass(),
                   TSetupPanel::StaticClass(), TRepsRunForm::StaticClass(),
                   TRepsProgressFrame::StaticClass(), TJobFrame::StaticClass()});
  const std::initializer_list<TClass> listFrames{
      TDBGroupBoxFrame::StaticClass(), TGridFrame::StaticClass(), TParamFrame::StaticClass(),
      TRecGridFrame::StaticClass(), TBasedFrame::StaticClass(), TTreeFrame::StaticClass()};
  RegisterClasses({TGroupBoxFrame::StaticClass()});
  RegisterClasses(listFrames);
  orvcls::RegisterClasses(listFrames);
  // Scripts name these.
  orvcls::RegisterClasses({TBaseForm::StaticClass(), TBrowForm::StaticClass(),
                           TUtilForm::StaticClass(), TOrvDataModule::StaticClass(),
                           TActionDM::StaticClass(), TActionFrame::StaticClass(),
                           TToolFrame::StaticClass(), TTabFrame::StaticClass(),
                           TCustomBrowFrame::StaticClass(), TBrowFrame::StaticClass(),
                           TObjDM::StaticClass(), TTreeDM::StaticClass(),
                           TCompDM::StaticClass(), TClientFrame::StaticClass(),
                           TClientForm::StaticClass(), TSetupPanel::StaticClass(),
                           TJobFrame::StaticClass()});
  TBaseForm::RegisterMessages();
  TMainForm::RegisterMessages();
  TActionFrame::RegisterMessages();
  TCustomBrowFrame::RegisterMessages();
  TObjDM::InstallUpdateClientsHandler();
  orvsearchf::RegisterSearchForms();
  orvselectf::RegisterSelectForms();
  orvaccessf::RegisterAccessForms();
  orvdsgn::RegisterDesigner();
  orvwiz::RegisterWizards();
  orvwizrep::RegisterReportWizard();
  orvcarddm::RegisterCardModules();
  orvcardfr::RegisterCardFrames();
  orvwizcard::RegisterCardWizards();
  RegisterScreenResources();
}

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace orvscreens
