// The control classes of grids and panels, the text styles and the component layer's forms
// behind the script host, apart from the dataset bindings: programs without a window
// register the bindings alone and so never link the controls' widgets.
#include "script/lib/bind_datasets.h"

#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "controls/script_panels.h"
#include "controls/collapsible_splitter.h"
#include "controls/text_styles.h"
#include "core/root_environment.h"
#include "script/form_services.h"
#include "script/application.h"

namespace h_orvdsproc {

void RegisterControlClasses() {
  orvcls::RegisterClasses({TTextStyles::StaticClass(), TTextStyle::StaticClass()});
  orvlib99::RegisterScriptGlobal(QStringLiteral("TEXTSTYLES"), []() -> TComponent* {
    return TextStyles();
  });
  orvformsvc::SetDefaultForms(&orvformsvc::UIForms());
  orvcls::RegisterClasses({TOrvPanel::StaticClass(), TOrvGroupBox::StaticClass(),
                           TOrvFilterGroupBox::StaticClass(), TSplitterPanel::StaticClass(),
                           TFDBGrid::StaticClass()});
}

}  // namespace h_orvdsproc
