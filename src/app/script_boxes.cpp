// The script registry's boxes go through the program's logged message boxes.
#include "app/script_boxes.h"

#include "core/messages.h"
#include "platform/ui/dialogservice.h"
#include "script/symbols.h"

namespace orvapp {

void ConnectScriptBoxes() {
  orvcodeh::SetMessageSink([](orvcodeh::TBoxKind kind, const QString& text) {
    if (kind == orvcodeh::TBoxKind::Attention)
      orvmsg::ShowAttention(text);
    else
      DialogService().MessageBox(text, QString(), mbOKOnly);  // the plain box, not logged
  });
}

void InitializeMessages() {
  orvmsg::Initialize();
  ConnectScriptBoxes();
}

}  // namespace orvapp
