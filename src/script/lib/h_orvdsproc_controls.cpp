// The control classes of grids and panels, apart from the dataset bindings: programs without
// a window register the bindings alone and so never link the controls' widgets.
#include "script/lib/h_orvdsproc.h"

#include "controls/orvdbgrid.h"
#include "controls/orvgroupbox.h"
#include "controls/orvpanels.h"
#include "controls/orvsplitter.h"
#include "core/orvcls.h"

namespace h_orvdsproc {

void RegisterControlClasses() {
  orvcls::RegisterClasses({TOrvPanel::StaticClass(), TOrvGroupBox::StaticClass(),
                           TOrvFilterGroupBox::StaticClass(), TSplitterPanel::StaticClass(),
                           TFDBGrid::StaticClass()});
}

}  // namespace h_orvdsproc
