/*
 * Registers every screen class once per process at start-up. The classes go to two registries: the
 * plain one for component text, and orvcls for the classes scripts name. The frame families of
 * data grids are registered in both. After the classes come the forms' message handlers, the
 * handler that updates clients, each screen family's own registration, and finally the compiled-in
 * layouts.
 */
#include "screens.h"

#include "controls/db_tree_view.h"
#include "controls/script_panels.h"
#include "core/root_environment.h"
#include "access_form.h"
#include "action_frames.h"
#include "main_window_browser.h"
#include "tree_browser_frame.h"
#include "detail_data.h"
#include "grid_frame.h"
#include "group_box_frames.h"
#include "parameter_link_frames.h"
#include "record_tree_frames.h"
#include "setup_panel.h"
#include "data_modules.h"
#include "designer_roots.h"
#include "card_data.h"
#include "card_frames.h"
#include "wizard.h"
#include "wizard_card.h"
#include "wizard_report.h"
#include "main_data.h"
#include "object_data.h"
#include "tree_data.h"
#include "job_frame.h"
#include "options_form.h"
#include "report_progress_frame.h"
#include "report_run_window.h"
#include "search_form.h"
#include "select_form.h"
#include "status_form.h"
#include "tool_windows.h"
#include "platform/classes/classregistry.h"

#include <QtWidgets/QApplication>

void RegisterScreenResources();

namespace orvscreens {

void Initialize() {
  static bool done = false;
  if (done) return;
  // The flag is set before any work is done, so a repeated call, even one made during
  // registration, returns at once.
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
  // These data frames go into both registries; TGroupBoxFrame goes only into the plain one.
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
  // Four classes install their message handlers here, once, guarded by the flag above.
  TBaseForm::RegisterMessages();
  TMainForm::RegisterMessages();
  TActionFrame::RegisterMessages();
  TCustomBrowFrame::RegisterMessages();
  TObjDM::InstallUpdateClientsHandler();
  // Each family registers its own forms and pickers. The search forms also register the search
  // grid.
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
  // A QApplication, because the screens use widgets. The caller owns it, and argc must stay alive
  // for as long as the application does, as Qt requires.
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace orvscreens
